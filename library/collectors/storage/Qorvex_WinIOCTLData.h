// Device-control requests to disk, SCSI and SMART drivers, pure part: the request and answer
// layouts (checked at compile time for both pointer sizes), the building of each request, the
// decoding of every answer (ATA IDENTIFY, SCSI INQUIRY, geometry, partition tables) and the text
// tables. Nothing here includes windows.h; answers are byte blocks whose length is checked before
// any field is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hxl {

// ---------------------------------------------------------------------------------------------
// Request codes.
constexpr uint32_t IOCTL_SCSI_PASS_THROUGH_CODE = 0x4D004;
constexpr uint32_t IOCTL_SCSI_MINIPORT_CODE = 0x4D008;
constexpr uint32_t IOCTL_SCSI_MINIPORT_IDENTIFY_CODE = 0x1B0501;
constexpr uint32_t SMART_GET_VERSION_CODE = 0x74080;
constexpr uint32_t SMART_RCV_DRIVE_DATA_CODE = 0x7C088;
constexpr uint32_t IOCTL_DISK_GET_DRIVE_GEOMETRY_CODE = 0x70000;
constexpr uint32_t IOCTL_DISK_GET_DRIVE_LAYOUT_CODE = 0x7400C;

// The access a request code demands of the handle it is sent on (bits 14-15 of the code):
// 0 any, 1 read, 2 write, 3 read and write.
constexpr uint32_t RequiredAccess(uint32_t code) { return (code >> 14) & 3u; }

constexpr uint8_t ATA_IDENTIFY_DEVICE = 0xEC;
constexpr size_t IDENTIFY_BUFFER_SIZE = 512;

// ---------------------------------------------------------------------------------------------
// Layouts, in the compiler's natural alignment as the platform headers declare them (the SMART
// structures are byte-packed there).
struct TDiskGeometry {
  int64_t Cylinders = 0;
  uint32_t MediaType = 0;  // platform MEDIA_TYPE code
  uint32_t TracksPerCylinder = 0;
  uint32_t SectorsPerTrack = 0;
  uint32_t BytesPerSector = 0;
};
static_assert(sizeof(TDiskGeometry) == 24, "DISK_GEOMETRY is 24 bytes");
static_assert(offsetof(TDiskGeometry, MediaType) == 8 && offsetof(TDiskGeometry, BytesPerSector) == 20,
              "DISK_GEOMETRY field offsets");

struct TPartitionInformation {
  int64_t StartingOffset = 0;
  int64_t PartitionLength = 0;
  uint32_t HiddenSectors = 0;
  uint32_t PartitionNumber = 0;
  uint8_t PartitionType = 0;
  uint8_t BootIndicator = 0;
  uint8_t RecognizedPartition = 0;
  uint8_t RewritePartition = 0;
};
static_assert(sizeof(TPartitionInformation) == 32, "PARTITION_INFORMATION is 32 bytes");
static_assert(offsetof(TPartitionInformation, HiddenSectors) == 16 &&
                  offsetof(TPartitionInformation, PartitionType) == 24 &&
                  offsetof(TPartitionInformation, RewritePartition) == 27,
              "PARTITION_INFORMATION field offsets");
// DRIVE_LAYOUT_INFORMATION: partition count, signature, then the entries.
constexpr size_t kDriveLayoutHeaderSize = 8;

// One listed partition: the platform's entry and its place in the driver's table (the first four
// places are the master boot record's own; later ones come from extended boot records).
struct TPartitionEntry {
  TPartitionInformation Info;
  uint32_t TableIndex = 0;
};
using TDiskLayout = std::vector<TPartitionEntry>;

#pragma pack(push, 1)
struct TIdeRegs {
  uint8_t bFeaturesReg, bSectorCountReg, bSectorNumberReg, bCylLowReg, bCylHighReg, bDriveHeadReg, bCommandReg,
      bReserved;
};
struct TSendCmdInParams {
  uint32_t cBufferSize;
  TIdeRegs irDriveRegs;
  uint8_t bDriveNumber;
  uint8_t bReserved[3];
  uint32_t dwReserved[4];
};
struct TDriverStatus {
  uint8_t bDriverError, bIDEError, bReserved[2];
  uint32_t dwReserved[2];
};
struct TSendCmdOutHeader {
  uint32_t cBufferSize;
  TDriverStatus DriverStatus;
};
struct TGetVersionOutParams {
  uint8_t bVersion, bRevision, bReserved, bIDEDeviceMap;
  uint32_t fCapabilities;
  uint32_t dwReserved[4];
};
#pragma pack(pop)
static_assert(sizeof(TIdeRegs) == 8, "IDEREGS is 8 bytes");
static_assert(sizeof(TSendCmdInParams) == 32, "SENDCMDINPARAMS without its data byte is 32 bytes");
static_assert(offsetof(TSendCmdInParams, irDriveRegs) == 4 && offsetof(TSendCmdInParams, bDriveNumber) == 12,
              "SENDCMDINPARAMS field offsets");
