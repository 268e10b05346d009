// The engines, software and printer collectors on a real system (Wine's): versions against the
// version resources of the same files and the registry values they come from, component objects
// read from threads in either apartment, the ASPI layer's reference balance, and printers against
// the spooler's own enumeration.
//
// The fixture tests (EnginesFixture, SoftwareFixture) write HKEY_LOCAL_MACHINE and run only when
// HXL_SOFTWARE_FIXTURES is set: tests/wine/software.sh runs them in a Wine prefix of their own.
#include <windows.h>
#include <objbase.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "HXL_ComObject.h"
#include "HXL_Engines.h"
#include "HXL_Printers.h"
#include "HXL_Software.h"
#include "HXL_Thread.h"
#include "HXLC_Intf.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"
#include "WinTestMain.h"
#include "pugixml.hpp"

using namespace hxl;
using hxltest::DeleteRegistryTree;
using hxltest::SetRegistryText;
using hxltest::SetRegistryValue;

namespace {

// The file's fixed version numbers, read here without the library's routine.
std::string FixedVersionOf(const std::string& path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return std::string();
  std::vector<unsigned char> data(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return std::string();
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &len) || !fixed) return std::string();
  return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionLS));
}

std::string SystemFile(const char* name) { return GetSystemFolder() + "\\" + name; }

std::string RegText(const char* key, const char* name) {
  RegKey k = OpenKeyRead(HKEY_LOCAL_MACHINE, key);
  std::string text;
  if (k) QueryText(k.Get(), name, text);
  return text;
}

bool Loaded(const char* module) { return GetModuleHandleA(module) != nullptr; }

// ---------------------------------------------------------------------------------------------
TEST(EnginesWine, VersionsAreThoseOfTheSameFilesAndRegistryValues) {
  InitRoutines();
  TEngines engines;
  engines.GetInfo();
  // Wine's ODBC driver manager and OpenGL library, with no ODBC file list in the registry.
  if (!OpenKeyRead(HKEY_LOCAL_MACHINE, "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Core\\FileList")) {
    EXPECT_EQ(engines.ODBC(), FixedVersionOf(SystemFile("odbc32.dll")));
    EXPECT_FALSE(engines.ODBC().empty());
  }
  EXPECT_EQ(engines.OpenGL(), FixedVersionOf(SystemFile("opengl32.dll")));
  EXPECT_FALSE(engines.OpenGL().empty());
  // The browser's version values: its own version where it states one besides the old form.
  std::string ie = RegText("SOFTWARE\\Microsoft\\Internet Explorer", "svcVersion");
  if (ie.empty()) ie = RegText("SOFTWARE\\Microsoft\\Internet Explorer", "Version");
  if (!ie.empty()) {
    EXPECT_EQ(engines.IE().compare(0, ie.size(), ie), 0) << engines.IE();
  }
  // Wine's DirectX key: "4.09.00.0904".
  EXPECT_EQ(engines.DirectX()->Version(), RegText("SOFTWARE\\Microsoft\\DirectX", "Version"));

  TStringList lines;
  engines.Report(lines, false);
  pugi::xml_document doc;
  hxltest::ExpectWellFormed(lines, doc);
  const std::string odbc = doc.select_node("//Engines/data[@name='ODBC']").node().text().get();
  EXPECT_EQ(odbc, engines.ODBC());
  EXPECT_TRUE(doc.select_node("//DirectX").node());
  EXPECT_TRUE(doc.select_node("//ASPI32").node());
}

TEST(EnginesWine, ASPILayerIsScannedAndReleased) {
  const bool before = Loaded("wnaspi32.dll");
  TASPI32 aspi;
  aspi.GetInfo();
  EXPECT_EQ(Loaded("wnaspi32.dll"), before) << "the scan releases only the reference it took";
  EXPECT_EQ(aspi.Devices().Adapters.Count(), aspi.Devices().Statuses.Count());
  EXPECT_EQ(aspi.Devices().Vendors.Count(), aspi.Devices().Revisions.Count());
  if (aspi.ASPI().empty()) {
    TStringList lines;
    aspi.Report(lines, false);
    EXPECT_EQ(lines.Count(), 2) << hxltest::Lines(lines);
  } else {
    char found[MAX_PATH] = {0};
    ASSERT_GT(SearchPathA(nullptr, "wnaspi32.dll", nullptr, MAX_PATH, found, nullptr), 0u);
    EXPECT_EQ(aspi.ASPI(), FixedVersionOf(found));
  }
}

