// A drive-layout answer is untrusted: its partition count may exceed what came back and every
// entry may hold any bytes. Decoding must stay inside the answer, list only entries that lie in
// it, and the partition sections built from them must be well-formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "HXL_StorageData.h"
#include "Qorvex_WinIOCTLData.h"
#include "storage_report.h"

using namespace hxl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  TDeviceInfoArray devices(1);
  TDeviceInfo& d = devices[0];
  if (!DecodeDriveLayout(bytes.data(), bytes.size(), d.Layout)) {
    if (size >= kDriveLayoutHeaderSize) std::abort();
    return 0;
  }
  if (d.Layout.size() > (size - kDriveLayoutHeaderSize) / sizeof(TPartitionInformation)) std::abort();
  for (const TPartitionEntry& e : d.Layout) {
    if (e.Info.PartitionType == 0) std::abort();
    if (IsFTPartition(e.Info.PartitionType) && !IsRecognizedPartition(e.Info.PartitionType)) std::abort();
    GetPartitionKindStr(e);
  }
  DecodeGeometry(bytes.data(), bytes.size(), d.Geometry);
  d.Capacity = GeometryCapacity(d.Geometry);
  if (d.Capacity < 0) std::abort();
  ExpectWellFormedStorage(devices);
  return 0;
}
