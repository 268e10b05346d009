#include "HXL_Overview.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>

#include <shellapi.h>

#include <functional>

#include "ControlsAnsi.h"
#include "HXL_DetailDlg.h"
#include "HXL_Devices.h"
#include "HXL_GUI.h"
#include "HXL_OverviewResources.h"
#include "HXL_Processes.h"
#include "HXL_ResourcesDlg.h"
#include "HXL_Storage.h"
#include "HXL_USB.h"
#include "Qorvex_StrUtils.h"
#include "HXL_TimeZone.h"
#include "Qorvex_Routines.h"
#include "Qorvex_SystemLibraries.h"

namespace hxl {

using namespace gui;

const char* const TfrmHXL_Overview::ClassName = "TfrmHXL_Overview";

namespace {

constexpr int kClientWidth = 394, kClientHeight = 525, kButtonRow = 37, kBorder = 5;

HINSTANCE ModuleInstance() {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<const void*>(&ModuleInstance), &info, sizeof info) && info.AllocationBase)
    return static_cast<HINSTANCE>(info.AllocationBase);
  return GetModuleHandleA(nullptr);
}

// The user's thousands separator.
std::string ThousandSeparator() {
  char text[8] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, text, sizeof text) > 0) return text;
  return ",";
}

std::string NarrowText(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

}  // namespace

namespace {

// The strip of the overview's images from the library's resources; null when it has none (the
// window then shows no images).
HIMAGELIST LoadOverviewImages(HINSTANCE instance) {
  HBITMAP strip =
      static_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(HXL_IDB_OVERVIEW_IMAGES), IMAGE_BITMAP, 0, 0, 0));
  if (!strip) return nullptr;
  const TCommonControlsAPI& controls = CommonControls();
  HIMAGELIST images = controls.ImageList_Create && controls.ImageList_AddMasked && controls.ImageList_Destroy
                          ? controls.ImageList_Create(16, 16, ILC_COLOR4 | ILC_MASK, OverviewImageCount, 0)
                          : nullptr;
  if (images && controls.ImageList_AddMasked(images, strip, RGB(255, 0, 255)) < 0) {
    controls.ImageList_Destroy(images);
    images = nullptr;
  }
  DeleteObject(strip);
  return images;
}

}  // namespace

TfrmHXL_Overview::TfrmHXL_Overview(TQorvexSystemInfo* sysInfo) : SysInfo(sysInfo) {
  HINSTANCE instance = ModuleInstance();
  if (CommonControls().InitCommonControls) CommonControls().InitCommonControls();
  HICON icon = LoadIcon(instance, MAKEINTRESOURCE(HXL_IDI_OVERVIEW));
  RegisterWindowClass(instance, ClassName, icon ? icon : LoadIcon(nullptr, IDI_APPLICATION),
                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  images_.Reset(LoadOverviewImages(instance));
  smallIcon_.Reset(static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(HXL_IDI_OVERVIEW), IMAGE_ICON, 16, 16, 0)));
  {
    HDC screen = GetDC(nullptr);
    dpi_ = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    if (dpi_ < 96) dpi_ = 96;
  }
  locale_.Dates = LocaleDateTimeFormats();
  locale_.Thousand = ThousandSeparator();
  locale_.NTFamily = IsNT;
  locale_.UserStartupFolder = NarrowText(GetSpecialFolder(nullptr, 7));      // the user's Startup folder
  locale_.CommonStartupFolder = NarrowText(GetSpecialFolder(nullptr, 24));   // the common Startup folder
  font_ = CreateFontA(-MulDiv(8, dpi_, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, DEFAULT_PITCH,
                      "Tahoma");
  bold_ = CreateFontA(-MulDiv(8, dpi_, 72), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, DEFAULT_PITCH,
                      "Tahoma");
  title_ = CreateFontA(-MulDiv(16, dpi_, 72), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, DEFAULT_PITCH,
                       "Tahoma");
  // A sizable window that can be maximized; its first size is its smallest.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_THICKFRAME | WS_MAXIMIZEBOX;
  const DWORD exStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
  RECT r = {0, 0, Scale(kClientWidth), Scale(kClientHeight)};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;
  minimum_ = {w, h};
  CreateWindowExA(exStyle, ClassName, "Hexlume", style, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                  (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, nullptr, nullptr, instance, this);
  if (!hwnd_) return;
  if (smallIcon_.Get()) SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.Get()));
  // FormCreate: the page control and the button row.
  pc_ = CreateChildA(WC_TABCONTROLA, "", WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_MULTILINE, 0, hwnd_,
                     idPages, font_);
  if (images_.Get()) TabCtrl_SetImageList(pc_, images_.Get());
  // Narrow tabs: with their images the twenty captions still take no more rows than without.
  TabCtrl_SetPadding(pc_, Scale(3), Scale(3));
  bReport_ = CreateChildA("BUTTON", "&Report...", WS_TABSTOP | BS_PUSHBUTTON, 0, hwnd_, idReport, font_);
  bES_ = CreateChildA("BUTTON", "Exception Stack...", BS_PUSHBUTTON, 0, hwnd_, idES, font_);
  bRefresh_ = CreateChildA("BUTTON", "Re&fresh", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, hwnd_, idRefresh, font_);
  bOK_ = CreateChildA("BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, hwnd_, IDOK, font_);
  reportMenu_ = CreatePopupMenu();
  AppendMenuA(reportMenu_, MF_STRING, idReportAll, "&All Topics");
  AppendMenuA(reportMenu_, MF_STRING, idReportCurrent, "&Current Topic");
  Layout();
  RECT area;
  GetClientRect(pc_, &area);
  renderedFor_ = {area.right, area.bottom};
  SetPages(AllDataPages);
}