TEST(EnginesWine, AHostThatHoldsTheASPILayerKeepsIt) {
  HMODULE mine = LoadLibraryA("wnaspi32.dll");
  if (!mine) GTEST_SKIP() << "no ASPI layer on this system";
  TASPI32 aspi;
  aspi.GetInfo();
  aspi.GetInfo();
  EXPECT_EQ(GetModuleHandleA("wnaspi32.dll"), mine);
  EXPECT_NE(GetProcAddress(mine, "GetASPI32SupportInfo"), nullptr);
  FreeLibrary(mine);
}

// The engines' component-object versions read on a thread in the given state: uninitialised (0),
// single-threaded apartment, multithreaded apartment. `after` is what a new initialisation of
// the same kind answers afterwards on that thread.
struct ApartmentRun {
  std::string dao, ado;
  HRESULT after = E_FAIL;
};
ApartmentRun RunInApartment(int kind) {
  ApartmentRun run;
  TThread thread;
  thread.Start([&] {
    if (kind == 1) CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (kind == 2) CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      TEngines engines;
      engines.GetInfo();
      run.dao = engines.DAO();
      run.ado = engines.ADO();
    }
    run.after = CoInitializeEx(nullptr, kind == 2 ? COINIT_MULTITHREADED : COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(run.after)) CoUninitialize();
    if (kind != 0) CoUninitialize();
  });
  thread.Join();
  return run;
}

TEST(EnginesWine, ComponentObjectsAnswerWhateverTheCallingThreadInitialised) {
  const ApartmentRun plain = RunInApartment(0);
  const ApartmentRun sta = RunInApartment(1);
  const ApartmentRun mta = RunInApartment(2);
  EXPECT_EQ(sta.dao, plain.dao);
  EXPECT_EQ(sta.ado, plain.ado);
  EXPECT_EQ(mta.dao, plain.dao);
  EXPECT_EQ(mta.ado, plain.ado);
  // The calling thread's state is left as it was: nothing initialised on a plain thread, the
  // host's own apartment kept.
  EXPECT_EQ(plain.after, S_OK);
  EXPECT_EQ(sta.after, S_FALSE);
  EXPECT_EQ(mta.after, S_FALSE);
  // What the system's own late binding gives for the connection object.
  std::string direct;
  TThread thread;
  thread.Start([&] {
    TComApartment apartment;
    if (IDispatch* o = GetComObject("ADODB.Connection")) {
      ReadVersionProperty(o, direct);
      o->Release();
    }
  });
  thread.Join();
  EXPECT_EQ(plain.ado, direct);
}

// The registry look that spares a call the component library's start-up must agree with the
// library's own lookup of each identifier, or an engine present would go unreported.
TEST(EnginesWine, AProgramIdentifierIsRegisteredExactlyWhenTheComponentLibraryFindsItsClass) {
  CoInitialize(nullptr);
  for (const char* id : {"ADODB.Connection", "adodb.connection", "DAO.DBEngine.36", "DAO.DBEngine",
                         "Scripting.FileSystemObject", "Hexlume.NoSuchClass", "", "ADODB.Connection\\CLSID"}) {
    std::wstring wide(id, id + strlen(id));
    CLSID clsid;
    const bool found = !wide.empty() && SUCCEEDED(CLSIDFromProgID(wide.c_str(), &clsid));
    EXPECT_EQ(ProgIdRegistered(id), found) << id;
  }
  CoUninitialize();
}

TEST(EnginesWine, AnApartmentOnAThreadInitialisedOtherwiseUsesItAndUndoesNothing) {
  bool usable = false;
  HRESULT after = E_FAIL;
  IDispatch* object = nullptr;
  TThread thread;
  thread.Start([&] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      TComApartment apartment;  // asks for a single-threaded one: the thread is already in another
      usable = apartment.Usable();
      object = GetComObject("ADODB.Connection");
      if (object) object->Release();
    }
    after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // still the host's apartment
    if (SUCCEEDED(after)) CoUninitialize();
    CoUninitialize();
  });
  thread.Join();
  EXPECT_TRUE(usable);
  EXPECT_EQ(after, S_FALSE);
  EXPECT_NE(object, nullptr) << "Wine's connection object is created in the host's apartment";
}

