/*
 * Builds the content of the overview window's pages from the collected system information. Each
 * page builder reads one information object and returns a TPageContent made of sub-pages, and each
 * sub-page holds parts such as field groups, lists, text, check lists, gauges, trees, choices and
 * buttons. BuildPage maps a page number to its builder. For pages with a choice part, the window
 * later calls ChoiceParts with the selected item, which returns the parts shown for that item
 * through DriveParts, MonitorParts or AdapterParts. Small helpers in the anonymous namespace
 * create the common part kinds and format grouped numbers, hex addresses and durations, so each
 * builder only maps data to rows.
 */
#include "HXL_OverviewModel.h"

#include <algorithm>

#include "HXL_CPU.h"
#include "HXL_Common.h"
#include "HXL_APM.h"
#include "HXL_Devices.h"
#include "Qorvex_NTDDK.h"
#include "HXL_Display.h"
#include "HXL_Media.h"
#include "HXL_Monitor.h"
#include "HXL_Network.h"
#include "HXL_Engines.h"
#include "HXL_Printers.h"
#include "HXL_Processes.h"
#include "HXL_Software.h"
#include "HXL_Startup.h"
#include "HXL_Storage.h"
#include "HXL_USB.h"
#include "HXL_TimeZone.h"
#include "HXL_Disk.h"
#include "HXL_GUI.h"
#include "HXL_Machine.h"
#include "HXL_Memory.h"
#include "HXL_OS.h"
#include "HXL_LocaleInfo.h"
#include "HXL_SMBIOS.h"
#include "Qorvex_Routines.h"
#include "Qorvex_StrUtils.h"

namespace hxl {

namespace {

// Captions indexed by page number. Some carry leading and trailing blanks, which
// TrimmedPageCaption strips. OverviewPageCaption bounds-checks the index before reading this
// table.
const char* const kPageCaptions[OverviewPageCount] = {
    " Machine ", " Operating System", " CPU ", " Memory ", " Display ", " Monitor ", " APM ",
    " Media ", " Network ", " Devices ", " Printers ", " Storage ", " USB ", " Engines ",
    " Drives ", "Time Zone", " Startup ", " Software ", " Processes ", "About"};

// Each of these part builders sets the part kind and moves its by-value arguments into the part.
// An omitted title leaves the part untitled.
TPagePart Fields(std::vector<TPageField> fields, std::string title = {}) {
  TPagePart part;
  part.Kind = pkFields;
  part.Title = std::move(title);
  part.Fields = std::move(fields);
  return part;
}

TPagePart List(std::vector<std::string> columns, std::string title = {}) {
  TPagePart part;
  part.Kind = pkList;
  part.Title = std::move(title);
  part.Columns = std::move(columns);
  return part;
}

TPagePart Text(std::vector<std::string> lines, std::string title = {}) {
  TPagePart part;
  part.Kind = pkText;
  part.Title = std::move(title);
  part.Lines = std::move(lines);
  return part;
}

// Checks laid out side by side in one row; the TCP/IP option flags and the adapter flags use this
// form.
TPagePart InlineChecks(std::vector<TPageCheck> checks) {
  TPagePart part;
  part.Kind = pkChecks;
  part.Inline = true;
  part.Checks = std::move(checks);
  return part;
}

// Button rows carry no title; the window reads each button's caption, action or detail dialog from
// the vector.
TPagePart Buttons(std::vector<TPageButton> buttons) {
  TPagePart part;
  part.Kind = pkButtons;
  part.Buttons = std::move(buttons);
  return part;
}

TPagePart Gauges(std::vector<TPageGauge> gauges, std::string title = {}) {
  TPagePart part;
  part.Kind = pkGauges;
  part.Title = std::move(title);
  part.Gauges = std::move(gauges);
  return part;
}

// A button that opens the detail dialog in its check-list mode.
TPageButton CheckListButton(std::string caption, std::string tab, std::vector<TDetailCheck> checks) {
  // Only the caption, tab caption, mode and checks are set here, and every other button field
  // keeps its default. Callers such as OSPage change Enabled afterwards.
  TPageButton b;
  b.Caption = std::move(caption);
  b.Detail.TabCaption = std::move(tab);
  b.Detail.Mode = dmCheckList;
  b.Detail.Checks = std::move(checks);
  return b;
}

// Every line of a list as a checked item.
std::vector<TDetailCheck> AllChecked(const TStringList& lines) {
  // Used where the source list carries no on/off state, such as video modes or network protocols,
  // so every item shows ticked.
  std::vector<TDetailCheck> checks;
  for (const std::string& line : lines) checks.push_back({line, true});
  return checks;
}

// Builds a button that runs a window action instead of opening a detail dialog. The device buttons
// pass false so they start disabled.
TPageButton ActionButton(std::string caption, TPageAction action, bool enabled = true) {
  TPageButton b;
  b.Caption = std::move(caption);
  b.Action = action;
  b.Enabled = enabled;
  return b;
}

// Bounds-checked lookup. Index -1, or an index at or past Count, yields an empty string, so
// parallel lists of unequal length can still fill a row.
std::string At(const TStringList& list, int i) { return i >= 0 && i < list.Count() ? list[i] : std::string(); }

// "name=0|1" lines as check items; the value must be a decimal integer.
std::vector<TPageCheck> ChecksOf(const TStringList& lines) {
  // Examples: "MMX=1" gives MMX ticked; "MMX=0" and "MMX=10" give it unticked. A line with no '='
  // becomes a caption of the whole line, unticked, because substr with npos takes everything.
  std::vector<TPageCheck> checks;
  for (const std::string& line : lines) {
    const size_t eq = line.find('=');
    TPageCheck check;
    check.Caption = line.substr(0, eq);
    // The comparison from eq + 1 to the end against "1" succeeds only when the rest is exactly
    // that single character.
    check.Checked = eq != std::string::npos && line.compare(eq + 1, std::string::npos, "1") == 0;
    checks.push_back(check);
  }
  return checks;
}

// Upper-case hexadecimal with at least 8 digits: a 64-bit address keeps all its digits.
std::string Hex8(int64_t value) {
  // Digits are produced from least to most significant and inserted at the front. For example, 255
  // gives "FF", padded to "000000FF".
  static const char kDigits[] = "0123456789ABCDEF";
  // Reinterpreting as unsigned makes the right shift fill with zeros, so the loop also ends for
  // negative input. For example, -1 yields sixteen F digits.
  uint64_t v = static_cast<uint64_t>(value);
  std::string out;
  // The do-while writes at least one digit, so zero becomes "0" before padding and ends as
  // "00000000".
  do {
    out.insert(out.begin(), kDigits[v & 15]);
    v >>= 4;
  } while (v != 0);
  if (out.size() < 8) out.insert(0, 8 - out.size(), '0');
  return out;
}

// A duration of whole seconds, rounded.
std::string Duration(double seconds) {
  // Adding 0.5 before truncation rounds a non-negative duration to the nearest second, so 59.6
  // becomes 60. The flags are passed on to FormatSeconds as they stand.
  return FormatSeconds(static_cast<int64_t>(seconds + 0.5), true, false, false);
}

}  // namespace

// Expands the HXL_AREAS table with HXL_AREA_PAGE, giving one if per row that returns the row's
// Page when its Area matches. The first matching row wins, and an area in no row maps to the About
// page.
TOverviewPage PageOfArea(TInfoArea area) {
#define HXL_AREA_PAGE(Name, Class, Area, Bit, Page, ...) \
  if (area == Area) return Page;
  HXL_AREAS(HXL_AREA_PAGE)
#undef HXL_AREA_PAGE
  return opAbout;
}

// An out-of-range page gives an empty caption instead of reading past the table. BuildPage relies
// on this for pages it does not know.
const char* OverviewPageCaption(int page) {
  return page >= 0 && page < OverviewPageCount ? kPageCaptions[page] : "";
}

// Strips the padding blanks from captions such as " CPU ".
std::string TrimmedPageCaption(int page) { return Trim(std::string(OverviewPageCaption(page))); }

// Inserts the separator between groups of three digits counted from the right. For example,
// 1234567 with "," gives "1,234,567", and -1000 gives "-1,000". Zero returns empty when blankZero
// is set, otherwise "0".
std::string GroupDigits(int64_t value, const std::string& separator, bool blankZero) {
  if (value == 0) return blankZero ? std::string() : std::string("0");
  const bool negative = value < 0;
  // Negating in unsigned arithmetic keeps the most negative 64-bit value correct: its magnitude
  // 2^63 fits in uint64_t but not in the signed type.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // (n - i) counts the digits still to be written, including this one. A separator goes in
    // whenever that count is a multiple of three, except before the first digit; with n = 7 this
    // happens at i = 1 and i = 4.
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

// ---------------------------------------------------------------------------------------------
TPageContent CPUPage(const TCPU& cpu) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opCPU);
  // The header joins count, vendor short name, friendly name and frequency. Vendor index 0 leaves
  // the vendor slot as an empty string.
  page.Header.push_back(Format("%d x %s %s - %d MHz", cpu.Count(),
                               cpu.VendorIndex() == 0 ? "" : CPUVendorShortName(cpu.VendorIndex()),
                               cpu.FriendlyName(), cpu.Frequency()));
  page.Header.push_back("Code Name: " + cpu.CodeName());

