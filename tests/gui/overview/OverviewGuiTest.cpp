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
#include <cstring>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GuiTestHelpers.h"
#include "HXLC_Intf.h"
#include "pugixml.hpp"

namespace {

// Positions in the window's image strip (library/gui/images/overview.txt).
constexpr int kImageCount = 33, kComputerImage = 0, kSoftwareImage = 25, kStartupImage = 24;

// Identifiers of the overview window's controls.
constexpr int kPages = 100, kReport = 110, kRefresh = 112, kReportAll = 120, kReportCurrent = 121;
constexpr int kPageBase = 1000, kSubPages = 1100, kSubPageBase = 1200, kChoiceBase = 4000;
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
    if (!thread_) return;
    // A test that stopped early leaves the window open: close it (and any dialog over it), so
    // the next test does not find it.
    for (int i = 0; i < 300 && WaitForSingleObject(thread_, 100) != WAIT_OBJECT_0; ++i) {
      HWND overview = FindWindowA("TfrmHXL_Overview", nullptr);
      for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
        if (overview && GetWindow(w, GW_OWNER) == overview) PostMessageA(w, WM_CLOSE, 0, 0);
      if (overview) PostMessageA(overview, WM_CLOSE, 0, 0);
    }
    CloseHandle(thread_);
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
  std::string TabCaption(int tab) const { return TabText(tabs_, tab); }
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

// Every element of that name in the report, wherever it stands.
pugi::xml_node ReportElement(const pugi::xml_document& doc, const char* element) {
  return doc.select_node((std::string("//") + element).c_str()).node();
}

std::string DataOf(pugi::xml_node node, const char* name) {
  return node.find_child_by_attribute("data", "name", name).text().get();
}

// A caption without its accelerator mark.
std::string Plain(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  return text;
}

// The push button with that caption (accelerator marks aside) in a container or its nested ones.
HWND FindButton(HWND container, const std::string& caption) {
  for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) == "Button" && Plain(TextOf(c)) == caption) return c;
    if (ClassOf(c) == "HxlContainer")
      if (HWND inner = FindButton(c, caption)) return inner;
  }
  return nullptr;
}

// The visible window that `owner` owns (a dialog or message box), waiting for it to appear.
HWND OwnedWindow(HWND owner, int timeoutMs = 20000) {
  HWND found = nullptr;
  WaitUntil([&] {
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
      if (GetWindow(w, GW_OWNER) == owner && IsWindowVisible(w) && ClassOf(w) != "tooltips_class32") found = w;
    return found != nullptr;
  }, timeoutMs);
  return found;
}

// Closes a modal window as its OK button does (Escape's WM_CLOSE where it has none).
bool CloseOwned(HWND window) {
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  if (WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, 5000)) return true;
  PostMessageA(window, WM_CLOSE, 0, 0);
  return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, 10000);
}

// The texts of all controls of a window, for messages.
std::string WindowTexts(HWND window) { return TextOf(window) + "\n" + AllTexts(window); }

// The keyboard focus of the thread that runs `window`.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// Key presses as the user makes them (to the foreground window's thread).
void Keys(std::initializer_list<BYTE> down) {
  for (BYTE k : down) keybd_event(k, 0, 0, 0);
  for (auto k = std::rbegin(down); k != std::rend(down); ++k) keybd_event(*k, 0, KEYEVENTF_KEYUP, 0);
  Pause(300);
}

std::string ComboText(HWND combo, int item) {
  char text[512] = {};
  SendMessageA(combo, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text));
  return text;
}

// Moves the mouse to a point of a control (client coordinates) as the user does.
void MoveMouseTo(HWND control, POINT at) {
  ClientToScreen(control, &at);
  SetCursorPos(at.x, at.y);
  WaitUntil([&] {
    POINT now{};
    GetCursorPos(&now);
    return now.x == at.x && now.y == at.y;
  }, 2000);
  Pause(200);
}

// A click with the left button on a control of the window in front.
void ClickAt(HWND window, HWND control, POINT at) {
  SetForegroundWindow(window);
  MoveMouseTo(control, at);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  Pause(300);
}

