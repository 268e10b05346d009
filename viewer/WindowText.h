// The report window's controls in either kind of window: wide-character ones on the NT family,
// 8-bit ones (the system's code page) on the 95 family, where the wide window functions are
// only stubs that fail. Texts stay UTF-8 inside the viewer and are converted here, at the edge.
// Only what differs between the kinds is here; messages without text go through Send.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace hxl::viewer::ui {

// Whether windows are created and driven with the wide functions: on the NT family, unless the
// 8-bit kind is forced (ForceAnsiWindows, or the environment variable HXL_VIEWER_ANSI_WINDOWS=1
// read once at start), as tests do to run the 95 family's way on any system.
bool WideWindows();
void ForceAnsiWindows(bool on);
// The 95 family (Windows 95, 98, ME) answers GetVersionEx.
bool Windows9x();

// UTF-8 and UTF-16 converted here, not by the system: Windows 95 has no UTF-8 code page.
std::wstring Utf8ToUtf16(const char* text, size_t length);
inline std::wstring Utf8ToUtf16(const std::string& text) { return Utf8ToUtf16(text.data(), text.size()); }
std::string Utf16ToUtf8(const wchar_t* text, size_t length);
inline std::string Utf16ToUtf8(const std::wstring& text) { return Utf16ToUtf8(text.data(), text.size()); }
// UTF-8 to and from the system's code page (characters it lacks become '?').
std::string Utf8ToAnsi(const std::string& utf8);
std::string AnsiToUtf8(const std::string& ansi);

LRESULT Send(HWND hwnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LONG_PTR SetWindowProc(HWND hwnd, WNDPROC proc);
HWND CreateChild(const char* className, const std::string& text, DWORD style, DWORD exStyle, HWND parent, int id,
                 HFONT font = nullptr);
void SetText(HWND hwnd, const std::string& utf8);
// Draws one line of text (DrawText flags) in the device context's font.
void DrawLine(HDC dc, const std::string& utf8, RECT& rect, UINT flags);
int TextWidth(HWND hwnd, const std::string& utf8);
// Date and time in the user's formats, as UTF-8.
std::string FormatDate(const SYSTEMTIME& st);
std::string FormatTime(const SYSTEMTIME& st);
// Orders `order` (indexes into `texts`) by the user's locale order of the texts, letter case
// counting; equal texts keep their order.
void SortByText(const std::vector<std::string>& texts, bool ascending, std::vector<size_t>& order);

// The texts a list view or tree view asks for (LVN_GETDISPINFO, either kind): copied, cut and
// terminated, into the notification's buffer.
void AnswerListText(NMHDR* hdr, const std::string& utf8);

class TStatus {
 public:
  HWND hwnd = nullptr;
  bool Create(HWND parent, int id, HFONT font);
  void SetWidths(const int* widths, int count);
  void SetText(int panel, const std::string& utf8);
  std::string Text(int panel) const;
  // Sets the panel's text, makes the panel as wide as the text plus 10 pixels, repaints at once.
  void SetStatusText(int panel, const std::string& utf8);
  int Height() const;

 private:
  void ApplyWidths();
  int widths_[4] = {};
  int count_ = 0;
};

class TTabs {
 public:
  HWND hwnd = nullptr;
  bool Create(HWND parent, int id, DWORD style, HFONT font);
  void AddTab(const std::string& utf8);
  int Selected() const { return static_cast<int>(Send(hwnd, TCM_GETCURSEL)); }
  void Select(int index) { Send(hwnd, TCM_SETCURSEL, static_cast<WPARAM>(index)); }
  int Count() const { return static_cast<int>(Send(hwnd, TCM_GETITEMCOUNT)); }
  int TabHeight() const;
};

class TTree {
 public:
  HWND hwnd = nullptr;
  bool Create(HWND parent, int id, DWORD style, HFONT font);
  HTREEITEM Add(HTREEITEM parent, const std::string& utf8, int image, LPARAM param, bool hasChildren);
  LPARAM Param(HTREEITEM item) const;
  std::string Text(HTREEITEM item) const;
  HTREEITEM Selected() const { return Next(nullptr, TVGN_CARET); }
  HTREEITEM FirstChild(HTREEITEM item) const { return Next(item, TVGN_CHILD); }
  void Expand(HTREEITEM item) { Send(hwnd, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item)); }
  void Clear() { Send(hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)); }
  void SetImages(HIMAGELIST images) { Send(hwnd, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images)); }

 private:
  HTREEITEM Next(HTREEITEM item, UINT how) const {
    return reinterpret_cast<HTREEITEM>(Send(hwnd, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
  }
};

// Report-style list view in owner-data mode (the owner answers LVN_GETDISPINFO).
class TGrid {
 public:
  HWND hwnd = nullptr;
  bool Create(HWND parent, int id, DWORD style, DWORD exStyle, HFONT font);
  void AddColumn(const std::string& utf8, int width);
  int ColumnWidth(int column) const { return static_cast<int>(Send(hwnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column))); }
  void SetColumnWidth(int column, int width) {
    Send(hwnd, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0));
  }
  void SetRowCount(size_t rows);
  // Sort glyph in a header (up, down or none) for one column, cleared in the others.
  void SetSortGlyph(int column, int direction);
  // Row height through a small-image list of that height.
  void SetRowHeight(int height);
  ~TGrid();

 private:
  HIMAGELIST rowHeightImages_ = nullptr;
};

}  // namespace hxl::viewer::ui
