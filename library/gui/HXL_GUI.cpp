#include "HXL_GUI.h"

#include "HXL_APM.h"
#include "HXL_CPU.h"
#include "HXL_Devices.h"
#include "HXL_Disk.h"
#include "HXL_Display.h"
#include "HXL_Engines.h"
#include "HXL_Machine.h"
#include "HXL_Media.h"
#include "HXL_Memory.h"
#include "HXL_Monitor.h"
#include "HXL_Network.h"
#include "HXL_OS.h"
#include "HXL_Overview.h"
#include "HXL_Printers.h"
#include "HXL_Processes.h"
#include "HXL_Software.h"
#include "HXL_Splash.h"
#include "HXL_Startup.h"
#include "HXL_Storage.h"
#include "HXL_USB.h"

namespace hxl {

TQorvexSystemInfo::TQorvexSystemInfo() : all_(new THXL(AllAreas())) {
  about_ = std::string("Hexlume ") + ComponentVersion + " " + ComponentCopyright;
  refresh_ = "Double-click to refresh";
  all_->SetExceptionModes(ModeSet(emDefault));
}

TQorvexSystemInfo::~TQorvexSystemInfo() = default;

void TQorvexSystemInfo::RefreshData() { RefreshData(nullptr); }

void TQorvexSystemInfo::RefreshData(const std::function<void()>& whileGathering) {
  // The splash comes up on the calling thread while the areas already gather; it is gone when
  // the gathering ends, also by an error.
  std::unique_ptr<TscrHXL_Splash> splash;
  all_->RefreshData([&] {
    splash.reset(new TscrHXL_Splash);
    if (whileGathering) whileGathering();
  });
}

void TQorvexSystemInfo::WaitForArea(const char* name) { all_->WaitForArea(name); }

void TQorvexSystemInfo::Report(TStringList& report) { all_->Report(report); }

void TQorvexSystemInfo::ReportPage(int page, TStringList& report) {
  if (page == opTimeZone) {
    if (OS()->TimeZone()) OS()->TimeZone()->Report(report, true);
    return;
  }
  // A page writes the area it shows; About, an empty file.
  for (const TAreaRow& row : kAreas)
    if (PageOfArea(row.area) == page && all_->Collector(row.area)) all_->Collector(row.area)->Report(report, true);
}

void TQorvexSystemInfo::ShowOverview(bool ShowReportButton, bool Refresh, TOverviewPages Pages) {
  // The window builds itself while the collectors gather (it is hidden until it is shown).
  std::unique_ptr<TfrmHXL_Overview> form;
  auto create = [&] {
    form.reset(new TfrmHXL_Overview(this));
    form->SetPages(Pages);
    form->SetReportButton(ShowReportButton);
  };
  if (Refresh) {
    RefreshData([&] {
      create();
      form->FillFirstPages();
    });
  }
  if (!form) create();
  form->FillPages(!Refresh);
  form->ShowModal();
}

}  // namespace hxl