// Selects a drop-down's item as the user does (the window hears CBN_SELCHANGE).
void SelectItem(HWND overview, HWND combo, int item) {
  SendMessageA(combo, CB_SETCURSEL, item, 0);
  SendMessageA(overview, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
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
  // The shell's icon of the drive's root folder (the drive has media).
  std::function<bool(HWND)> hasIcon = [&](HWND parent) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (ClassOf(c) == "Static" && (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
          SendMessageA(c, STM_GETICON, 0, 0))
        return true;
      if (hasIcon(c)) return true;
    }
    return false;
  };
  EXPECT_TRUE(hasIcon(drives)) << "no drive icon";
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
  ov.SelectSubPage(8, 1);
  EXPECT_EQ(FieldValue(ov.SubPage(8, 1), "Description"), ReportValue(doc, "Winsock", "Description"));
  EXPECT_EQ(FieldValue(ov.SubPage(8, 1), "Version"), ReportValue(doc, "Winsock", "Version"));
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

TEST_F(OverviewWindow, DropDownsListsAndButtonsShowTheValuesOfAReportOfTheSameRun) {
  const std::string reference = TempPath("hxl_overview_pages.xml");
  GenerateXMLReport(HXLC_ALL, reference.c_str());
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(ReadFile(reference).c_str())) << reference;
  Host host;
  host.Start();
  HWND hwnd = FindOverview();
  ASSERT_NE(hwnd, nullptr);
  Overview ov(hwnd);

  // Operating system, " Locale ": every row in its order, with the report's values.
  ov.SelectTab(1);
  ov.SelectSubPage(1, 3);
  HWND locale = FirstOfClass(ov.SubPage(1, 3), WC_LISTVIEWA);
  ASSERT_NE(locale, nullptr);
  const pugi::xml_node localeInfo = ReportElement(doc, "LocaleInfo");
  const std::pair<const char*, const char*> kLocaleRows[] = {
      {"Abbreviate Country Code", "AbbreviateCountryCode"}, {"Abbreviate Language Code", "AbbreviateLanguageCode"},
      {"Country Code", "CountryCode"}, {"Currency Decimal Digits", "CurrencyDecimalDigits"},
      {"Full Country Code", "FullCountryCode"}, {"Full English Language Name", "FullEnglishLanguageName"},
      {"Full Localize Language Name", "FullLocalizeLanguageName"}, {"Intl. Monetary Symbol", "IntlMonetarySymbol"},
      {"Local Monetary Symbol", "LocalMonetarySymbol"}, {"Positive Currency Mode", "PositiveCurrencyMode"},
      {"Negative Currency Mode", "NegativeCurrencyMode"}, {"Currency Decimal Separator", "CurrencyDecimalSeparator"},
      {"Currency Thousand Separator", "CurrencyThousandSeparator"}, {"Decimal Separator", "DecimalSeparator"},
      {"Decimal Thousand Separator", nullptr}, {"Number Of Decimal Digits", "NumberOfDecimalDigits"},
      {"List Separator", "ListSeparator"}, {"Date Separator", "DateSeparator"}, {"Long Date Order", "LongDateOrder"},
      {"Short Date Order", "ShortDateOrder"}, {"Short Date Format", "ShortDateFormat"}, {"Time Format", "TimeFormat"},
      {"Time Format Specifier", "TimeFormatSpecifier"}, {"Year Format", "YearFormat"},
      {"Measurement System", "MeasurementSystem"}};
  ASSERT_EQ(ListView_GetItemCount(locale), static_cast<int>(std::size(kLocaleRows)));
  for (int row = 0; row < ListView_GetItemCount(locale); ++row) {
    EXPECT_EQ(ListText(locale, row, 0), kLocaleRows[row].first);
    if (kLocaleRows[row].second) {  // the report has no line for the number grouping
      EXPECT_EQ(ListText(locale, row, 1), DataOf(localeInfo, kLocaleRows[row].second)) << kLocaleRows[row].first;
    }
  }
  Screenshot("overview-os-locale");

  // The environment button opens the detail dialog, modal and owned by the overview; OK closes it.
  HWND environment = FindButton(ov.Page(1), "Environment...");
  ASSERT_NE(environment, nullptr);
  HWND suites = FindButton(ov.Page(1), "Installed Suites...");
  ASSERT_NE(suites, nullptr);
  EXPECT_TRUE(IsWindowEnabled(suites)) << "XP names its installed suites";
  PostMessageA(environment, BM_CLICK, 0, 0);
  HWND detail = OwnedWindow(hwnd);
  ASSERT_NE(detail, nullptr) << "no detail dialog";
  EXPECT_EQ(TextOf(detail), "Hexlume");
  EXPECT_FALSE(IsWindowEnabled(hwnd)) << "the detail dialog is modal";
  Screenshot("overview-detail-environment");
  ASSERT_TRUE(CloseOwned(detail));
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(hwnd) != FALSE; }, 5000));

  // Network, " TCP/IP ": the report's values; each adapter of the drop-down shows its own.
  ov.SelectTab(8);
  ov.SelectSubPage(8, 2);
  HWND tcp = ov.SubPage(8, 2);
  const pugi::xml_node tcpip = ReportElement(doc, "TCPIP");
  ASSERT_TRUE(tcpip);
  EXPECT_EQ(FieldValue(tcp, "Host:"), DataOf(tcpip, "HostName"));
  EXPECT_EQ(FieldValue(tcp, "Node Type:"), DataOf(tcpip, "NodeType"));
  const std::string servers = DataOf(tcpip, "DNSServers");
  if (!servers.empty()) {
    EXPECT_EQ(FieldValue(tcp, "DNS List:").rfind(servers.substr(0, servers.find(',')), 0), 0u) << FieldValue(tcp, "DNS List:");
  }
  HWND adapters = GetDlgItem(tcp, kChoiceBase + 8);
  ASSERT_NE(adapters, nullptr);
  std::vector<pugi::xml_node> sections;
  for (pugi::xml_node sec : tcpip.children("section")) sections.push_back(sec);
  ASSERT_EQ(static_cast<int>(SendMessageA(adapters, CB_GETCOUNT, 0, 0)), static_cast<int>(sections.size()));
  for (int i = static_cast<int>(sections.size()) - 1; i >= 0; --i) {
    SelectItem(hwnd, adapters, i);
    const pugi::xml_node a = sections[static_cast<size_t>(i)];
    EXPECT_EQ(ComboText(adapters, i), DataOf(a, "Name"));
    EXPECT_EQ(FieldValue(tcp, "Physical Address:"), DataOf(a, "PhysicalAddress")) << i;
    EXPECT_EQ(FieldValue(tcp, "Type:"), DataOf(a, "Type")) << i;
    HWND list = FirstOfClass(GetDlgItem(tcp, 4100 + 8), WC_LISTVIEWA);
    ASSERT_NE(list, nullptr);
    const std::string ip = DataOf(a, "IPAddress"), mask = DataOf(a, "IPMask");
    if (!ip.empty()) {
      ASSERT_GE(ListView_GetItemCount(list), 1);
      EXPECT_EQ(ListText(list, 0, 0), "Local");
      EXPECT_EQ(ListText(list, 0, 1), ip.substr(0, ip.find(',')));
      EXPECT_EQ(ListText(list, 0, 2), mask.substr(0, mask.find(',')));
    }
  }
  Screenshot("overview-network-tcpip");
  HWND protocols = FindButton(ov.SubPage(8, 0), "Protocols...");
  ASSERT_NE(protocols, nullptr);
  PostMessageA(protocols, BM_CLICK, 0, 0);
  detail = OwnedWindow(hwnd);
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(CloseOwned(detail));

  // Drives: every drive of the report; the Windows drive first selected; another drive
  // selected twice names its label once; twelve flags, "Case Is Preserved" first.
  ov.SelectTab(14);
  HWND drives = GetDlgItem(ov.Page(14), kChoiceBase + 14);
  ASSERT_NE(drives, nullptr);
  std::vector<std::string> letters;
  for (pugi::xml_node sec : ReportElement(doc, "Disk").children("section"))
    letters.push_back(std::string(sec.attribute("name").value()).substr(5));
  ASSERT_EQ(static_cast<int>(SendMessageA(drives, CB_GETCOUNT, 0, 0)), static_cast<int>(letters.size()));
  const int windowsDrive = static_cast<int>(SendMessageA(drives, CB_GETCURSEL, 0, 0));
  ASSERT_GE(windowsDrive, 0);
  EXPECT_EQ(ComboText(drives, windowsDrive).substr(0, 2), "C:");
  auto label = [&](const std::string& letter) {
    return ReportValue(doc, "Disk", "VolumeLabel", ("Disk_" + letter).c_str());
  };
  EXPECT_EQ(ComboText(drives, windowsDrive), "C: [" + label("C") + "]");
  const int other = windowsDrive == 0 ? static_cast<int>(letters.size()) - 1 : 0;
  for (int time = 0; time < 2; ++time) {
    SelectItem(hwnd, drives, other);
    const std::string letter = letters[static_cast<size_t>(other)];
    EXPECT_EQ(ComboText(drives, other), letter + ": [" + label(letter) + "]") << "selection " << time + 1;
    EXPECT_EQ(static_cast<int>(SendMessageA(drives, CB_GETCURSEL, 0, 0)), other);
    EXPECT_EQ(FieldValue(ov.Page(14), "Serial number"), ReportValue(doc, "Disk", "SerialNumber", ("Disk_" + letter).c_str()));
    HWND flags = FirstOfClass(GetDlgItem(ov.Page(14), 4100 + 14), WC_LISTVIEWA);
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(ListView_GetItemCount(flags), 12);
    EXPECT_EQ(ListText(flags, 0, 0), "Case Is Preserved");
  }
  Screenshot("overview-drives-other");
  SelectItem(hwnd, drives, windowsDrive);

  // Machine, SM BIOS: each list has a row per record the report counts.
  ov.SelectTab(0);
  ov.SelectSubPage(0, 1);
  HWND sm = ov.SubPage(0, 1);
  const pugi::xml_node smbios = ReportElement(doc, "SMBIOS");
  ASSERT_TRUE(smbios);
  HWND smTabs = GetDlgItem(sm, kSubPages);
  ASSERT_NE(smTabs, nullptr);
  ASSERT_EQ(TabCtrl_GetItemCount(smTabs), 13);
  const std::pair<int, const char*> kLists[] = {{5, "CPU"},          {6, "Cache"},      {7, "MemoryModule"},
                                                {8, "MemoryDevice"}, {9, "PortSlot"},   {10, "SystemSlot"},
                                                {11, "OnBoardDevice"}};
  // A sub-page gets its controls when it is first shown.
  auto showNested = [&](int index) {
    SendMessageA(smTabs, TCM_SETCURSEL, index, 0);
    NMHDR hdr{smTabs, static_cast<UINT_PTR>(kSubPages), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageA(sm, WM_NOTIFY, kSubPages, reinterpret_cast<LPARAM>(&hdr));
  };
  for (const auto& l : kLists) {
    showNested(l.first);
    HWND list = FirstOfClass(GetDlgItem(sm, kSubPageBase + l.first), WC_LISTVIEWA);
    ASSERT_NE(list, nullptr) << l.second;
    EXPECT_EQ(std::to_string(ListView_GetItemCount(list)),
              DataOf(smbios.find_child_by_attribute("section", "name", l.second), "Count"))
        << l.second;
  }
  showNested(12);
  HWND tables = FirstOfClass(GetDlgItem(sm, kSubPageBase + 12), WC_LISTVIEWA);
  ASSERT_NE(tables, nullptr);
  EXPECT_EQ(std::to_string(ListView_GetItemCount(tables)), DataOf(smbios, "TableCount"));
  EXPECT_EQ(FieldValue(sm, "Structure Table Count"), DataOf(smbios, "TableCount"));
  showNested(4);
  EXPECT_EQ(FieldValue(GetDlgItem(sm, kSubPageBase + 4), "Number of Slots"),
            DataOf(smbios.find_child_by_attribute("section", "name", "MemoryController"), "SlotCount"));
  showNested(12);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(sm, kSubPageBase + 12)));
  Screenshot("overview-smbios-tables");

  // Memory, " Measuring ": the bars of the memory and of the system resources.
  ov.SelectTab(3);
  ov.SelectSubPage(3, 1);
  int bars = 0;
  for (HWND c = GetWindow(ov.SubPage(3, 1), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    bars += lstrcmpiA(ClassOf(c).c_str(), PROGRESS_CLASSA) == 0;
  EXPECT_EQ(bars, 7) << "four bars of the memory and three of the system resources";
  Screenshot("overview-memory-measuring");
  // Display, " Capabilities ": a button per capability set and one for the video modes.
  ov.SelectTab(4);
  ov.SelectSubPage(4, 1);
  for (const char* caption : {"Curve...", "Line...", "Polygon...", "Raster...", "Text...", "Shade Blend...",
                              "Color Management...", "Supported Video Modes..."})
    EXPECT_NE(FindButton(ov.SubPage(4, 1), caption), nullptr) << caption;
  Screenshot("overview-display-capabilities");
  PostMessageA(FindButton(ov.SubPage(4, 1), "Curve..."), BM_CLICK, 0, 0);
  detail = OwnedWindow(hwnd);
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(CloseOwned(detail));

  // The keyboard: Ctrl+Tab and Ctrl+Shift+Tab switch pages, Tab moves the focus, Alt and a
  // caption's underlined letter presses its button.
  HWND tabs = GetDlgItem(hwnd, kPages);
  ov.SelectTab(1);
  SetForegroundWindow(hwnd);
  const DWORD ui = GetWindowThreadProcessId(hwnd, nullptr);
  AttachThreadInput(GetCurrentThreadId(), ui, TRUE);
  SetFocus(tabs);
  AttachThreadInput(GetCurrentThreadId(), ui, FALSE);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(hwnd) == tabs; }, 5000));
  Keys({VK_CONTROL, VK_TAB});
  EXPECT_EQ(TabCtrl_GetCurSel(tabs), 2);
  EXPECT_TRUE(IsWindowVisible(ov.Page(2)));
  Keys({VK_CONTROL, VK_SHIFT, VK_TAB});
  EXPECT_EQ(TabCtrl_GetCurSel(tabs), 1);
  EXPECT_TRUE(IsWindowVisible(ov.Page(1)));
  const HWND before = FocusOf(hwnd);
  Keys({VK_TAB});
  const HWND after = FocusOf(hwnd);
  EXPECT_NE(after, before);
  EXPECT_TRUE(after && IsChild(hwnd, after) && IsWindowVisible(after));
  EXPECT_EQ(Plain(TextOf(environment)), "Environment...");
  const std::string text = TextOf(environment);
  ASSERT_NE(text.find('&'), std::string::npos) << text;
  Keys({VK_MENU, static_cast<BYTE>(toupper(static_cast<unsigned char>(text[text.find('&') + 1])))});
  detail = OwnedWindow(hwnd);
  ASSERT_NE(detail, nullptr) << "Alt+" << text[text.find('&') + 1] << " did not press " << text;
  ASSERT_TRUE(CloseOwned(detail));

  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(host.Finished());
}

