#include "HXL_DetailDlg.h"

namespace hxl {

void ShowDetailDialog(HWND owner, const TDetailContent& content) {
  MessageBoxA(owner, content.TabCaption.c_str(), "Hexlume", MB_OK);
}

}  // namespace hxl
