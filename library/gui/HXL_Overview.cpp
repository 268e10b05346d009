#include "HXL_Overview.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>

#include "ControlsAnsi.h"
#include "HXL_GUI.h"
#include "HXL_Processes.h"
#include "HXL_Storage.h"
#include "HXL_USB.h"
#include "HXL_TimeZone.h"
#include "Qorvex_Routines.h"

namespace hxl {

using namespace gui;

const char* const TfrmHXL_Overview::ClassName = "TfrmHXL_Overview";

namespace {

constexpr int kClientWidth = 394, kClientHeight = 525, kButtonRow = 37, kBorder = 5;
constexpr int kRow = 22, kLine = 15, kTitle = 18;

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

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

void AddNodes(TTreeViewA& tree, HTREEITEM parent, const std::vector<TPageNode>& nodes) {
  for (const TPageNode& node : nodes) {
    HTREEITEM item = tree.Add(parent, node.Text, node.Tag);
    AddNodes(tree, item, node.Children);
    if (parent == TVI_ROOT) TreeView_Expand(tree.hwnd, item, TVE_EXPAND);
  }
}

}  // namespace

TfrmHXL_Overview::TfrmHXL_Overview(TQorvexSystemInfo* sysInfo) : SysInfo(sysInfo) {
  HINSTANCE instance = ModuleInstance();
  InitCommonControls();
  RegisterWindowClass(instance, ClassName, LoadIcon(nullptr, IDI_APPLICATION),
                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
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
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
  RECT r = {0, 0, Scale(kClientWidth), Scale(kClientHeight)};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;
  CreateWindowExA(exStyle, ClassName, "Hexlume", style, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                  (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, nullptr, nullptr, instance, this);
  if (!hwnd_) return;
  // FormCreate: the page control and the button row.
  pc_ = CreateChildA(WC_TABCONTROLA, "", WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_MULTILINE, 0, hwnd_,
                     idPages, font_);
  bReport_ = CreateChildA("BUTTON", "&Report...", WS_TABSTOP | BS_PUSHBUTTON, 0, hwnd_, idReport, font_);
  bES_ = CreateChildA("BUTTON", "Exception Stack...", BS_PUSHBUTTON, 0, hwnd_, idES, font_);
  bRefresh_ = CreateChildA("BUTTON", "Re&fresh", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, hwnd_, idRefresh, font_);
  bOK_ = CreateChildA("BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, hwnd_, IDOK, font_);
  reportMenu_ = CreatePopupMenu();
  AppendMenuA(reportMenu_, MF_STRING, idReportAll, "&All Topics");
  AppendMenuA(reportMenu_, MF_STRING, idReportCurrent, "&Current Topic");
  Layout();
  SetPages(AllDataPages);
}

TfrmHXL_Overview::~TfrmHXL_Overview() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (reportMenu_) DestroyMenu(reportMenu_);
  if (font_) DeleteObject(font_);
  if (bold_) DeleteObject(bold_);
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

// ---------------------------------------------------------------------------------------------
void TfrmHXL_Overview::SetPages(TOverviewPages pages) {
  Pages = pages;
  if (!hwnd_) return;
  TabCtrl_DeleteAllItems(pc_);
  tabs_.clear();
  for (int page = 0; page < OverviewPageCount; ++page) {
    if (!((pages >> page) & 1u)) continue;
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    std::string caption = OverviewPageCaption(page);
    item.pszText = &caption[0];
    SendMessageA(pc_, TCM_INSERTITEMA, tabs_.size(), reinterpret_cast<LPARAM>(&item));
    tabs_.push_back(page);
  }
  if (!tabs_.empty()) TabCtrl_SetCurSel(pc_, 0);  // the visible page with the lowest index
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
  // A filled page gets its controls when it is first shown.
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
    FillPage(page);
  }
  ShowActivePage();
}

void TfrmHXL_Overview::FillPage(int page) {
  contents_[page].reset(new TPageContent(BuildPage(page, *SysInfo, locale_)));
  const TPageContent& content = *contents_[page];
  if (pages_[page]) DestroyWindow(pages_[page]);
  pages_[page] = nullptr;  // rendered when it is shown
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
  RECT rest = {m, y, width - m, height - m};
  const bool tabbed = content.SubPages.size() > 1 || (content.SubPages.size() == 1 && !content.SubPages[0].Caption.empty());
  if (!tabbed) {
    if (!content.SubPages.empty()) RenderParts(container, content.SubPages[0].Parts, rest);
  } else {
    HWND sub = CreateChildA(WC_TABCONTROLA, "", WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_MULTILINE, 0, container,
                            idSubPages, font_);
    MoveWindow(sub, rest.left, rest.top, rest.right - rest.left, rest.bottom - rest.top, FALSE);
    for (size_t i = 0; i < content.SubPages.size(); ++i) {
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      std::string caption = content.SubPages[i].Caption;
      item.pszText = &caption[0];
      SendMessageA(sub, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    TabCtrl_SetCurSel(sub, 0);
    ShowSubPage(page, container, 0);
  }
  filling_ = false;
  return container;
}

// Shows sub-page `index` of a rendered page, giving it its controls when it is first shown.
void TfrmHXL_Overview::ShowSubPage(int page, HWND container, int index) {
  HWND sub = GetDlgItem(container, idSubPages);
  if (!sub || !contents_[page]) return;
  const std::vector<TSubPage>& subPages = contents_[page]->SubPages;
  if (index >= 0 && index < static_cast<int>(subPages.size()) && !GetDlgItem(container, idSubPageBase + index)) {
    RECT rest;
    GetWindowRect(sub, &rest);
    MapWindowPoints(nullptr, container, reinterpret_cast<POINT*>(&rest), 2);
    RECT pageArea = {0, 0, rest.right - rest.left, rest.bottom - rest.top};
    TabCtrl_AdjustRect(sub, FALSE, &pageArea);
    OffsetRect(&pageArea, rest.left, rest.top);
    HWND subPage = CreateContainer(container, idSubPageBase + index, pageArea);
    if (subPage) {
      SetWindowPos(subPage, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      const int m = Scale(6);
      RECT local = {m, m, pageArea.right - pageArea.left - m, pageArea.bottom - pageArea.top - m};
      const bool filling = filling_;
      filling_ = true;
      RenderParts(subPage, subPages[static_cast<size_t>(index)].Parts, local);
      filling_ = filling;
    }
  }
  for (int i = 0; i < static_cast<int>(subPages.size()); ++i)
    if (HWND w = GetDlgItem(container, idSubPageBase + i)) ShowWindow(w, i == index ? SW_SHOW : SW_HIDE);
}

void TfrmHXL_Overview::RenderParts(HWND parent, const std::vector<TPagePart>& parts, RECT area) {
  // Fields and short texts take what they need; lists, check lists and trees share the rest.
  const int row = Scale(kRow), line = Scale(kLine), title = Scale(kTitle), gap = Scale(6);
  auto fixedHeight = [&](const TPagePart& p) -> int {
    if (p.Kind == pkFields) return static_cast<int>(p.Fields.size()) * row;
    if (p.Kind == pkText) return static_cast<int>(std::max<size_t>(p.Lines.size(), 1)) * line + Scale(8);
    return -1;
  };
  int fixed = 0, flexible = 0;
  for (const TPagePart& p : parts) {
    fixed += (p.Title.empty() ? 0 : title) + gap;
    const int h = fixedHeight(p);
    if (h >= 0) fixed += h;
    else ++flexible;
  }
  const int total = static_cast<int>(area.bottom - area.top), width = static_cast<int>(area.right - area.left);
  const int share = flexible ? std::max(Scale(60), (total - fixed) / flexible) : 0;
  int y = area.top;
  for (size_t index = 0; index < parts.size(); ++index) {
    const TPagePart& p = parts[index];
    const int base = idPartBase + 10 * static_cast<int>(index);
    if (!p.Title.empty()) {
      HWND t = CreateChildA("STATIC", p.Title.c_str(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, parent, -1, bold_);
      MoveWindow(t, area.left, y, width, title, FALSE);
      y += title;
    }
    int h = fixedHeight(p);
    if (h < 0) h = share;
    // The last part reaches the bottom.
    if (index + 1 == parts.size() && p.Kind != pkFields) h = std::max(h, static_cast<int>(area.bottom - y));
    switch (p.Kind) {
      case pkFields: {
        const int captionWidth = width * 2 / 5;
        for (const TPageField& f : p.Fields) {
          HWND c = CreateChildA("STATIC", f.Caption.c_str(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, parent, -1, font_);
          MoveWindow(c, area.left, y + Scale(3), captionWidth - Scale(4), line, FALSE);
          HWND e = CreateChildA("EDIT", f.Value.c_str(), WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL,
                                WS_EX_CLIENTEDGE, parent, base, font_);
          MoveWindow(e, area.left + captionWidth, y, width - captionWidth, row - Scale(2), FALSE);
          y += row;
        }
        break;
      }
      case pkText: {
        HWND e = CreateChildA("EDIT", Joined(p.Lines).c_str(),
                              WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 0,
                              parent, base + 1, font_);
        MoveWindow(e, area.left, y, width, h, FALSE);
        y += h;
        break;
      }
      case pkList:
      case pkChecks: {
        TListViewA list;
        const bool checks = p.Kind == pkChecks;
        list.Create(parent, base + (checks ? 3 : 2), LVS_SHOWSELALWAYS | LVS_SINGLESEL | (checks ? LVS_NOCOLUMNHEADER : 0),
                    LVS_EX_FULLROWSELECT | (checks ? LVS_EX_CHECKBOXES : 0), font_);
        MoveWindow(list.hwnd, area.left, y, width, h, FALSE);
        const int inner = width - GetSystemMetrics(SM_CXVSCROLL) - Scale(6);
        if (checks) {
          list.AddColumn("", inner);
          for (size_t i = 0; i < p.Checks.size(); ++i) {
            const int r = list.AddRow({p.Checks[i].Caption});
            list.SetChecked(r, p.Checks[i].Checked);
          }
        } else {
          const int n = static_cast<int>(p.Columns.size());
          for (int c = 0; c < n; ++c) list.AddColumn(p.Columns[static_cast<size_t>(c)], n ? inner / n : inner);
          for (const auto& r : p.Rows) list.AddRow(r);
        }
        y += h;
        break;
      }
      case pkTree: {
        TTreeViewA tree;
        tree.Create(parent, base + 4, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, font_);
        MoveWindow(tree.hwnd, area.left, y, width, h, FALSE);
        AddNodes(tree, TVI_ROOT, p.Nodes);
        y += h;
        break;
      }
    }
    y += gap;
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
  if (!GetSaveFileNameA(&ofn)) return;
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
      // Ctrl+Tab and Ctrl+Shift+Tab switch pages.
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000) &&
          (msg.hwnd == self || IsChild(self, msg.hwnd))) {
        SelectTab(TabCtrl_GetCurSel(pc_) + ((GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1));
        return true;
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
        break;
      case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (hdr->code == TCN_SELCHANGE) {
          if (hdr->hwndFrom == pc_) {
            ShowActivePage();
          } else if (hdr->idFrom == static_cast<UINT_PTR>(idSubPages)) {
            HWND container = GetParent(hdr->hwndFrom);
            const int page = GetDlgCtrlID(container) - idPageBase;
            if (page >= 0 && page < OverviewPageCount) ShowSubPage(page, container, TabCtrl_GetCurSel(hdr->hwndFrom));
          }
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
      case WM_CLOSE:
        Close();
        return 0;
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