TfrmHXL_Overview::~TfrmHXL_Overview() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (reportMenu_) DestroyMenu(reportMenu_);
  if (font_) DeleteObject(font_);
  if (bold_) DeleteObject(bold_);
  if (title_) DeleteObject(title_);
  for (const auto& b : brushes_) DeleteObject(b.second);
  for (HICON icon : icons_) DestroyIcon(icon);
}

void TfrmHXL_Overview::Layout() {
  RECT c;
  GetClientRect(hwnd_, &c);
  const int row = Scale(kButtonRow), bw = Scale(75), bh = Scale(25), gap = Scale(8);
  const int by = c.bottom - row + (row - bh) / 2;
  MoveWindow(bReport_, gap, by, bw, bh, FALSE);
  MoveWindow(bES_, gap * 2 + bw, by, Scale(110), bh, FALSE);
  MoveWindow(bOK_, c.right - gap - bw, by, bw, bh, FALSE);
  MoveWindow(bRefresh_, c.right - 2 * (gap + bw), by, bw, bh, FALSE);
  const int b = Scale(kBorder);
  MoveWindow(pc_, b, b, c.right - 2 * b, c.bottom - row - b, FALSE);
}

namespace {

// The sub-page chosen in each set of sub-pages from `container` down the chosen ones.
void ChosenSubPages(HWND container, int tabsId, int subPageBase, std::vector<int>& path) {
  HWND tabs = GetDlgItem(container, tabsId);
  if (!tabs) return;
  const int chosen = TabCtrl_GetCurSel(tabs);
  path.push_back(chosen);
  if (HWND sub = GetDlgItem(container, subPageBase + chosen)) ChosenSubPages(sub, tabsId, subPageBase, path);
}

}  // namespace

void TfrmHXL_Overview::Resized() {
  Layout();
  InvalidateRect(hwnd_, nullptr, TRUE);
  if (sizing_) return;  // the pages follow when the user lets go of the frame
  RECT area;
  GetClientRect(pc_, &area);
  if (area.right == renderedFor_.cx && area.bottom == renderedFor_.cy) return;
  renderedFor_ = {area.right, area.bottom};
  const int active = ActivePage();
  std::vector<int> path;
  int choice = -1;
  if (active >= 0 && pages_[active]) {
    ChosenSubPages(pages_[active], idSubPages, idSubPageBase, path);
    const auto at = choices_.find(active);
    if (at != choices_.end()) choice = static_cast<int>(SendMessageA(at->second.Combo, CB_GETCURSEL, 0, 0));
  }
  for (int page = 0; page < OverviewPageCount; ++page)
    if (pages_[page]) UnrenderPage(page);
  ShowActivePage();
  if (active < 0 || !pages_[active]) return;
  HWND container = pages_[active];
  for (int chosen : path) {
    HWND tabs = GetDlgItem(container, idSubPages);
    if (!tabs || chosen < 0 || chosen >= TabCtrl_GetItemCount(tabs)) break;
    TabCtrl_SetCurSel(tabs, chosen);
    ShowSubPage(tabs, chosen);
    container = GetDlgItem(container, idSubPageBase + chosen);
    if (!container) break;
  }
  const auto at = choices_.find(active);
  if (choice >= 0 && at != choices_.end() && SendMessageA(at->second.Combo, CB_GETCURSEL, 0, 0) != choice) {
    SendMessageA(at->second.Combo, CB_SETCURSEL, static_cast<WPARAM>(choice), 0);
    ChoiceChanged(active);
  }
}

bool TfrmHXL_Overview::CopySelection() {
  HWND focus = GetFocus();
  char name[32] = {};
  if (!focus || !IsChild(hwnd_, focus) || !GetClassNameA(focus, name, sizeof name)) return false;
  if (lstrcmpiA(name, WC_TREEVIEWA) != 0) return false;
  TTreeViewA tree;
  tree.hwnd = focus;
  if (HTREEITEM item = TreeView_GetSelection(focus)) CopyTextToClipboard(hwnd_, tree.Text(item) + "\r\n");
  return true;
}

