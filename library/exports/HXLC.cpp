// The library entry and its exports.
#include <windows.h>

#include <string>
#include <vector>

#include "HXL_Areas.h"
#include "HXL_Boundary.h"
#include "HXL_Console.h"
#include "HXL_GUI.h"
#include "HXL_Processes.h"
#include "Qorvex_Library.h"
#include "Qorvex_Native.h"
#include "Qorvex_Routines.h"

namespace {

struct ReportJob {
  uint32_t flags;
  const char* rawName;
  DWORD error;  // the save's last error: ERROR_SUCCESS when the report was written
};

// With HXLC_TIMES set in the process's environment (the command-line host's --time sets it), the
// time of each area, of writing the report and of saving it go to the standard error handle, so
// anyone can see where a report's time goes. Nothing is written otherwise.
std::string Tenths(double ms) {
  const long tenths = static_cast<long>(ms * 10 + 0.5);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// "  OS             37.9 ms  from 12.5": an area's time and when it began in the gathering.
std::string TimingLine(const std::string& name, double ms, bool completed, double from = -1) {
  const std::string value = Tenths(ms);
  std::string line = "  " + name;
  line.append(name.size() < 14 ? 14 - name.size() : 1, ' ');
  line.append(value.size() < 9 ? 9 - value.size() : 0, ' ');
  line += value + " ms";
  if (from >= 0) line += "  from " + Tenths(from);
  return line + (completed ? "" : " (failed)") + "\r\n";
}

void PrintTimings(double createMs, double desktopMs, const std::vector<hxl::TAreaTiming>& areas, double writeMs,
                  double saveMs) {
  char flag[4];
  if (GetEnvironmentVariableA("HXLC_TIMES", flag, sizeof flag) == 0) return;
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  // Creating the collectors gathers some of them already (the device catalogues they pick from).
  std::string text = TimingLine("(create)", createMs, true);
  // A process's first window use creates its desktop, before the areas begin.
  if (desktopMs > 0) text += TimingLine("(desktop)", desktopMs, true, 0);
  for (const auto& area : areas) text += TimingLine(area.name, area.ms, area.completed, area.from);
  text += TimingLine("(write)", writeMs, true);
  text += TimingLine("(save)", saveMs, true);
  DWORD written = 0;
  WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void WriteReport(void* context) {
  auto* job = static_cast<ReportJob*>(context);
  // Copied here, inside the guarded work, so that a bad pointer from the host is contained too.
  // A null name is an empty name: nothing can be saved, but the host carries on.
  std::string fileName;
  if (job->rawName)
    for (const volatile char* p = job->rawName; *p; ++p) fileName += *p;
  hxl::TStringList report;
  std::vector<hxl::TAreaTiming> timings;
  double createMs = 0, desktopMs = 0, writeMs = 0;
  {
    const double created = hxl::NowMs();
    hxl::THXL aggregate(hxl::InfoSetFromFlags(job->flags));
    aggregate.SetReportOnly(true);
    createMs = hxl::NowMs() - created;
    aggregate.RefreshData();
    // An area that failed is written marked, with its reason; the others as they were gathered.
    const double start = hxl::NowMs();
    aggregate.Report(report);
    writeMs = hxl::NowMs() - start;
    timings = aggregate.Timings();
    desktopMs = aggregate.DesktopMs();
  }
  const double start = hxl::NowMs();
  job->error = hxl::SaveToFile(report, fileName) ? ERROR_SUCCESS : GetLastError();
  PrintTimings(createMs, desktopMs, timings, writeMs, hxl::NowMs() - start);
}

void ShowOverviewWindow(void*) {
  hxl::TQorvexSystemInfo info;
  // The processes page shows what the report writes of each process; the list's other parts
  // (modules, tokens, handles, services, drivers, windows) would be gathered for nobody.
  info.ProcessList()->SetDetail(hxl::TProcessList::pdReported);
  info.ShowOverview(true, true, hxl::AllDataPages);
}

}  // namespace

extern "C" {

void HXL_RuntimeThreadEvent(HINSTANCE module, DWORD reason);

// Gathers the areas `flags` selects and writes the report to `filename`; an area that fails is
// written marked with its reason. A report that cannot be saved leaves the previous file as it
// was. Afterwards the thread's last error is ERROR_SUCCESS when the report was written, else the
// reason. Nothing escapes to the host. Exported through HXLC.def.
void __stdcall GenerateXMLReport(int32_t flags, const char* filename) {
  ReportJob job = {static_cast<uint32_t>(flags), filename, ERROR_INVALID_FUNCTION};
  hxl::RunContained(WriteReport, &job);
  SetLastError(job.error);
}

// Gathers everything and shows the overview window until the user closes it. The thread's other
// windows are disabled meanwhile; nothing raised inside reaches the host. Exported through HXLC.def.
void __stdcall ShowSystemOverviewModal(void) { hxl::RunContained(ShowOverviewWindow, nullptr); }

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) HXL_RuntimeThreadEvent(module, reason);
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      hxl::InitRoutines();
      hxl::InitBoundary();
      break;
    case DLL_PROCESS_DETACH:
      hxl::DoneBoundary();
      if (!reserved) hxl::DoneNativeAPI();  // at process exit the system releases them
      if (!reserved) hxl::ReleaseOptionalLibraries();
      hxl::DoneRoutines();
      break;
    default:
      break;
  }
  if (reason != DLL_PROCESS_ATTACH) HXL_RuntimeThreadEvent(module, reason);
  return TRUE;
}

}  // extern "C"
