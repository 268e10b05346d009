// THXL, the aggregate collector: gathers a chosen set of areas and writes one report of them.
//
// The CPU, memory and operating-system collectors exist in every THXL; every other collector
// only when its area is in the set. An absent collector is null and skipped everywhere.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HXL_Common.h"
#include "HXL_Gathering.h"
#include "HXL_InfoSet.h"

namespace hxl {

class TAPM;
class TCPU;
class TDevices;
class TDisk;
class TMedia;
class TEngines;
class TDisplay;
class TMonitor;
class TMemory;
class TMachine;
class TNetwork;
class TOperatingSystem;
class TStorage;
class TUSB;
class TProcessList;
class TSMBIOS;
class TStartup;
class TPrinters;
class TSoftware;

class THXL : public TPersistent {
 public:
  explicit THXL(TInfoSet infoSet);
  ~THXL() override;
  THXL(const THXL&) = delete;
  THXL& operator=(const THXL&) = delete;

  TInfoSet InfoSet() const { return infoSet_; }
  TCPU* CPU() const { return cpu_.get(); }
  TMemory* Memory() const { return memory_.get(); }
  TOperatingSystem* OS() const { return os_.get(); }
  TMachine* Machine() const { return machine_.get(); }
  TDevices* Devices() const { return devices_.get(); }
  TDisk* Disk() const { return disk_.get(); }
  TStorage* Storage() const { return storage_.get(); }
  TMedia* Media() const { return media_.get(); }
  TUSB* USB() const { return usb_.get(); }
  TAPM* APM() const { return apm_.get(); }
  TStartup* Startup() const { return startup_.get(); }
  TProcessList* ProcessList() const { return processList_.get(); }
  TEngines* Engines() const { return engines_.get(); }
  TPrinters* Printers() const { return printers_.get(); }
  TSoftware* Software() const { return software_.get(); }
  TDisplay* Display() const { return display_.get(); }
  TMonitor* Monitor() const { return monitor_.get(); }
  TNetwork* Network() const { return network_.get(); }
  TExceptionModes ExceptionModes() const { return exceptionModes_; }
  void SetExceptionModes(TExceptionModes modes);

  // Gathers every area: side by side (the default) or one after another on the calling thread.
  // `callerWork` runs on the calling thread while the other areas gather (see TGathering).
  void RefreshData(std::function<void()> callerWork = nullptr);
  // For `callerWork` of a RefreshData under way: waits until the area of that name ("Machine",
  // "OS", ...) has been gathered. Outside a RefreshData it returns at once.
  void WaitForArea(const char* name);
  void SetSideBySide(bool sideBySide) { sideBySide_ = sideBySide; }
  // For tests: runs inside each area's gathering, before it, with the area's name.
  void SetAreaHook(std::function<void(const std::string&)> hook) { areaHook_ = std::move(hook); }
  // For a caller that gathers only to write the report once: the areas leave out what the report
  // never shows (the process list's modules, tokens, handles, services, drivers and windows), and
  // the drives the report walks are walked while the others gather. The report is the same.
  void SetReportOnly(bool reportOnly);
  // What the last RefreshData spent on each area, in gathering order.
  const std::vector<TAreaTiming>& Timings() const { return timings_; }
  // False when an area of the last RefreshData faulted or threw (that area was reset to empty;
  // the others hold what they gathered).
  bool Completed() const;
  // Why the area of that name ("Machine", "OS", ...) failed in the last RefreshData; empty when it
  // did not fail.
  std::string FailureOf(const char* area) const;
  // Every area that completed as gathered; a failed one as its element with an error attribute.
  virtual void Report(TStringList& report);

 private:
  void ReportArea(TStringList& report, TCollector* collector, const char* area, const char* element);

  TInfoSet infoSet_;
  std::unique_ptr<TCPU> cpu_;
  std::unique_ptr<TMemory> memory_;
  std::unique_ptr<TOperatingSystem> os_;
  std::unique_ptr<TMachine> machine_;
  std::unique_ptr<TDevices> devices_;
  std::unique_ptr<TDisk> disk_;
  std::unique_ptr<TStorage> storage_;
  std::unique_ptr<TMedia> media_;
  std::unique_ptr<TUSB> usb_;
  std::unique_ptr<TAPM> apm_;
  std::unique_ptr<TStartup> startup_;
  std::unique_ptr<TProcessList> processList_;
  std::unique_ptr<TEngines> engines_;
  std::unique_ptr<TPrinters> printers_;
  std::unique_ptr<TSoftware> software_;
  std::unique_ptr<TDisplay> display_;
  std::unique_ptr<TMonitor> monitor_;
  std::unique_ptr<TNetwork> network_;
  TExceptionModes exceptionModes_ = 0;
  bool sideBySide_ = true;
  bool reportOnly_ = false;
  std::function<void(const std::string&)> areaHook_;
  TGathering* gathering_ = nullptr;  // the RefreshData under way
  std::vector<TAreaTiming> timings_;
};

}  // namespace hxl
