// GUI tests of the overview component itself: TQorvexSystemInfo::ShowOverview with chosen page
// sets and switches (linked with the library's units), and the export called from a host thread
// that has no window and no message loop of its own.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GuiTestHelpers.h"
#include "HXLC_Intf.h"
#include "HXL_CPU.h"
#include "HXL_Devices.h"
#include "HXL_Disk.h"
#include "HXL_GUI.h"
#include "HXL_Memory.h"
#include "HXL_OS.h"
#include "HXL_Overview.h"
#include "HXL_Processes.h"
#include "HXL_Software.h"
#include "pugixml.hpp"

namespace {

using hxl::TfrmHXL_Overview;
using hxl::TOverviewPages;
using hxl::TQorvexSystemInfo;

HWND FindOverview(int timeoutMs = 120000) {
  HWND found = nullptr;
  WaitUntil([&] {
    found = FindWindowA(TfrmHXL_Overview::ClassName, nullptr);
    return found && IsWindowVisible(found) && IsWindowEnabled(found);
  }, timeoutMs);
  return found && IsWindowVisible(found) ? found : nullptr;
}

// Which page containers the window holds.
std::string FilledPages(HWND overview) {
  std::string pages;
  for (int page = 0; page < hxl::OverviewPageCount; ++page)
    if (GetDlgItem(overview, TfrmHXL_Overview::idPageBase + page)) pages += std::to_string(page) + " ";
  return pages;
}

// Runs ShowOverview on a thread of its own (the window is modal on the calling thread) with a
// component created there; `after` runs on that thread once the window has closed.
class ComponentHost {
 public:
  ComponentHost(bool reportButton, bool refresh, TOverviewPages pages,
                std::function<void(TQorvexSystemInfo&)> after = nullptr)
      : reportButton_(reportButton), refresh_(refresh), pages_(pages), after_(std::move(after)) {
    thread_ = CreateThread(nullptr, 0, &ComponentHost::Run, this, 0, nullptr);
  }
  ~ComponentHost() {
    if (thread_) {
      WaitForSingleObject(thread_, 60000);
      CloseHandle(thread_);
    }
  }
  bool Finished(int timeoutMs = 60000) { return WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0; }

 private:
  static DWORD WINAPI Run(void* p) {
    auto* self = static_cast<ComponentHost*>(p);
    TQorvexSystemInfo info;
    info.ShowOverview(self->reportButton_, self->refresh_, self->pages_);
    if (self->after_) self->after_(info);
    return 0;
  }
  bool reportButton_, refresh_;
  TOverviewPages pages_;
  std::function<void(TQorvexSystemInfo&)> after_;
  HANDLE thread_ = nullptr;
};

void CloseWithOK(HWND overview) { PostMessageA(overview, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

// ---------------------------------------------------------------------------------------------
TEST(OverviewComponent, NoPagesShowsNoTabsAndFillsNothing) {
  bool gathered = true;
  ComponentHost host(true, false, 0, [&](TQorvexSystemInfo& info) {
    gathered = info.Devices()->DeviceCount() > 0 || info.ProcessList()->ProcessCount() > 0;
  });
  HWND hwnd = FindOverview();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(TabCtrl_GetItemCount(GetDlgItem(hwnd, TfrmHXL_Overview::idPages)), 0);
  EXPECT_EQ(FilledPages(hwnd), "");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, TfrmHXL_Overview::idReport)));
  CloseWithOK(hwnd);
  ASSERT_TRUE(host.Finished());
  EXPECT_FALSE(gathered) << "without refresh nothing is gathered";
}

TEST(OverviewComponent, OnlyTheCPUBitShowsAndFillsTheCPUPageAlone) {
  ComponentHost host(false, true, 1u << hxl::opCPU);
  HWND hwnd = FindOverview();
  ASSERT_NE(hwnd, nullptr);
  HWND tabs = GetDlgItem(hwnd, TfrmHXL_Overview::idPages);
  ASSERT_EQ(TabCtrl_GetItemCount(tabs), 1);
  EXPECT_EQ(TabText(tabs, 0), " CPU ");
  EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);
  EXPECT_EQ(FilledPages(hwnd), "2 ");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, TfrmHXL_Overview::idPageBase + hxl::opCPU)));
  // Without the report button no report can be asked for, not even by its command.
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, TfrmHXL_Overview::idReport)));
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(TfrmHXL_Overview::idReportAll, 0), 0);
  Pause(500);
  for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w; w = FindWindowExA(nullptr, w, "#32770", nullptr))
    EXPECT_FALSE(GetWindow(w, GW_OWNER) == hwnd && IsWindowVisible(w)) << "a save dialog opened";
  CloseWithOK(hwnd);
  EXPECT_TRUE(host.Finished());
}

