// The system routines against the real (Wine) system and fixture values in the test registry.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Qorvex_Handles.h"
#include "Qorvex_Native.h"
#include "Qorvex_Registry.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"
#include "WinTestMain.h"

using namespace hxl;

namespace {

const char kTestKey[] = "Software\\HexlumeTests\\Routines";

class RegistryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.Put(), nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    key_.Reset();
    RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
  }
  void Set(const char* name, DWORD type, const void* data, size_t size) {
    ASSERT_EQ(RegSetValueExA(key_.Get(), name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
              ERROR_SUCCESS);
  }
  std::string Read(const char* name, bool textMode = false) {
    return ReadRegistryValueAsText(HKEY_CURRENT_USER, kTestKey, name, textMode);
  }
  RegKey key_;
};

TEST_F(RegistryFixture, ReadRegistryValueAsTextByType) {
  Set("sz", REG_SZ, "hello", 6);
  const char expand[] = "%SystemRoot%\\x";
  Set("expand", REG_EXPAND_SZ, expand, sizeof expand);
  const DWORD dword = 0xFFFFFFFE;
  Set("dword", REG_DWORD, &dword, 4);
  const unsigned char big[] = {0, 0, 1, 0};
  Set("big", REG_DWORD_BIG_ENDIAN, big, 4);
  Set("multi", REG_MULTI_SZ, "a\0b\0\0", 5);
  Set("emptymulti", REG_MULTI_SZ, "\0", 1);
  const unsigned char bin[] = {0x01, 0xA0, 0xFF};
  Set("binary", REG_BINARY, bin, 3);
  std::string large(5000, '\x5A');  // longer than any fixed buffer
  Set("large", REG_BINARY, large.data(), large.size());

  char root[MAX_PATH] = {0};
  ASSERT_GT(GetEnvironmentVariableA("SystemRoot", root, MAX_PATH), 0u);
  EXPECT_EQ(Read("sz"), "hello");
  EXPECT_EQ(Read("expand"), std::string(root) + "\\x");
  EXPECT_EQ(Read("dword"), "-2");
  EXPECT_EQ(Read("big"), "256");
  EXPECT_EQ(Read("multi"), "a\r\nb\r\n");
  EXPECT_EQ(Read("emptymulti"), "\r\n");
  EXPECT_EQ(Read("binary"), "01 A0 FF");
  const std::string hex = Read("large");
  EXPECT_EQ(hex.size(), 5000u * 3 - 1);
  EXPECT_EQ(hex.substr(0, 6), "5A 5A ");
  EXPECT_EQ(Read("missing"), "");
  EXPECT_EQ(ReadRegistryValueAsText(HKEY_CURRENT_USER, "Software\\HexlumeTests\\Nowhere", "sz", false), "");
  // A leading backslash names the same key.
  EXPECT_EQ(ReadRegistryValueAsText(HKEY_CURRENT_USER, std::string("\\") + kTestKey, "sz", false), "hello");
}

TEST_F(RegistryFixture, RegistryReaderTypeErrors) {
  const DWORD dword = 7;
  Set("dword", REG_DWORD, &dword, 4);
  Set("sz", REG_SZ, "text", 5);
  TRegistry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKeyReadOnly(kTestKey));
  EXPECT_EQ(reg.ReadString("sz"), "text");
  EXPECT_EQ(reg.ReadString("missing"), "");
  EXPECT_THROW(reg.ReadString("dword"), ERegistryError);
  EXPECT_EQ(reg.ReadInteger("dword"), 7);
  EXPECT_THROW(reg.ReadInteger("sz"), ERegistryError);
  EXPECT_THROW(reg.ReadInteger("missing"), ERegistryError);
  EXPECT_TRUE(reg.ValueExists("sz"));
  EXPECT_FALSE(reg.ValueExists("missing"));
  EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\HexlumeTests\\Nowhere"));
}

TEST(Routines, VersionGlobalsMatchTheSystem) {
  OSVERSIONINFOA vi = {};
  vi.dwOSVersionInfoSize = sizeof vi;
  ASSERT_TRUE(GetVersionExA(&vi));
  EXPECT_EQ(OSMajorVersion, vi.dwMajorVersion);
  EXPECT_EQ(OSMinorVersion, vi.dwMinorVersion);
  EXPECT_EQ(OSBuildNumber, vi.dwBuildNumber);
  std::string csd;
  EXPECT_EQ(DetectWindowsVersion(csd), OSVersionKind);
  EXPECT_EQ(OSName, OSNameOf(OSVersionKind, OSCSDVersion));
  EXPECT_EQ(SystemLanguageID, GetSystemDefaultLangID());
}