// Devices of the test's own under an enumerator of its own: the device buttons follow the
// selected node; a device without a resource list says so, one with a list shows it.
// Creates a key (and a text value when `name` is given) in the test's prefix.
void SetRegistryText(HKEY root, const std::string& path, const char* name, const char* value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
  if (name) RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), lstrlenA(value) + 1);
  RegCloseKey(key);
}

class OverviewDevices : public OverviewWindow {
 protected:
  static constexpr const char* kEnum = "SYSTEM\\CurrentControlSet\\Enum\\HXLGUI";
  void SetUp() override {
    if (!getenv("HXL_OVERVIEW_DEVICES")) GTEST_SKIP() << "writes the registry: run by the overview_gui test";
    Clean();
    Set(std::string(kEnum) + "\\PLAIN\\1", "DeviceDesc", "HXL plain device");
    Set(std::string(kEnum) + "\\PLAIN\\1", "Class", "HxlGuiClass");
    Set(std::string(kEnum) + "\\PLAIN\\1\\Control", nullptr, nullptr);
    Set(std::string(kEnum) + "\\PORT\\1", "DeviceDesc", "HXL port device");
    Set(std::string(kEnum) + "\\PORT\\1", "Class", "HxlGuiClass");
    // One port descriptor in the layout of this (64-bit) kernel.
    std::string list(20 + 20, '\0');
    list[0] = 1, list[4] = 5, list[12] = 1, list[14] = 1, list[16] = 1;
    list[20] = 1, list[21] = 1, list[22] = 1, list[24] = '\xF8', list[25] = 3, list[32] = 8;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kEnum) + "\\PORT\\1\\Control").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExA(key, "AllocConfig", 0, REG_RESOURCE_LIST, reinterpret_cast<const BYTE*>(list.data()),
                   static_cast<DWORD>(list.size()));
    RegCloseKey(key);
  }
  void TearDown() override {
    if (getenv("HXL_OVERVIEW_DEVICES")) Clean();
  }
  static void Set(const std::string& path, const char* name, const char* value) {
    SetRegistryText(HKEY_LOCAL_MACHINE, path, name, value);
  }
  static void Clean() {
    for (const char* sub : {"\\PLAIN\\1\\Control", "\\PLAIN\\1", "\\PLAIN", "\\PORT\\1\\Control", "\\PORT\\1", "\\PORT", ""})
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kEnum) + sub).c_str());
  }
};

