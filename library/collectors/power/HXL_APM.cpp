#include "HXL_APM.h"

#include <windows.h>

#include "Qorvex_Handles.h"

namespace hxl {

namespace {
// Not exported by NT 4.0 and the first 95 release: bound when it is there.
using GetSystemPowerStatusFn = BOOL(WINAPI*)(LPSYSTEM_POWER_STATUS);
}  // namespace

TAPM::TAPM() { SetExceptionModes(ModeSet(emExceptionStack)); }

void TAPM::GetInfo() {
  state_ = TPowerState();
  const auto getStatus = LoadedProc<GetSystemPowerStatusFn>("kernel32.dll", "GetSystemPowerStatus");
  SYSTEM_POWER_STATUS status = {};
  if (!getStatus || !getStatus(&status)) return;
  state_ = PowerStateFromSystem(status.ACLineStatus, status.BatteryFlag, status.BatteryLifePercent,
                                status.BatteryLifeTime, status.BatteryFullLifeTime);
}

void TAPM::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteAPMLines(state_, report);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