std::string TfrmHXL_Overview::CutCellText(HWND list) const {
  POINT at;
  GetCursorPos(&at);
  ScreenToClient(list, &at);
  LVHITTESTINFO hit{};
  hit.pt = at;
  if (SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 || hit.iItem < 0) return {};
  TListViewA view;
  view.hwnd = list;
  const std::string text = view.CellText(hit.iItem, hit.iSubItem);
  // Cut when the text and the cell's margins are wider than the column (the first column also
  // holds the row's image).
  RECT cell{};
  cell.top = hit.iSubItem;
  cell.left = LVIR_LABEL;
  if (hit.iSubItem == 0) {
    // The first column's label starts after the row's check box and image.
    if (!ListView_GetItemRect(list, hit.iItem, &cell, LVIR_LABEL)) return {};
    RECT row{};
    ListView_GetItemRect(list, hit.iItem, &row, LVIR_BOUNDS);
    cell.right = row.left + ListView_GetColumnWidth(list, 0);
  } else if (!SendMessageA(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(hit.iItem), reinterpret_cast<LPARAM>(&cell))) {
    return {};
  }
  return TextWidth(text) + Scale(12) > cell.right - cell.left ? text : std::string();
}

// ---------------------------------------------------------------------------------------------
void TfrmHXL_Overview::SetPages(TOverviewPages pages) {
  // The same set again keeps its tabs (building them costs a layout of the rows per tab).
  size_t count = 0;
  for (int page = 0; page < OverviewPageCount; ++page) count += (pages >> page) & 1u;
  const bool same = pages == Pages && tabs_.size() == count;
  Pages = pages;
  if (!hwnd_) return;
  if (!same) {
    SendMessageA(pc_, WM_SETREDRAW, FALSE, 0);
    TabCtrl_DeleteAllItems(pc_);
    tabs_.clear();
    for (int page = 0; page < OverviewPageCount; ++page) {
      if (!((pages >> page) & 1u)) continue;
      TCITEMA item{};
      item.mask = TCIF_TEXT | TCIF_IMAGE;
      std::string caption = OverviewPageCaption(page);
      item.pszText = &caption[0];
      item.iImage = images_.Get() ? OverviewPageImage(page) : -1;
      SendMessageA(pc_, TCM_INSERTITEMA, tabs_.size(), reinterpret_cast<LPARAM>(&item));
      tabs_.push_back(page);
    }
    SendMessageA(pc_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(pc_, nullptr, TRUE);
  }
  if (!tabs_.empty()) TabCtrl_SetCurSel(pc_, 0);  // the visible page with the lowest index
  // The About page holds fixed texts and is never filled again.
  if (((pages >> opAbout) & 1u) && !contents_[opAbout]) FillPage(opAbout);
  ShowActivePage();
}

void TfrmHXL_Overview::SetReportButton(bool value) {
  ShowReportButton = value;
  if (bReport_) ShowWindow(bReport_, value ? SW_SHOW : SW_HIDE);
}

int TfrmHXL_Overview::ActivePage() const {
  const int tab = TabCtrl_GetCurSel(pc_);
  return tab >= 0 && tab < static_cast<int>(tabs_.size()) ? tabs_[static_cast<size_t>(tab)] : -1;
}

void TfrmHXL_Overview::ShowActivePage() {
  const int active = ActivePage();
  // A filled page gets its texts and controls when it is first shown.
  if (active >= 0 && unbuilt_[active]) FillPage(active);
  if (active >= 0 && !pages_[active] && contents_[active]) pages_[active] = RenderPage(active, *contents_[active]);
  for (int page = 0; page < OverviewPageCount; ++page)
    if (pages_[page]) ShowWindow(pages_[page], page == active ? SW_SHOW : SW_HIDE);
}

void TfrmHXL_Overview::SelectTab(int tab) {
  const int count = static_cast<int>(tabs_.size());
  if (count == 0) return;
  TabCtrl_SetCurSel(pc_, ((tab % count) + count) % count);
  ShowActivePage();
}

// ---------------------------------------------------------------------------------------------
void TfrmHXL_Overview::RefreshPages(bool refresh) {
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  struct Restore {
    HCURSOR c;
    ~Restore() { SetCursor(c); }
  } restore{old};
  if (refresh) SysInfo->RefreshData();
  FillPages(!refresh);
}

void TfrmHXL_Overview::FillPages(bool regather) {
  static const int kOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 10, 16, 17, 11, 12, 18};
  for (int page : kOrder) {
    if (!((Pages >> page) & 1u)) continue;
    // These pages show the state of the moment: without a refresh just before, they gather again.
    if (regather && page == opStorage) SysInfo->Storage()->GetInfo();
    if (regather && page == opUSB) SysInfo->USB()->GetInfo();
    if (regather && page == opProcesses) SysInfo->ProcessList()->GetInfo();
    // A page's texts are built when it is first shown; the operating-system page's at once, as
    // it names its tab.
    if (filledFirst_[page]) {
      filledFirst_[page] = false;
    } else if (page == opOS) {
      FillPage(page);
    } else {
      ClearPage(page);
      unbuilt_[page] = true;
    }
  }
  ShowActivePage();
}

