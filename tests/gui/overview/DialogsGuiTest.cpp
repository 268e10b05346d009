// GUI tests of the overview's detail and resources dialogs: a thread with a window of its own
// opens each dialog over that window, the test finds the dialog, reads its controls back, clicks
// and types into it through window messages, and closes it in each of its ways. The owner must be
// disabled while a dialog is up and enabled again after.
//
// Environment: HXL_SHOT_DIR (where the screenshots go; a watcher outside Wine answers
// "<name>.req" files with "<name>.png").
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ControlsAnsi.h"
#include "GuiTestHelpers.h"
#include "HXL_DetailDlg.h"
#include "HXL_DevicesData.h"
#include "HXL_DialogModel.h"
#include "HXL_ResourcesDlg.h"
#include "Qorvex_NTDDK.h"
#include "ResourceListBuilder.h"

using namespace hxl;
using hxltest::ResourceListBuilder;

namespace {

std::string TextOf(HWND h) {
  char text[4096] = {};
  GetWindowTextA(h, text, sizeof text);
  return text;
}

int Scaled(int pixels) {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return MulDiv(pixels, dpi < 96 ? 96 : dpi, 96);
}

void Screenshot(const std::string& name) {
  const char* env = getenv("HXL_SHOT_DIR");
  if (!env || !*env) return;
  std::string dir = env;
  if (dir[0] == '/') {
    dir = "Z:" + dir;
    for (char& c : dir)
      if (c == '/') c = '\\';
  }
  const std::string req = dir + "\\" + name + ".req";
  Pause(300);
  std::ofstream(req) << name;
  EXPECT_TRUE(WaitUntil([&] { return GetFileAttributesA(req.c_str()) == INVALID_FILE_ATTRIBUTES; }))
      << "no screenshot taken for " << name;
}

// A thread with a visible window that opens a dialog over it (or, `ownerless`, without an owner
// while the window is up) and notes what it finds when the dialog has returned.
class DialogThread {
 public:
  DialogThread(std::function<void(HWND owner)> show, bool ownerless = false)
      : show_(std::move(show)), ownerless_(ownerless) {
    SetCursorPos(0, 0);  // no row under the mouse: nothing is drawn hot
    thread_ = CreateThread(nullptr, 0, &DialogThread::Run, this, 0, nullptr);
    EXPECT_NE(thread_, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return owner_ != nullptr; }));
  }
  ~DialogThread() {
    if (thread_) {
      if (WaitForSingleObject(thread_, 20000) != WAIT_OBJECT_0) ADD_FAILURE() << "the dialog did not return";
      CloseHandle(thread_);
    }
  }
  // The dialog of a window class once it is visible.
  HWND Dialog(const char* className) const {
    HWND found = nullptr;
    WaitUntil([&] {
      found = FindWindowA(className, nullptr);
      return found && IsWindowVisible(found);
    });
    return found && IsWindowVisible(found) ? found : nullptr;
  }
  bool Returned(int timeoutMs = 10000) const {
    return WaitForSingleObject(thread_, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
  }
  HWND Owner() const { return owner_; }
  bool OwnerEnabledAfter() const { return ownerEnabledAfter_; }

 private:
  static DWORD WINAPI Run(void* p) {
    auto* self = static_cast<DialogThread*>(p);
    HWND w = CreateWindowExA(0, "STATIC", "Dialog test owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 120,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    self->owner_ = w;
    self->show_(self->ownerless_ ? nullptr : w);
    self->ownerEnabledAfter_ = IsWindowEnabled(w) != FALSE;
    DestroyWindow(w);
    return 0;
  }
  std::function<void(HWND)> show_;
  bool ownerless_;
  HANDLE thread_ = nullptr;
  volatile HWND owner_ = nullptr;
  volatile bool ownerEnabledAfter_ = false;
};

// The dialog's client area is the size given at 96 DPI, scaled, and centred on the screen.
void ExpectSizeAndCentre(HWND dialog, int width, int height) {
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, Scaled(width));
  EXPECT_EQ(client.bottom, Scaled(height));
  RECT frame;
  GetWindowRect(dialog, &frame);
  EXPECT_NEAR((frame.left + frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
  EXPECT_NEAR((frame.top + frame.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 2);
}

gui::TListViewA ListOf(HWND dialog, int id) {
  gui::TListViewA list;
  list.hwnd = GetDlgItem(dialog, id);
  return list;
}

std::vector<std::vector<std::string>> RowsOf(const gui::TListViewA& list) {
  const int columns = Header_GetItemCount(ListView_GetHeader(list.hwnd));
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < list.Count(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < columns; ++c) rows.back().push_back(list.CellText(r, c));
  }
  return rows;
}

std::vector<std::string> ColumnsOf(HWND list) {
  HWND header = ListView_GetHeader(list);
  std::vector<std::string> names;
  for (int c = 0; c < Header_GetItemCount(header); ++c) {
    char text[64] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
    names.push_back(text);
  }
  return names;
}

// The colour at a point of a row, after the list has painted itself.
COLORREF PixelOf(HWND list, int x, int y) {
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  Pause(200);
  HDC dc = GetDC(list);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(list, dc);
  return c;
}

// Pixels of a colour inside a row of a list (after it has painted itself).
int PixelsInRow(HWND list, int row, COLORREF colour) {
  RECT r;
  if (!ListView_GetItemRect(list, row, &r, LVIR_BOUNDS)) return -1;
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  Pause(200);
  HDC dc = GetDC(list);
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == colour;
  ReleaseDC(list, dc);
  return n;
}

void PostKey(HWND to, WPARAM key) {
  PostMessageA(to, WM_KEYDOWN, key, 1);
  PostMessageA(to, WM_KEYUP, key, 0xC0000001);
}

TDevice NetworkCard() {
  TDevice d;
  d.ClassName = "Net";
  d.Manufacturer = "Intel";
  ParseLocation("PCI bus 2, device 1, function 0", d);
  ParsePCIHardwareID("PCI\\VEN_8086&DEV_100F&SUBSYS_075015AD&REV_01", d);
  d.DriverVersion = "8.4.1.0";
  d.DriverDate = "4-15-2004";
  d.DriverProvider = "Intel";
  d.Service = "E1000";
  d.ServiceGroup = "NDIS";
  return d;
}

TDeviceResources Decoded(const ResourceListBuilder& builder) {
  const auto bytes = builder.Bytes();
  TDeviceResources res;
  EXPECT_TRUE(ParseResourceList(bytes.data(), bytes.size(), kPartialDescriptorSize64, res));
  return res;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Detail dialog

TEST(DetailDialog, ListModeShowsTheDevicePropertiesWithGroupHeadsAndSeparators) {
  const TDetailContent content =
      DevicePropertiesContent(NetworkCard(), "Intel(R) PRO/1000 MT Network Connection", "Network adapters");
  DialogThread run([&](HWND owner) { ShowDetailDialog(owner, content); });
  HWND dialog = run.Dialog(DetailDialogClass);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), run.Owner());
  EXPECT_FALSE(IsWindowEnabled(run.Owner())) << "the owner stays usable under a modal dialog";
  EXPECT_EQ(TextOf(dialog), "Hexlume");
  ExpectSizeAndCentre(dialog, 409, 450);
  EXPECT_EQ(TabText(GetDlgItem(dialog, idDetailPages), 0), "Device Properties");
  EXPECT_NE(GetWindowLongA(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_DEFPUSHBUTTON, 0);

  const gui::TListViewA list = ListOf(dialog, idDetailListView);
  ASSERT_NE(list.hwnd, nullptr);
  EXPECT_TRUE(IsWindowVisible(list.hwnd));
  EXPECT_NE(GetWindowLongA(list.hwnd, GWL_STYLE) & LVS_NOCOLUMNHEADER, 0);
  const DWORD ex = static_cast<DWORD>(ListView_GetExtendedListViewStyle(list.hwnd));
  EXPECT_NE(ex & LVS_EX_FULLROWSELECT, 0u);
  EXPECT_NE(ex & LVS_EX_ONECLICKACTIVATE, 0u) << "hot tracking with the hand cursor";
  EXPECT_NE(ex & LVS_EX_UNDERLINEHOT, 0u);
  // The caption column keeps its width; the value column fills the rest of the list.
  RECT client;
  GetClientRect(list.hwnd, &client);
  EXPECT_EQ(ListView_GetColumnWidth(list.hwnd, 0), Scaled(150));
  EXPECT_EQ(ListView_GetColumnWidth(list.hwnd, 0) + ListView_GetColumnWidth(list.hwnd, 1), client.right);

  ASSERT_EQ(list.Count(), static_cast<int>(content.Rows.size()));
  for (int r = 0; r < list.Count(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(list.CellText(r, 0), content.Rows[static_cast<size_t>(r)].Caption);
    EXPECT_EQ(list.CellText(r, 1), content.Rows[static_cast<size_t>(r)].Value);
    EXPECT_EQ(list.Param(r), content.Rows[static_cast<size_t>(r)].Style);
  }
  EXPECT_EQ(list.CellText(7, 1), "8086");
  EXPECT_EQ(list.CellText(9, 1), "075015AD");

  // The first separator (row 11) is a grey line through the middle of a row in the list's colour.
  RECT row;
  ASSERT_TRUE(ListView_GetItemRect(list.hwnd, 11, &row, LVIR_BOUNDS));
  const int middle = (row.top + row.bottom) / 2;
  const COLORREF background = ListView_GetBkColor(list.hwnd);
  EXPECT_EQ(PixelOf(list.hwnd, row.left + 30, middle), RGB(128, 128, 128));
  EXPECT_EQ(PixelOf(list.hwnd, row.left + 30, row.top + 1), background);
  Screenshot("detail_listview");

  // The hot row's caption is drawn in blue; no other row has blue in it.
  EXPECT_EQ(PixelsInRow(list.hwnd, 3, RGB(0, 0, 255)), 0);
  ListView_SetHotItem(list.hwnd, 3);
  EXPECT_GT(PixelsInRow(list.hwnd, 3, RGB(0, 0, 255)), 10) << "the hot row is not drawn blue";
  EXPECT_EQ(PixelsInRow(list.hwnd, 4, RGB(0, 0, 255)), 0);
  Screenshot("detail_listview_hot");
  ListView_SetHotItem(list.hwnd, -1);

  // Focused and selected, it is filled navy and its line takes the list's colour.
  ListView_SetItemState(list.hwnd, 11, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  if (GetFocus() == list.hwnd || WaitUntil([&] {
        GUITHREADINFO info{sizeof info};
        return GetGUIThreadInfo(GetWindowThreadProcessId(list.hwnd, nullptr), &info) && info.hwndFocus == list.hwnd;
      }, 2000)) {
    EXPECT_EQ(PixelOf(list.hwnd, row.left + 30, row.top + 1), RGB(0, 0, 128));
    EXPECT_EQ(PixelOf(list.hwnd, row.left + 30, middle), background);
    Screenshot("detail_listview_separator_focused");
    // Ctrl+C copies the selected row as tab-separated text.
    ListView_SetItemState(list.hwnd, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(list.hwnd, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    SetForegroundWindow(dialog);
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event('C', 0, 0, 0);
    keybd_event('C', 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    const std::vector<std::string> first = RowsOf(list)[0];
    const std::string copied = first[0] + "\t" + first[1] + "\r\n";
    EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == copied; }, 3000)) << ClipboardText();
  } else {
    ADD_FAILURE() << "the list does not have the focus";
  }

  // OK ends it; the owner comes back.
  PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  ASSERT_TRUE(run.Returned());
  EXPECT_TRUE(run.OwnerEnabledAfter());
  EXPECT_FALSE(IsWindow(dialog));
}

TEST(DetailDialog, CheckListModeShowsStatesThatClicksAndKeysDoNotChange) {
  TDetailContent content;
  content.TabCaption = "Installed Suites";
  content.Mode = dmCheckList;
  content.Checks = DetailChecksOf({"Small Business=0", "Enterprise=1", "BackOffice=0", "Terminal Server=1",
                                   "Single User Terminal Server=1"});
  DialogThread run([&](HWND owner) { ShowDetailDialog(owner, content); });
  HWND dialog = run.Dialog(DetailDialogClass);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(IsWindowEnabled(run.Owner()));
  EXPECT_EQ(TabText(GetDlgItem(dialog, idDetailPages), 0), "Installed Suites");
  HWND list = GetDlgItem(dialog, idDetailCheckList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(GetDlgItem(dialog, idDetailListView), nullptr);
  EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), Scaled(13));
  auto states = [&] {
    std::string s;
    for (int i = 0; i < static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); ++i) {
      char text[64] = {};
      SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      s += std::string(text) + "=" + std::to_string(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) + ";";
    }
    return s;
  };
  const std::string shown = "Small Business=0;Enterprise=1;BackOffice=0;Terminal Server=1;Single User Terminal Server=1;";
  EXPECT_EQ(states(), shown);
  Screenshot("detail_checklist");

  // A click on the box of an unchecked and of a checked item, then Space on each.
  for (int item : {0, 1}) {
    RECT r;
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM(r.left + Scaled(6), (r.top + r.bottom) / 2);
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
    PostKey(list, VK_SPACE);
    PostMessageA(list, WM_CHAR, ' ', 1);
  }
  Pause(400);
  EXPECT_EQ(states(), shown);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1) << "the click selects the item it hits";

  // Escape ends it.
  PostKey(list, VK_ESCAPE);
  ASSERT_TRUE(run.Returned());
  EXPECT_TRUE(run.OwnerEnabledAfter());
}

TEST(DetailDialog, MemoAndListBoxModesShowTheLines) {
  const std::vector<std::string> lines = {"COMSPEC=C:\\WINDOWS\\system32\\cmd.exe", "NUMBER_OF_PROCESSORS=2",
                                          "PATH=C:\\WINDOWS\\system32;C:\\WINDOWS", "windir=C:\\WINDOWS"};
  struct Case {
    TDetailMode mode;
    int id;
    const char* shot;
  };
  for (const Case& c : {Case{dmMemo, idDetailMemo, "detail_memo"}, Case{dmListBox, idDetailListBox, "detail_listbox"}}) {
    SCOPED_TRACE(c.shot);
    TDetailContent content;
    content.TabCaption = "Environment";
    content.Mode = c.mode;
    content.Lines = lines;
    DialogThread run([&](HWND owner) { ShowDetailDialog(owner, content); });
    HWND dialog = run.Dialog(DetailDialogClass);
    ASSERT_NE(dialog, nullptr);
    HWND control = GetDlgItem(dialog, c.id);
    ASSERT_NE(control, nullptr);
    if (c.mode == dmMemo) {
      EXPECT_EQ(TextOf(control), lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3]);
      EXPECT_NE(GetWindowLongA(control, GWL_STYLE) & ES_READONLY, 0);
    } else {
      ASSERT_EQ(SendMessageA(control, LB_GETCOUNT, 0, 0), 4);
      char text[128] = {};
      SendMessageA(control, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
      EXPECT_EQ(std::string(text), lines[2]);
      EXPECT_EQ(SendMessageA(control, LB_GETITEMHEIGHT, 0, 0), Scaled(13));
    }
    Screenshot(c.shot);
    // Enter on the memo and the close box of the list-box dialog end them.
    if (c.mode == dmMemo) PostKey(control, VK_RETURN);
    else PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(run.Returned());
    EXPECT_TRUE(run.OwnerEnabledAfter());
  }
}

TEST(DetailDialog, WithoutAnOwnerTheThreadsOtherWindowsAreDisabled) {
  TDetailContent content;
  content.Rows = {{"Caption", "Value", kDetailGroupHead}};
  DialogThread run([&](HWND owner) { ShowDetailDialog(owner, content); }, true);
  HWND dialog = run.Dialog(DetailDialogClass);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
  EXPECT_FALSE(IsWindowEnabled(run.Owner()));
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(run.Returned());
  EXPECT_TRUE(run.OwnerEnabledAfter());
}

// ---------------------------------------------------------------------------------------------
// Resources dialog

TEST(ResourcesDialog, ShowsEveryListWithItsColumnsAndTheGeneralGroup) {
  const TDeviceResources resources = Decoded(ResourceListBuilder(kPartialDescriptorSize64, 5 /* PCIBus */, 1)
                                                 .Memory(0xFEBA0000ull, 0x20000)
                                                 .Memory(0x3FFE00000000ull, 0x10000000, 1, 4)
                                                 .Port(0xEC00, 0x40, 1, 1)
                                                 .Interrupt(18, 18, 0xF, 3)
                                                 .Dma(3, 0)
                                                 .Raw(rtDeviceSpecific, 0x10, 0, 0));
  const std::string title = "Intel(R) PRO/1000 MT Network Connection";
  DialogThread run([&](HWND owner) { ShowResources(owner, title, resources); });
  HWND dialog = run.Dialog(ResourcesDialogClass);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), run.Owner());
  EXPECT_FALSE(IsWindowEnabled(run.Owner()));
  EXPECT_EQ(TextOf(dialog), title);
  ExpectSizeAndCentre(dialog, 674, 343);

  using Rows = std::vector<std::vector<std::string>>;
  struct Expected {
    int id;
    const char* band;
    std::vector<std::string> columns;
    Rows rows;
  };
  const Expected lists[] = {
      {idResDMAList, " DMA", {"Channel", "Port"}, {{"3", "0"}}},
      {idResIRQList, " IRQ", {"Vector", "Level", "Affinity", "Type"}, {{"18", "18", "0xF", "Level Sensitive"}}},
      {idResMemList,
       " Memory",
       {"Physical Address", "Length", "Access"},
       {{"0xFEBA0000", "0x20000", "Read / Write"}, {"0x3FFE00000000", "0x10000000", "Prefetchable"}}},
      {idResPortList, " Port", {"Physical Address", "Length", "Type"}, {{"0x0000EC00", "0x40", "Port"}}},
      {idResDSDList, " Device Specific Data", {"Reserved1", "Reserved2", "Data Size"}, {{"0x0", "0x0", "0x10"}}},
  };
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(lists[i].band);
    HWND list = GetDlgItem(dialog, lists[i].id);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, idResBandBase + static_cast<int>(i))), lists[i].band);
    EXPECT_EQ(ColumnsOf(list), lists[i].columns);
    EXPECT_EQ(RowsOf(ListOf(dialog, lists[i].id)), lists[i].rows);
  }
  EXPECT_EQ(ListView_GetColumnWidth(GetDlgItem(dialog, idResIRQList), 0), Scaled(75));
  EXPECT_EQ(TextOf(GetDlgItem(dialog, idResGeneral)), " General ");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, idResIntfType)), "Interface Type: PCI");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, idResBusNumber)), "Bus Number: 1");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, idResVersion)), "Version: 1");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, idResRevision)), "Revision: 1");
  // The address above 4 GiB is not cut by its column.
  HWND mem = GetDlgItem(dialog, idResMemList);
  EXPECT_GT(ListView_GetColumnWidth(mem, 0), ListView_GetStringWidth(mem, "0x3FFE00000000"));
  Screenshot("resources");
  // A click on a column header sorts by it (addresses by value), a second one the other way.
  const auto clickHeader = [&](int column) {
    NMLISTVIEW click{};
    click.hdr.hwndFrom = mem;
    click.hdr.idFrom = static_cast<UINT_PTR>(idResMemList);
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    SendMessageA(dialog, WM_NOTIFY, idResMemList, reinterpret_cast<LPARAM>(&click));
  };
  const Rows byAddress = {{"0xFEBA0000", "0x20000", "Read / Write"}, {"0x3FFE00000000", "0x10000000", "Prefetchable"}};
  clickHeader(0);
  EXPECT_EQ(RowsOf(ListOf(dialog, idResMemList)), byAddress);
  clickHeader(0);
  EXPECT_EQ(RowsOf(ListOf(dialog, idResMemList)), (Rows{byAddress[1], byAddress[0]}));
  clickHeader(2);
  EXPECT_EQ(RowsOf(ListOf(dialog, idResMemList)), (Rows{byAddress[1], byAddress[0]})) << "P before R";

  PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  ASSERT_TRUE(run.Returned());
  EXPECT_TRUE(run.OwnerEnabledAfter());
}

TEST(ResourcesDialog, ADeviceWithOnlyInterruptsFillsOneList) {
  const TDeviceResources resources =
      Decoded(ResourceListBuilder(kPartialDescriptorSize64, 1 /* Isa */, 0).Interrupt(1, 1, 1, 1, 1));
  DialogThread run([&](HWND owner) { ShowResources(owner, "Standard 101/102-Key Keyboard", resources); });
  HWND dialog = run.Dialog(ResourcesDialogClass);
  ASSERT_NE(dialog, nullptr);
  for (int id : {idResDMAList, idResMemList, idResPortList, idResDSDList})
    EXPECT_EQ(ListOf(dialog, id).Count(), 0) << id;
  EXPECT_EQ(RowsOf(ListOf(dialog, idResIRQList)), (std::vector<std::vector<std::string>>{{"1", "1", "0x1", "Latched"}}));
  EXPECT_EQ(TextOf(GetDlgItem(dialog, idResIntfType)), "Interface Type: ISA");
  Screenshot("resources_interrupts_only");
  PostKey(GetDlgItem(dialog, idResIRQList), VK_ESCAPE);
  ASSERT_TRUE(run.Returned());
  EXPECT_TRUE(run.OwnerEnabledAfter());
}
