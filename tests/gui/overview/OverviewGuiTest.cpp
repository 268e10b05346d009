// GUI tests of the overview window: a host thread with a window of its own calls the library's
// ShowSystemOverviewModal; the test finds the overview window, walks its pages, reads values back
// from the pages' controls and compares them with a report written in the same run, saves reports
// through the report button, and closes the window in each of its ways.
//
// Environment: HXL_SHOT_DIR (where the screenshots go; a watcher outside Wine answers
// "<name>.req" files with "<name>.png").
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HXLC_Intf.h"
#include "pugixml.hpp"

namespace {

// Identifiers of the overview window's controls.
constexpr int kPages = 100, kReport = 110, kRefresh = 112, kReportAll = 120, kReportCurrent = 121;
constexpr int kPageBase = 1000, kSubPages = 1100, kSubPageBase = 1200;
const char* const kOverviewClass = "TfrmHXL_Overview";

std::string EnvOr(const char* name, const char* fallback) {
  const char* v = getenv(name);
  return v && *v ? v : fallback;
}

std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string out = "Z:" + path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 60000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    Pause(50);
  }
  return condition();
}

std::string TextOf(HWND h) {
  char text[8192] = {};
  GetWindowTextA(h, text, sizeof text);
  return text;
}

std::string ClassOf(HWND h) {
  char name[128] = {};
  GetClassNameA(h, name, sizeof name);
  return name;
}

std::string TempPath(const std::string& name) {
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Screenshot(const std::string& name) {
  std::string dir = EnvOr("HXL_SHOT_DIR", "");
  if (dir.empty()) return;
  dir = WindowsPath(dir);
  std::string req = dir + "\\" + name + ".req";
  Pause(300);
  std::ofstream(req) << name;
  EXPECT_TRUE(WaitUntil([&] { return GetFileAttributesA(req.c_str()) == INVALID_FILE_ATTRIBUTES; }, 20000))
      << "no screenshot taken for " << name;
}

// A report value: the text of <data name=...> in the first element of a class, optionally within
// a section.
std::string ReportValue(const pugi::xml_document& doc, const char* element, const char* name,
                        const char* section = nullptr) {
  pugi::xml_node node = doc.document_element().child(element);
  if (section) node = node.find_child_by_attribute("section", "name", section);
  return node.find_child_by_attribute("data", "name", name).text().get();
}

// ---------------------------------------------------------------------------------------------
// The host: a thread with a visible window of its own that calls the export.
class Host {
 public:
  void Start() {
    thread_ = CreateThread(nullptr, 0, &Host::Run, this, 0, nullptr);
    ASSERT_NE(thread_, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return window_ != nullptr; }, 10000));
  }
  // Waits for the export to return (the host thread ends).
  bool Finished(int timeoutMs = 30000) { return WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0; }
  ~Host() {
    if (thread_) {
      WaitForSingleObject(thread_, 30000);
      CloseHandle(thread_);
    }
  }
  HWND window_ = nullptr;
  volatile bool enabledAfter_ = false;
  volatile bool returned_ = false;

 private:
  static DWORD WINAPI Run(void* p) {
    auto* self = static_cast<Host*>(p);
    HWND w = CreateWindowExA(0, "STATIC", "Overview test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 120,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    self->window_ = w;
    ShowSystemOverviewModal();
    self->returned_ = true;
    self->enabledAfter_ = IsWindowEnabled(w) != FALSE;
    DestroyWindow(w);
    return 0;
  }
  HANDLE thread_ = nullptr;
};

HWND FindOverview(DWORD timeoutMs = 120000) {
  HWND found = nullptr;
  WaitUntil([&] {
    found = FindWindowA(kOverviewClass, nullptr);
    return found && IsWindowVisible(found);
  }, static_cast<int>(timeoutMs));
  return found && IsWindowVisible(found) ? found : nullptr;
}

// The overview window as the test sees it.
class Overview {
 public:
  explicit Overview(HWND hwnd) : hwnd_(hwnd), tabs_(GetDlgItem(hwnd, kPages)) {}
  HWND Handle() const { return hwnd_; }

