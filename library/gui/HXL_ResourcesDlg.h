// TdlgResources: the decoded hardware resources of one device in a modal dialog.
#pragma once
#include <windows.h>

#include <string>

#include "HXL_DialogModel.h"

namespace hxl {

// Creates the dialog owned by `owner` with the caption `title`, fills it, shows it modally and frees it.
void ShowResources(HWND owner, const std::string& title, const TDeviceResources& resources);

}  // namespace hxl