static_assert(sizeof(TSendCmdOutHeader) == 16, "SENDCMDOUTPARAMS header is 16 bytes");
static_assert(sizeof(TGetVersionOutParams) == 24 && offsetof(TGetVersionOutParams, bIDEDeviceMap) == 3,
              "GETVERSIONOUTPARAMS layout");

struct TSrbIoControl {
  uint32_t HeaderLength;
  uint8_t Signature[8];
  uint32_t Timeout;
  uint32_t ControlCode;
  uint32_t ReturnCode;
  uint32_t Length;
};
static_assert(sizeof(TSrbIoControl) == 28 && offsetof(TSrbIoControl, Length) == 24, "SRB_IO_CONTROL layout");

// SCSI_PASS_THROUGH: its buffer offset is pointer-sized, so size and offsets differ by build.
struct TScsiPassThrough {
  uint16_t Length;
  uint8_t ScsiStatus, PathId, TargetId, Lun, CdbLength, SenseInfoLength, DataIn;
  uint32_t DataTransferLength;
  uint32_t TimeOutValue;
  uintptr_t DataBufferOffset;
  uint32_t SenseInfoOffset;
  uint8_t Cdb[16];
};
constexpr bool kPointer64 = sizeof(void*) == 8;
static_assert(sizeof(TScsiPassThrough) == (kPointer64 ? 56 : 44), "SCSI_PASS_THROUGH size");
static_assert(offsetof(TScsiPassThrough, DataIn) == 8 && offsetof(TScsiPassThrough, DataTransferLength) == 12 &&
                  offsetof(TScsiPassThrough, TimeOutValue) == 16,
              "SCSI_PASS_THROUGH leading fields");
static_assert(offsetof(TScsiPassThrough, DataBufferOffset) == (kPointer64 ? 24 : 20) &&
                  offsetof(TScsiPassThrough, SenseInfoOffset) == (kPointer64 ? 32 : 24) &&
                  offsetof(TScsiPassThrough, Cdb) == (kPointer64 ? 36 : 28),
              "SCSI_PASS_THROUGH pointer-sized fields");

// ---------------------------------------------------------------------------------------------
// Decoded identification.
struct TDriveInfo {
  std::string SerialNumber;
  std::string Model;
  std::string Revision;
  int64_t Capacity = 0;
};

// What an IDENTIFY block states about addressing and sector size.
struct TIdentifyFeatures {
  bool LBA = false;          // word 49 bit 9
  bool LBA48 = false;        // word 83 bit 10 (word 83 valid)
  bool SMART = false;        // word 82 bit 0 (word 82 valid)
  uint32_t LBA28Sectors = 0;  // words 60-61
  uint64_t LBA48Sectors = 0;  // words 100-103
  uint32_t LogicalSectorSize = 512;
};

// Exchanges the two bytes of each 16-bit word in the first `length` bytes (an odd last byte
// stays); ATA strings hold the first character in the high byte.
void SwapWordBytes(uint8_t* buffer, size_t length);
// An ATA string field: swapped, cut at its first zero byte, trimmed of blanks.
std::string IdentifyString(const uint8_t* block, size_t offset, size_t length);
// Addressing figures of a 512-byte block; false (out untouched) for a shorter block.
bool DecodeIdentifyFeatures(const uint8_t* block, size_t size, TIdentifyFeatures& out);
// The number of user-addressable sectors: the 48-bit count where the drive supports 48-bit
// addressing and states one, else the 28-bit count.
uint64_t IdentifySectorCount(const TIdentifyFeatures& f);
// Serial, firmware and model strings, capacity and the default geometry of a 512-byte IDENTIFY
// block (media type left alone); false with both outputs untouched when the block is shorter.
bool DecodeIdentify(const uint8_t* block, size_t size, TDriveInfo& info, TDiskGeometry& geometry);

