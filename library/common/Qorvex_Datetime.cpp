#include "Qorvex_Datetime.h"

#include <cmath>

#include "HXL_Common.h"

namespace hxl {

namespace {

// Days from 1 January 0001 (day 1) to 30 December 1899 (day 0 of a date-time).
constexpr int64_t DateDelta = 693594;
constexpr int64_t MSecsPerDay = 86400000;

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Day number counted from 1 January 0001 = 1.
bool DecodeDayNumber(int64_t days, int& year, int& month, int& day) {
  if (days < 1 || days > 3652059) return false;  // 1 January 0001 .. 31 December 9999
  int64_t d = days - 1;
  int y = 1;
  const int64_t d400 = 146097, d100 = 36524, d4 = 1461;
  y += static_cast<int>(d / d400) * 400;
  d %= d400;
  int64_t c = d / d100;
  if (c == 4) c = 3;  // last day of a 400-year cycle
  y += static_cast<int>(c) * 100;
  d -= c * d100;
  y += static_cast<int>(d / d4) * 4;
  d %= d4;
  int64_t i = d / 365;
  if (i == 4) i = 3;  // last day of a leap year
  y += static_cast<int>(i);
  d -= i * 365;
  int m = 1;
  while (d >= DaysInMonth(y, m)) {
    d -= DaysInMonth(y, m);
    ++m;
  }
  year = y;
  month = m;
  day = static_cast<int>(d) + 1;
  return true;
}

// The date part and the milliseconds of the day, as the form library splits a date-time: the
// date is the integral part, the time the magnitude of the fraction.
bool SplitDateTime(TDateTime value, int64_t& days, int64_t& msecs) {
  if (!std::isfinite(value) || std::fabs(value) > 3e6) return false;
  const double whole = std::trunc(value);
  days = static_cast<int64_t>(whole) + DateDelta;
  msecs = static_cast<int64_t>(std::llround(std::fabs(value - whole) * MSecsPerDay));
  if (msecs >= MSecsPerDay) msecs = MSecsPerDay - 1;
  return true;
}

std::string PluralWord(unsigned count, const char* singular, const char* plural) {
  return count == 1 ? singular : plural;
}

}  // namespace

bool operator==(const TSystemTimeRule& a, const TSystemTimeRule& b) {
  return a.Year == b.Year && a.Month == b.Month && a.DayOfWeek == b.DayOfWeek && a.Day == b.Day &&
         a.Hour == b.Hour && a.Minute == b.Minute && a.Second == b.Second && a.Milliseconds == b.Milliseconds;
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonthOf(TDateTime date) {
  int y, m, d, hh, mm, ss, ms;
  if (!DecodeDateTime(date, y, m, d, hh, mm, ss, ms)) return 31;
  return DaysInMonth(y, m);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  int64_t dayOfYear = day;
  for (int m = 1; m < month; ++m) dayOfYear += DaysInMonth(year, m);
  const int64_t i = year - 1;
  date = static_cast<double>(i * 365 + i / 4 - i / 100 + i / 400 + dayOfYear - DateDelta);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int milliseconds, TDateTime& time) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || milliseconds < 0 ||
      milliseconds > 999)
    return false;
  time = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + milliseconds) / MSecsPerDay;
  return true;
}

bool DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& milliseconds) {
  int64_t days = 0, msecs = 0;
  int y, m, d;
  if (!SplitDateTime(value, days, msecs) || !DecodeDayNumber(days, y, m, d)) return false;
  year = y;
  month = m;
  day = d;
  hour = static_cast<int>(msecs / 3600000);
  minute = static_cast<int>(msecs / 60000 % 60);
  second = static_cast<int>(msecs / 1000 % 60);
  milliseconds = static_cast<int>(msecs % 1000);
  return true;
}

int DayOfWeek(TDateTime date) {
  int64_t days = static_cast<int64_t>(std::trunc(date)) + DateDelta;
  int r = static_cast<int>(days % 7);
  if (r < 0) r += 7;
  return r + 1;
}