namespace {

// The areas a page shows, by the names the gathering gives them; none for a page that is filled
// only after the gathering (the processes page: the list reads its own priority again then).
std::vector<const char*> AreasOfPage(int page) {
  if (page == opProcesses) return {};
  if (page == opTimeZone) return {AreaRow(iaOS).name};  // the operating system's time zone
  std::vector<const char*> areas;
  for (const TAreaRow& row : kAreas)
    if (PageOfArea(row.area) == page) areas.push_back(row.name);
  if (page == opDrives) areas.push_back(AreaRow(iaOS).name);  // the Windows folder names a drive
  return areas;
}

}  // namespace

void TfrmHXL_Overview::FillFirstPages() {
  for (int page : {static_cast<int>(opOS), ActivePage()}) {
    if (page < 0 || !((Pages >> page) & 1u) || filledFirst_[page]) continue;
    const std::vector<const char*> areas = AreasOfPage(page);
    if (areas.empty()) continue;
    for (const char* area : areas) SysInfo->WaitForArea(area);
    FillPage(page);
    filledFirst_[page] = true;
  }
  ShowActivePage();
}

void TfrmHXL_Overview::FillPage(int page) {
  ClearPage(page);
  contents_[page].reset(new TPageContent(BuildPage(page, *SysInfo, locale_)));
  const TPageContent& content = *contents_[page];
  // A page may rename its tab (the operating-system page names the platform).
  const auto at = std::find(tabs_.begin(), tabs_.end(), page);
  if (at != tabs_.end() && !content.Caption.empty()) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    std::string caption = content.Caption;
    item.pszText = &caption[0];
    SendMessageA(pc_, TCM_SETITEMA, static_cast<WPARAM>(at - tabs_.begin()), reinterpret_cast<LPARAM>(&item));
  }
}

void TfrmHXL_Overview::ClearPage(int page) {
  unbuilt_[page] = false;
  UnrenderPage(page);
  contents_[page].reset();
}

void TfrmHXL_Overview::DropTips(int page, HWND within) {
  std::vector<std::pair<HWND, HWND>>& tools = tools_[page];
  for (auto tool = tools.begin(); tool != tools.end();) {
    if (within && !IsChild(within, tool->second)) {
      ++tool;
      continue;
    }
    TOOLINFOA tip{};
    tip.cbSize = TTTOOLINFOA_V1_SIZE;
    tip.hwnd = tool->first;
    tip.uId = reinterpret_cast<UINT_PTR>(tool->second);
    if (tips_) SendMessageA(tips_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tip));
    tool = tools.erase(tool);
  }
  if (tipList_ && (!within || IsChild(within, tipList_))) tipList_ = nullptr;
}

void TfrmHXL_Overview::UnrenderPage(int page) {
  DropTips(page, nullptr);
  if (pages_[page]) DestroyWindow(pages_[page]);
  pages_[page] = nullptr;  // rendered when it is shown
  for (auto s = sortStates_.begin(); s != sortStates_.end();) s = IsWindow(s->first) ? std::next(s) : sortStates_.erase(s);
  for (auto b = buttons_.begin(); b != buttons_.end();) b = b->second.Page == page ? buttons_.erase(b) : std::next(b);
  choices_.erase(page);
  for (auto c = colours_.begin(); c != colours_.end();) c = IsWindow(c->first) ? std::next(c) : colours_.erase(c);
  accelerators_[page] = "rf";  // "&Report..." and "Re&fresh"
  buttonCount_[page] = 0;
  for (auto t = subPageSets_.begin(); t != subPageSets_.end();) t = IsWindow(t->first) ? std::next(t) : subPageSets_.erase(t);
}

