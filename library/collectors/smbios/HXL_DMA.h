// TDMA: a copy of one block of physical memory with range-checked reads by physical address.
//
// The SMBIOS reader owns two: one holds the BIOS area where the entry point lies, the other the
// structure table. The block and its reads are pure (HXL_DMABlock.cpp); ReadMemory, which fills
// the block from the machine, is Windows only (HXL_DMA.cpp):
//   - the NT family: the kernel's physical-memory section, else a small DOS program run in the
//     system's DOS box that writes a 64 KB segment to a file;
//   - the 95 family: the first megabyte read in place (linear address = physical address there).
// Where the system hands out the raw SMBIOS firmware table itself (RSMB), the SMBIOS reader takes
// it from ReadFirmwareSMBIOS instead: newer NT versions close the section to user programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HXL_Common.h"

namespace hxl {

class TDMA : public TPersistent {
 public:
  TDMA() = default;

  // Makes the block a copy of physical memory from `address` for `count` bytes. On failure the
  // block is left empty at that address.
  bool ReadMemory(uint32_t address, uint32_t count);

  // Replaces the block with bytes that stand for physical memory from `position` on (recorded
  // tables, the firmware-table copy, tests). The block ends at 4 GB at the latest.
  void SetBlock(uint32_t position, const uint8_t* data, size_t size);
  void Clear() { SetBlock(0, nullptr, 0); }

  // Reads by physical address: 0 (or zeros) for anything outside [Position, Position + Size).
  bool InRange(uint64_t address) const { return address >= position_ && address - position_ < data_.size(); }
  uint8_t ReadByte(uint64_t address) const;
  uint16_t ReadWord(uint64_t address) const;  // 0 unless both bytes lie inside
  uint32_t ReadDword(uint64_t address) const;  // 0 unless all four bytes lie inside
  // Copies `count` (at most 255) bytes to `dest` (255 bytes), cut short at the end of the block;
  // an address outside the block zeroes all 255 bytes instead.
  void ReadBuffer(uint64_t address, uint8_t count, uint8_t* dest) const;

  uint32_t PageSize() const { return pageSize_; }
  uint32_t Position() const { return position_; }
  uint32_t Size() const { return static_cast<uint32_t>(data_.size()); }
  const std::vector<uint8_t>& Data() const { return data_; }
  TExceptionModes ExceptionModes() const { return exceptionModes_; }
  void SetExceptionModes(TExceptionModes modes) { exceptionModes_ = modes; }

 private:
  uint32_t pageSize_ = 4096;  // the system's page size, asked when memory is read
  std::vector<uint8_t> data_;
  uint32_t position_ = 0;
  TExceptionModes exceptionModes_ = ModeSet(emExceptionStack);
};

// ---------------------------------------------------------------------------------------------
// The DOS fallback's dump program: 46 bytes of 16-bit code that write the 65536 bytes of segment
// SS00h to standard output and end with exit code 0 (or DOS's error code).
constexpr size_t DumpProgramSize = 46;
// The segment high byte that holds a physical address below 1 MB (0F0h for 0F1234h).
uint8_t DumpSegmentOf(uint32_t address);
// The program for segment high byte `segment` (00h, 10h ... F0h); false for any other value.
bool BuildDumpProgram(uint8_t segment, uint8_t (&program)[DumpProgramSize]);

// The firmware's raw SMBIOS data as the system hands it out (RSMB): a header with the calling
// method, the version (major, minor, DMI revision), the table length, then the table itself.
struct TRawSMBIOS {
  uint8_t MajorVersion = 0;
  uint8_t MinorVersion = 0;
  std::vector<uint8_t> Table;
};
// Reads that layout; false when the data is shorter than its header or its stated length (the
// table is then cut to what is present).
bool ParseRawSMBIOS(const uint8_t* data, size_t size, TRawSMBIOS& raw);

#ifdef _WIN32
// The raw SMBIOS data from GetSystemFirmwareTable('RSMB'), where the system has that function
// (bound at run time). False when it has none or hands out no table.
bool ReadFirmwareSMBIOS(TRawSMBIOS& raw);

// Units of the DOS fallback.
// Writes the 65536 bytes of segment `segment` to `dest`; waits at most `timeoutMs`.
bool DumpSegment(uint8_t segment, std::vector<uint8_t>& dest, uint32_t timeoutMs);
bool WriteDumpProgram(uint8_t segment, const std::string& fileName);
// Runs `program` through the system folder's command interpreter with its standard output sent to
// `output`; true when it ended within the timeout.
bool RunRedirected(const std::string& program, const std::string& output, uint32_t timeoutMs);
#endif

}  // namespace hxl
