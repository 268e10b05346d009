// TTimeZone: the current time zone, its registry display name and its daylight-saving rules.
//
// Owned, gathered and reported by the operating-system collector. The matching of the registry's
// zones, the transition dates and the report lines are pure (HXL_TimeZoneData); GetInfo only asks
// the system and reads the registry.
#pragma once

#include <cstdint>
#include <string>

#include "HXL_Common.h"
#include "HXL_LocaleData.h"
#include "HXL_TimeZoneData.h"
#include "Qorvex_Datetime.h"

namespace hxl {

// The system's current time-zone information; false when the system cannot say.
bool QuerySystemTimeZone(TTimeZoneRecord& record);
// The date and time pictures and names of a locale, as date-time texts in reports use them.
TDateTimeFormats LocaleDateTimeFormats(uint32_t locale = LocaleUserDefault);

class TTimeZone : public TCollector {
 public:
  TTimeZone();

  // Asks the system for its time-zone information and looks the zone up in the registry.
  void GetInfo();
  // The same with the system's answer and the current year given (tests, other sources).
  void GetInfoFrom(const TTimeZoneRecord& system, int year);
  void Report(TStringList& report, bool Standalone = true) override;

  // Published properties.
  int32_t StandardBias() const { return values_.StandardBias; }
  int32_t DaylightBias() const { return values_.DaylightBias; }
  int32_t Bias() const { return values_.Bias; }
  const std::string& DisplayName() const { return values_.DisplayName; }
  const std::string& StandardName() const { return values_.StandardName; }
  TDateTime DaylightStart() const { return values_.DaylightStart; }
  TDateTime StandardStart() const { return values_.StandardStart; }
  const std::string& DaylightName() const { return values_.DaylightName; }

  const TTimeZoneValues& Values() const { return values_; }

 private:
  TTimeZoneValues values_;
};

}  // namespace hxl
