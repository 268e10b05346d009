// Pure part of the memory collector: the gathered values and their report lines.
#pragma once

#include <cstdint>

#include "HXL_Common.h"
#include "Qorvex_Routines.h"

namespace hxl {

struct TMemoryValues {
  // Application addresses: 32-bit signed numbers on the 32-bit build (0xBFFEFFFF is reported as
  // -1073807361); the 64-bit build keeps the full address.
  int64_t MaxAppAddress = 0;
  int64_t VirtualTotal = 0;
  int64_t PageFileFree = 0;
  int64_t VirtualFree = 0;
  int64_t PhysicalFree = 0;
  int32_t AllocGranularity = 0;
  int64_t MinAppAddress = 0;
  int32_t MemoryLoad = 0;
  int64_t PhysicalTotal = 0;
  int64_t PageFileTotal = 0;
  int32_t PageSize = 0;
};

// An application address as the report gives it: for 32-bit pointers the signed 32-bit number,
// for 64-bit pointers the signed 64-bit one.
int64_t ApplicationAddressValue(uint64_t address, unsigned pointerBits);

// What the basic memory-status call answers (its size-typed fields widened without sign).
struct TMemoryStatusBasic {
  uint32_t MemoryLoad = 0;
  uint64_t TotalPhys = 0, AvailPhys = 0, TotalPageFile = 0, AvailPageFile = 0, TotalVirtual = 0, AvailVirtual = 0;
};
// What the extended memory-status call answers.
struct TMemoryStatusExtended {
  uint32_t MemoryLoad = 0;
  uint64_t TotalPhys = 0, AvailPhys = 0, TotalPageFile = 0, AvailPageFile = 0, TotalVirtual = 0, AvailVirtual = 0;
  uint64_t AvailExtendedVirtual = 0;  // not used
};
// What the system information call answers about the address space.
struct TAddressSpaceInfo {
  uint32_t PageSize = 0;
  uint64_t MinimumApplicationAddress = 0;
  uint64_t MaximumApplicationAddress = 0;
  uint32_t AllocationGranularity = 0;
  unsigned PointerBits = 32;
};

// Which memory-status call a system answers truly: the extended one from Windows 2000 on, also
// on NT versions newer than the ones known by name (the basic call caps its values there).
bool UseExtendedMemoryStatus(TWindowsVersion versionKind, bool isNT, uint32_t majorVersion);

void ApplyMemoryStatus(const TMemoryStatusBasic& status, TMemoryValues& values);
void ApplyMemoryStatus(const TMemoryStatusExtended& status, TMemoryValues& values);
void ApplyAddressSpace(const TAddressSpaceInfo& info, TMemoryValues& values);

// The Memory element.
void WriteMemoryLines(const TMemoryValues& values, TStringList& report);

// Free system resources in percent as the resources collector stores them: the low eight bits.
uint8_t ResourcePercent(uint16_t value);

}  // namespace hxl
