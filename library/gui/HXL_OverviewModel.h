// What the overview window's pages show, as plain data: captions with values, lists, check lists
// and trees, built from the collectors' properties. The window turns a page's content into
// controls; nothing here touches a window, so the texts can be checked without one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Qorvex_Datetime.h"

namespace hxl {

class TQorvexSystemInfo;

// Page indices of the overview window; bit N of TOverviewPages stands for page N.
enum TOverviewPage : int {
  opMachine = 0, opOS, opCPU, opMemory, opDisplay, opMonitor, opAPM, opMedia, opNetwork, opDevices,
  opPrinters, opStorage, opUSB, opEngines, opDrives, opTimeZone, opStartup, opSoftware, opProcesses, opAbout,
  OverviewPageCount
};
using TOverviewPages = uint32_t;
constexpr TOverviewPages AllDataPages = 0x7FFFF;

// The tab caption of a page, blanks included.
const char* OverviewPageCaption(int page);
// The caption without its surrounding blanks.
std::string TrimmedPageCaption(int page);

struct TPageField {
  std::string Caption, Value;
};
struct TPageCheck {
  std::string Caption;
  bool Checked = false;
};
struct TPageNode {
  std::string Text;
  int Tag = -1;  // index into the collector's list, -1 for group nodes
  std::vector<TPageNode> Children;
};

enum TPagePartKind { pkFields, pkList, pkChecks, pkTree, pkText };

struct TPagePart {
  TPagePartKind Kind = pkFields;
  std::string Title;                               // caption above the part, may be empty
  std::vector<TPageField> Fields;                  // pkFields
  std::vector<std::string> Columns;                // pkList
  std::vector<std::vector<std::string>> Rows;      // pkList
  std::vector<TPageCheck> Checks;                  // pkChecks
  std::vector<TPageNode> Nodes;                    // pkTree (top-level nodes)
  std::vector<std::string> Lines;                  // pkText
};

struct TSubPage {
  std::string Caption;
  std::vector<TPagePart> Parts;
};

struct TPageContent {
  std::string Caption;                 // tab caption (a page may rename its tab)
  std::vector<std::string> Header;     // lines above the sub-pages
  std::vector<TSubPage> SubPages;      // one without a caption shows no tabs
};

// Locale pieces the page texts need.
struct TPageLocale {
  TDateTimeFormats Dates;
  std::string Thousand = ",";
  bool NTFamily = true;
  std::string UserStartupFolder, CommonStartupFolder;  // where the startup page's folder entries live
};

// "#,##" (nothing for 0) and "#,#0" number pictures with the locale's thousands separator.
std::string GroupDigits(int64_t value, const std::string& separator, bool blankZero);

// Builds the content of one page from the component's collectors; pages without content yet
// give a page with their caption only.
TPageContent BuildPage(int page, const TQorvexSystemInfo& info, const TPageLocale& locale);

// The parts of single pages, for the builder and for tests.
class TCPU;
class TMemory;
class TMachine;
class TOperatingSystem;
class TDisk;
class TDevices;
class TTimeZone;
class TSoftware;
class TPrinters;
class TStartup;
class TProcessList;
class TEngines;
class TDisplay;
class TMonitor;
class TAPM;
class TMedia;
class TNetwork;
class TStorage;
class TUSB;
TPageContent CPUPage(const TCPU& cpu);
TPageContent MemoryPage(const TMemory& memory, const TPageLocale& locale);
TPageContent MachinePage(const TMachine& machine, const TPageLocale& locale);
TPageContent OSPage(const TOperatingSystem& os, const TPageLocale& locale);
TPageContent DrivesPage(const TDisk& disk, const TPageLocale& locale);
// Devices under class nodes, under a root named after the machine.
TPageContent DevicesPage(const TDevices& devices, const std::string& machineName);
TPageContent TimeZonePage(const TTimeZone& zone, const TPageLocale& locale);
TPageContent SoftwarePage(const TSoftware& software);
TPageContent PrintersPage(const TPrinters& printers);
TPageContent StartupPage(const TStartup& startup, const TPageLocale& locale);
TPageContent ProcessesPage(const TProcessList& processes, bool ntFamily);
TPageContent EnginesPage(const TEngines& engines);
TPageContent DisplayPage(const TDisplay& display, bool ntFamily);
TPageContent MonitorPage(const TMonitor& monitor);
TPageContent APMPage(const TAPM& apm);
TPageContent MediaPage(const TMedia& media);
TPageContent NetworkPage(TNetwork& network);
TPageContent StoragePage(const TStorage& storage);
// The USB tree: each node under the node its ParentIndex names (an earlier one), else at the top.
TPageContent USBPage(const TUSB& usb);

}  // namespace hxl
