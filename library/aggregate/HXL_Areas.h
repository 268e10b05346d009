// The table of areas: one row per area of a report. The aggregate creates, gathers and writes the
// areas by it, the command-line host lists and parses their names by it, and the overview window
// finds the areas each page shows by it. Adding an area is one row here plus its folder (and the
// include of its collector where the aggregate creates them).
//
// Columns of HXL_AREAS(X), one X(...) per area:
//   Name         the aggregate's accessor and the area's name in the gathering, its timings and
//                its failures ("CPU", "OS", ...)
//   Class        the collector class, created by the aggregate; its report element is the class
//                name without the T
//   Area, Bit    the info-set bit (TInfoArea) and its number
//   Page         the overview page that shows it (a TOverviewPage of the overview window)
//   FlagBit      the bit of GenerateXMLReport's flags that chooses it
//   Gathering    its place in the gathering order (0 first)
//   Report       its place in the report order (0 first)
//   Created      acAlways: in every aggregate; acChosen: when its bit is set
//   Needs        anDeviceCatalogue: created with the device catalogue, which is walked once
//                for all that need it; anNothing
//   Run          arCaller: on the calling thread (the clock window); arEarly: taken first by a
//                worker (the longest); arWorker
//   HostName     its name for hxlreport --areas
//   Description  its line in hxlreport --help
//
// Rows are in the order the aggregate creates the collectors (the areas every report holds
// first) and passes exception modes on; they are freed in that order too, those every report
// holds last and in reverse.
//
// Pure: no windows.h, so the host and the native tests can read it.
#pragma once

#include <cstddef>
#include <cstdint>

// clang-format off
#define HXL_AREAS(X)                                                                                            \
  X(CPU,         TCPU,             iaCPU,        0, opCPU,       0,  1,  2, acAlways, anNothing,         arCaller, \
    "cpu",       "processor (always reported)")                                                                 \
  X(Memory,      TMemory,          iaMemory,     7, opMemory,    6,  2,  3, acAlways, anNothing,         arWorker, \
    "memory",    "memory and system resources (always reported)")                                               \
  X(OS,          TOperatingSystem, iaOS,        13, opOS,       12,  3,  1, acAlways, anNothing,         arEarly,  \
    "os",        "operating system (always reported)")                                                          \
  X(Disk,        TDisk,            iaDisk,      12, opDrives,   11,  4, 13, acChosen, anNothing,         arWorker, \
    "disk",      "logical disks")                                                                               \
  X(Machine,     TMachine,         iaMachine,    1, opMachine,   1,  5,  0, acChosen, anDeviceCatalogue, arWorker, \
    "machine",   "machine, BIOS and SMBIOS tables")                                                             \
  X(Network,     TNetwork,         iaNetwork,    5, opNetwork,   4,  6,  8, acChosen, anDeviceCatalogue, arWorker, \
    "network",   "network adapters and protocols")                                                              \
  X(Display,     TDisplay,         iaDisplay,    3, opDisplay,   3,  7,  4, acChosen, anDeviceCatalogue, arWorker, \
    "display",   "display adapter")                                                                             \
  X(Monitor,     TMonitor,         iaMonitor,    4, opMonitor,  17,  8,  5, acChosen, anNothing,         arWorker, \
    "monitor",   "monitors")                                                                                    \
  X(Media,       TMedia,           iaMedia,      6, opMedia,     5,  9,  7, acChosen, anDeviceCatalogue, arWorker, \
    "media",     "multimedia devices")                                                                          \
  X(Devices,     TDevices,         iaDevices,    2, opDevices,   2,  0,  9, acChosen, anNothing,         arWorker, \
    "devices",   "device registry")                                                                             \
  X(Storage,     TStorage,         iaStorage,    8, opStorage,   7, 10, 10, acChosen, anNothing,         arWorker, \
    "storage",   "storage devices")                                                                             \
  X(USB,         TUSB,             iaUSB,        9, opUSB,       8, 11, 11, acChosen, anNothing,         arWorker, \
    "usb",       "USB tree")                                                                                    \
  X(Engines,     TEngines,         iaEngines,   10, opEngines,   9, 12, 12, acChosen, anNothing,         arWorker, \
    "engines",   "database engines and libraries")                                                              \
  X(APM,         TAPM,             iaAPM,       11, opAPM,      10, 13,  6, acChosen, anNothing,         arWorker, \
    "apm",       "power")                                                                                       \
  X(Printers,    TPrinters,        iaPrinters,  14, opPrinters, 13, 14, 14, acChosen, anNothing,         arWorker, \
    "printers",  "printers")                                                                                    \
  X(Software,    TSoftware,        iaSoftware,  15, opSoftware, 14, 15, 15, acChosen, anNothing,         arWorker, \
    "software",  "installed software")                                                                          \
  X(Startup,     TStartup,         iaStartup,   16, opStartup,  15, 16, 16, acChosen, anNothing,         arWorker, \
    "startup",   "startup programs")                                                                            \
  X(ProcessList, TProcessList,     iaProcesses, 17, opProcesses, 16, 17, 17, acChosen, anNothing,        arEarly,  \
    "processes", "processes, services, drivers and windows")
// clang-format on

