// Pure part of the power collector: the power source and battery states, their display names and
// the report element.
#pragma once

#include <cstdint>
#include <string>

#include "HXL_Common.h"

namespace hxl {

enum TPowerStatus : uint8_t { psUnknown = 0, psOffline = 1, psOnline = 2 };
enum TBatteryStatus : uint8_t { bsUnknown = 0, bsHigh = 1, bsLow = 2, bsCritical = 3, bsCharging = 4, bsNoBattery = 5 };

// What the system states about its power source; the times in seconds.
struct TPowerState {
  uint8_t BatteryLifePercent = 0;     // 0-100, 255 unknown
  uint32_t BatteryLifeFullTime = 0;   // kUnknownBatteryTime when unknown
  uint32_t BatteryLifeTime = 0;       // kUnknownBatteryTime when unknown
  TPowerStatus ACPowerStatus = psUnknown;
  TBatteryStatus BatteryChargeStatus = bsUnknown;
};

constexpr uint32_t kUnknownBatteryTime = 0xFFFFFFFFu;
constexpr uint8_t kUnknownBatteryPercent = 255;

// The line status byte: 0 offline, 1 online, anything else unknown.
TPowerStatus PowerStatusFromLine(uint8_t lineStatus);
// The battery flag byte: a single state (0 or 1 high, 2 low, 4 critical, 8 charging, 128 no
// battery); a combination of flags, or 255, is unknown.
TBatteryStatus BatteryStatusFromFlag(uint8_t flag);

// The state from the system's raw answer: line status, battery flag, percent and both times.
TPowerState PowerStateFromSystem(uint8_t lineStatus, uint8_t batteryFlag, uint8_t percent, uint32_t lifeTime,
                                 uint32_t fullTime);

// Display names ("Unknown", "Offline", ...); empty for a value outside the type.
std::string PowerStatusName(TPowerStatus status);
std::string BatteryStatusName(TBatteryStatus status);

// A battery running time as words ("2 hours, 5 minutes"), or "Unknown" when the system does not
// know it.
std::string BatteryTimeText(uint32_t seconds);

// The APM element (without header and footer).
void WriteAPMLines(const TPowerState& state, TStringList& report);

}  // namespace hxl
