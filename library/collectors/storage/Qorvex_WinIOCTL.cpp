/*
 * Sends device-control requests on an open disk, SCSI or SMART handle and passes the answers to
 * the pure decoders, returning 0 or a platform error code. Every query goes through Request.
 * Request refuses an unopened handle, turns a failed DeviceIoControl into a nonzero code and caps
 * the reported byte count at the output size, so no decoder's length check can pass more bytes
 * than the buffer holds. The request blocks come from the Build and IdentifyCommand helpers. The
 * static_asserts tie the local layouts and request codes to the platform declarations, so a
 * mismatch stops the build instead of producing a malformed request.
 */
#include "Qorvex_WinIOCTL.h"

#include <winioctl.h>
#include <ntddscsi.h>

#include <cstddef>
#include <vector>

#include "Qorvex_Routines.h"

namespace hxl {

// The pure layouts are the platform's.
static_assert(sizeof(TScsiPassThrough) == sizeof(SCSI_PASS_THROUGH), "SCSI_PASS_THROUGH size");
// These are the fields whose place depends on pointer size, so checking them catches a layout that
// matches in total size but not in field placement.
static_assert(offsetof(TScsiPassThrough, DataBufferOffset) == offsetof(SCSI_PASS_THROUGH, DataBufferOffset) &&
                  offsetof(TScsiPassThrough, SenseInfoOffset) == offsetof(SCSI_PASS_THROUGH, SenseInfoOffset) &&
                  offsetof(TScsiPassThrough, Cdb) == offsetof(SCSI_PASS_THROUGH, Cdb),
              "SCSI_PASS_THROUGH offsets");
static_assert(sizeof(TSrbIoControl) == sizeof(SRB_IO_CONTROL), "SRB_IO_CONTROL size");
static_assert(sizeof(TDiskGeometry) == sizeof(DISK_GEOMETRY), "DISK_GEOMETRY size");
static_assert(sizeof(TPartitionInformation) == sizeof(PARTITION_INFORMATION), "PARTITION_INFORMATION size");
static_assert(offsetof(DRIVE_LAYOUT_INFORMATION, PartitionEntry) == kDriveLayoutHeaderSize, "layout header");
// The platform structures end in a one-byte data array that the local types leave out, hence the +
// 1 here and on the next line. The SMART and miniport buffers add the data area explicitly.
static_assert(sizeof(TSendCmdInParams) + 1 == sizeof(SENDCMDINPARAMS), "SENDCMDINPARAMS size");
static_assert(sizeof(TSendCmdOutHeader) + 1 == sizeof(SENDCMDOUTPARAMS), "SENDCMDOUTPARAMS size");
static_assert(sizeof(TGetVersionOutParams) == sizeof(GETVERSIONINPARAMS), "GETVERSIONOUTPARAMS size");
// Each local code constant must equal the platform macro, so the pure unit can be built without
// windows.h and still send the same requests.
static_assert(IOCTL_SCSI_PASS_THROUGH == IOCTL_SCSI_PASS_THROUGH_CODE && IOCTL_SCSI_MINIPORT == IOCTL_SCSI_MINIPORT_CODE &&
                  SMART_GET_VERSION == SMART_GET_VERSION_CODE && SMART_RCV_DRIVE_DATA == SMART_RCV_DRIVE_DATA_CODE &&
                  IOCTL_DISK_GET_DRIVE_GEOMETRY == IOCTL_DISK_GET_DRIVE_GEOMETRY_CODE &&
                  IOCTL_DISK_GET_DRIVE_LAYOUT == IOCTL_DISK_GET_DRIVE_LAYOUT_CODE,
              "request codes");

namespace {

// The last error, never 0 for a failed call.
DWORD LastError() {
  // Callers treat 0 as success, so a failed call that left no last error is reported as
  // ERROR_GEN_FAILURE.
  const DWORD e = GetLastError();
  return e ? e : ERROR_GEN_FAILURE;
}

// One request; `returned` is what the driver says it wrote, never more than the buffer.
DWORD Request(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned) {
  returned = 0;
  // Both a null handle and INVALID_HANDLE_VALUE are refused before any driver is reached, with
  // returned already 0.
  if (device == INVALID_HANDLE_VALUE || !device) return ERROR_INVALID_HANDLE;
  if (!DeviceIoControl(device, code, in, inSize, out, outSize, &returned, nullptr)) return LastError();
  // Clamping matters because the decoders read up to `returned` bytes from a buffer of only
  // outSize bytes.
  if (returned > outSize) returned = outSize;
  return 0;
}

std::string ErrorText(DWORD code) {
  char buf[512] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                                 sizeof buf - 1, nullptr);
  // When FormatMessageA finds no text it returns 0, so the result is an empty string; the text
  // that is found is trimmed.
  return Trim(std::string(buf, n < sizeof buf ? n : 0));
}

// IDENTIFY through SMART_RCV_DRIVE_DATA on an open handle.
DWORD SmartIdentify(HANDLE device, uint8_t driveNumber, uint8_t driveHead, TDriveInfo& info, TDiskGeometry& geometry) {
  TSendCmdInParams cmd = IdentifyCommand(driveNumber, driveHead);
  // The buffer holds the 16-byte output header plus one 512-byte IDENTIFY block.
  // DecodeSmartIdentifyAnswer rejects a shorter answer, so a short read becomes
  // ERROR_INVALID_DATA.
  std::vector<uint8_t> answer(kSmartIdentifyAnswerSize, 0);
  DWORD returned = 0;
  const DWORD rc = Request(device, SMART_RCV_DRIVE_DATA_CODE, &cmd, sizeof cmd, answer.data(),
                           static_cast<DWORD>(answer.size()), returned);
  if (rc) return rc;
  return DecodeSmartIdentifyAnswer(answer.data(), returned, info, geometry) ? 0 : ERROR_INVALID_DATA;
}

}  // namespace