HWND TfrmHXL_Overview::RenderPage(int page, const TPageContent& content) {
  RECT area;
  GetWindowRect(pc_, &area);
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&area), 2);
  RECT inside = {0, 0, area.right - area.left, area.bottom - area.top};
  TabCtrl_AdjustRect(pc_, FALSE, &inside);
  OffsetRect(&inside, area.left, area.top);
  HWND container = CreateContainer(hwnd_, idPageBase + page, inside);
  if (!container) return nullptr;
  SetWindowPos(container, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  filling_ = true;
  const int width = inside.right - inside.left, height = inside.bottom - inside.top, m = Scale(6);
  int y = m;
  for (size_t i = 0; i < content.Header.size(); ++i) {
    HWND label = CreateChildA("STATIC", content.Header[i].c_str(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, container,
                              -1, i == 0 ? bold_ : font_);
    MoveWindow(label, m, y, width - 2 * m, Scale(kLine), FALSE);
    y += Scale(kLine) + (i == 0 ? Scale(3) : 0);
  }
  if (!content.Header.empty()) y += Scale(4);
  if (!content.Indicators.empty()) {
    // On/off panels side by side: green when on, silver when off.
    const int n = static_cast<int>(content.Indicators.size()), gap = Scale(6);
    const int w = (width - 2 * m - (n - 1) * gap) / n;
    for (int i = 0; i < n; ++i) {
      const TPageCheck& c = content.Indicators[static_cast<size_t>(i)];
      HWND panel = CreateChildA("STATIC", c.Caption.c_str(), WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX,
                                WS_EX_STATICEDGE, container, -1, font_);
      MoveWindow(panel, m + i * (w + gap), y, w, Scale(20), FALSE);
      SetColours(panel, c.Checked ? RGB(0, 255, 0) : RGB(192, 192, 192), RGB(0, 0, 0));
    }
    y += Scale(20) + Scale(6);
  }
  RECT rest = {m, y, width - m, height - m};
  if (!content.Footer.empty()) {
    // The page's own buttons stand at its bottom, below the sub-pages.
    int footer = 0;
    for (const TPagePart& p : content.Footer) footer += PartHeight(p, rest.right - rest.left) + Scale(6);
    RECT bottom = {rest.left, rest.bottom - footer + Scale(6), rest.right, rest.bottom};
    RenderParts(container, page, content.Footer, bottom);
    rest.bottom -= footer;
  }
  const bool tabbed = content.SubPages.size() > 1 || (content.SubPages.size() == 1 && !content.SubPages[0].Caption.empty());
  if (!tabbed) {
    if (!content.SubPages.empty()) RenderParts(container, page, content.SubPages[0].Parts, rest);
  } else {
    RenderSubPages(container, page, content.SubPages, rest, false);
  }
  filling_ = false;
  return container;
}

void TfrmHXL_Overview::RenderSubPages(HWND parent, int page, const std::vector<TSubPage>& subPages, RECT rest,
                                      bool nested) {
  // Nested sub-pages show their tabs as flat buttons.
  const DWORD tabStyle = nested ? TCS_BUTTONS | TCS_FLATBUTTONS : 0;
  HWND sub = CreateChildA(WC_TABCONTROLA, "", WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_MULTILINE | tabStyle, 0,
                          parent, idSubPages, font_);
  MoveWindow(sub, rest.left, rest.top, rest.right - rest.left, rest.bottom - rest.top, FALSE);
  if (images_.Get()) TabCtrl_SetImageList(sub, images_.Get());
  for (size_t i = 0; i < subPages.size(); ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    std::string caption = subPages[i].Caption;
    item.pszText = &caption[0];
    item.iImage = images_.Get() ? subPages[i].Image : -1;
    SendMessageA(sub, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
  RECT pageArea = {0, 0, rest.right - rest.left, rest.bottom - rest.top};
  TabCtrl_AdjustRect(sub, FALSE, &pageArea);
  OffsetRect(&pageArea, rest.left, rest.top);
  if (nested) pageArea.top += Scale(2);
  subPageSets_[sub] = TSubPageSet{page, &subPages, nested, pageArea};
  TabCtrl_SetCurSel(sub, 0);
  ShowSubPage(sub, 0);
}

void TfrmHXL_Overview::ShowSubPage(HWND tabs, int index) {
  const auto at = subPageSets_.find(tabs);
  if (at == subPageSets_.end()) return;
  const TSubPageSet set = at->second;
  HWND parent = GetParent(tabs);
  const int count = static_cast<int>(set.SubPages->size());
  if (index >= 0 && index < count && !GetDlgItem(parent, idSubPageBase + index)) {
    const RECT& area = set.Area;
    HWND subPage = CreateContainer(parent, idSubPageBase + index, area);
    if (subPage) {
      SetWindowPos(subPage, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      const bool filling = filling_;
      filling_ = true;
      const int m = set.Nested ? 0 : Scale(6);
      RECT local = {m, m, area.right - area.left - m, area.bottom - area.top - m};
      const TSubPage& content = (*set.SubPages)[static_cast<size_t>(index)];
      const int y = RenderParts(subPage, set.Page, content.Parts, local);
      if (!content.SubPages.empty()) {
        RECT below = {local.left, y, local.right, local.bottom};
        RenderSubPages(subPage, set.Page, content.SubPages, below, true);
      }
      filling_ = filling;
    }
  }
  for (int i = 0; i < count; ++i)
    if (HWND w = GetDlgItem(parent, idSubPageBase + i)) ShowWindow(w, i == index ? SW_SHOW : SW_HIDE);
}

std::string TfrmHXL_Overview::WithAccelerator(int page, const std::string& caption) {
  // The first letter of the caption that no other control of the page (or the button row) uses.
  std::string& taken = accelerators_[page];
  for (size_t i = 0; i < caption.size(); ++i) {
    const char c = static_cast<char>(caption[i] >= 'A' && caption[i] <= 'Z' ? caption[i] + 32 : caption[i]);
    if (c < 'a' || c > 'z' || taken.find(c) != std::string::npos) continue;
    taken += c;
    return caption.substr(0, i) + "&" + caption.substr(i);
  }
  return caption;
}

void TfrmHXL_Overview::SetColours(HWND control, COLORREF back, COLORREF text) {
  colours_[control] = {back, text};
  if (!brushes_.count(back)) brushes_[back] = CreateSolidBrush(back);
}

void TfrmHXL_Overview::SetGauge(HWND bar, const TPageGauge& g) {
  // A bar counts in thousandths of its maximum, which every version of the control can hold; a
  // value it cannot show leaves it empty.
  SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
  if (g.Max <= 0 || g.Position < 0 || g.Position > g.Max) return;
  SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(static_cast<double>(g.Position) * 1000.0 / static_cast<double>(g.Max) + 0.5), 0);
}

void TfrmHXL_Overview::ChoiceChanged(int page) {
  const auto at = choices_.find(page);
  if (at == choices_.end()) return;
  const TChoiceEntry entry = at->second;
  const int item = static_cast<int>(SendMessageA(entry.Combo, CB_GETCURSEL, 0, 0));
  std::string text;
  if (item >= 0) {
    const LRESULT n = SendMessageA(entry.Combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    if (n > 0) {
      std::vector<char> buffer(static_cast<size_t>(n) + 1);
      SendMessageA(entry.Combo, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(buffer.data()));
      text = buffer.data();
    }
  }
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  struct Restore {
    HCURSOR c;
    ~Restore() { SetCursor(c); }
  } restore{old};
  const TChoiceResult result = ChoiceParts(entry.Choice, *SysInfo, item, text, locale_);
  if (entry.Choice == pcAdapter && item < 0) return;  // nothing happens without a selection
  if (entry.Choice == pcDrive && text.empty()) return;
  DropTips(page, entry.Area);
  while (HWND child = GetWindow(entry.Area, GW_CHILD)) DestroyWindow(child);
  RECT r;
  GetClientRect(entry.Area, &r);
  const bool wasFilling = filling_;
  filling_ = true;
  RenderParts(entry.Area, page, result.Parts, r);
  filling_ = wasFilling;
  InvalidateRect(entry.Area, nullptr, TRUE);
  if (result.ReplaceItem && item >= 0) {
    SendMessageA(entry.Combo, CB_DELETESTRING, static_cast<WPARAM>(item), 0);
    SendMessageA(entry.Combo, CB_INSERTSTRING, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(result.ItemText.c_str()));
    SendMessageA(entry.Combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  }
}

// ---------------------------------------------------------------------------------------------
bool TfrmHXL_Overview::SelectedDevice(HWND control, int& index, std::string& nodeText, std::string& classText) const {
  HWND tree = nullptr;
  for (HWND c = GetWindow(GetParent(control), GW_CHILD); c && !tree; c = GetWindow(c, GW_HWNDNEXT)) {
    char name[32] = {};
    GetClassNameA(c, name, sizeof name);
    if (lstrcmpiA(name, WC_TREEVIEWA) == 0) tree = c;
  }
  if (!tree) return false;
  HTREEITEM item = TreeView_GetSelection(tree);
  HTREEITEM parent = item ? TreeView_GetParent(tree, item) : nullptr;
  if (!parent || !TreeView_GetParent(tree, parent)) return false;  // a device node is on level 2
  TTreeViewA view;
  view.hwnd = tree;
  TVITEMA tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv)) || tv.lParam < 0) return false;
  index = static_cast<int>(tv.lParam);
  nodeText = view.Text(item);
  classText = view.Text(parent);
  return true;
}

void TfrmHXL_Overview::DeviceSelectionChanged(HWND tree) {
  int index = -1;
  std::string nodeText, classText;
  const bool device = SelectedDevice(tree, index, nodeText, classText);
  HWND parent = GetParent(tree);
  for (const auto& b : buttons_) {
    if (b.second.Button.Action != paDeviceProperties && b.second.Button.Action != paDeviceResources) continue;
    HWND button = GetDlgItem(parent, b.first);
    if (button) EnableWindow(button, device);
  }
}

void TfrmHXL_Overview::cmProps(HWND control) {
  int index = -1;
  std::string nodeText, classText;
  if (!SelectedDevice(control, index, nodeText, classText)) return;
  TDevice device;
  SysInfo->Devices()->GetDevice(index, device);
  ShowDetailDialog(hwnd_, DevicePropertiesContent(device, nodeText, classText));
}

void TfrmHXL_Overview::cmRes(HWND control) {
  int index = -1;
  std::string nodeText, classText;
  if (!SelectedDevice(control, index, nodeText, classText)) return;
  TDevice device;
  SysInfo->Devices()->GetDevice(index, device);
  if (IsBlank(device.ResourceKey)) {
    MessageBoxA(hwnd_, "No resource list available.", "Hexlume", MB_OK | MB_ICONINFORMATION);
    return;
  }
  TDeviceResources resources;
  {
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    SysInfo->Devices()->GetDeviceResources(device, resources);
    SetCursor(old);
  }
  ShowResources(hwnd_, DeviceDisplayName(device.FriendlyName, device.Description), resources);
}

void TfrmHXL_Overview::cmPrintSetup() {
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = hwnd_;
  pd.Flags = PD_PRINTSETUP;
  const auto printDialog = CommonDialogs().PrintDlgA;
  if (printDialog && printDialog(&pd)) {
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
  }
}

void TfrmHXL_Overview::ButtonClicked(int id) {
  const auto at = buttons_.find(id);
  if (at == buttons_.end()) return;
  const TButtonEntry entry = at->second;  // a dialog may refill the page and drop the entry
  HWND button = GetDlgItem(pages_[entry.Page], id);
  if (!button) {
    // Buttons of sub-pages live in the sub-page's container.
    std::function<HWND(HWND)> find = [&](HWND parent) -> HWND {
      for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(c) == id) return c;
        if (HWND inner = find(c)) return inner;
      }
      return nullptr;
    };
    button = find(pages_[entry.Page]);
  }
  switch (entry.Button.Action) {
    case paDetail: ShowDetailDialog(hwnd_, entry.Button.Detail); break;
    case paDeviceProperties: if (button) cmProps(button); break;
    case paDeviceResources: if (button) cmRes(button); break;
    case paPrinterSetup: cmPrintSetup(); break;
    case paMail:
      if (Shell().ShellExecuteA)
        Shell().ShellExecuteA(hwnd_, "open", (std::string("mailto:") + kMakerMail + "?subject=Hexlume").c_str(), nullptr,
                              nullptr, SW_SHOWNORMAL);
      break;
    case paWeb:
      if (Shell().ShellExecuteA) Shell().ShellExecuteA(hwnd_, "open", kMakerWeb, nullptr, nullptr, SW_SHOWNORMAL);
      break;
  }
}