TEST(PrintersWine, PrintersAreThoseOfTheSpoolersEnumeration) {
  InitRoutines();
  TPrinters printers;
  printers.GetInfo();
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  std::vector<std::string> names;
  if (needed &&
      EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.data(), needed, &needed, &count)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) names.push_back(info[i].pPrinterName);
  }
  EXPECT_EQ(printers.Names().Lines(), names);
  EXPECT_EQ(printers.Ports().Count(), printers.Names().Count());
  TStringList lines;
  printers.Report(lines, false);
  if (names.empty()) {
    EXPECT_EQ(printers.DefaultIndex(), -1);
    EXPECT_EQ(lines.Lines(), (std::vector<std::string>{"<Printers classname=\"TPrinters\">",
                                                       "<data name=\"Count\" type=\"integer\">0</data>",
                                                       "</Printers>"}));
  } else {
    pugi::xml_document doc;
    hxltest::ExpectWellFormed(lines, doc);
  }
}

// The areas through the library's export, as a host asks for them: their elements in report
// order, and the library can be unloaded right after (its component-object workers are done or
// hold their own reference).
TEST(EnginesExport, TheReportHoldsEnginesPrintersAndSoftwareInOrder) {
  ASSERT_NE(HXLC_Bind(), nullptr) << "HXLC.DLL beside the test program";
  ASSERT_NE(GenerateXMLReport, nullptr);
  hxltest::TempFolder dir;
  const std::string file = dir.File("r.xml");
  GenerateXMLReport(HXLC_ENGINES | HXLC_PRINTERS | HXLC_SOFTWARE, file.c_str());
  HXLC_Unbind();
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(hxltest::ReadFileBytes(file), doc, error)) << error;
  std::vector<std::string> order;
  for (pugi::xml_node n : doc.child("classes").children()) {
    const std::string name = n.name();
    if (name == "Engines" || name == "DirectX" || name == "ASPI32" || name == "Printers" || name == "Software")
      order.push_back(name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Engines", "DirectX", "ASPI32", "Printers", "Software"}));
  EXPECT_STREQ(doc.select_node("//Engines").node().attribute("classname").value(), "TEngines");
  EXPECT_STREQ(doc.select_node("//Printers/data[@name='Count']").node().attribute("type").value(), "integer");
}

// ---------------------------------------------------------------------------------------------
// Fixtures in a prefix of their own.
bool FixturesOn() { return std::getenv("HXL_SOFTWARE_FIXTURES") != nullptr; }

const char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

class SoftwareFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FixturesOn()) GTEST_SKIP() << "writes the registry: run by tests/wine/software.sh";
    Clean();
    const std::string u = kUninstall;
    SetRegistryText(HKEY_LOCAL_MACHINE, u + "\\HxlTool", "DisplayName", "Hexlume Fixture Tool");
    SetRegistryText(HKEY_LOCAL_MACHINE, u + "\\HxlTool", "DisplayVersion", "1.2.3");
    SetRegistryText(HKEY_LOCAL_MACHINE, u + "\\HxlTool", "UninstallString", "\"C:\\Program Files\\Tool\\uninst.exe\" /S");
    SetRegistryText(HKEY_LOCAL_MACHINE, u + "\\HxlToolCopy", "DisplayName", "Hexlume Fixture Tool");
    SetRegistryText(HKEY_LOCAL_MACHINE, u + "\\HxlToolCopy", "UninstallString", "MsiExec.exe /X{0000-HXL}");
    SetRegistryText(HKEY_LOCAL_MACHINE, u + "\\HxlNoName", "UninstallString", "nothing.exe");
    SetRegistryValue(HKEY_LOCAL_MACHINE, u + "\\HxlDwordName", "DisplayName", REG_DWORD, std::string("\x01\x02\x03\x04", 4));
    SetRegistryText(HKEY_LOCAL_MACHINE, u + "\\HxlDwordName", "UninstallString", "dword.exe");
    SetRegistryText(HKEY_LOCAL_MACHINE, u + "\\HxlLong", "DisplayName", "Hexlume Long " + std::string(9000, 'L'));
    SetRegistryValue(HKEY_LOCAL_MACHINE, u + "\\HxlLong", "DisplayVersion", REG_BINARY, std::string("\x05\x00", 2));
    SetRegistryText(HKEY_LOCAL_MACHINE, u + "\\HxlLong", "UninstallString", std::string(70000, 'u'));
    SetRegistryText(HKEY_LOCAL_MACHINE, u + "\\HxlLast", "DisplayName", "Hexlume Last");
    SetRegistryText(HKEY_LOCAL_MACHINE, u + "\\HxlLast", "DisplayVersion", "9");
  }
  void TearDown() override {
    if (FixturesOn()) Clean();
  }
  static void Clean() {
    for (const char* k : {"HxlTool", "HxlToolCopy", "HxlNoName", "HxlDwordName", "HxlLong", "HxlLast"})
      DeleteRegistryTree(HKEY_LOCAL_MACHINE, std::string(kUninstall) + "\\" + k);
  }
  static int IndexOf(const TStringList& l, const std::string& text, int from = 0) {
    for (int i = from; i < l.Count(); ++i)
      if (l[i] == text) return i;
    return -1;
  }
};

