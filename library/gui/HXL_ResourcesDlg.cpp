#include "HXL_ResourcesDlg.h"

namespace hxl {

void ShowResources(HWND owner, const std::string& title, const TDeviceResources&) {
  MessageBoxA(owner, title.c_str(), "Resources", MB_OK);
}

}  // namespace hxl
