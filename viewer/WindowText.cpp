#include "WindowText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace hxl::viewer::ui {

namespace {

int g_forced = -1;  // -1: not decided yet

std::wstring AnsiToUtf16(const std::string& ansi) {
  std::wstring out;
  if (ansi.empty()) return out;
  int need = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  if (need <= 0) return out;
  out.resize(static_cast<size_t>(need));
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &out[0], need);
  return out;
}

std::string Utf16ToAnsi(const std::wstring& wide) {
  std::string out;
  if (wide.empty()) return out;
  int need = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (need <= 0) return out;
  out.resize(static_cast<size_t>(need));
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &out[0], need, nullptr, nullptr);
  return out;
}

HINSTANCE InstanceOf(HWND hwnd) {
  return reinterpret_cast<HINSTANCE>(WideWindows() ? GetWindowLongPtrW(hwnd, GWLP_HINSTANCE)
                                                   : GetWindowLongPtrA(hwnd, GWLP_HINSTANCE));
}

template <typename Char>
void CopyCut(const std::basic_string<Char>& text, Char* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  buffer[n] = Char(0);
}

}  // namespace

bool Windows9x() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

bool WideWindows() {
  if (g_forced < 0) {
    char value[8] = {};
    DWORD n = GetEnvironmentVariableA("HXL_VIEWER_ANSI_WINDOWS", value, sizeof value);
    g_forced = (n > 0 && n < sizeof value && value[0] == '1') ? 1 : 0;
  }
  return g_forced == 0 && !Windows9x();
}

void ForceAnsiWindows(bool on) { g_forced = on ? 1 : 0; }

std::wstring Utf8ToUtf16(const char* text, size_t length) {
  std::wstring out;
  out.reserve(length);
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < length;) {
    unsigned c = s[i];
    unsigned code = 0xFFFD;
    size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
    if (extra == 0) {
      code = c;
      i += 1;
    } else if (extra <= 3) {
      unsigned value = c & (0x3F >> extra);
      size_t k = 1;
      for (; k <= extra && i + k < length && (s[i + k] & 0xC0) == 0x80; ++k) value = (value << 6) | (s[i + k] & 0x3F);
      static const unsigned kMin[] = {0, 0x80, 0x800, 0x10000};
      if (k == extra + 1 && value >= kMin[extra] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF))
        code = value;
      i += k;
    } else {
      i += 1;
    }
    if (code >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(code);
    }
  }
  return out;
}

std::string Utf16ToUtf8(const wchar_t* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    unsigned code = static_cast<unsigned short>(text[i]);
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<unsigned>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::string Utf8ToAnsi(const std::string& utf8) { return Utf16ToAnsi(Utf8ToUtf16(utf8)); }
std::string AnsiToUtf8(const std::string& ansi) { return Utf16ToUtf8(AnsiToUtf16(ansi)); }

LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return WideWindows() ? SendMessageW(hwnd, msg, wp, lp) : SendMessageA(hwnd, msg, wp, lp);
}

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return IsWindowUnicode(hwnd) ? CallWindowProcW(proc, hwnd, msg, wp, lp) : CallWindowProcA(proc, hwnd, msg, wp, lp);
}

LONG_PTR SetWindowProc(HWND hwnd, WNDPROC proc) {
  auto value = reinterpret_cast<LONG_PTR>(proc);
  return IsWindowUnicode(hwnd) ? SetWindowLongPtrW(hwnd, GWLP_WNDPROC, value) : SetWindowLongPtrA(hwnd, GWLP_WNDPROC, value);
}

