// Date and time routines: durations in words and clock form, calendar arithmetic, transition
// rules and date-time texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "HXL_Common.h"
#include "Qorvex_Datetime.h"

using namespace hxl;

namespace {

TDateTime DateOf(int y, int m, int d) {
  TDateTime date = -1;
  EXPECT_TRUE(TryEncodeDate(y, m, d, date)) << y << "-" << m << "-" << d;
  return date;
}

TEST(FormatSeconds, WordsAndClockForms) {
  enum { R = 1, A = 2, C = 4 };
  const struct {
    int64_t seconds;
    int switches;
    const char* text;
  } cases[] = {
      {93784, R, "1 Day, 2 Hours, 3 Minutes, 4 Seconds."},
      {3600, R, "1 Hour, 0 Minutes, 0 Seconds."},
      {1, R, "1 Second."},
      {0, R, "0 Seconds."},
      {59, 0, "59.00 Seconds."},
      {1, 0, "1.00 Second."},
      {604800, R, "1 Week, 0 Days, 0 Hours, 0 Minutes, 0 Seconds."},
      {90061, R | A | C, "00.00.01 01:01:01"},
      {90061, A | C, "00.00.01 01:01:01"},
      {90061, R | C, "01:01:01"},
      {90061, C, "01:01:01"},
      {2 * 604800 + 3 * 86400 + 5, A | C, "00.00.17 00:00:05"},  // weeks fold into days
      {93784, R | A, "0 Centuries, 0 Years, 0 Months, 0 Weeks, 1 Day, 2 Hours, 3 Minutes, 4 Seconds."},
      {0, A, "0 Centuries, 0 Years, 0 Months, 0 Weeks, 0 Days, 0 Hours, 0 Minutes, 0.00 Seconds."},
      {120, R, "2 Minutes, 0 Seconds."},
      {2, R, "2 Seconds."},
      {2 * 86400 + 60, R, "2 Days, 0 Hours, 1 Minute, 0 Seconds."},
      {2678400 + 31579200, R, "1 Year, 1 Month, 0 Weeks, 0 Days, 0 Hours, 0 Minutes, 0 Seconds."},
      {2 * 3157920000LL + 1, R,
       "2 Centuries, 0 Years, 0 Months, 0 Weeks, 0 Days, 0 Hours, 0 Minutes, 1 Second."},
      {-5, R, "-5 Seconds."},
      {-3600, R | C, "-01:00:00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatSeconds(c.seconds, c.switches & R, c.switches & A, c.switches & C), c.text)
        << c.seconds << " switches " << c.switches;
}

TEST(FormatSeconds, CenturiesAreSixteenBitCounts) {
  // 65536 centuries wrap to 0: only the seconds are left.
  EXPECT_EQ(FormatSeconds(65536LL * 3157920000LL + 7, true, false, false), "7 Seconds.");
}

TEST(FormatSeconds, FractionUsesLocaleSeparator) {
  const char saved = DecimalSeparator;
  DecimalSeparator = ',';
  EXPECT_EQ(FormatSeconds(59, false, false, false), "59,00 Seconds.");
  DecimalSeparator = saved;
}

TEST(FormatSeconds, ExtremesDoNotOverflow) {
  EXPECT_FALSE(FormatSeconds(INT64_MAX, true, false, false).empty());
  EXPECT_EQ(FormatSeconds(INT64_MIN, true, false, false).substr(0, 1), "-");
}

TEST(Calendar, LeapYearsAndMonthLengths) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2004));
  EXPECT_FALSE(IsLeapYear(2003));
  EXPECT_EQ(DaysInMonthOf(DateOf(1900, 2, 10)), 28);
  EXPECT_EQ(DaysInMonthOf(DateOf(2000, 2, 1)), 29);
  EXPECT_EQ(DaysInMonthOf(DateOf(2003, 4, 30)), 30);
  EXPECT_EQ(DaysInMonthOf(DateOf(2003, 12, 31)), 31);
  EXPECT_EQ(DaysInMonthOf(DateOf(1850, 9, 3)), 30);  // before day 0
}

