#include "HXL_DiskData.h"

#include "HXL_ReportWriter.h"

namespace hxl {

namespace {

struct TFlagName {
  const char* label;   // the overview's text
  const char* report;  // the report's name
};
const TFlagName kFlagNames[kFileFlagCount] = {
    {"Case Is Preserved", "CaseIsPreserved"},
    {"Case Sensitive", "CaseSensitive"},
    {"Unicode stored On Disk", "UnicodeStoredOnDisk"},
    {"Persistent Acls", "PersistentACLs"},
    {"File Compression", "FileCompression"},
    {"Volume Is Compressed", "VolumeIsCompressed"},
    {"Long Filenames", "LongFilenames"},
    {"Encrypted File System Support", "EncryptedFileSystemSupport"},
    {"Object IDs Support", "ObjectODsSupport"},
    {"Reparse Points Support", "ReparsePointsSupport"},
    {"Sparse Files Support", "SparseFilesSupport"},
    {"Disk Quotas Support", "DiskQuotasSupport"},
};

// Platform file-system flags and the flag each one sets.
struct TPlatformFlag {
  uint32_t bit;
  TFileFlag flag;
};
const TPlatformFlag kPlatformFlags[] = {
    {0x00000001, fsCaseSensitive},       {0x00000002, fsCaseIsPreserved},
    {0x00000004, fsUnicodeStoredOnDisk}, {0x00000008, fsPersistentAcls},
    {0x00000010, fsFileCompression},     {0x00008000, fsVolumeIsCompressed},
    {0x00020000, fsEncryptedFileSystemSupport}, {0x00010000, fsObjectIDsSupport},
    {0x00000080, fsReparsePointsSupport}, {0x00000040, fsSparseFilesSupport},
    {0x00000020, fsDiskQuotasSupport},
};

}  // namespace

TDiskSign DiskSignOf(const std::string& drive) { return drive.substr(0, 2); }

TMediaType MediaTypeFromDriveType(uint32_t driveType) {
  return driveType <= dtRAMDisk ? static_cast<TMediaType>(driveType) : dtUnknown;
}

std::string GetMediaTypeStr(TMediaType type) {
  static const char* const kNames[] = {"<unknown>", "<not exists>", "Removable", "Fixed", "Remote", "CDROM", "RAM"};
  return type <= dtRAMDisk ? kNames[type] : kNames[0];
}

TFileFlags FileFlagsFromVolume(uint32_t platformFlags, uint32_t maxComponentLength) {
  TFileFlags flags = 0;
  for (const TPlatformFlag& p : kPlatformFlags)
    if (platformFlags & p.bit) flags = static_cast<TFileFlags>(flags | 1u << p.flag);
  if (maxComponentLength == 255) flags = static_cast<TFileFlags>(flags | 1u << fsLongFileNames);
  return flags;
}

std::string FormatVolumeSerial(uint32_t serial) {
  const std::string hex = Format("%8.8x", serial);
  return hex.substr(0, 4) + "-" + hex.substr(4);
}

int64_t ClusterBytes(uint32_t clusters, uint32_t sectorsPerCluster, uint32_t bytesPerSector) {
  const uint64_t sectors = static_cast<uint64_t>(clusters) * sectorsPerCluster;  // < 2^64
  if (bytesPerSector != 0 && sectors > static_cast<uint64_t>(INT64_MAX) / bytesPerSector) return INT64_MAX;
  return static_cast<int64_t>(sectors * bytesPerSector);
}

void GetFileFlagsText(TFileFlags flags, TStringList& lines) {
  for (int i = 0; i < kFileFlagCount; ++i)
    lines.Add(Format("%s=%d", kFlagNames[i].label, HasFlag(flags, static_cast<TFileFlag>(i)) ? 1 : 0));
}

std::string LettersFromDriveStrings(const char* strings, size_t size) {
  std::string letters;
  size_t i = 0;
  while (i < size && strings[i] != '\0') {
    const char c = strings[i];
    if (c >= 'a' && c <= 'z') letters += static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') letters += c;
    // Skip to the end of this root string and over its terminator.
    while (i < size && strings[i] != '\0') ++i;
    ++i;
  }
  return letters;
}

void WriteDiskLines(const std::string& availableDisks, const std::vector<TDiskSection>& drives, TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("Disk", "TDisk");
  w.Text("AvailableLogicalDisks", availableDisks);
  for (const TDiskSection& s : drives) {
    const TDiskInfo& d = s.Info;
    auto drive = w.Section(std::string("Disk_") + s.Letter);
    w.Text("VolumeLabel", d.VolumeLabel);
    w.Text("FileSystem", d.FileSystem);
    w.Text("Type", GetMediaTypeStr(d.MediaType));
    w.Text("UNC", s.UNC);
    w.Text("SerialNumber", d.SerialNumber);
    w.Integer("Capacity", d.Capacity, Unit("B"));
    w.Integer("FreeSpace", d.FreeSpace, Unit("B"));
    w.Integer("BytesPerSector", d.BytesPerSector);
    w.Integer("SectorsPerCluster", d.SectorsPerCluster);
    w.Integer("FreeClusters", d.FreeClusters);
    w.Integer("TotalClusters", d.TotalClusters);
    auto flags = w.Section("Flags");
    for (int i = 0; i < kFileFlagCount; ++i)
      w.Boolean(kFlagNames[i].report, HasFlag(d.FileFlags, static_cast<TFileFlag>(i)));
  }
}

}  // namespace hxl