  // The identification text shows family, model and stepping, each followed by its extended value
  // in brackets.
  TSubPage ident{" Identification ", {}};
  TPagePart lines;
  lines.Kind = pkText;
  // The serial number line appears only when the feature set reports PSN; otherwise a fixed notice
  // takes its place.
  lines.Lines = {
      "Vendor: " + cpu.Vendor(),
      "Name String: " + cpu.NameString(),
      "Friendly Name: " + cpu.FriendlyName(),
      Format("Family: %d (%d)", cpu.Family(), cpu.ExtendedFamily()),
      Format("Model: %d (%d)", cpu.Model(), cpu.ExtendedModel()),
      Format("Stepping: %d (%d)", cpu.Stepping(), cpu.ExtendedStepping()),
      Format("Type: %s", CPUTypeName(cpu.CPUType())),
      Format("Frequency: %d MHz", cpu.Frequency()),
      cpu.Features().PSN() ? "Serial Number: " + cpu.SerialNumber() : std::string("Serial Number is not supported."),
  };
  ident.Parts.push_back(lines);
  page.SubPages.push_back(ident);

  TSubPage cache{" Cache ", {}};
  TPagePart sizes;
  sizes.Kind = pkText;
  const TCPUCache& c = cpu.Cache();
  // A unified first-level cache is shown as one size. A split cache shows the total with its data
  // and instruction parts.
  sizes.Lines = {c.Level1Unified()
                     ? Format("Level 1: %d KB (Data and Instruction in one)", c.Level1())
                     : Format("Level 1: %d KB (%d KB Data + %d KB Instruction)", c.Level1(), c.Level1Data(), c.Level1Code()),
                 Format("Level 2: %d KB", c.Level2()), Format("Level 3: %d KB", c.Level3())};
  cache.Parts.push_back(sizes);
  TPagePart box;
  box.Kind = pkText;
  box.Title = "Descriptors";
  // The descriptor text goes into its own titled box, one line per descriptor.
  box.Lines = c.CacheDescriptions().Lines();
  cache.Parts.push_back(box);
  page.SubPages.push_back(cache);

  TSubPage features{" Features ", {}};
  TStringList list;
  // The feature list arrives as name=value lines. The FDIV line is appended in the same form so
  // that ChecksOf turns all of them into ticks together.
  cpu.Features().GetFeatureList(list);
  list.Add(Format("FDIV Bug=%d", cpu.FDIVBug() ? 1 : 0));
  TPagePart checks;
  checks.Kind = pkChecks;
  checks.Checks = ChecksOf(list);
  features.Parts.push_back(checks);
  page.SubPages.push_back(features);
  return page;
}

// ---------------------------------------------------------------------------------------------
TPageContent MemoryPage(const TMemory& m, const TPageLocale& locale) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opMemory);
  // The locale's thousand separator groups every byte count on this page.
  const std::string& sep = locale.Thousand;
  TSubPage general{" General ", {}};
  // Totals pass blankZero = true and show empty when zero, while free amounts show "0". The
  // address range is printed by Hex8 so that 64-bit addresses keep all their digits.
  general.Parts.push_back(Fields({
      {"Physical Total", GroupDigits(m.PhysicalTotal(), sep, true)},
      {"Physical Free", GroupDigits(m.PhysicalFree(), sep, false)},
      {"Page File Total", GroupDigits(m.PageFileTotal(), sep, true)},
      {"Page File Free", GroupDigits(m.PageFileFree(), sep, false)},
      {"Virtual Total", GroupDigits(m.VirtualTotal(), sep, true)},
      {"Virtual Free", GroupDigits(m.VirtualFree(), sep, false)},
      {"Allocation granularity", GroupDigits(m.AllocGranularity(), sep, true)},
      {"Application address range", Hex8(m.MinAppAddress()) + " - " + Hex8(m.MaxAppAddress())},
      {"Page size", GroupDigits(m.PageSize(), sep, true)},
  }, "Sizes in bytes"));
  page.SubPages.push_back(general);

  TSubPage measuring{" Measuring ", {}};
  // Builds a free-space gauge against the total. For example, 2 GB free of 8 GB sets position 2 GB
  // on a maximum of 8 GB with text "25%". A total of zero or less leaves the text empty and skips
  // the division.
  auto free = [](const char* caption, int64_t total, int64_t freeBytes) {
    TPageGauge g;
    g.Caption = caption;
    g.Max = total;
    g.Position = freeBytes;
    if (total > 0) g.Text = Format("%d%%", static_cast<int>(freeBytes * 100 / total));
    return g;
  };
  // MemoryLoad is already a percentage, so its gauge uses a fixed maximum of 100.
  measuring.Parts.push_back(Gauges({{"Utilization", Format("%d%%", m.MemoryLoad()), 100, m.MemoryLoad()},
                                    free("Physical Free", m.PhysicalTotal(), m.PhysicalFree()),
                                    free("Page File Free", m.PageFileTotal(), m.PageFileFree()),
                                    free("Virtual Free", m.VirtualTotal(), m.VirtualFree())}));
  // The resources gauges appear only when the memory object supplies them. Each value is a free
  // percentage on a scale of 100.
  if (const TResources* r = m.Resources()) {
    measuring.Parts.push_back(Gauges({{Format("GDI - %d%% free", r->GDI()), {}, 100, r->GDI()},
                                      {Format("User - %d%% free", r->User()), {}, 100, r->User()},
                                      {Format("System - %d%% free", r->System()), {}, 100, r->System()}},
                                     " Resources "));
  }
  page.SubPages.push_back(measuring);
  return page;
}

