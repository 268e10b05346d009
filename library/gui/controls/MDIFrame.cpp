#include "MDIFrame.h"

namespace hxl::gui {

std::vector<HWND> TMDIFrameForm::MDIChildren() const {
  std::vector<HWND> children;
  if (!client_) return children;
  for (HWND h = GetWindow(client_, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    // Icon titles of minimized children (older systems) are owned windows, not MDI children.
    if (GetWindow(h, GW_OWNER)) continue;
    if (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_MDICHILD) children.push_back(h);
  }
  return children;
}

HWND TMDIFrameForm::ActiveMDIChild() const {
  if (!client_) return nullptr;
  return reinterpret_cast<HWND>(SendMessageA(client_, WM_MDIGETACTIVE, 0, 0));
}

void TMDIFrameForm::Cascade() {
  if (client_) SendMessageA(client_, WM_MDICASCADE, 0, 0);
}

void TMDIFrameForm::Tile(bool horizontal) {
  if (client_) SendMessageA(client_, WM_MDITILE, horizontal ? MDITILE_HORIZONTAL : MDITILE_VERTICAL, 0);
}

void TMDIFrameForm::ArrangeIcons() {
  if (client_) SendMessageA(client_, WM_MDIICONARRANGE, 0, 0);
}

bool TMDIFrameForm::CreateClient(HMENU windowMenu, UINT firstChildId, DWORD exStyle) {
  CLIENTCREATESTRUCT ccs{};
  ccs.hWindowMenu = windowMenu;
  ccs.idFirstChild = firstChildId;
  client_ = CreateWindowExA(exStyle, "MDICLIENT", nullptr,
                            WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0,
                            0, 0, 0, hwnd_, nullptr,
                            reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd_, GWLP_HINSTANCE)), &ccs);
  return client_ != nullptr;
}

LRESULT TMDIFrameForm::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
  return DefFrameProcA(hwnd_, client_, msg, wp, lp);
}

}  // namespace hxl::gui
