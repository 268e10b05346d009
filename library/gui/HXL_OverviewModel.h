// What the overview window's pages show, as plain data: captions with values, lists, check lists
// and trees, built from the collectors' properties. The window turns a page's content into
// controls; nothing here touches a window, so the texts can be checked without one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HXL_Areas.h"
#include "HXL_DialogModel.h"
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

// The page that shows an area (the page column of the table of areas).
TOverviewPage PageOfArea(TInfoArea area);

// The images of the overview window (16x16, one strip in the library's resources), in the strip's
// order; oiNone: no image.
enum TOverviewImage : int {
  oiNone = -1, oiComputer, oiWindows, oiCPU, oiMemory, oiDisplay, oiMonitor, oiBattery, oiSpeaker, oiJoystick,
  oiNetCard, oiNetVirtual, oiDevice, oiPrinter, oiPrinterDefault, oiNetPrinter, oiNetPrinterDefault, oiHardDisk,
  oiRemovable, oiUSB, oiHub, oiEmptyPort, oiDetail, oiEngines, oiClock, oiStartup, oiSoftware, oiProcess, oiInfo,
  oiKeyboard, oiMouse, oiFolder, oiRegistry, oiIniFile,
  OverviewImageCount
};
// The image of a page's tab.
int OverviewPageImage(int page);
// The image of a device class (index of the device-class table); the generic device image for
// classes without one of their own.
int DeviceClassImage(int deviceClass);
// A printer's image: network when its port names a share ("\\"), the default variant for the
// default printer.
int PrinterImage(const std::string& port, bool isDefault);

// A USB tree node's image: hubs and controllers, an empty port, or the connected device's class.
int USBNodeImage(int usbClass, int connectionStatus);

// The tab caption of a page, blanks included.
const char* OverviewPageCaption(int page);
// The caption without its surrounding blanks.
std::string TrimmedPageCaption(int page);

struct TPageField {
  std::string Caption, Value;
  std::string Unit;  // shown after the value box ("KB", "bytes"), may be empty
};
struct TPageCheck {
  std::string Caption;
  bool Checked = false;
};
struct TPageNode {
  std::string Text;
  int Tag = -1;  // index into the collector's list, -1 for group nodes, kDetailNode for detail lines
  std::vector<TPageNode> Children;
  int Image = oiNone;
  bool Bold = false;
  static constexpr int kDetailNode = -2;  // drawn navy (white while selected)
};

// pkButtons: a row of push buttons; pkChoice: a drop-down whose selection fills the parts below it
// (ChoiceParts); pkGauges: progress bars with a caption and a text; pkIndicators: coloured panels
// that show the Checks as on/off; pkBanner: the Lines on a dark or light band.
enum TPagePartKind { pkFields, pkList, pkChecks, pkTree, pkText, pkButtons, pkChoice, pkGauges, pkIndicators, pkBanner, pkIcon };

// What a button does: open the detail dialog with the content prepared when the page was filled,
// or one of the window's own commands.
enum TPageAction { paDetail, paDeviceProperties, paDeviceResources, paPrinterSetup, paMail, paWeb };

struct TPageButton {
  std::string Caption;
  TPageAction Action = paDetail;
  TDetailContent Detail;  // paDetail
  bool Enabled = true;    // device buttons start disabled and follow the tree's selection
  std::string Hint;
};

// The drop-downs whose selection fills dependent parts.
enum TPageChoice { pcNone, pcMonitor, pcAdapter, pcDrive };

struct TPageGauge {
  std::string Caption, Text;
  int64_t Max = 100, Position = 0;  // a position outside 0..Max leaves the bar empty
};