// ---------------------------------------------------------------------------------------------
TPageContent MachinePage(const TMachine& machine, const TPageLocale& locale) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opMachine);
  // The header line is added only when the computer name holds more than blanks; it is then padded
  // with one blank on each side.
  if (!Trim(machine.Computer()).empty()) page.Header.push_back(" " + machine.Computer() + " ");
  page.Indicators = {{"Num Lock", machine.NumLock()}, {"Caps Lock", machine.CapsLock()}, {"Scroll Lock", machine.ScrollLock()}};
  // Without a BIOS object, every BIOS field on the general sub-page shows empty.
  const TBIOS* bios = machine.BIOS();
  TSubPage general{" General ", {}, {}};
  // A last-boot value of 0 shows as empty instead of a date. Uptime is rounded to whole seconds by
  // Duration.
  general.Parts.push_back(Fields({
      {"Machine name", machine.Name()},
      {"User name", machine.User()},
      {"Copyright", bios ? bios->Copyright() : std::string()},
      {"Name", bios ? bios->Name() : std::string()},
      {"Date", bios ? bios->Date() : std::string()},
      {"Ext Info", bios ? bios->ExtendedInfo() : std::string()},
      {"Last boot", machine.LastBoot() != 0 ? DateTimeToText(machine.LastBoot(), locale.Dates) : std::string()},
      {"System Up time", Duration(machine.SystemUpTime())},
  }));
  page.SubPages.push_back(general);

  const TSMBIOS* sm = machine.SMBIOS();
  // Without SMBIOS data the page ends after the general sub-page.
  if (!sm) return page;
  TSubPage smbios{"SM BIOS", {}, {}};
  // The structure count is the size of the raw structure list that the Available Tables list below
  // walks.
  smbios.Parts.push_back(Fields({{"Version", sm->Version()}, {"Structure Table Count", Format("%d", static_cast<int64_t>(sm->Structures().size()))}}));
  std::string vendor = sm->BIOSVendor(), version = sm->BIOSVersion(), date = sm->BIOSDate();
  if (bios && vendor.empty()) vendor = bios->Copyright();
  if (bios && version.empty()) version = bios->Name() + " " + bios->ExtendedInfo();
  if (bios && date.empty()) date = bios->Date();
  // Appends one nested sub-page, holding a single part, under the SMBIOS sub-page. smbios is
  // captured by reference, so each call adds to the same sub-page in call order.
  auto sub = [&](const char* caption, TPagePart part) { smbios.SubPages.push_back({caption, {std::move(part)}, {}}); };
  sub(" BIOS ", Fields({{"Vendor", vendor}, {"Version", version}, {"Date", date},
                        {"Size", Format("%d", sm->BIOSSize()), "KB"}}));
  sub(" System ", Fields({{"Model", sm->SystemModel()}, {"Manufacturer", sm->SystemManufacturer()},
                          {"Version", sm->SystemVersion()}, {"Serial Number", sm->SystemSerial()},
                          {"Universal Unique ID", sm->SystemUUID()}}));
  sub(" MainBoard", Fields({{"Model", sm->MainBoardModel()}, {"Manufacturer", sm->MainBoardManufacturer()},
                            {"Version", sm->MainBoardVersion()}, {"Serial Number", sm->MainBoardSerial()},
                            {"Asset Tag", sm->MainBoardAssetTag()},
                            {"Location In Chassis", sm->MainBoardLocationInChassis()}}));
  sub(" Chassis ", Fields({{"Model", ChassisName(sm->ChassisModel())}, {"Manufacturer", sm->ChassisManufacturer()},
                           {"Version", sm->ChassisVersion()}, {"Serial Number", sm->ChassisSerial()},
                           {"Asset Tag", sm->ChassisAssetTag()}}));
  sub(" Memory Controller ",
      Fields({{"Interleave (Cur/Sup)", Format("%s / %s", InterleaveName(sm->MemCtrlCurrentInterleave()),
                                              InterleaveName(sm->MemCtrlSupportedInterleave()))},
              {"Supported Speeds", MemorySpeedsToText(sm->MemCtrlSupportedSpeeds())},
              {"Supported Types", MemoryTypesToText(sm->MemCtrlSupportedTypes())},
              {"Supported Voltages", VoltagesToText(sm->MemCtrlSupportedVoltages())},
              {"Maximum Slot Size", Format("%d", sm->MemCtrlMaxSize()), "MB"},
              {"Number of Slots", Format("%d", sm->MemCtrlSlotCount())}}));

  // Each record list below gets one row per SMBIOS record, read by index from 0 up to that kind's
  // count.
  TPagePart procs = List({"Vendor", "Vendor ID", "Socket", "Upgrade Intf", "Voltage", "Frequency", "External Clock",
                          "Serial Number", "Asset Tag"});
  for (int i = 0; i < sm->ProcessorCount(); ++i) {
    const TProcessorRecord r = sm->Processor(i);
    procs.Rows.push_back({r.Manufacturer, r.Version, r.Socket, ProcessorUpgradeName(r.Upgrade), Format("%1.1f V", r.Voltage),
                          Format("%d MHz", r.CurrentSpeed), Format("%d MHz", r.ExternalClock), r.SerialNumber,
                          r.AssetTag, r.PartNumber});
  }
  sub(" Processors ", procs);
  TPagePart caches = List({"Socket", "Type", "Associativity", "SRAM", "Size"});
  for (int i = 0; i < sm->CacheCount(); ++i) {
    const TCacheRecord r = sm->Cache(i);
    caches.Rows.push_back({r.Socket, CacheTypeName(r.CacheType), CacheAssociativityName(r.Associativity),
                           CacheSRAMTypeName(r.SRAMType), Format("%d KB", r.InstalledSize), Format("%d KB", r.MaxSize),
                           Format("%d ns", r.Speed)});
  }
  sub(" Caches ", caches);
  TPagePart modules = List({"Bank", "Type"});
  for (int i = 0; i < sm->MemoryModuleCount(); ++i) {
    const TMemoryModuleRecord r = sm->MemoryModule(i);
    modules.Rows.push_back({r.Socket, MemoryTypesToText(r.Types), Format("%d MB", r.Size), Format("%d ns", r.Speed)});
  }
  sub(" Memory Modules ", modules);
  TPagePart devices = List({"Device Locator", "Bank Locator", "Device", "Details", "Form Factor", "Size", "Speed",
                            "Total Width", "Data Width"});
  for (int i = 0; i < sm->MemoryDeviceCount(); ++i) {
    const TMemoryDeviceRecord r = sm->MemoryDevice(i);
    devices.Rows.push_back({r.DeviceLocator, r.BankLocator, MemoryDeviceTypeName(r.MemoryType), TypeDetailToText(r.TypeDetail),
                            MemoryFormFactorName(r.FormFactor), Format("%d MB", r.Size), Format("%d MHz", r.Speed),
                            Format("%d b", r.TotalWidth), Format("%d b", r.DataWidth), r.Manufacturer, r.SerialNumber,
                            r.AssetTag, r.PartNumber});
  }
  sub(" Memory Devices ", devices);
  TPagePart ports = List({"Type", "Internal Designator", "Internal Connector", "External Designator", "External Connector"});
  for (int i = 0; i < sm->PortCount(); ++i) {
    const TPortRecord r = sm->Port(i);
    ports.Rows.push_back({PortTypeName(r.PortType), r.InternalDesignator, ConnectorName(r.InternalConnector),
                          r.ExternalDesignator, ConnectorName(r.ExternalConnector)});
  }
  sub(" Ports ", ports);
  TPagePart slots = List({"Type", "Data Bus", "Current Usage"});
  for (int i = 0; i < sm->SystemSlotCount(); ++i) {
    const TSystemSlotRecord r = sm->SystemSlot(i);
    slots.Rows.push_back({SlotTypeName(r.SlotType), SlotDataBusName(r.DataBus), SlotUsageName(r.CurrentUsage),
                          SlotLengthName(r.SlotLength)});
  }
  sub(" Slots ", slots);
  TPagePart onBoard = List({"Device", "Type", "Status"});
  for (int i = 0; i < sm->OnBoardDeviceCount(); ++i) {
    const TOnBoardDevice r = sm->OnBoardDevice(i);
    onBoard.Rows.push_back({r.Description, OnBoardDeviceTypeName(r.DeviceType), r.Status ? "Enabled" : "Disabled"});
  }
  sub(" On-Board Devices", onBoard);
  TPagePart tables = List({"Table Type", "Length", "Handle"});
  // Every raw structure is listed with its type number and name, its length, and its handle as at
  // least four hex digits, so handle 16 shows as "0010".
  for (const auto& t : sm->Structures())
    tables.Rows.push_back({Format("Type %d: %s", t.Type, StructureName(t.Type)), Format("%d", t.Length),
                           Format("%4.4x", t.Handle)});
  sub(" Available Tables ", tables);
  // The SMBIOS sub-page holds the version fields as its own part and all nested sub-pages built
  // above.
  page.SubPages.push_back(smbios);
  return page;
}

// ---------------------------------------------------------------------------------------------
TPageContent OSPage(const TOperatingSystem& os, const TPageLocale& locale) {
  (void)locale;
  TPageContent page;
  static const char* const kTabs[3] = {"Windows 3.1x", "Windows 9x", "Windows NT"};
  // Platform values up to opWinNT pick the caption from kTabs by that value; any other platform
  // uses the page's own caption.
  page.Caption = os.Platform() <= opWinNT ? kTabs[os.Platform()] : OverviewPageCaption(opOS);
  const bool nt = os.Platform() == opWinNT;
  const TNTSpecific* suites = os.NTSpecific();
  // On NT with suite data, the header joins the family name with the product type text. Otherwise
  // the OSName value stands alone.
  if (nt && suites)
    page.Header.push_back(OSFamilyNameOf(OSVersionKind) + " " + suites->GetProductTypeStr(suites->ProductType()));
  else
    page.Header.push_back(OSName);
  // NT adds the CSD text, hot fixes when suite data exists, and the version string in brackets
  // after the numeric version.
  if (nt) {
    page.Header.push_back(os.CSD());
    if (suites) page.Header.push_back("Hot Fixes: " + suites->HotFixes());
    page.Header.push_back(Format("Version: %d.%d.%d (%s)", os.MajorVersion(), os.MinorVersion(), os.BuildNumber(),
                                 os.Version()));
  } else {
    page.Header.push_back(Format("Version: %d.%d.%d", os.MajorVersion(), os.MinorVersion(), os.BuildNumber()));
  }
  // The DVD region line appears only when a region is known.
  if (!os.DVDRegion().empty()) page.Header.push_back("DVD Region: " + os.DVDRegion());

  TSubPage general{" General ", {}};
  general.Parts.push_back(Fields({{"Product ID:", os.ProductID()}, {"Registered user:", os.RegisteredUser()},
                                  {"Registered organization:", os.RegisteredOrg()}, {"Product Key:", os.ProductKey()}}));
  page.SubPages.push_back(general);

  TSubPage folders{" Folders ", {}};
  TPagePart list = List({"System name", "Location"});
  // Folders arrive as name=location lines. A line without '=', or with nothing after it, is
  // skipped, so "Windows=" gives no row.
  for (const std::string& line : os.Folders()) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq + 1 >= line.size()) continue;
    list.Rows.push_back({line.substr(0, eq), line.substr(eq + 1)});
  }
  folders.Parts.push_back(list);
  page.SubPages.push_back(folders);

  if (const TInternet* net = os.Internet()) {
    TSubPage internet{" Internet ", {}, {}};
    internet.Parts.push_back(Fields({{"Default Browser:", net->DefaultBrowser()},
                                     {"Default Mail Client:", net->DefaultMailClient()}}));
    internet.Parts.push_back(Text(net->ProxyServer().Lines(), "Proxy Server:"));
    internet.Parts.back().VisibleLines = 4;
    internet.Parts.push_back(Fields({{"Connection Type:", TInternet::GetConnectionTypeStr(net->ConnectionType())}}));
    page.SubPages.push_back(internet);
  }
  if (const TLocaleInfo* locale = os.LocaleInfo()) {
    TPagePart rows = List({"Parameter", "Value"});
    rows.Rows = LocaleRows(locale->Values());
    page.SubPages.push_back({" Locale ", {rows}, {}});
  }

  // Environment rows go to a list-view detail dialog. A line with no '=' after its first character
  // keeps the whole line as the name, with an empty value.
  TPageButton environment;
  environment.Caption = "Environment...";
  environment.Detail.TabCaption = "Environment";
  environment.Detail.Mode = dmListView;
  for (const std::string& line : os.Environment()) {
    const size_t eq = line.find('=', 1);  // "=C:=C:\..." names begin with '='
    environment.Detail.Rows.push_back(
        {line.substr(0, eq), eq == std::string::npos ? std::string() : line.substr(eq + 1), 0});
  }
  TStringList suiteLines;
  // Without NT suite data the suites list stays empty, but the button is still built. It is
  // enabled only when Is2K, IsXP or Is2K3 holds.
  if (suites) suites->GetSuitesList(suiteLines);
  TPageButton suitesButton = CheckListButton("Installed Suites...", "Installed Suites", DetailChecksOf(suiteLines.Lines()));
  suitesButton.Enabled = Is2K || IsXP || Is2K3;
  page.Footer.push_back(Buttons({environment, suitesButton}));
  return page;
}