TEST_F(SoftwareFixture, ProgramsOfTheUninstallRegistryInThreeParallelLists) {
  TSoftware software;
  for (int call = 0; call < 2; ++call) {
    software.GetInfo();
    const TStringList& p = software.Products();
    ASSERT_EQ(software.Versions().Count(), p.Count()) << "call " << call;
    ASSERT_EQ(software.UninstallStrings().Count(), p.Count()) << "call " << call;

    const int first = IndexOf(p, "Hexlume Fixture Tool");
    const int second = IndexOf(p, "Hexlume Fixture Tool", first + 1);
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    EXPECT_EQ(IndexOf(p, "Hexlume Fixture Tool", second + 1), -1) << "two programs, two lines, each call";
    EXPECT_EQ(software.Versions()[first], "1.2.3");
    EXPECT_EQ(software.UninstallStrings()[first], "\"C:\\Program Files\\Tool\\uninst.exe\" /S");
    EXPECT_EQ(software.Versions()[second], "");
    EXPECT_EQ(software.UninstallStrings()[second], "MsiExec.exe /X{0000-HXL}");

    EXPECT_EQ(IndexOf(software.UninstallStrings(), "nothing.exe"), -1) << "a key without a display name";
    const int dword = IndexOf(software.UninstallStrings(), "dword.exe");
    ASSERT_GE(dword, 0) << "a display name of another type gives an empty entry";
    EXPECT_EQ(p[dword], "");

    int longOne = -1;
    for (int i = 0; i < p.Count(); ++i)
      if (p[i].compare(0, 13, "Hexlume Long ") == 0) longOne = i;
    ASSERT_GE(longOne, 0);
    EXPECT_EQ(p[longOne].size(), kMaxEntryText);
    EXPECT_EQ(software.Versions()[longOne], "");
    EXPECT_EQ(software.UninstallStrings()[longOne].size(), kMaxEntryText);
    const int last = IndexOf(p, "Hexlume Last");
    ASSERT_GE(last, 0) << "the walk goes on after the odd entries";
    EXPECT_EQ(software.Versions()[last], "9");
  }
  TStringList lines;
  software.Report(lines, false);
  pugi::xml_document doc;
  hxltest::ExpectWellFormed(lines, doc);
  EXPECT_EQ(doc.select_nodes("//Software/data[@name='Hexlume Fixture Tool']").size(), 2u);
}

const char kBDE[] = "SOFTWARE\\Borland\\Database Engine";
const char kODBCFiles[] = "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Core\\FileList";
const char kDirect3D[] = "SOFTWARE\\Microsoft\\Direct3D\\Drivers";
const char kDirectMusic[] = "SOFTWARE\\Microsoft\\DirectMusic\\SoftwareSynths";

class EnginesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FixturesOn()) GTEST_SKIP() << "writes the registry: run by tests/wine/software.sh";
    InitRoutines();
    Clean();
  }
  void TearDown() override {
    if (FixturesOn()) Clean();
  }
  static void Clean() {
    for (const char* k : {kBDE, kODBCFiles, "SOFTWARE\\Classes\\DAO.DBEngine.36", "SOFTWARE\\Classes\\DAO.DBEngine.35",
                          "SOFTWARE\\Classes\\CLSID\\{6C7E0A11-5D3B-4B51-9E61-0D0B1E55A0E1}"})
      DeleteRegistryTree(HKEY_LOCAL_MACHINE, k);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, std::string(kDirect3D) + "\\HxlDriver");
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, std::string(kDirectMusic) + "\\HxlSynth");
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, std::string(kDirectMusic) + "\\HxlOdd");
  }
  hxltest::TempFolder folder_;
};

