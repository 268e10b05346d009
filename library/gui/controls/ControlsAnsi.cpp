/*
 * Wraps ANSI list views, tree views, owner-drawn check lists and modal dialogs on top of the plain
 * window API. Child controls are made by CreateChildA and may sit in containers that pass
 * notifications up to their top-level window, where TModalDialogA::WndProc handles them. ShowModal
 * disables the owner, or the thread's other windows, and runs RunModalLoop until OK, Cancel or
 * close sets done_. Each message is first previewed for Ctrl+C, which copies a list's selected
 * rows. Clicks on list headers sort rows through HeaderClicked, whose per-list state the dialog
 * keeps in sortStates_.
 */
#include "ControlsAnsi.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include "ListText.h"
#include "Qorvex_Handles.h"
#include "Qorvex_SystemLibraries.h"

namespace hxl::gui {

const char* const kContainerClass = "HxlContainer";

namespace {

// A container receives its controls' notifications as their parent. Forwarding them to the
// top-level window lets the dialog handle them as if the controls were its own children, and the
// top level's answer (such as a brush for WM_CTLCOLORSTATIC) is returned.
LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC: {
      HWND top = TopLevelOf(hwnd);
      if (top && top != hwnd) return SendMessageA(top, msg, wp, lp);
      break;
    }
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// True when the class already exists for this instance or was just registered.
bool RegisterContainer(HINSTANCE instance) {
  WNDCLASSA existing{};
  if (GetClassInfoA(instance, kContainerClass, &existing)) return true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = &ContainerProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // System colour index plus one, the form a class background brush takes for a system colour.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kContainerClass;
  return RegisterClassA(&wc) != 0;
}

HINSTANCE InstanceOf(HWND hwnd) { return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)); }

// EnumThreadWindows callback. lp points to the window to spare and the list that records each
// window disabled here; hidden or already disabled windows are skipped and not recorded, so they
// stay as they were.
BOOL CALLBACK DisableOne(HWND hwnd, LPARAM lp) {
  auto* self = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(lp);
  if (hwnd != self->first && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
    EnableWindow(hwnd, FALSE);
    self->second->push_back(hwnd);
  }
  return TRUE;
}

}  // namespace

HWND CreateChildA(const char* className, const char* text, DWORD style, DWORD exStyle, HWND parent, int id,
                  HFONT font) {
  // Created at zero size and position, for callers to move into place. WS_CHILD is always added,
  // and id becomes the child identifier.
  HWND h = CreateWindowExA(exStyle, className, text, style | WS_CHILD, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), InstanceOf(parent), nullptr);
  if (h) SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return h;
}

HWND CreateContainer(HWND parent, int id, const RECT& r) {
  if (!RegisterContainer(InstanceOf(parent))) return nullptr;
  // WS_EX_CONTROLPARENT lets dialog navigation tab into the container's children. It starts
  // hidden, as WS_VISIBLE is not added.
  return CreateWindowExA(WS_EX_CONTROLPARENT, kContainerClass, "", WS_CHILD | WS_CLIPSIBLINGS, r.left, r.top,
                         r.right - r.left, r.bottom - r.top, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), InstanceOf(parent), nullptr);
}

