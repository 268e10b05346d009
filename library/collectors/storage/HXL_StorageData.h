// Pure part of the storage collector: the device record and the Storage element.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HXL_Common.h"
#include "Qorvex_WinIOCTLData.h"

namespace hxl {

struct TDeviceInfo {
  std::string SerialNumber;
  std::string Model;  // reported as ModelNumber
  std::string Revision;  // firmware, reported as RevisionNumber
  int64_t Capacity = 0;
  TDiskGeometry Geometry;
  TDiskLayout Layout;
};
using TDeviceInfoArray = std::vector<TDeviceInfo>;

// A device's section title: media type, model and capacity in MB.
std::string StorageDeviceTitle(const TDeviceInfo& device);
// A partition's section title: kind, file system and length in MB.
std::string PartitionTitle(const TPartitionEntry& entry);

// The Storage element: one section per device, one inner section per partition.
void WriteStorageLines(const TDeviceInfoArray& devices, TStringList& report);

}  // namespace hxl
