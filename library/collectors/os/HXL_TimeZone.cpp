#include "HXL_TimeZone.h"

#include <windows.h>

#include <vector>

#include "Qorvex_Handles.h"
#include "Qorvex_Registry.h"
#include "Qorvex_Routines.h"
#include "Qorvex_Threads.h"

namespace hxl {

namespace {

TSystemTimeRule RuleOf(const SYSTEMTIME& st) {
  TSystemTimeRule r;
  r.Year = st.wYear;
  r.Month = st.wMonth;
  r.DayOfWeek = st.wDayOfWeek;
  r.Day = st.wDay;
  r.Hour = st.wHour;
  r.Minute = st.wMinute;
  r.Second = st.wSecond;
  r.Milliseconds = st.wMilliseconds;
  return r;
}

// A text value; empty when it is missing or holds data of another type.
std::string ReadTextOrEmpty(HKEY key, const char* name) {
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!QueryValue(key, name, type, data) || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string();
  return RegistryDataToText(REG_SZ, data.data(), data.size(), false);
}

const char* TimeZonesKey() {
  return IsNT ? "\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones"
              : "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Time Zones";
}

// Whether the registry zone `name` matches the system's; its display name when it does. The
// texts are read only of a zone whose rule matches.
bool ZoneMatches(const std::string& name, const TTimeZoneRecord& system, std::string& displayName) {
  RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, std::string(TimeZonesKey()) + "\\" + name);
  if (!key) return false;
  DWORD type = 0;
  std::vector<unsigned char> data;
  TRegistryTZI tzi;
  if (!QueryValue(key.Get(), "TZI", type, data) || !DecodeRegistryTZI(data.data(), data.size(), tzi) ||
      !TimeZoneRuleMatches(tzi, system))
    return false;
  const bool hasStd = RegQueryValueExA(key.Get(), "Std", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  const std::string standardName = ZoneStandardName(name, hasStd, ReadTextOrEmpty(key.Get(), "Std"));
  if (!TimeZoneMatches(tzi, standardName, ReadTextOrEmpty(key.Get(), "Dlt"), system)) return false;
  displayName = ReadTextOrEmpty(key.Get(), "Display");
  return true;
}

// The zone that matched last, in this process. It is asked first, then the zone named after the
// system's standard name (the registry names its zones so where the names are not translated),
// and only then every zone in turn: no two zones have the same rule and texts, so a zone that
// matches is the walk's answer.
TCriticalSection g_lastZoneLock;
std::string g_lastZone;

// The display name of the first registry zone that matches the system's; false when none does.
bool FindDisplayName(const TTimeZoneRecord& system, std::string& displayName) {
  std::string last;
  {
    TLock lock(g_lastZoneLock);
    last = g_lastZone;
  }
  if (!last.empty() && ZoneMatches(last, system, displayName)) return true;
  const std::string& named = system.StandardName;
  if (named != last && !named.empty() && named.find('\\') == std::string::npos &&
      ZoneMatches(named, system, displayName)) {
    TLock lock(g_lastZoneLock);
    g_lastZone = named;
    return true;
  }
  TStringList names;
  {
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(TimeZonesKey())) return false;
    reg.GetKeyNames(names);
  }
  for (const std::string& name : names) {
    if (!ZoneMatches(name, system, displayName)) continue;
    TLock lock(g_lastZoneLock);
    g_lastZone = name;
    return true;
  }
  return false;
}

std::string LocaleText(LCID locale, LCTYPE item, const std::string& fallback) {
  char buf[256];
  const int n = GetLocaleInfoA(locale, item, buf, sizeof buf);
  return n > 0 ? std::string(buf) : fallback;
}

}  // namespace

TDateTimeFormats LocaleDateTimeFormats(uint32_t locale) {
  TDateTimeFormats f;
  f.ShortDate = LocaleText(locale, LOCALE_SSHORTDATE, f.ShortDate);
  f.LongTime = LocaleText(locale, LOCALE_STIMEFORMAT, f.LongTime);
  f.TimeAM = LocaleText(locale, LOCALE_S1159, f.TimeAM);
  f.TimePM = LocaleText(locale, LOCALE_S2359, f.TimePM);
  for (int i = 0; i < 12; ++i) {
    f.ShortMonthNames[i] = LocaleText(locale, LOCALE_SABBREVMONTHNAME1 + i, f.ShortMonthNames[i]);
    f.LongMonthNames[i] = LocaleText(locale, LOCALE_SMONTHNAME1 + i, f.LongMonthNames[i]);
  }
  // The locale counts days from Monday (1) to Sunday (7); the names here start with Sunday.
  for (int i = 0; i < 7; ++i) {
    const int item = (i + 6) % 7;
    f.ShortDayNames[i] = LocaleText(locale, LOCALE_SABBREVDAYNAME1 + item, f.ShortDayNames[i]);
    f.LongDayNames[i] = LocaleText(locale, LOCALE_SDAYNAME1 + item, f.LongDayNames[i]);
  }
  return f;
}

bool QuerySystemTimeZone(TTimeZoneRecord& record) {
  TIME_ZONE_INFORMATION tzi;
  ZeroMemory(&tzi, sizeof tzi);
  if (GetTimeZoneInformation(&tzi) == TIME_ZONE_ID_INVALID) return false;
  record.Bias = tzi.Bias;
  record.StandardName = WideToAnsi(tzi.StandardName, 32);
  record.StandardDate = RuleOf(tzi.StandardDate);
  record.StandardBias = tzi.StandardBias;
  record.DaylightName = WideToAnsi(tzi.DaylightName, 32);
  record.DaylightDate = RuleOf(tzi.DaylightDate);
  record.DaylightBias = tzi.DaylightBias;
  return true;
}

TTimeZone::TTimeZone() { SetExceptionModes(ModeSet(emExceptionStack)); }

void TTimeZone::GetInfo() {
  TTimeZoneRecord system;
  if (!QuerySystemTimeZone(system)) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  GetInfoFrom(system, now.wYear);
}

void TTimeZone::GetInfoFrom(const TTimeZoneRecord& system, int year) {
  std::string displayName;
  if (FindDisplayName(system, displayName)) values_.DisplayName = displayName;
  ApplyTimeZoneRecord(system, year, values_);
}

void TTimeZone::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteTimeZoneLines(values_, LocaleDateTimeFormats(LocaleUserDefault), report);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