// Run by tests/wine/versions.sh under each Windows version the prefix can answer as.
TEST(UnderVersion, Globals) {
  const char* want = std::getenv("HXL_EXPECT_VERSION");
  if (!want) GTEST_SKIP() << "run by tests/wine/versions.sh";
  const struct {
    const char* wine;
    TWindowsVersion kind;
    const char* family;
    const char* name;
    uint32_t major, minor;
    bool nt;
  } cases[] = {
      {"nt40", wvWinNT4, "Windows NT", "Windows NT 4.x Service Pack 6a", 4, 0, true},
      {"win2k", wvWin2000, "Windows 2000", "Windows 2000 Service Pack 4", 5, 0, true},
      {"winxp", wvWinXP, "Windows XP", "Windows XP Service Pack 3", 5, 1, true},
      {"win2003", wvWin2003, "Windows 2003 Server", "Windows Server 2003 Service Pack 2", 5, 2, true},
      {"win95", wvWin95, "Windows 95", "Windows 95", 4, 0, false},
      {"win98", wvWin98SE, "Windows 98", "Windows 98 Second Edition", 4, 10, false},
      {"winme", wvWinME, "Windows Millenium Edition", "Windows Millenium Edition", 4, 90, false},
  };
  for (const auto& c : cases) {
    if (std::strcmp(c.wine, want) != 0) continue;
    EXPECT_EQ(OSVersionKind, c.kind);
    EXPECT_EQ(OSFamilyName, c.family);
    EXPECT_EQ(OSName, c.name);
    EXPECT_EQ(OSMajorVersion, c.major);
    EXPECT_EQ(OSMinorVersion, c.minor);
    EXPECT_EQ(IsNT, c.nt);
    EXPECT_EQ(IsNT4, c.kind == wvWinNT4);
    EXPECT_EQ(IsNT5, c.kind == wvWin2000 || c.kind == wvWinXP || c.kind == wvWin2003);
    EXPECT_EQ(ClassKey, c.nt ? "SYSTEM\\CurrentControlSet\\Control\\Class" : "SYSTEM\\CurrentControlSet\\Services\\Class");
    if (!c.nt) {
      EXPECT_EQ(OSBuildNumber >> 16, c.major << 8 | c.minor);  // the 95 family's build double word
    }
    EXPECT_EQ(InitNativeAPI(), c.nt);  // the native table is bound on NT only
    return;
  }
  FAIL() << "unknown version " << want;
}

// The report written under that version carries its name and numbers in the header.
TEST(UnderVersion, ReportHeader) {
  const char* report = std::getenv("HXL_VERSION_REPORT");
  if (!report) GTEST_SKIP() << "run by tests/wine/versions.sh";
  const std::string bytes = hxltest::ReadFileBytes(report);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(bytes, doc, error)) << error;
  const pugi::xml_node root = doc.child("classes");
  EXPECT_EQ(root.attribute("os").value(), OSName + " (" + std::to_string(OSMajorVersion) + "." +
                                              std::to_string(OSMinorVersion) + "." + std::to_string(OSBuildNumber) +
                                              ")");
  EXPECT_FALSE(OSName.empty());
  EXPECT_EQ(root.attribute("machine").value(), MachineName);
}

TEST(Routines, MachineAndUserNames) {
  char name[MAX_COMPUTERNAME_LENGTH + 2] = {0};
  DWORD size = sizeof name;
  ASSERT_TRUE(GetComputerNameA(name, &size));
  const std::string reg = ReadRegistryValueAsText(
      HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName", "ComputerName", false);
  EXPECT_EQ(QueryMachineName(), reg.empty() ? std::string(name) : reg);
  EXPECT_EQ(MachineName, UpperCase(QueryMachineName()));
  char user[256] = {0};
  DWORD userSize = sizeof user;
  ASSERT_TRUE(GetUserNameA(user, &userSize));
  EXPECT_EQ(QueryUserName(), user);
}

TEST(Routines, Folders) {
  const std::string windows = GetWindowsFolder(), system = GetSystemFolder();
  ASSERT_FALSE(windows.empty());
  ASSERT_FALSE(system.empty());
  EXPECT_EQ(GetSystemSearchPath(), windows + ";" + system + ";");
  const std::wstring special = GetSpecialFolder(nullptr, CSIDL_WINDOWS);
  EXPECT_EQ(lstrcmpiW(special.c_str(), std::wstring(windows.begin(), windows.end()).c_str()), 0);
  EXPECT_EQ(GetSpecialFolder(nullptr, 0x7777), L"");  // no such folder
}

// The shell's own walk to a special folder and back to its path; "" where it has none.
std::wstring ShellWalk(int folderId) {
  LPITEMIDLIST pidl = nullptr;
  std::wstring walked;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, folderId, &pidl)) && pidl) {
    wchar_t path[MAX_PATH + 1] = {};
    if (SHGetPathFromIDListW(pidl, path)) walked = path;
    CoTaskMemFree(pidl);
  }
  return walked;
}

