// The operating-system collector's decoders and report lines.
#include "HXL_OSText.h"

#include <algorithm>
#include <cstring>

#include "HXL_ReportWriter.h"

namespace hxl {

// ---------------------------------------------------------------------------------------------
// Operating system.

const char* PlatformText(TOSPlatform platform) {
  static const char* const kNames[] = {"Windows 3.1x", "Windows 9x", "Windows NT"};
  return platform < sizeof kNames / sizeof kNames[0] ? kNames[platform] : "";
}

bool PlatformFromId(uint32_t platformId, TOSPlatform& platform) {
  if (platformId > opWinNT) return false;
  platform = static_cast<TOSPlatform>(platformId);
  return true;
}

const TRegistryFolder kRegistryFolders[] = {
    {"CommonFiles=", "CommonFilesDir"}, {"ProgramFiles=", "ProgramFilesDir"}, {"Device=", "DevicePath"},
    {"OtherDevice=", "OtherDevicePath"}, {"Media=", "MediaPath"},          {"Config=", "ConfigPath"},
    {"Wallpaper=", "WallPaperDir"},
};
const size_t kRegistryFolderCount = sizeof kRegistryFolders / sizeof kRegistryFolders[0];

const TShellFolder kShellFolders[] = {
    {"AppData=", 26},         {"CommonDesktopDir=", 25}, {"CommonAltStartUp=", 30}, {"RecycleBin=", 10},
    {"CommonPrograms=", 23},  {"CommonStartMenu=", 22},  {"CommonStartup=", 24},    {"CommonFavorites=", 31},
    {"Cookies=", 33},         {"Controls=", 3},          {"Desktop=", 0},           {"DesktopDir=", 16},
    {"Favorites=", 6},        {"Drives=", 17},           {"Fonts=", 20},            {"History=", 34},
    {"Internet=", 1},         {"InternetCache=", 32},    {"NetWork=", 18},          {"NetHood=", 19},
    {"MyDocuments=", 5},      {"PrintHood=", 27},        {"Printers=", 4},          {"Programs=", 2},
    {"Recent=", 8},           {"SendTo=", 9},            {"StartMenu=", 11},        {"StartUp=", 7},
    {"Templates=", 21},
};
const size_t kShellFolderCount = sizeof kShellFolders / sizeof kShellFolders[0];

std::string ProfileFromDesktop(const std::string& desktop) {
  const size_t slash = desktop.rfind('\\');
  if (slash == std::string::npos) return desktop;
  const size_t keep = std::min<size_t>(slash, 255);
  return desktop.substr(slash - keep, keep);
}

std::string FileSystemPath(const std::string& path) { return path.compare(0, 2, "::") == 0 ? std::string() : path; }

std::string ServicePackText(const std::string& csd, bool isNT, const std::function<bool()>& q246009Installed) {
  if (isNT && csd == "Service Pack 6" && q246009Installed && q246009Installed()) return "Service Pack 6a";
  return csd;
}

std::string LanguageIDText(unsigned languageId) { return Format("$%.4x", languageId & 0xFFFFu); }

// ---------------------------------------------------------------------------------------------
// Product keys.

namespace {

constexpr size_t kKeyOffset = 52;  // first byte of the key inside a DigitalProductId value
constexpr size_t kKeyBytes = 15;
constexpr size_t kKeyDigits = 25;
constexpr size_t kGroupLength = 5;
const char kKeyAlphabet[] = "BCDFGHJKMPQRTVWXY2346789";  // the 24 digits of a key
const char kMaskedGroup[] = "XXXXX";

}  // namespace

std::string DecodeDigitalProductIdTail(const unsigned char* data, size_t size, size_t count) {
  if (!data || size < kKeyOffset + kKeyBytes) return std::string();
  count = std::min(count, kKeyDigits);
  unsigned char number[kKeyBytes];
  std::memcpy(number, data + kKeyOffset, kKeyBytes);
  if (std::all_of(number, number + kKeyBytes, [](unsigned char b) { return b == 0; })) return std::string();
  // Long division by 24, digit by digit from the end of the key.
  std::string tail(count, ' ');
  for (size_t digit = kKeyDigits; digit-- > 0;) {
    unsigned remainder = 0;
    for (size_t j = kKeyBytes; j-- > 0;) {
      const unsigned value = remainder << 8 | number[j];
      number[j] = static_cast<unsigned char>(value / 24);
      remainder = value % 24;
    }
    if (digit >= kKeyDigits - count) tail[digit - (kKeyDigits - count)] = kKeyAlphabet[remainder];
  }
  // Twenty-five digits must take the whole number; anything left over is another format.
  const bool complete = std::all_of(number, number + kKeyBytes, [](unsigned char b) { return b == 0; });
  std::fill(number, number + kKeyBytes, 0);
  if (!complete) {
    std::fill(tail.begin(), tail.end(), '\0');
    tail.clear();
  }
  return tail;
}

std::string ProductKeyFromDigitalProductId(const unsigned char* data, size_t size) {
  std::string last = DecodeDigitalProductIdTail(data, size, kGroupLength);
  if (last.size() != kGroupLength) return std::string();
  std::string masked;
  for (size_t g = 0; g + 1 < kKeyDigits / kGroupLength; ++g) masked += std::string(kMaskedGroup) + "-";
  return masked + last;
}

std::string MaskProductKeyText(const std::string& key) {
  const std::string text = Trim(key);
  const size_t lastDash = text.rfind('-');
  if (lastDash == std::string::npos) return std::string();
  std::string masked;
  for (char c : text.substr(0, lastDash))
    if (c == '-') masked += std::string(kMaskedGroup) + "-";
  return masked + kMaskedGroup + "-" + text.substr(lastDash + 1);
}

// ---------------------------------------------------------------------------------------------
// Report of the operating system.

std::string NameOfLine(const std::string& line) { return line.substr(0, line.find('=')); }

std::string ValueOfLine(const std::string& line) {
  const size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

namespace {

// A section of "name=value" lines, each line reported with its own value.
void WriteNameValueSection(TReportWriter& w, const char* sectionName, const TStringList& lines) {
  auto section = w.Section(sectionName);
  for (const std::string& line : lines) w.MultiLineText(NameOfLine(line), ValueOfLine(line));
}

}  // namespace

void WriteOperatingSystemElement(const TOSData& os, TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("OperatingSystem", "TOperatingSystem");
  w.Text("Platform", PlatformText(os.Platform));
  w.MultiLineText("VersionName", os.Version);
  w.Integer("MajorVersion", os.MajorVersion);
  w.Integer("MinorVersion", os.MinorVersion);
  w.Integer("Build", os.BuildNumber);
  w.MultiLineText("CSD", os.CSD);
  w.MultiLineText("ProductID", os.ProductID);
  w.MultiLineText("ProductKey", os.ProductKey);
  w.MultiLineText("RegisteredUser", os.RegisteredUser);
  w.MultiLineText("RegisteredOrganisation", os.RegisteredOrg);
  w.MultiLineText("DVDRegion", os.DVDRegion);
  WriteNameValueSection(w, "Environment", os.Environment);
  WriteNameValueSection(w, "Folders", os.Folders);
}

// ---------------------------------------------------------------------------------------------
// NT product type and suites.

TNtProductType ProductTypeFromProductByte(uint8_t productType) {
  switch (productType) {
    case 1: return ptWorkStation;
    case 2:  // domain controller
    case 3: return ptServer;
    default: return ptUnknown;
  }
}

TNTSuites SuitesFromMask(uint32_t suiteMask) { return static_cast<TNTSuites>(suiteMask & 0x0FFFu); }

TNtProductType ProductTypeWithSuites(TNtProductType type, TNTSuites suites) {
  if (HasSuite(suites, suEnterprise)) type = ptAdvancedServer;
  if (HasSuite(suites, suDataCenter)) type = ptDataCenter;
  if (HasSuite(suites, suBlade)) type = ptWeb;
  return type;
}

TNtProductType ProductTypeFromOptions(const std::string& text) {
  if (text == "WinNT") return ptWorkStation;
  if (text == "ServerNT") return ptServer;
  if (text == "LanmanNT") return ptAdvancedServer;
  return ptUnknown;
}

namespace {

// Edition names by product type (ptWorkStation .. ptWeb); null where the version has none.
struct TEditionNames {
  const char* names[5];
};
const TEditionNames kNT4Editions = {{"Workstation", "Server", "Enterprise Server", nullptr, nullptr}};
const TEditionNames k2000Editions = {{"Professional", "Server", "Advanced Server", "Datacenter Server", nullptr}};
const TEditionNames k2003Editions = {
    {nullptr, "Standard Edition", "Enterprise Edition", "Datacenter Edition", "Web Edition"}};

const TEditionNames* EditionsOf(TWindowsVersion kind) {
  switch (kind) {
    case wvWinNT3:
    case wvWinNT4: return &kNT4Editions;
    case wvWin2000: return &k2000Editions;
    case wvWin2003: return &k2003Editions;
    default: return nullptr;
  }
}

}  // namespace

std::string ProductTypeText(TWindowsVersion kind, TNtProductType type, TNTSuites suites) {
  if (kind == wvWinXP) return HasSuite(suites, suPersonal) ? "Home Edition" : "Professional";
  const TEditionNames* editions = EditionsOf(kind);
  if (!editions || type < ptWorkStation || type > ptWeb) return "Unknown";
  const char* name = editions->names[type - ptWorkStation];
  return name ? name : "Unknown";
}

void SuitesList(TNTSuites suites, TStringList& list) {
  static const struct {
    const char* label;
    TNTSuite suite;
  } kLabels[] = {
      {"Microsoft Small Business Server=%d", suSmallBusiness},
      {"Enterprise Edition/Advanced Server=%d", suEnterprise},
      {"Microsoft BackOffice Components=%d", suBackOffice},
      {"Communications=%d", suCommunications},
      {"Microsoft Small Business Server with the restrictive client license in force=%d", suSmallBusinessRestricted},
      {"Terminal Services=%d", suTerminal},
      {"Embedded NT=%d", suEmbeddedNT},
      {"Datacenter Edition/Datacenter Server=%d", suDataCenter},
      {"Web Edition=%d", suBlade},
  };
  for (const auto& l : kLabels) list.Add(Format(l.label, HasSuite(suites, l.suite) ? 1 : 0));
}

std::string CommaText(const TStringList& names) {
  std::string text;
  for (int i = 0; i < names.Count(); ++i) {
    const std::string& name = names[i];
    const bool quote = std::any_of(name.begin(), name.end(), [](char c) {
      return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
    });
    if (i > 0) text += ',';
    if (!quote) {
      text += name;
      continue;
    }
    text += '"';
    for (char c : name) {
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

void WriteNTSpecificElement(const TNTSpecificData& nt, TWindowsVersion kind, TStringList& report) {
  static const struct {
    const char* name;
    TNTSuite suite;
  } kSuiteLines[] = {
      {"MSSmallBusinessServer", suSmallBusiness},
      {"Windows2000AdvancedServer", suEnterprise},
      {"MSBackOfficeComponents", suBackOffice},
      {"Communications", suCommunications},
      {"TerminalServices", suTerminal},
      {"MSSmallBusinessServerWithRestrictiveClientLicenseInForce", suSmallBusinessRestricted},
      {"EmbeddedNT", suEmbeddedNT},
      {"Windows2000DatacenterServer", suDataCenter},
  };
  TReportWriter w(report);
  auto element = w.Element("NTSpecific", "TNTSpecific");
  w.Text("ProductType", ProductTypeText(kind, nt.ProductType, nt.InstalledSuites));
  for (const auto& line : kSuiteLines) w.Boolean(line.name, HasSuite(nt.InstalledSuites, line.suite) ? 1 : 0);
  w.Integer("ServicePack_MajorVersion", nt.ServicePackMajorVersion);
  w.Integer("ServicePack_MinorVersion", nt.ServicePackMinorVersion);
  w.MultiLineText("HotFixes", nt.HotFixes);
}

// ---------------------------------------------------------------------------------------------
// Internet settings.

const char* ConnectionTypeText(TConnectionType type) {
  static const char* const kNames[] = {"None", "LAN", "Dialup"};
  return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : kNames[0];
}

void SplitCommaText(const std::string& text, TStringList& items) {
  items.Clear();
  const std::string t = text.substr(0, text.find('\0'));
  const size_t n = t.size();
  auto blank = [&](size_t i) { return i < n && static_cast<unsigned char>(t[i]) <= ' '; };
  size_t p = 0;
  while (blank(p)) ++p;
  while (p < n) {
    std::string item;
    if (t[p] == '"') {
      // Quoted: up to the closing quote; a doubled quote is one quote.
      ++p;
      while (p < n) {
        if (t[p] == '"') {
          if (p + 1 < n && t[p + 1] == '"') {
            item += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += t[p++];
      }
    } else {
      const size_t start = p;
      while (p < n && static_cast<unsigned char>(t[p]) > ' ' && t[p] != ',') ++p;
      item = t.substr(start, p - start);
    }
    items.Add(item);
    while (blank(p)) ++p;
    if (p < n && t[p] == ',') {
      if (p + 1 == n) items.Add(std::string());  // a trailing comma ends with an empty item
      do ++p;
      while (blank(p));
    }
  }
}

void ProxyServerItems(const std::string& proxyServer, TStringList& items) {
  std::string text = proxyServer;
  std::replace(text.begin(), text.end(), ';', ',');
  SplitCommaText(text, items);
}

void WriteInternetElement(const TInternetData& internet, TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("Internet", "TInternet");
  w.MultiLineText("DefaultBrowser", internet.DefaultBrowser);
  w.MultiLineText("DefaultMailClient", internet.DefaultMailClient);
  w.Text("Connection", ConnectionTypeText(internet.ConnectionType));
  auto section = w.Section("ProxyServer");
  for (const std::string& item : internet.ProxyServer) {
    // "protocol=host:port" is named after its protocol; a bare "host:port" serves every protocol
    // and is reported with an empty name.
    const bool named = item.find('=') != std::string::npos;
    w.MultiLineText(named ? NameOfLine(item) : "", named ? ValueOfLine(item) : item);
  }
}

}  // namespace hxl