  int TabCount() const { return TabCtrl_GetItemCount(tabs_); }
  std::string TabCaption(int tab) const {
    char text[128] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(tabs_, TCM_GETITEMA, tab, reinterpret_cast<LPARAM>(&item));
    return text;
  }
  // Selects a tab as a click does (the window hears TCN_SELCHANGE).
  void SelectTab(int tab) {
    SendMessageA(tabs_, TCM_SETCURSEL, tab, 0);
    Notify(tabs_, kPages);
  }
  HWND Page(int page) const { return GetDlgItem(hwnd_, kPageBase + page); }
  void SelectSubPage(int page, int sub) {
    HWND tabs = GetDlgItem(Page(page), kSubPages);
    SendMessageA(tabs, TCM_SETCURSEL, sub, 0);
    Notify(tabs, kSubPages);
  }
  HWND SubPage(int page, int sub) const {
    HWND p = Page(page);
    HWND s = GetDlgItem(p, kSubPageBase + sub);
    return s ? s : p;
  }
  void Command(int id) { PostMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

 private:
  void Notify(HWND from, int id) {
    NMHDR hdr{from, static_cast<UINT_PTR>(id), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageA(GetParent(from), WM_NOTIFY, id, reinterpret_cast<LPARAM>(&hdr));
  }
  HWND hwnd_, tabs_;
};

// The value box after a caption on a page (fields are a caption followed by a read-only box),
// searched through the page's nested containers.
std::string FieldValue(HWND container, const std::string& caption) {
  for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) == "Static" && TextOf(c) == caption) {
      HWND box = GetWindow(c, GW_HWNDNEXT);
      return box ? TextOf(box) : std::string();
    }
    if (GetWindow(c, GW_CHILD) && ClassOf(c) == "HxlContainer") {
      const std::string inner = FieldValue(c, caption);
      if (inner.rfind("<no field ", 0) != 0) return inner;
    }
  }
  return "<no field " + caption + ">";
}

// All texts of the boxes and labels of a container and its nested containers, one per line.
std::string AllTexts(HWND container) {
  std::string all;
  for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    all += TextOf(c) + "\n";
    if (ClassOf(c) == "HxlContainer") all += AllTexts(c);
  }
  return all;
}

// The first control of a class in a container, depth first through nested containers.
HWND FirstOfClass(HWND container, const char* cls) {
  for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (lstrcmpiA(ClassOf(c).c_str(), cls) == 0) return c;
    if (ClassOf(c) == "HxlContainer")
      if (HWND inner = FirstOfClass(c, cls)) return inner;
  }
  return nullptr;
}

std::string ListText(HWND list, int row, int column) {
  char text[512] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

bool ListChecked(HWND list, int row) {
  return ((ListView_GetItemState(list, row, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1;
}

// The save dialog that the report button opened, or null, and its file-name box (the combo box
// of the Explorer-style dialog, or the plain edit box).
HWND FindSaveDialog(HWND owner) {
  HWND dialog = nullptr;
  WaitUntil([&] {
    for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w; w = FindWindowExA(nullptr, w, "#32770", nullptr))
      if (GetWindow(w, GW_OWNER) == owner && IsWindowVisible(w)) dialog = w;
    return dialog != nullptr;
  }, 20000);
  return dialog;
}

HWND FileNameBox(HWND dialog) {
  HWND name = GetDlgItem(dialog, 0x47C);
  return name ? name : GetDlgItem(dialog, 0x480);
}

// The preset file name of the open save dialog.
std::string SaveDialogName(HWND owner) {
  HWND dialog = FindSaveDialog(owner);
  HWND name = dialog ? FileNameBox(dialog) : nullptr;
  return name ? TextOf(name) : std::string();
}

// Answers the open save dialog with `path`.
bool AnswerSaveDialog(HWND owner, const std::string& path) {
  HWND dialog = FindSaveDialog(owner);
  HWND name = dialog ? FileNameBox(dialog) : nullptr;
  if (!name) return false;
  Pause(300);
  SetWindowTextA(name, path.c_str());
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 20000);
}

class OverviewWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(HXLC_Bind(), nullptr) << "HXLC.DLL not found"; }
  static void TearDownTestSuite() { HXLC_Unbind(); }
};

