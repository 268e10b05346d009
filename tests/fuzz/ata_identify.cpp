// An IDENTIFY answer comes from a driver and a drive: any bytes, in each of the three answer forms
// (bare block, SMART answer, miniport answer) and any returned length, must decode without reading
// outside them, and the storage element built from the result must be well-formed. The same bytes
// also go through the serial-number inquiry decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "HXL_StorageData.h"
#include "Qorvex_WinIOCTLData.h"
#include "storage_report.h"

using namespace hxl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDeviceInfoArray devices;
  auto add = [&devices](const TDriveInfo& id, const TDiskGeometry& g) {
    TDeviceInfo d;
    d.SerialNumber = id.SerialNumber;
    d.Model = id.Model;
    d.Revision = id.Revision;
    d.Capacity = id.Capacity;
    d.Geometry = g;
    devices.push_back(d);
  };
  TDriveInfo id;
  TDiskGeometry g;
  // Exact-size copies so that the sanitizer sees every read past the answer.
  const std::vector<uint8_t> bytes(data, data + size);
  if (DecodeIdentify(bytes.data(), bytes.size(), id, g)) {
    if (id.Model.size() > 40 || id.SerialNumber.size() > 20 || id.Revision.size() > 8) std::abort();
    if (id.Capacity < 0) std::abort();
    add(id, g);
  }
  if (DecodeSmartIdentifyAnswer(bytes.data(), bytes.size(), id, g)) add(id, g);
  if (DecodeMiniportIdentifyAnswer(bytes.data(), bytes.size(), id, g)) add(id, g);
  uint8_t map = 0;
  DecodeSmartVersion(bytes.data(), bytes.size(), map);
  if (size >= sizeof(TScsiPassThrough)) {
    // The answer's data area after a real request header.
    std::vector<uint8_t> answer = BuildSerialInquiryRequest();
    answer.resize(kPassThroughDataOffset);
    answer.insert(answer.end(), bytes.begin(), bytes.end());
    TScsiPassThrough spt;
    std::memcpy(&spt, bytes.data(), sizeof spt);
    std::memcpy(answer.data(), &spt, sizeof spt);  // a driver may rewrite the header too
    TDriveInfo inquiry;
    if (DecodeSerialInquiry(answer.data(), answer.size(), inquiry)) add(inquiry, TDiskGeometry());
  }
  ExpectWellFormedStorage(devices);
  return 0;
}
