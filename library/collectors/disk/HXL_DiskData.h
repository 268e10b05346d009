// Pure part of the logical-disk collector: drive types, file-system flags, the drive record and
// the Disk element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HXL_Common.h"

namespace hxl {

// The platform's drive-type codes 0-6, in that order.
enum TMediaType : uint8_t { dtUnknown, dtNotExists, dtRemovable, dtFixed, dtRemote, dtCDROM, dtRAMDisk };

enum TFileFlag : uint8_t {
  fsCaseIsPreserved,
  fsCaseSensitive,
  fsUnicodeStoredOnDisk,
  fsPersistentAcls,
  fsFileCompression,
  fsVolumeIsCompressed,
  fsLongFileNames,
  fsEncryptedFileSystemSupport,
  fsObjectIDsSupport,
  fsReparsePointsSupport,
  fsSparseFilesSupport,
  fsDiskQuotasSupport,
};
constexpr int kFileFlagCount = 12;
using TFileFlags = uint16_t;  // bit n = TFileFlag n
constexpr bool HasFlag(TFileFlags set, TFileFlag f) { return (set >> f) & 1u; }

using TDiskSign = std::string;  // "C:"; at most 2 characters

struct TDiskInfo {
  TDiskSign Sign;
  TMediaType MediaType = dtUnknown;
  TFileFlags FileFlags = 0;
  uint32_t SectorsPerCluster = 0;
  uint32_t BytesPerSector = 0;
  uint32_t FreeClusters = 0;
  uint32_t TotalClusters = 0;
  uint32_t Serial = 0;
  int64_t Capacity = 0;
  int64_t FreeSpace = 0;
  std::string VolumeLabel;
  std::string SerialNumber;
  std::string FileSystem;
};

// The drive specification of a text: its first two characters.
TDiskSign DiskSignOf(const std::string& drive);
// A drive-type code as TMediaType; codes outside 0-6 are dtUnknown.
TMediaType MediaTypeFromDriveType(uint32_t driveType);
std::string GetMediaTypeStr(TMediaType type);
// The flags of a volume from the platform's file-system flags and maximum component length.
TFileFlags FileFlagsFromVolume(uint32_t platformFlags, uint32_t maxComponentLength);
// "1A2B-3C4D".
std::string FormatVolumeSerial(uint32_t serial);
// Clusters x sectors x bytes, in 64 bits.
int64_t ClusterBytes(uint32_t clusters, uint32_t sectorsPerCluster, uint32_t bytesPerSector);
// Twelve "label=0/1" lines, appended.
void GetFileFlagsText(TFileFlags flags, TStringList& lines);
// The letters, upper-cased, of a list of zero-terminated root strings ending in an empty one.
std::string LettersFromDriveStrings(const char* strings, size_t size);

struct TDiskSection {
  char Letter = 0;
  TDiskInfo Info;
  std::string UNC;
};
// The Disk element.
void WriteDiskLines(const std::string& availableDisks, const std::vector<TDiskSection>& drives, TStringList& report);

}  // namespace hxl