// ---------------------------------------------------------------------------------------------
TEST_F(OverviewWindow, ShowsEveryPageWithTheValuesOfAReportOfTheSameRun) {
  ASSERT_NE(GenerateXMLReport, nullptr);
  ASSERT_NE(ShowSystemOverviewModal, nullptr);
  const std::string reference = TempPath("hxl_overview_reference.xml");
  GenerateXMLReport(HXLC_ALL, reference.c_str());
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(ReadFile(reference).c_str())) << reference;

  Host host;
  host.Start();
  HWND hwnd = FindOverview();
  ASSERT_NE(hwnd, nullptr) << "no overview window";
  Overview ov(hwnd);
  EXPECT_EQ(TextOf(hwnd), "Hexlume");
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), nullptr);
  // Modal: the host's window is disabled while the overview is shown.
  EXPECT_FALSE(IsWindowEnabled(host.window_));
  EXPECT_TRUE(IsWindowEnabled(hwnd));
  // Every page but About, in page order; the operating-system tab names the platform.
  ASSERT_EQ(ov.TabCount(), 19);
  EXPECT_EQ(ov.TabCaption(0), " Machine ");
  EXPECT_EQ(ov.TabCaption(1), "Windows NT");
  EXPECT_EQ(ov.TabCaption(2), " CPU ");
  EXPECT_EQ(ov.TabCaption(14), " Drives ");
  EXPECT_EQ(ov.TabCaption(15), "Time Zone");
  EXPECT_EQ(ov.TabCaption(18), " Processes ");
  EXPECT_TRUE(IsWindowVisible(ov.Page(0))) << "the first page is the active one";

  // Machine.
  EXPECT_EQ(FieldValue(ov.SubPage(0, 0), "Machine name"), ReportValue(doc, "Machine", "Name"));
  Screenshot("overview-machine");
  // Operating system.
  ov.SelectTab(1);
  EXPECT_TRUE(IsWindowVisible(ov.Page(1)));
  EXPECT_FALSE(IsWindowVisible(ov.Page(0)));
  EXPECT_EQ(FieldValue(ov.SubPage(1, 0), "Product ID:"), ReportValue(doc, "OperatingSystem", "ProductID"));
  EXPECT_NE(AllTexts(ov.Page(1)).find("Version: " + ReportValue(doc, "OperatingSystem", "MajorVersion") + "." +
                                      ReportValue(doc, "OperatingSystem", "MinorVersion") + "." +
                                      ReportValue(doc, "OperatingSystem", "Build")),
            std::string::npos);
  Screenshot("overview-os");
  // CPU: identification texts, and the features check list ending with the FDIV line.
  ov.SelectTab(2);
  const std::string ident = AllTexts(ov.SubPage(2, 0));
  EXPECT_NE(ident.find("Family: " + ReportValue(doc, "CPU", "Family") + " (" + ReportValue(doc, "CPU", "ExtendedFamily") + ")"),
            std::string::npos) << ident;
  EXPECT_NE(ident.find("Name String: " + ReportValue(doc, "CPU", "NameString")), std::string::npos) << ident;
  Screenshot("overview-cpu");
  ov.SelectSubPage(2, 2);
  HWND features = FirstOfClass(ov.SubPage(2, 2), WC_LISTVIEWA);
  ASSERT_NE(features, nullptr);
  const int count = ListView_GetItemCount(features);
  ASSERT_GE(count, 2);
  EXPECT_EQ(ListText(features, 0, 0), "Built-In FPU");
  EXPECT_EQ(ListText(features, count - 1, 0), "FDIV Bug");
  // A click does not change a state.
  const bool before = ListChecked(features, 0);
  ListView_SetItemState(features, 0, INDEXTOSTATEIMAGEMASK(before ? 1 : 2), LVIS_STATEIMAGEMASK);
  EXPECT_EQ(ListChecked(features, 0), before);
  Screenshot("overview-cpu-features");
  // Memory.
  ov.SelectTab(3);
  std::string pageSize = FieldValue(ov.SubPage(3, 0), "Page size");
  pageSize.erase(std::remove_if(pageSize.begin(), pageSize.end(), [](char c) { return c < '0' || c > '9'; }),
                 pageSize.end());  // the locale's thousands separators
  EXPECT_EQ(pageSize, ReportValue(doc, "Memory", "PageSize"));
  Screenshot("overview-memory");
  // Devices: a root named after the machine.
  ov.SelectTab(9);
  HWND tree = FirstOfClass(ov.SubPage(9, 0), WC_TREEVIEWA);
  ASSERT_NE(tree, nullptr);
  char rootText[256] = {};
  TVITEMA item{};
  item.mask = TVIF_TEXT;
  item.hItem = TreeView_GetRoot(tree);
  item.pszText = rootText;
  item.cchTextMax = sizeof rootText;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_STRCASEEQ(rootText, ReportValue(doc, "Machine", "Name").c_str());
  Screenshot("overview-devices");
  // Drives: the Windows drive, its serial number and its twelve flags.
  ov.SelectTab(14);
  HWND drives = ov.SubPage(14, 0);
  EXPECT_EQ(FieldValue(drives, "Serial number"), ReportValue(doc, "Disk", "SerialNumber", "Disk_C"));
  EXPECT_NE(AllTexts(drives).find("Bytes/sector: " + ReportValue(doc, "Disk", "BytesPerSector", "Disk_C")),
            std::string::npos);
  HWND flags = FirstOfClass(drives, WC_LISTVIEWA);
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(ListView_GetItemCount(flags), 12);
  EXPECT_EQ(ListText(flags, 0, 0), "Case Is Preserved");
  Screenshot("overview-drives");
  // Engines: the versions that are known, by name.
  ov.SelectTab(13);
  HWND engines = FirstOfClass(ov.SubPage(13, 0), WC_LISTVIEWA);
  ASSERT_NE(engines, nullptr);
  for (int row = 0; row < ListView_GetItemCount(engines); ++row)
    EXPECT_EQ(ListText(engines, row, 1), ReportValue(doc, "Engines", ListText(engines, row, 0) == "Open Database Connectivity"
                                                                       ? "ODBC"
                                                                       : ListText(engines, row, 0).c_str()))
        << ListText(engines, row, 0);
  // Time zone: the zone's display name heads the page.
  ov.SelectTab(15);
  EXPECT_NE(AllTexts(ov.Page(15)).find(ReportValue(doc, "TimeZone", "TimeZone")), std::string::npos);
  // Processes: this program is among them, with its id.
  ov.SelectTab(18);
  HWND processes = FirstOfClass(ov.Page(18), WC_LISTVIEWA);
  ASSERT_NE(processes, nullptr);
  bool self = false;
  for (int row = 0; row < ListView_GetItemCount(processes); ++row)
    if (ListText(processes, row, 1) == std::to_string(GetCurrentProcessId()))
      self = ListText(processes, row, 0).find("hxl_overview_guitests") != std::string::npos;
  EXPECT_TRUE(self) << "this test program is not listed with its id";
  Screenshot("overview-processes");
  // Power and network: texts of the same run's report.
  ov.SelectTab(6);
  EXPECT_EQ(FieldValue(ov.SubPage(6, 0), "AC Power status"), ReportValue(doc, "APM", "ACPowerStatus"));
  EXPECT_EQ(FieldValue(ov.SubPage(6, 0), "Battery charge status"), ReportValue(doc, "APM", "BatteryChargeStatus"));
  ov.SelectTab(8);
  ov.SelectSubPage(8, 2);
  EXPECT_EQ(FieldValue(ov.SubPage(8, 2), "Description"), ReportValue(doc, "Winsock", "Description"));
  EXPECT_EQ(FieldValue(ov.SubPage(8, 2), "Version"), ReportValue(doc, "Winsock", "Version"));
  Screenshot("overview-network-winsock");
  // The remaining pages can be shown; each shot goes to the build tree.
  for (int tab = 0; tab < ov.TabCount(); ++tab) {
    ov.SelectTab(tab);
    char name[64];
    snprintf(name, sizeof name, "overview-page-%02d", tab);
    Screenshot(name);
  }

  // The report button saves All Topics through the save dialog, preset to <machine>_SystemInfo.xml.
  const std::string saved = TempPath("hxl_overview_all.xml");
  DeleteFileA(saved.c_str());
  ov.Command(kReportAll);
  EXPECT_EQ(SaveDialogName(hwnd), ReportValue(doc, "Machine", "Name") + "_SystemInfo.xml");
  ASSERT_TRUE(AnswerSaveDialog(hwnd, saved));
  ASSERT_TRUE(WaitUntil([&] { return GetFileAttributesA(saved.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000));
  pugi::xml_document all;
  ASSERT_TRUE(all.load_string(ReadFile(saved).c_str()));
  EXPECT_EQ(ReportValue(all, "CPU", "NameString"), ReportValue(doc, "CPU", "NameString"));
  EXPECT_EQ(ReportValue(all, "Disk", "SerialNumber", "Disk_C"), ReportValue(doc, "Disk", "SerialNumber", "Disk_C"));
  EXPECT_TRUE(all.document_element().child("ProcessList") || all.document_element().child("Processes") ||
              all.document_element().child("Software"));

  // Current Topic on the Drives page: a standalone Disk report, named after the page.
  ov.SelectTab(14);
  const std::string disk = TempPath("hxl_overview_drives.xml");
  DeleteFileA(disk.c_str());
  ov.Command(kReportCurrent);
  EXPECT_EQ(SaveDialogName(hwnd), ReportValue(doc, "Machine", "Name") + "_Drives.xml");
  ASSERT_TRUE(AnswerSaveDialog(hwnd, disk));
  ASSERT_TRUE(WaitUntil([&] { return GetFileAttributesA(disk.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000));
  const std::string diskText = ReadFile(disk);
  EXPECT_NE(diskText.find("<Disk classname=\"TDisk\">"), std::string::npos) << diskText.substr(0, 400);
  EXPECT_EQ(diskText.find("<CPU "), std::string::npos);

  // Escape (a key press in the page control, which has the focus) closes it; the host's window
  // is enabled again.
  PostMessageA(GetDlgItem(hwnd, kPages), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  ASSERT_TRUE(host.Finished());
  EXPECT_TRUE(host.enabledAfter_);
}

TEST_F(OverviewWindow, ClosesWithTheCloseBoxAndWithOK) {
  for (int way = 0; way < 2; ++way) {
    Host host;
    host.Start();
    HWND hwnd = FindOverview();
    ASSERT_NE(hwnd, nullptr);
    if (way == 0)
      PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    else
      PostMessageA(GetDlgItem(hwnd, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(host.Finished()) << (way == 0 ? "close box" : "OK");
    EXPECT_TRUE(host.enabledAfter_);
    EXPECT_FALSE(IsWindow(hwnd));
  }
}

TEST_F(OverviewWindow, RefreshWithTheWindowOpenGathersAgain) {
  Host host;
  host.Start();
  HWND hwnd = FindOverview();
  ASSERT_NE(hwnd, nullptr);
  Overview ov(hwnd);
  HWND machineBefore = ov.Page(0);
  SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(kRefresh, BN_CLICKED), 0);
  HWND machineAfter = ov.Page(0);
  EXPECT_NE(machineBefore, machineAfter) << "the pages were not filled again";
  EXPECT_FALSE(IsWindow(machineBefore));
  EXPECT_EQ(ov.TabCount(), 19);
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(host.Finished());
}

}  // namespace
