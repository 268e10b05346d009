// An MDI frame window: a TForm whose client area is an MDI client holding child forms.
//
// The frame routes unhandled messages through DefFrameProc and offers the window commands a frame
// needs (cascade, tile, arrange icons) and the list of its child windows.
#pragma once
#include <windows.h>

#include <vector>

#include "Forms.h"

namespace hxl::gui {

class TMDIFrameForm : public TForm {
 public:
  HWND ClientHandle() const { return client_; }
  // The child windows of the client in z-order: the first is the topmost (active) one.
  std::vector<HWND> MDIChildren() const;
  HWND ActiveMDIChild() const;

  void Cascade();
  void Tile(bool horizontal);
  void ArrangeIcons();

 protected:
  // Creates the MDI client inside the frame. `windowMenu` receives one entry per child window;
  // children get command identifiers from `firstChildId` on.
  bool CreateClient(HMENU windowMenu, UINT firstChildId, DWORD exStyle = WS_EX_CLIENTEDGE);
  LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp) override;

  HWND client_ = nullptr;
};

}  // namespace hxl::gui