HTREEITEM FindNode(HWND tree, HTREEITEM from, const std::string& text) {
  for (HTREEITEM item = from; item; item = TreeView_GetNextSibling(tree, item)) {
    char buffer[256] = {};
    TVITEMA tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buffer;
    tv.cchTextMax = sizeof buffer;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    if (text == buffer) return item;
    if (HTREEITEM inner = FindNode(tree, TreeView_GetChild(tree, item), text)) return inner;
  }
  return nullptr;
}

int NodeImage(HWND tree, HTREEITEM item) {
  TVITEMA tv{};
  tv.mask = TVIF_IMAGE;
  tv.hItem = item;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  return tv.iImage;
}

std::string TreeTexts(HWND tree, HTREEITEM from) {
  std::string all;
  for (HTREEITEM item = from; item; item = TreeView_GetNextSibling(tree, item)) {
    char buffer[256] = {};
    TVITEMA tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buffer;
    tv.cchTextMax = sizeof buffer;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    all += std::string(buffer) + " (" + TreeTexts(tree, TreeView_GetChild(tree, item)) + ") ";
  }
  return all;
}

TEST_F(OverviewDevices, ButtonsActOnTheSelectedDeviceNode) {
  Host host;
  host.Start();
  HWND hwnd = FindOverview();
  ASSERT_NE(hwnd, nullptr);
  Overview ov(hwnd);
  ov.SelectTab(9);
  HWND page = ov.SubPage(9, 0);
  HWND tree = FirstOfClass(page, WC_TREEVIEWA);
  ASSERT_NE(tree, nullptr);
  HWND props = FindButton(page, "Properties..."), res = FindButton(page, "Resources...");
  ASSERT_NE(props, nullptr);
  ASSERT_NE(res, nullptr) << "the NT family has the resources button";
  HTREEITEM root = TreeView_GetRoot(tree);
  HTREEITEM cls = FindNode(tree, root, "HxlGuiClass");
  HTREEITEM plain = FindNode(tree, root, "HXL plain device");
  HTREEITEM port = FindNode(tree, root, "HXL port device");
  ASSERT_TRUE(root && cls && plain && port) << TreeTexts(tree, root);
  EXPECT_EQ(TreeView_GetParent(tree, plain), cls);
  // The computer at the root, each device with its class's image.
  EXPECT_NE(TreeView_GetImageList(tree, TVSIL_NORMAL), nullptr);
  EXPECT_EQ(NodeImage(tree, root), kComputerImage);
  EXPECT_GE(NodeImage(tree, cls), 0);
  EXPECT_EQ(NodeImage(tree, plain), NodeImage(tree, cls));
  const struct {
    HTREEITEM node;
    bool enabled;
  } kNodes[] = {{plain, true}, {root, false}, {port, true}, {cls, false}};
  for (const auto& n : kNodes) {
    TreeView_SelectItem(tree, n.node);
    EXPECT_EQ(IsWindowEnabled(props) != FALSE, n.enabled);
    EXPECT_EQ(IsWindowEnabled(res) != FALSE, n.enabled);
  }
  // The tree in focus, a device selected and Ctrl+C: its name on the clipboard.
  RECT node{};
  memcpy(&node, &plain, sizeof plain);  // the item goes in, its rectangle comes out
  ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&node)));
  ClickAt(hwnd, tree, {(node.left + node.right) / 2, (node.top + node.bottom) / 2});
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(hwnd) == tree; }, 3000));
  TreeView_SelectItem(tree, plain);
  Keys({VK_CONTROL, 'C'});
  EXPECT_EQ(ClipboardText(), "HXL plain device\r\n");
  // Properties of a device: the detail dialog.
  TreeView_SelectItem(tree, plain);
  PostMessageA(props, BM_CLICK, 0, 0);
  HWND detail = OwnedWindow(hwnd);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(TextOf(detail), "Hexlume");
  ASSERT_TRUE(CloseOwned(detail));
  // Resources of a device without a resource list: a message says so.
  PostMessageA(res, BM_CLICK, 0, 0);
  HWND message = OwnedWindow(hwnd);
  ASSERT_NE(message, nullptr);
  EXPECT_NE(WindowTexts(message).find("No resource list available."), std::string::npos) << WindowTexts(message);
  ASSERT_TRUE(CloseOwned(message));
  // With a resource list: the resources window, titled after the device.
  TreeView_SelectItem(tree, port);
  PostMessageA(res, BM_CLICK, 0, 0);
  HWND resources = OwnedWindow(hwnd);
  ASSERT_NE(resources, nullptr);
  EXPECT_NE(WindowTexts(resources).find("HXL port device"), std::string::npos) << WindowTexts(resources);
  EXPECT_EQ(WindowTexts(resources).find("No resource list available."), std::string::npos);
  Screenshot("overview-devices-resources");
  ASSERT_TRUE(CloseOwned(resources));
  // The resource list page lists the port.
  ov.SelectSubPage(9, 1);
  HWND resList = FirstOfClass(ov.SubPage(9, 1), WC_LISTVIEWA);
  ASSERT_NE(resList, nullptr);
  bool listed = false;
  for (int row = 0; row < ListView_GetItemCount(resList); ++row) listed |= ListText(resList, row, 2) == "HXL port device";
  EXPECT_TRUE(listed);
  Screenshot("overview-devices-resource-list");
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(host.Finished());
}