TDateTime NthWeekdayOfMonth(int year, int month, int n, int weekday) {
  if (weekday < 1 || weekday > 7) return 0;
  TDateTime first = 0, result = 0;
  if (!TryEncodeDate(year, month, 1, first)) return 0;
  if (n >= 1 && n <= 4) {
    const int d = DayOfWeek(first);
    int day = weekday - d + 1 + 7 * (n - 1);
    if (weekday < d) day += 7;
    return TryEncodeDate(year, month, day, result) ? result : 0;
  }
  if (n == 5) {
    const int last = DaysInMonth(year, month);
    TDateTime lastDate = 0;
    TryEncodeDate(year, month, last, lastDate);
    const int d = DayOfWeek(lastDate);
    const int day = weekday <= d ? last - (d - weekday) : last - (d - weekday) - 7;
    return TryEncodeDate(year, month, day, result) ? result : 0;
  }
  return 0;
}

bool TryTransitionDate(const TSystemTimeRule& rule, int year, TDateTime& result) {
  if (rule.Month == 0) {
    result = 0;
    return true;
  }
  TDateTime date = 0, time = 0;
  if (!TryEncodeTime(rule.Hour, rule.Minute, rule.Second, rule.Milliseconds, time)) return false;
  if (rule.Year != 0) {
    if (!TryEncodeDate(rule.Year, rule.Month, rule.Day, date)) return false;
  } else {
    date = NthWeekdayOfMonth(year, rule.Month, rule.Day, rule.DayOfWeek + 1);
    if (date == 0) return false;
  }
  // Dates before 1899 are negative: the time of day counts away from zero.
  result = date < 0 ? date - time : date + time;
  return true;
}

TDateTime TransitionDate(const TSystemTimeRule& rule, int year) {
  TDateTime result = 0;
  return TryTransitionDate(rule, year, result) ? result : 0;
}

// ---------------------------------------------------------------------------------------------
std::string FormatSeconds(int64_t seconds, bool RoundSeconds, bool ShowAll, bool ClockForm) {
  // A negative duration is written as its magnitude behind a minus sign.
  if (seconds < 0) {
    const uint64_t magnitude = 0 - static_cast<uint64_t>(seconds);
    if (magnitude > static_cast<uint64_t>(INT64_MAX)) return "-" + FormatSeconds(INT64_MAX, RoundSeconds, ShowAll, ClockForm);
    return "-" + FormatSeconds(static_cast<int64_t>(magnitude), RoundSeconds, ShowAll, ClockForm);
  }
  static const int64_t kUnitSeconds[7] = {3157920000LL, 31579200LL, 2678400LL, 604800LL, 86400LL, 3600LL, 60LL};
  static const char* const kSingular[7] = {" Century, ", " Year, ", " Month, ", " Week, ",
                                           " Day, ",     " Hour, ", " Minute, "};
  static const char* const kPlural[7] = {" Centuries, ", " Years, ", " Months, ", " Weeks, ",
                                         " Days, ",      " Hours, ", " Minutes, "};
  uint16_t count[7];
  int64_t rest = seconds;
  for (int i = 0; i < 7; ++i) {
    count[i] = static_cast<uint16_t>(rest / kUnitSeconds[i]);
    rest %= kUnitSeconds[i];
  }
  const double secs = static_cast<double>(rest);
  const unsigned wholeSecs = static_cast<unsigned>(std::llround(secs));
  enum { kCenturies, kYears, kMonths, kWeeks, kDays, kHours, kMinutes };

  if (ShowAll && ClockForm)
    return Format("%2.2d.%2.2d.%2.2d %2.2d:%2.2d:%2.2d", count[kYears], count[kMonths],
                  count[kDays] + 7 * count[kWeeks], count[kHours], count[kMinutes], wholeSecs);
  if (ClockForm) return Format("%2.2d:%2.2d:%2.2d", count[kHours], count[kMinutes], wholeSecs);

  const std::string secondsText =
      Format(RoundSeconds ? "%.0f" : "%.2f", secs) + (secs == 1.0 ? " Second." : " Seconds.");
  int start = 7;  // first unit printed
  if (ShowAll) {
    start = 0;
  } else {
    for (int i = 0; i < 7; ++i)
      if (count[i] != 0) {
        start = i;
        break;
      }
  }
  std::string out;
  for (int i = start; i < 7; ++i) out += Format("%d", count[i]) + PluralWord(count[i], kSingular[i], kPlural[i]);
  return out + secondsText;
}

