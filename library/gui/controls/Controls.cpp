#include "Controls.h"

#include <algorithm>
#include <vector>

namespace hxl::gui {

// ---------------------------------------------------------------------------------------------
// Text

std::wstring Utf8ToWide(const char* text, size_t length) {
  std::wstring out;
  if (length == 0) return out;
  // Converted in slices below 1 GB so that the int lengths of the API never overflow; a slice
  // ends before a continuation byte, never inside a character.
  const size_t kSlice = size_t(1) << 24;
  size_t pos = 0;
  while (pos < length) {
    size_t n = std::min(kSlice, length - pos);
    while (pos + n < length && n > 1 && (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80) --n;
    int need = MultiByteToWideChar(CP_UTF8, 0, text + pos, static_cast<int>(n), nullptr, 0);
    if (need > 0) {
      size_t at = out.size();
      out.resize(at + static_cast<size_t>(need));
      MultiByteToWideChar(CP_UTF8, 0, text + pos, static_cast<int>(n), &out[at], need);
    }
    pos += n;
  }
  return out;
}

std::string WideToUtf8(const wchar_t* text, size_t length) {
  std::string out;
  if (length == 0) return out;
  const size_t kSlice = size_t(1) << 24;
  size_t pos = 0;
  while (pos < length) {
    size_t n = std::min(kSlice, length - pos);
    // Keep surrogate pairs together.
    if (pos + n < length && n > 1 && text[pos + n - 1] >= 0xD800 && text[pos + n - 1] <= 0xDBFF) --n;
    int need = WideCharToMultiByte(CP_UTF8, 0, text + pos, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    if (need > 0) {
      size_t at = out.size();
      out.resize(at + static_cast<size_t>(need));
      WideCharToMultiByte(CP_UTF8, 0, text + pos, static_cast<int>(n), &out[at], need, nullptr, nullptr);
    }
    pos += n;
  }
  return out;
}

std::wstring AnsiToWide(const std::string& text) {
  std::wstring out;
  if (text.empty()) return out;
  int need = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (need <= 0) return out;
  out.resize(static_cast<size_t>(need));
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], need);
  return out;
}

void CopyToBuffer(const std::wstring& text, wchar_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  buffer[n] = L'\0';
}

// ---------------------------------------------------------------------------------------------
// Fonts and controls

Font CreatePixelFont(const char* face, int heightPx, bool bold, bool fixedPitch) {
  LOGFONTA lf{};
  if (fixedPitch) lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  lf.lfHeight = -heightPx;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  return Font(CreateFontIndirectA(&lf));
}

Font CreateGuiFont(bool bold) {
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof(ncm);
  LOGFONTA lf{};
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
    lf = ncm.lfMessageFont;
  } else {
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  }
  if (bold) lf.lfWeight = FW_BOLD;
  return Font(CreateFontIndirectA(&lf));
}

void InitCommonControlClasses() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_COOL_CLASSES |
              ICC_WIN95_CLASSES;
  done = InitCommonControlsEx(&icc) != FALSE;
  if (!done) InitCommonControls();
  done = true;
}