// Returns parameter rows in a fixed order. Most values pass through as stored, while positive
// currency mode, date orders, time format specifier, year format and measurement system are
// converted to text first.
std::vector<std::vector<std::string>> LocaleRows(const TLocaleValues& v) {
  return {
      {"Abbreviate Country Code", v.AbbreviateCountryCode},
      {"Abbreviate Language Code", v.AbbreviateLanguageName},
      {"Country Code", v.CountryCode},
      {"Currency Decimal Digits", v.CurrencyDecimalDigits},
      {"Full Country Code", v.FullCountryCode},
      {"Full English Language Name", v.FullLanguageEnglishName},
      {"Full Localize Language Name", v.FullLocalizeLanguage},
      {"Intl. Monetary Symbol", v.InternationalMonetarySymbol},
      {"Local Monetary Symbol", v.LocalMonetarySymbol},
      {"Positive Currency Mode", PositiveCurrencyModeText(v.PositiveCurrencyMode)},
      {"Negative Currency Mode", v.NegativeCurrencyMode},
      {"Currency Decimal Separator", v.CurrencyDecimalSeparator},
      {"Currency Thousand Separator", v.CurrencyThousandSeparator},
      {"Decimal Separator", v.DecimalSeparator},
      {"Decimal Thousand Separator", v.DecimalThousandSeparator},
      {"Number Of Decimal Digits", v.NumberOfDecimalDigits},
      {"List Separator", v.ListSeparator},
      {"Date Separator", v.DateSeparator},
      {"Long Date Order", DateOrderText(v.LongDateOrder)},
      {"Short Date Order", DateOrderText(v.ShortDateOrder)},
      {"Short Date Format", v.ShortDateFormat},
      {"Time Format", v.TimeFormat},
      {"Time Format Specifier", TimeFormatText(v.TimeFormatSpecifier)},
      {"Year Format", YearFormatText(v.YearFormat)},
      {"Measurement System", MeasureSystemText(v.MeasurementSystem)},
  };
}

// ---------------------------------------------------------------------------------------------
TPageContent DrivesPage(const TDisk& disk, const std::string& windowsFolder) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opDrives);
  TPagePart drives;
  drives.Kind = pkChoice;
  drives.Choice = pcDrive;
  // Lower-case letters are upper-cased by subtracting 32, so 'c' becomes "C:". Other characters
  // are kept as they are.
  for (char letter : disk.AvailableDisks())
    drives.Items.push_back(std::string(1, static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter)) + ":");
  // The drive holding the Windows folder starts selected. With no folder, the letter '\0' matches
  // nothing and DriveItemIndex falls back to the first item.
  if (!drives.Items.empty()) drives.Selected = DriveItemIndex(drives.Items, windowsFolder.empty() ? '\0' : windowsFolder[0]);
  page.SubPages.push_back({{}, {drives}, {}});
  return page;
}

// Compares only the first character of each item, so an item that ChoiceParts has extended to "C:
// [label]" still matches 'c' or 'C'. It returns 0 when nothing matches.
int DriveItemIndex(const std::vector<std::string>& items, char letter) {
  const char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter);
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i].empty() && items[i][0] == upper) return static_cast<int>(i);
  return 0;
}

std::vector<TPagePart> DriveParts(const TDisk& disk, const TPageLocale& locale) {
  const std::string& sep = locale.Thousand;
  std::vector<TPagePart> parts;
  TPagePart icon;
  icon.Kind = pkIcon;
  if (disk.MediaPresent()) icon.IconOf = disk.Drive() + "\\";  // the drive's root folder
  icon.Lines = {GetMediaTypeStr(disk.MediaType()) + " - " + disk.FileSystem()};  // beside the icon
  parts.push_back(icon);
  // The UNC name is looked up for the current drive, which ChoiceParts sets before calling here.
  parts.push_back(Fields({{"UNC", GetDriveUNC(disk.Drive())}, {"Serial number", disk.SerialNumber()}}));
  parts.push_back(Text({"Capacity: " + GroupDigits(disk.Capacity(), sep, false) + " B",
                        "Free space: " + GroupDigits(disk.FreeSpace(), sep, false) + " B"}));
  TPageGauge used;
  used.Caption = "Used";
  // With zero capacity the gauge keeps its defaults and shows no text, which avoids a division by
  // zero.
  if (disk.Capacity() > 0) {
    // Used percentage, rounded by adding half the capacity before dividing. For example, capacity
    // 1000 with 333 free gives (66700 + 500) / 1000 = 67.
    used.Position = ((disk.Capacity() - disk.FreeSpace()) * 100 + disk.Capacity() / 2) / disk.Capacity();
    used.Text = Format("%d%%", static_cast<int>(used.Position));
  }
  parts.push_back(Gauges({used}));
  parts.push_back(Text({Format("Bytes/sector: %d", disk.BytesPerSector()),
                        Format("Sector/cluster: %d", disk.SectorsPerCluster()),
                        "Free clusters: " + GroupDigits(disk.FreeClusters(), sep, false),
                        "Total clusters: " + GroupDigits(disk.TotalClusters(), sep, false)}));
  TStringList flags;
  // The file system flags arrive as name=value lines and become ticks through ChecksOf under a
  // "Flags" title.
  disk.GetFileFlagsText(flags);
  TPagePart checks;
  checks.Kind = pkChecks;
  checks.Title = "Flags";
  checks.Checks = ChecksOf(flags);
  parts.push_back(checks);
  return parts;
}

