#include "HXL_Engines.h"

#include <windows.h>

#include <vector>

#include "HXL_ComObject.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Registry.h"
#include "Qorvex_Routines.h"
#include "Qorvex_WnASPI32.h"

namespace hxl {

namespace {

// A file's version text, empty when the file or its version resource is missing.
std::string FileVersion(const std::string& fileName) {
  TVersionInfo info;
  ReadFileVersionInfo(fileName, info);
  return info.Version;
}

bool FileExists(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The version of a file of the system folder; empty when it is not there.
std::string SystemFileVersion(const char* name) {
  const std::string folder = GetSystemFolder();
  if (folder.empty()) return std::string();
  const std::string path = folder + "\\" + name;
  return FileExists(path) ? FileVersion(path) : std::string();
}

std::string ReadBDE() {
  RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Borland\\Database Engine");
  std::string folder;
  if (!key || !QueryText(key.Get(), "DLLPATH", folder)) return std::string();
  return FileVersion(folder + "\\IDAPI32.DLL");
}

std::string ReadODBC() {
  RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Core\\FileList");
  if (!key) return SystemFileVersion("ODBC32.DLL");
  std::string file;
  return QueryText(key.Get(), "ODBC32.DLL", file) ? FileVersion(file) : std::string();
}

std::string ReadNET() {
  {
    RegKey framework = OpenKeyRead(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\.NETFramework");
    std::string root;
    if (!framework || !QueryText(framework.Get(), "InstallRoot", root)) return std::string();
  }
  TRegistry shared(HKEY_LOCAL_MACHINE);
  if (!shared.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs")) return std::string();
  TStringList paths;
  shared.GetValueNames(paths);
  for (const std::string& path : paths)
    if (NamesNetSystemLibrary(path)) return FileVersion(path);
  return std::string();
}

std::string ReadIE() {
  std::string version;
  {
    RegKey ie = OpenKeyRead(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Internet Explorer");
    // From version 10 on the browser keeps "Version" at 9.x for old installers and states its own
    // version in "svcVersion".
    std::string service;
    bool found = ie && QueryText(ie.Get(), "Version", version);
    if (ie && QueryText(ie.Get(), "svcVersion", service) && !service.empty()) {
      version = service;
      found = true;
    }
    if (found) {
      RegKey settings = OpenKeyRead(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
      std::string minor;
      const bool hasMinor = settings && QueryText(settings.Get(), "MinorVersion", minor);
      version = BrowserVersionText(version, minor, hasMinor);
    }
  }
  if (version.empty()) {
    const std::string browser = GetDefaultBrowser();
    if (browser.find("iexplore.exe") != std::string::npos) version = FileVersion(browser);
  }
  return version;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
TDirectX::TDirectX() { SetExceptionModes(ModeSet(emExceptionStack)); }

void TDirectX::GetInfo() {
  data_.Version.clear();
  {
    RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\DirectX");
    if (key) {
      std::string version;
      QueryText(key.Get(), "Version", version);
      if (version.empty()) {
        DWORD type = 0;
        std::vector<unsigned char> data;
        if (QueryValue(key.Get(), "InstalledVersion", type, data))
          version = DirectXVersionFromInstalled(data.data(), data.size());
      }
      data_.Version = version;
    }
  }
  const struct {
    const char* key;
    TStringList& list;
  } kLists[] = {
      {"\\SOFTWARE\\Microsoft\\Direct3D\\Drivers", data_.Direct3D},
      {"\\SOFTWARE\\Microsoft\\DirectPlay\\Services", data_.DirectPlay},
      {"\\SOFTWARE\\Microsoft\\DirectMusic\\SoftwareSynths", data_.DirectMusic},
  };
  for (const auto& l : kLists) {
    l.list.Clear();
    TStringList subkeys;
    {
      TRegistry reg(HKEY_LOCAL_MACHINE);
      if (!reg.OpenKeyReadOnly(l.key)) continue;
      reg.GetKeyNames(subkeys);
    }
    for (const std::string& name : subkeys) {
      RegKey sub = OpenKeyRead(HKEY_LOCAL_MACHINE, std::string(l.key) + "\\" + name);
      std::string description;
      if (sub && QueryText(sub.Get(), "Description", description)) l.list.Add(description);
    }
  }
}

void TDirectX::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteDirectXElement(data_, report);
  if (Standalone) WriteXMLFooter(report);
}

// ---------------------------------------------------------------------------------------------
TASPI32::TASPI32() { SetExceptionModes(ModeSet(emExceptionStack)); }

void TASPI32::GetInfo() {
  TASPIBinding binding;
  struct Release {
    TASPIBinding& b;
    ~Release() { FreeASPI(b); }
  } release{binding};
  InitASPI(binding);
  data_.ASPI.clear();
  const std::string searchPath = GetSystemSearchPath();
  const uint32_t r = ScanASPIDevices(binding, data_.Devices);
  if (SupportInfoStatus(r) != kASPIStatusCompleted) return;
  char found[MAX_PATH + 1] = {0};
  char* filePart = nullptr;
  const DWORD n = SearchPathA(searchPath.c_str(), "wnaspi32.dll", nullptr, MAX_PATH, found, &filePart);
  if (n > 0 && n < MAX_PATH) data_.ASPI = FileVersion("wnaspi32.dll");
}

void TASPI32::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteASPI32Element(data_, report);
  if (Standalone) WriteXMLFooter(report);
}

// ---------------------------------------------------------------------------------------------
TEngines::TEngines() {
  directX_.reset(new TDirectX);
  aspi32_.reset(new TASPI32);
  AddSubCollector(aspi32_.get());
  AddSubCollector(directX_.get());
  SetExceptionModes(ModeSet(emExceptionStack));
}

TEngines::~TEngines() = default;

void TEngines::GetInfo() {
  // The component objects may start servers: their reads run beside the rest.
  TComVersionRead dao({"DAO.DBEngine.36", "DAO.DBEngine.35", "DAO.DBEngine"});
  TComVersionRead ado({"adodb.connection"});
  directX_->GetInfo();
  aspi32_->GetInfo();
  // Every value is read afresh: software removed since the last call is not reported again.
  data_ = TEnginesData();
  data_.BDE = ReadBDE();
  data_.ODBC = ReadODBC();
  data_.NET = ReadNET();
  data_.IE = ReadIE();
  data_.OpenGL = SystemFileVersion("opengl32.dll");
  data_.DAO = dao.Result(kComTimeoutMs);
  data_.ADO = ado.Result(kComTimeoutMs);
}

void TEngines::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteEnginesElement(data_, report);
  directX_->Report(report, false);
  aspi32_->Report(report, false);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
