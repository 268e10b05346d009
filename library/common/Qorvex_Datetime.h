// Date and time routines shared by the collectors: the duration formatter for uptimes, battery
// and process times, the date arithmetic behind time-zone transition rules, and the text form
// of a date-time in the locale's short date and long time formats.
//
// Pure code: no system calls, no state. A date is a day count since 30 December 1899 held in a
// double; the time of day is the fraction.
#pragma once

#include <cstdint>
#include <string>

namespace hxl {

using TDateTime = double;

// A system-time record as the time-zone information carries it (SYSTEMTIME's layout).
struct TSystemTimeRule {
  uint16_t Year = 0;
  uint16_t Month = 0;
  uint16_t DayOfWeek = 0;  // 0 = Sunday
  uint16_t Day = 0;        // in the day-in-month form: the week number 1-5 (5 = last)
  uint16_t Hour = 0;
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint16_t Milliseconds = 0;
};
bool operator==(const TSystemTimeRule& a, const TSystemTimeRule& b);
inline bool operator!=(const TSystemTimeRule& a, const TSystemTimeRule& b) { return !(a == b); }

bool IsLeapYear(int year);
// 28, 29, 30 or 31: the length of the month the date lies in.
int DaysInMonthOf(TDateTime date);

// Valid year 1-9999, month 1-12, day within the month; false leaves `date` untouched.
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
// Valid hour 0-23, minute and second 0-59, milliseconds 0-999; false leaves `time` untouched.
bool TryEncodeTime(int hour, int minute, int second, int milliseconds, TDateTime& time);
// Splits a date-time (days from 1 January 0001 to 31 December 9999); false for values outside.
bool DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& milliseconds);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime date);

// The n-th (1-4) or last (5) weekday w (1 = Sunday ... 7 = Saturday) of a month; 0 for any other
// n, and for a year, month or weekday outside their ranges.
TDateTime NthWeekdayOfMonth(int year, int month, int n, int weekday);

// The date-time a transition rule gives in `year`: 0 when the rule's month is 0 (no transition);
// an absolute date when the rule's year is set; otherwise the rule's week-in-month date plus its
// time of day. False (result untouched) when the rule does not describe a valid date or time.
bool TryTransitionDate(const TSystemTimeRule& rule, int year, TDateTime& result);
// The same, 0 when the rule is invalid.
TDateTime TransitionDate(const TSystemTimeRule& rule, int year);

// A duration in words ("1 Day, 2 Hours, 3 Minutes, 4 Seconds.") or in clock form ("01:02:03",
// with ShowAll "YY.MM.DD hh:mm:ss"). RoundSeconds prints whole seconds, else two decimals.
std::string FormatSeconds(int64_t seconds, bool RoundSeconds, bool ShowAll, bool ClockForm);

// The locale's names and pictures that a date-time text needs.
struct TDateTimeFormats {
  std::string ShortDate = "M/d/yyyy";     // date picture (d, M, y, g and quoted text)
  std::string LongTime = "h:mm:ss tt";    // time picture (h, H, m, s, t and quoted text)
  std::string TimeAM = "AM", TimePM = "PM";
  std::string ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
  std::string ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::string LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
};

// A date by a locale date picture and a time by a locale time picture.
std::string FormatDatePicture(TDateTime value, const std::string& picture, const TDateTimeFormats& names);
std::string FormatTimePicture(TDateTime value, const std::string& picture, const TDateTimeFormats& names);
// The date in the short date format, then a blank and the time in the long time format; the
// time is left out when the value is exactly midnight. Empty for a value outside the calendar.
std::string DateTimeToText(TDateTime value, const TDateTimeFormats& formats);

}  // namespace hxl