// ---------------------------------------------------------------------------------------------
TPageContent DevicesPage(const TDevices& devices, const std::string& machineName, bool ntFamily) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opDevices);
  TPageNode root;
  root.Text = machineName;
  root.Image = oiComputer;
  // currentClass tracks the class of the last group created. Devices are grouped only while
  // consecutive devices share a class, so a class that reappears after another gets a second group
  // node.
  int currentClass = -1;
  for (int i = 0; i < devices.DeviceCount(); ++i) {
    TDevice d;
    devices.GetDevice(i, d);
    // The group caption prefers the class description and falls back to the class name when the
    // description is blank.
    const std::string caption = IsBlank(d.ClassDesc) ? d.ClassName : d.ClassDesc;
    if (root.Children.empty() || d.DeviceClass != currentClass) {
      TPageNode cls;
      cls.Text = caption;
      cls.Image = DeviceClassImage(d.DeviceClass);
      root.Children.push_back(cls);
      currentClass = d.DeviceClass;
    }
    TPageNode node;
    // A device node shows its friendly name, or its description when the friendly name is blank.
    node.Text = IsBlank(d.FriendlyName) ? d.Description : d.FriendlyName;
    // Tag keeps the device's index in the devices list, so the selected node still identifies its
    // device after the sorts below reorder the tree.
    node.Tag = i;
    // Each device node takes the image of its group, which DeviceClassImage chose from the class.
    node.Image = root.Children.back().Image;
    root.Children.back().Children.push_back(node);
  }
  auto byText = [](const TPageNode& a, const TPageNode& b) { return a.Text < b.Text; };
  // Stable sorts keep the original order among equal captions. Devices are sorted within each
  // class first, then the class groups themselves.
  for (auto& cls : root.Children) std::stable_sort(cls.Children.begin(), cls.Children.end(), byText);
  std::stable_sort(root.Children.begin(), root.Children.end(), byText);
  TSubPage tree{" Windows Devices ", {}, {}};
  TPagePart part;
  part.Kind = pkTree;
  part.Nodes.push_back(root);
  tree.Parts.push_back(part);
  // Both act on the selected device node; the window enables them while one is selected.
  std::vector<TPageButton> buttons = {ActionButton("Properties...", paDeviceProperties, false)};
  // The resources button and the Device Resources sub-page are built only for the NT family.
  if (ntFamily) buttons.push_back(ActionButton("Resources...", paDeviceResources, false));
  tree.Parts.push_back(Buttons(buttons));
  page.SubPages.push_back(tree);
  if (ntFamily) {
    TPagePart resources = List({"Resource", "Share", "Device"});
    TResourceList list;
    devices.GetResourceList(list);
    // Sorts by resource text compared in upper case, so letter case does not change the order.
    // RowImages is filled alongside Rows, so index i of each belongs to the same item.
    std::stable_sort(list.begin(), list.end(), [](const TResourceListItem& a, const TResourceListItem& b) {
      return UpperCase(a.Resource) < UpperCase(b.Resource);
    });
    for (const TResourceListItem& item : list) {
      resources.Rows.push_back({item.Resource, GetShareDispositionStr(item.ShareDisposition), item.DeviceName});
      resources.RowImages.push_back(DeviceClassImage(item.DeviceClass));
    }
    page.SubPages.push_back({" Device Resources ", {resources}, {}});
  }
  return page;
}

// ---------------------------------------------------------------------------------------------
TPageContent TimeZonePage(const TTimeZone& zone, const TPageLocale& locale) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opTimeZone);
  page.Header.push_back(zone.DisplayName());
  TSubPage sub{{}, {}};
  auto when = [&](TDateTime t) { return DateTimeToText(t, locale.Dates); };
  // Standard and daylight settings form two field groups, each titled with its zone name padded by
  // a blank. Start dates use the locale's date settings and biases are shown in minutes.
  sub.Parts.push_back(Fields({{"Start Date", when(zone.StandardStart())}, {"Bias", Format("%d min.", zone.StandardBias())}},
                             " " + zone.StandardName() + " "));
  sub.Parts.push_back(Fields({{"Start Date", when(zone.DaylightStart())}, {"Bias", Format("%d min.", zone.DaylightBias())}},
                             " " + zone.DaylightName() + " "));
  page.SubPages.push_back(sub);
  return page;
}

TPageContent SoftwarePage(const TSoftware& software) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opSoftware);
  TPagePart list = List({"Product Name", "Version"});
  list.RowImage = oiSoftware;
  const TStringList& versions = software.Versions();
  const TStringList& uninstall = software.UninstallStrings();
  // Products set the row count. Versions and uninstall strings are matched by position and stay
  // empty where their list is shorter.
  for (int i = 0; i < software.Products().Count(); ++i)
    list.Rows.push_back({software.Products()[i], i < versions.Count() ? versions[i] : std::string(),
                         i < uninstall.Count() ? uninstall[i] : std::string()});
  page.SubPages.push_back({{}, {list}});
  return page;
}

TPageContent PrintersPage(const TPrinters& printers) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opPrinters);
  TPagePart list = List({"Name", "Port"}, "Printers");
  // A port is read by position and stays empty past the end of the port list. PrinterImage picks
  // the network image for ports containing a double backslash and the default variant for the row
  // at DefaultIndex.
  for (int i = 0; i < printers.Names().Count(); ++i) {
    const std::string port = i < printers.Ports().Count() ? printers.Ports()[i] : std::string();
    list.Rows.push_back({printers.Names()[i], port});
    list.RowImages.push_back(PrinterImage(port, i == printers.DefaultIndex()));
  }
  page.SubPages.push_back({{}, {list, Buttons({ActionButton("Properties...", paPrinterSetup)})}, {}});
  return page;
}

TPageContent StartupPage(const TStartup& startup, const TPageLocale& locale) {
  static const char* const kHKCU = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\";
  static const char* const kHKLM = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\";
  struct Source {
    TStartupSource source;
    std::string location;
  };
  // Three tabs, each a list of startup sources with the location text shown beside their entries:
  // folders from the locale, registry key paths built on the shared prefixes, and the two INI
  // files.
  const std::vector<Source> tabs[3] = {
      {{ssUserStartup, locale.UserStartupFolder}, {ssCommonStartup, locale.CommonStartupFolder}},
      {{ssHKCURun, std::string(kHKCU) + "Run"},
       {ssHKCURunOnce, std::string(kHKCU) + "RunOnce"},
       {ssHKCURunOnceEx, std::string(kHKCU) + "RunOnceEx"},
       {ssHKCURunServices, std::string(kHKCU) + "RunServices"},
       {ssHKCURunServicesOnce, std::string(kHKCU) + "RunServicesOnce"},
       {ssHKCULoad, "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows"},
       {ssHKLMRun, std::string(kHKLM) + "Run"},
       {ssHKLMRunOnce, std::string(kHKLM) + "RunOnce"},
       {ssHKLMRunOnceEx, std::string(kHKLM) + "RunOnceEx"},
       {ssHKLMRunServices, std::string(kHKLM) + "RunServices"},
       {ssHKLMRunServicesOnce, std::string(kHKLM) + "RunServicesOnce"},
       {ssHKLMSessionManager, "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager"},
       {ssHKLMWinLogon, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"}},
      {{ssWinIni, "WIN.INI"}, {ssSystemIni, "SYSTEM.INI"}},
  };
  static const char* const kCaptions[3] = {" Startup folders ", " Regisry ", " INI files "};
  static const int kImages[3] = {oiFolder, oiRegistry, oiIniFile};
  TPageContent page;
  page.Caption = OverviewPageCaption(opStartup);
  // For each tab, every source's entries are listed in table order, and all rows share the startup
  // image. kCaptions and kImages are indexed by the same tab number.
  for (int tab = 0; tab < 3; ++tab) {
    TPagePart list = List({"Name", "Location", "Command line"});
    for (const Source& s : tabs[tab])
      for (int i = 0; i < startup.GetEntryCount(s.source); ++i)
        list.Rows.push_back({startup.GetEntryName(s.source, i), s.location, startup.GetEntryCommand(s.source, i)});
    list.RowImage = oiStartup;
    page.SubPages.push_back({kCaptions[tab], {list}, {}, kImages[tab]});
  }
  return page;
}

TPageContent ProcessesPage(const TProcessList& processes, bool ntFamily) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opProcesses);
  // Column headings depend on the platform: NT shows CPU time and working-set memory, while other
  // platforms show thread count and usage.
  TPagePart list = List({"Name", "PID", ntFamily ? "CPU Time" : "Threads", ntFamily ? "Mem Usage" : "Usage"});
  list.RowImage = oiProcess;
  for (const TProcessInfo& p : processes.Processes()) {
    if (ntFamily) {
      // Kernel plus user time is divided by ten million after adding half of that, so the result
      // rounds to the nearest whole second. For example, 25,000,000 gives 3.
      const int64_t seconds = (p.KernelTime + p.UserTime + 5000000) / 10000000;
      // Working-set bytes are shown in whole KB, truncated, so 4,100 bytes reads as 4 KB.
      list.Rows.push_back({p.Name, Format("%d", static_cast<int64_t>(p.PID)), FormatSeconds(seconds, true, false, true),
                           Format("%d KB", static_cast<int64_t>(p.VMCounters.WorkingSetSize / 1024))});
    } else {
      // Outside NT the PID is printed in hexadecimal, and thread count and usage in decimal.
      list.Rows.push_back({p.Name, Format("%x", static_cast<int64_t>(p.PID)), Format("%d", static_cast<int64_t>(p.ThreadCount)),
                           Format("%d", static_cast<int64_t>(p.Usage))});
    }
  }
  page.SubPages.push_back({{}, {list}});
  return page;
}

