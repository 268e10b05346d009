// The startup collector under Wine: every source filled by the test (run keys of both roots,
// the session manager and logon values, the user's Load value, real shortcut files made with the
// shell's link object in both startup folders, the run, load and shell lines of the two
// initialisation files), then gathered and found in the report. Also the shell-link reader on
// threads that initialised the component library in either apartment model.
//
// The fixture tests write the registry, the startup folders and the initialisation files and run
// only when HXL_STARTUP_FIXTURES is set: tests/wine/startup.sh runs them in a prefix of their own.
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlguid.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HXL_Startup.h"
#include "HXL_Thread.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"
#include "WinTestMain.h"
#include "pugixml.hpp"

using namespace hxl;

namespace {

const char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char kRunOnceEx[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
const char kRunServices[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";
const char kRunServicesOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce";
const char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kWinlogon[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
const char kWindows[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

void SetValue(HKEY root, const std::string& key, const std::string& name, DWORD type, const std::string& data) {
  RegKey k;
  ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.Put(), nullptr),
            ERROR_SUCCESS)
      << key;
  ASSERT_EQ(RegSetValueExA(k.Get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS)
      << key << " " << name;
}
void SetText(HKEY root, const std::string& key, const std::string& name, const std::string& text) {
  SetValue(root, key, name, REG_SZ, text + std::string(1, '\0'));
}

std::string SpecialFolder(int id) {
  char path[MAX_PATH] = {0};
  return SHGetSpecialFolderPathA(nullptr, path, id, TRUE) ? path : "";
}

// Saves a shortcut with the shell's own link object.
bool MakeShortcut(const std::string& file, const std::string& target, const std::string& arguments) {
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return false;
  link->SetPath(target.c_str());
  link->SetArguments(arguments.c_str());
  IPersistFile* persist = nullptr;
  bool ok = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)));
  if (ok) {
    std::wstring wide(file.begin(), file.end());
    ok = SUCCEEDED(persist->Save(wide.c_str(), TRUE));
    persist->Release();
  }
  link->Release();
  return ok;
}

std::string ReadAll(const std::string& path) { return hxltest::ReadFileBytes(path); }

// Text the XML parser gives (UTF-8) in the system's ANSI code page.
std::string Utf8ToAnsi(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (n <= 0) return std::string();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], n);
  return WideToAnsi(wide.c_str(), wide.size());
}

// The entries of one source as "name=command".
std::vector<std::string> Entries(const TStartup& s, TStartupSource source) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < s.GetEntryCount(source); ++i)
    r.push_back(s.GetEntryName(source, i) + "=" + s.GetEntryCommand(source, i));
  return r;
}
bool Has(const std::vector<std::string>& list, const std::string& item) {
  for (const std::string& s : list)
    if (s == item) return true;
  return false;
}

class StartupFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::getenv("HXL_STARTUP_FIXTURES")) return;
    CoInitialize(nullptr);
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      const char* tag = root == HKEY_CURRENT_USER ? "user" : "machine";
      SetText(root, kRun, std::string("HXL ") + tag + " run", std::string("C:\\Tools\\") + tag + ".exe /min");
      SetText(root, kRunOnce, std::string("HXL ") + tag + " once", std::string(tag) + "once.exe");
      SetText(root, kRunServices, std::string("HXL ") + tag + " service", std::string(tag) + "svc.exe");
      SetText(root, kRunServicesOnce, std::string("HXL ") + tag + " service once", std::string(tag) + "svc1.exe");
      SetText(root, std::string(kRunOnceEx) + "\\000", "HXL " + std::string(tag) + " group",
              "||C:\\hxl\\setup.dll|Install|quiet|more");
      SetText(root, std::string(kRunOnceEx) + (root == HKEY_CURRENT_USER ? "\\depend" : "\\DEPEND"), "HXL dependency",
              "must not be listed");
    }
    // Values that are no commands: a number and an over-long text; the walk goes on after them.
    SetValue(HKEY_CURRENT_USER, kRun, "HXL number", REG_DWORD, std::string("\x07\0\0\0", 4));
    SetText(HKEY_CURRENT_USER, kRun, "HXL long", std::string(40000, 'L'));
    SetText(HKEY_CURRENT_USER, kRun, "HXL after", "after.exe");

    SetText(HKEY_LOCAL_MACHINE, kWinlogon, "UserInit", "");
    SetText(HKEY_LOCAL_MACHINE, kWinlogon, "Shell", "C:\\Program Files\\HXL Shell\\shell.exe /hxl");
    SetText(HKEY_CURRENT_USER, kWindows, "Load", "hxlload.exe");
    SetBootExecute(std::string("autocheck autochk *\0hxlboot.exe /scan\0\0", 39));

    // Shortcuts: one with arguments to a file that exists, one to a file that no longer does, one
    // that is no shortcut at all, an empty one, a cut one, a hidden one; one in the common folder.
    const std::string user = SpecialFolder(CSIDL_STARTUP), common = SpecialFolder(CSIDL_COMMON_STARTUP);
    CreateDirectoryA(user.c_str(), nullptr);
    CreateDirectoryA(common.c_str(), nullptr);
    const std::string windows = GetWindowsFolder();
    const std::string gone = windows + "\\hxl-gone.exe";
    hxltest::WriteBytes(gone, "MZ");
    EXPECT_TRUE(MakeShortcut(user + "\\HXL Notepad.lnk", windows + "\\notepad.exe", "/hxl readme.txt"));
    EXPECT_TRUE(MakeShortcut(user + "\\HXL Gone.lnk", gone, ""));
    DeleteFileA(gone.c_str());
    hxltest::WriteBytes(user + "\\HXL Text.lnk", "this is not a shortcut\r\n");
    hxltest::WriteBytes(user + "\\HXL Empty.lnk", "");
    const std::string whole = ReadAll(user + "\\HXL Notepad.lnk");
    hxltest::WriteBytes(user + "\\HXL Cut.lnk", whole.substr(0, whole.size() / 3));
    EXPECT_TRUE(MakeShortcut(user + "\\HXL Hidden.lnk", windows + "\\notepad.exe", ""));
    SetFileAttributesA((user + "\\HXL Hidden.lnk").c_str(), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(MakeShortcut(common + "\\HXL Common.lnk", windows + "\\regedit.exe", ""));

    // WIN.INI's "windows" section lives in the current user's registry on the NT family (the
    // profile functions read it there); SYSTEM.INI is a file, here with a blank value, binary bytes
    // and no line end after its last line.
    SetText(HKEY_CURRENT_USER, kWindows, "run", "C:\\Program Files\\HXL\\a.exe hxlb.exe");
    systemIni_ = ReadAll(windows + "\\system.ini");
    hxltest::WriteBytes(windows + "\\system.ini",
                        "[other]\r\nrun=notlisted.exe\r\n[boot]\r\nshell=Explorer.exe /hxl\r\n"
                        "drivers=mmsystem.dll\r\nload=   \r\nLoad=hxl\x01\x7f\xfe.exe\r\nrun=hxlsys.exe");
  }
  static void TearDownTestSuite() {
    if (!std::getenv("HXL_STARTUP_FIXTURES")) return;
    const std::string windows = GetWindowsFolder();
    if (!systemIni_.empty()) hxltest::WriteBytes(windows + "\\system.ini", systemIni_);
    CoUninitialize();
  }
  void SetUp() override {
    if (!std::getenv("HXL_STARTUP_FIXTURES")) GTEST_SKIP() << "writes the registry: run by tests/wine/startup.sh";
  }
  static void SetBootExecute(const std::string& data) {
    SetValue(HKEY_LOCAL_MACHINE, kSessionManager, "BootExecute", REG_MULTI_SZ, data);
  }
  static std::string systemIni_;
};
std::string StartupFixture::systemIni_;

}  // namespace