// ---------------------------------------------------------------------------------------------
namespace {

// Length of the run of `c` starting at `i`.
size_t RunLength(const std::string& s, size_t i) {
  size_t n = 1;
  while (i + n < s.size() && s[i + n] == s[i]) ++n;
  return n;
}

// Copies a quoted literal starting at the quote in s[i]; returns the index after it. Two quotes
// in a row inside the literal stand for one.
size_t CopyQuoted(const std::string& s, size_t i, std::string& out) {
  ++i;
  while (i < s.size()) {
    if (s[i] == '\'') {
      if (i + 1 < s.size() && s[i + 1] == '\'') {
        out += '\'';
        i += 2;
        continue;
      }
      return i + 1;
    }
    out += s[i++];
  }
  return i;
}

std::string Padded(int value, int digits) { return Format(digits == 2 ? "%2.2d" : digits == 4 ? "%4.4d" : "%d", value); }

}  // namespace

std::string FormatDatePicture(TDateTime value, const std::string& picture, const TDateTimeFormats& names) {
  int y, m, d, hh, mm, ss, ms;
  if (!DecodeDateTime(value, y, m, d, hh, mm, ss, ms)) return std::string();
  const int dow = DayOfWeek(value) - 1;
  std::string out;
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {
      i = CopyQuoted(picture, i, out);
      continue;
    }
    const size_t n = RunLength(picture, i);
    switch (c) {
      case 'd':
        out += n == 1 ? Padded(d, 1) : n == 2 ? Padded(d, 2) : n == 3 ? names.ShortDayNames[dow] : names.LongDayNames[dow];
        break;
      case 'M':
        out += n == 1 ? Padded(m, 1) : n == 2 ? Padded(m, 2) : n == 3 ? names.ShortMonthNames[m - 1]
                                                                       : names.LongMonthNames[m - 1];
        break;
      case 'y':
        out += n == 1 ? Padded(y % 100, 1) : n == 2 ? Padded(y % 100, 2) : Padded(y, 4);
        break;
      case 'g':
        break;  // era names are not written for the Gregorian calendar
      default:
        out.append(n, c);
        break;
    }
    i += n;
  }
  return out;
}

std::string FormatTimePicture(TDateTime value, const std::string& picture, const TDateTimeFormats& names) {
  int y, m, d, hh, mm, ss, ms;
  if (!DecodeDateTime(value, y, m, d, hh, mm, ss, ms)) return std::string();
  const std::string& marker = hh < 12 ? names.TimeAM : names.TimePM;
  const int hour12 = hh % 12 == 0 ? 12 : hh % 12;
  std::string out;
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {
      i = CopyQuoted(picture, i, out);
      continue;
    }
    const size_t n = RunLength(picture, i);
    const int digits = n >= 2 ? 2 : 1;
    switch (c) {
      case 'h':
        out += Padded(hour12, digits);
        break;
      case 'H':
        out += Padded(hh, digits);
        break;
      case 'm':
        out += Padded(mm, digits);
        break;
      case 's':
        out += Padded(ss, digits);
        break;
      case 't':
        out += n == 1 ? marker.substr(0, marker.empty() ? 0 : 1) : marker;
        break;
      default:
        out.append(n, c);
        break;
    }
    i += n;
  }
  return out;
}

std::string DateTimeToText(TDateTime value, const TDateTimeFormats& formats) {
  int64_t days = 0, msecs = 0;
  int y, m, d;
  if (!SplitDateTime(value, days, msecs) || !DecodeDayNumber(days, y, m, d)) return std::string();
  std::string out = FormatDatePicture(value, formats.ShortDate, formats);
  if (msecs != 0) out += " " + FormatTimePicture(value, formats.LongTime, formats);
  return out;
}

}  // namespace hxl
