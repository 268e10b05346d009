#include "HXL_Console.h"

#include "HXL_APM.h"
#include "HXL_Boundary.h"
#include "HXL_CPU.h"
#include "HXL_Devices.h"
#include "HXL_Disk.h"
#include "HXL_Display.h"
#include "HXL_Engines.h"
#include "HXL_Machine.h"
#include "HXL_Media.h"
#include "HXL_Memory.h"
#include "HXL_Monitor.h"
#include "HXL_Network.h"
#include "HXL_OS.h"
#include "HXL_Printers.h"
#include "HXL_Processes.h"
#include "HXL_ReportWriter.h"
#include "HXL_Software.h"
#include "HXL_Startup.h"
#include "HXL_Storage.h"
#include "HXL_USB.h"
#include "Qorvex_Routines.h"

namespace hxl {

namespace {

// How an area is gathered beyond its plain GetInfo().
struct TGatherOptions {
  bool reportOnly;
};
template <typename T>
void Gather(T& collector, const TGatherOptions&) {
  collector.GetInfo();
}
// Cache and feature collectors included.
void Gather(TCPU& cpu, const TGatherOptions&) { cpu.GetInfo(true, true); }
// Then the Windows drive's details.
void Gather(TDisk& disk, const TGatherOptions& options) {
  disk.GetInfo();
  disk.SetDrive(GetWindowsFolder());
  if (options.reportOnly) disk.ReadEveryDrive();
}
// SMBIOS switch 1.
void Gather(TMachine& machine, const TGatherOptions&) { machine.GetInfo(1); }

// What the aggregate does with an area's collector, by its class: the factory column of the table.
struct TAreaClass {
  TCollector* (*create)(TDevices* catalogue);
  TCollector* (*createEmpty)();
  void (*gather)(TCollector& collector, const TGatherOptions& options);
};
template <typename T, TAreaNeeds needs>
TCollector* Create(TDevices* catalogue) {
  if constexpr (needs == anDeviceCatalogue)
    return new T(catalogue);
  else
    return new T;
}
template <typename T>
TCollector* CreateEmpty() {
  return new T;
}
template <typename T>
void GatherAs(TCollector& collector, const TGatherOptions& options) {
  Gather(static_cast<T&>(collector), options);
}

// In the rows' order, as kAreas.
#define HXL_AREA_CLASS(Name, Class, Area, Bit, Page, FlagBit, Gathering, Report, Created, Needs, ...) \
  {&Create<Class, Needs>, &CreateEmpty<Class>, &GatherAs<Class>},
const TAreaClass kAreaClasses[] = {HXL_AREAS(HXL_AREA_CLASS)};
#undef HXL_AREA_CLASS
static_assert(sizeof kAreaClasses / sizeof kAreaClasses[0] == kAreaCount, "one class per row");

}  // namespace

#define HXL_AREA_ACCESSOR(Name, Class, Area, ...) \
  Class* THXL::Name() const { return static_cast<Class*>(collectors_[Area].get()); }
HXL_AREAS(HXL_AREA_ACCESSOR)
#undef HXL_AREA_ACCESSOR

// The areas every report holds are created first, then (where a chosen area needs it) the device
// catalogue, then the chosen areas, in the rows' order.
THXL::THXL(TInfoSet infoSet) : infoSet_(infoSet) {
  for (size_t i = 0; i < kAreaCount; ++i)
    if (kAreas[i].created == acAlways) collectors_[kAreas[i].area].reset(kAreaClasses[i].create(nullptr));
  // The areas that need the device catalogue (machine, network, display, media) pick devices
  // from it while they are created: one walk of it serves them all.
  bool needCatalogue = false;
  for (const TAreaRow& row : kAreas)
    needCatalogue |= row.created == acChosen && row.needs == anDeviceCatalogue && InSet(infoSet_, row.area);
  std::unique_ptr<TDevices> catalogue;
  if (needCatalogue) {
    catalogue.reset(new TDevices);
    catalogue->GetInfo();
  }
  for (size_t i = 0; i < kAreaCount; ++i)
    if (kAreas[i].created == acChosen && InSet(infoSet_, kAreas[i].area))
      collectors_[kAreas[i].area].reset(kAreaClasses[i].create(catalogue.get()));
  SetExceptionModes(ModeSet(emExceptionStack));
}

// The chosen areas are freed in the rows' order, then those every report holds in reverse.
THXL::~THXL() {
  for (const TAreaRow& row : kAreas)
    if (row.created == acChosen) collectors_[row.area].reset();
  for (size_t i = kAreaCount; i-- > 0;) collectors_[kAreas[i].area].reset();
}

void THXL::SetExceptionModes(TExceptionModes modes) {
  exceptionModes_ = modes;
  for (const TAreaRow& row : kAreas)
    if (collectors_[row.area]) collectors_[row.area]->SetExceptionModes(modes);
}

void THXL::SetReportOnly(bool reportOnly) {
  reportOnly_ = reportOnly;
  if (ProcessList()) ProcessList()->SetDetail(reportOnly ? TProcessList::pdReported : TProcessList::pdEverything);
}

static void ReadOwnPriority(void* list) { static_cast<TProcessList*>(list)->ReadOwnPriority(); }

// In the gathering order of the table. Side by side, the processor's clock window runs on the
// calling thread while the others gather on workers (each area that reads the device catalogue
// walks it itself, so none waits for another); the longest (the process list, the operating
// system) start first. A collector whose gathering faulted is replaced by an empty one (the
// faulted one is left alone: its state cannot be trusted).
void THXL::RefreshData(std::function<void()> callerWork) {
  TGathering gathering(sideBySide_);
  gathering.SetCallerWork(std::move(callerWork));
  gathering.SetAreaHook(areaHook_);
  const TExceptionModes modes = exceptionModes_;
  for (size_t i : kGatheringOrder) {
    const TAreaRow& row = kAreas[i];
    std::unique_ptr<TCollector>& collector = collectors_[row.area];
    if (!collector) continue;
    const TAreaClass& cls = kAreaClasses[i];
    auto work = [this, &collector, &cls] { cls.gather(*collector, TGatherOptions{reportOnly_}); };
    auto renew = [&collector, &cls, modes] {
      collector.release();
      collector.reset(cls.createEmpty());
      collector->SetExceptionModes(modes);
    };
    // The areas every report holds need no desktop; the others may (windows, display settings).
    if (row.created != acAlways) gathering.CreateDesktopFirst();
    switch (row.run) {
      case arCaller: gathering.AddOnCaller(row.name, work, renew); break;
      case arEarly: gathering.AddEarly(row.name, work, renew); break;
      case arWorker: gathering.Add(row.name, work, renew); break;
    }
  }
  gathering_ = &gathering;
  struct TForget {
    TGathering*& running;
    ~TForget() { running = nullptr; }
  } forget{gathering_};
  gathering.Run();
  timings_ = gathering.Timings();
  desktopMs_ = gathering.DesktopMs();
  // The processor's clock window raises this process's priority for a moment; the process list,
  // gathered beside it, reads its own priority again now that the window has passed.
  if (ProcessList() && CPU()) RunContained(ReadOwnPriority, ProcessList());
}

void THXL::WaitForArea(const char* name) {
  if (gathering_) gathering_->WaitFor(name);
}

bool THXL::Completed() const {
  for (const auto& t : timings_)
    if (!t.completed) return false;
  return true;
}

std::string THXL::FailureOf(const char* area) const {
  for (const auto& t : timings_)
    if (!t.completed && t.name == area) return t.reason;
  return std::string();
}

namespace {

struct TAreaReport {
  TCollector* collector;
  TStringList* lines;
};

void WriteAreaReport(void* context) {
  auto* area = static_cast<TAreaReport*>(context);
  area->collector->Report(*area->lines, false);
}

}  // namespace

// An area that failed, in gathering or in writing, is written as its element with the reason in
// an error attribute and nothing inside, so that a reader tells it from an area with nothing to
// report; the other areas are written as gathered.
void THXL::ReportArea(TStringList& report, const TAreaRow& area) {
  TCollector* collector = collectors_[area.area].get();
  if (!collector) return;
  std::string reason = FailureOf(area.name);
  if (reason.empty()) {
    TStringList lines;
    TAreaReport written = {collector, &lines};
    if (RunContained(WriteAreaReport, &written, &reason)) {
      for (const std::string& line : lines) report.Add(line);
      return;
    }
    if (reason.empty()) reason = "failed";
  }
  TReportWriter(report).FailedElement(area.Element(), area.className, reason);
}

// In the report order of the table; the machine's SMBIOS and BIOS elements follow it, and so on.
void THXL::Report(TStringList& report) {
  WriteXMLHeader(report);
  for (size_t i : kReportOrder) ReportArea(report, kAreas[i]);
  WriteXMLFooter(report);
}

}  // namespace hxl
