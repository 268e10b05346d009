// The operating-system collector under Wine: what it gathers against what Wine itself answers,
// and, with fixture values written into the prefix's registry, the registration values, product
// key, DVD region, folders, hot fix, product type, proxy settings and connection type, and a
// wrongly typed value through the real library.
//
// Tests that write the registry run only when HXL_OS_FIXTURES is set: tests/wine/os.sh runs them
// in a prefix of their own, once per Windows version (a copy of this program per version).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "HXLC_Intf.h"
#include "HXL_Console.h"
#include "HXL_OS.h"
#include "Qorvex_Connection.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Registry.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"
#include "pugixml.hpp"

using namespace hxl;

namespace {

const char kNTKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const char kWindowsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kInternetKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet settings";
const char kQ246009Key[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";
const char kProductOptionsKey[] = "System\\CurrentControlSet\\Control\\ProductOptions";

bool FixturesEnabled() { return std::getenv("HXL_OS_FIXTURES") != nullptr; }

#define REQUIRE_FIXTURES()                                                                   \
  do {                                                                                       \
    if (!FixturesEnabled()) GTEST_SKIP() << "writes the registry: run by tests/wine/os.sh"; \
  } while (0)

// One registry value set for the length of a test and restored afterwards (deleted when it did
// not exist; a key this created is removed again).
class RegValueFixture {
 public:
  RegValueFixture(HKEY root, const std::string& key, const std::string& name) : root_(root), key_(key), name_(name) {
    RegKey k = OpenKeyRead(root, key);
    existedKey_ = static_cast<bool>(k);
    if (k) existed_ = QueryValue(k.Get(), name, type_, data_);
  }
  ~RegValueFixture() {
    RegKey k;
    if (RegOpenKeyExA(root_, key_.c_str(), 0, KEY_ALL_ACCESS, k.Put()) != ERROR_SUCCESS) return;
    if (existed_)
      RegSetValueExA(k.Get(), name_.c_str(), 0, type_, data_.data(), static_cast<DWORD>(data_.size()));
    else
      RegDeleteValueA(k.Get(), name_.c_str());
    k.Reset();
    if (!existedKey_) RegDeleteKeyA(root_, key_.c_str());
  }
  RegValueFixture(const RegValueFixture&) = delete;
  RegValueFixture& operator=(const RegValueFixture&) = delete;

  void Set(DWORD type, const void* data, size_t size) {
    RegKey k;
    ASSERT_EQ(RegCreateKeyExA(root_, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.Put(), nullptr),
              ERROR_SUCCESS)
        << key_;
    ASSERT_EQ(RegSetValueExA(k.Get(), name_.c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
              ERROR_SUCCESS)
        << name_;
  }
  void SetText(const std::string& text) { Set(REG_SZ, text.c_str(), text.size() + 1); }
  void SetDword(DWORD v) { Set(REG_DWORD, &v, sizeof v); }
  void SetBinary(const std::vector<unsigned char>& bytes) { Set(REG_BINARY, bytes.data(), bytes.size()); }
  void Delete() {
    RegKey k;
    if (RegOpenKeyExA(root_, key_.c_str(), 0, KEY_ALL_ACCESS, k.Put()) == ERROR_SUCCESS)
      RegDeleteValueA(k.Get(), name_.c_str());
  }

 private:
  HKEY root_;
  std::string key_, name_;
  bool existedKey_ = false, existed_ = false;
  DWORD type_ = 0;
  std::vector<unsigned char> data_;
};

std::string ReadText(HKEY root, const char* key, const char* name) {
  RegKey k = OpenKeyRead(root, key);
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!k || !QueryValue(k.Get(), name, type, data) || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string();
  return std::string(reinterpret_cast<const char*>(data.data()), strnlen(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::string ValueOf(const TStringList& lines, const std::string& name) {
  for (const std::string& l : lines)
    if (l.compare(0, name.size() + 1, name + "=") == 0) return l.substr(name.size() + 1);
  return "<missing " + name + ">";
}

// The report of one collector (standalone) parsed as XML.
void ParseStandalone(TCollector& c, pugi::xml_document& doc) {
  TStringList report;
  c.Report(report, true);
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error << "\n" << report.Text();
}

std::string DataValue(const pugi::xml_node& parent, const char* name) {
  return parent.find_child_by_attribute("data", "name", name).text().get();
}

std::vector<std::string> ElementNames(const pugi::xml_document& doc) {
  std::vector<std::string> names;
  for (const pugi::xml_node& n : doc.child("classes").children()) names.push_back(n.name());
  return names;
}

// The fixed key bytes of the native decoding test: VPVR6-B3YRK-7HB8W-QF786-FRJ3Q.
std::vector<unsigned char> FixtureDigitalProductId() {
  const unsigned char key[] = {0x3A, 0x91, 0x07, 0xC4, 0x5E, 0x12, 0xB8, 0x6D,
                               0x23, 0xF0, 0x4B, 0x99, 0x0E, 0x71, 0x03};
  std::vector<unsigned char> value(164, 0);
  value[0] = 164;
  std::memcpy(value.data() + 52, key, sizeof key);
  return value;
}

// A file beside the test program, named for this process (several copies run at once).
std::string ProgramFile(const char* name) {
  char path[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string p = path;
  return p.substr(0, p.rfind('\\') + 1) + std::to_string(GetCurrentProcessId()) + "_" + name;
}

class OSCollector : public ::testing::Test {
 protected:
  void SetUp() override { InitRoutines(); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// What Wine answers

TEST_F(OSCollector, VersionIsWhatTheSystemAnswers) {
  OSVERSIONINFOA vi;
  ZeroMemory(&vi, sizeof vi);
  vi.dwOSVersionInfoSize = sizeof vi;
  ASSERT_TRUE(GetVersionExA(&vi));
  TOperatingSystem os;
  os.GetInfo();
  EXPECT_EQ(os.MajorVersion(), static_cast<int32_t>(vi.dwMajorVersion));
  EXPECT_EQ(os.MinorVersion(), static_cast<int32_t>(vi.dwMinorVersion));
  EXPECT_EQ(os.BuildNumber(), static_cast<int32_t>(vi.dwBuildNumber & 0xFFFF));
  EXPECT_EQ(static_cast<DWORD>(os.Platform()), vi.dwPlatformId);
  EXPECT_EQ(os.CSD(), ServicePackText(vi.szCSDVersion, IsNT, Q246009Installed));
  EXPECT_EQ(IsNT, vi.dwPlatformId == VER_PLATFORM_WIN32_NT);
  // The version tests/wine/os.sh asked Wine for, as "major.minor.build".
  if (const char* expected = std::getenv("HXL_EXPECT_VERSION")) {
    EXPECT_EQ(std::to_string(os.MajorVersion()) + "." + std::to_string(os.MinorVersion()) + "." +
                  std::to_string(os.BuildNumber()),
              expected);
  }
  EXPECT_EQ(os.LanguageID(), Format("$%.4x", GetSystemDefaultLangID()));
  EXPECT_EQ(os.LanguageID().size(), 5u);
}

TEST_F(OSCollector, FoldersInOrderAndOnceAfterTwoGathers) {
  TOperatingSystem os;
  os.GetInfo();
  const TStringList first = os.Folders();
  os.GetInfo();
  ASSERT_EQ(os.Folders().Lines(), first.Lines());
  const TStringList& f = os.Folders();
  ASSERT_EQ(f.Count(), static_cast<int>(kRegistryFolderCount + 3 + kShellFolderCount + 1));
  for (size_t i = 0; i < kRegistryFolderCount; ++i)
    EXPECT_EQ(f[static_cast<int>(i)].find(kRegistryFolders[i].prefix), 0u) << f[static_cast<int>(i)];
  for (size_t i = 0; i < kShellFolderCount; ++i) {
    const std::string& line = f[static_cast<int>(kRegistryFolderCount + 3 + i)];
    EXPECT_EQ(line.find(kShellFolders[i].prefix), 0u) << line;
    EXPECT_EQ(line.find("=::"), std::string::npos) << "virtual folders have no path: " << line;
  }
  EXPECT_EQ(ValueOf(f, "Windows"), GetWindowsFolder());
  EXPECT_EQ(ValueOf(f, "System"), GetSystemFolder());
  char temp[MAX_PATH] = {0};
  GetTempPathA(MAX_PATH, temp);
  EXPECT_EQ(ValueOf(f, "Temp"), temp);
  EXPECT_EQ(ValueOf(f, "ProgramFiles"), ReadText(HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir"));
  EXPECT_EQ(ValueOf(f, "CommonFiles"), ReadText(HKEY_LOCAL_MACHINE, kWindowsKey, "CommonFilesDir"));
  EXPECT_EQ(ValueOf(f, "Profile"), ProfileFromDesktop(ValueOf(f, "Desktop")));
  EXPECT_FALSE(ValueOf(f, "Fonts").empty());
  EXPECT_EQ(f[f.Count() - 1].find("Profile="), 0u);
}

TEST_F(OSCollector, EnvironmentIsTheProcessEnvironment) {
  SetEnvironmentVariableA("HXL_OS_PROBE", "a=b & <c>");
  TOperatingSystem os;
  os.GetInfo();
  SetEnvironmentVariableA("HXL_OS_PROBE", nullptr);
  EXPECT_EQ(ValueOf(os.Environment(), "HXL_OS_PROBE"), "a=b & <c>");
  pugi::xml_document doc;
  ParseStandalone(os, doc);
  const pugi::xml_node env =
      doc.child("classes").child("OperatingSystem").find_child_by_attribute("section", "name", "Environment");
  EXPECT_EQ(DataValue(env, "HXL_OS_PROBE"), "a=b & <c>");
}

TEST_F(OSCollector, StandaloneReportWithItsSubCollectors) {
  TOperatingSystem os;
  os.GetInfo();
  pugi::xml_document doc;
  ParseStandalone(os, doc);
  std::vector<std::string> want = {"OperatingSystem", "NTSpecific", "TimeZone", "Internet", "LocaleInfo"};
  if (!IsNT) want.erase(want.begin() + 1);  // the 95 family has no NT element
  EXPECT_EQ(ElementNames(doc), want);
  const pugi::xml_node el = doc.child("classes").child("OperatingSystem");
  EXPECT_STREQ(el.attribute("classname").value(), "TOperatingSystem");
  EXPECT_EQ(DataValue(el, "Platform"), IsNT ? "Windows NT" : "Windows 9x");
  EXPECT_EQ(DataValue(el, "MajorVersion"), std::to_string(os.MajorVersion()));
  EXPECT_EQ(DataValue(el, "Build"), std::to_string(os.BuildNumber()));
  // (A blank-only service text, as the 95 family has, parses as no text.)
  EXPECT_EQ(DataValue(el, "CSD"), Trim(os.CSD()).empty() ? std::string() : os.CSD());
}

TEST_F(OSCollector, ExceptionModesPassToTheSubCollectors) {
  TOperatingSystem os;
  EXPECT_EQ(os.ExceptionModes(), ModeSet(emExceptionStack));
  EXPECT_EQ(os.NTSpecific()->ExceptionModes(), ModeSet(emExceptionStack));
  os.SetExceptionModes(ModeSet(emJournal));
  EXPECT_EQ(os.Internet()->ExceptionModes(), ModeSet(emJournal));
  EXPECT_EQ(os.LocaleInfo()->ExceptionModes(), ModeSet(emJournal));
  EXPECT_EQ(os.NTSpecific()->ExceptionModes(), ModeSet(emJournal));
  EXPECT_EQ(os.TimeZone()->ExceptionModes(), ModeSet(emJournal));
}

TEST_F(OSCollector, ProductTypeAndServicePackAsTheSystemAnswers) {
  TNTSpecific nt;
  nt.GetInfo();
  OSVERSIONINFOEXA ex;
  ZeroMemory(&ex, sizeof ex);
  ex.dwOSVersionInfoSize = sizeof ex;
  const bool extended = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)) != FALSE;
  if (extended && ex.dwPlatformId == VER_PLATFORM_WIN32_NT && ex.dwMajorVersion == 5) {
    EXPECT_EQ(nt.ServicePackMajorVersion(), ex.wServicePackMajor);
    EXPECT_EQ(nt.ServicePackMinorVersion(), ex.wServicePackMinor);
    EXPECT_EQ(nt.InstalledSuites(), SuitesFromMask(ex.wSuiteMask));
    EXPECT_EQ(nt.ProductType(), ProductTypeWithSuites(ProductTypeFromProductByte(ex.wProductType),
                                                      SuitesFromMask(ex.wSuiteMask)));
  } else {
    EXPECT_EQ(nt.ServicePackMajorVersion(), 0);
    EXPECT_EQ(nt.InstalledSuites(), 0);
  }
  // The edition names tests/wine/os.sh expects of each Windows version.
  if (const char* expected = std::getenv("HXL_EXPECT_EDITION")) {
    EXPECT_EQ(nt.GetProductTypeStr(nt.ProductType()), expected);
  }
  TStringList suites;
  nt.GetSuitesList(suites);
  EXPECT_EQ(suites.Count(), 9);
  pugi::xml_document doc;
  ParseStandalone(nt, doc);
  EXPECT_EQ(DataValue(doc.child("classes").child("NTSpecific"), "ProductType"), nt.GetProductTypeStr(nt.ProductType()));
  // The hot fixes are the subkey names of the HotFix key.
  TRegistry reg(HKEY_LOCAL_MACHINE);
  TStringList names;
  if (reg.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\HotFix")) reg.GetKeyNames(names);
  EXPECT_EQ(nt.HotFixes(), CommaText(names));
}

TEST_F(OSCollector, InternetSettingsAsTheRegistryHoldsThem) {
  TInternet net;
  net.GetInfo();
  EXPECT_EQ(net.DefaultBrowser(), GetDefaultBrowser());
  EXPECT_EQ(net.DefaultMailClient(), GetDefaultMailClient());
  EXPECT_EQ(net.ConnectionType(), DetectConnectionType());
  EXPECT_EQ(CountDialupConnections(), 0u);  // no remote-access connection here
  pugi::xml_document doc;
  ParseStandalone(net, doc);
  EXPECT_EQ(DataValue(doc.child("classes").child("Internet"), "Connection"),
            TInternet::GetConnectionTypeStr(net.ConnectionType()));
}

namespace {

// A remote-access enumeration with `active` connections, as the system's behaves: too small a
// buffer fails with 603 and names the size needed. `failWith` makes every call fail so.
struct FakeRas {
  static unsigned long active, failWith, calls, badRecordSize;
  static unsigned long __stdcall Enumerate(void* records, unsigned long* bufferSize, unsigned long* count) {
    ++calls;
    if (*static_cast<DWORD*>(records) != RasConnectionRecordSize()) ++badRecordSize;
    if (failWith) return failWith;
    const unsigned long needed = active * RasConnectionRecordSize();
    if (*bufferSize < needed) {
      *bufferSize = needed;
      return 603;
    }
    *count = active;
    return 0;
  }
};
unsigned long FakeRas::active, FakeRas::failWith, FakeRas::calls, FakeRas::badRecordSize;

}  // namespace

TEST_F(OSCollector, DialupConnectionsAreCountedWhateverTheirNumber) {
  const struct {
    unsigned long active, failWith;
    uint32_t count;
    unsigned long calls;
  } kCases[] = {
      {0, 0, 0, 1}, {1, 0, 1, 1}, {4, 0, 4, 1},
      {5, 0, 5, 2},  // more than the four records: asked again with room for all
      {40, 0, 40, 2},
      {0, 632, 0, 1},  // any other failure counts none
      {0, 603, 5, 2},  // too small even with the room named: more than four all the same
  };
  for (const auto& c : kCases) {
    FakeRas::active = c.active;
    FakeRas::failWith = c.failWith;
    FakeRas::calls = FakeRas::badRecordSize = 0;
    EXPECT_EQ(CountConnectionsWith(&FakeRas::Enumerate), c.count) << c.active << " active, failing " << c.failWith;
    EXPECT_EQ(FakeRas::calls, c.calls);
    EXPECT_EQ(FakeRas::badRecordSize, 0u);
  }
  EXPECT_EQ(CountConnectionsWith(nullptr), 0u);
#if defined(__i386__)
  EXPECT_EQ(RasConnectionRecordSize(), 412u);
#endif
}

// ---------------------------------------------------------------------------------------------
// Fixture values in the registry

TEST_F(OSCollector, RegistrationValuesProductKeyAndDVDRegion) {
  REQUIRE_FIXTURES();
  const char* key = IsNT ? kNTKey : kWindowsKey;
  RegValueFixture type(HKEY_LOCAL_MACHINE, key, IsNT ? "CurrentType" : "Version");
  RegValueFixture owner(HKEY_LOCAL_MACHINE, key, "RegisteredOwner");
  RegValueFixture org(HKEY_LOCAL_MACHINE, key, "RegisteredOrganization");
  RegValueFixture id(HKEY_LOCAL_MACHINE, key, "ProductID");
  RegValueFixture digital(HKEY_LOCAL_MACHINE, key, "DigitalProductId");
  RegValueFixture dvd(HKEY_LOCAL_MACHINE, key, "DVD_Region");
  type.SetText(IsNT ? "Multiprocessor Free" : "Windows 98");
  owner.SetText("Ann & <Bob>");
  org.SetText("\"Quotes\" 'R' Us \xA9");
  id.SetText("55274-640-1011873-23081");
  digital.SetBinary(FixtureDigitalProductId());
  dvd.SetBinary({2, 0, 0, 0});

  TOperatingSystem os;
  os.GetInfo();
  EXPECT_EQ(os.Version(), IsNT ? "Multiprocessor Free" : "Windows 98");
  EXPECT_EQ(os.RegisteredUser(), "Ann & <Bob>");
  EXPECT_EQ(os.RegisteredOrg(), "\"Quotes\" 'R' Us \xA9");
  EXPECT_EQ(os.ProductID(), "55274-640-1011873-23081");
  EXPECT_EQ(os.ProductKey(), "XXXXX-XXXXX-XXXXX-XXXXX-FRJ3Q");
  EXPECT_EQ(os.DVDRegion(), "2");

  pugi::xml_document doc;
  ParseStandalone(os, doc);
  const pugi::xml_node el = doc.child("classes").child("OperatingSystem");
  EXPECT_EQ(DataValue(el, "VersionName"), os.Version());
  EXPECT_EQ(DataValue(el, "RegisteredUser"), "Ann & <Bob>");
  EXPECT_EQ(DataValue(el, "RegisteredOrganisation"), "\"Quotes\" 'R' Us \xC2\xA9");  // parsed as UTF-8
  EXPECT_EQ(DataValue(el, "ProductID"), "55274-640-1011873-23081");
  EXPECT_EQ(DataValue(el, "ProductKey"), "XXXXX-XXXXX-XXXXX-XXXXX-FRJ3Q");
  EXPECT_EQ(DataValue(el, "DVDRegion"), "2");
  TStringList report;
  os.Report(report, true);
  EXPECT_EQ(report.Text().find("VPVR6"), std::string::npos);

  // Gathered again without the key and region: both keep what they had.
  digital.Delete();
  dvd.Delete();
  os.GetInfo();
  EXPECT_EQ(os.ProductKey(), "XXXXX-XXXXX-XXXXX-XXXXX-FRJ3Q");
  EXPECT_EQ(os.DVDRegion(), "2");
  // A DigitalProductId without a key in it reads as none.
  digital.SetBinary(std::vector<unsigned char>(164, 0));
  os.GetInfo();
  EXPECT_EQ(os.ProductKey(), "");
}

TEST_F(OSCollector, DVDRegionValueForms) {
  REQUIRE_FIXTURES();
  const char* key = IsNT ? kNTKey : kWindowsKey;
  RegValueFixture dvd(HKEY_LOCAL_MACHINE, key, "DVD_Region");
  const unsigned char big[] = {0, 0, 0, 3};
  const struct {
    DWORD type;
    std::vector<unsigned char> data;
    const char* text;
  } kCases[] = {
      {REG_BINARY, {5}, "5"},
      {REG_BINARY, {2, 0, 0, 0}, "2"},
      {REG_BINARY, {1, 2}, "513"},
      {REG_BINARY, {1, 0xA0, 0xFF, 0, 0, 0, 0, 0, 9}, "01 A0 FF 00 00 00 00 00 09"},
      {REG_DWORD, {4, 0, 0, 0}, "4"},
      {REG_DWORD_BIG_ENDIAN, std::vector<unsigned char>(big, big + 4), "3"},
      {REG_SZ, {'6', 0}, "6"},
  };
  for (const auto& c : kCases) {
    dvd.Set(c.type, c.data.data(), c.data.size());
    TOperatingSystem os;
    os.GetInfo();
    EXPECT_EQ(os.DVDRegion(), c.text) << "type " << c.type;
    pugi::xml_document doc;
    ParseStandalone(os, doc);
    EXPECT_EQ(DataValue(doc.child("classes").child("OperatingSystem"), "DVDRegion"), c.text);
  }
}

TEST_F(OSCollector, ProductKeyTextOfThe95Family) {
  REQUIRE_FIXTURES();
  if (IsNT) GTEST_SKIP() << "95 family only";
  RegValueFixture digital(HKEY_LOCAL_MACHINE, kWindowsKey, "DigitalProductId");
  RegValueFixture text(HKEY_LOCAL_MACHINE, kWindowsKey, "ProductKey");
  digital.Delete();
  text.SetText("ABCDE-FGHJK-MPQRT-VWXY2-34678");
  TOperatingSystem os;
  os.GetInfo();
  EXPECT_EQ(os.ProductKey(), "XXXXX-XXXXX-XXXXX-XXXXX-34678");
  text.SetDword(7);  // not text: nothing to show, and no error
  os.GetInfo();
  EXPECT_EQ(os.ProductKey(), "");
}

TEST_F(OSCollector, FolderValues) {
  REQUIRE_FIXTURES();
  RegValueFixture wallpaper(HKEY_LOCAL_MACHINE, kWindowsKey, "WallPaperDir");
  RegValueFixture media(HKEY_LOCAL_MACHINE, kWindowsKey, "MediaPath");
  RegValueFixture config(HKEY_LOCAL_MACHINE, kWindowsKey, "ConfigPath");
  wallpaper.SetText("C:\\Wall & Paper");
  media.SetText("C:\\WINDOWS\\Media");
  config.Delete();
  TOperatingSystem os;
  os.GetInfo();
  EXPECT_EQ(ValueOf(os.Folders(), "Wallpaper"), "C:\\Wall & Paper");
  EXPECT_EQ(ValueOf(os.Folders(), "Media"), "C:\\WINDOWS\\Media");
  EXPECT_EQ(ValueOf(os.Folders(), "Config"), "");
  pugi::xml_document doc;
  ParseStandalone(os, doc);
  const pugi::xml_node folders =
      doc.child("classes").child("OperatingSystem").find_child_by_attribute("section", "name", "Folders");
  EXPECT_EQ(DataValue(folders, "Wallpaper"), "C:\\Wall & Paper");
}

TEST_F(OSCollector, Q246009HotFix) {
  REQUIRE_FIXTURES();
  RegValueFixture installed(HKEY_LOCAL_MACHINE, kQ246009Key, "Installed");
  const struct {
    DWORD type;
    std::vector<unsigned char> data;
    bool isInstalled;
  } kCases[] = {
      {REG_DWORD, {1, 0, 0, 0}, true},
      {REG_DWORD, {0, 0, 0, 0}, false},
      {REG_DWORD, {2, 0, 0, 0}, false},
      {REG_SZ, {'1', 0}, false},  // text is not the integer 1
      {REG_BINARY, {1}, false},
  };
  for (const auto& c : kCases) {
    installed.Set(c.type, c.data.data(), c.data.size());
    EXPECT_EQ(Q246009Installed(), c.isInstalled) << "type " << c.type;
    // Whatever the marker says, the service text is the system's own unless it reads exactly
    // "Service Pack 6" on NT.
    TOperatingSystem os;
    os.GetInfo();
    OSVERSIONINFOA vi;
    ZeroMemory(&vi, sizeof vi);
    vi.dwOSVersionInfoSize = sizeof vi;
    GetVersionExA(&vi);
    const std::string csd = vi.szCSDVersion;
    EXPECT_EQ(os.CSD(), IsNT && csd == "Service Pack 6" && c.isInstalled ? "Service Pack 6a" : csd);
  }
  installed.Delete();
  EXPECT_FALSE(Q246009Installed());
}

TEST_F(OSCollector, ProductTypeFromProductOptions) {
  REQUIRE_FIXTURES();
  if (!IsNT4) GTEST_SKIP() << "read when the version record names no product type (NT 4)";
  RegValueFixture options(HKEY_LOCAL_MACHINE, kProductOptionsKey, "ProductType");
  const struct {
    const char* text;
    TNtProductType type;
    const char* edition;
  } kCases[] = {
      {"WinNT", ptWorkStation, "Workstation"},
      {"ServerNT", ptServer, "Server"},
      {"LanmanNT", ptAdvancedServer, "Enterprise Server"},
  };
  for (const auto& c : kCases) {
    options.SetText(c.text);
    TNTSpecific nt;
    nt.GetInfo();
    EXPECT_EQ(nt.ProductType(), c.type) << c.text;
    pugi::xml_document doc;
    ParseStandalone(nt, doc);
    EXPECT_EQ(DataValue(doc.child("classes").child("NTSpecific"), "ProductType"), c.edition);
  }
  // A value of another kind names no product type, and is no error.
  options.SetDword(1);
  TNTSpecific nt;
  ASSERT_NO_THROW(nt.GetInfo());
  EXPECT_EQ(nt.ProductType(), ptUnknown);
  EXPECT_EQ(nt.GetProductTypeStr(nt.ProductType()), "Unknown");
}

TEST_F(OSCollector, ProxySettingsAndConnectionType) {
  REQUIRE_FIXTURES();
  RegValueFixture enable(HKEY_CURRENT_USER, kInternetKey, "ProxyEnable");
  RegValueFixture server(HKEY_CURRENT_USER, kInternetKey, "ProxyServer");
  const std::string twoProtocols = "http=proxy.example:8080;ftp=ftp.example:2121";
  const DWORD one = 1;
  const struct {
    DWORD enableType;
    std::vector<unsigned char> enableData;
    bool serverIsText;
    std::string serverText;
    TConnectionType type;
  } kCases[] = {
      {REG_DWORD, {1, 0, 0, 0}, true, twoProtocols, ctLAN},
      {REG_BINARY, {1, 0, 0, 0}, true, twoProtocols, ctLAN},
      {REG_BINARY, {1}, true, twoProtocols, ctLAN},
      {REG_DWORD, {0, 0, 0, 0}, true, twoProtocols, ctNone},
      {REG_DWORD, {1, 0, 0, 0}, true, "", ctNone},    // enabled but unnamed, and no dial-up here
      {REG_SZ, {'1', 0}, true, twoProtocols, ctNone}, // wrongly typed switch: ignored
      {REG_DWORD, {1, 0, 0, 0}, false, "", ctNone},   // wrongly typed server: ignored
  };
  for (const auto& c : kCases) {
    enable.Set(c.enableType, c.enableData.data(), c.enableData.size());
    if (c.serverIsText) server.SetText(c.serverText);
    else server.Set(REG_DWORD, &one, sizeof one);
    EXPECT_EQ(DetectConnectionType(), c.type) << "case " << (&c - kCases);
    TInternet net;
    ASSERT_NO_THROW(net.GetInfo());
    EXPECT_EQ(net.ConnectionType(), c.type);
    pugi::xml_document doc;
    ParseStandalone(net, doc);
    const pugi::xml_node el = doc.child("classes").child("Internet");
    EXPECT_EQ(DataValue(el, "Connection"), ConnectionTypeText(c.type));
    const pugi::xml_node proxy = el.find_child_by_attribute("section", "name", "ProxyServer");
    ASSERT_TRUE(proxy);
    if (c.serverIsText && !c.serverText.empty()) {
      EXPECT_EQ(net.ProxyServer().Count(), 2);
      EXPECT_EQ(DataValue(proxy, "http"), "proxy.example:8080");
      EXPECT_EQ(DataValue(proxy, "ftp"), "ftp.example:2121");
    } else {
      EXPECT_EQ(net.ProxyServer().Count(), 0);
      EXPECT_FALSE(proxy.first_child());
    }
  }
  // A single server for every protocol, and the old separators.
  enable.SetDword(1);
  server.SetText("proxy.example:3128");
  TInternet net;
  net.GetInfo();
  EXPECT_EQ(GetProxyServer(), "proxy.example:3128");
  ASSERT_EQ(net.ProxyServer().Count(), 1);
  EXPECT_EQ(net.ProxyServer()[0], "proxy.example:3128");
  server.SetText("http=a:1;https=b:2;ftp=c:3;socks=d:4");
  net.GetInfo();
  EXPECT_EQ(net.ProxyServer().Count(), 4);
}

TEST_F(OSCollector, WronglyTypedValuesRaiseTheReadError) {
  REQUIRE_FIXTURES();
  const char* key = IsNT ? kNTKey : kWindowsKey;
  {
    RegValueFixture owner(HKEY_LOCAL_MACHINE, key, "RegisteredOwner");
    owner.SetDword(42);
    TOperatingSystem os;
    EXPECT_THROW(os.GetInfo(), ERegistryError);
  }
  {
    RegValueFixture folder(HKEY_LOCAL_MACHINE, kWindowsKey, "DevicePath");
    const unsigned char bytes[] = {1, 2, 3};
    folder.Set(REG_BINARY, bytes, sizeof bytes);
    TOperatingSystem os;
    EXPECT_THROW(os.GetInfo(), ERegistryError);
  }
  {
    // Values outside the list of string reads never raise.
    RegValueFixture dvd(HKEY_LOCAL_MACHINE, key, "DVD_Region");
    RegValueFixture digital(HKEY_LOCAL_MACHINE, key, "DigitalProductId");
    dvd.SetText("region");
    digital.SetText(std::string(80, '7'));  // long enough to hold a key, but text
    TOperatingSystem os;
    EXPECT_NO_THROW(os.GetInfo());
    EXPECT_EQ(os.DVDRegion(), "region");
    EXPECT_EQ(os.ProductKey(), "");
  }
}

// ---------------------------------------------------------------------------------------------
// Through the library, as a host calls it

TEST_F(OSCollector, FlagsZeroReportThroughTheLibrary) {
  ASSERT_TRUE(HXLC_Bind()) << "HXLC.DLL beside the test program";
  ASSERT_TRUE(GenerateXMLReport);
  const std::string file = ProgramFile("os_flags0.xml");
  GenerateXMLReport(0, file.c_str());
  HXLC_Unbind();
  const std::string bytes = hxltest::ReadFileBytes(file);
  DeleteFileA(file.c_str());
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(bytes, doc, error)) << error;
  // The operating system and its sub-collectors first, then the processor (with its features and
  // caches) and memory.
  std::vector<std::string> want = {"OperatingSystem", "NTSpecific", "TimeZone", "Internet", "LocaleInfo"};
  if (!IsNT) want.erase(want.begin() + 1);
  for (const char* always : {"CPU", "CPUFeatures", "CPUCache", "Memory"}) want.push_back(always);
  EXPECT_EQ(ElementNames(doc), want);
}

TEST_F(OSCollector, WronglyTypedValueCostsOnlyItsArea) {
  REQUIRE_FIXTURES();
  const std::string file = ProgramFile("os_wrongtype.xml");
  ASSERT_TRUE(HXLC_Bind());
  ASSERT_TRUE(GenerateXMLReport);
  std::string bytes;
  {
    RegValueFixture owner(HKEY_LOCAL_MACHINE, IsNT ? kNTKey : kWindowsKey, "RegisteredOwner");
    const unsigned char wrong[] = {0xDE, 0xAD};
    owner.Set(REG_BINARY, wrong, sizeof wrong);
    GenerateXMLReport(0, file.c_str());  // the host carries on
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    bytes = hxltest::ReadFileBytes(file);
  }
  // The operating system's element says why it is empty; the processor and memory are there.
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(bytes, doc, error)) << error;
  const pugi::xml_node os = doc.child("classes").child("OperatingSystem");
  ASSERT_TRUE(os);
  EXPECT_STRNE(os.attribute("error").value(), "");
  EXPECT_FALSE(os.first_child());
  EXPECT_TRUE(doc.child("classes").child("CPU").child("data"));
  EXPECT_TRUE(doc.child("classes").child("Memory").child("data"));
  // With the value restored the same call writes the area again.
  GenerateXMLReport(0, file.c_str());
  HXLC_Unbind();
  bytes = hxltest::ReadFileBytes(file);
  DeleteFileA(file.c_str());
  ASSERT_TRUE(hxltest::ParseReport(bytes, doc, error)) << error;
  EXPECT_FALSE(doc.child("classes").child("OperatingSystem").attribute("error"));
  EXPECT_TRUE(doc.child("classes").child("OperatingSystem").first_child());
}
