#include "HXL_MemoryData.h"

#include "HXL_ReportWriter.h"

namespace hxl {

namespace {

// Byte counts are reported as signed 64-bit numbers; nothing real comes near the limit.
int64_t Bytes(uint64_t v) { return v > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v); }

template <typename Status>
void ApplyStatus(const Status& s, TMemoryValues& v) {
  v.MemoryLoad = static_cast<int32_t>(s.MemoryLoad);
  v.PhysicalTotal = Bytes(s.TotalPhys);
  v.PhysicalFree = Bytes(s.AvailPhys);
  v.VirtualTotal = Bytes(s.TotalVirtual);
  v.VirtualFree = Bytes(s.AvailVirtual);
  v.PageFileTotal = Bytes(s.TotalPageFile);
  v.PageFileFree = Bytes(s.AvailPageFile);
}

}  // namespace

int64_t ApplicationAddressValue(uint64_t address, unsigned pointerBits) {
  if (pointerBits <= 32) return static_cast<int32_t>(static_cast<uint32_t>(address));
  return static_cast<int64_t>(address);
}

bool UseExtendedMemoryStatus(TWindowsVersion versionKind, bool isNT, uint32_t majorVersion) {
  if (versionKind == wvUnknown) return isNT && majorVersion >= 5;
  return versionKind >= wvWin2000;
}

void ApplyMemoryStatus(const TMemoryStatusBasic& status, TMemoryValues& values) { ApplyStatus(status, values); }
void ApplyMemoryStatus(const TMemoryStatusExtended& status, TMemoryValues& values) { ApplyStatus(status, values); }

void ApplyAddressSpace(const TAddressSpaceInfo& info, TMemoryValues& values) {
  values.AllocGranularity = static_cast<int32_t>(info.AllocationGranularity);
  values.MaxAppAddress = ApplicationAddressValue(info.MaximumApplicationAddress, info.PointerBits);
  values.MinAppAddress = ApplicationAddressValue(info.MinimumApplicationAddress, info.PointerBits);
  values.PageSize = static_cast<int32_t>(info.PageSize);
}

void WriteMemoryLines(const TMemoryValues& v, TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("Memory", "TMemory");
  w.Integer("PhysicalTotal", v.PhysicalTotal, Unit("B"));
  w.Integer("PhysicalFree", v.PhysicalFree, Unit("B"));
  w.Integer("PageFileTotal", v.PageFileTotal, Unit("B"));
  w.Integer("PageFileFree", v.PageFileFree, Unit("B"));
  w.Integer("VirtualTotal", v.VirtualTotal, Unit("B"));
  w.Integer("VirtualFree", v.VirtualFree, Unit("B"));
  w.Integer("AllocationGranularity", v.AllocGranularity, Unit("B"));
  w.Integer("MinAppAddress", v.MinAppAddress);
  w.Integer("MaxAppAddress", v.MaxAppAddress);
  w.Integer("PageSize", v.PageSize, Unit("B"));
}

uint8_t ResourcePercent(uint16_t value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace hxl