TEST_F(EnginesFixture, EnginesWhoseSourceHasGoneAreNoLongerReported) {
  // A copy of a versioned system library stands in for the BDE engine and the ODBC manager.
  const std::string source = SystemFile("odbc32.dll");
  const std::string expected = FixedVersionOf(source);
  ASSERT_FALSE(expected.empty());
  ASSERT_TRUE(CopyFileA(source.c_str(), folder_.File("IDAPI32.DLL").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(SystemFile("opengl32.dll").c_str(), folder_.File("odbc32.dll").c_str(), FALSE));
  SetRegistryText(HKEY_LOCAL_MACHINE, kBDE, "DLLPATH", folder_.Path());
  SetRegistryText(HKEY_LOCAL_MACHINE, kODBCFiles, "ODBC32.DLL", folder_.File("odbc32.dll"));

  TEngines engines;
  engines.GetInfo();
  EXPECT_EQ(engines.BDE(), expected);
  EXPECT_EQ(engines.ODBC(), FixedVersionOf(folder_.File("odbc32.dll")));

  // The file list names a file that is gone: no ODBC version; the engine's key is gone: no BDE.
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, kBDE);
  SetRegistryText(HKEY_LOCAL_MACHINE, kODBCFiles, "ODBC32.DLL", folder_.File("gone.dll"));
  engines.GetInfo();
  EXPECT_EQ(engines.BDE(), "");
  EXPECT_EQ(engines.ODBC(), "");
  TStringList lines;
  engines.Report(lines, false);
  for (const std::string& l : lines) {
    EXPECT_EQ(l.find("name=\"BDE\""), std::string::npos) << l;
    EXPECT_EQ(l.find("name=\"ODBC\""), std::string::npos) << l;
  }

  // Values of another type than text: empty versions, the rest still read.
  SetRegistryValue(HKEY_LOCAL_MACHINE, kBDE, "DLLPATH", REG_DWORD, std::string("\x01\x00\x00\x00", 4));
  SetRegistryValue(HKEY_LOCAL_MACHINE, kODBCFiles, "ODBC32.DLL", REG_BINARY, std::string("C:\\", 3));
  engines.GetInfo();
  EXPECT_EQ(engines.BDE(), "");
  EXPECT_EQ(engines.ODBC(), "");
  EXPECT_EQ(engines.OpenGL(), FixedVersionOf(SystemFile("opengl32.dll")));
}

TEST_F(EnginesFixture, DirectXListsTheDescriptionsOfItsDrivers) {
  SetRegistryText(HKEY_LOCAL_MACHINE, std::string(kDirect3D) + "\\HxlDriver", "Description", "Hexlume Test Driver");
  SetRegistryText(HKEY_LOCAL_MACHINE, std::string(kDirectMusic) + "\\HxlSynth", "Description", "Hexlume Synth <1>");
  SetRegistryValue(HKEY_LOCAL_MACHINE, std::string(kDirectMusic) + "\\HxlOdd", "Description", REG_DWORD,
              std::string("\x07\x00\x00\x00", 4));
  TDirectX dx;
  dx.GetInfo();
  auto has = [](const TStringList& l, const std::string& t) {
    for (const std::string& s : l)
      if (s == t) return true;
    return false;
  };
  EXPECT_TRUE(has(dx.Direct3D(), "Hexlume Test Driver"));
  EXPECT_TRUE(has(dx.DirectMusic(), "Hexlume Synth <1>"));
  EXPECT_EQ(dx.Version(), RegText("SOFTWARE\\Microsoft\\DirectX", "Version"));
  TStringList lines;
  dx.Report(lines, false);
  pugi::xml_document doc;
  hxltest::ExpectWellFormed(lines, doc);
  if (!dx.Version().empty()) {
    EXPECT_TRUE(doc.select_node("//DirectX/section[@name='DirectMusic']/data[.='Hexlume Synth <1>']").node());
  }
}

