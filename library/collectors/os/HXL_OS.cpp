// The operating-system collector and its NT and internet sub-collectors: the calls into Windows.
#include "HXL_OS.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "Qorvex_Connection.h"
#include "Qorvex_Registry.h"
#include "Qorvex_Routines.h"

namespace hxl {

namespace {

const char kNTCurrentVersionKey[] = "\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const char kWindowsCurrentVersionKey[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kQ246009Key[] = "\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";
const char kHotFixKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\HotFix";
const char kProductOptionsKey[] = "\\System\\CurrentControlSet\\Control\\ProductOptions";

// The basic version record (148 bytes); false when the query fails.
bool QueryBasicVersion(OSVERSIONINFOA& vi) {
  ZeroMemory(&vi, sizeof vi);
  vi.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  return GetVersionExA(&vi) != FALSE;
}

std::string TempFolder() {
  char buf[MAX_PATH + 1] = {0};
  const DWORD n = GetTempPathA(MAX_PATH, buf);
  return n > 0 && n < MAX_PATH ? std::string(buf, n) : std::string();
}

// The product key as far as it may be shown: from "DigitalProductId", or on the 95 family from
// the text value "ProductKey"; the previous value stays when neither exists.
void ReadProductKey(const TRegistry& reg, std::string& productKey) {
  if (reg.ValueExists("DigitalProductId")) {
    productKey.clear();
    if (reg.GetDataType("DigitalProductId") != REG_BINARY) return;  // not the system's own record
    std::vector<unsigned char> data = reg.ReadBinaryData("DigitalProductId");
    productKey = ProductKeyFromDigitalProductId(data.data(), data.size());
    std::fill(data.begin(), data.end(), 0);
    return;
  }
  if (!IsNT && reg.ValueExists("ProductKey")) {
    const DWORD type = reg.GetDataType("ProductKey");
    productKey = type == REG_SZ || type == REG_EXPAND_SZ ? MaskProductKeyText(reg.ReadString("ProductKey")) : "";
  }
}

}  // namespace

bool Q246009Installed() {
  TRegistry reg(HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly(kQ246009Key) || !reg.ValueExists("Installed")) return false;
  try {
    return reg.ReadInteger("Installed") == 1;
  } catch (const ERegistryError&) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// TNTSpecific

TNTSpecific::TNTSpecific() { SetExceptionModes(ModeSet(emExceptionStack)); }

void TNTSpecific::GetInfo() {
  data_.HotFixes.clear();
  OSVERSIONINFOA basic;
  if (QueryBasicVersion(basic) && basic.dwPlatformId == VER_PLATFORM_WIN32_NT && basic.dwMajorVersion == 5) {
    OSVERSIONINFOEXA ex;
    ZeroMemory(&ex, sizeof ex);
    ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);  // the extended record of 156 bytes
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex))) {
      const TNtProductType fromByte = ProductTypeFromProductByte(ex.wProductType);
      if (fromByte != ptUnknown) data_.ProductType = fromByte;
      data_.InstalledSuites = SuitesFromMask(ex.wSuiteMask);
      data_.ProductType = ProductTypeWithSuites(data_.ProductType, data_.InstalledSuites);
      data_.ServicePackMajorVersion = ex.wServicePackMajor;
      data_.ServicePackMinorVersion = ex.wServicePackMinor;
    }
  }
  if (data_.ProductType == ptUnknown) {
    // A value of another kind names no product type.
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (reg.OpenKeyReadOnly(kProductOptionsKey)) {
      const DWORD type = reg.GetDataType("ProductType");
      if (type == REG_SZ || type == REG_EXPAND_SZ) data_.ProductType = ProductTypeFromOptions(reg.ReadString("ProductType"));
    }
  }
  TRegistry hotfixes(HKEY_LOCAL_MACHINE);
  if (hotfixes.OpenKeyReadOnly(kHotFixKey)) {
    TStringList names;
    hotfixes.GetKeyNames(names);
    data_.HotFixes = CommaText(names);
  }
}

std::string TNTSpecific::GetProductTypeStr(TNtProductType type) const {
  return ProductTypeText(OSVersionKind, type, data_.InstalledSuites);
}

void TNTSpecific::GetSuitesList(TStringList& list) const { SuitesList(data_.InstalledSuites, list); }

void TNTSpecific::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteNTSpecificElement(data_, OSVersionKind, report);
  if (Standalone) WriteXMLFooter(report);
}

// ---------------------------------------------------------------------------------------------
// TInternet

TInternet::TInternet() { SetExceptionModes(ModeSet(emExceptionStack)); }

void TInternet::GetInfo() {
  data_.DefaultBrowser = GetDefaultBrowser();
  data_.DefaultMailClient = GetDefaultMailClient();
  data_.ConnectionType = DetectConnectionType();
  ProxyServerItems(GetProxyServer(), data_.ProxyServer);
}

