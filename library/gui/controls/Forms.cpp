#include "Forms.h"

namespace hxl::gui {

namespace {
const char* const kBindingProp = "HxlWindowObject";
}

TWindow* TWindow::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  return static_cast<TWindow*>(GetPropA(hwnd, kBindingProp));
}

bool TWindow::RegisterWindowClass(HINSTANCE instance, const char* className, HICON icon, HBRUSH background,
                                  UINT style) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExA(instance, className, &existing)) return true;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style;
  wc.lpfnWndProc = &TWindow::StaticProc;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = className;
  return RegisterClassExA(&wc) != 0;
}

LRESULT TWindow::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd_, msg, wp, lp); }

LRESULT CALLBACK TWindow::StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  TWindow* self = FromHandle(hwnd);
  if (!self && msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    void* param = cs->lpCreateParams;
    if (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_MDICHILD) {
      // MDI children get their creation parameter through the MDICREATESTRUCT.
      auto* mcs = static_cast<MDICREATESTRUCTA*>(param);
      param = mcs ? reinterpret_cast<void*>(mcs->lParam) : nullptr;
    }
    self = static_cast<TWindow*>(param);
    if (self) {
      self->hwnd_ = hwnd;
      SetPropA(hwnd, kBindingProp, self);
    }
  }
  if (!self) {
    if (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_MDICHILD) return DefMDIChildProcA(hwnd, msg, wp, lp);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  LRESULT result = self->WndProc(msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    RemovePropA(hwnd, kBindingProp);
    self->hwnd_ = nullptr;
    self->Detached();
  }
  return result;
}

std::string TForm::Caption() const {
  if (!hwnd_) return {};
  int n = GetWindowTextLengthA(hwnd_);
  std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  int got = GetWindowTextA(hwnd_, &text[0], n + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

void TForm::SetCaption(const std::string& text) {
  if (hwnd_) SetWindowTextA(hwnd_, text.c_str());
}

LRESULT TForm::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MDIACTIVATE:
      if (reinterpret_cast<HWND>(lp) == hwnd_ && OnActivate) OnActivate(this);
      break;
    case WM_ACTIVATE:
      if (!(GetWindowLongA(hwnd_, GWL_EXSTYLE) & WS_EX_MDICHILD) && LOWORD(wp) != WA_INACTIVE && OnActivate)
        OnActivate(this);
      break;
    case WM_DESTROY:
      if (OnDestroy) {
        TNotifyEvent handler = OnDestroy;  // the handler may replace itself
        handler(this);
      }
      break;
  }
  return DefaultProc(msg, wp, lp);
}

bool TMDIChildForm::CreateMDIChild(HWND mdiClient, const char* className, const std::string& caption,
                                   DWORD style) {
  MDICREATESTRUCTA mcs{};
  mcs.szClass = className;
  mcs.szTitle = caption.c_str();
  mcs.hOwner = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(mdiClient, GWLP_HINSTANCE));
  mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
  mcs.style = style;
  mcs.lParam = reinterpret_cast<LPARAM>(this);
  HWND h = reinterpret_cast<HWND>(SendMessageA(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  return h != nullptr;
}

LRESULT TMDIChildForm::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
  return DefMDIChildProcA(hwnd_, msg, wp, lp);
}

}  // namespace hxl::gui