TEST_F(StartupFixture, EverySourceHoldsItsEntries) {
  TStartup s;
  s.GetInfo();
  for (TStartupSource src : {ssHKCURun, ssHKLMRun}) {
    const char* tag = src == ssHKCURun ? "user" : "machine";
    EXPECT_TRUE(Has(Entries(s, src), std::string("HXL ") + tag + " run=C:\\Tools\\" + tag + ".exe /min")) << tag;
  }
  EXPECT_TRUE(Has(Entries(s, ssHKCURunOnce), "HXL user once=useronce.exe"));
  EXPECT_TRUE(Has(Entries(s, ssHKLMRunOnce), "HXL machine once=machineonce.exe"));
  EXPECT_TRUE(Has(Entries(s, ssHKCURunServices), "HXL user service=usersvc.exe"));
  EXPECT_TRUE(Has(Entries(s, ssHKLMRunServices), "HXL machine service=machinesvc.exe"));
  EXPECT_TRUE(Has(Entries(s, ssHKCURunServicesOnce), "HXL user service once=usersvc1.exe"));
  EXPECT_TRUE(Has(Entries(s, ssHKLMRunServicesOnce), "HXL machine service once=machinesvc1.exe"));
  // RunOnceEx: the group's command without "||" and with its first bar a blank; the dependency
  // list (in either letter case) is not a group.
  for (TStartupSource src : {ssHKCURunOnceEx, ssHKLMRunOnceEx}) {
    const char* tag = src == ssHKCURunOnceEx ? "user" : "machine";
    EXPECT_EQ(Entries(s, src),
              (std::vector<std::string>{std::string("HXL ") + tag + " group=C:\\hxl\\setup.dll Install|quiet|more"}));
  }
  EXPECT_EQ(Entries(s, ssHKLMSessionManager),
            (std::vector<std::string>{"BootExecute=autocheck autochk *", "BootExecute=hxlboot.exe /scan"}));
  EXPECT_EQ(Entries(s, ssHKLMWinLogon),
            (std::vector<std::string>{"UserInit=", "Shell=C:\\Program Files\\HXL Shell\\shell.exe /hxl"}));
  EXPECT_EQ(Entries(s, ssHKCULoad), (std::vector<std::string>{"Load=hxlload.exe"}));

  // Values that are no commands: the number has no command, the long text is cut, and the value
  // after them is still read.
  const std::vector<std::string> run = Entries(s, ssHKCURun);
  EXPECT_TRUE(Has(run, "HXL number="));
  EXPECT_TRUE(Has(run, "HXL long=" + std::string(kMaxStartupCommand, 'L')));
  EXPECT_TRUE(Has(run, "HXL after=after.exe"));

  const std::string windows = GetWindowsFolder();
  const std::vector<std::string> user = Entries(s, ssUserStartup);
  EXPECT_TRUE(Has(user, "HXL Notepad=" + windows + "\\notepad.exe /hxl readme.txt")) << ::testing::PrintToString(user);
  for (const char* broken : {"HXL Text= ", "HXL Empty= ", "HXL Cut= "}) EXPECT_TRUE(Has(user, broken)) << broken;
  bool goneListed = false, hiddenListed = false;
  for (const std::string& e : user) {
    goneListed |= e.rfind("HXL Gone=", 0) == 0;
    hiddenListed |= e.rfind("HXL Hidden=", 0) == 0;
  }
  EXPECT_TRUE(goneListed);
  for (const std::string& e : user)
    if (e.rfind("HXL Gone=", 0) == 0) std::printf("moved target: %s\n", e.c_str());
  EXPECT_FALSE(hiddenListed);
  EXPECT_TRUE(Has(Entries(s, ssCommonStartup), "HXL Common=" + windows + "\\regedit.exe "))
      << ::testing::PrintToString(Entries(s, ssCommonStartup));

  const std::vector<std::string> winIni = Entries(s, ssWinIni);
  for (const char* e : {"run=C:\\Program Files\\HXL\\a.exe", "run=hxlb.exe", "Load=hxlload.exe"})
    EXPECT_TRUE(Has(winIni, e)) << e << " in " << ::testing::PrintToString(winIni);
  EXPECT_EQ(Entries(s, ssSystemIni),
            (std::vector<std::string>{"shell=Explorer.exe /hxl", "Load=hxl\x01\x7f\xfe.exe", "run=hxlsys.exe"}));

  int32_t total = 0;
  for (int i = 0; i < kStartupSourceCount; ++i) total += s.GetEntryCount(static_cast<TStartupSource>(i));
  EXPECT_EQ(s.RunsCount(), total);
  EXPECT_EQ(s.GetEntryName(ssHKCULoad, 1), "");
  EXPECT_EQ(s.GetEntryCommand(ssHKCULoad, -1), "");
  EXPECT_EQ(s.GetEntryCount(static_cast<TStartupSource>(kStartupSourceCount)), 0);
}

