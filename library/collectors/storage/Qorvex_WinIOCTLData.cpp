/*
 * Builds the byte blocks sent to SCSI, miniport and SMART drivers and decodes their answers into
 * drive identity, geometry and partition lists, with lookups that turn type codes into text. Each
 * decoder checks the pointer and the returned length first, then reads fields by byte offset or
 * memcpy, so it does not depend on the answer buffer's alignment. Results are built in locals and
 * assigned only on success. The answers nest: the miniport answer wraps the SMART answer, which
 * wraps the IDENTIFY block, and each decoder strips one header and calls the next.
 */
#include "Qorvex_WinIOCTLData.h"

#include <cstring>

#include "Qorvex_Routines.h"

namespace hxl {

namespace {

uint16_t Word(const uint8_t* block, size_t index) {
  // IDENTIFY word `index` starts at byte index x 2, low byte first; for example, bytes 0x34 0x12
  // give 0x1234.
  return static_cast<uint16_t>(block[index * 2] | block[index * 2 + 1] << 8);
}

// Four bytes, little-endian, read one at a time, so p needs no alignment.
uint32_t Dword(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Words 82-84 and 106 carry meaning only when bit 14 is set and bit 15 clear.
bool WordValid(uint16_t w) { return (w & 0xC000) == 0x4000; }

// x / d rounded to the nearest integer, halves to the even neighbour.
int64_t DivideRoundHalfEven(uint64_t x, uint64_t d) {
  // Examples: 7 / 2 gives q 3 and r 1; since r x 2 equals d and q is odd, the result is 4. 5 / 2
  // stays 2 because q is even. 8 / 3 gives r 2, and 4 > 3 rounds up to 3. The caller guarantees d
  // is nonzero.
  const uint64_t q = x / d, r = x % d;
  if (r * 2 > d || (r * 2 == d && (q & 1))) return static_cast<int64_t>(q + 1);
  return static_cast<int64_t>(q);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// IDENTIFY

void SwapWordBytes(uint8_t* buffer, size_t length) {
  // The condition i + 1 < length stops before an odd final byte, which stays in place.
  for (size_t i = 0; i + 1 < length; i += 2) {
    const uint8_t t = buffer[i];
    buffer[i] = buffer[i + 1];
    buffer[i + 1] = t;
  }
}

std::string IdentifyString(const uint8_t* block, size_t offset, size_t length) {
  // The swap runs on a copy, so the caller's block is unchanged; for example, stored bytes 'B','A'
  // become "AB".
  std::string text(reinterpret_cast<const char*>(block + offset), length);
  SwapWordBytes(reinterpret_cast<uint8_t*>(&text[0]), text.size());
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return Trim(text);
}

bool DecodeIdentifyFeatures(const uint8_t* block, size_t size, TIdentifyFeatures& out) {
  // A null or short block fails before any word is read; every word used, up to 118, lies within
  // the 512 bytes.
  if (!block || size < IDENTIFY_BUFFER_SIZE) return false;
  TIdentifyFeatures f;
  f.LBA = (Word(block, 49) & 0x0200) != 0;
  const uint16_t w82 = Word(block, 82), w83 = Word(block, 83), w106 = Word(block, 106);
  f.SMART = WordValid(w82) && (w82 & 0x0001);
  f.LBA48 = WordValid(w83) && (w83 & 0x0400);
  // Low word first: words 60 and 61 holding 0x0000 and 0x0100 give 0x01000000 sectors.
  f.LBA28Sectors = static_cast<uint32_t>(Word(block, 60)) | static_cast<uint32_t>(Word(block, 61)) << 16;
  // The loop runs from word 103 down, and each shift makes room for the next lower word, so word
  // 100 ends in bits 0-15 and word 103 in bits 48-63.
  for (int i = 3; i >= 0; --i) f.LBA48Sectors = f.LBA48Sectors << 16 | Word(block, 100 + static_cast<size_t>(i));
  // Words 117-118: the logical sector size in words, when word 106 says it is stated.
  if (WordValid(w106) && (w106 & 0x1000)) {
    const uint32_t words = static_cast<uint32_t>(Word(block, 117)) | static_cast<uint32_t>(Word(block, 118)) << 16;
    // 256 to 0x8000 words is 512 bytes to 64 KiB; a value outside that range keeps the 512-byte
    // default.
    if (words >= 256 && words <= 0x8000) f.LogicalSectorSize = words * 2;
  }
  out = f;
  return true;
}

uint64_t IdentifySectorCount(const TIdentifyFeatures& f) {
  // 48 bits of sectors; drives state at most 2^48 - 1.
  if (f.LBA48 && f.LBA48Sectors != 0 && f.LBA48Sectors < (uint64_t(1) << 48)) return f.LBA48Sectors;
  return f.LBA28Sectors;
}

bool DecodeIdentify(const uint8_t* block, size_t size, TDriveInfo& info, TDiskGeometry& geometry) {
  TIdentifyFeatures f;
  if (!DecodeIdentifyFeatures(block, size, f)) return false;
  TDriveInfo di;
  di.SerialNumber = IdentifyString(block, 20, 20);
  di.Revision = IdentifyString(block, 46, 8);
  di.Model = IdentifyString(block, 54, 40);
  // Starting from the caller's geometry keeps MediaType, which IDENTIFY does not state.
  TDiskGeometry g = geometry;
  g.TracksPerCylinder = Word(block, 3);
  g.SectorsPerTrack = Word(block, 6);
  g.BytesPerSector = f.LogicalSectorSize;
  const uint64_t sectors = IdentifySectorCount(f);
  const uint64_t perCylinder = static_cast<uint64_t>(g.SectorsPerTrack) * g.TracksPerCylinder;
  // For example, 1,000,000 sectors with 16 heads and 63 sectors per track is 1,000,000 / 1008 =
  // 992.06, which gives 992. Zero heads or zero sectors per track gives 0 cylinders instead of a
  // division by zero.
  g.Cylinders = perCylinder ? DivideRoundHalfEven(sectors, perCylinder) : 0;
  di.Capacity = static_cast<int64_t>(sectors * g.BytesPerSector);  // < 2^48 x 2^16
  info = std::move(di);
  geometry = g;
  return true;
}

TSendCmdInParams IdentifyCommand(uint8_t driveNumber, uint8_t driveHead) {
  TSendCmdInParams p;
  // The packed struct has no member defaults, so memset clears the reserved fields and the unused
  // registers before the few set below.
  std::memset(&p, 0, sizeof p);
  p.cBufferSize = IDENTIFY_BUFFER_SIZE;
  p.irDriveRegs.bSectorCountReg = 1;
  p.irDriveRegs.bSectorNumberReg = 1;
  p.irDriveRegs.bDriveHeadReg = driveHead;
  p.irDriveRegs.bCommandReg = ATA_IDENTIFY_DEVICE;
  p.bDriveNumber = driveNumber;
  return p;
}

bool DecodeSmartIdentifyAnswer(const uint8_t* answer, size_t returned, TDriveInfo& info, TDiskGeometry& geometry) {
  if (!answer || returned < kSmartIdentifyAnswerSize) return false;
  // The IDENTIFY block starts 16 bytes in, past the output header, and only its first 512 bytes
  // are read.
  return DecodeIdentify(answer + sizeof(TSendCmdOutHeader), IDENTIFY_BUFFER_SIZE, info, geometry);
}

std::vector<uint8_t> BuildMiniportIdentifyRequest(uint8_t driveNumber) {
  // 572 bytes: the 28-byte SRB_IO_CONTROL, the 32-byte command, then 512 bytes for the answer.
  // srb.Length counts everything after the header, 544 bytes.
  std::vector<uint8_t> buf(kMiniportIdentifySize, 0);
  TSrbIoControl srb;
  std::memset(&srb, 0, sizeof srb);
  srb.HeaderLength = sizeof(TSrbIoControl);
  std::memcpy(srb.Signature, "SCSIDISK", 8);
  srb.Timeout = 2;
  srb.ControlCode = IOCTL_SCSI_MINIPORT_IDENTIFY_CODE;
  srb.Length = static_cast<uint32_t>(kMiniportDataLength);
  std::memcpy(buf.data(), &srb, sizeof srb);
  // The miniport request always addresses the master of the given drive number.
  const TSendCmdInParams cmd = IdentifyCommand(driveNumber, 0xA0);
  std::memcpy(buf.data() + sizeof srb, &cmd, sizeof cmd);
  return buf;
}

bool DecodeMiniportIdentifyAnswer(const uint8_t* answer, size_t returned, TDriveInfo& info, TDiskGeometry& geometry) {
  if (!answer || returned < sizeof(TSrbIoControl)) return false;
  // After the 28-byte header, the SMART decoder still needs 528 bytes, so the answer must be at
  // least 556 bytes in total.
  return DecodeSmartIdentifyAnswer(answer + sizeof(TSrbIoControl), returned - sizeof(TSrbIoControl), info, geometry);
}

bool DecodeSmartVersion(const uint8_t* answer, size_t returned, uint8_t& ideDeviceMap) {
  if (!answer || returned < sizeof(TGetVersionOutParams)) return false;
  ideDeviceMap = answer[offsetof(TGetVersionOutParams, bIDEDeviceMap)];
  return true;
}

// ---------------------------------------------------------------------------------------------
// SCSI INQUIRY

std::vector<uint8_t> BuildSerialInquiryRequest() {
  // Header, 32-byte sense area and 192-byte data area: 56 + 32 + 192 = 280 bytes on a 64-bit
  // build, and 44 + 32 + 192 = 268 on a 32-bit build.
  std::vector<uint8_t> buf(kPassThroughBufferSize, 0);
  TScsiPassThrough spt;
  std::memset(&spt, 0, sizeof spt);
  spt.Length = sizeof(TScsiPassThrough);
  spt.CdbLength = 6;
  spt.SenseInfoLength = 24;
  spt.DataIn = 1;  // SCSI_IOCTL_DATA_IN
  spt.DataTransferLength = kInquiryAllocation;
  spt.TimeOutValue = 2;
  spt.DataBufferOffset = kPassThroughDataOffset;
  spt.SenseInfoOffset = kPassThroughSenseOffset;
  // Byte 2 selects page 0x80, and byte 4 is the allocation length, 192, matching
  // DataTransferLength.
  const uint8_t cdb[6] = {0x12, 0x01, 0x80, 0x00, kInquiryAllocation, 0x00};
  std::memcpy(spt.Cdb, cdb, sizeof cdb);
  std::memcpy(buf.data(), &spt, sizeof spt);
  return buf;
}

void SplitInquiryText(const std::string& raw, TDriveInfo& info) {
  const std::string text = Trim(raw);
  // For example, "ABC  123  X1" gives model "ABC", serial "123" and revision "X1". "ABC  123"
  // gives model "ABC", an empty serial and revision "123".
  const size_t first = text.find("  ");
  if (first == std::string::npos) {
    info.Model.clear();
    info.SerialNumber = text;
    info.Revision.clear();
    return;
  }
  info.Model = Trim(text.substr(0, first + 1));
  const std::string rest = Trim(text.substr(first));
  const size_t second = rest.find("  ");
  if (second == std::string::npos) {
    info.SerialNumber.clear();
    info.Revision = rest;
    return;
  }
  info.SerialNumber = Trim(rest.substr(0, second + 1));
  info.Revision = Trim(rest.substr(second));
}

bool DecodeSerialInquiry(const uint8_t* buffer, size_t returned, TDriveInfo& info) {
  // The data area must hold at least the four-byte page header.
  if (!buffer || returned < kPassThroughDataOffset + 4) return false;
  TScsiPassThrough spt;
  std::memcpy(&spt, buffer, sizeof spt);
  // The usable length is the smallest of the bytes returned past the header, the
  // DataTransferLength the driver reports and the 192-byte allocation.
  size_t available = returned - kPassThroughDataOffset;
  if (spt.DataTransferLength < available) available = spt.DataTransferLength;
  if (available > kInquiryAllocation) available = kInquiryAllocation;
  const uint8_t* data = buffer + kPassThroughDataOffset;
  // Byte 1 must echo page 0x80, and byte 3 is the page length; a length of 20 needs at least 24
  // usable bytes.
  if (available < 4 || data[1] != 0x80) return false;
  const size_t length = data[3];
  if (4 + length > available) return false;
  std::string raw(reinterpret_cast<const char*>(data + 4), length);
  const size_t zero = raw.find('\0');
  if (zero != std::string::npos) raw.resize(zero);
  TDriveInfo di;
  SplitInquiryText(raw, di);
  info = std::move(di);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Geometry and partitions

bool DecodeGeometry(const uint8_t* answer, size_t returned, TDiskGeometry& geometry) {
  if (!answer || returned < sizeof(TDiskGeometry)) return false;
  // A raw copy, valid because the local layout is asserted to match DISK_GEOMETRY.
  std::memcpy(&geometry, answer, sizeof geometry);
  return true;
}

int64_t GeometryCapacity(const TDiskGeometry& g) {
  if (g.Cylinders <= 0) return 0;
  // For example, 255 heads x 63 sectors x 512 bytes gives 8,225,280 bytes per cylinder, and 1000
  // cylinders give 8,225,280,000 bytes.
  const uint64_t perCylinder =
      static_cast<uint64_t>(g.TracksPerCylinder) * g.SectorsPerTrack * static_cast<uint64_t>(g.BytesPerSector);
  if (perCylinder == 0) return 0;
  const uint64_t cylinders = static_cast<uint64_t>(g.Cylinders);
  // Dividing instead of multiplying detects overflow: the product fits only when cylinders is at
  // most INT64_MAX / perCylinder.
  if (cylinders > static_cast<uint64_t>(INT64_MAX) / perCylinder) return 0;
  return static_cast<int64_t>(cylinders * perCylinder);
}

bool DecodeDriveLayout(const uint8_t* answer, size_t returned, TDiskLayout& layout) {
  if (!answer || returned < kDriveLayoutHeaderSize) return false;
  size_t count = Dword(answer);
  // The stated count is capped at the entries wholly inside the answer; returning 392 bytes allows
  // (392 - 8) / 32 = 12.
  const size_t fit = (returned - kDriveLayoutHeaderSize) / sizeof(TPartitionInformation);
  if (count > fit) count = fit;
  TDiskLayout result;
  for (size_t i = 0; i < count; ++i) {
    TPartitionEntry e;
    std::memcpy(&e.Info, answer + kDriveLayoutHeaderSize + i * sizeof(TPartitionInformation), sizeof e.Info);
    // Empty slots are skipped, but TableIndex keeps each entry's original table position, which
    // GetPartitionKindStr relies on.
    if (e.Info.PartitionType == 0) continue;
    e.TableIndex = static_cast<uint32_t>(i);
    result.push_back(e);
  }
  layout.swap(result);
  return true;
}

bool IsContainerPartition(uint8_t type) { return type == 0x05 || type == 0x0F; }

bool IsRecognizedPartition(uint8_t type) {
  auto plain = [](uint8_t t) { return t == 0x01 || t == 0x04 || t == 0x06 || t == 0x07 || t == 0x0B || t == 0x0C || t == 0x0E; };
  if (plain(type)) return true;
  // With bit 7 set, bits 6 and 7 are cleared and the rest is checked against a shorter list. For
  // example, 0x87 and 0xC7 both reduce to 0x07 and pass, while 0x84 reduces to 0x04, which is not
  // listed.
  if (!(type & 0x80)) return false;
  const uint8_t base = static_cast<uint8_t>(type & ~0xC0);
  return base == 0x01 || base == 0x06 || base == 0x07 || base == 0x0B || base == 0x0C || base == 0x0E;
}

// No plain code has bit 7 set, so only codes that pass through the high-bit branch above count
// here.
bool IsFTPartition(uint8_t type) { return (type & 0x80) && IsRecognizedPartition(type); }

std::string GetPartitionKindStr(const TPartitionEntry& entry) {
  const uint8_t type = entry.Info.PartitionType;
  // Later assignments win. An FT-type entry at table index 5 becomes "Logical", while a container
  // entry at index 5 stays "Extended".
  std::string kind = "Primary";
  if (IsContainerPartition(type)) kind = "Extended";
  if (IsFTPartition(type)) kind = "FT";
  // The master boot record holds the first four entries; later ones come from extended boot
  // records and are logical drives.
  if (!IsContainerPartition(type) && entry.TableIndex >= 4) kind = "Logical";
  return kind;
}

std::string GetPartitionSystemStr(uint8_t type) {
  struct Row {
    uint8_t type;
    const char* name;
  };
  static const Row kRows[] = {{0x01, "FAT12"}, {0x02, "Xenix"}, {0x03, "Xenix"}, {0x04, "FAT16"},
                              {0x06, "FAT16"}, {0x07, "NTFS"},  {0x0A, "HPFS"},  {0x0B, "FAT32"},
                              {0x0C, "FAT32"}, {0x0E, "FAT16"}, {0x63, "Unix"}};
  // Linear search over the rows; any unlisted code gives "Unknown".
  for (const Row& r : kRows)
    if (r.type == type) return r.name;
  return "Unknown";
}

std::string GetDeviceMediaTypeStr(uint32_t mediaType) {
  static const char* const kNames[] = {
      "<unknown>",
      "5.25\": 1.2MB:  512 bytes/sector",
      "3.5\": 1.44MB: 512 bytes/sector",
      "3.5\": 2.88MB: 512 bytes/sector",
      "3.5\": 20.8MB: 512 bytes/sector",
      "3.5\": 720KB:  512 bytes/sector",
      "5.25\": 360KB: 512 bytes/sector",
      "5.25\": 320KB: 512 bytes/sector",
      "5.25\": 320KB: 1024 bytes/sector",
      "5.25\": 180KB: 512 bytes/sector",
      "5.25\": 160KB: 512 bytes/sector",
      "Removable media",
      "Fixed disk",
      "3.5\": 120M Floppy",
      "3.5\" : 640KB: 512 bytes/sector",
      "5.25\": 640KB: 512 bytes/sector",
      "5.25\": 720KB: 512 bytes/sector",
      "3.5\" : 1.2Mb: 512 bytes/sector",
      "3.5\" : 1.23Mb: 1024 bytes/sector",
      "5.25\": 1.23MB: 1024 bytes/sector",
      "3.5\" MO 128Mb 512 bytes/sector",
      "3.5\" MO 230Mb 512 bytes/sector",
      "8\": 256KB: 128 bytes/sector",
      "3.5\": 200M Floppy (HiFD)",
      "3.5\": 240Mb Floppy (HiFD)",
      "3.5\": 32Mb Floppy",
  };
  // Only the low seven bits index the table, so mediaType 128 + n gives the same text as n. A code
  // past the last row gives an empty string.
  const uint32_t code = mediaType % 128;
  return code < sizeof kNames / sizeof kNames[0] ? kNames[code] : std::string();
}

}  // namespace hxl