HWND CreateControl(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, HWND parent, int id,
                   HFONT font) {
  HWND h = CreateWindowExW(exStyle, className, text, style | WS_CHILD, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (h && font) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return h;
}

int TextWidth(HWND hwnd, const std::wstring& text) {
  WindowDC dc(hwnd);
  if (!dc.Get()) return 0;
  auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SelectGuard sel(dc.Get(), font);
  SIZE size{};
  GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// ---------------------------------------------------------------------------------------------
// Status bar

bool TStatusBar::Create(HWND parent, int id) {
  hwnd = CreateControl(STATUSCLASSNAMEW, L"", WS_VISIBLE | SBARS_SIZEGRIP, 0, parent, id);
  return hwnd != nullptr;
}

void TStatusBar::SetWidths(const int* widths, int count) {
  count_ = std::min(count, static_cast<int>(sizeof(widths_) / sizeof(widths_[0])));
  for (int i = 0; i < count_; ++i) widths_[i] = widths[i];
  ApplyWidths();
}

int TStatusBar::Width(int panel) const { return (panel >= 0 && panel < count_) ? widths_[panel] : 0; }

void TStatusBar::ApplyWidths() {
  int edges[8];
  int x = 0;
  for (int i = 0; i < count_; ++i) {
    x += widths_[i];
    edges[i] = (i == count_ - 1) ? -1 : x;
  }
  SendMessageW(hwnd, SB_SETPARTS, static_cast<WPARAM>(count_), reinterpret_cast<LPARAM>(edges));
}

void TStatusBar::SetText(int panel, const std::wstring& text) {
  SendMessageW(hwnd, SB_SETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring TStatusBar::Text(int panel) const {
  LRESULT r = SendMessageW(hwnd, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel), 0);
  std::wstring text(static_cast<size_t>(LOWORD(r)) + 1, L'\0');
  SendMessageW(hwnd, SB_GETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(LOWORD(r));
  return text;
}

void TStatusBar::SetStatusText(int panel, const std::wstring& text) {
  if (panel >= 0 && panel < count_) {
    widths_[panel] = TextWidth(hwnd, text) + 10;
    ApplyWidths();
  }
  SetText(panel, text);
  UpdateWindow(hwnd);
}

int TStatusBar::Height() const {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r.bottom - r.top;
}

// ---------------------------------------------------------------------------------------------
// Tab set

bool TTabSet::Create(HWND parent, int id, DWORD style, HFONT font) {
  hwnd = CreateControl(WC_TABCONTROLW, L"", style | WS_VISIBLE | WS_CLIPSIBLINGS, 0, parent, id, font);
  return hwnd != nullptr;
}

void TTabSet::AddTab(const std::wstring& text) {
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(hwnd, TCM_INSERTITEMW, static_cast<WPARAM>(Count()), reinterpret_cast<LPARAM>(&item));
}

int TTabSet::TabHeight() const {
  RECT r{};
  if (Count() > 0 && SendMessageW(hwnd, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)))
    return (r.bottom - r.top) + 4;
  return 22;
}

// ---------------------------------------------------------------------------------------------
// Tree view

bool TTreeView::Create(HWND parent, int id, DWORD style, HFONT font) {
  hwnd = CreateControl(WC_TREEVIEWW, L"", style | WS_TABSTOP, WS_EX_CLIENTEDGE, parent, id, font);
  return hwnd != nullptr;
}

HTREEITEM TTreeView::Add(HTREEITEM parent, const std::wstring& text, int image, LPARAM param, bool hasChildren) {
  TVINSERTSTRUCTW ins{};
  ins.hParent = parent;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  ins.item.pszText = const_cast<wchar_t*>(text.c_str());
  ins.item.iImage = image;
  ins.item.iSelectedImage = image;
  ins.item.lParam = param;
  ins.item.cChildren = hasChildren ? 1 : 0;
  return reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

LPARAM TTreeView::Param(HTREEITEM item) const {
  TVITEMW tvi{};
  tvi.mask = TVIF_PARAM | TVIF_HANDLE;
  tvi.hItem = item;
  if (!SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tvi))) return 0;
  return tvi.lParam;
}

std::wstring TTreeView::Text(HTREEITEM item) const {
  wchar_t buffer[1024] = {};
  TVITEMW tvi{};
  tvi.mask = TVIF_TEXT | TVIF_HANDLE;
  tvi.hItem = item;
  tvi.pszText = buffer;
  tvi.cchTextMax = 1024;
  if (!SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tvi))) return {};
  return buffer;
}

// ---------------------------------------------------------------------------------------------
// Owner-data grid

bool TListGrid::Create(HWND parent, int id, DWORD style, DWORD exStyle, HFONT font) {
  hwnd = CreateControl(WC_LISTVIEWW, L"", style | LVS_REPORT | LVS_OWNERDATA | WS_TABSTOP, WS_EX_CLIENTEDGE, parent,
                       id, font);
  if (!hwnd) return false;
  ListView_SetExtendedListViewStyle(hwnd, exStyle);
  return true;
}

void TListGrid::AddColumn(const std::wstring& text, int width) {
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  col.pszText = const_cast<wchar_t*>(text.c_str());
  col.cx = width;
  col.iSubItem = ColumnCount();
  SendMessageW(hwnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(col.iSubItem), reinterpret_cast<LPARAM>(&col));
}

int TListGrid::ColumnCount() const {
  HWND header = ListView_GetHeader(hwnd);
  return header ? Header_GetItemCount(header) : 0;
}

void TListGrid::SetRowCount(size_t rows) {
  ListView_SetItemCountEx(hwnd, static_cast<int>(rows), 0);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void TListGrid::SetSortGlyph(int column, int direction) {
  HWND header = ListView_GetHeader(hwnd);
  if (!header) return;
  int count = Header_GetItemCount(header);
  for (int i = 0; i < count; ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    if (!SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) continue;
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == column && direction > 0) item.fmt |= HDF_SORTUP;
    if (i == column && direction < 0) item.fmt |= HDF_SORTDOWN;
    SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
}

void TListGrid::SetRowHeight(int height) {
  rowHeightImages_.Reset(ImageList_Create(1, height, ILC_COLOR, 1, 0));
  ListView_SetImageList(hwnd, rowHeightImages_.Get(), LVSIL_SMALL);
}

std::wstring TListGrid::CellText(int row, int column) const {
  wchar_t buffer[1024] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 1024;
  SendMessageW(hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

}  // namespace hxl::gui