TEST(Calendar, EncodeDecodeRoundTrip) {
  EXPECT_EQ(DateOf(1899, 12, 30), 0);
  EXPECT_EQ(DateOf(2003, 3, 30), 37710);
  EXPECT_EQ(DateOf(1, 1, 1), -693593);
  EXPECT_EQ(DayOfWeek(DateOf(2003, 3, 30)), 1);  // a Sunday
  EXPECT_EQ(DayOfWeek(0), 7);                    // 30 December 1899 was a Saturday
  TDateTime untouched = 5;
  EXPECT_FALSE(TryEncodeDate(2003, 2, 29, untouched));
  EXPECT_FALSE(TryEncodeDate(2003, 13, 1, untouched));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, untouched));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, untouched));
  EXPECT_EQ(untouched, 5);
  for (TDateTime d : {-693593.0, -1.0, 0.0, 36526.0, 37710.0, 2958465.0}) {
    int y, m, dd, hh, mm, ss, ms;
    // Before day 0 the time of day counts away from zero: noon of day -1 is -1.5.
    ASSERT_TRUE(DecodeDateTime(d < 0 ? d - 0.5 : d + 0.5, y, m, dd, hh, mm, ss, ms)) << d;
    TDateTime back = 0;
    ASSERT_TRUE(TryEncodeDate(y, m, dd, back));
    EXPECT_EQ(back, d);
    EXPECT_EQ(hh, 12);
  }
  int y, m, d, hh, mm, ss, ms;
  EXPECT_FALSE(DecodeDateTime(2958466, y, m, d, hh, mm, ss, ms));  // after 9999
  EXPECT_FALSE(DecodeDateTime(NAN, y, m, d, hh, mm, ss, ms));
}

