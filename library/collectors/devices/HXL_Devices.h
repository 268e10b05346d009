// TDevices: the hardware devices the system's device registry knows, with class, driver, service
// and (NT family) the resources assigned to them. Also the device catalogue other collectors
// consult through GetDevice. Only the registry is read; the decoding and report lines are pure
// (HXL_DevicesData, Qorvex_NTDDK).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HXL_Common.h"
#include "HXL_DevicesData.h"
#include "Qorvex_NTDDK.h"

namespace hxl {

// Reads a REG_RESOURCE_LIST value of an open key (an HKEY) and decodes it in the layout of the
// running Windows. False, with `out` untouched, when the value is missing or too short.
bool ReadResourceList(void* key, const std::string& valueName, TDeviceResources& out);

class TDevices : public TCollector {
 public:
  TDevices();
  ~TDevices() override;

  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  // Copies the record at `index` of the sorted list; an invalid index leaves `device` unchanged.
  void GetDevice(int index, TDevice& device) const;
  void ClearDevices();
  // Decodes the device's resource list; false (out untouched) when there is none.
  bool GetDeviceResources(const TDevice& device, TDeviceResources& out) const;
  void GetResourceList(TResourceList& out) const;

  int32_t DeviceCount() const { return static_cast<int32_t>(devices_.size()); }
  const std::vector<TDevice>& Devices() const { return devices_; }

  // The enumerations, for tests that run them against registry keys of their own.
  void EnumerateNT();
  void Enumerate95();

 private:
  std::vector<TDevice> devices_;
};

// The devices a collector picks from while it is created: those of a catalogue its owner
// gathered once for several collectors, else those of a private one gathered here.
class TDeviceCatalogue {
 public:
  explicit TDeviceCatalogue(const TDevices* shared);
  const std::vector<TDevice>& Devices() const { return shared_ ? shared_->Devices() : own_.Devices(); }

 private:
  const TDevices* shared_;
  TDevices own_;
};

}  // namespace hxl
