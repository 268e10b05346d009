// The operating-system collector's pure part: the gathered values as plain records, the
// decoders that turn registry data into them, and the report lines written from them. Nothing
// here includes windows.h, so the native build tests all of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "HXL_Common.h"
#include "Qorvex_Connection.h"
#include "Qorvex_Routines.h"

namespace hxl {

// ---------------------------------------------------------------------------------------------
// Operating system.
enum TOSPlatform : uint8_t { opWin31 = 0, opWin9x = 1, opWinNT = 2 };

struct TOSData {
  int32_t BuildNumber = 0;
  int32_t MajorVersion = 0;
  int32_t MinorVersion = 0;
  TOSPlatform Platform = opWin31;
  std::string CSD;
  std::string Version;
  std::string RegisteredUser;
  std::string ProductID;
  std::string RegisteredOrg;
  TStringList Environment;
  TStringList Folders;
  std::string ProductKey;
  std::string DVDRegion;
  std::string LanguageID;
};

// "Windows 3.1x", "Windows 9x", "Windows NT"; empty for a value outside the enumeration.
const char* PlatformText(TOSPlatform platform);
// The platform of a version query's platform identifier; false (and `platform` untouched) for an
// identifier outside 0-2.
bool PlatformFromId(uint32_t platformId, TOSPlatform& platform);

// The shell folders listed under "Folders", in report order: prefix and shell folder identifier.
struct TShellFolder {
  const char* prefix;
  int id;
};
extern const TShellFolder kShellFolders[];
extern const size_t kShellFolderCount;

// The registry folder values listed first under "Folders": prefix and value name.
struct TRegistryFolder {
  const char* prefix;
  const char* valueName;
};
extern const TRegistryFolder kRegistryFolders[];
extern const size_t kRegistryFolderCount;

// The profile folder: the desktop path up to, not including, its last backslash (at most the
// last 255 characters of that); a path without a backslash is taken whole.
std::string ProfileFromDesktop(const std::string& desktop);

// A shell folder's path as reported: empty for a folder without a file-system path (some shells
// answer such folders with their parsing name, "::{...}").
std::string FileSystemPath(const std::string& path);

// The service text after the Q246009 hot fix: on NT, "Service Pack 6" becomes "Service Pack 6a"
// when `q246009Installed` says so (asked only in that case).
std::string ServicePackText(const std::string& csd, bool isNT, const std::function<bool()>& q246009Installed);

// "$" and four upper-case hexadecimal digits: $0409.
std::string LanguageIDText(unsigned languageId);

// Product keys. Only the last group of five characters is ever reported; the others read
// "XXXXX", as the system's own licence tools show a key.
//
// The characters of a key stored in a "DigitalProductId" value (bytes 52-66 hold the key as a
// 25-digit number in base 24, least significant byte first). `count` characters are decoded
// from the end of the key; empty when the data is too short, holds no key (all zero) or is not
// a number of 25 base-24 digits.
std::string DecodeDigitalProductIdTail(const unsigned char* data, size_t size, size_t count);
// The masked key of a "DigitalProductId" value, "XXXXX-XXXXX-XXXXX-XXXXX-" and the last group;
// empty when there is no key in it.
std::string ProductKeyFromDigitalProductId(const unsigned char* data, size_t size);
// A key stored as text ("ABCDE-FGHIJ-..."): every group but the last masked as "XXXXX"; empty
// when the text has no group separator (no part of it can be shown safely).
std::string MaskProductKeyText(const std::string& key);

// Name and value of a "name=value" line: the name is the text before the first "=" (all of it
// when there is none), the value the text after it (empty when there is none).
std::string NameOfLine(const std::string& line);
std::string ValueOfLine(const std::string& line);

// The OperatingSystem element.
void WriteOperatingSystemElement(const TOSData& os, TStringList& report);

// ---------------------------------------------------------------------------------------------
// NT product type, suites, service pack and hot fixes.
enum TNtProductType : uint8_t {
  ptUnknown = 0,
  ptWorkStation = 1,
  ptServer = 2,
  ptAdvancedServer = 3,
  ptDataCenter = 4,
  ptWeb = 5,
};

enum TNTSuite : uint8_t {
  suSmallBusiness = 0,
  suEnterprise = 1,
  suBackOffice = 2,
  suCommunications = 3,
  suTerminal = 4,
  suSmallBusinessRestricted = 5,
  suEmbeddedNT = 6,
  suDataCenter = 7,
  suSingleUserTS = 8,
  suPersonal = 9,
  suBlade = 10,
  suEmbeddedRestricted = 11,
};
using TNTSuites = uint16_t;  // bit n = suite of ordinal n, as the platform's suite mask
constexpr bool HasSuite(TNTSuites suites, TNTSuite s) { return (suites >> s) & 1u; }

struct TNTSpecificData {
  uint16_t ServicePackMinorVersion = 0;
  uint16_t ServicePackMajorVersion = 0;
  TNtProductType ProductType = ptUnknown;
  TNTSuites InstalledSuites = 0;
  std::string HotFixes;
};

// The extended version record's product byte (1 workstation, 2 domain controller, 3 server);
// ptUnknown for anything else.
TNtProductType ProductTypeFromProductByte(uint8_t productType);
// The suite mask's bits 0-11 as suites.
TNTSuites SuitesFromMask(uint32_t suiteMask);
// The product type after the suites that name an edition: enterprise, data center, blade.
TNtProductType ProductTypeWithSuites(TNtProductType type, TNTSuites suites);
// The "ProductType" text of ProductOptions ("WinNT", "ServerNT", "LanmanNT"); ptUnknown else.
TNtProductType ProductTypeFromOptions(const std::string& text);
// Edition name by Windows version, product type and suites; "Unknown" where none applies.
std::string ProductTypeText(TWindowsVersion kind, TNtProductType type, TNTSuites suites);
// One line per suite, label "=" 0 or 1, for the overview.
void SuitesList(TNTSuites suites, TStringList& list);
// The names as one comma-separated text; a name holding a blank, a comma, a double quote or a
// control character is enclosed in double quotes with inner quotes doubled.
std::string CommaText(const TStringList& names);

// The NTSpecific element; `kind` picks the edition names.
void WriteNTSpecificElement(const TNTSpecificData& nt, TWindowsVersion kind, TStringList& report);

// ---------------------------------------------------------------------------------------------
// Internet settings.
struct TInternetData {
  std::string DefaultBrowser;
  TStringList ProxyServer;
  std::string DefaultMailClient;
  TConnectionType ConnectionType = ctNone;
};

// "None", "LAN", "Dialup"; "None" for a value outside the enumeration.
const char* ConnectionTypeText(TConnectionType type);
// Splits comma-separated text: items are separated by commas and, outside double quotes, by
// blanks and control characters; a quoted item keeps its blanks and commas, "" inside it is
// one quote. `items` is cleared first.
void SplitCommaText(const std::string& text, TStringList& items);
// The proxy setting's items: "protocol=host:port;protocol=host:port" or a single "host:port".
void ProxyServerItems(const std::string& proxyServer, TStringList& items);

// The Internet element.
void WriteInternetElement(const TInternetData& internet, TStringList& report);

}  // namespace hxl