// ---------------------------------------------------------------------------------------------
// Installed programs and a start-up entry of the test's own, with a name and a command longer than
// a column can show beside the others.
class OverviewLists : public OverviewWindow {
 protected:
  static constexpr const char* kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  static constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  static constexpr const char* kLongName = "HXL Gui Test Suite for Workstations and Servers, Enterprise Edition";
  static constexpr const char* kLongCommand =
      "C:\\Program Files\\Hexlume Test Programs\\A Folder With A Long Name\\hxl-startup-helper.exe /background "
      "/quiet /log=C:\\Temp\\hxl-startup-helper.log";
  void SetUp() override {
    if (!getenv("HXL_OVERVIEW_DEVICES")) GTEST_SKIP() << "writes the registry: run by the overview_gui test";
    const struct {
      const char *key, *name, *version;
    } kPrograms[] = {{"HxlGuiA", kLongName, "10.2.1"}, {"HxlGuiB", "HXL Gui Tool", "9.0"},
                     {"HxlGuiC", "hxl gui archiver", "2.15.0"}};
    for (const auto& p : kPrograms) {
      SetRegistryText(HKEY_LOCAL_MACHINE, std::string(kUninstall) + p.key, "DisplayName", p.name);
      SetRegistryText(HKEY_LOCAL_MACHINE, std::string(kUninstall) + p.key, "DisplayVersion", p.version);
    }
    SetRegistryText(HKEY_CURRENT_USER, kRun, "HxlGuiStartup", kLongCommand);
  }
  // Opens the window on the software page; gives its list.
  static HWND OpenSoftwarePage(Host& host, HWND& overview) {
    host.Start();
    overview = FindOverview();
    if (!overview) return nullptr;
    Overview(overview).SelectTab(17);
    return FirstOfClass(Overview(overview).Page(17), WC_LISTVIEWA);
  }
  void TearDown() override {
    if (!getenv("HXL_OVERVIEW_DEVICES")) return;
    for (const char* key : {"HxlGuiA", "HxlGuiB", "HxlGuiC"}) RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kUninstall) + key).c_str());
    HKEY run = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
      RegDeleteValueA(run, "HxlGuiStartup");
      RegCloseKey(run);
    }
  }
};

