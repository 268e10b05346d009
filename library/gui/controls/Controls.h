// Thin wrappers over the Win32 common controls used by the report viewer and the overview window:
// text conversion for the wide controls, GDI and image-list owners, and small typed handles for
// the status bar, tab control, tree view and owner-data list view. Each wrapper holds only the
// HWND; the window that creates a control keeps the data it shows.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <utility>

namespace hxl::gui {

// ---------------------------------------------------------------------------------------------
// Text for the wide ("W") controls.
std::wstring Utf8ToWide(const char* text, size_t length);
inline std::wstring Utf8ToWide(const std::string& text) { return Utf8ToWide(text.data(), text.size()); }
std::string WideToUtf8(const wchar_t* text, size_t length);
inline std::string WideToUtf8(const std::wstring& text) { return WideToUtf8(text.data(), text.size()); }
// 8-bit text of the system's ANSI code page (file names, captions) for the wide controls.
std::wstring AnsiToWide(const std::string& text);
// Copies text into a control's fixed buffer (display-info notifications), cut and terminated.
void CopyToBuffer(const std::wstring& text, wchar_t* buffer, int capacity);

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

class ImageList {
 public:
  ImageList() = default;
  explicit ImageList(HIMAGELIST h) : h_(h) {}
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;
  ~ImageList() { Reset(); }
  HIMAGELIST Get() const { return h_; }
  void Reset(HIMAGELIST h = nullptr) {
    if (h_) ImageList_Destroy(h_);
    h_ = h;
  }

 private:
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

// Loads the common controls the wrappers below need (once per process).
void InitCommonControlClasses();

// Creates a child control with the given id and font.
HWND CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, HWND parent,
                   int id, HFONT font = nullptr);

// Pixel width of a text in a window's current font.
int TextWidth(HWND hwnd, const std::wstring& text);

// ---------------------------------------------------------------------------------------------
// Status bar with panels.
class TStatusBar {
 public:
  HWND hwnd = nullptr;
  bool Create(HWND parent, int id);
  // Sets panel widths (the last panel reaches the right edge).
  void SetWidths(const int* widths, int count);
  int Width(int panel) const;
  void SetText(int panel, const std::wstring& text);
  std::wstring Text(int panel) const;
  // Sets the panel's text, makes the panel as wide as the text plus 10 pixels and repaints at once.
  void SetStatusText(int panel, const std::wstring& text);
  int Height() const;

 private:
  int widths_[8] = {};
  int count_ = 0;
  void ApplyWidths();
};

// Tab control used as a tab set (tabs only, no pages of its own).
class TTabSet {
 public:
  HWND hwnd = nullptr;
  bool Create(HWND parent, int id, DWORD style, HFONT font);
  void AddTab(const std::wstring& text);
  int Selected() const { return static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0)); }
  void Select(int index) { SendMessageW(hwnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0); }
  int Count() const { return static_cast<int>(SendMessageW(hwnd, TCM_GETITEMCOUNT, 0, 0)); }
  // Height the tabs need (one row).
  int TabHeight() const;
};

// Tree view with items that carry an LPARAM.
class TTreeView {
 public:
  HWND hwnd = nullptr;
  bool Create(HWND parent, int id, DWORD style, HFONT font);
  // Adds an item at the end of `parent`'s children (TVI_ROOT for the top level). hasChildren gives
  // the item a button before its children exist (they are added when it first expands).
  HTREEITEM Add(HTREEITEM parent, const std::wstring& text, int image, LPARAM param, bool hasChildren);
  LPARAM Param(HTREEITEM item) const;
  HTREEITEM Parent(HTREEITEM item) const { return TreeView_GetParent(hwnd, item); }
  HTREEITEM FirstChild(HTREEITEM item) const { return TreeView_GetChild(hwnd, item); }
  HTREEITEM NextSibling(HTREEITEM item) const { return TreeView_GetNextSibling(hwnd, item); }
  HTREEITEM Selected() const { return TreeView_GetSelection(hwnd); }
  std::wstring Text(HTREEITEM item) const;
  void Expand(HTREEITEM item) { TreeView_Expand(hwnd, item, TVE_EXPAND); }
  void Select(HTREEITEM item) { TreeView_SelectItem(hwnd, item); }
  void Clear() { TreeView_DeleteAllItems(hwnd); }
  void SetImages(HIMAGELIST images) { TreeView_SetImageList(hwnd, images, TVSIL_NORMAL); }
};

// Report-style list view in owner-data mode: the owner answers LVN_GETDISPINFOW for every cell.
class TListGrid {
 public:
  HWND hwnd = nullptr;
  bool Create(HWND parent, int id, DWORD style, DWORD exStyle, HFONT font);
  void AddColumn(const std::wstring& text, int width);
  int ColumnCount() const;
  int ColumnWidth(int column) const { return ListView_GetColumnWidth(hwnd, column); }
  void SetColumnWidth(int column, int width) { ListView_SetColumnWidth(hwnd, column, width); }
  // Row count; the list redraws and asks for texts again.
  void SetRowCount(size_t rows);
  // Sort glyph in a header (up, down or none) for one column, cleared in the others.
  void SetSortGlyph(int column, int direction);
  // Row height through a small-image list of that height.
  void SetRowHeight(int height);
  std::wstring CellText(int row, int column) const;

 private:
  ImageList rowHeightImages_;
};

}  // namespace hxl::gui