TEST_F(StartupFixture, ReportFindsEachEntryInItsSection) {
  TStartup s;
  s.GetInfo();
  TStringList report;
  s.Report(report, true);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  const pugi::xml_node startup = doc.document_element().child("Startup");
  for (int i = 0; i < kStartupSourceCount; ++i) {
    const TStartupSource src = static_cast<TStartupSource>(i);
    const pugi::xml_node section = startup.find_child_by_attribute("section", "name", StartupSectionName(i));
    ASSERT_TRUE(section) << StartupSectionName(i);
    EXPECT_EQ(section.find_child_by_attribute("data", "name", "Count").text().as_int(-1), s.GetEntryCount(src));
    EXPECT_GT(s.GetEntryCount(src), 0) << "the test fills every source: " << StartupSectionName(i);
    pugi::xml_node data = section.child("data").next_sibling("data");
    for (int32_t k = 0; k < s.GetEntryCount(src); ++k, data = data.next_sibling("data")) {
      ASSERT_TRUE(data) << StartupSectionName(i) << " " << k;
      std::string command = s.GetEntryCommand(src, k);
      for (char& c : command)
        if (static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\n' && c != '\r') c = ' ';
      EXPECT_STREQ(data.attribute("name").value(), s.GetEntryName(src, k).c_str());
      // The parser drops text of blanks alone: the unreadable shortcut's line is checked below.
      EXPECT_EQ(Utf8ToAnsi(data.text().get()), Trim(command).empty() ? "" : command)
          << StartupSectionName(i) << " " << k;
    }
  }
  bool blankLine = false;
  for (const std::string& line : report) blankLine |= line == "<data name=\"HXL Text\" type=\"string\"> </data>";
  EXPECT_TRUE(blankLine) << "a shortcut that is none gives a single blank";
}

TEST_F(StartupFixture, BootExecuteEndsAtAnEmptyStringAndPassesOverABlankOne) {
  SetBootExecute(std::string("\0hxlboot.exe\0\0", 14));
  TStartup s;
  s.GetInfo();
  EXPECT_EQ(s.GetEntryCount(ssHKLMSessionManager), 0);
  SetBootExecute(std::string("  \0hxlboot.exe\0\0", 16));
  s.GetInfo();
  EXPECT_EQ(Entries(s, ssHKLMSessionManager), (std::vector<std::string>{"BootExecute=hxlboot.exe"}));
  SetBootExecute(std::string("autocheck autochk *\0hxlboot.exe /scan\0\0", 39));
}

// The link reader serves a thread in the single-threaded or the multithreaded apartment and one
// that has none, and leaves each thread's component library as it found it.
TEST_F(StartupFixture, ShellLinkReaderOnThreadsOfEveryApartmentModel) {
  const std::string link = SpecialFolder(CSIDL_STARTUP) + "\\HXL Notepad.lnk";
  const std::string expected = GetWindowsFolder() + "\\notepad.exe";
  for (int model : {-1, static_cast<int>(COINIT_APARTMENTTHREADED), static_cast<int>(COINIT_MULTITHREADED)}) {
    int32_t rc = -1;
    std::string target, arguments;
    HRESULT before = E_FAIL, after = E_FAIL;
    TThread t;
    ASSERT_TRUE(t.Start([&] {
      if (model >= 0) before = CoInitializeEx(nullptr, static_cast<DWORD>(model));
      rc = ResolveShellLink(link, target, arguments);
      // Still (or again) in the thread's own model: S_FALSE where the caller had initialised it,
      // S_OK where the reader left nothing behind.
      after = CoInitializeEx(nullptr, model >= 0 ? static_cast<DWORD>(model) : DWORD{COINIT_MULTITHREADED});
      if (SUCCEEDED(after)) CoUninitialize();
      if (model >= 0 && SUCCEEDED(before)) CoUninitialize();
    }));
    t.Join();
    EXPECT_EQ(rc, S_OK) << model;
    EXPECT_EQ(target, expected) << model;
    EXPECT_EQ(arguments, "/hxl readme.txt") << model;
    if (model >= 0) {
      EXPECT_EQ(before, S_OK) << model;
      EXPECT_EQ(after, S_FALSE) << model;
    } else {
      EXPECT_EQ(after, S_OK) << "the reader left the thread initialised";
    }
  }
}

TEST_F(StartupFixture, ShellLinkReaderFailsOnFilesThatAreNoShortcuts) {
  const std::string folder = SpecialFolder(CSIDL_STARTUP);
  for (const char* name : {"HXL Text.lnk", "HXL Empty.lnk", "HXL Cut.lnk", "HXL missing file.lnk"}) {
    std::string target = "stale", arguments = "stale";
    EXPECT_NE(ResolveShellLink(folder + "\\" + name, target, arguments), S_OK) << name;
    EXPECT_EQ(target, "") << name;
    EXPECT_EQ(arguments, "") << name;
  }
}
