#include "HXL_Console.h"

#include "HXL_CPU.h"
#include "HXL_Devices.h"
#include "HXL_Disk.h"
#include "HXL_Machine.h"
#include "HXL_Memory.h"
#include "HXL_OS.h"
#include "HXL_Storage.h"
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
  if (InSet(infoSet_, iaDisk)) disk_.reset(new TDisk);
  if (InSet(infoSet_, iaMachine)) machine_.reset(new TMachine);
  if (InSet(infoSet_, iaDevices)) devices_.reset(new TDevices);
  if (InSet(infoSet_, iaStorage)) storage_.reset(new TStorage);
  SetExceptionModes(ModeSet(emExceptionStack));
}

THXL::~THXL() {
  disk_.reset();
  machine_.reset();
  devices_.reset();
  storage_.reset();
  os_.reset();
  memory_.reset();
  cpu_.reset();
}

void THXL::SetExceptionModes(TExceptionModes modes) {
  exceptionModes_ = modes;
  if (os_) os_->SetExceptionModes(modes);
  if (cpu_) cpu_->SetExceptionModes(modes);
  if (memory_) memory_->SetExceptionModes(modes);
  if (disk_) disk_->SetExceptionModes(modes);
  if (machine_) machine_->SetExceptionModes(modes);
  if (storage_) storage_->SetExceptionModes(modes);
  if (devices_) devices_->SetExceptionModes(modes);
}

// Gathering order: Devices, CPU (cache and features included), Memory, OS, Disk (then the
// Windows drive's details), Machine (SMBIOS switch 1), Network, Display, Monitor, Media, Storage,
// USB, Engines, APM, Printers, Software, Startup, ProcessList. Side by side, the processor's
// clock window runs on the calling thread while the others gather on workers; an area that reads
// the device catalogue starts when it is complete. A collector whose gathering faulted is
// replaced by an empty one (the faulted one is left alone: its state cannot be trusted).
template <typename T>
static std::function<void()> Renew(std::unique_ptr<T>& collector, TExceptionModes modes) {
  return [&collector, modes] {
    collector.release();
    collector.reset(new T);
    collector->SetExceptionModes(modes);
  };
}

void THXL::RefreshData() {
  TGathering gathering(sideBySide_);
  if (devices_) gathering.Add("Devices", [this] { devices_->GetInfo(); }, Renew(devices_, exceptionModes_));
  if (cpu_) gathering.AddOnCaller("CPU", [this] { cpu_->GetInfo(true, true); }, Renew(cpu_, exceptionModes_));
  if (memory_) gathering.Add("Memory", [this] { memory_->GetInfo(); }, Renew(memory_, exceptionModes_));
  if (os_) gathering.Add("OS", [this] { os_->GetInfo(); }, Renew(os_, exceptionModes_));
  if (disk_)
    gathering.Add("Disk", [this] {
      disk_->GetInfo();
      disk_->SetDrive(GetWindowsFolder());
    }, Renew(disk_, exceptionModes_));
  if (machine_) gathering.Add("Machine", [this] { machine_->GetInfo(1); }, Renew(machine_, exceptionModes_));
  if (storage_) gathering.Add("Storage", [this] { storage_->GetInfo(); }, Renew(storage_, exceptionModes_));
  gathering.Run();
  timings_ = gathering.Timings();
}

// Report order: Machine, OS, CPU, Memory, Display, Monitor, APM, Media, Network, Devices,
// Storage, USB, Engines, Disk, Printers, Software, Startup, ProcessList.
void THXL::Report(TStringList& report) {
  WriteXMLHeader(report);
  if (machine_) machine_->Report(report, false);  // its SMBIOS and BIOS elements follow it
  if (os_) os_->Report(report, false);
  if (cpu_) cpu_->Report(report, false);
  if (memory_) memory_->Report(report, false);
  if (devices_) devices_->Report(report, false);
  if (storage_) storage_->Report(report, false);
  if (disk_) disk_->Report(report, false);
  WriteXMLFooter(report);
}

}  // namespace hxl
