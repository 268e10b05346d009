// The library entry and its exports.
#include <windows.h>

#include <string>

#include "HXL_Boundary.h"
#include "HXL_Console.h"
#include "HXL_InfoSet.h"
#include "HXL_Network.h"
#include "Qorvex_Native.h"
#include "Qorvex_Routines.h"

namespace {

struct ReportJob {
  uint32_t flags;
  const char* rawName;
};

void WriteReport(void* context) {
  const auto* job = static_cast<const ReportJob*>(context);
  // Copied here, inside the guarded work, so that a bad pointer from the host is contained too.
  // A null name is an empty name: nothing can be saved, but the host carries on.
  std::string fileName;
  if (job->rawName)
    for (const volatile char* p = job->rawName; *p; ++p) fileName += *p;
  hxl::TStringList report;
  {
    hxl::THXL aggregate(hxl::InfoSetFromFlags(job->flags));
    aggregate.RefreshData();
    aggregate.Report(report);
  }
  hxl::SaveToFile(report, fileName);
}

}  // namespace

extern "C" {

void HXL_RuntimeThreadEvent(HINSTANCE module, DWORD reason);

// Gathers the areas `flags` selects and writes the report to `filename`. A failure anywhere
// leaves the previous file as it was; nothing escapes to the host. Exported through HXLC.def.
void __stdcall GenerateXMLReport(int32_t flags, const char* filename) {
  ReportJob job = {static_cast<uint32_t>(flags), filename};
  hxl::RunContained(WriteReport, &job);
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) HXL_RuntimeThreadEvent(module, reason);
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      hxl::InitRoutines();
      hxl::InitBoundary();
      break;
    case DLL_PROCESS_DETACH:
      hxl::DoneBoundary();
      if (!reserved) hxl::DoneNativeAPI();  // at process exit the system releases it
      if (!reserved) hxl::DoneIpHlpAPI();
      hxl::DoneRoutines();
      break;
    default:
      break;
  }
  if (reason != DLL_PROCESS_ATTACH) HXL_RuntimeThreadEvent(module, reason);
  return TRUE;
}

}  // extern "C"