// The width of a text in a control's font.
int TextWidthIn(HWND control, const std::string& text) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

int ColumnCount(HWND list) { return Header_GetItemCount(ListView_GetHeader(list)); }

int RowOf(HWND list, const std::string& caption) {
  for (int row = 0; row < ListView_GetItemCount(list); ++row)
    if (ListText(list, row, 0) == caption) return row;
  return -1;
}

// The hint the window gives for the list cell under the mouse (as the hint window asks for it).
std::string CellHint(HWND overview, HWND list, int row, int column) {
  ListView_EnsureVisible(list, row, FALSE);
  RECT bounds{};
  ListView_GetItemRect(list, row, &bounds, LVIR_BOUNDS);
  int left = bounds.left;
  for (int c = 0; c < column; ++c) left += ListView_GetColumnWidth(list, c);
  MoveMouseTo(list, {left + ListView_GetColumnWidth(list, column) / 2, (bounds.top + bounds.bottom) / 2});
  HWND tips = nullptr;
  for (HWND w = FindWindowExA(nullptr, nullptr, "tooltips_class32", nullptr); w && !tips;
       w = FindWindowExA(nullptr, w, "tooltips_class32", nullptr))
    if (GetWindow(w, GW_OWNER) == overview) tips = w;
  if (!tips) return "<no hint window>";
  NMTTDISPINFOA info{};
  info.hdr.hwndFrom = tips;
  info.hdr.idFrom = reinterpret_cast<UINT_PTR>(list);
  info.hdr.code = TTN_GETDISPINFOA;
  SendMessageA(GetParent(list), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
  return info.lpszText ? info.lpszText : "";
}

// Every column of a list within its width, each as wide as its texts unless a hint shows the
// cut ones whole.
void ExpectColumnsReadable(HWND overview, HWND list, const std::string& what) {
  RECT client;
  GetClientRect(list, &client);
  int sum = 0;
  for (int c = 0; c < ColumnCount(list); ++c) {
    const int width = ListView_GetColumnWidth(list, c);
    sum += width;
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
      const std::string text = ListText(list, row, c);
      // The first column's text starts after the row's check box and image.
      RECT label{}, bounds{};
      ListView_GetItemRect(list, row, &label, LVIR_LABEL);
      ListView_GetItemRect(list, row, &bounds, LVIR_BOUNDS);
      const int room = c == 0 ? width - (label.left - bounds.left) : width;
      if (TextWidthIn(list, text) + 12 <= room) continue;
      EXPECT_EQ(CellHint(overview, list, row, c), text) << what << ": row " << row << ", column " << c;
    }
  }
  EXPECT_LE(sum, client.right) << what << ": the columns are wider than the list";
}

TEST_F(OverviewLists, ColumnsFitTheListAndCutValuesShowWholeInAHint) {
  Host host;
  HWND hwnd = nullptr;
  HWND software = OpenSoftwarePage(host, hwnd);
  ASSERT_NE(software, nullptr);
  Overview ov(hwnd);
  const int longRow = RowOf(software, kLongName);
  ASSERT_GE(longRow, 0);
  // The version beside the long name stays in view, whole.
  EXPECT_GE(ListView_GetColumnWidth(software, 1), TextWidthIn(software, "10.2.1"));
  ExpectColumnsReadable(hwnd, software, "software");
  Screenshot("overview-software-columns");
  // Start-up entries of the registry: name, location and command line all in view.
  ov.SelectTab(16);
  ov.SelectSubPage(16, 1);
  HWND startup = FirstOfClass(ov.SubPage(16, 1), WC_LISTVIEWA);
  ASSERT_NE(startup, nullptr);
  const int entry = RowOf(startup, "HxlGuiStartup");
  ASSERT_GE(entry, 0);
  EXPECT_EQ(ListText(startup, entry, 2), kLongCommand);
  ExpectColumnsReadable(hwnd, startup, "startup");
  // Rows carry the page's image.
  LVITEMA item{};
  item.mask = LVIF_IMAGE;
  item.iItem = entry;
  SendMessageA(startup, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.iImage, kStartupImage);
  Screenshot("overview-startup-columns");
  // The folders of the operating-system page and the processor's features (a check list).
  ov.SelectTab(1);
  ov.SelectSubPage(1, 1);
  HWND folders = FirstOfClass(ov.SubPage(1, 1), WC_LISTVIEWA);
  ASSERT_NE(folders, nullptr);
  ExpectColumnsReadable(hwnd, folders, "folders");
  ov.SelectTab(2);
  ov.SelectSubPage(2, 2);
  HWND features = FirstOfClass(ov.SubPage(2, 2), WC_LISTVIEWA);
  ASSERT_NE(features, nullptr);
  ExpectColumnsReadable(hwnd, features, "features");
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_TRUE(host.Finished());
}

// The captions of the test's programs in the list's order.
std::vector<std::string> OwnRows(HWND list, int column) {
  std::vector<std::string> rows;
  for (int row = 0; row < ListView_GetItemCount(list); ++row)
    if (ListText(list, row, 0).find("HXL Gui") != std::string::npos ||
        ListText(list, row, 0).find("hxl gui") != std::string::npos)
      rows.push_back(ListText(list, row, column));
  return rows;
}