TEST(OverviewComponent, RefreshWithTheWindowOpenGathersEveryArea) {
  // Shown without gathering and with one page: the refresh button gathers all areas, the ones
  // without a page too.
  int processes = 0, software = -1;
  int64_t physical = 0;
  std::string vendor, drives;
  int folders = 0;
  ComponentHost host(true, false, 1u << hxl::opMemory, [&](TQorvexSystemInfo& info) {
    processes = static_cast<int>(info.ProcessList()->ProcessCount());
    physical = static_cast<int64_t>(info.Memory()->PhysicalTotal());
    vendor = info.CPU()->Vendor();
    folders = info.OS()->Folders().Count();
    drives = info.Disk()->AvailableDisks();
    software = info.Software()->Products().Count();
  });
  HWND hwnd = FindOverview();
  ASSERT_NE(hwnd, nullptr);
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(TfrmHXL_Overview::idRefresh, BN_CLICKED), 0);
  Pause(300);
  ASSERT_NE(FindOverview(), nullptr) << "the window is back after the refresh";
  EXPECT_EQ(FilledPages(hwnd), "3 ");
  CloseWithOK(hwnd);
  ASSERT_TRUE(host.Finished());
  EXPECT_GT(processes, 0);
  EXPECT_GT(physical, 0);
  EXPECT_FALSE(vendor.empty());
  EXPECT_GT(folders, 0);
  EXPECT_FALSE(drives.empty());
  EXPECT_GE(software, 0);
}

// All texts of a container and the containers within it.
std::string AllTexts(HWND container) {
  std::string all;
  for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char text[1024] = {};
    GetWindowTextA(c, text, sizeof text);
    all += std::string(text) + "\n" + AllTexts(c);
  }
  return all;
}

// The About page is shown only when its bit is given, and is the same without any gathering.
TEST(OverviewComponent, AboutPageAlone) {
  ComponentHost host(true, false, 1u << hxl::opAbout);
  HWND hwnd = FindOverview();
  ASSERT_NE(hwnd, nullptr);
  HWND tabs = GetDlgItem(hwnd, TfrmHXL_Overview::idPages);
  ASSERT_EQ(TabCtrl_GetItemCount(tabs), 1);
  EXPECT_EQ(TabText(tabs, 0), "About");
  const std::string texts = AllTexts(GetDlgItem(hwnd, TfrmHXL_Overview::idPageBase + hxl::opAbout));
  for (const char* expected : {"Hexlume\n", "Version 8.6.2\n", "Copyright"})
    EXPECT_NE(texts.find(expected), std::string::npos) << expected << " in:\n" << texts;
  CloseWithOK(hwnd);
  EXPECT_TRUE(host.Finished());
}

// "Current Topic" saves the standalone element of the collector the page shows; About saves an
// empty file.
TEST(OverviewComponent, CurrentTopicIsTheStandaloneElementOfThePage) {
  TQorvexSystemInfo info;
  info.Disk()->GetInfo();
  struct Case {
    int page;
    const char* element;
  };
  const Case cases[] = {{hxl::opMonitor, "Monitor"}, {hxl::opDrives, "Disk"}, {hxl::opTimeZone, "TimeZone"},
                        {hxl::opCPU, "CPU"},         {hxl::opAbout, nullptr}};
  for (const Case& c : cases) {
    hxl::TStringList lines;
    info.ReportPage(c.page, lines);
    if (!c.element) {
      EXPECT_EQ(lines.Count(), 0) << "page " << c.page;
      continue;
    }
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(lines.Text().c_str())) << "page " << c.page;
    pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "classes") << "page " << c.page;
    EXPECT_STREQ(root.first_child().name(), c.element) << "page " << c.page;
    EXPECT_FALSE(root.first_child().next_sibling()) << "one element only, page " << c.page;
  }
}

DWORD WINAPI CallExport(void*) {
  ShowSystemOverviewModal();
  return 0;
}

// A console program calls the export from a thread without any window: the overview still runs
// its own loop, closes with Escape and returns.
TEST(OverviewComponent, ExportFromAHostWithoutWindows) {
  ASSERT_NE(HXLC_Bind(), nullptr) << "HXLC.DLL not found";
  ASSERT_NE(ShowSystemOverviewModal, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, &CallExport, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  HWND hwnd = FindOverview();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), nullptr);
  EXPECT_EQ(TabCtrl_GetItemCount(GetDlgItem(hwnd, TfrmHXL_Overview::idPages)), 19);
  // Escape reaches the window through its own loop's dialog keys.
  HWND focus = GetDlgItem(hwnd, TfrmHXL_Overview::idPages);
  PostMessageA(focus, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0) << "the export did not return";
  CloseHandle(thread);
  EXPECT_FALSE(IsWindow(hwnd));
  HXLC_Unbind();
}

}  // namespace