// ---------------------------------------------------------------------------------------------
void TfrmHXL_Overview::cmReportClick() {
  RECT r;
  GetWindowRect(bReport_, &r);
  TrackPopupMenu(reportMenu_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, r.left, r.bottom, 0, hwnd_, nullptr);
}

void TfrmHXL_Overview::SaveReport(bool all) {
  ReportBuffer.Clear();
  const int page = ActivePage();
  std::string name = MachineName + (all ? std::string("_SystemInfo.xml") : "_" + TrimmedPageCaption(page) + ".xml");
  char file[MAX_PATH] = {};
  lstrcpynA(file, name.c_str(), MAX_PATH);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // the size every Windows since 95 and NT 4 knows
  ofn.hwndOwner = hwnd_;
  ofn.lpstrFilter = "XML files\0*.xml\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING;
  const auto saveDialog = CommonDialogs().GetSaveFileNameA;
  if (!saveDialog || !saveDialog(&ofn)) return;
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  if (all) SysInfo->Report(ReportBuffer);
  else if (page >= 0) SysInfo->ReportPage(page, ReportBuffer);
  const bool saved = SaveToFile(ReportBuffer, file);
  SetCursor(old);
  if (!saved) MessageBoxA(hwnd_, ("The report could not be saved to " + std::string(file) + ".").c_str(), "Hexlume",
                          MB_OK | MB_ICONERROR);
}