void ClickHeader(HWND list, int column) {
  NMLISTVIEW click{};
  click.hdr.hwndFrom = list;
  click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
  click.hdr.code = LVN_COLUMNCLICK;
  click.iItem = -1;
  click.iSubItem = column;
  SendMessageA(GetParent(list), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
}

TEST_F(OverviewLists, AHeaderClickSortsAndCtrlCCopiesTheSelectedRows) {
  Host host;
  HWND hwnd = nullptr;
  HWND list = OpenSoftwarePage(host, hwnd);
  ASSERT_NE(list, nullptr);
  using Texts = std::vector<std::string>;
  // Versions by value, a second click reverses; names without regard to case.
  ClickHeader(list, 1);
  EXPECT_EQ(OwnRows(list, 1), (Texts{"2.15.0", "9.0", "10.2.1"}));
  ClickHeader(list, 1);
  EXPECT_EQ(OwnRows(list, 1), (Texts{"10.2.1", "9.0", "2.15.0"}));
  ClickHeader(list, 0);
  EXPECT_EQ(OwnRows(list, 0), (Texts{"hxl gui archiver", kLongName, "HXL Gui Tool"}));
  // The rows keep their images through the sort.
  LVITEMA item{};
  item.mask = LVIF_IMAGE;
  item.iItem = RowOf(list, "HXL Gui Tool");
  SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.iImage, kSoftwareImage);
  Screenshot("overview-software-sorted");
  // The list in focus (a click), two of the test's rows selected, Ctrl+C.
  const int first = RowOf(list, "hxl gui archiver");
  ASSERT_GE(first, 0);
  ASSERT_EQ(RowOf(list, kLongName), first + 1);
  RECT r{};
  r.left = LVIR_LABEL;
  ListView_GetItemRect(list, first, &r, LVIR_LABEL);
  ClickAt(hwnd, list, {r.left + 10, (r.top + r.bottom) / 2});
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(hwnd) == list; }, 3000));
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  ListView_SetItemState(list, first, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(list, first + 1, LVIS_SELECTED, LVIS_SELECTED);
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  Keys({VK_CONTROL, 'C'});
  EXPECT_EQ(ClipboardText(), std::string("hxl gui archiver\t2.15.0\r\n") + kLongName + "\t10.2.1\r\n");
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_TRUE(host.Finished());
}

// The page shown fills the page control's display area.
void ExpectPageFills(HWND overview, HWND page, const std::string& what) {
  HWND tabs = GetDlgItem(overview, kPages);
  RECT area;
  GetClientRect(tabs, &area);
  TabCtrl_AdjustRect(tabs, FALSE, &area);
  MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&area), 2);
  RECT shown;
  GetWindowRect(page, &shown);
  EXPECT_TRUE(IsWindowVisible(page)) << what;
  EXPECT_EQ(shown.left, area.left) << what;
  EXPECT_EQ(shown.top, area.top) << what;
  EXPECT_EQ(shown.right, area.right) << what;
  EXPECT_EQ(shown.bottom, area.bottom) << what;
}

TEST_F(OverviewWindow, PagesFollowTheWindowsSizeAndItsFirstSizeIsItsSmallest) {
  Host host;
  host.Start();
  HWND hwnd = FindOverview();
  ASSERT_NE(hwnd, nullptr);
  Overview ov(hwnd);
  RECT first;
  GetWindowRect(hwnd, &first);
  MINMAXINFO limits{};
  SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, first.right - first.left);
  EXPECT_EQ(limits.ptMinTrackSize.y, first.bottom - first.top);
  EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_THICKFRAME);
  // The TCP/IP sub-page and its drop-down stay chosen when the window grows.
  ov.SelectTab(8);
  ov.SelectSubPage(8, 2);
  HWND adapters = FirstOfClass(ov.SubPage(8, 2), "ComboBox");
  ASSERT_NE(adapters, nullptr);
  const int chosen = static_cast<int>(SendMessageA(adapters, CB_GETCOUNT, 0, 0)) - 1;
  if (chosen > 0) SelectItem(hwnd, adapters, chosen);
  HWND list = FirstOfClass(ov.SubPage(8, 2), WC_LISTVIEWA);
  ASSERT_NE(list, nullptr);
  RECT before;
  GetWindowRect(list, &before);
  SetWindowPos(hwnd, nullptr, first.left, first.top, first.right - first.left + 240, first.bottom - first.top + 160,
               SWP_NOZORDER);
  Pause(300);
  ExpectPageFills(hwnd, ov.Page(8), "network, grown");
  EXPECT_EQ(TabCtrl_GetCurSel(GetDlgItem(ov.Page(8), kSubPages)), 2);
  HWND grownCombo = FirstOfClass(ov.SubPage(8, 2), "ComboBox");
  ASSERT_NE(grownCombo, nullptr);
  if (chosen > 0) {
    EXPECT_EQ(SendMessageA(grownCombo, CB_GETCURSEL, 0, 0), chosen);
  }
  HWND grownList = FirstOfClass(ov.SubPage(8, 2), WC_LISTVIEWA);
  ASSERT_NE(grownList, nullptr);
  RECT after;
  GetWindowRect(grownList, &after);
  EXPECT_EQ((after.right - after.left) - (before.right - before.left), 240);
  EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
  Screenshot("overview-network-grown");
  // Another page shown after the change is laid out for the new size too.
  ov.SelectTab(17);
  ExpectPageFills(hwnd, ov.Page(17), "software, grown");
  // Maximized and back.
  ShowWindow(hwnd, SW_MAXIMIZE);
  Pause(300);
  EXPECT_TRUE(IsZoomed(hwnd));
  ExpectPageFills(hwnd, ov.Page(17), "software, maximized");
  Screenshot("overview-software-maximized");
  ShowWindow(hwnd, SW_RESTORE);
  Pause(300);
  ExpectPageFills(hwnd, ov.Page(17), "software, restored");
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_TRUE(host.Finished());
}

