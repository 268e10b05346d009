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

// Collectors are created CPU, Memory, OS, then by area in the order Disk, Machine, Network,
// Display, Monitor, Media, Devices, Storage, USB, Engines, APM, Printers, Software, Startup,
// ProcessList; modes pass to OS, Network, CPU, Engines, Memory, Disk, Machine, Storage, Display,
// Monitor, Media, Devices, USB, APM, Printers, Software, Startup, ProcessList; they are freed
// Disk, Machine, Network, Display, Monitor, Media, Devices, Storage, USB, Engines, APM, Printers,
// Software, Startup, ProcessList, then OS, Memory, CPU.
THXL::THXL(TInfoSet infoSet) : infoSet_(infoSet) {
  cpu_.reset(new TCPU);
  memory_.reset(new TMemory);
  os_.reset(new TOperatingSystem);
  // The machine, network, display and media collectors pick devices from the device catalogue
  // while they are created: one walk of it serves them all.
  std::unique_ptr<TDevices> catalogue;
  if (InSet(infoSet_, iaMachine) || InSet(infoSet_, iaNetwork) || InSet(infoSet_, iaDisplay) ||
      InSet(infoSet_, iaMedia)) {
    catalogue.reset(new TDevices);
    catalogue->GetInfo();
  }
  if (InSet(infoSet_, iaDisk)) disk_.reset(new TDisk);
  if (InSet(infoSet_, iaMachine)) machine_.reset(new TMachine(catalogue.get()));
  if (InSet(infoSet_, iaNetwork)) network_.reset(new TNetwork(catalogue.get()));
  if (InSet(infoSet_, iaDisplay)) display_.reset(new TDisplay(catalogue.get()));
  if (InSet(infoSet_, iaMonitor)) monitor_.reset(new TMonitor);
  if (InSet(infoSet_, iaMedia)) media_.reset(new TMedia(catalogue.get()));
  if (InSet(infoSet_, iaDevices)) devices_.reset(new TDevices);
  if (InSet(infoSet_, iaStorage)) storage_.reset(new TStorage);
  if (InSet(infoSet_, iaUSB)) usb_.reset(new TUSB);
  if (InSet(infoSet_, iaEngines)) engines_.reset(new TEngines);
  if (InSet(infoSet_, iaAPM)) apm_.reset(new TAPM);
  if (InSet(infoSet_, iaPrinters)) printers_.reset(new TPrinters);
  if (InSet(infoSet_, iaSoftware)) software_.reset(new TSoftware);
  if (InSet(infoSet_, iaStartup)) startup_.reset(new TStartup);
  if (InSet(infoSet_, iaProcesses)) processList_.reset(new TProcessList);
  SetExceptionModes(ModeSet(emExceptionStack));
}

THXL::~THXL() {
  disk_.reset();
  machine_.reset();
  network_.reset();
  display_.reset();
  monitor_.reset();
  media_.reset();
  devices_.reset();
  storage_.reset();
  usb_.reset();
  engines_.reset();
  apm_.reset();
  printers_.reset();
  software_.reset();
  startup_.reset();
  processList_.reset();
  os_.reset();
  memory_.reset();
  cpu_.reset();
}

void THXL::SetExceptionModes(TExceptionModes modes) {
  exceptionModes_ = modes;
  if (os_) os_->SetExceptionModes(modes);
  if (network_) network_->SetExceptionModes(modes);
  if (cpu_) cpu_->SetExceptionModes(modes);
  if (engines_) engines_->SetExceptionModes(modes);
  if (memory_) memory_->SetExceptionModes(modes);
  if (disk_) disk_->SetExceptionModes(modes);
  if (machine_) machine_->SetExceptionModes(modes);
  if (storage_) storage_->SetExceptionModes(modes);
  if (display_) display_->SetExceptionModes(modes);
  if (monitor_) monitor_->SetExceptionModes(modes);
  if (media_) media_->SetExceptionModes(modes);
  if (devices_) devices_->SetExceptionModes(modes);
  if (usb_) usb_->SetExceptionModes(modes);
  if (apm_) apm_->SetExceptionModes(modes);
  if (printers_) printers_->SetExceptionModes(modes);
  if (software_) software_->SetExceptionModes(modes);
  if (startup_) startup_->SetExceptionModes(modes);
  if (processList_) processList_->SetExceptionModes(modes);
}

void THXL::SetReportOnly(bool reportOnly) {
  reportOnly_ = reportOnly;
  if (processList_) processList_->SetDetail(reportOnly ? TProcessList::pdReported : TProcessList::pdEverything);
}

// Gathering order: Devices, CPU (cache and features included), Memory, OS, Disk (then the
// Windows drive's details), Machine (SMBIOS switch 1), Network, Display, Monitor, Media, Storage,
// USB, Engines, APM, Printers, Software, Startup, ProcessList. Side by side, the processor's
// clock window runs on the calling thread while the others gather on workers (each area that
// reads the device catalogue walks it itself, so none waits for another); the longest (the process
// list, the operating system) start first. A collector whose gathering faulted is replaced by an
// empty one (the faulted one is left alone: its state cannot be trusted).
template <typename T>
static std::function<void()> Renew(std::unique_ptr<T>& collector, TExceptionModes modes) {
  return [&collector, modes] {
    collector.release();
    collector.reset(new T);
    collector->SetExceptionModes(modes);
  };
}

