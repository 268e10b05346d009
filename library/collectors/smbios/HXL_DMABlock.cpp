// The physical memory block and its range-checked reads; the dump program; the firmware's raw
// SMBIOS layout.
#include <cstring>

#include "HXL_DMA.h"

namespace hxl {

// Cuts the block so it never passes 4 GB: position FFFFFFF0h with 32 bytes leaves room for 16, so
// 16 are kept. Null data or size 0 empties the block but still records the position.
void TDMA::SetBlock(uint32_t position, const uint8_t* data, size_t size) {
  const uint64_t room = (uint64_t{1} << 32) - position;
  if (size > room) size = static_cast<size_t>(room);
  position_ = position;
  if (data && size)
    data_.assign(data, data + size);
  else
    data_.clear();
}

uint8_t TDMA::ReadByte(uint64_t address) const { return InRange(address) ? data_[address - position_] : 0; }

uint16_t TDMA::ReadWord(uint64_t address) const {
  // Both checks use 64-bit addresses, so address + 1 cannot wrap. Bytes are taken little-endian,
  // the low byte first.
  if (!InRange(address) || !InRange(address + 1)) return 0;
  const uint8_t* p = &data_[address - position_];
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t TDMA::ReadDword(uint64_t address) const {
  if (!InRange(address) || !InRange(address + 3)) return 0;
  const uint8_t* p = &data_[address - position_];
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Only the first n bytes of `dest` are written when the address lies inside; the rest keeps what
// it held. Block at 0 of 100 bytes, address 90, count 20: left = 10, so 10 bytes are copied.
void TDMA::ReadBuffer(uint64_t address, uint8_t count, uint8_t* dest) const {
  if (!InRange(address)) {
    std::memset(dest, 0, 255);
    return;
  }
  const uint64_t offset = address - position_;
  const uint64_t left = data_.size() - offset;
  const size_t n = static_cast<size_t>(count < left ? count : left);
  std::memcpy(dest, &data_[static_cast<size_t>(offset)], n);
}

// ---------------------------------------------------------------------------------------------
uint8_t DumpSegmentOf(uint32_t address) {
  // The result is the segment's high byte: F1234h gives 16 × Fh + 0 = F0h. From 1 MB upward the
  // second term is not zero (123456h gives 21h), and BuildDumpProgram rejects such a value.
  return static_cast<uint8_t>(16 * ((address >> 16) & 0xF) + ((address >> 20) & 0xF));
}

bool BuildDumpProgram(uint8_t segment, uint8_t (&program)[DumpProgramSize]) {
  if ((segment & 0x0F) != 0) return false;
  static const uint8_t kCode[DumpProgramSize] = {
      0x31, 0xD2, 0xB6, 0x00, 0x8E, 0xDA,              // mov ds, SS00h
      0x31, 0xD2, 0x31, 0xC9, 0x49, 0x31, 0xDB, 0x43,  // offset 0, count 0FFFFh, handle 1
      0xB4, 0x40, 0xCD, 0x21, 0x72, 0x16,              // write; on error to the exit
      0x31, 0xD2, 0xB6, 0x00, 0x8E, 0xDA, 0x31, 0xD2, 0x4A,  // mov ds, SS00h; offset 0FFFFh
      0x31, 0xC9, 0x41, 0x89, 0xCB,                    // count 1, handle 1
      0xB4, 0x40, 0xCD, 0x21, 0x72, 0x02,              // write the last byte; on error to the exit
      0xB0, 0x00,                                      // exit code 0
      0xB4, 0x4C, 0xCD, 0x21,                          // terminate
  };
  std::memcpy(program, kCode, DumpProgramSize);
  // Both segment loads take the same high byte; the rest of the code is the same for every
  // segment.
  program[3] = segment;
  program[23] = segment;
  return true;
}

// ---------------------------------------------------------------------------------------------
bool ParseRawSMBIOS(const uint8_t* data, size_t size, TRawSMBIOS& raw) {
  constexpr size_t kHeader = 8;  // calling method, major, minor, DMI revision, 32-bit length
  if (!data || size < kHeader) return false;
  // The length is little-endian at bytes 4 to 7. Size 108 with length 200 gives take = 100 and
  // false. The table is still filled, and ReadFirmwareSMBIOS ignores the result and checks only
  // that the table is not empty.
  const uint32_t length = static_cast<uint32_t>(data[4]) | (static_cast<uint32_t>(data[5]) << 8) |
                          (static_cast<uint32_t>(data[6]) << 16) | (static_cast<uint32_t>(data[7]) << 24);
  const size_t present = size - kHeader;
  const size_t take = length < present ? length : present;
  raw.MajorVersion = data[1];
  raw.MinorVersion = data[2];
  raw.Table.assign(data + kHeader, data + kHeader + take);
  return take == length;
}

}  // namespace hxl
