// TAPM: the power source and the battery as the system states them.
#pragma once

#include <cstdint>

#include "HXL_APMData.h"
#include "HXL_Common.h"

namespace hxl {

class TAPM : public TCollector {
 public:
  TAPM();

  // Asks the system for its power status; where it has no answer (no power-status function, or
  // a failing request) everything stays unknown and 0.
  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  uint8_t BatteryLifePercent() const { return state_.BatteryLifePercent; }
  uint32_t BatteryLifeFullTime() const { return state_.BatteryLifeFullTime; }
  uint32_t BatteryLifeTime() const { return state_.BatteryLifeTime; }
  TPowerStatus ACPowerStatus() const { return state_.ACPowerStatus; }
  TBatteryStatus BatteryChargeStatus() const { return state_.BatteryChargeStatus; }
  const TPowerState& State() const { return state_; }

 private:
  TPowerState state_;
};

}  // namespace hxl
