#include "HXL_TimeZoneData.h"

#include "HXL_ReportWriter.h"

namespace hxl {

namespace {

int32_t ReadInt32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

uint16_t ReadUInt16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

TSystemTimeRule ReadRule(const unsigned char* p) {
  TSystemTimeRule r;
  r.Year = ReadUInt16(p);
  r.Month = ReadUInt16(p + 2);
  r.DayOfWeek = ReadUInt16(p + 4);
  r.Day = ReadUInt16(p + 6);
  r.Hour = ReadUInt16(p + 8);
  r.Minute = ReadUInt16(p + 10);
  r.Second = ReadUInt16(p + 12);
  r.Milliseconds = ReadUInt16(p + 14);
  return r;
}

}  // namespace

bool DecodeRegistryTZI(const unsigned char* data, size_t size, TRegistryTZI& tzi) {
  if (!data || size != RegistryTZISize) return false;
  tzi.Bias = ReadInt32(data);
  tzi.StandardBias = ReadInt32(data + 4);
  tzi.DaylightBias = ReadInt32(data + 8);
  tzi.StandardDate = ReadRule(data + 12);
  tzi.DaylightDate = ReadRule(data + 28);
  return true;
}

bool TimeZoneRuleMatches(const TRegistryTZI& tzi, const TTimeZoneRecord& system) {
  return tzi.Bias == system.Bias && tzi.StandardBias == system.StandardBias &&
         tzi.DaylightBias == system.DaylightBias && tzi.StandardDate == system.StandardDate &&
         tzi.DaylightDate == system.DaylightDate;
}

std::string ZoneStandardName(const std::string& keyName, bool hasStdValue, const std::string& stdText) {
  return hasStdValue ? stdText : keyName;
}

bool TimeZoneMatches(const TRegistryTZI& tzi, const std::string& std, const std::string& dlt,
                     const TTimeZoneRecord& system) {
  return TimeZoneRuleMatches(tzi, system) && std == system.StandardName && dlt == system.DaylightName;
}

void ApplyTimeZoneRecord(const TTimeZoneRecord& system, int year, TTimeZoneValues& values) {
  values.Bias = system.Bias;
  values.StandardName = system.StandardName;
  values.DaylightName = system.DaylightName;
  if (system.StandardDate.Month == 0 || system.DaylightDate.Month == 0) return;  // no daylight saving
  TDateTime daylightStart = 0, standardStart = 0;
  if (!TryTransitionDate(system.DaylightDate, year, daylightStart)) return;
  values.DaylightStart = daylightStart;
  if (!TryTransitionDate(system.StandardDate, year, standardStart)) return;
  values.StandardStart = standardStart;
  // Widened: a corrupt record must not overflow the sums.
  const auto clamp = [](int64_t v) {
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
  };
  values.DaylightBias = clamp(static_cast<int64_t>(system.Bias) + system.DaylightBias);
  values.StandardBias = clamp(static_cast<int64_t>(system.Bias) + system.StandardBias);
}

void WriteTimeZoneLines(const TTimeZoneValues& values, const TDateTimeFormats& formats, TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("TimeZone", "TTimeZone");
  w.MultiLineText("TimeZone", values.DisplayName);
  w.MultiLineText("StandardName", DateTimeToText(values.StandardStart, formats));
  w.Integer("StandardBias", values.StandardBias, Unit("min"));
  w.MultiLineText("DaylightName", DateTimeToText(values.DaylightStart, formats));
  w.Integer("DaylightBias", values.DaylightBias, Unit("min"));
}

}  // namespace hxl