// Adds a collector whose gathering is its plain GetInfo().
template <typename T>
static void AddArea(TGathering& gathering, const char* name, std::unique_ptr<T>& collector, TExceptionModes modes,
                    const char* after = "") {
  if (!collector) return;
  T* c = collector.get();
  gathering.Add(name, [c] { c->GetInfo(); }, Renew(collector, modes), after);
}

static void ReadOwnPriority(void* list) { static_cast<TProcessList*>(list)->ReadOwnPriority(); }

void THXL::RefreshData(std::function<void()> callerWork) {
  TGathering gathering(sideBySide_);
  gathering.SetCallerWork(std::move(callerWork));
  gathering.SetAreaHook(areaHook_);
  const TExceptionModes modes = exceptionModes_;
  AddArea(gathering, "Devices", devices_, modes);
  if (cpu_) gathering.AddOnCaller("CPU", [this] { cpu_->GetInfo(true, true); }, Renew(cpu_, modes));
  AddArea(gathering, "Memory", memory_, modes);
  if (os_) gathering.AddEarly("OS", [this] { os_->GetInfo(); }, Renew(os_, modes));
  if (disk_)
    gathering.Add("Disk", [this] {
      disk_->GetInfo();
      disk_->SetDrive(GetWindowsFolder());
      if (reportOnly_) disk_->ReadEveryDrive();
    }, Renew(disk_, modes));
  if (machine_) gathering.Add("Machine", [this] { machine_->GetInfo(1); }, Renew(machine_, modes));
  AddArea(gathering, "Network", network_, modes);
  AddArea(gathering, "Display", display_, modes);
  AddArea(gathering, "Monitor", monitor_, modes);
  AddArea(gathering, "Media", media_, modes);
  AddArea(gathering, "Storage", storage_, modes);
  AddArea(gathering, "USB", usb_, modes);
  AddArea(gathering, "Engines", engines_, modes);
  AddArea(gathering, "APM", apm_, modes);
  AddArea(gathering, "Printers", printers_, modes);
  AddArea(gathering, "Software", software_, modes);
  AddArea(gathering, "Startup", startup_, modes);
  if (processList_)
    gathering.AddEarly("ProcessList", [this] { processList_->GetInfo(); }, Renew(processList_, modes));
  gathering_ = &gathering;
  struct TForget {
    TGathering*& running;
    ~TForget() { running = nullptr; }
  } forget{gathering_};
  gathering.Run();
  timings_ = gathering.Timings();
  // The processor's clock window raises this process's priority for a moment; the process list,
  // gathered beside it, reads its own priority again now that the window has passed.
  if (processList_ && cpu_) RunContained(ReadOwnPriority, processList_.get());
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
void THXL::ReportArea(TStringList& report, TCollector* collector, const char* area, const char* element) {
  if (!collector) return;
  std::string reason = FailureOf(area);
  if (reason.empty()) {
    TStringList lines;
    TAreaReport written = {collector, &lines};
    if (RunContained(WriteAreaReport, &written, &reason)) {
      for (const std::string& line : lines) report.Add(line);
      return;
    }
    if (reason.empty()) reason = "failed";
  }
  TReportWriter(report).FailedElement(element, ("T" + std::string(element)).c_str(), reason);
}

// Report order: Machine, OS, CPU, Memory, Display, Monitor, APM, Media, Network, Devices,
// Storage, USB, Engines, Disk, Printers, Software, Startup, ProcessList.
void THXL::Report(TStringList& report) {
  WriteXMLHeader(report);
  ReportArea(report, machine_.get(), "Machine", "Machine");  // its SMBIOS and BIOS elements follow it
  ReportArea(report, os_.get(), "OS", "OperatingSystem");
  ReportArea(report, cpu_.get(), "CPU", "CPU");
  ReportArea(report, memory_.get(), "Memory", "Memory");
  ReportArea(report, display_.get(), "Display", "Display");
  ReportArea(report, monitor_.get(), "Monitor", "Monitor");
  ReportArea(report, apm_.get(), "APM", "APM");
  ReportArea(report, media_.get(), "Media", "Media");
  ReportArea(report, network_.get(), "Network", "Network");
  ReportArea(report, devices_.get(), "Devices", "Devices");
  ReportArea(report, storage_.get(), "Storage", "Storage");
  ReportArea(report, usb_.get(), "USB", "USB");
  ReportArea(report, engines_.get(), "Engines", "Engines");
  ReportArea(report, disk_.get(), "Disk", "Disk");
  ReportArea(report, printers_.get(), "Printers", "Printers");
  ReportArea(report, software_.get(), "Software", "Software");
  ReportArea(report, startup_.get(), "Startup", "Startup");
  ReportArea(report, processList_.get(), "ProcessList", "ProcessList");
  WriteXMLFooter(report);
}

}  // namespace hxl
