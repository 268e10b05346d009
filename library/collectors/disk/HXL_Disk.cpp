#include "HXL_Disk.h"

#include <windows.h>

#include <vector>

#include "Qorvex_Handles.h"

namespace hxl {

namespace {

// Critical-error and open-file boxes off for the lifetime of the guard; the old mode returns.
class TQuietErrors {
 public:
  TQuietErrors() : old_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
  ~TQuietErrors() { SetErrorMode(old_); }
  TQuietErrors(const TQuietErrors&) = delete;
  TQuietErrors& operator=(const TQuietErrors&) = delete;

 private:
  UINT old_;
};

std::string RootOf(const TDiskSign& drive) { return DiskSignOf(drive) + "\\"; }

using GetDiskFreeSpaceExAFn = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
using WNetGetUniversalNameAFn = DWORD(WINAPI*)(LPCSTR, DWORD, LPVOID, LPDWORD);

}  // namespace

bool GetMediaPresent(const TDiskSign& drive) {
  const std::string root = RootOf(drive);
  TQuietErrors quiet;
  DWORD spc = 0, bps = 0, free = 0, total = 0;
  return GetDiskFreeSpaceA(root.c_str(), &spc, &bps, &free, &total) != FALSE;
}

TDiskInfo GetDiskInfo(const TDiskSign& drive) {
  TDiskInfo info;
  info.Sign = DiskSignOf(drive);
  const std::string root = RootOf(drive);
  info.MediaType = MediaTypeFromDriveType(GetDriveTypeA(root.c_str()));
  if (!GetMediaPresent(info.Sign)) return info;

  TQuietErrors quiet;  // the media may go between the calls
  DWORD spc = 0, bps = 0, freeClusters = 0, totalClusters = 0;
  if (GetDiskFreeSpaceA(root.c_str(), &spc, &bps, &freeClusters, &totalClusters)) {
    info.SectorsPerCluster = spc;
    info.BytesPerSector = bps;
    info.FreeClusters = freeClusters;
    info.TotalClusters = totalClusters;
  }
  // The 64-bit query (95 OSR2 and NT 4 on); without it the cluster figures, which older systems
  // cap at 2 GB, are all there is.
  ULARGE_INTEGER avail{}, total{}, totalFree{};
  const auto freeEx = LoadedProc<GetDiskFreeSpaceExAFn>("kernel32.dll", "GetDiskFreeSpaceExA");
  if (freeEx && freeEx(root.c_str(), &avail, &total, &totalFree)) {
    info.Capacity = static_cast<int64_t>(total.QuadPart);
    info.FreeSpace = static_cast<int64_t>(avail.QuadPart);
  } else {
    info.Capacity = ClusterBytes(info.TotalClusters, info.SectorsPerCluster, info.BytesPerSector);
    info.FreeSpace = ClusterBytes(info.FreeClusters, info.SectorsPerCluster, info.BytesPerSector);
  }

  char label[256] = {}, fileSystem[256] = {};
  DWORD serial = 0, maxComponent = 0, flags = 0;
  if (GetVolumeInformationA(root.c_str(), label, 255, &serial, &maxComponent, &flags, fileSystem, 255)) {
    info.Serial = serial;
    info.VolumeLabel = label;
    info.FileSystem = fileSystem;
    info.SerialNumber = FormatVolumeSerial(serial);
    info.FileFlags = FileFlagsFromVolume(flags, maxComponent);
  }
  return info;
}

std::string GetDriveUNC(const TDiskSign& drive) {
  const std::string sign = DiskSignOf(drive);
  char full[MAX_PATH + 1] = {};
  char* filePart = nullptr;
  const DWORD n = GetFullPathNameA(sign.c_str(), MAX_PATH, full, &filePart);
  const std::string path = n > 0 && n < MAX_PATH ? std::string(full, n) : sign;
  if (GetDriveTypeA(RootOf(sign).c_str()) != DRIVE_REMOTE) return path;
  // The network provider's library is loaded for network drives only.
  ModuleHandle mpr(LoadLibraryA("mpr.dll"));
  const auto universal = mpr ? reinterpret_cast<WNetGetUniversalNameAFn>(reinterpret_cast<void*>(
                                   GetProcAddress(mpr.Get(), "WNetGetUniversalNameA")))
                             : nullptr;
  if (!universal) return path;
  std::vector<char> buf(1024);
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD size = static_cast<DWORD>(buf.size());
    const DWORD rc = universal(path.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buf.data(), &size);
    if (rc == NO_ERROR) {
      const auto* info = reinterpret_cast<const UNIVERSAL_NAME_INFOA*>(buf.data());
      // The name points into the buffer; it must end inside it.
      const char* name = info->lpUniversalName;
      if (!name || name < buf.data() || name >= buf.data() + buf.size()) return path;
      const size_t room = static_cast<size_t>(buf.data() + buf.size() - name);
      size_t len = 0;
      while (len < room && name[len]) ++len;
      return len < room ? std::string(name, len) : path;
    }
    if (rc != ERROR_MORE_DATA || size <= buf.size() || size > 65536) break;
    buf.assign(size, 0);
  }
  return path;
}

TDisk::TDisk() { SetExceptionModes(ModeSet(emExceptionStack)); }

void TDisk::GetInfo() {
  walked_ = false;
  drives_.clear();
  char buf[256] = {};
  const DWORD n = GetLogicalDriveStringsA(255, buf);
  // A longer answer than the buffer is only its needed size: nothing was written.
  availableDisks_ = n > 0 && n <= 255 ? LettersFromDriveStrings(buf, n + 1) : std::string();
}

void TDisk::SetDrive(const std::string& drive) {
  drive_ = DiskSignOf(drive);
  info_ = GetDiskInfo(drive_);
}

std::vector<TDiskSection> TDisk::ReadDrives() {
  std::vector<TDiskSection> drives;
  for (char letter : availableDisks_) {
    SetDrive(std::string(1, letter) + ":");
    TDiskSection s;
    s.Letter = letter;
    s.Info = info_;
    s.UNC = GetDriveUNC(drive_);
    drives.push_back(std::move(s));
  }
  return drives;
}

void TDisk::ReadEveryDrive() {
  drives_ = ReadDrives();
  walked_ = true;
}

void TDisk::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  const std::vector<TDiskSection> drives = walked_ ? std::move(drives_) : ReadDrives();
  walked_ = false;
  drives_.clear();
  WriteDiskLines(availableDisks_, drives, report);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