TPageContent EnginesPage(const TEngines& engines) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opEngines);
  TPagePart versions = List({"Name", "Version"});
  versions.RowImage = oiEngines;
  // Pairs each display name with a pointer to the engine's version string, so one loop can filter
  // and fill the rows.
  const std::pair<const char*, const std::string*> rows[] = {
      {"Open Database Connectivity", &engines.ODBC()}, {"Borland Database Engine", &engines.BDE()},
      {"Microsoft Data Access Objects", &engines.DAO()}, {"Microsoft ActiveX Data Objects", &engines.ADO()},
      {"OpenGL", &engines.OpenGL()}, {"Internet Explorer", &engines.IE()}, {"Microsoft .NET Framework", &engines.NET()}};
  // Only engines with a non-empty version get a row; an absent engine leaves no line.
  for (const auto& r : rows)
    if (!r.second->empty()) versions.Rows.push_back({r.first, *r.second});
  page.SubPages.push_back({" Engines ", {versions}});

  TSubPage directX{" DirectX ", {}};
  TPagePart label;
  label.Kind = pkText;
  TPagePart drivers = List({"Driver", "Device"});
  const TDirectX* dx = engines.DirectX();
  // DirectX counts as installed only with a non-empty version. Its Direct3D, DirectMusic and
  // DirectPlay lines then fill the driver list, each tagged with its kind.
  if (dx && !dx->Version().empty()) {
    label.Lines.push_back("Installed version: " + dx->Version());
    for (const std::string& line : dx->Direct3D()) drivers.Rows.push_back({"Direct3D", line});
    for (const std::string& line : dx->DirectMusic()) drivers.Rows.push_back({"DirectMusic", line});
    for (const std::string& line : dx->DirectPlay()) drivers.Rows.push_back({"DirectPlay", line});
  } else {
    label.Lines.push_back("Not installed.");
  }
  directX.Parts = {label, drivers};
  page.SubPages.push_back(directX);

  TSubPage aspi{" Windows ASPI 32 ", {}};
  TPagePart aspiLabel;
  aspiLabel.Kind = pkText;
  TPagePart devices = List({"Product", "Revision", "Adapter", "Device", "Type", "Info"});
  const TASPI32* a = engines.ASPI32();
  // The label shows the ASPI version when one is reported. A present ASPI object with an empty
  // version still gets the "not found" text, and its devices are still listed.
  aspiLabel.Lines.push_back(a && !a->ASPI().empty() ? "Adaptec ASPI " + a->ASPI() : std::string("Adaptec ASPI not found"));
  if (a) {
    const TASPIDevices& d = a->Devices();
    auto at = [](const TStringList& list, int i) { return i < list.Count() ? list[i] : std::string(); };
    // Adapters set the row count. The other ASPI lists are read by position through at and are
    // empty past their end; vendor and product are joined without a separator.
    for (int i = 0; i < d.Adapters.Count(); ++i)
      devices.Rows.push_back({at(d.Vendors, i) + at(d.Products, i), at(d.Revisions, i), at(d.Adapters, i), at(d.IDs, i),
                              at(d.Types, i), at(d.VendorSpecific, i)});
  }
  aspi.Parts = {aspiLabel, devices};
  page.SubPages.push_back(aspi);
  return page;
}

// ---------------------------------------------------------------------------------------------
TPageContent DisplayPage(const TDisplay& d, bool ntFamily) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opDisplay);
  TSubPage general{" General ", {}, {}};
  general.Parts.push_back(Fields({{"Adapters", d.Adapter()}, {"Chipset", d.Chipset()}, {"DAC", d.DAC()},
                                  {"Memory", Format("%d bytes", d.Memory())}, {"BIOS String", d.BIOSString()},
                                  {"Version", d.BIOSVersion()}, {"Date", d.BIOSDate()}}));
  page.SubPages.push_back(general);
  TSubPage caps{" Capabilities ", {}, {}};
  TPagePart list = List({"Variable", "Value"});
  list.Rows = {{"Technology", d.Technology()},
               {"Device Driver Version", Format("%d", d.DeviceDriverVersion())},
               {"Resolution", Format("%d x %d - %d bit", d.HorzRes(), d.VertRes(), d.ColorDepth())},
               {"Physical Size", Format("(%d x %d) mm", d.HorzSize(), d.VertSize())},
               {"Pixel Width", Format("%d", d.PixelWidth())},
               {"Pixel Height", Format("%d", d.PixelHeight())},
               {"Pixel Diagonal", Format("%d", d.PixelDiagonal())},
               {"Font Resolution", Format("%d dpi", d.FontResolution())}};
  // The vertical refresh rate row is added only for the NT family.
  if (ntFamily) list.Rows.push_back({"Vertical Refresh Rate", Format("%d Hz", d.VerticalRefreshRate())});
  caps.Parts.push_back(list);
  using TCapsText = void (*)(const TDisplay&, TStringList&);
  // Static table of button caption, dialog tab, and a function that fills the capability lines.
  // The lambdas capture nothing, so they convert to plain function pointers.
  static const struct {
    const char* caption;
    const char* tab;
    TCapsText text;
  } kSets[] = {
      {"Curve...", "Curve Capabilities", [](const TDisplay& x, TStringList& l) { GetCurveCapsText(x.CurveCaps(), l); }},
      {"Line...", "Line Capabilities", [](const TDisplay& x, TStringList& l) { GetLineCapsText(x.LineCaps(), l); }},
      {"Polygon...", "Polygonal Capabilities", [](const TDisplay& x, TStringList& l) { GetPolygonCapsText(x.PolygonCaps(), l); }},
      {"Raster...", "Raster Capabilities", [](const TDisplay& x, TStringList& l) { GetRasterCapsText(x.RasterCaps(), l); }},
      {"Text...", "Text Capabilities", [](const TDisplay& x, TStringList& l) { GetTextCapsText(x.TextCaps(), l); }},
      {"Shade Blend...", "Shade Blend Capabilities",
       [](const TDisplay& x, TStringList& l) { GetShadeBlendCapsText(x.ShadeBlendCaps(), l); }},
      {"Color Management...", "Color Management Capabilities",
       [](const TDisplay& x, TStringList& l) { GetColorMgmtCapsText(x.ColorMgmtCaps(), l); }},
  };
  std::vector<TPageButton> buttons;
  // Each set's lines go through DetailChecksOf into a check-list button, in table order, ahead of
  // the video modes button.
  for (const auto& set : kSets) {
    TStringList lines;
    set.text(d, lines);
    buttons.push_back(CheckListButton(set.caption, set.tab, DetailChecksOf(lines.Lines())));
  }
  // Video modes carry no state, so they all show ticked.
  buttons.push_back(CheckListButton("Supported Video Modes...", "Supported Video Modes", AllChecked(d.Modes())));
  caps.Parts.push_back(Buttons(buttons));
  page.SubPages.push_back(caps);
  return page;
}

TPageContent MonitorPage(const TMonitor& monitor) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opMonitor);
  TPagePart monitors;
  monitors.Kind = pkChoice;
  monitors.Choice = pcMonitor;
  for (uint32_t i = 0; i < monitor.Count(); ++i) {
    TMonitorRecord m;
    monitor.GetMonitor(static_cast<int>(i), m);
    monitors.Items.push_back(m.Name);
  }
  // The first monitor starts selected. -1 marks an empty choice, which MonitorParts turns into
  // fields from a default record.
  monitors.Selected = monitors.Items.empty() ? -1 : 0;
  page.SubPages.push_back({{}, {monitors}, {}});
  return page;
}

std::vector<TPagePart> MonitorParts(const TMonitor& monitor, int index) {
  TMonitorRecord m;  // an empty record when nothing is selected
  // Negatives are excluded before the unsigned comparison, so index -1 never reaches GetMonitor.
  if (index >= 0 && static_cast<uint32_t>(index) < monitor.Count()) monitor.GetMonitor(index, m);
  // Name joins monitor name and product number. The serial prints as at least eight hex digits,
  // gamma with two decimals, and the date as year/week.
  return {Fields({{"Name", Format("%s %s", m.MonitorName, m.ProductNumber)},
                  {"Model", m.Model},
                  {"Manufacturer", m.Manufacturer},
                  {"Display size", Format("(%d x %d) cm", m.Width, m.Height)},
                  {"Serial number", Format("%8.8x", m.SerialNumber)},
                  {"Gamma", Format("%1.2f", m.Gamma)},
                  {"Date", Format("%d/%d", m.Year, m.Week)},
                  {"EDID version", m.EDIDVersion}})};
}

TPageContent APMPage(const TAPM& apm) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opAPM);
  // A battery percentage above 100 marks battery data as unknown. The life times then read the
  // fixed notice, and the gauge keeps its defaults with no text.
  const bool unknown = apm.BatteryLifePercent() >= 101;
  const std::string na = "<info not available>";
  TSubPage sub{{}, {}};
  sub.Parts.push_back(Fields({{"AC Power status", PowerStatusName(apm.ACPowerStatus())},
                              {"Battery charge status", BatteryStatusName(apm.BatteryChargeStatus())},
                              {"Full life time", unknown ? na : Duration(apm.BatteryLifeFullTime())},
                              {"Life time", unknown ? na : Duration(apm.BatteryLifeTime())}}));
  TPageGauge life;
  life.Caption = "Battery life";
  if (!unknown) {
    life.Position = apm.BatteryLifePercent();
    life.Text = Format("%d%%", apm.BatteryLifePercent());
  }
  sub.Parts.push_back(Gauges({life}));
  page.SubPages.push_back(sub);
  return page;
}