// ---------------------------------------------------------------------------------------------
// SCSI INQUIRY, vital product data page 0x80 (unit serial number).
constexpr uint8_t kInquiryAllocation = 192;
constexpr size_t kSenseBufferSize = 32;
// The request block: SCSI_PASS_THROUGH, a sense area, then the data area.
constexpr size_t kPassThroughSenseOffset = sizeof(TScsiPassThrough);
constexpr size_t kPassThroughDataOffset = kPassThroughSenseOffset + kSenseBufferSize;
constexpr size_t kPassThroughBufferSize = kPassThroughDataOffset + kInquiryAllocation;
std::vector<uint8_t> BuildSerialInquiryRequest();
// Decodes the data area of an answer of which `returned` bytes came back in total (header
// included); false (info untouched) unless the page is 0x80 and the stated length fits.
bool DecodeSerialInquiry(const uint8_t* buffer, size_t returned, TDriveInfo& info);
// Splits an inquiry text at double spaces into model, serial and revision; a text without a
// double space is a bare unit serial number.
void SplitInquiryText(const std::string& raw, TDriveInfo& info);

// ---------------------------------------------------------------------------------------------
// ATA IDENTIFY requests.
// SENDCMDINPARAMS for IDENTIFY DEVICE of a drive (0xA0 master, 0xB0 slave in the drive/head
// register).
TSendCmdInParams IdentifyCommand(uint8_t driveNumber, uint8_t driveHead);
// The answer of SMART_RCV_DRIVE_DATA: SENDCMDOUTPARAMS header, then the IDENTIFY block.
constexpr size_t kSmartIdentifyAnswerSize = sizeof(TSendCmdOutHeader) + IDENTIFY_BUFFER_SIZE;
// Decodes such an answer of `returned` bytes; false when it is too short.
bool DecodeSmartIdentifyAnswer(const uint8_t* answer, size_t returned, TDriveInfo& info, TDiskGeometry& geometry);
// The SCSI miniport form: SRB_IO_CONTROL, then SENDCMDINPARAMS / SENDCMDOUTPARAMS.
constexpr size_t kMiniportDataLength = sizeof(TSendCmdInParams) + IDENTIFY_BUFFER_SIZE;  // 544
constexpr size_t kMiniportIdentifySize = sizeof(TSrbIoControl) + kMiniportDataLength;       // 572
static_assert(kMiniportIdentifySize >= sizeof(TSrbIoControl) + kSmartIdentifyAnswerSize, "answer fits the request");
std::vector<uint8_t> BuildMiniportIdentifyRequest(uint8_t driveNumber);
bool DecodeMiniportIdentifyAnswer(const uint8_t* answer, size_t returned, TDriveInfo& info, TDiskGeometry& geometry);
// The IDE device map of a SMART_GET_VERSION answer; false when it is too short.
bool DecodeSmartVersion(const uint8_t* answer, size_t returned, uint8_t& ideDeviceMap);

// ---------------------------------------------------------------------------------------------
// Geometry and partition tables.
// False (geometry untouched) when fewer than 24 bytes came back.
bool DecodeGeometry(const uint8_t* answer, size_t returned, TDiskGeometry& geometry);
// Cylinders x tracks x sectors x bytes per sector; 0 when the product would not fit.
int64_t GeometryCapacity(const TDiskGeometry& g);
// Room for this many entries in the first layout request; a larger table is asked again.
constexpr size_t kLayoutFirstEntries = 12;
constexpr size_t kLayoutMaxEntries = 4096;
constexpr size_t LayoutBufferSize(size_t entries) {
  return kDriveLayoutHeaderSize + entries * sizeof(TPartitionInformation);
}
// Every entry of a DRIVE_LAYOUT_INFORMATION answer whose type is not 0, in table order; only the
// entries that lie wholly within the `returned` bytes count. False (layout untouched) when not
// even the header came back.
bool DecodeDriveLayout(const uint8_t* answer, size_t returned, TDiskLayout& layout);

bool IsContainerPartition(uint8_t type);
bool IsRecognizedPartition(uint8_t type);
bool IsFTPartition(uint8_t type);
// "Primary", "Extended", "FT" or "Logical" of a listed partition.
std::string GetPartitionKindStr(const TPartitionEntry& entry);
std::string GetPartitionSystemStr(uint8_t type);
std::string GetDeviceMediaTypeStr(uint32_t mediaType);

// Media type codes used by the collector.
constexpr uint32_t kMediaRemovable = 11;
constexpr uint32_t kMediaFixed = 12;

}  // namespace hxl
