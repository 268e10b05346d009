// Window objects: a C++ object bound to one HWND, with its messages routed to a virtual handler.
//
// TWindow owns the binding (GWLP_USERDATA of windows created from a class registered here);
// TForm adds the activation and destruction events that a frame can hook; TMDIChildForm creates
// itself as a child of an MDI client. An object created through these classes belongs to its
// window: it is deleted after WM_NCDESTROY, so callers keep no owning pointer.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace hxl::gui {

class TWindow {
 public:
  TWindow() = default;
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;
  virtual ~TWindow() = default;

  HWND Handle() const { return hwnd_; }
  // The object bound to a window created from a class registered by RegisterWindowClass, or null.
  static TWindow* FromHandle(HWND hwnd);

 protected:
  // Registers a window class whose procedure routes to the bound object's WndProc. The object is
  // bound by passing it as the creation parameter (lpParam of CreateWindowEx, or the lParam of
  // MDICREATESTRUCT for MDI children). Registering the same name twice is harmless.
  static bool RegisterWindowClass(HINSTANCE instance, const char* className, HICON icon, HBRUSH background,
                                  UINT style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
  // Default handling of the window kind (DefWindowProc, DefMDIChildProc, ...).
  virtual LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp);
  virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) { return DefaultProc(msg, wp, lp); }
  // Called after WM_NCDESTROY, when the handle is gone; deletes the object once the creator has
  // handed it to its window (OwnedByWindow), so a failed creation can still be cleaned up by it.
  virtual void Detached() {
    if (ownedByWindow_) delete this;
  }
  void SetOwnedByWindow() { ownedByWindow_ = true; }

  HWND hwnd_ = nullptr;

 private:
  bool ownedByWindow_ = false;

 private:
  static LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
};

// A top-level or MDI window with the events a frame can hook.
class TForm : public TWindow {
 public:
  using TNotifyEvent = std::function<void(TForm* sender)>;
  // Raised when the window becomes the active one (WM_MDIACTIVATE for MDI children, WM_ACTIVATE
  // otherwise) and when the window is destroyed (WM_DESTROY, while the handle is still valid).
  TNotifyEvent OnActivate;
  TNotifyEvent OnDestroy;

  std::string Caption() const;
  void SetCaption(const std::string& text);

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

// A child window of an MDI client.
class TMDIChildForm : public TForm {
 protected:
  // Creates the window (class registered with RegisterWindowClass) under `mdiClient`.
  bool CreateMDIChild(HWND mdiClient, const char* className, const std::string& caption, DWORD style);
  LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

}  // namespace hxl::gui