TPageContent MediaPage(const TMedia& media) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opMedia);
  TPagePart devices = List({"Device"}, "Available Devices");
  // Headers are hidden for this single-column list.
  devices.Headers = false;
  devices.RowImage = oiDevice;
  for (int i = 0; i < media.Devices().Count(); ++i) {
    devices.Rows.push_back({media.Devices()[i]});
    // The game port index is tested first, so if it equals the sound card index the row shows the
    // joystick image.
    devices.RowImages.push_back(i == media.GamePortIndex()    ? oiJoystick
                                : i == media.SoundCardIndex() ? oiSpeaker
                                                              : oiDevice);
  }
  TPagePart sound = List({"Driver", "Device"}, "Sound Devices");
  const std::pair<const TStringList*, const char*> kinds[] = {{&media.WAVEIn(), "Wave In"}, {&media.WAVEOut(), "Wave Out"},
                                                             {&media.MIDIIn(), "MIDI In"}, {&media.MIDIOut(), "MIDI Out"},
                                                             {&media.AUX(), "AUX"},        {&media.Mixer(), "Mixer"}};
  // Sound rows list every driver of each kind, grouped by kind in the order wave in, wave out,
  // MIDI in, MIDI out, AUX, mixer.
  for (const auto& k : kinds)
    for (const std::string& line : *k.first) sound.Rows.push_back({line, k.second});
  page.SubPages.push_back({{}, {devices, sound}});
  return page;
}

TPageContent NetworkPage(TNetwork& network) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opNetwork);
  TSubPage general{" General ", {}, {}};
  TPagePart adapters = List({"Adapter"}, "Network adapters");
  adapters.Headers = false;
  // Physical adapters come first, then virtual ones. RowImages grows with Rows so the network card
  // or virtual image stays at the same index.
  for (const std::string& line : network.PhysicalAdapters()) {
    adapters.Rows.push_back({line});
    adapters.RowImages.push_back(oiNetCard);
  }
  for (const std::string& line : network.VirtualAdapters()) {
    adapters.Rows.push_back({line});
    adapters.RowImages.push_back(oiNetVirtual);
  }
  // Two lists of their own: an adapter's MAC and IP addresses need not stand at one position.
  TPagePart macs = List({"MAC"}, " MAC Format"), ips = List({"IP"}, " IP Format");
  // Single-column lists with hidden headers, like the adapter list.
  macs.Headers = ips.Headers = false;
  for (const std::string& line : network.MACAddresses()) macs.Rows.push_back({line});
  for (const std::string& line : network.IPAddresses()) ips.Rows.push_back({line});
  general.Parts = {adapters, macs, ips,
                   Buttons({CheckListButton("Protocols...", "Protocols", AllChecked(network.Protocols())),
                            CheckListButton("Services...", "Services", AllChecked(network.Services())),
                            CheckListButton("Clients...", "Clients", AllChecked(network.Clients()))})};
  page.SubPages.push_back(general);

  TSubPage winsock{" Winsock ", {}, {}};
  // The Winsock version is printed as major.minor.
  const TWinsock& ws = *network.WinSock();
  winsock.Parts.push_back(Fields({{"Description", ws.Description()},
                                  {"Version", Format("%d.%d", ws.MajorVersion(), ws.MinorVersion())},
                                  {"Status", ws.Status()}}));
  page.SubPages.push_back(winsock);

  const TTCPIP& ip = *network.TCPIP();
  TSubPage tcpip{" TCP/IP ", {}, {}};
  tcpip.Parts.push_back(Fields({{"Host:", ip.HostName()},
                                {"Domain:", ip.DomainName()},
                                {"Node Type:", NodeTypeText(ip.NodeType())},
                                {"Primary DNS Suffix:", ip.PrimaryDNSSuffix()}}));
  // The three TCP/IP flags are shown as inline ticks.
  tcpip.Parts.push_back(InlineChecks({{"Proxy", ip.EnableProxy()}, {"Routing", ip.EnableRouting()}, {"DNS", ip.EnableDNS()}}));
  std::vector<std::string> dns;
  // Servers and suffixes are paired by index and joined with a blank. With two servers and one
  // suffix, the lines are "server1 suffix1" and "server2".
  for (int i = 0; i < ip.DNSServers().Count(); ++i) {
    // A server without a suffix at its position stands alone.
    std::string line = ip.DNSServers()[i];
    if (i < ip.DNSSuffixes().Count()) line += " " + ip.DNSSuffixes()[i];
    dns.push_back(line);
  }
  tcpip.Parts.push_back(Text(dns, "DNS List:"));
  // The DNS box shows two lines at a time, while the proxy box on the OS page shows four.
  tcpip.Parts.back().VisibleLines = 2;
  TPagePart choice;
  choice.Kind = pkChoice;
  choice.Choice = pcAdapter;
  choice.Title = "Adapters:";
  // Adapter names fill the choice. Selecting one later makes ChoiceParts fetch that adapter again
  // by the same index for AdapterParts.
  for (int i = 0; i < ip.AdapterCount(); ++i) {
    TAdapter adapter;
    ip.GetAdapter(i, adapter);
    choice.Items.push_back(adapter.Name);
  }
  choice.Selected = choice.Items.empty() ? -1 : 0;
  tcpip.Parts.push_back(choice);
  page.SubPages.push_back(tcpip);
  return page;
}

std::vector<TPagePart> AdapterParts(const TAdapter& a) {
  std::vector<TPagePart> parts;
  // Physical address and adapter type head the adapter's parts, followed by the DHCP and WINS
  // flags.
  parts.push_back(Fields({{"Physical Address:", a.Address}, {"Type:", AdapterTypeText(a.Type)}}));
  parts.push_back(InlineChecks({{"DHCP", a.DHCPEnabled}, {"WINS", a.HaveWINS}}));
  TPagePart list = List({"Resource", "IP Address", "IP Mask"});
  // The struct holds references into the adapter, so the address and mask lists are read in place
  // while rows are built.
  const struct {
    const char* kind;
    const TStringList& addresses;
    const TStringList& masks;
  } kinds[] = {{"Local", a.IPAddress, a.IPMask},
               {"Gateway", a.Gateway_IPAddress, a.Gateway_IPMask},
               {"DHCP Server", a.DHCP_IPAddress, a.DHCP_IPMask},
               {"Primary WINS Server", a.PrimaryWINS_IPAddress, a.PrimaryWINS_IPMask},
               {"Secondary WINS Server", a.SecondaryWINS_IPAddress, a.SecondaryWINS_IPMask}};
  // Rows run kind by kind, one per address. The mask at the same position is read through At, so a
  // missing mask leaves its column blank.
  for (const auto& k : kinds)
    for (int i = 0; i < k.addresses.Count(); ++i) list.Rows.push_back({k.kind, k.addresses[i], At(k.masks, i)});
  parts.push_back(list);
  return parts;
}

// ---------------------------------------------------------------------------------------------
TPageContent StoragePage(const TStorage& storage) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opStorage);
  TPagePart tree;
  tree.Kind = pkTree;
  for (int i = 0; i < storage.GetDeviceCount(); ++i) {
    TDeviceInfo device;
    storage.GetDevice(i, device);
    TPageNode node;
    // Tag keeps the device index. Partition children carry -1 in its place, so they do not map
    // back to a device.
    node.Text = StorageDeviceTitle(device);
    node.Tag = i;
    node.Image = device.Geometry.MediaType == 12 ? oiHardDisk : oiRemovable;  // 12: fixed disk
    node.Bold = true;  // device nodes stand out from their partitions
    // Each partition in the device's layout becomes a child node with its title and the parent's
    // image.
    for (const TPartitionEntry& entry : device.Layout) node.Children.push_back({PartitionTitle(entry), -1, {}, node.Image});
    tree.Nodes.push_back(node);
  }
  page.SubPages.push_back({{}, {tree}});
  return page;
}

