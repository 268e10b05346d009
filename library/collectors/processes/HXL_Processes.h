// TProcessList: what runs on the machine. Processes with modules, threads, token (user,
// privileges, groups), times and counters; on the NT family also kernel drivers, open handles and
// Win32 services; everywhere the window tree. Only the processes are reported.
//
// Tool help (not on NT 4), the process-status library and the native API are all bound at run
// time; a missing function leaves its part empty.
#pragma once

#include <cstdint>
#include <vector>

#include "HXL_Common.h"
#include "HXL_ProcessesData.h"

namespace hxl {

class TProcessList : public TCollector {
 public:
  TProcessList();
  ~TProcessList() override;

  // What GetInfo gathers: everything the lists hold (the default), or only what Report writes
  // (the processes with their program's path, priority, thread count, times and counters) for a
  // caller that writes or shows nothing else (the export's report, the overview window). The
  // report is the same either way.
  enum TDetail { pdEverything, pdReported };
  TDetail Detail() const { return detail_; }
  void SetDetail(TDetail detail) { detail_ = detail; }

  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  // Zeroes `info`, then copies the process at `index` when it is valid.
  void GetProcess(int index, TProcessInfo& info) const;
  int IndexOfPID(uint32_t pid) const;

  int32_t ProcessCount() const { return static_cast<int32_t>(processes_.size()); }
  int32_t HandleCount() const { return static_cast<int32_t>(handles_.size()); }
  int32_t DriverCount() const { return static_cast<int32_t>(drivers_.size()); }
  int32_t ServiceCount() const { return static_cast<int32_t>(services_.size()); }
  int32_t WindowCount() const { return static_cast<int32_t>(windows_.size()); }
  int32_t ThreadCount() const;

  const std::vector<TProcessInfo>& Processes() const { return processes_; }
  const std::vector<TDriverInfo>& Drivers() const { return drivers_; }
  const std::vector<THandleInfo>& Handles() const { return handles_; }
  const std::vector<TServiceInfo>& Services() const { return services_; }
  const std::vector<TWindowInfo>& Windows() const { return windows_; }

  // Reads this process's own priority again, from the same sources as GetInfo. Where the
  // processor's clock window ran beside the gathering, GetInfo may have seen the raise it holds
  // for a moment; read after the window, the value is the one a gathering without it sees.
  void ReadOwnPriority();

  // Limits of the handle pass: entries kept and time spent naming them (after which the rest
  // keep their table data only).
  static constexpr size_t MaxHandles = 200000;
  static constexpr unsigned HandleNamingMilliseconds = 5000;

 private:
  void ReadWindows();
  void ReadToolHelp();
  void ReadNative();
  void ReadDrivers();
  void ReadHandles();
  void ReadServices();
  TProcessInfo& ProcessOf(uint32_t pid);

  TDetail detail_ = pdEverything;
  std::vector<TProcessInfo> processes_;
  std::vector<TDriverInfo> drivers_;
  std::vector<THandleInfo> handles_;
  std::vector<TServiceInfo> services_;
  std::vector<TWindowInfo> windows_;
};

// The modules on the loader's list in a process's memory (opened for query and read access), in
// load order as tool help and the process-status library list them, with the entry points the
// loader keeps: two reads of the process's memory per module, where a tool-help snapshot takes
// three and the entry points from the headers two more. At most `most` modules (the first is the
// program). False, `modules` untouched, where the list cannot be read (no native API, a process
// of another pointer size, nothing readable).
bool ReadLoaderModules(void* process, std::vector<TModuleInfo>& modules, size_t most = 65536);

// Reads one window's record (class, text, longs, rectangles, class longs, style names).
void ReadWindowInfo(void* window, TWindowInfo& info);

}  // namespace hxl
