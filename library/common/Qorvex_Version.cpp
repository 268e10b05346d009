// Windows version classification and the library-load globals.
#include <cstdint>
#include <string>

#include "Qorvex_Routines.h"

namespace hxl {

TWindowsVersion OSVersionKind = wvUnknown;
uint32_t OSMajorVersion = 0, OSMinorVersion = 0, OSBuildNumber = 0;
std::string OSCSDVersion;
std::string OSFamilyName;
std::string OSName;
bool IsNT = false, IsNT4 = false, IsNT5 = false, Is2K = false, IsXP = false, Is2K3 = false;
std::string ClassKey;
std::string MachineName;
unsigned SystemLanguageID = 0;

TWindowsVersion ClassifyWindowsVersion(const TVersionRecord& rec, std::string& csd,
                                       const std::function<bool()>& hotfixQ246009Installed) {
  csd = rec.csdVersion.substr(0, rec.csdVersion.find('\0')).substr(0, 128);
  if (rec.platform == VER_PLATFORM_WIN32_NT_ID) {
    TWindowsVersion kind = wvUnknown;
    if (rec.major == 3) kind = wvWinNT3;
    else if (rec.major == 4) kind = wvWinNT4;
    else if (rec.major == 5) kind = wvWin2000;
    if (rec.major == 5 && rec.minor == 1) kind = wvWinXP;
    if (rec.major == 5 && rec.minor == 2) kind = wvWin2003;
    if (csd == "Service Pack 6" && hotfixQ246009Installed && hotfixQ246009Installed()) csd = "Service Pack 6a";
    return kind;
  }
  if (rec.major == 4 && rec.minor == 0) {
    const std::string service = Trim(csd);
    if (service == "A") return wvWin95OSR1;
    if (service == "B") return wvWin95OSR2;
    if (service == "C") return wvWin95OSR25;
    return wvWin95;
  }
  if (rec.major == 4 && rec.minor == 10) return (rec.build & 0xFFFF) == 2222 ? wvWin98SE : wvWin98;
  if (rec.major == 4 && rec.minor == 90) return wvWinME;
  return wvUnknown;
}

namespace {
struct VersionNames {
  const char* family;
  const char* name;
  bool appendCSD;
};
// Indexed by TWindowsVersion.
const VersionNames kVersionNames[] = {
    {"", "", false},
    {"Windows NT", "Windows NT 3.x ", true},
    {"Windows 95", "Windows 95", false},
    {"Windows NT", "Windows NT 4.x ", true},
    {"Windows 95", "Windows 95 OSR 1", false},
    {"Windows 95", "Windows 95 OSR 2", false},
    {"Windows 95", "Windows 95 OSR 2.5", false},
    {"Windows 98", "Windows 98", false},
    {"Windows 98", "Windows 98 Second Edition", false},
    {"Windows Millenium Edition", "Windows Millenium Edition", false},
    {"Windows 2000", "Windows 2000 ", true},
    {"Windows XP", "Windows XP ", true},
    {"Windows 2003 Server", "Windows Server 2003 ", true},
};
const VersionNames& NamesOf(TWindowsVersion kind) {
  return kind < sizeof kVersionNames / sizeof kVersionNames[0] ? kVersionNames[kind] : kVersionNames[0];
}
}  // namespace

std::string OSFamilyNameOf(TWindowsVersion kind) { return NamesOf(kind).family; }

std::string OSNameOf(TWindowsVersion kind, const std::string& csd) {
  const VersionNames& n = NamesOf(kind);
  return n.appendCSD ? n.name + csd : n.name;
}

void SetVersionGlobals(const TVersionRecord& rec, const std::string& machineName,
                       const std::function<bool()>& hotfixQ246009Installed) {
  OSVersionKind = ClassifyWindowsVersion(rec, OSCSDVersion, hotfixQ246009Installed);
  OSMajorVersion = rec.major;
  OSMinorVersion = rec.minor;
  OSBuildNumber = rec.build;
  const TWindowsVersion k = OSVersionKind;
  IsNT = k == wvWinNT3 || k == wvWinNT4 || k == wvWin2000 || k == wvWinXP || k == wvWin2003;
  IsNT4 = k == wvWinNT4;
  IsNT5 = k == wvWin2000 || k == wvWinXP || k == wvWin2003;
  Is2K = k == wvWin2000;
  IsXP = k == wvWinXP;
  Is2K3 = k == wvWin2003;
  MachineName = UpperCase(machineName);
  OSFamilyName = OSFamilyNameOf(k);
  OSName = OSNameOf(k, OSCSDVersion);
  ClassKey = IsNT ? "SYSTEM\\CurrentControlSet\\Control\\Class" : "SYSTEM\\CurrentControlSet\\Services\\Class";
}

void ClearVersionGlobals() {
  OSVersionKind = wvUnknown;
  OSMajorVersion = OSMinorVersion = OSBuildNumber = 0;
  OSCSDVersion.clear();
  OSFamilyName.clear();
  OSName.clear();
  IsNT = IsNT4 = IsNT5 = Is2K = IsXP = Is2K3 = false;
  ClassKey.clear();
  MachineName.clear();
  SystemLanguageID = 0;
}

}  // namespace hxl
