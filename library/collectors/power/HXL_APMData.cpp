#include "HXL_APMData.h"

#include <iterator>

#include "HXL_ReportWriter.h"
#include "Qorvex_Datetime.h"

namespace hxl {

namespace {

const char* const kPowerStatusNames[] = {"Unknown", "Offline", "Online"};
const char* const kBatteryStatusNames[] = {"Unknown", "High", "Low", "Critical", "Charging", "No Battery"};

struct TBatteryFlag {
  uint8_t flag;
  TBatteryStatus status;
};
// Tried in this order; a value not listed is unknown.
const TBatteryFlag kBatteryFlags[] = {
    {0, bsHigh}, {1, bsHigh}, {2, bsLow}, {4, bsCritical}, {8, bsCharging}, {128, bsNoBattery},
};

}  // namespace

TPowerStatus PowerStatusFromLine(uint8_t lineStatus) {
  switch (lineStatus) {
    case 0: return psOffline;
    case 1: return psOnline;
    default: return psUnknown;
  }
}

TBatteryStatus BatteryStatusFromFlag(uint8_t flag) {
  for (const TBatteryFlag& f : kBatteryFlags)
    if (f.flag == flag) return f.status;
  return bsUnknown;
}

TPowerState PowerStateFromSystem(uint8_t lineStatus, uint8_t batteryFlag, uint8_t percent, uint32_t lifeTime,
                                 uint32_t fullTime) {
  TPowerState s;
  s.ACPowerStatus = PowerStatusFromLine(lineStatus);
  s.BatteryChargeStatus = BatteryStatusFromFlag(batteryFlag);
  s.BatteryLifePercent = percent;
  s.BatteryLifeTime = lifeTime;
  s.BatteryLifeFullTime = fullTime;
  return s;
}

std::string PowerStatusName(TPowerStatus status) {
  return status < std::size(kPowerStatusNames) ? kPowerStatusNames[status] : std::string();
}

std::string BatteryStatusName(TBatteryStatus status) {
  return status < std::size(kBatteryStatusNames) ? kBatteryStatusNames[status] : std::string();
}

std::string BatteryTimeText(uint32_t seconds) {
  if (seconds == kUnknownBatteryTime) return kPowerStatusNames[psUnknown];
  return FormatSeconds(seconds, true, false, false);
}

void WriteAPMLines(const TPowerState& state, TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("APM", "TAPM");
  w.Text("ACPowerStatus", PowerStatusName(state.ACPowerStatus));
  w.Text("BatteryChargeStatus", BatteryStatusName(state.BatteryChargeStatus));
  if (state.BatteryLifePercent <= 100) {
    w.Text("BatteryFullTime", BatteryTimeText(state.BatteryLifeFullTime));
    w.Text("BatteryLifeTime", BatteryTimeText(state.BatteryLifeTime));
  }
}

}  // namespace hxl
