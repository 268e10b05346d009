// TStorage: the physical storage devices (hard disks, optical and tape drives) with identification
// read from the device, geometry, capacity and partitions. Requests go through Qorvex_WinIOCTL;
// the report lines are pure (HXL_StorageData).
#pragma once

#include <cstdint>

#include "HXL_Common.h"
#include "HXL_StorageData.h"

namespace hxl {

class TStorage : public TCollector {
 public:
  TStorage();
  ~TStorage() override;

  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  uint8_t ConnectedDevices() const { return static_cast<uint8_t>(devices_.size()); }
  int32_t GetDeviceCount() const { return static_cast<int32_t>(devices_.size()); }
  // The record is zeroed first and filled only for a valid index.
  void GetDevice(int index, TDeviceInfo& device) const;

 private:
  void Gather95();
  void GatherPhysicalDrives();
  void GatherScsiPorts();
  void GatherInquiryDevices(const char* nameTemplate);

  TDeviceInfoArray devices_;
};

}  // namespace hxl