// Every special folder reads as the shell's walk names it, whether it was named from the disk or
// walked; only a closing backslash the walk gives one folder on some systems is left out.
// Asked together first, the folders share the searches of the parts their paths have in common;
// asked one by one afterwards, they are read from what was kept.
TEST(Routines, SpecialFoldersAsTheShellNamesThem) {
  std::vector<int> ids;
  for (int id = 0; id < 0x40; ++id) ids.push_back(id);
  const std::vector<std::wstring> together = GetSpecialFolders(nullptr, ids);
  ASSERT_EQ(together.size(), ids.size());
  for (int id : ids) {
    std::wstring walked = ShellWalk(id);
    if (walked.size() > 3 && walked.back() == L'\\') walked.pop_back();
    EXPECT_EQ(together[static_cast<size_t>(id)], walked) << id;
    EXPECT_EQ(GetSpecialFolder(nullptr, id), walked) << id;
  }
}

// A special folder's path is kept between calls only while the shell's answer for it stays the
// same: a folder the user moves, then removes, is looked for again each time.
TEST(Routines, SpecialFolderMovedAndRemoved) {
  const int templates = CSIDL_TEMPLATES;
  const std::wstring before = GetSpecialFolder(nullptr, templates);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(GetSpecialFolder(nullptr, templates), before);
  const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  RegKey folders;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, folders.Put()), ERROR_SUCCESS);
  DWORD type = 0;
  std::vector<unsigned char> old;
  const bool hadValue = QueryValue(folders.Get(), "Templates", type, old);
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string moved = std::string(temp) + "HexlumeTemplates" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryA(moved.c_str(), nullptr));
  // Registered in another case than the disk's: the folder is named as the disk spells it.
  std::string registered = moved;
  CharLowerA(&registered[0]);
  RegSetValueExA(folders.Get(), "Templates", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(registered.c_str()),
                 static_cast<DWORD>(registered.size() + 1));
  const std::wstring there = GetSpecialFolder(nullptr, templates);
  const std::wstring walkedThere = ShellWalk(templates);
  RemoveDirectoryA(moved.c_str());
  const std::wstring gone = GetSpecialFolder(nullptr, templates);
  if (hadValue)
    RegSetValueExA(folders.Get(), "Templates", 0, type, old.data(), static_cast<DWORD>(old.size()));
  else
    RegDeleteValueA(folders.Get(), "Templates");
  EXPECT_EQ(lstrcmpiW(there.c_str(), std::wstring(moved.begin(), moved.end()).c_str()), 0) << WideToAnsi(there);
  EXPECT_EQ(there, walkedThere);
  EXPECT_NE(lstrcmpiW(gone.c_str(), there.c_str()), 0) << WideToAnsi(gone);
  EXPECT_EQ(GetSpecialFolder(nullptr, templates), before);
}

TEST(Routines, ReadEnvironment) {
  ASSERT_TRUE(SetEnvironmentVariableA("HXL_TEST_VARIABLE", "some value"));
  // A large environment is read whole (the last variable set sits beyond the first 4,096 characters).
  ASSERT_TRUE(SetEnvironmentVariableA("HXL_TEST_LARGE", std::string(5000, 'L').c_str()));
  ASSERT_TRUE(SetEnvironmentVariableA("ZZ_HXL_TEST_LAST", "end"));
  TStringList env;
  env.Add("stale");
  ReadEnvironment(env);
  bool found = false, foundLast = false;
  for (const auto& line : env) {
    EXPECT_NE(line, "stale");
    EXPECT_FALSE(line.empty());
    if (line == "HXL_TEST_VARIABLE=some value") found = true;
    if (line == "ZZ_HXL_TEST_LAST=end") foundLast = true;
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(foundLast);
  SetEnvironmentVariableA("HXL_TEST_LARGE", nullptr);
  SetEnvironmentVariableA("ZZ_HXL_TEST_LAST", nullptr);
  EXPECT_EQ(ExpandEnvVars("%HXL_TEST_VARIABLE%!"), "some value!");
  SetEnvironmentVariableA("HXL_TEST_VARIABLE", nullptr);
}

TEST(Routines, ExtractFileFromCommand) {
  hxltest::TempFolder dir;
  const std::string program = dir.File("my app.exe");
  ASSERT_TRUE(hxltest::WriteBytes(program, "MZ"));
  ASSERT_TRUE(SetEnvironmentVariableA("HXL_TEST_DIR", dir.Path().c_str()));
  EXPECT_EQ(ExtractFileFromCommand("\"" + program + "\" -nohome %1"), program);
  EXPECT_EQ(ExtractFileFromCommand(program + " /x"), program);
  EXPECT_EQ(ExtractFileFromCommand("\"%HXL_TEST_DIR%\\my app.exe\" /y"), program);
  // A quoted path with nothing after it loses its closing quote first, and then nothing matches.
  EXPECT_EQ(ExtractFileFromCommand("\"" + program + "\""), "");
  EXPECT_EQ(ExtractFileFromCommand(dir.File("missing.exe") + " x"), "");
  EXPECT_EQ(ExtractFileFromCommand(""), "");
  SetEnvironmentVariableA("HXL_TEST_DIR", nullptr);
}

TEST(Routines, DefaultBrowserAndMail) {
  // Fixture commands in the classes root; the previous values are put back afterwards.
  hxltest::TempFolder dir;
  const std::string browser = dir.File("browser.exe"), mail = dir.File("mail.exe");
  ASSERT_TRUE(hxltest::WriteBytes(browser, "MZ"));
  ASSERT_TRUE(hxltest::WriteBytes(mail, "MZ"));
  const struct {
    const char* key;
    std::string command;
    std::string (*read)();
    std::string want;
  } cases[] = {{"htmlfile\\shell\\open\\command", "\"" + browser + "\" -nohome", GetDefaultBrowser, browser},
               {"mailto\\shell\\open\\command", "\"" + mail + "\" /mailurl:%1", GetDefaultMailClient, mail}};
  for (const auto& c : cases) {
    RegKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, c.key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Put(), nullptr),
              ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<unsigned char> old;
    const bool had = QueryValue(key.Get(), "", type, old);
    RegSetValueExA(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.command.c_str()),
                   static_cast<DWORD>(c.command.size() + 1));
    EXPECT_EQ(c.read(), c.want);
    if (had)
      RegSetValueExA(key.Get(), nullptr, 0, type, old.data(), static_cast<DWORD>(old.size()));
    else
      RegDeleteValueA(key.Get(), nullptr);
  }
}

