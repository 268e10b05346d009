// TDisk: the logical drives (drive letters). GetInfo lists the letters; setting Drive gathers the
// details of one drive; the report walks every letter. The decoding and the report lines are pure
// (HXL_DiskData).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HXL_Common.h"
#include "HXL_DiskData.h"

namespace hxl {

// Whether the drive's root answers a free-space query. A removable drive without media fails at
// once: critical-error and open-file boxes are off during the call (the old error mode returns).
bool GetMediaPresent(const TDiskSign& drive);
// Type, cluster figures, capacity, free space, label, file system, serial and flags of a drive;
// a drive without media gives zeros and empty texts.
TDiskInfo GetDiskInfo(const TDiskSign& drive);
// The drive's full path (its current folder), or the share's universal name for a network drive.
std::string GetDriveUNC(const TDiskSign& drive);

class TDisk : public TCollector {
 public:
  TDisk();

  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;
  // Walks every drive now, as Report does, and keeps what it found for the next Report, which
  // then writes it without walking again (for a caller that gathers first and writes later).
  void ReadEveryDrive();

  const TDiskSign& Drive() const { return drive_; }
  void SetDrive(const std::string& drive);

  const std::string& AvailableDisks() const { return availableDisks_; }
  bool MediaPresent() const { return GetMediaPresent(drive_); }
  TMediaType MediaType() const { return info_.MediaType; }
  TFileFlags FileFlags() const { return info_.FileFlags; }
  const std::string& FileSystem() const { return info_.FileSystem; }
  uint32_t FreeClusters() const { return info_.FreeClusters; }
  uint32_t TotalClusters() const { return info_.TotalClusters; }
  int64_t FreeSpace() const { return info_.FreeSpace; }
  int64_t Capacity() const { return info_.Capacity; }
  const std::string& SerialNumber() const { return info_.SerialNumber; }
  const std::string& VolumeLabel() const { return info_.VolumeLabel; }
  uint32_t SectorsPerCluster() const { return info_.SectorsPerCluster; }
  uint32_t BytesPerSector() const { return info_.BytesPerSector; }

  void GetFileFlagsText(TStringList& lines) const { hxl::GetFileFlagsText(info_.FileFlags, lines); }

 private:
  std::vector<TDiskSection> ReadDrives();

  TDiskSign drive_;
  std::string availableDisks_;
  TDiskInfo info_;
  bool walked_ = false;  // `drives_` holds a walk of `availableDisks_` not yet reported
  std::vector<TDiskSection> drives_;
};

}  // namespace hxl