void TInternet::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteInternetElement(data_, report);
  if (Standalone) WriteXMLFooter(report);
}

// ---------------------------------------------------------------------------------------------
// TOperatingSystem

TOperatingSystem::TOperatingSystem()
    : timeZone_(new TTimeZone), ntSpecific_(new TNTSpecific), internet_(new TInternet), localeInfo_(new TLocaleInfo) {
  // Modes pass on in this order.
  AddSubCollector(internet_.get());
  AddSubCollector(localeInfo_.get());
  AddSubCollector(ntSpecific_.get());
  AddSubCollector(timeZone_.get());
  SetExceptionModes(ModeSet(emExceptionStack));
}

TOperatingSystem::~TOperatingSystem() {
  data_.Environment.Clear();
  data_.Folders.Clear();
  timeZone_.reset();
  ntSpecific_.reset();
  internet_.reset();
  localeInfo_.reset();
}

void TOperatingSystem::GetInfo() {
  data_.Folders.Clear();
  timeZone_->GetInfo();
  ntSpecific_->GetInfo();
  internet_->GetInfo();
  localeInfo_->GetInfo(LocaleUserDefault);
  ReadVersion();
  ReadRegistration();
  ReadFolders();
  ReadEnvironment(data_.Environment);
  data_.LanguageID = LanguageIDText(GetSystemDefaultLangID());
}

void TOperatingSystem::ReadVersion() {
  OSVERSIONINFOA vi;
  if (!QueryBasicVersion(vi)) return;
  data_.MajorVersion = static_cast<int32_t>(vi.dwMajorVersion);
  data_.MinorVersion = static_cast<int32_t>(vi.dwMinorVersion);
  data_.BuildNumber = static_cast<int32_t>(vi.dwBuildNumber & 0xFFFF);
  PlatformFromId(vi.dwPlatformId, data_.Platform);
  data_.CSD.assign(vi.szCSDVersion, strnlen(vi.szCSDVersion, sizeof vi.szCSDVersion));
}

void TOperatingSystem::ReadRegistration() {
  data_.Version.clear();
  data_.RegisteredUser.clear();
  data_.RegisteredOrg.clear();
  data_.ProductID.clear();
  const char* const keyPath = IsNT ? kNTCurrentVersionKey : kWindowsCurrentVersionKey;
  TRegistry reg(HKEY_LOCAL_MACHINE);
  if (reg.OpenKeyReadOnly(keyPath)) {
    // Missing values read as empty texts; a value of another kind raises ERegistryError.
    data_.Version = reg.ReadString(IsNT ? "CurrentType" : "Version");
    data_.RegisteredOrg = reg.ReadString("RegisteredOrganization");
    data_.RegisteredUser = reg.ReadString("RegisteredOwner");
    data_.ProductID = reg.ReadString("ProductID");
    ReadProductKey(reg, data_.ProductKey);
    if (reg.ValueExists("DVD_Region"))
      data_.DVDRegion = ReadRegistryValueAsText(HKEY_LOCAL_MACHINE, keyPath, "DVD_Region", true);
    // The folder values live in the Windows key on both families (the NT key has none of them).
    TRegistry folders(HKEY_LOCAL_MACHINE);
    const bool foldersOpen = folders.OpenKeyReadOnly(kWindowsCurrentVersionKey);
    for (size_t i = 0; i < kRegistryFolderCount; ++i)
      data_.Folders.Add(kRegistryFolders[i].prefix +
                        (foldersOpen ? folders.ReadString(kRegistryFolders[i].valueName) : std::string()));
    reg.CloseKey();
    data_.CSD = ServicePackText(data_.CSD, IsNT, Q246009Installed);
  }
}

void TOperatingSystem::ReadFolders() {
  data_.Folders.Add("Windows=" + GetWindowsFolder());
  data_.Folders.Add("System=" + GetSystemFolder());
  data_.Folders.Add("Temp=" + TempFolder());
  std::vector<int> ids;
  for (size_t i = 0; i < kShellFolderCount; ++i) ids.push_back(kShellFolders[i].id);
  const std::vector<std::wstring> paths = GetSpecialFolders(nullptr, ids);
  std::string desktop;
  for (size_t i = 0; i < kShellFolderCount && i < paths.size(); ++i) {
    const std::string path = FileSystemPath(WideToAnsi(paths[i]));
    if (kShellFolders[i].id == 0) desktop = path;
    data_.Folders.Add(kShellFolders[i].prefix + path);
  }
  data_.Folders.Add("Profile=" + ProfileFromDesktop(desktop));
}

void TOperatingSystem::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteOperatingSystemElement(data_, report);
  if (IsNT) ntSpecific_->Report(report, false);
  timeZone_->Report(report, false);
  internet_->Report(report, false);
  localeInfo_->Report(report, false);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