TEST_F(OverviewWindow, PagesListsAndTheCaptionShowImages) {
  Host host;
  host.Start();
  HWND hwnd = FindOverview();
  ASSERT_NE(hwnd, nullptr);
  Overview ov(hwnd);
  EXPECT_NE(SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0), 0) << "the caption's icon";
  HWND tabs = GetDlgItem(hwnd, kPages);
  HIMAGELIST images = TabCtrl_GetImageList(tabs);
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(images), kImageCount);
  for (int tab = 0; tab < ov.TabCount(); ++tab) {
    TCITEMA item{};
    item.mask = TCIF_IMAGE;
    TabCtrl_GetItem(tabs, tab, &item);
    EXPECT_GE(item.iImage, 0) << ov.TabCaption(tab);
  }
  // The media devices and the network adapters: lists with images and without headers; the
  // network page's MAC and IP addresses in two lists of their own.
  ov.SelectTab(7);
  HWND media = FirstOfClass(ov.Page(7), WC_LISTVIEWA);
  ASSERT_NE(media, nullptr);
  EXPECT_TRUE(GetWindowLongA(media, GWL_STYLE) & LVS_NOCOLUMNHEADER);
  EXPECT_NE(ListView_GetImageList(media, LVSIL_SMALL), nullptr);
  ov.SelectTab(8);
  std::vector<HWND> lists;
  for (HWND c = GetWindow(ov.SubPage(8, 0), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (ClassOf(c) == WC_LISTVIEWA) lists.push_back(c);
  ASSERT_EQ(lists.size(), 3u) << AllTexts(ov.SubPage(8, 0));
  for (HWND l : lists) {
    EXPECT_TRUE(GetWindowLongA(l, GWL_STYLE) & LVS_NOCOLUMNHEADER);
    EXPECT_EQ(ColumnCount(l), 1);
  }
  EXPECT_NE(ListView_GetImageList(lists[0], LVSIL_SMALL), nullptr) << "physical and virtual adapters";
  const std::string texts = AllTexts(ov.SubPage(8, 0));
  EXPECT_NE(texts.find(" MAC Format"), std::string::npos) << texts;
  EXPECT_NE(texts.find(" IP Format"), std::string::npos) << texts;
  // The start-up page's sub-pages show images on their tabs.
  ov.SelectTab(16);
  HWND sub = GetDlgItem(ov.Page(16), kSubPages);
  ASSERT_NE(sub, nullptr);
  EXPECT_NE(TabCtrl_GetImageList(sub), nullptr);
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_TRUE(host.Finished());
}

// ---------------------------------------------------------------------------------------------
// The hint the window's hint window holds for a control.
std::string HintOf(HWND overview, HWND parent, HWND control) {
  HWND tips = nullptr;
  for (HWND w = FindWindowExA(nullptr, nullptr, "tooltips_class32", nullptr); w && !tips;
       w = FindWindowExA(nullptr, w, "tooltips_class32", nullptr))
    if (GetWindow(w, GW_OWNER) == overview) tips = w;
  if (!tips) return "<no hint window>";
  char text[1024] = {};
  TOOLINFOA tip{};
  tip.cbSize = TTTOOLINFOA_V1_SIZE;
  tip.hwnd = parent;
  tip.uId = reinterpret_cast<UINT_PTR>(control);
  tip.lpszText = text;
  SendMessageA(tips, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&tip));
  return text;
}

// The value boxes of a container and its shown sub-pages: a box narrower than its value shows it
// whole in a hint; a box of several lines that cannot show them all scrolls.
void ExpectTextsReadable(HWND overview, HWND container, const std::string& what) {
  for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) == "HxlContainer" && IsWindowVisible(c)) ExpectTextsReadable(overview, c, what);
    if (lstrcmpiA(ClassOf(c).c_str(), "Edit") != 0 || !IsWindowVisible(c)) continue;
    const std::string text = TextOf(c);
    RECT client;
    GetClientRect(c, &client);
    const LONG style = GetWindowLongA(c, GWL_STYLE);
    if (style & ES_MULTILINE) {
      HDC dc = GetDC(c);
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(c, WM_GETFONT, 0, 0)));
      TEXTMETRICA metrics{};
      GetTextMetricsA(dc, &metrics);
      SelectObject(dc, old);
      ReleaseDC(c, dc);
      const int lines = static_cast<int>(SendMessageA(c, EM_GETLINECOUNT, 0, 0));
      if (lines * metrics.tmHeight > client.bottom) {
        EXPECT_TRUE(style & WS_VSCROLL) << what << ": " << text;
      }
    } else if (TextWidthIn(c, text) + 8 > client.right) {
      EXPECT_EQ(HintOf(overview, container, c), text) << what;
    }
  }
}

// Shows each sub-page of a container in turn (nested ones too) and checks its value boxes.
void ExpectSubPagesReadable(HWND overview, HWND container, const std::string& what) {
  HWND tabs = GetDlgItem(container, kSubPages);
  if (!tabs) {
    ExpectTextsReadable(overview, container, what);
    return;
  }
  for (int sub = 0; sub < TabCtrl_GetItemCount(tabs); ++sub) {
    SendMessageA(tabs, TCM_SETCURSEL, sub, 0);
    NMHDR hdr{tabs, static_cast<UINT_PTR>(kSubPages), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageA(container, WM_NOTIFY, kSubPages, reinterpret_cast<LPARAM>(&hdr));
    HWND page = GetDlgItem(container, kSubPageBase + sub);
    if (page) ExpectSubPagesReadable(overview, page, what + " /" + TabText(tabs, sub));
  }
  ExpectTextsReadable(overview, container, what);
}

TEST_F(OverviewWindow, EveryValueBoxShowsItsValueWhole) {
  Host host;
  host.Start();
  HWND hwnd = FindOverview();
  ASSERT_NE(hwnd, nullptr);
  Overview ov(hwnd);
  for (int tab = 0; tab < ov.TabCount(); ++tab) {
    ov.SelectTab(tab);
    ExpectSubPagesReadable(hwnd, ov.Page(tab), ov.TabCaption(tab));
  }
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_TRUE(host.Finished());
}

}  // namespace
