// THXL, the aggregate collector: gathers a chosen set of areas and writes one report of them.
//
// The areas the table of areas (HXL_Areas.h) creates always (the CPU, memory and operating
// system) exist in every THXL; every other one only when its area is in the set. An absent
// collector is null and skipped everywhere.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HXL_Areas.h"
#include "HXL_Common.h"
#include "HXL_Gathering.h"

namespace hxl {

#define HXL_AREA_CLASS(Name, Class, ...) class Class;
HXL_AREAS(HXL_AREA_CLASS)
#undef HXL_AREA_CLASS

class THXL : public TPersistent {
 public:
  explicit THXL(TInfoSet infoSet);
  ~THXL() override;
  THXL(const THXL&) = delete;
  THXL& operator=(const THXL&) = delete;

  TInfoSet InfoSet() const { return infoSet_; }
  // One accessor per area, named as in the table of areas: CPU(), Memory(), OS(), ...
#define HXL_AREA_ACCESSOR(Name, Class, ...) Class* Name() const;
  HXL_AREAS(HXL_AREA_ACCESSOR)
#undef HXL_AREA_ACCESSOR
  // The collector of an area; null when it is absent.
  TCollector* Collector(TInfoArea area) const { return collectors_[area].get(); }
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
  // What the last RefreshData spent creating the process's desktop before its areas (0: none).
  double DesktopMs() const { return desktopMs_; }
  // False when an area of the last RefreshData faulted or threw (that area was reset to empty;
  // the others hold what they gathered).
  bool Completed() const;
  // Why the area of that name ("Machine", "OS", ...) failed in the last RefreshData; empty when it
  // did not fail.
  std::string FailureOf(const char* area) const;
  // Every area that completed as gathered; a failed one as its element with an error attribute.
  virtual void Report(TStringList& report);

 private:
  void ReportArea(TStringList& report, const TAreaRow& area);

  TInfoSet infoSet_;
  std::unique_ptr<TCollector> collectors_[32];  // by info-set bit
  TExceptionModes exceptionModes_ = 0;
  bool sideBySide_ = true;
  bool reportOnly_ = false;
  std::function<void(const std::string&)> areaHook_;
  TGathering* gathering_ = nullptr;  // the RefreshData under way
  std::vector<TAreaTiming> timings_;
  double desktopMs_ = 0;
};

}  // namespace hxl
