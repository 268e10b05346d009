#include "HXL_Console.h"

#include "HXL_CPU.h"
#include "HXL_Devices.h"
#include "HXL_Memory.h"
#include "HXL_Network.h"
#include "HXL_OS.h"
#include "HXL_SMBIOS.h"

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
  if (InSet(infoSet_, iaMachine)) smbios_.reset(new TSMBIOS);
  if (InSet(infoSet_, iaNetwork)) network_.reset(new TNetwork);
  if (InSet(infoSet_, iaDevices)) devices_.reset(new TDevices);
  SetExceptionModes(ModeSet(emExceptionStack));
}

THXL::~THXL() {
  smbios_.reset();
  network_.reset();
  devices_.reset();
  os_.reset();
  memory_.reset();
  cpu_.reset();
}

void THXL::SetExceptionModes(TExceptionModes modes) {
  exceptionModes_ = modes;
  if (os_) os_->SetExceptionModes(modes);
  if (network_) network_->SetExceptionModes(modes);
  if (cpu_) cpu_->SetExceptionModes(modes);
  if (memory_) memory_->SetExceptionModes(modes);
  if (smbios_) smbios_->SetReaderModes(modes);
  if (devices_) devices_->SetExceptionModes(modes);
}

// Gathering order: Devices, CPU (cache and features included), Memory, OS, Disk (then the
// Windows drive's details), Machine (SMBIOS switch 1), Network, Display, Monitor, Media, Storage,
// USB, Engines, APM, Printers, Software, Startup, ProcessList.
void THXL::RefreshData() {
  if (devices_) devices_->GetInfo();
  if (cpu_) cpu_->GetInfo(true, true);
  if (memory_) memory_->GetInfo();
  if (os_) os_->GetInfo();
  if (smbios_) smbios_->GetInfo(1);
  if (network_) network_->GetInfo();
}

// Report order: Machine, OS, CPU, Memory, Display, Monitor, APM, Media, Network, Devices,
// Storage, USB, Engines, Disk, Printers, Software, Startup, ProcessList.
void THXL::Report(TStringList& report) {
  WriteXMLHeader(report);
  if (smbios_) smbios_->Report(report, false);  // right after the machine element
  if (os_) os_->Report(report, false);
  if (cpu_) cpu_->Report(report, false);
  if (memory_) memory_->Report(report, false);
  if (network_) network_->Report(report, false);
  if (devices_) devices_->Report(report, false);
  WriteXMLFooter(report);
}

}  // namespace hxl