FileHandle OpenDevice(const std::string& name, DWORD access) {
  // The prefix addresses a device rather than a file; for example, "PhysicalDrive0" becomes
  // \\.\PhysicalDrive0.
  const std::string path = "\\\\.\\" + name;
  return FileHandle(CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
}

DWORD AccessFor(uint32_t requestCode) {
  // Bit 0 of the required access maps to GENERIC_READ and bit 1 to GENERIC_WRITE. For 0x7C088,
  // (0x7C088 >> 14) & 3 = 3, which needs read and write. For 0x74080 the result is 1 (read only),
  // and for 0x70000 it is 0 (no access).
  const uint32_t a = RequiredAccess(requestCode);
  return (a & 1 ? GENERIC_READ : 0) | (a & 2 ? GENERIC_WRITE : 0);
}

DWORD GetSCSISerialInfo(HANDLE device, TDriveInfo& info) {
  std::vector<uint8_t> buf = BuildSerialInquiryRequest();
  DWORD returned = 0;
  // One buffer carries the request and receives the answer. Only the header goes in, while the
  // output length reaches through the sense area to the end of the data area, so the driver writes
  // the sense bytes and the inquiry data in place.
  const DWORD rc = Request(device, IOCTL_SCSI_PASS_THROUGH_CODE, buf.data(), sizeof(TScsiPassThrough), buf.data(),
                           static_cast<DWORD>(kPassThroughDataOffset + kInquiryAllocation), returned);
  if (rc) return rc;
  return DecodeSerialInquiry(buf.data(), returned, info) ? 0 : ERROR_INVALID_DATA;
}

DWORD GetSCSIMiniportIDEInfo(HANDLE device, uint8_t driveNumber, TDriveInfo& info, TDiskGeometry& geometry) {
  // Unlike the other queries, both outputs are reset first. After a failed request or an
  // undecodable answer, SerialNumber holds the error text.
  info = TDriveInfo();
  geometry = TDiskGeometry();
  std::vector<uint8_t> buf = BuildMiniportIdentifyRequest(driveNumber);
  DWORD returned = 0;
  // The whole buffer is both input and output. The answer overwrites the request: the
  // SRB_IO_CONTROL header, then the output header and the IDENTIFY block.
  DWORD rc = Request(device, IOCTL_SCSI_MINIPORT_CODE, buf.data(), static_cast<DWORD>(buf.size()), buf.data(),
                     static_cast<DWORD>(buf.size()), returned);
  if (!rc && !DecodeMiniportIdentifyAnswer(buf.data(), returned, info, geometry)) rc = ERROR_INVALID_DATA;
  if (rc) info.SerialNumber = ErrorText(rc);
  return rc;
}

DWORD GetSMARTIDEInfo(HANDLE device, TDriveInfo& info, TDiskGeometry& geometry) {
  info = TDriveInfo();
  uint8_t version[sizeof(TGetVersionOutParams)] = {};
  DWORD returned = 0;
  DWORD rc = Request(device, SMART_GET_VERSION_CODE, nullptr, 0, version, sizeof version, returned);
  if (rc) return rc;
  // A zero IDE device map from SMART_GET_VERSION ends the query with 0, leaving info reset and
  // geometry as the caller passed it. Otherwise drive 0 is identified as master.
  uint8_t map = 0;
  if (!DecodeSmartVersion(version, returned, map)) return ERROR_INVALID_DATA;
  if (map == 0) return 0;
  return SmartIdentify(device, 0, 0xA0, info, geometry);
}

DWORD GetSMARTVSDIDEInfo(uint8_t driveNumber, TDriveInfo& info, TDiskGeometry& geometry) {
  info = TDriveInfo();
  FileHandle vsd(CreateFileA("\\\\.\\SMARTVSD", 0, 0, nullptr, CREATE_NEW, 0, nullptr));
  if (!vsd) return LastError();
  // MediaType starts as removable and stays so on failure. DecodeIdentify keeps the caller's media
  // type, and after a good answer a nonzero head count marks the drive fixed.
  geometry.MediaType = kMediaRemovable;
  // Slave (0xB0) is chosen only when IsNT is false and the drive number is odd. For example, drive
  // 3 then gives 0xB0 and drive 2 gives 0xA0.
  const uint8_t head = IsNT || (driveNumber & 1) == 0 ? 0xA0 : 0xB0;
  const DWORD rc = SmartIdentify(vsd.Get(), driveNumber, head, info, geometry);
  if (!rc) geometry.MediaType = geometry.TracksPerCylinder ? kMediaFixed : kMediaRemovable;
  return rc;
}

DWORD GetDeviceGeometry(HANDLE device, TDiskGeometry& geometry) {
  geometry = TDiskGeometry();
  // The answer lands in raw bytes and reaches geometry only through DecodeGeometry's 24-byte
  // length check.
  uint8_t answer[sizeof(TDiskGeometry)] = {};
  DWORD returned = 0;
  const DWORD rc = Request(device, IOCTL_DISK_GET_DRIVE_GEOMETRY_CODE, nullptr, 0, answer, sizeof answer, returned);
  if (rc) return rc;
  return DecodeGeometry(answer, returned, geometry) ? 0 : ERROR_INVALID_DATA;
}

DWORD GetDiskLayout(HANDLE device, TDiskLayout& layout) {
  layout.clear();
  // A disk with many logical drives needs more room than the first answer gives: ask again with
  // a larger buffer, up to a bound.
  for (size_t entries = kLayoutFirstEntries;; entries *= 4) {
    // Buffers hold 12, 48, 192, 768 and then 3072 entries; 12 entries take 8 + 12 x 32 = 392
    // bytes. The next step, 12288 entries, exceeds kLayoutMaxEntries, so if the 3072-entry buffer
    // is still too small, that error is returned.
    std::vector<uint8_t> answer(LayoutBufferSize(entries), 0);
    DWORD returned = 0;
    const DWORD rc = Request(device, IOCTL_DISK_GET_DRIVE_LAYOUT_CODE, nullptr, 0, answer.data(),
                             static_cast<DWORD>(answer.size()), returned);
    if (rc == ERROR_INSUFFICIENT_BUFFER || rc == ERROR_MORE_DATA) {
      if (entries * 4 > kLayoutMaxEntries) return rc;
      continue;
    }
    if (rc) return rc;
    return DecodeDriveLayout(answer.data(), returned, layout) ? 0 : ERROR_INVALID_DATA;
  }
}

}  // namespace hxl
