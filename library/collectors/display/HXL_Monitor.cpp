#include "HXL_Monitor.h"

#include <windows.h>

#include "HXL_Devices.h"
#include "Qorvex_Handles.h"

namespace hxl {

namespace {

constexpr uint8_t kMonitorClass = 18;

// The "EDID" value under the device's parameters; false when there is none of binary type.
bool ReadEDID(const std::string& regKey, std::vector<unsigned char>& data) {
  RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, regKey + "\\Device Parameters");
  DWORD type = 0;
  return key && QueryValue(key.Get(), "EDID", type, data) && type == REG_BINARY;
}

}  // namespace

TMonitor::TMonitor() = default;

TMonitor::~TMonitor() = default;

void TMonitor::GetInfo() {
  monitors_.clear();
  {
    TDevices devices;
    devices.GetInfo();
    for (const TDevice& d : devices.Devices()) {
      if (d.DeviceClass != kMonitorClass) continue;
      TMonitorRecord m;
      m.RegKey = d.RegKey;
      m.Name = DeviceDisplayName(d.FriendlyName, d.Description);
      m.Model = MonitorModelFromHardwareID(d.HardwareID);
      m.Manufacturer = d.Manufacturer;
      monitors_.push_back(m);
    }
  }
  for (TMonitorRecord& m : monitors_) {
    std::vector<unsigned char> edid;
    if (ReadEDID(m.RegKey, edid)) DecodeEDID(edid.data(), edid.size(), m);
  }
}

void TMonitor::GetMonitor(int index, TMonitorRecord& monitor) const {
  monitor = TMonitorRecord();
  if (index < 0 || static_cast<size_t>(index) >= monitors_.size()) return;
  monitor = monitors_[static_cast<size_t>(index)];
}

void TMonitor::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteMonitorLines(monitors_, report);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