HWND CreateChild(const char* className, const std::string& text, DWORD style, DWORD exStyle, HWND parent, int id,
                 HFONT font) {
  auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
  HWND h = WideWindows()
               ? CreateWindowExW(exStyle, Utf8ToUtf16(className, std::strlen(className)).c_str(),
                                 Utf8ToUtf16(text).c_str(), style | WS_CHILD, 0, 0, 0, 0, parent, menu,
                                 InstanceOf(parent), nullptr)
               : CreateWindowExA(exStyle, className, Utf8ToAnsi(text).c_str(), style | WS_CHILD, 0, 0, 0, 0, parent,
                                 menu, InstanceOf(parent), nullptr);
  if (h && font) Send(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return h;
}

void SetText(HWND hwnd, const std::string& utf8) {
  if (WideWindows())
    SetWindowTextW(hwnd, Utf8ToUtf16(utf8).c_str());
  else
    SetWindowTextA(hwnd, Utf8ToAnsi(utf8).c_str());
}

void DrawLine(HDC dc, const std::string& utf8, RECT& rect, UINT flags) {
  if (WideWindows()) {
    std::wstring w = Utf8ToUtf16(utf8);
    DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &rect, flags);
  } else {
    std::string a = Utf8ToAnsi(utf8);
    DrawTextA(dc, a.c_str(), static_cast<int>(a.size()), &rect, flags);
  }
}

int TextWidth(HWND hwnd, const std::string& utf8) {
  HDC dc = GetDC(hwnd);
  if (!dc) return 0;
  auto font = reinterpret_cast<HFONT>(Send(hwnd, WM_GETFONT));
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  std::string a = Utf8ToAnsi(utf8);
  std::wstring w = Utf8ToUtf16(utf8);
  // GetTextExtentPoint32W works on every system; the 8-bit kind measures what it shows.
  if (WideWindows())
    GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
  else
    GetTextExtentPoint32A(dc, a.c_str(), static_cast<int>(a.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return size.cx;
}

std::string FormatDate(const SYSTEMTIME& st) {
  if (WideWindows()) {
    wchar_t text[128] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text, 128);
    return Utf16ToUtf8(text, wcslen(text));
  }
  char text[128] = {};
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text, 128);
  return AnsiToUtf8(text);
}

std::string FormatTime(const SYSTEMTIME& st) {
  if (WideWindows()) {
    wchar_t text[128] = {};
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, text, 128);
    return Utf16ToUtf8(text, wcslen(text));
  }
  char text[128] = {};
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, text, 128);
  return AnsiToUtf8(text);
}

void SortByText(const std::vector<std::string>& texts, bool ascending, std::vector<size_t>& order) {
  auto wanted = [ascending](int c) { return ascending ? c == CSTR_LESS_THAN : c == CSTR_GREATER_THAN; };
  if (WideWindows()) {
    std::vector<std::wstring> keys(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) keys[i] = Utf8ToUtf16(texts[i]);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return wanted(CompareStringW(LOCALE_USER_DEFAULT, 0, keys[a].c_str(), static_cast<int>(keys[a].size()),
                                   keys[b].c_str(), static_cast<int>(keys[b].size())));
    });
    return;
  }
  std::vector<std::string> keys(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) keys[i] = Utf8ToAnsi(texts[i]);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return wanted(CompareStringA(LOCALE_USER_DEFAULT, 0, keys[a].c_str(), static_cast<int>(keys[a].size()),
                                 keys[b].c_str(), static_cast<int>(keys[b].size())));
  });
}

void AnswerListText(NMHDR* hdr, const std::string& utf8) {
  if (hdr->code == LVN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(hdr);
    if (info->item.mask & LVIF_TEXT) CopyCut(Utf8ToUtf16(utf8), info->item.pszText, info->item.cchTextMax);
  } else if (hdr->code == LVN_GETDISPINFOA) {
    auto* info = reinterpret_cast<NMLVDISPINFOA*>(hdr);
    if (info->item.mask & LVIF_TEXT) CopyCut(Utf8ToAnsi(utf8), info->item.pszText, info->item.cchTextMax);
  }
}

// ---------------------------------------------------------------------------------------------

