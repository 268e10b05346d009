// Small owners shared by the report viewer and the overview window: GDI objects, image lists,
// icons and device contexts, the fonts both use, and the loading of the common controls. The
// controls themselves are wrapped where they are used (WindowText for the viewer, ControlsAnsi for
// the overview window).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <utility>

namespace hxl::gui {

// ---------------------------------------------------------------------------------------------
// Owners.
template <typename T>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(T h) : h_(h) {}
  GdiObject(GdiObject&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  GdiObject& operator=(GdiObject&& o) noexcept {
    if (this != &o) Reset(std::exchange(o.h_, nullptr));
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  ~GdiObject() { Reset(); }
  T Get() const { return h_; }
  void Reset(T h = nullptr) {
    if (h_) DeleteObject(h_);
    h_ = h;
  }

 private:
  T h_ = nullptr;
};
using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Pen = GdiObject<HPEN>;
using Bitmap = GdiObject<HBITMAP>;

// An image list and the function that destroys it: the control library's own for a program that
// imports it, or the one a library that binds the control library at run time found.
class ImageList {
 public:
  using Destroyer = BOOL(WINAPI*)(HIMAGELIST);
  explicit ImageList(Destroyer destroy) : destroy_(destroy) {}
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;
  ~ImageList() { Reset(); }
  HIMAGELIST Get() const { return h_; }
  void Reset(HIMAGELIST h = nullptr) {
    if (h_ && destroy_) destroy_(h_);
    h_ = h;
  }

 private:
  Destroyer destroy_;
  HIMAGELIST h_ = nullptr;
};

class IconHandle {
 public:
  IconHandle() = default;
  explicit IconHandle(HICON h) : h_(h) {}
  IconHandle(const IconHandle&) = delete;
  IconHandle& operator=(const IconHandle&) = delete;
  ~IconHandle() { Reset(); }
  HICON Get() const { return h_; }
  void Reset(HICON h = nullptr) {
    if (h_) DestroyIcon(h_);
    h_ = h;
  }

 private:
  HICON h_ = nullptr;
};

// Selects a GDI object into a device context for the lifetime of the guard.
class SelectGuard {
 public:
  SelectGuard(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? SelectObject(dc, obj) : nullptr) {}
  ~SelectGuard() {
    if (old_) SelectObject(dc_, old_);
  }
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

class WindowDC {
 public:
  explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~WindowDC() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// A font by face name and character height in pixels; a fixed-pitch one falls back to another
// fixed-pitch face where the named one is missing.
Font CreatePixelFont(const char* face, int heightPx, bool bold, bool fixedPitch = false);
// The dialog font of the system (Tahoma / MS Sans Serif), optionally bold.
Font CreateGuiFont(bool bold);

// Loads the common controls both windows use (once per process).
void InitCommonControlClasses();

}  // namespace hxl::gui