TPageContent USBPage(const TUSB& usb) {
  TPageContent page;
  page.Caption = OverviewPageCaption(opUSB);
  const int count = usb.GetNodeCount();
  // A negative node count is clamped to zero, so the vectors stay empty and no loop runs.
  std::vector<TPageNode> nodes(static_cast<size_t>(count > 0 ? count : 0));
  std::vector<int> parents(nodes.size(), -1);
  for (int i = 0; i < count; ++i) {
    TUSBNode n;
    usb.GetNode(i, n);
    // Only the low seven bits select the class name. The text and detail tests below compare the
    // full USBClass value.
    const uint8_t cls = n.USBClass & 0x7F;
    const std::string className = USBClassName(cls);
    TPageNode& node = nodes[static_cast<size_t>(i)];
    node.Tag = i;
    // Text by node kind: class 9 shows the class name alone, and class 12 the class name with the
    // port number. A port not in status 1 shows its status text, class 11 the class name after the
    // port, and any other node its product name.
    if (n.USBClass == 9) node.Text = className;
    else if (n.USBClass == 12) node.Text = Format("%s %d", className, n.Port);
    else if (n.ConnectionStatus != 1) node.Text = Format("Port[%d]: %s", n.Port, ConnectionStatusText(n.ConnectionStatus));
    else if (n.USBClass == 11) node.Text = Format("Port[%d]: %s", n.Port, className);
    else node.Text = Format("Port[%d]: %s", n.Port, n.Product);
    node.Image = USBNodeImage(n.USBClass, n.ConnectionStatus);
    // Detail children go only to nodes with status 1 and a class below 9 or exactly 10.
    if (n.ConnectionStatus == 1 && (n.USBClass < 9 || n.USBClass == 10)) {
      // A connected device stands out, with its detail lines below it.
      node.Bold = true;
      const int detail = TPageNode::kDetailNode;
      // Detail lines carry the detail tag and detail image, so they are told apart from real USB
      // nodes.
      node.Children.push_back({"Classname: " + className, detail, {}, oiDetail});
      node.Children.push_back({"Manufacturer: " + n.Manufacturer, detail, {}, oiDetail});
      node.Children.push_back({"Serial: " + n.Serial, detail, {}, oiDetail});
      node.Children.push_back({Format("Power consumption: %d mA", n.Power), detail, {}, oiDetail});
      node.Children.push_back({Format("Specification: %d.%d", n.USBMajor, n.USBMinor), detail, {}, oiDetail});
    }
    // Only a parent index earlier than this node is kept; any other value leaves the node at the
    // top level.
    if (n.ParentIndex >= 0 && n.ParentIndex < i) parents[static_cast<size_t>(i)] = n.ParentIndex;
  }
  // Each node's children in node order, after its detail lines; a parent is always an earlier
  // node, so filling from the last node back moves every node complete.
  std::vector<std::vector<int>> children(nodes.size());
  // Child lists are built in ascending index order, so siblings keep node order.
  for (int i = 0; i < count; ++i)
    if (parents[static_cast<size_t>(i)] >= 0) children[static_cast<size_t>(parents[static_cast<size_t>(i)])].push_back(i);
  // Example: node 0 has child 1, which has child 2. At i = 1, node 1 receives node 2; at i = 0,
  // node 0 receives node 1 already holding node 2.
  for (int i = count - 1; i >= 0; --i)
    for (int child : children[static_cast<size_t>(i)])
      nodes[static_cast<size_t>(i)].Children.push_back(std::move(nodes[static_cast<size_t>(child)]));
  TPagePart tree;
  tree.Kind = pkTree;
  // Nodes without a kept parent become roots. Every other node has by now been moved into its
  // parent, so only the roots are moved out here.
  for (int i = 0; i < count; ++i)
    if (parents[static_cast<size_t>(i)] < 0) tree.Nodes.push_back(std::move(nodes[static_cast<size_t>(i)]));
  page.SubPages.push_back({{}, {tree}});
  return page;
}

// ---------------------------------------------------------------------------------------------
const char* const kMakerMail = "support@qorvex.example";
// Used as the web button's hint.
const char* const kMakerWeb = "http://www.qorvex.example/";

TPageContent AboutPage() {
  TPageContent page;
  page.Caption = OverviewPageCaption(opAbout);
  TPagePart band;
  band.Kind = pkBanner;
  band.Dark = true;
  band.Lines = {"Hexlume", Format("Version %s", ComponentVersion)};
  TPagePart notes = Text({"Hexlume shows what a PC is made of and how its Windows is set up:",
                          "processor, memory, disks, devices, network, software and more.", "",
                          "The same data can be saved as an XML report and read with",
                          "the report viewer."});
  TPagePart footer;
  footer.Kind = pkBanner;
  footer.Lines = {ComponentCopyright};
  // Both buttons run window actions: mail carries a fixed hint text, web the kMakerWeb constant.
  // The button row is drawn flat.
  TPageButton mail = ActionButton("Mail", paMail);
  mail.Hint = "Send mail to author";
  TPageButton web = ActionButton("Web", paWeb);
  web.Hint = kMakerWeb;
  TPagePart buttons = Buttons({mail, web});
  buttons.Flat = true;
  page.SubPages.push_back({{}, {band, notes, footer, buttons}, {}});
  return page;
}

namespace {

// The value of a name=value line, or empty.
std::string ValueOf(const TStringList& lines, const std::string& name) {
  // The name must be followed directly by '='. With name "Windows", "Windows=C:\WIN" gives
  // "C:\WIN", while "WindowsDir=X" does not match. The first matching line wins.
  for (const std::string& line : lines)
    if (line.size() > name.size() && line[name.size()] == '=' && line.compare(0, name.size(), name) == 0)
      return line.substr(name.size() + 1);
  return {};
}

}  // namespace

TChoiceResult ChoiceParts(TPageChoice choice, TQorvexSystemInfo& info, int item, const std::string& itemText,
                          const TPageLocale& locale) {
  // Starts with no parts and no item replacement, which is what any early break returns.
  TChoiceResult result;
  switch (choice) {
    case pcMonitor:
      // MonitorParts checks the index itself, so any item value is passed on.
      result.Parts = MonitorParts(*info.Monitor(), item);
      break;
    case pcAdapter: {
      const TTCPIP& ip = *info.Network()->TCPIP();
      // An out-of-range adapter item returns a result with no parts.
      if (item < 0 || item >= ip.AdapterCount()) break;
      TAdapter adapter;
      ip.GetAdapter(item, adapter);
      result.Parts = AdapterParts(adapter);
      break;
    }
    case pcDrive:
      // An empty item text returns a result with no parts and leaves the current drive unchanged.
      if (itemText.empty()) break;
      // The first two characters of the item, such as "C:", select the drive before its parts are
      // read, so DriveParts reports on that drive. This changes the shared disk object.
      info.Disk()->SetDrive(itemText.substr(0, 2));
      result.Parts = DriveParts(*info.Disk(), locale);
      // The volume label is appended only while the item has no '['. Choosing "C:" gives "C:
      // [label]" once; choosing it again leaves the text unchanged.
      if (itemText.find('[') == std::string::npos) {
        result.ReplaceItem = true;
        result.ItemText = itemText + " [" + info.Disk()->VolumeLabel() + "]";
      }
      break;
    case pcNone:
      break;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
TPageContent BuildPage(int page, const TQorvexSystemInfo& info, const TPageLocale& locale) {
  // Each known page reads its own information object. The drives page gets the Windows folder from
  // the OS folder list so that its drive starts selected.
  switch (page) {
    case opMachine: return MachinePage(*info.Machine(), locale);
    case opOS: return OSPage(*info.OS(), locale);
    case opCPU: return CPUPage(*info.CPU());
    case opMemory: return MemoryPage(*info.Memory(), locale);
    case opDevices: return DevicesPage(*info.Devices(), MachineName, locale.NTFamily);
    case opDrives: return DrivesPage(*info.Disk(), ValueOf(info.OS()->Folders(), "Windows"));
    case opTimeZone:
      // Without time zone data this case falls through to the caption-only page below.
      if (info.OS()->TimeZone()) return TimeZonePage(*info.OS()->TimeZone(), locale);
      break;
    case opSoftware: return SoftwarePage(*info.Software());
    case opPrinters: return PrintersPage(*info.Printers());
    case opStartup: return StartupPage(*info.Startup(), locale);
    case opProcesses: return ProcessesPage(*info.ProcessList(), locale.NTFamily);
    case opEngines: return EnginesPage(*info.Engines());
    case opDisplay: return DisplayPage(*info.Display(), locale.NTFamily);
    case opMonitor: return MonitorPage(*info.Monitor());
    case opAPM: return APMPage(*info.APM());
    case opMedia: return MediaPage(*info.Media());
    case opNetwork: return NetworkPage(*info.Network());
    case opStorage: return StoragePage(*info.Storage());
    case opUSB: return USBPage(*info.USB());
    case opAbout: return AboutPage();
    default: break;
  }
  // Unknown pages, and the time zone case without data, get only a caption, which is empty for
  // numbers outside the caption table.
  TPageContent content;
  content.Caption = OverviewPageCaption(page);
  return content;
}

}  // namespace hxl
