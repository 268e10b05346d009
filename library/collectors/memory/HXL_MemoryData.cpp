#include "HXL_MemoryData.h"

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
  report.Add("<Memory classname=\"TMemory\">");
  report.Add(Format("<data name=\"PhysicalTotal\" type=\"integer\" unit=\"B\">%d</data>", v.PhysicalTotal));
  report.Add(Format("<data name=\"PhysicalFree\" type=\"integer\" unit=\"B\">%d</data>", v.PhysicalFree));
  report.Add(Format("<data name=\"PageFileTotal\" type=\"integer\" unit=\"B\">%d</data>", v.PageFileTotal));
  report.Add(Format("<data name=\"PageFileFree\" type=\"integer\" unit=\"B\">%d</data>", v.PageFileFree));
  report.Add(Format("<data name=\"VirtualTotal\" type=\"integer\" unit=\"B\">%d</data>", v.VirtualTotal));
  report.Add(Format("<data name=\"VirtualFree\" type=\"integer\" unit=\"B\">%d</data>", v.VirtualFree));
  report.Add(Format("<data name=\"AllocationGranularity\" type=\"integer\" unit=\"B\">%d</data>", v.AllocGranularity));
  report.Add(Format("<data name=\"MinAppAddress\" type=\"integer\">%d</data>", v.MinAppAddress));
  report.Add(Format("<data name=\"MaxAppAddress\" type=\"integer\">%d</data>", v.MaxAppAddress));
  report.Add(Format("<data name=\"PageSize\" type=\"integer\" unit=\"B\">%d</data>", v.PageSize));
  report.Add("</Memory>");
}

uint8_t ResourcePercent(uint16_t value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace hxl
