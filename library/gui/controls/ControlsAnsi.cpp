#include "ControlsAnsi.h"

namespace hxl::gui {

const char* const kContainerClass = "HxlContainer";

namespace {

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

bool RegisterContainer(HINSTANCE instance) {
  WNDCLASSA existing{};
  if (GetClassInfoA(instance, kContainerClass, &existing)) return true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = &ContainerProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kContainerClass;
  return RegisterClassA(&wc) != 0;
}

HINSTANCE InstanceOf(HWND hwnd) { return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)); }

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
  HWND h = CreateWindowExA(exStyle, className, text, style | WS_CHILD, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), InstanceOf(parent), nullptr);
  if (h) SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return h;
}

HWND CreateContainer(HWND parent, int id, const RECT& r) {
  if (!RegisterContainer(InstanceOf(parent))) return nullptr;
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

TThreadWindowsDisabled::~TThreadWindowsDisabled() {
  for (HWND h : disabled_)
    if (IsWindow(h)) EnableWindow(h, TRUE);
}

bool RunModalLoop(HWND dialog, const bool& done, const std::function<bool(MSG&)>& preview) {
  MSG msg;
  while (!done) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (got < 0) return false;
    if (preview && preview(msg)) continue;
    if (dialog && IsWindow(dialog) && IsDialogMessageA(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
bool TListViewA::Create(HWND parent, int id, DWORD style, DWORD exStyle, HFONT font) {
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
  const int n = Header_GetItemCount(ListView_GetHeader(hwnd));
  col.iSubItem = n;
  SendMessageA(hwnd, LVM_INSERTCOLUMNA, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&col));
}

int TListViewA::AddRow(const std::vector<std::string>& cells) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = Count();
  item.pszText = const_cast<char*>(cells.empty() ? "" : cells[0].c_str());
  const int row = static_cast<int>(SendMessageA(hwnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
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
  const LRESULT n = SendMessageA(hwnd, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return std::string(item.pszText, static_cast<size_t>(n > 0 ? n : 0));
}

void TListViewA::SetChecked(int row, bool checked) {
  ListView_SetItemState(hwnd, row, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

bool TListViewA::Checked(int row) const {
  return ((ListView_GetItemState(hwnd, row, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1;
}

// ---------------------------------------------------------------------------------------------
bool TTreeViewA::Create(HWND parent, int id, DWORD style, HFONT font) {
  hwnd = CreateChildA(WC_TREEVIEWA, "", style | WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE, parent, id, font);
  return hwnd != nullptr;
}

HTREEITEM TTreeViewA::Add(HTREEITEM parent, const std::string& text, LPARAM param) {
  TVINSERTSTRUCTA ins{};
  ins.hParent = parent;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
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
  tv.cchTextMax = sizeof buffer;
  SendMessageA(hwnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  return buffer;
}

}  // namespace hxl::gui