namespace hxl {

#define HXL_AREA_BIT(Name, Class, Area, Bit, ...) Area = Bit,
enum TInfoArea : uint8_t { HXL_AREAS(HXL_AREA_BIT) };
#undef HXL_AREA_BIT

using TInfoSet = uint32_t;  // bit set of TInfoArea

constexpr bool InSet(TInfoSet set, TInfoArea area) { return (set >> area) & 1u; }

enum TAreaCreated : uint8_t { acAlways, acChosen };
enum TAreaNeeds : uint8_t { anNothing, anDeviceCatalogue };
enum TAreaRun : uint8_t { arWorker, arEarly, arCaller };

// The columns of a row that are plain data.
struct TAreaRow {
  const char* name;
  const char* className;  // "TOperatingSystem"
  TInfoArea area;
  uint8_t flagBit;
  uint8_t gathering;
  uint8_t report;
  TAreaCreated created;
  TAreaNeeds needs;
  TAreaRun run;
  const char* hostName;
  const char* description;

  // The report element: the class name without its T.
  constexpr const char* Element() const { return className + 1; }
};

#define HXL_AREA_ROW(Name, Class, Area, Bit, Page, FlagBit, Gathering, Report, Created, Needs, Run, HostName, \
                     Description)                                                                             \
  {#Name, #Class, Area, FlagBit, Gathering, Report, Created, Needs, Run, HostName, Description},
inline constexpr TAreaRow kAreas[] = {HXL_AREAS(HXL_AREA_ROW)};
#undef HXL_AREA_ROW

constexpr size_t kAreaCount = sizeof kAreas / sizeof kAreas[0];

// Every area's bit.
constexpr TInfoSet AllAreas() {
  TInfoSet set = 0;
  for (const TAreaRow& row : kAreas) set |= 1u << row.area;
  return set;
}

// Every area's flag bit.
constexpr uint32_t AllFlags() {
  uint32_t flags = 0;
  for (const TAreaRow& row : kAreas) flags |= 1u << row.flagBit;
  return flags;
}

// The info set of GenerateXMLReport's flags: each area whose flag bit is set; other bits are ignored.
constexpr TInfoSet InfoSetFromFlags(uint32_t flags) {
  TInfoSet set = 0;
  for (const TAreaRow& row : kAreas)
    if ((flags >> row.flagBit) & 1u) set |= 1u << row.area;
  return set;
}

// The row of an area (the first row for a value outside the table).
constexpr const TAreaRow& AreaRow(TInfoArea area) {
  for (const TAreaRow& row : kAreas)
    if (row.area == area) return row;
  return kAreas[0];
}

// Row indexes in the order of a position column (gathering or report).
struct TAreaOrder {
  size_t rows[kAreaCount] = {};
  constexpr const size_t* begin() const { return rows; }
  constexpr const size_t* end() const { return rows + kAreaCount; }
};
constexpr TAreaOrder OrderBy(uint8_t TAreaRow::*position) {
  TAreaOrder order;
  for (size_t i = 0; i < kAreaCount; ++i)
    if (kAreas[i].*position < kAreaCount) order.rows[kAreas[i].*position] = i;
  return order;
}
inline constexpr TAreaOrder kGatheringOrder = OrderBy(&TAreaRow::gathering);
inline constexpr TAreaOrder kReportOrder = OrderBy(&TAreaRow::report);

namespace areas_check {

// Each value of the column appears in exactly one row, and all are below `limit`.
constexpr bool Distinct(uint8_t TAreaRow::*column, unsigned limit) {
  for (size_t i = 0; i < kAreaCount; ++i) {
    if (kAreas[i].*column >= limit) return false;
    for (size_t j = 0; j < i; ++j)
      if (kAreas[i].*column == kAreas[j].*column) return false;
  }
  return true;
}
constexpr bool DistinctAreas() {
  for (size_t i = 0; i < kAreaCount; ++i) {
    if (kAreas[i].area >= 32) return false;
    for (size_t j = 0; j < i; ++j)
      if (kAreas[i].area == kAreas[j].area) return false;
  }
  return true;
}
// The areas every report holds come first: they are created before the device catalogue.
constexpr bool AlwaysFirst() {
  for (size_t i = 1; i < kAreaCount; ++i)
    if (kAreas[i].created == acAlways && kAreas[i - 1].created != acAlways) return false;
  return true;
}
constexpr bool OneOnCaller() {
  int count = 0;
  for (const TAreaRow& row : kAreas) count += row.run == arCaller;
  return count <= 1;
}

}  // namespace areas_check

static_assert(kAreaCount <= 32, "an info set has 32 bits");
static_assert(areas_check::DistinctAreas(), "each area has its own info-set bit, below 32");
static_assert(areas_check::Distinct(&TAreaRow::flagBit, 32), "each area has its own flag bit");
static_assert(areas_check::Distinct(&TAreaRow::gathering, kAreaCount), "gathering places are 0 to count-1, once each");
static_assert(areas_check::Distinct(&TAreaRow::report, kAreaCount), "report places are 0 to count-1, once each");
static_assert(areas_check::AlwaysFirst(), "the areas every report holds are the first rows");
static_assert(areas_check::OneOnCaller(), "at most one area runs on the calling thread");

}  // namespace hxl
