// Gathering the SMBIOS tables on Windows.
#include "HXL_SMBIOS.h"

namespace hxl {

namespace {
// The largest table read from physical memory: a 64-bit entry point states a 32-bit maximum size.
constexpr uint32_t kMaxTableBytes = 1u << 20;
}  // namespace

void TSMBIOS::GetInfo(int searchSwitch) {
  Reset();
  if (searchSwitch == 1) {
    // Where the system hands out the raw table, physical memory is closed to user programs.
    TRawSMBIOS raw;
    if (ReadFirmwareSMBIOS(raw)) {
      UseRawTable(raw.MajorVersion, raw.MinorVersion, raw.Table);
      DecodeTable();
      return;
    }
    const bool areaRead = area_->ReadMemory(0xF0000, 65535);
    if (!areaRead || !FindEntryPoint() || tableAddress_ == 0) {
      Reset();
      return;
    }
    table_->ReadMemory(tableAddress_, tableLength_ < kMaxTableBytes ? tableLength_ : kMaxTableBytes);
  } else {
    tableAddress_ = 0;
    structureCount_ = 0xFFFF;
    tableLength_ = table_->Size() & 0xFFFF;
  }
  DecodeTable();
}

}  // namespace hxl
