// TdlgHXL_Detail: the overview's modal detail dialog, one list of values in one of four modes.
#pragma once
#include <windows.h>

#include "HXL_DialogModel.h"

namespace hxl {

// The window class and the identifiers of the dialog's controls (OK is IDOK).
extern const char* const DetailDialogClass;  // "TdlgHXL_Detail"
enum TDetailDialogControl : int {
  idDetailPages = 100,  // the tab control with the content's tab caption
  idDetailMemo = 101,
  idDetailCheckList = 102,  // an owner-drawn list box; an item's data is 1 when it is checked
  idDetailListBox = 103,
  idDetailListView = 104,  // a row's LPARAM is its style (kDetailSeparatorRow, kDetailGroupHead, 0)
};

// Creates the dialog owned by `owner`, fills it with `content`, shows it modally and frees it.
void ShowDetailDialog(HWND owner, const TDetailContent& content);

}  // namespace hxl