// ---------------------------------------------------------------------------------------------
void TfrmHXL_Overview::ShowModal() {
  if (!hwnd_) return;
  done_ = false;
  {
    TThreadWindowsDisabled disabled(hwnd_);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_);
    if (tabs_.empty()) SetFocus(bOK_);
    else SetFocus(pc_);
    HWND self = hwnd_;
    RunModalLoop(hwnd_, done_, [this, self](MSG& msg) {
      const bool ours = msg.hwnd == self || IsChild(self, msg.hwnd);
      const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
      // Ctrl+Tab and Ctrl+Shift+Tab switch pages.
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && control && ours) {
        SelectTab(TabCtrl_GetCurSel(pc_) + ((GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1));
        return true;
      }
      // Ctrl+C copies the selected rows of a list or the selected node of a tree; Ctrl+A selects
      // all rows of a list.
      if (msg.message == WM_KEYDOWN && control && ours && msg.wParam == 'C')
        return CopyListRowsOnCtrlC(msg) || CopySelection();
      if (msg.message == WM_KEYDOWN && control && ours && msg.wParam == 'A') {
        char name[32] = {};
        GetClassNameA(msg.hwnd, name, sizeof name);
        if (lstrcmpiA(name, WC_LISTVIEWA) != 0 || (GetWindowLongA(msg.hwnd, GWL_STYLE) & LVS_SINGLESEL)) return false;
        ListView_SetItemState(msg.hwnd, -1, LVIS_SELECTED, LVIS_SELECTED);
        return true;
      }
      // Moving from one list cell to another shows that cell's hint, if any.
      if (msg.message == WM_MOUSEMOVE && ours && tips_) {
        LVHITTESTINFO hit{};
        hit.pt = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
        char name[32] = {};
        GetClassNameA(msg.hwnd, name, sizeof name);
        if (lstrcmpiA(name, WC_LISTVIEWA) == 0) SendMessageA(msg.hwnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        else hit.iItem = hit.iSubItem = -1;
        if (msg.hwnd != tipList_ || hit.iItem != tipRow_ || hit.iSubItem != tipColumn_) {
          SendMessageA(tips_, TTM_POP, 0, 0);
          tipList_ = msg.hwnd, tipRow_ = hit.iItem, tipColumn_ = hit.iSubItem;
        }
      }
      return false;
    });
    ShowWindow(hwnd_, SW_HIDE);  // before the host's windows come back, so one of them is activated
  }
}

