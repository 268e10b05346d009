// Pure part of the time-zone collector: the system's time-zone record, the registry's "TZI"
// record, the match between them, the derived values and the report lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "HXL_Common.h"
#include "Qorvex_Datetime.h"

namespace hxl {

// What the system answers about its time zone (names already in the ANSI code page).
struct TTimeZoneRecord {
  int32_t Bias = 0;
  std::string StandardName;
  TSystemTimeRule StandardDate;
  int32_t StandardBias = 0;
  std::string DaylightName;
  TSystemTimeRule DaylightDate;
  int32_t DaylightBias = 0;
};

// The binary "TZI" value of a registry time zone: exactly 44 bytes.
struct TRegistryTZI {
  int32_t Bias = 0;
  int32_t StandardBias = 0;
  int32_t DaylightBias = 0;
  TSystemTimeRule StandardDate;
  TSystemTimeRule DaylightDate;
};
constexpr size_t RegistryTZISize = 44;

// Decodes a "TZI" value; false (record untouched) unless it has exactly 44 bytes.
bool DecodeRegistryTZI(const unsigned char* data, size_t size, TRegistryTZI& tzi);
// A registry zone's record (biases and transition rules) equals the system's: the part of a match
// that needs no texts, so that a walk reads the texts only of zones that pass it.
bool TimeZoneRuleMatches(const TRegistryTZI& tzi, const TTimeZoneRecord& system);
// The standard name a registry zone states: its "Std" text; NT 4.0 keeps no "Std" value, its zone
// keys are named after the standard name. A "Std" value of another type states no name.
std::string ZoneStandardName(const std::string& keyName, bool hasStdValue, const std::string& stdText);
// A registry zone matches when its record and its "Std" and "Dlt" texts equal the system's.
bool TimeZoneMatches(const TRegistryTZI& tzi, const std::string& std, const std::string& dlt,
                     const TTimeZoneRecord& system);

// The collector's values.
struct TTimeZoneValues {
  int32_t StandardBias = 0;
  int32_t DaylightBias = 0;
  int32_t Bias = 0;
  std::string DisplayName;
  std::string StandardName;
  TDateTime DaylightStart = 0;
  TDateTime StandardStart = 0;
  std::string DaylightName;
};

// Takes the bias and names from the system's record and, when both rules name a month, the
// transition dates of `year` and the two total biases. A zone without daylight saving, or a
// rule that gives no valid date, leaves the dates and total biases as they were.
void ApplyTimeZoneRecord(const TTimeZoneRecord& system, int year, TTimeZoneValues& values);

// The TimeZone element; dates as text in the given locale formats.
void WriteTimeZoneLines(const TTimeZoneValues& values, const TDateTimeFormats& formats, TStringList& report);

}  // namespace hxl
