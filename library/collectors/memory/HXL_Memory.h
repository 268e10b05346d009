// TMemory: physical memory, page file, the process's virtual address space and the address-space
// layout; TResources: the free system, GDI and user resources of the 95 family.
//
// The aggregate and the visual component always create one TMemory, which owns one TResources.
// The values and report lines are pure (HXL_MemoryData); this unit only asks the system.
#pragma once

#include <cstdint>
#include <memory>

#include "HXL_Common.h"
#include "HXL_MemoryData.h"

struct _MEMORYSTATUSEX;

namespace hxl {

// Free resources of the 16-bit window manager in percent (kind 0 system, 1 GDI, 2 user). 90 on
// the NT family and in every build without 16-bit resources. On the 95 family a failure to reach
// the 16-bit routine raises std::runtime_error.
uint16_t GetFreeSystemResources16(uint16_t kind);

// Calls the extended memory-status function found when a TMemory was constructed; false, with
// the record untouched, when the system has none.
bool CallGlobalMemoryStatusEx(_MEMORYSTATUSEX& status);

// The address a loaded module exports under an ordinal, read from its export directory; null when
// there is none or it is forwarded to another module.
void* ModuleExportByOrdinal(void* module, unsigned ordinal);

class TResources : public TCollector {
 public:
  TResources();
  void GetInfo();
  // Resources have no report element of their own: the memory report leaves them out.
  void Report(TStringList& report, bool Standalone = true) override;

  uint8_t GDI() const { return gdi_; }
  uint8_t User() const { return user_; }
  uint8_t System() const { return system_; }

 private:
  uint8_t gdi_ = 0;
  uint8_t user_ = 0;
  uint8_t system_ = 0;
};

class TMemory : public TCollector {
 public:
  TMemory();
  ~TMemory() override;

  // Gathers the resources first, then the memory status and the address-space layout.
  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  // Published properties.
  int64_t MaxAppAddress() const { return values_.MaxAppAddress; }
  int64_t VirtualTotal() const { return values_.VirtualTotal; }
  int64_t PageFileFree() const { return values_.PageFileFree; }
  int64_t VirtualFree() const { return values_.VirtualFree; }
  int64_t PhysicalFree() const { return values_.PhysicalFree; }
  int32_t AllocGranularity() const { return values_.AllocGranularity; }
  int64_t MinAppAddress() const { return values_.MinAppAddress; }
  int32_t MemoryLoad() const { return values_.MemoryLoad; }
  int64_t PhysicalTotal() const { return values_.PhysicalTotal; }
  int64_t PageFileTotal() const { return values_.PageFileTotal; }
  int32_t PageSize() const { return values_.PageSize; }
  TResources* Resources() const { return resources_.get(); }

  const TMemoryValues& Values() const { return values_; }

 private:
  TMemoryValues values_;
  std::unique_ptr<TResources> resources_;
};

}  // namespace hxl
