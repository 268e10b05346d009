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

namespace {
constexpr TInfoSet kEveryArea = 0x3FFFF;
}

TQorvexSystemInfo::TQorvexSystemInfo() : all_(new THXL(kEveryArea)) {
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
  switch (page) {
    case opMachine: Machine()->Report(report, true); break;
    case opOS: OS()->Report(report, true); break;
    case opCPU: CPU()->Report(report, true); break;
    case opMemory: Memory()->Report(report, true); break;
    case opDisplay: Display()->Report(report, true); break;
    case opMonitor: Monitor()->Report(report, true); break;
    case opAPM: APM()->Report(report, true); break;
    case opMedia: Media()->Report(report, true); break;
    case opNetwork: Network()->Report(report, true); break;
    case opDevices: Devices()->Report(report, true); break;
    case opPrinters: Printers()->Report(report, true); break;
    case opStorage: Storage()->Report(report, true); break;
    case opUSB: USB()->Report(report, true); break;
    case opEngines: Engines()->Report(report, true); break;
    case opDrives: Disk()->Report(report, true); break;
    case opTimeZone:
      if (OS()->TimeZone()) OS()->TimeZone()->Report(report, true);
      break;
    case opStartup: Startup()->Report(report, true); break;
    case opSoftware: Software()->Report(report, true); break;
    case opProcesses: ProcessList()->Report(report, true); break;
    default: break;  // About: an empty file
  }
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