bool TStatus::Create(HWND parent, int id, HFONT font) {
  hwnd = CreateChild(STATUSCLASSNAMEA, "", WS_VISIBLE | SBARS_SIZEGRIP, 0, parent, id, font);
  return hwnd != nullptr;
}

void TStatus::SetWidths(const int* widths, int count) {
  count_ = std::min(count, static_cast<int>(sizeof(widths_) / sizeof(widths_[0])));
  for (int i = 0; i < count_; ++i) widths_[i] = widths[i];
  ApplyWidths();
}

void TStatus::ApplyWidths() {
  int edges[4];
  int x = 0;
  for (int i = 0; i < count_; ++i) {
    x += widths_[i];
    edges[i] = (i == count_ - 1) ? -1 : x;
  }
  Send(hwnd, SB_SETPARTS, static_cast<WPARAM>(count_), reinterpret_cast<LPARAM>(edges));
}

void TStatus::SetText(int panel, const std::string& utf8) {
  if (WideWindows()) {
    std::wstring w = Utf8ToUtf16(utf8);
    SendMessageW(hwnd, SB_SETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(w.c_str()));
  } else {
    std::string a = Utf8ToAnsi(utf8);
    SendMessageA(hwnd, SB_SETTEXTA, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(a.c_str()));
  }
}

std::string TStatus::Text(int panel) const {
  if (WideWindows()) {
    LRESULT r = SendMessageW(hwnd, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel), 0);
    std::wstring text(static_cast<size_t>(LOWORD(r)) + 1, L'\0');
    SendMessageW(hwnd, SB_GETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(&text[0]));
    return Utf16ToUtf8(text.c_str(), LOWORD(r));
  }
  LRESULT r = SendMessageA(hwnd, SB_GETTEXTLENGTHA, static_cast<WPARAM>(panel), 0);
  std::string text(static_cast<size_t>(LOWORD(r)) + 1, '\0');
  SendMessageA(hwnd, SB_GETTEXTA, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(LOWORD(r));
  return AnsiToUtf8(text);
}

void TStatus::SetStatusText(int panel, const std::string& utf8) {
  if (panel >= 0 && panel < count_) {
    widths_[panel] = TextWidth(hwnd, utf8) + 10;
    ApplyWidths();
  }
  SetText(panel, utf8);
  UpdateWindow(hwnd);
}

int TStatus::Height() const {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r.bottom - r.top;
}

bool TTabs::Create(HWND parent, int id, DWORD style, HFONT font) {
  hwnd = CreateChild(WC_TABCONTROLA, "", style | WS_VISIBLE | WS_CLIPSIBLINGS, 0, parent, id, font);
  return hwnd != nullptr;
}

void TTabs::AddTab(const std::string& utf8) {
  if (WideWindows()) {
    std::wstring w = Utf8ToUtf16(utf8);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = &w[0];
    SendMessageW(hwnd, TCM_INSERTITEMW, static_cast<WPARAM>(Count()), reinterpret_cast<LPARAM>(&item));
  } else {
    std::string a = Utf8ToAnsi(utf8);
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = &a[0];
    SendMessageA(hwnd, TCM_INSERTITEMA, static_cast<WPARAM>(Count()), reinterpret_cast<LPARAM>(&item));
  }
}

int TTabs::TabHeight() const {
  RECT r{};
  if (Count() > 0 && Send(hwnd, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r))) return (r.bottom - r.top) + 4;
  return 22;
}

bool TTree::Create(HWND parent, int id, DWORD style, HFONT font) {
  hwnd = CreateChild(WC_TREEVIEWA, "", style | WS_TABSTOP, WS_EX_CLIENTEDGE, parent, id, font);
  return hwnd != nullptr;
}

