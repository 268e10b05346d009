// TdlgResources: the decoded hardware resources of one device in a modal dialog.
#pragma once
#include <windows.h>

#include <string>

#include "HXL_DialogModel.h"

namespace hxl {

// The window class and the identifiers of the dialog's controls (OK is IDOK).
extern const char* const ResourcesDialogClass;  // "TdlgResources"
enum TResourcesDialogControl : int {
  idResDMAList = 101,
  idResIRQList = 102,
  idResMemList = 103,
  idResPortList = 104,
  idResDSDList = 105,
  idResIntfType = 111,  // the four labels of the " General " group
  idResBusNumber = 112,
  idResVersion = 113,
  idResRevision = 114,
  idResGeneral = 120,
  idResBandBase = 130,  // the caption bands above the lists, in the order of the lists
};

// Creates the dialog owned by `owner` with the caption `title`, fills it, shows it modally and frees it.
void ShowResources(HWND owner, const std::string& title, const TDeviceResources& resources);

}  // namespace hxl