TEST(Calendar, NthWeekdayOfMonth) {
  const struct {
    int y, m, n, w;
    int ey, em, ed;  // 0: no date
  } cases[] = {
      {2003, 3, 5, 1, 2003, 3, 30},   // last Sunday of March
      {2003, 4, 1, 1, 2003, 4, 6},    // first Sunday of April
      {2003, 10, 5, 1, 2003, 10, 26}, // last Sunday of October
      {2003, 3, 2, 7, 2003, 3, 8},    // second Saturday; the 1st is a Saturday
      {2003, 3, 1, 7, 2003, 3, 1},
      {2004, 2, 5, 1, 2004, 2, 29},   // leap day is the last Sunday
      {2003, 11, 4, 5, 2003, 11, 27}, // fourth Thursday
      {2003, 3, 0, 1, 0, 0, 0},
      {2003, 3, 6, 1, 0, 0, 0},
      {2003, 3, 1, 0, 0, 0, 0},
      {2003, 3, 1, 8, 0, 0, 0},
      {2003, 0, 1, 1, 0, 0, 0},
      {2003, 13, 5, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const TDateTime expected = c.ey ? DateOf(c.ey, c.em, c.ed) : 0;
    EXPECT_EQ(NthWeekdayOfMonth(c.y, c.m, c.n, c.w), expected) << c.y << "/" << c.m << " n=" << c.n << " w=" << c.w;
  }
}

TEST(Calendar, TransitionDates) {
  const double twoAM = 2.0 / 24, threeAM = 3.0 / 24;
  TSystemTimeRule none;
  EXPECT_EQ(TransitionDate(none, 2003), 0);  // month 0: no daylight saving
  TDateTime r = 99;
  EXPECT_TRUE(TryTransitionDate(none, 2003, r));
  EXPECT_EQ(r, 0);

  TSystemTimeRule lastSundayMarch{0, 3, 0, 5, 2, 0, 0, 0};
  EXPECT_DOUBLE_EQ(TransitionDate(lastSundayMarch, 2003), DateOf(2003, 3, 30) + twoAM);
  EXPECT_DOUBLE_EQ(TransitionDate(lastSundayMarch, 2004), DateOf(2004, 3, 28) + twoAM);
  TSystemTimeRule lastSundayOctober{0, 10, 0, 5, 3, 0, 0, 0};
  EXPECT_DOUBLE_EQ(TransitionDate(lastSundayOctober, 2003), DateOf(2003, 10, 26) + threeAM);
  TSystemTimeRule firstSundayApril{0, 4, 0, 1, 2, 0, 0, 0};
  EXPECT_DOUBLE_EQ(TransitionDate(firstSundayApril, 2003), DateOf(2003, 4, 6) + twoAM);
  TSystemTimeRule absolute{2005, 4, 3, 7, 1, 30, 0, 0};  // an absolute date ignores the year argument
  EXPECT_DOUBLE_EQ(TransitionDate(absolute, 2003), DateOf(2005, 4, 7) + 1.5 / 24);

  const TSystemTimeRule invalid[] = {
      {0, 3, 0, 6, 2, 0, 0, 0},      // week 6
      {0, 3, 0, 0, 2, 0, 0, 0},      // week 0
      {0, 3, 7, 5, 2, 0, 0, 0},      // day of week 7
      {0, 13, 0, 5, 2, 0, 0, 0},     // month 13
      {0, 3, 0, 5, 24, 0, 0, 0},     // hour 24
      {0, 3, 0, 5, 2, 60, 0, 0},     // minute 60
      {0, 3, 0, 5, 2, 0, 0, 1000},   // milliseconds 1000
      {2003, 2, 0, 30, 2, 0, 0, 0},  // 30 February
  };
  for (const auto& rule : invalid) {
    TDateTime out = 42;
    EXPECT_FALSE(TryTransitionDate(rule, 2003, out)) << rule.Month << "/" << rule.Day;
    EXPECT_EQ(out, 42);
    EXPECT_EQ(TransitionDate(rule, 2003), 0);
  }
}

TEST(DateTimeText, LocalePictures) {
  TDateTimeFormats us;  // M/d/yyyy and h:mm:ss tt
  TDateTimeFormats de;
  de.ShortDate = "dd.MM.yyyy";
  de.LongTime = "HH:mm:ss";
  TDateTimeFormats odd;
  odd.ShortDate = "ddd, d MMM yy 'd''M' gg";
  odd.LongTime = "hh 'h' t";
  const TDateTime springAt2 = DateOf(2003, 3, 30) + 2.0 / 24;
  const TDateTime afternoon = DateOf(2003, 10, 26) + (15 * 3600 + 4 * 60 + 5) / 86400.0;
  EXPECT_EQ(DateTimeToText(0, us), "12/30/1899");  // midnight: no time part
  EXPECT_EQ(DateTimeToText(springAt2, us), "3/30/2003 2:00:00 AM");
  EXPECT_EQ(DateTimeToText(afternoon, us), "10/26/2003 3:04:05 PM");
  EXPECT_EQ(DateTimeToText(springAt2, de), "30.03.2003 02:00:00");
  EXPECT_EQ(DateTimeToText(DateOf(2003, 3, 30), de), "30.03.2003");
  EXPECT_EQ(DateTimeToText(afternoon, odd), "Sun, 26 Oct 03 d'M  03 h P");
  EXPECT_EQ(FormatDatePicture(DateOf(2003, 1, 6), "dddd d MMMM y", us), "Monday 6 January 3");
  EXPECT_EQ(FormatTimePicture(0.5, "h:mm tt", us), "12:00 PM");
  EXPECT_EQ(FormatTimePicture(0, "h:mm tt", us), "12:00 AM");
  EXPECT_EQ(DateTimeToText(1e9, us), "");  // outside the calendar
  EXPECT_EQ(DateTimeToText(NAN, us), "");
}

}  // namespace