HWND TopLevelOf(HWND hwnd) {
  while (hwnd && (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
  return hwnd;
}

TThreadWindowsDisabled::TThreadWindowsDisabled(HWND except) {
  std::pair<HWND, std::vector<HWND>*> ctx{except, &disabled_};
  EnumThreadWindows(GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(&ctx));
}

// Re-enables only the windows it disabled that still exist.
TThreadWindowsDisabled::~TThreadWindowsDisabled() {
  for (HWND h : disabled_)
    if (IsWindow(h)) EnableWindow(h, TRUE);
}

bool RunModalLoop(HWND dialog, const bool& done, const std::function<bool(MSG&)>& preview) {
  MSG msg;
  while (!done) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    // On WM_QUIT the quit message is posted again so an outer loop ends too, and false is
    // returned.
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (got < 0) return false;
    // The preview runs first and may swallow a message. Dialog navigation comes next, so Tab and
    // Enter reach IsDialogMessageA before any translation.
    if (preview && preview(msg)) continue;
    if (dialog && IsWindow(dialog) && IsDialogMessageA(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
bool TListViewA::Create(HWND parent, int id, DWORD style, DWORD exStyle, HFONT font) {
  // Always report view. The exStyle argument is the list view's extended style, set after
  // creation, not a window extended style.
  hwnd = CreateChildA(WC_LISTVIEWA, "", style | LVS_REPORT | WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE, parent, id,
                      font);
  if (hwnd && exStyle) ListView_SetExtendedListViewStyle(hwnd, exStyle);
  return hwnd != nullptr;
}

void TListViewA::AddColumn(const std::string& text, int width) {
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  col.pszText = const_cast<char*>(text.c_str());
  col.cx = width;
  // The header's item count is the next column's index, so each call appends one column at the
  // end.
  const int n = Header_GetItemCount(ListView_GetHeader(hwnd));
  col.iSubItem = n;
  SendMessageA(hwnd, LVM_INSERTCOLUMNA, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&col));
}

int TListViewA::AddRow(const std::vector<std::string>& cells, LPARAM param, int image) {
  LVITEMA item{};
  // Rows are appended at Count(), and the image is set only when one is given.
  item.mask = LVIF_TEXT | LVIF_PARAM | (image != kNoImage ? LVIF_IMAGE : 0);
  item.iItem = Count();
  item.lParam = param;
  item.iImage = image;
  item.pszText = const_cast<char*>(cells.empty() ? "" : cells[0].c_str());
  const int row = static_cast<int>(SendMessageA(hwnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  // A negative result means the insert failed, and no subitem text is set.
  if (row < 0) return row;
  for (size_t c = 1; c < cells.size(); ++c) {
    LVITEMA sub{};
    sub.iSubItem = static_cast<int>(c);
    sub.pszText = const_cast<char*>(cells[c].c_str());
    SendMessageA(hwnd, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
  }
  return row;
}

std::string TListViewA::CellText(int row, int column) const {
  std::vector<char> buffer(1024);
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = buffer.data();
  item.cchTextMax = static_cast<int>(buffer.size());
  // Reads at most 1,023 characters. A zero or negative result gives an empty string.
  const LRESULT n = SendMessageA(hwnd, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return std::string(item.pszText, static_cast<size_t>(n > 0 ? n : 0));
}

void TListViewA::FillLastColumn() {
  const int columns = Header_GetItemCount(ListView_GetHeader(hwnd));
  if (columns <= 0) return;
  RECT client;
  GetClientRect(hwnd, &client);
  int rest = client.right;
  for (int c = 0; c + 1 < columns; ++c) rest -= ListView_GetColumnWidth(hwnd, c);
  // Only ever widens the last column. With a 500-pixel client and columns 100, 150 and 80 wide,
  // rest is 250 and the last column becomes 250.
  if (rest > ListView_GetColumnWidth(hwnd, columns - 1)) ListView_SetColumnWidth(hwnd, columns - 1, rest);
}

LPARAM TListViewA::Param(int row) const {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  return SendMessageA(hwnd, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam : 0;
}

void TListViewA::SetChecked(int row, bool checked) {
  // State image 2 is the checked box, 1 the empty one.
  ListView_SetItemState(hwnd, row, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

bool TListViewA::Checked(int row) const {
  // Shifts the state image index down from bit 12. A checked row holds 2 << 12, which gives 2, and
  // minus one is 1.
  return ((ListView_GetItemState(hwnd, row, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1;
}

int TListViewA::ColumnCount() const {
  HWND header = ListView_GetHeader(hwnd);
  // One column when the list has no header, so callers still read the item text.
  return header ? Header_GetItemCount(header) : 1;
}

void TListViewA::SortRows(int column, bool descending) {
  struct Row {
    std::vector<std::string> Cells;
    LVITEMA Item;
  };
  const int count = Count(), columns = std::max(ColumnCount(), 1);
  // A column outside the list leaves the order as it is.
  if (column < 0 || column >= columns) return;
  std::vector<Row> rows(static_cast<size_t>(count));
  for (int r = 0; r < count; ++r) {
    Row& row = rows[static_cast<size_t>(r)];
    // Copies every cell with the row's param, image, check state, selection and focus, so whole
    // rows can be rewritten in the new order.
    for (int c = 0; c < columns; ++c) row.Cells.push_back(CellText(r, c));
    row.Item = LVITEMA{};
    row.Item.mask = LVIF_PARAM | LVIF_IMAGE | LVIF_STATE;
    row.Item.iItem = r;
    row.Item.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(hwnd, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&row.Item));
  }
  const size_t key = static_cast<size_t>(column);
  // Stable, so rows with equal keys keep their current order and an earlier sort by another column
  // acts as a secondary key.
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    const int order = CompareCells(a.Cells[key], b.Cells[key]);
    return descending ? order > 0 : order < 0;
  });
  // Redraw is off while every row is rewritten in place, then one full repaint follows.
  SendMessageA(hwnd, WM_SETREDRAW, FALSE, 0);
  for (int r = 0; r < count; ++r) {
    Row& row = rows[static_cast<size_t>(r)];
    row.Item.iItem = r;
    row.Item.iSubItem = 0;
    row.Item.mask |= LVIF_TEXT;
    // The text pointers refer to the copied cells in rows, which outlive every send here.
    row.Item.pszText = const_cast<char*>(row.Cells[0].c_str());
    SendMessageA(hwnd, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&row.Item));
    for (int c = 1; c < columns; ++c) {
      LVITEMA sub{};
      sub.iSubItem = c;
      sub.pszText = const_cast<char*>(row.Cells[static_cast<size_t>(c)].c_str());
      SendMessageA(hwnd, LVM_SETITEMTEXTA, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&sub));
    }
  }
  SendMessageA(hwnd, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void TListViewA::HeaderClicked(int column, int& sortState) {
  // sortState: 0 unsorted, else 1 + 2 * column + (1 when descending).
  const int previous = sortState - 1;
  // Example: from 0, a click on column 2 sorts ascending and stores 5. A second click finds
  // previous 4, the same column and even, so it sorts descending and stores 6. A third finds 5,
  // which is odd, and sorts ascending again.
  const bool descending = previous >= 0 && previous / 2 == column && previous % 2 == 0;
  SortRows(column, descending);
  sortState = 1 + 2 * column + (descending ? 1 : 0);
}

std::string TListViewA::SelectedRowsText() const {
  std::vector<std::vector<std::string>> rows;
  const int columns = std::max(ColumnCount(), 1);
  for (int r = ListView_GetNextItem(hwnd, -1, LVNI_SELECTED); r >= 0; r = ListView_GetNextItem(hwnd, r, LVNI_SELECTED)) {
    rows.emplace_back();
    // Cells of every column in index order, later joined by TabSeparated.
    for (int c = 0; c < columns; ++c) rows.back().push_back(CellText(r, c));
  }
  return TabSeparated(rows);
}

bool CopyListRowsOnCtrlC(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != 'C' || !(GetKeyState(VK_CONTROL) & 0x8000)) return false;
  char name[32] = {};
  GetClassNameA(msg.hwnd, name, sizeof name);
  // Only list views take the shortcut, matched case-insensitively by class name.
  if (lstrcmpiA(name, WC_LISTVIEWA) != 0) return false;
  TListViewA list;
  list.hwnd = msg.hwnd;
  const std::string text = list.SelectedRowsText();
  if (!text.empty()) CopyTextToClipboard(TopLevelOf(msg.hwnd), text);
  // The key is consumed for any list view, also when nothing is selected and nothing is copied.
  return true;
}

bool CopyTextToClipboard(HWND owner, const std::string& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  bool done = false;
  // The text with its terminator, stored as CF_TEXT only.
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    if (void* p = GlobalLock(memory)) {
      memcpy(p, text.c_str(), text.size() + 1);
      GlobalUnlock(memory);
      done = SetClipboardData(CF_TEXT, memory) != nullptr;
    }
    if (!done) GlobalFree(memory);  // the clipboard owns it once it took it
  }
  CloseClipboard();
  return done;
}

// ---------------------------------------------------------------------------------------------
void DrawSeparatorRow(HWND listView, HDC dc, int row, UINT state, COLORREF lineColor, bool& defaultDraw) {
  RECT r;
  // Returns without drawing, leaving defaultDraw unchanged, when the row's bounds cannot be read.
  if (!ListView_GetItemRect(listView, row, &r, LVIR_BOUNDS)) return;
  int width = 0;
  const int columns = Header_GetItemCount(ListView_GetHeader(listView));
  for (int c = 0; c < columns; ++c) width += ListView_GetColumnWidth(listView, c);
  // The row spans exactly the total width of the columns.
  r.right = r.left + width;
  COLORREF background = ListView_GetBkColor(listView);
  if (background == CLR_NONE) background = GetSysColor(COLOR_WINDOW);
  COLORREF fill = background, line = lineColor;
  // A focused row is filled dark blue, or bright blue when hot, with the line in the background
  // colour, but only while the list has a selection.
  if ((state & CDIS_FOCUS) && ListView_GetSelectedCount(listView) > 0) {
    fill = (state & CDIS_HOT) ? RGB(0, 0, 255) : RGB(0, 0, 128);
    line = background;
  }
  if (HBRUSH brush = CreateSolidBrush(fill)) {
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  if (HPEN pen = CreatePen(PS_SOLID, 1, line)) {
    HGDIOBJ old = SelectObject(dc, pen);
    // A one-pixel line across the row's vertical middle, stopping 5 pixels short of the right end.
    const int middle = (r.top + r.bottom) / 2;
    MoveToEx(dc, r.left, middle, nullptr);
    LineTo(dc, r.right - 5, middle);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  defaultDraw = false;
}

// ---------------------------------------------------------------------------------------------
bool TCheckListA::Create(HWND parent, int id, int itemHeight, HFONT font) {
  id_ = id;
  itemHeight_ = itemHeight;
  // The font is kept for DrawItem, which selects it itself.
  font_ = font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // Owner-drawn with fixed height and stored strings. The row height comes from MeasureItem, which
  // answers with itemHeight_.
  hwnd = CreateChildA("LISTBOX", "",
                      WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT |
                          LBS_NOTIFY,
                      WS_EX_CLIENTEDGE, parent, id, font_);
  return hwnd != nullptr;
}

int TCheckListA::Add(const std::string& text, bool checked) {
  const LRESULT item = SendMessageA(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // The check state lives in the item data: 1 checked, 0 not.
  if (item >= 0) SendMessageA(hwnd, LB_SETITEMDATA, static_cast<WPARAM>(item), checked ? 1 : 0);
  return static_cast<int>(item);
}

int TCheckListA::Count() const { return static_cast<int>(SendMessageA(hwnd, LB_GETCOUNT, 0, 0)); }

std::string TCheckListA::Text(int item) const {
  const LRESULT n = SendMessageA(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(item), 0);
  if (n <= 0) return {};
  // Room for the terminator LB_GETTEXT writes. The string is then cut to the length actually
  // copied.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  const LRESULT got = SendMessageA(hwnd, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

bool TCheckListA::Checked(int item) const {
  return SendMessageA(hwnd, LB_GETITEMDATA, static_cast<WPARAM>(item), 0) == 1;
}

bool TCheckListA::MeasureItem(MEASUREITEMSTRUCT& item) const {
  // Answers only for a list box with this control's id. False leaves the message to other
  // handlers.
  if (item.CtlType != ODT_LISTBOX || static_cast<int>(item.CtlID) != id_) return false;
  item.itemHeight = static_cast<UINT>(itemHeight_);
  return true;
}

namespace {

// A flat check box: the system's own where it draws frame controls (all but NT 3.51), else a
// framed white square with a check mark of the same proportions.
void DrawCheckBox(HDC dc, const RECT& box, bool checked) {
  using DrawFrameControlFn = BOOL(WINAPI*)(HDC, LPRECT, UINT, UINT);
  // Looked up once, on first use. When it is missing or fails, the box is drawn by hand.
  static const auto drawFrameControl = LoadedProc<DrawFrameControlFn>("user32.dll", "DrawFrameControl");
  RECT r = box;
  if (drawFrameControl &&
      drawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? DFCS_CHECKED : 0)))
    return;
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (!checked) return;
  const int w = r.right - r.left;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // Each pass draws a two-segment tick one pixel lower. A 14-pixel box gives 3 passes; at dy 0 the
  // tick runs from (3, 6) through (5, 8) to (11, 1), relative to the box's corner.
  for (int dy = 0; dy < 2 + w / 8; ++dy) {  // two or more pixels thick
    MoveToEx(dc, r.left + w / 4, r.top + w / 2 + dy - 1, nullptr);
    LineTo(dc, r.left + w * 5 / 12, r.top + w * 2 / 3 + dy - 1);
    LineTo(dc, r.left + w * 3 / 4 + 1, r.top + w / 4 + dy - 2);
  }
  SelectObject(dc, oldPen);
}

}  // namespace

bool TCheckListA::DrawItem(const DRAWITEMSTRUCT& item) const {
  if (item.CtlType != ODT_LISTBOX || item.hwndItem != hwnd) return false;
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // An empty list still gets a focus rectangle when it has focus.
  if (item.itemID == static_cast<UINT>(-1)) {
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
    return true;
  }
  // A square box two pixels smaller than the row, 2 pixels from the left and centred vertically. A
  // 16-pixel row gives a 14-pixel box starting 1 pixel down.
  const int box = itemHeight_ - 2;
  RECT check = {r.left + 2, r.top + (r.bottom - r.top - box) / 2, 0, 0};
  check.right = check.left + box;
  check.bottom = check.top + box;
  const bool checked = SendMessageA(hwnd, LB_GETITEMDATA, item.itemID, 0) == 1;
  DrawCheckBox(dc, check, checked);
  RECT text = r;
  text.left = check.right + 3;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  // Selection highlights only the text area and leaves the box on the button face colour.
  if (selected) FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
  const std::string caption = Text(static_cast<int>(item.itemID));
  HGDIOBJ oldFont = SelectObject(dc, font_);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT inner = text;
  inner.left += 2;
  DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &inner,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  // Colour, mode and font are restored so the list box's DC is returned as it came.
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &text);
  return true;
}

// ---------------------------------------------------------------------------------------------
namespace {

// Disables the owner of a modal window, or without one the other windows of the thread, and
// enables them again when it ends (an owner that was disabled already stays so).
class TModalDisable {
 public:
  TModalDisable(HWND owner, HWND dialog) : owner_(owner) {
    // EnableWindow returns zero when the window was enabled before, so only such an owner is
    // enabled again.
    if (owner_) ownerWasEnabled_ = EnableWindow(owner_, FALSE) == 0;
    else others_.reset(new TThreadWindowsDisabled(dialog));
  }
  ~TModalDisable() {
    if (owner_ && ownerWasEnabled_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
  }
  TModalDisable(const TModalDisable&) = delete;
  TModalDisable& operator=(const TModalDisable&) = delete;

 private:
  HWND owner_;
  bool ownerWasEnabled_ = false;
  // Set only when there is no owner. Its destructor re-enables the thread's windows it disabled.
  std::unique_ptr<TThreadWindowsDisabled> others_;
};

}  // namespace

// The module containing this code, taken from its allocation base, so window classes are
// registered under it. The program's handle when VirtualQuery fails.
HINSTANCE CodeModule() {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<const void*>(&CodeModule), &info, sizeof info) && info.AllocationBase)
    return static_cast<HINSTANCE>(info.AllocationBase);
  return GetModuleHandleA(nullptr);
}

TModalDialogA::~TModalDialogA() {
  // Destroys the window and the two fonts this dialog created.
  if (hwnd_) DestroyWindow(hwnd_);
  if (font_) DeleteObject(font_);
  if (bold_) DeleteObject(bold_);
}

bool TModalDialogA::CreateDialogWindow(HWND owner, const char* className, const std::string& caption,
                                       int clientWidth, int clientHeight) {
  HINSTANCE instance = CodeModule();
  // Called only when CommonControls() offers InitCommonControls.
  if (CommonControls().InitCommonControls) CommonControls().InitCommonControls();
  if (!RegisterWindowClass(instance, className, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1))) return false;
  if (HDC screen = GetDC(nullptr)) {
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  // Screen DPI from LOGPIXELSY, never below 96. The 8-point fonts are then MulDiv(8, dpi, 72)
  // pixels high: 11 at 96 DPI, 13 at 120.
  if (dpi_ < 96) dpi_ = 96;
  font_ = CreateFontA(-MulDiv(8, dpi_, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, DEFAULT_PITCH,
                      "Tahoma");
  bold_ = CreateFontA(-MulDiv(8, dpi_, 72), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, DEFAULT_PITCH,
                      "Tahoma");
  // No WS_CLIPCHILDREN: group boxes do not paint their inside, the dialog does.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  // The client size from the scaled arguments, grown by AdjustWindowRectEx to the outer size,
  // which is then centred on the screen.
  RECT r = {0, 0, Scale(clientWidth), Scale(clientHeight)};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The owner is the top-level window above the given one, and this is passed as creation data.
  // Success is read from hwnd_ rather than from the returned handle.
  CreateWindowExA(exStyle, className, caption.c_str(), style, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                  (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, owner ? TopLevelOf(owner) : nullptr, nullptr,
                  instance, this);
  return hwnd_ != nullptr;
}

HWND TModalDialogA::AddChild(const char* className, const char* text, DWORD style, DWORD exStyle, int id, int x,
                             int y, int width, int height) {
  HWND h = CreateChildA(className, text, style | WS_VISIBLE, exStyle, hwnd_, id, font_);
  // Position and size pass through Scale, the same factor used for the client size.
  if (h) MoveWindow(h, Scale(x), Scale(y), Scale(width), Scale(height), FALSE);
  return h;
}

bool TModalDialogA::ShowModal() {
  if (!hwnd_) return false;
  // Reset so the dialog can be shown again after an earlier close.
  done_ = false;
  bool ended;
  {
    // The owner is read back from the window, so it is the top-level owner set at creation.
    TModalDisable disabled(GetWindow(hwnd_, GW_OWNER), hwnd_);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_);
    if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) SetFocus(first);
    // Ctrl+C in a list view is handled before dialog navigation.
    ended = RunModalLoop(hwnd_, done_, [](MSG& msg) { return CopyListRowsOnCtrlC(msg); });
  }
  ShowWindow(hwnd_, SW_HIDE);  // after the owner is enabled again, so that it becomes the active window
  // False when the loop ended on WM_QUIT or a GetMessage error.
  return ended;
}

LRESULT TModalDialogA::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  try {
    LRESULT result = 0;
    // OnMessage sees each message first. When it returns true, its result is final.
    if (OnMessage(msg, wp, lp, result)) return result;
    switch (msg) {
      case WM_COMMAND:
        // OK and Cancel only end the modal loop. The window stays, and ShowModal hides it.
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
          done_ = true;
          return 0;
        }
        break;
      case WM_NOTIFY:
        // A click on a column header sorts the list by that column.
        if (reinterpret_cast<NMHDR*>(lp)->code == static_cast<UINT>(LVN_COLUMNCLICK)) {
          TListViewA list;
          list.hwnd = reinterpret_cast<NMHDR*>(lp)->hwndFrom;
          // sortStates_ keeps one state per list handle, starting at 0, so each list toggles on
          // its own.
          list.HeaderClicked(reinterpret_cast<NMLISTVIEW*>(lp)->iSubItem, sortStates_[list.hwnd]);
          return 0;
        }
        break;
      case WM_CLOSE:
        done_ = true;
        return 0;
      case DM_GETDEFID:
        // Asked by controls that pass Enter on (a multi-line edit without ES_WANTRETURN).
        return GetDlgItem(hwnd_, IDOK) ? MAKELRESULT(IDOK, DC_HASDEFID) : 0;
      case WM_NEXTDLGCTL: {
        // A nonzero LOWORD(lp) means wp is the control itself. Otherwise wp picks the next (zero)
        // or previous (nonzero) tab stop from the focused control.
        HWND next = LOWORD(lp) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(hwnd_, GetFocus(), wp != 0);
        if (next) SetFocus(next);
        return 0;
      }
      default:
        break;
    }
    return TForm::WndProc(msg, wp, lp);
  } catch (const std::exception& e) {
    MessageBoxA(hwnd_, e.what(), nullptr, MB_OK | MB_ICONERROR);
  } catch (...) {
    MessageBoxA(hwnd_, "The command failed.", nullptr, MB_OK | MB_ICONERROR);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
bool TTreeViewA::Create(HWND parent, int id, DWORD style, HFONT font) {
  hwnd = CreateChildA(WC_TREEVIEWA, "", style | WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE, parent, id, font);
  return hwnd != nullptr;
}

HTREEITEM TTreeViewA::Add(HTREEITEM parent, const std::string& text, LPARAM param, int image) {
  TVINSERTSTRUCTA ins{};
  ins.hParent = parent;
  ins.hInsertAfter = TVI_LAST;
  // The same image is used for the normal and selected states, and is set only when one is given.
  // Items go last under parent, and the result is null when the insert fails.
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | (image != TListViewA::kNoImage ? TVIF_IMAGE | TVIF_SELECTEDIMAGE : 0);
  ins.item.iImage = ins.item.iSelectedImage = image;
  ins.item.pszText = const_cast<char*>(text.c_str());
  ins.item.lParam = param;
  return reinterpret_cast<HTREEITEM>(SendMessageA(hwnd, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
}

std::string TTreeViewA::Text(HTREEITEM item) const {
  char buffer[512] = {};
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  // At most 511 characters. The zeroed buffer gives an empty string when the item cannot be read.
  tv.cchTextMax = sizeof buffer;
  SendMessageA(hwnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  return buffer;
}

}  // namespace hxl::gui