TEST_F(EnginesFixture, DirectXVersionFromTheInstalledVersionDataWhenTheTextIsMissing) {
  // Wine's own DirectX key: "InstalledVersion" 00 00 00 09 00 00 00 00 beside "Version".
  const std::string text = RegText("SOFTWARE\\Microsoft\\DirectX", "Version");
  ASSERT_FALSE(text.empty());
  {
    RegKey k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", 0, KEY_ALL_ACCESS, k.Put()),
              ERROR_SUCCESS);
    RegDeleteValueA(k.Get(), "Version");
  }
  TDirectX dx;
  dx.GetInfo();
  EXPECT_EQ(dx.Version(), "9.0");
  // NT 4.0 with DirectX 3 keeps four bytes, a double word: 03 00 00 00.
  std::vector<unsigned char> wine;
  {
    RegKey k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", 0, KEY_ALL_ACCESS, k.Put()),
              ERROR_SUCCESS);
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueExA(k.Get(), "InstalledVersion", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    wine.resize(size);
    ASSERT_EQ(RegQueryValueExA(k.Get(), "InstalledVersion", nullptr, nullptr, wine.data(), &size), ERROR_SUCCESS);
    const unsigned char nt4[] = {3, 0, 0, 0};
    ASSERT_EQ(RegSetValueExA(k.Get(), "InstalledVersion", 0, REG_BINARY, nt4, sizeof nt4), ERROR_SUCCESS);
  }
  dx.GetInfo();
  EXPECT_EQ(dx.Version(), "3.0");
  {
    RegKey k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", 0, KEY_ALL_ACCESS, k.Put()),
              ERROR_SUCCESS);
    RegSetValueExA(k.Get(), "InstalledVersion", 0, REG_BINARY, wine.data(), static_cast<DWORD>(wine.size()));
  }
  SetRegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", "Version", text);
}

// Wine's ASPI layer counts the host adapters of the SCSI device map; one whose device answers
// nothing gives an adapter without devices, and the version of the layer's file is reported
// (Wine's own file carries no version resource: then the element stays empty).
TEST_F(EnginesFixture, ASPILayerWithAnAdapterReportsItsVersion) {
  const char* const path[] = {"HARDWARE\\DEVICEMAP\\Scsi", "Scsi Port 7", "Scsi Bus 0", "Target Id 0", "Logical Unit Id 0"};
  std::string key;
  std::vector<std::string> created;
  for (const char* part : path) {
    key += (key.empty() ? "" : "\\") + std::string(part);
    RegKey k;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, k.Put(), &disposition),
              ERROR_SUCCESS)
        << key;
    if (disposition == REG_CREATED_NEW_KEY) created.push_back(key);
  }
  SetRegistryText(HKEY_LOCAL_MACHINE, key, "UnixDeviceName", "/dev/null");
  SetRegistryText(HKEY_LOCAL_MACHINE, key, "Type", "CdRomPeripheral");
  SetRegistryText(HKEY_LOCAL_MACHINE, key, "Identifier", "HXL TEST");
  TASPI32 aspi;
  aspi.GetInfo();
  for (auto it = created.rbegin(); it != created.rend(); ++it) RegDeleteKeyA(HKEY_LOCAL_MACHINE, it->c_str());
  EXPECT_GE(aspi.HostAdapterCount(), 1);
  EXPECT_EQ(aspi.ASPI(), FixedVersionOf(SystemFile("wnaspi32.dll")));
  TStringList lines;
  aspi.Report(lines, false);
  pugi::xml_document doc;
  hxltest::ExpectWellFormed(lines, doc);
  EXPECT_STREQ(doc.select_node("//ASPI32/data[@name='Version']").node().text().get(), aspi.ASPI().c_str());
  if (aspi.ASPI().empty()) {
    EXPECT_EQ(lines.Count(), 2) << hxltest::Lines(lines);
  }
}

TEST_F(EnginesFixture, ASlowComponentServerCostsABoundedWait) {
  // "DAO.DBEngine.36" names a local server that never offers its class.
  const std::string clsid = "{6C7E0A11-5D3B-4B51-9E61-0D0B1E55A0E1}";
  SetRegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\DAO.DBEngine.36\\CLSID", "", clsid);
  SetRegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\" + clsid + "\\LocalServer32", "",
             SystemFile("cmd.exe") + " /c exit");
  TEngines engines;
  const DWORD start = GetTickCount();
  engines.GetInfo();
  const DWORD elapsed = GetTickCount() - start;
  EXPECT_EQ(engines.DAO(), "");
  EXPECT_LT(elapsed, TEngines::kComTimeoutMs + 4000u);
}

}  // namespace