TEST(Routines, ReadFileVersionInfo) {
  TVersionInfo info;
  const std::string kernel = GetSystemFolder() + "\\kernel32.dll";
  ASSERT_TRUE(ReadFileVersionInfo(kernel, info));
  EXPECT_EQ(info.FileName, kernel);
  EXPECT_GT(info.Major, 0);
  EXPECT_EQ(info.Version, std::to_string(info.Major) + "." + std::to_string(info.Minor) + "." +
                              std::to_string(info.Release) + "." + std::to_string(info.Build));

  TVersionInfo untouched;
  untouched.Description = "keep";
  EXPECT_FALSE(ReadFileVersionInfo("", untouched));
  EXPECT_TRUE(untouched.FileName.empty());
  hxltest::TempFolder dir;
  const std::string plain = dir.File("plain.txt");
  ASSERT_TRUE(hxltest::WriteBytes(plain, "no resources"));
  EXPECT_FALSE(ReadFileVersionInfo(plain, untouched));
  EXPECT_EQ(untouched.Description, "keep");

  // Read again, the same file gives the same record; a file replaced under the same name gives
  // the new file's version, and one removed gives none.
  TVersionInfo again;
  ASSERT_TRUE(ReadFileVersionInfo(kernel, again));
  EXPECT_EQ(again.Version, info.Version);
  EXPECT_EQ(again.Description, info.Description);
  const std::string copy = dir.File("copy.dll"), other = GetSystemFolder() + "\\comctl32.dll";
  TVersionInfo want;
  ASSERT_TRUE(ReadFileVersionInfo(other, want));
  ASSERT_NE(want.Version + want.Description, info.Version + info.Description) << "two files alike";
  ASSERT_TRUE(CopyFileA(kernel.c_str(), copy.c_str(), FALSE));
  TVersionInfo first, replaced, removed;
  ASSERT_TRUE(ReadFileVersionInfo(copy, first));
  EXPECT_EQ(first.Version + first.Description, info.Version + info.Description);
  ASSERT_TRUE(CopyFileA(other.c_str(), copy.c_str(), FALSE));
  ASSERT_TRUE(ReadFileVersionInfo(copy, replaced));
  EXPECT_EQ(replaced.Version + replaced.Description, want.Version + want.Description);
  ASSERT_TRUE(DeleteFileA(copy.c_str()));
  EXPECT_FALSE(ReadFileVersionInfo(copy, removed));
  EXPECT_TRUE(removed.Version.empty());
}

TEST(Routines, NativeTableOnNT) {
  if (!IsNT) GTEST_SKIP() << "the 95 family has no native table";
  ASSERT_TRUE(InitNativeAPI());
  EXPECT_NE(NativeAPI.Module, nullptr);
  EXPECT_NE(NativeAPI.NtQuerySystemInformation, nullptr);
  EXPECT_NE(NativeAPI.NtClose, nullptr);
  EXPECT_TRUE(InitNativeAPI());  // binding again is harmless
}

}  // namespace