LRESULT TfrmHXL_Overview::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  try {
    switch (msg) {
      case WM_COMMAND:
        switch (LOWORD(wp)) {
          case IDOK:
          case IDCANCEL:
            Close();
            return 0;
          case idReport:
            if (ShowReportButton) cmReportClick();
            return 0;
          case idReportAll:
          case idReportCurrent:
            if (ShowReportButton) SaveReport(LOWORD(wp) == idReportAll);
            return 0;
          case idRefresh:
            RefreshPages(true);
            return 0;
          case idES:
            return 0;
          default:
            break;
        }
        if (LOWORD(wp) >= idButtonBase && LOWORD(wp) < idButtonBase + 50 * OverviewPageCount &&
            HIWORD(wp) == BN_CLICKED) {
          ButtonClicked(LOWORD(wp));
          return 0;
        }
        if (LOWORD(wp) >= idChoiceBase && LOWORD(wp) < idChoiceBase + OverviewPageCount && HIWORD(wp) == CBN_SELCHANGE) {
          ChoiceChanged(LOWORD(wp) - idChoiceBase);
          return 0;
        }
        break;
      case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (hdr->code == TCN_SELCHANGE) {
          if (hdr->hwndFrom == pc_) {
            ShowActivePage();
          } else if (hdr->idFrom == static_cast<UINT_PTR>(idSubPages)) {
            ShowSubPage(hdr->hwndFrom, TabCtrl_GetCurSel(hdr->hwndFrom));
          }
          return 0;
        }
        if (hdr->code == NM_CUSTOMDRAW) {
          // Detail lines of a tree: navy, white while selected.
          char name[32] = {};
          GetClassNameA(hdr->hwndFrom, name, sizeof name);
          if (lstrcmpiA(name, WC_TREEVIEWA) != 0) break;
          auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(lp);
          if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
          if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && draw->nmcd.lItemlParam == TPageNode::kDetailNode)
            draw->clrText = (draw->nmcd.uItemState & CDIS_SELECTED) ? RGB(255, 255, 255) : RGB(0, 0, 128);
          return CDRF_DODEFAULT;
        }
        if (hdr->code == LVN_COLUMNCLICK) {
          // A click on a column header sorts the list by that column.
          TListViewA list;
          list.hwnd = hdr->hwndFrom;
          list.HeaderClicked(reinterpret_cast<NMLISTVIEW*>(lp)->iSubItem, sortStates_[hdr->hwndFrom]);
          return 0;
        }
        if (hdr->code == TTN_GETDISPINFOA && tips_ && hdr->hwndFrom == tips_) {
          // The hint of a list: the cell under the mouse when its column cuts it.
          auto* info = reinterpret_cast<NMTTDISPINFOA*>(lp);
          HWND list = reinterpret_cast<HWND>(hdr->idFrom);
          char name[32] = {};
          GetClassNameA(list, name, sizeof name);
          if (lstrcmpiA(name, WC_LISTVIEWA) != 0) break;
          tipText_ = CutCellText(list);
          info->lpszText = &tipText_[0];
          info->hinst = nullptr;
          return 0;
        }
        if (hdr->code == TVN_SELCHANGEDA || hdr->code == TVN_SELCHANGEDW) {
          DeviceSelectionChanged(hdr->hwndFrom);
          return 0;
        }
        if (hdr->code == NM_DBLCLK) {
          char name[32] = {};
          GetClassNameA(hdr->hwndFrom, name, sizeof name);
          // Double-click on a device node shows its resources.
          if (lstrcmpiA(name, WC_TREEVIEWA) == 0 && GetDlgCtrlID(GetParent(hdr->hwndFrom)) >= idSubPageBase &&
              IsChild(pages_[opDevices], hdr->hwndFrom))
            cmRes(hdr->hwndFrom);
          return 0;
        }
        if (hdr->code == LVN_ITEMCHANGING && !filling_) {
          // Check lists show states only: a click does not change them.
          auto* change = reinterpret_cast<NMLISTVIEW*>(lp);
          if ((change->uChanged & LVIF_STATE) &&
              ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) && (change->uOldState & LVIS_STATEIMAGEMASK))
            return TRUE;
        }
        break;
      }
      case WM_CTLCOLORSTATIC: {
        const auto at = colours_.find(reinterpret_cast<HWND>(lp));
        if (at == colours_.end()) break;
        HDC dc = reinterpret_cast<HDC>(wp);
        SetBkColor(dc, at->second.first);
        SetTextColor(dc, at->second.second);
        return reinterpret_cast<LRESULT>(brushes_[at->second.first]);
      }
      case WM_CLOSE:
        Close();
        return 0;
      case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {minimum_.cx, minimum_.cy};
        return 0;
      case WM_ENTERSIZEMOVE:
        sizing_ = true;
        break;
      case WM_EXITSIZEMOVE:
        sizing_ = false;
        if (pc_) Resized();
        break;
      case WM_SIZE:
        if (pc_ && wp != SIZE_MINIMIZED) Resized();
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    MessageBoxA(hwnd_, e.what(), "Hexlume", MB_OK | MB_ICONERROR);
    return 0;
  } catch (...) {
    MessageBoxA(hwnd_, "The command failed.", "Hexlume", MB_OK | MB_ICONERROR);
    return 0;
  }
  return TForm::WndProc(msg, wp, lp);
}

}  // namespace hxl
