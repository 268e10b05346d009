// TdlgHXL_Detail: the overview's modal detail dialog, one list of values in one of four modes.
#pragma once
#include <windows.h>

#include "HXL_DialogModel.h"

namespace hxl {

// Creates the dialog owned by `owner`, fills it with `content`, shows it modally and frees it.
void ShowDetailDialog(HWND owner, const TDetailContent& content);

}  // namespace hxl