struct TPagePart {
  TPagePartKind Kind = pkFields;
  std::string Title;                               // caption above the part, may be empty
  std::vector<TPageField> Fields;                  // pkFields
  std::vector<std::string> Columns;                // pkList
  std::vector<std::vector<std::string>> Rows;      // pkList
  std::vector<int> RowImages;                      // pkList: the image of each row
  int RowImage = oiNone;                           // pkList: the image of rows past the end of RowImages
  bool Headers = true;                             // pkList: column headers shown
  std::vector<TPageCheck> Checks;                  // pkChecks, pkIndicators
  bool Inline = false;                             // pkChecks: check boxes in one row instead of a list
  std::vector<TPageNode> Nodes;                    // pkTree (top-level nodes)
  std::vector<std::string> Lines;                  // pkText, pkBanner; pkIcon: the text beside the icon
  std::string IconOf;                              // pkIcon: the shell's icon of this path; empty: none
  int VisibleLines = 0;                            // pkText: box height in lines (0: all lines)
  std::vector<TPageButton> Buttons;                // pkButtons
  bool Flat = false;                               // pkButtons: flat buttons
  TPageChoice Choice = pcNone;                     // pkChoice
  std::vector<std::string> Items;                  // pkChoice
  int Selected = -1;                               // pkChoice: the item selected first
  std::vector<TPageGauge> Gauges;                  // pkGauges
  bool Dark = false;                               // pkBanner: black band with white text, else white
};

struct TSubPage {
  std::string Caption;
  std::vector<TPagePart> Parts;
  std::vector<TSubPage> SubPages;  // further sub-pages below the parts
  int Image = oiNone;              // the image of its tab
};

struct TPageContent {
  std::string Caption;                 // tab caption (a page may rename its tab)
  std::vector<std::string> Header;     // lines above the sub-pages
  std::vector<TPageCheck> Indicators;  // coloured on/off panels below the header lines
  std::vector<TSubPage> SubPages;      // one without a caption shows no tabs
  std::vector<TPagePart> Footer;       // parts below the sub-pages (the page's buttons)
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

// The parts that the selection of a drop-down shows: `item` is the selected index (-1: none) and
// `itemText` its text. Selecting a drive gathers it (the disk collector's drive setter); its item
// then names the volume label once, given back in ItemText.
struct TChoiceResult {
  std::vector<TPagePart> Parts;
  bool ReplaceItem = false;
  std::string ItemText;
};
TChoiceResult ChoiceParts(TPageChoice choice, TQorvexSystemInfo& info, int item, const std::string& itemText,
                          const TPageLocale& locale);

// The index of the item naming `letter` ("C:"), or 0 when none does.
int DriveItemIndex(const std::vector<std::string>& items, char letter);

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
struct TLocaleValues;
struct TAdapter;
TPageContent CPUPage(const TCPU& cpu);
TPageContent MemoryPage(const TMemory& memory, const TPageLocale& locale);
TPageContent MachinePage(const TMachine& machine, const TPageLocale& locale);
TPageContent OSPage(const TOperatingSystem& os, const TPageLocale& locale);
// The locale list's rows (caption, value) in the page's order.
std::vector<std::vector<std::string>> LocaleRows(const TLocaleValues& v);
TPageContent DrivesPage(const TDisk& disk, const std::string& windowsFolder);
// What the Drives page shows for the drive the disk collector holds.
std::vector<TPagePart> DriveParts(const TDisk& disk, const TPageLocale& locale);
// The About page: title band, notes, the maker's notice with its mail and web buttons.
TPageContent AboutPage();
// The maker's addresses behind the About page's buttons.
extern const char* const kMakerMail;
extern const char* const kMakerWeb;
// Devices under class nodes, under a root named after the machine.
TPageContent DevicesPage(const TDevices& devices, const std::string& machineName, bool ntFamily = true);
TPageContent TimeZonePage(const TTimeZone& zone, const TPageLocale& locale);
TPageContent SoftwarePage(const TSoftware& software);
TPageContent PrintersPage(const TPrinters& printers);
TPageContent StartupPage(const TStartup& startup, const TPageLocale& locale);
TPageContent ProcessesPage(const TProcessList& processes, bool ntFamily);
TPageContent EnginesPage(const TEngines& engines);
TPageContent DisplayPage(const TDisplay& display, bool ntFamily);
TPageContent MonitorPage(const TMonitor& monitor);
std::vector<TPagePart> MonitorParts(const TMonitor& monitor, int index);
TPageContent APMPage(const TAPM& apm);
TPageContent MediaPage(const TMedia& media);
TPageContent NetworkPage(TNetwork& network);
std::vector<TPagePart> AdapterParts(const TAdapter& adapter);
TPageContent StoragePage(const TStorage& storage);
// The USB tree: each node under the node its ParentIndex names (an earlier one), else at the top.
TPageContent USBPage(const TUSB& usb);

}  // namespace hxl
