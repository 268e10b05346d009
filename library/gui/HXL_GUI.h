// TQorvexSystemInfo: the component behind the overview window. It owns one instance of every
// collector (through a THXL of all areas), gathers them all, writes the complete report and
// shows the modal overview window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "HXL_Common.h"
#include "HXL_Console.h"
#include "HXL_OverviewModel.h"

namespace hxl {

class TTimeZone;

class TQorvexSystemInfo : public TPersistent {
 public:
  TQorvexSystemInfo();
  ~TQorvexSystemInfo() override;
  TQorvexSystemInfo(const TQorvexSystemInfo&) = delete;
  TQorvexSystemInfo& operator=(const TQorvexSystemInfo&) = delete;

  TCPU* CPU() const { return all_->CPU(); }
  TMemory* Memory() const { return all_->Memory(); }
  TOperatingSystem* OS() const { return all_->OS(); }
  TDisk* Disk() const { return all_->Disk(); }
  TMachine* Machine() const { return all_->Machine(); }
  TNetwork* Network() const { return all_->Network(); }
  TDisplay* Display() const { return all_->Display(); }
  TEngines* Engines() const { return all_->Engines(); }
  TDevices* Devices() const { return all_->Devices(); }
  TAPM* APM() const { return all_->APM(); }
  TMedia* Media() const { return all_->Media(); }
  TPrinters* Printers() const { return all_->Printers(); }
  TSoftware* Software() const { return all_->Software(); }
  TStartup* Startup() const { return all_->Startup(); }
  TStorage* Storage() const { return all_->Storage(); }
  TUSB* USB() const { return all_->USB(); }
  TProcessList* ProcessList() const { return all_->ProcessList(); }
  TMonitor* Monitor() const { return all_->Monitor(); }
  TExceptionModes ExceptionModes() const { return all_->ExceptionModes(); }
  void SetExceptionModes(TExceptionModes modes) { all_->SetExceptionModes(modes); }
  const std::string& _About() const { return about_; }
  const std::string& _Refresh() const { return refresh_; }

  // Gathers every collector behind the splash window; `whileGathering` runs on the calling thread
  // while the collectors gather on others.
  void RefreshData();
  void RefreshData(const std::function<void()>& whileGathering);
  // For `whileGathering`: waits until the named area has been gathered (see THXL::WaitForArea).
  void WaitForArea(const char* name);
  // The complete report of what the collectors hold now (nothing is gathered).
  virtual void Report(TStringList& report);
  // The standalone report of the collector a page shows (nothing for About).
  void ReportPage(int page, TStringList& report);
  // Shows the overview window modally; returns when it is closed.
  void ShowOverview(bool ShowReportButton, bool Refresh, TOverviewPages Pages);

 private:
  std::unique_ptr<THXL> all_;
  std::string about_, refresh_;
};

}  // namespace hxl
