// The kernel's process, handle and module tables, SIDs and service dependency lists, read from
// arbitrary bytes. The first byte picks the layout: bit 0 a 64-bit system, bit 1 NT 4.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HXL_ProcessesData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  hxl::TNativeLayout layout;
  layout.pointerBits = data[0] & 1 ? 64 : 32;
  layout.nt4 = (data[0] & 2) != 0 && layout.pointerBits == 32;
  // A copy of exactly the input, so that reads past it are caught.
  std::vector<unsigned char> table(data + 1, data + size);
  const unsigned char* bytes = table.empty() ? nullptr : table.data();
  // Names point into the buffer at the address a system of that size could have put it.
  const uint64_t base = layout.pointerBits == 64 ? reinterpret_cast<uintptr_t>(bytes) : 0x00A30000u;
  const std::vector<hxl::TNativeProcess> processes = hxl::ReadNativeProcesses(bytes, table.size(), base, layout);
  std::vector<hxl::TProcessInfo> records;
  for (const hxl::TNativeProcess& p : processes) {
    records.emplace_back();
    hxl::ApplyNativeProcess(p, std::string(p.ImageName.begin(), p.ImageName.end()), records.back());
  }
  hxl::TStringList report;
  hxl::WriteProcessLines(records, !layout.nt4, report);
  hxl::ReadHandles(bytes, table.size(), layout, 4096);
  hxl::ReadDrivers(bytes, table.size(), layout.pointerBits);
  hxl::GetSidText(bytes, table.size());
  hxl::DependenciesText(reinterpret_cast<const char*>(bytes), table.size());
  return 0;
}