HTREEITEM TTree::Add(HTREEITEM parent, const std::string& utf8, int image, LPARAM param, bool hasChildren) {
  const UINT mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  if (WideWindows()) {
    std::wstring w = Utf8ToUtf16(utf8);
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item = TVITEMW{mask, nullptr, 0, 0, &w[0], 0, image, image, hasChildren ? 1 : 0, param};
    return reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  }
  std::string a = Utf8ToAnsi(utf8);
  TVINSERTSTRUCTA ins{};
  ins.hParent = parent;
  ins.hInsertAfter = TVI_LAST;
  ins.item = TVITEMA{mask, nullptr, 0, 0, &a[0], 0, image, image, hasChildren ? 1 : 0, param};
  return reinterpret_cast<HTREEITEM>(SendMessageA(hwnd, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
}

LPARAM TTree::Param(HTREEITEM item) const {
  // The item's LPARAM is the same in both structure kinds; the A message serves both.
  TVITEMA tvi{};
  tvi.mask = TVIF_PARAM | TVIF_HANDLE;
  tvi.hItem = item;
  if (!SendMessageA(hwnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi))) return 0;
  return tvi.lParam;
}

std::string TTree::Text(HTREEITEM item) const {
  if (WideWindows()) {
    wchar_t buffer[1024] = {};
    TVITEMW tvi{};
    tvi.mask = TVIF_TEXT | TVIF_HANDLE;
    tvi.hItem = item;
    tvi.pszText = buffer;
    tvi.cchTextMax = 1024;
    if (!SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tvi))) return {};
    return Utf16ToUtf8(buffer, wcslen(buffer));
  }
  char buffer[1024] = {};
  TVITEMA tvi{};
  tvi.mask = TVIF_TEXT | TVIF_HANDLE;
  tvi.hItem = item;
  tvi.pszText = buffer;
  tvi.cchTextMax = 1024;
  if (!SendMessageA(hwnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi))) return {};
  return AnsiToUtf8(buffer);
}

bool TGrid::Create(HWND parent, int id, DWORD style, DWORD exStyle, HFONT font) {
  hwnd = CreateChild(WC_LISTVIEWA, "", style | LVS_REPORT | LVS_OWNERDATA | WS_TABSTOP, WS_EX_CLIENTEDGE, parent, id,
                     font);
  if (!hwnd) return false;
  Send(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(exStyle));
  return true;
}

void TGrid::AddColumn(const std::string& utf8, int width) {
  HWND header = reinterpret_cast<HWND>(Send(hwnd, LVM_GETHEADER));
  int index = header ? static_cast<int>(Send(header, HDM_GETITEMCOUNT)) : 0;
  if (WideWindows()) {
    std::wstring w = Utf8ToUtf16(utf8);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = &w[0];
    col.cx = width;
    col.iSubItem = index;
    SendMessageW(hwnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col));
  } else {
    std::string a = Utf8ToAnsi(utf8);
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = &a[0];
    col.cx = width;
    col.iSubItem = index;
    SendMessageA(hwnd, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col));
  }
}

void TGrid::SetRowCount(size_t rows) {
  Send(hwnd, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows), 0);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void TGrid::SetSortGlyph(int column, int direction) {
  // The header's format flags need no text: the A messages serve both kinds.
  HWND header = reinterpret_cast<HWND>(Send(hwnd, LVM_GETHEADER));
  if (!header) return;
  int count = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    if (!SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) continue;
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == column && direction > 0) item.fmt |= HDF_SORTUP;
    if (i == column && direction < 0) item.fmt |= HDF_SORTDOWN;
    SendMessageA(header, HDM_SETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
}

void TGrid::SetRowHeight(int height) {
  if (rowHeightImages_) ImageList_Destroy(rowHeightImages_);
  rowHeightImages_ = ImageList_Create(1, height, ILC_COLOR, 1, 0);
  Send(hwnd, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(rowHeightImages_));
}

TGrid::~TGrid() {
  if (rowHeightImages_) ImageList_Destroy(rowHeightImages_);
}

}  // namespace hxl::viewer::ui
