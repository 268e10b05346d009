// The time-zone and locale collectors under Wine: what they gather against what Wine answers
// itself, date-time texts against Wine's own date and time formatting, and, with fixture values
// in the prefix's registry, the registry's zones (with and without daylight saving, wrongly
// typed values) and a non-numeric enumerated locale item through the real library.
//
// Tests that write the registry or need a broken locale run only when their environment
// variable is set: tests/wine/regional.sh runs them in a prefix of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "HXLC_Intf.h"
#include "HXL_Boundary.h"
#include "HXL_LocaleInfo.h"
#include "HXL_TimeZone.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"
#include "WinTestMain.h"
#include "pugixml.hpp"

using namespace hxl;

namespace {

bool EnvSet(const char* name) { return std::getenv(name) != nullptr; }

#define REQUIRE_ENV(name)                                                                  \
  do {                                                                                     \
    if (!EnvSet(name)) GTEST_SKIP() << "needs " name ": run by tests/wine/regional.sh"; \
  } while (0)

std::string DataValue(const pugi::xml_node& element, const char* name) {
  return element.find_child_by_attribute("data", "name", name).text().get();
}

// Parses a standalone report and returns the named element.
pugi::xml_node ParsedElement(const TStringList& report, pugi::xml_document& doc, const char* element) {
  std::string error;
  EXPECT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error << "\n" << report.Text();
  return doc.child("classes").child(element);
}

std::string LocaleItem(LCTYPE item) {
  char buf[255];
  const int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, item, buf, sizeof buf);
  return n > 0 ? std::string(buf) : std::string();
}

SYSTEMTIME SystemTimeOf(TDateTime value) {
  int y, m, d, hh, mm, ss, ms;
  SYSTEMTIME st = {};
  EXPECT_TRUE(DecodeDateTime(value, y, m, d, hh, mm, ss, ms));
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  st.wDayOfWeek = static_cast<WORD>(DayOfWeek(value) - 1);
  st.wHour = static_cast<WORD>(hh);
  st.wMinute = static_cast<WORD>(mm);
  st.wSecond = static_cast<WORD>(ss);
  return st;
}

// ---------------------------------------------------------------------------------------------
TEST(TimeZoneCollector, MatchesWhatWineAnswers) {
  TIME_ZONE_INFORMATION tzi = {};
  ASSERT_NE(GetTimeZoneInformation(&tzi), TIME_ZONE_ID_INVALID);
  TTimeZone zone;
  zone.GetInfo();
  char name[64] = {0};
  WideCharToMultiByte(CP_ACP, 0, tzi.StandardName, -1, name, sizeof name, nullptr, nullptr);
  EXPECT_EQ(zone.StandardName(), name);
  WideCharToMultiByte(CP_ACP, 0, tzi.DaylightName, -1, name, sizeof name, nullptr, nullptr);
  EXPECT_EQ(zone.DaylightName(), name);
  EXPECT_EQ(zone.Bias(), tzi.Bias);
  SYSTEMTIME now;
  GetLocalTime(&now);
  if (tzi.StandardDate.wMonth != 0 && tzi.DaylightDate.wMonth != 0) {
    TSystemTimeRule daylight{tzi.DaylightDate.wYear, tzi.DaylightDate.wMonth, tzi.DaylightDate.wDayOfWeek,
                             tzi.DaylightDate.wDay,  tzi.DaylightDate.wHour,  tzi.DaylightDate.wMinute,
                             tzi.DaylightDate.wSecond, tzi.DaylightDate.wMilliseconds};
    EXPECT_DOUBLE_EQ(zone.DaylightStart(), TransitionDate(daylight, now.wYear));
    EXPECT_NE(zone.StandardStart(), 0);
    EXPECT_EQ(zone.DaylightBias(), tzi.Bias + tzi.DaylightBias);
    EXPECT_EQ(zone.StandardBias(), tzi.Bias + tzi.StandardBias);
  } else {
    EXPECT_EQ(zone.DaylightStart(), 0);
    EXPECT_EQ(zone.StandardStart(), 0);
    EXPECT_EQ(zone.DaylightBias(), 0);
    EXPECT_EQ(zone.StandardBias(), 0);
  }
  // The registry's zones are named after their standard names: the zone found is that one.
  {
    RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\") +
                                                     zone.StandardName());
    DWORD type = 0;
    std::vector<unsigned char> data;
    if (key && QueryValue(key.Get(), "Display", type, data) && type == REG_SZ) {
      EXPECT_EQ(zone.DisplayName(), std::string(reinterpret_cast<const char*>(data.data())));
    }
  }
  // tests/wine/regional.sh runs this under several host time zones and names the expected zone.
  const char* display = std::getenv("HXL_EXPECT_TZ_DISPLAY");
  if (display && *display) {
    EXPECT_EQ(zone.DisplayName(), display);
  }
  if (const char* dst = std::getenv("HXL_EXPECT_TZ_DST")) {
    EXPECT_EQ(zone.DaylightStart() != 0, dst[0] == '1');
  }

  TStringList report;
  zone.Report(report, true);
  pugi::xml_document doc;
  const pugi::xml_node e = ParsedElement(report, doc, "TimeZone");
  ASSERT_TRUE(e);
  EXPECT_STREQ(e.attribute("classname").value(), "TTimeZone");
  EXPECT_EQ(DataValue(e, "TimeZone"), zone.DisplayName());
  const TDateTimeFormats formats = LocaleDateTimeFormats();
  EXPECT_EQ(DataValue(e, "StandardName"), DateTimeToText(zone.StandardStart(), formats));
  EXPECT_EQ(DataValue(e, "DaylightName"), DateTimeToText(zone.DaylightStart(), formats));
  EXPECT_EQ(e.find_child_by_attribute("data", "name", "StandardBias").text().as_int(), zone.StandardBias());
  EXPECT_STREQ(e.find_child_by_attribute("data", "name", "DaylightBias").attribute("unit").value(), "min");
}

TEST(DateTimeText, AgreesWithWinesOwnFormatting) {
  const TDateTimeFormats f = LocaleDateTimeFormats();
  const TDateTime samples[] = {37710 + 2.0 / 24, 37920 + (15 * 3600 + 4 * 60 + 5) / 86400.0, 36526.5, 44000.999};
  for (TDateTime value : samples) {
    const SYSTEMTIME st = SystemTimeOf(value);
    char date[128] = {0}, time[128] = {0};
    ASSERT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, sizeof date), 0);
    ASSERT_GT(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, sizeof time), 0);
    EXPECT_EQ(FormatDatePicture(value, f.ShortDate, f), date) << value;
    EXPECT_EQ(FormatTimePicture(value, f.LongTime, f), time) << value;
    EXPECT_EQ(DateTimeToText(value, f), std::string(date) + " " + time);
    // Other pictures through the same names.
    for (const char* picture : {"dddd, MMMM dd, yyyy", "ddd d MMM yy", "yyyy-MM-dd"}) {
      ASSERT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, picture, date, sizeof date), 0);
      EXPECT_EQ(FormatDatePicture(value, picture, f), date) << picture;
    }
    for (const char* picture : {"HH:mm:ss", "h 'o''clock' t", "hh:mm tt"}) {
      ASSERT_GT(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, picture, time, sizeof time), 0);
      EXPECT_EQ(FormatTimePicture(value, picture, f), time) << picture;
    }
  }
}

TEST(LocaleInfoCollector, MatchesWhatWineAnswers) {
  TLocaleInfo locale;
  locale.GetInfo();
  EXPECT_EQ(locale.FullLocalizeLanguage(), LocaleItem(LOCALE_SLANGUAGE));
  EXPECT_EQ(locale.FullLanguageEnglishName(), LocaleItem(LOCALE_SENGLANGUAGE));
  EXPECT_EQ(locale.AbbreviateLanguageName(), LocaleItem(LOCALE_SABBREVLANGNAME));
  EXPECT_EQ(locale.CountryCode(), LocaleItem(LOCALE_ICOUNTRY));
  EXPECT_EQ(locale.FullCountryCode(), LocaleItem(LOCALE_SCOUNTRY));
  EXPECT_EQ(locale.AbbreviateCountryCode(), LocaleItem(LOCALE_SABBREVCTRYNAME));
  EXPECT_EQ(locale.ListSeparator(), LocaleItem(LOCALE_SLIST));
  EXPECT_EQ(locale.DecimalSeparator(), LocaleItem(LOCALE_SDECIMAL));
  EXPECT_EQ(locale.NumberOfDecimalDigits(), LocaleItem(LOCALE_IDIGITS));
  EXPECT_EQ(locale.LocalMonetarySymbol(), LocaleItem(LOCALE_SCURRENCY));
  EXPECT_EQ(locale.InternationalMonetarySymbol(), LocaleItem(LOCALE_SINTLSYMBOL));
  EXPECT_EQ(locale.CurrencyDecimalSeparator(), LocaleItem(LOCALE_SMONDECIMALSEP));
  EXPECT_EQ(locale.CurrencyThousandSeparator(), LocaleItem(LOCALE_SMONTHOUSANDSEP));
  EXPECT_EQ(locale.DecimalThousandSeparator(), LocaleItem(LOCALE_STHOUSAND));
  EXPECT_EQ(locale.CurrencyDecimalDigits(), LocaleItem(LOCALE_ICURRDIGITS));
  EXPECT_EQ(locale.NegativeCurrencyMode(),
            NegativeCurrencyPattern(LocaleItem(LOCALE_INEGCURR)[0] - '0', LocaleItem(LOCALE_SCURRENCY)));
  EXPECT_EQ(locale.DateSeparator(), LocaleItem(LOCALE_SDATE));
  EXPECT_EQ(locale.TimeSeparator(), LocaleItem(LOCALE_STIME));
  EXPECT_EQ(locale.TimeFormat(), LocaleItem(LOCALE_STIMEFORMAT));
  EXPECT_EQ(locale.ShortDateFormat(), LocaleItem(LOCALE_SSHORTDATE));
  EXPECT_EQ(static_cast<int>(locale.MeasurementSystem()), LocaleItem(LOCALE_IMEASURE)[0] - '0');
  EXPECT_EQ(static_cast<int>(locale.PositiveCurrencyMode()), LocaleItem(LOCALE_ICURRENCY)[0] - '0');
  EXPECT_EQ(static_cast<int>(locale.ShortDateOrder()), LocaleItem(LOCALE_IDATE)[0] - '0');
  EXPECT_EQ(static_cast<int>(locale.LongDateOrder()), LocaleItem(LOCALE_ILDATE)[0] - '0');
  EXPECT_EQ(static_cast<int>(locale.TimeFormatSpecifier()), LocaleItem(LOCALE_ITIME)[0] - '0');
  EXPECT_EQ(static_cast<int>(locale.YearFormat()), LocaleItem(LOCALE_ICENTURY)[0] - '0');
  if (const char* expected = std::getenv("HXL_EXPECT_CURRENCY")) {
    EXPECT_EQ(locale.LocalMonetarySymbol(), expected);
  }
  if (const char* expected = std::getenv("HXL_EXPECT_LIST_SEPARATOR")) {
    EXPECT_EQ(locale.ListSeparator(), expected);
  }

  TStringList report;
  locale.Report(report, true);
  pugi::xml_document doc;
  const pugi::xml_node e = ParsedElement(report, doc, "LocaleInfo");
  ASSERT_TRUE(e);
  EXPECT_STREQ(e.attribute("classname").value(), "TLocaleInfo");
  EXPECT_EQ(DataValue(e, "FullEnglishLanguageName"), locale.FullLanguageEnglishName());
  EXPECT_EQ(DataValue(e, "LocalMonetarySymbol"), locale.LocalMonetarySymbol());
  EXPECT_EQ(DataValue(e, "ListSeparator"), locale.ListSeparator());
  EXPECT_EQ(DataValue(e, "ShortDateFormat"), locale.ShortDateFormat());
  EXPECT_EQ(DataValue(e, "NegativeCurrencyMode"), locale.NegativeCurrencyMode());
  EXPECT_EQ(DataValue(e, "MeasurementSystem"), MeasureSystemText(locale.MeasurementSystem()));
}

TEST(LocaleInfoCollector, OtherLocalesByIdentifier) {
  const struct {
    uint32_t lcid;
    const char* english;
    const char* country;
    TMeasureSystem measure;
    TDateOrder order;
    TTimeFormat time;
  } cases[] = {
      {0x0409, "English", "USA", TMeasureSystem::US, TDateOrder::MDY, TTimeFormat::H12},
      {0x0407, "German", "DEU", TMeasureSystem::Metric, TDateOrder::DMY, TTimeFormat::H24},
      {0x0411, "Japanese", "JPN", TMeasureSystem::Metric, TDateOrder::YMD, TTimeFormat::H24},
  };
  for (const auto& c : cases) {
    TLocaleInfo locale;
    locale.GetInfo(c.lcid);
    EXPECT_EQ(locale.FullLanguageEnglishName(), c.english) << c.lcid;
    EXPECT_EQ(locale.AbbreviateCountryCode(), c.country) << c.lcid;
    EXPECT_EQ(locale.MeasurementSystem(), c.measure) << c.lcid;
    EXPECT_EQ(locale.ShortDateOrder(), c.order) << c.lcid;
    EXPECT_EQ(locale.TimeFormatSpecifier(), c.time) << c.lcid;
    TStringList report;
    locale.Report(report, true);
    pugi::xml_document doc;
    EXPECT_TRUE(ParsedElement(report, doc, "LocaleInfo")) << c.lcid;
  }
}

// ---------------------------------------------------------------------------------------------
// Registry fixtures: time zones written under the zone key for the length of a test.
const char kNTZones[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";
const char k9xZones[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Time Zones";

class ZoneFixture {
 public:
  ZoneFixture(const char* root, const std::string& name) : path_(std::string(root) + "\\" + name) {
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.Put(), nullptr);
  }
  ~ZoneFixture() {
    key_.Reset();
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, path_.c_str());
  }
  ZoneFixture& Binary(const char* name, const std::vector<unsigned char>& data) {
    RegSetValueExA(key_.Get(), name, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
    return *this;
  }
  ZoneFixture& Text(const char* name, const std::string& text) {
    RegSetValueExA(key_.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    return *this;
  }
  ZoneFixture& Number(const char* name, DWORD value) {
    RegSetValueExA(key_.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    return *this;
  }
  bool Valid() const { return key_.Valid(); }

 private:
  std::string path_;
  RegKey key_;
};

std::vector<unsigned char> TZIOf(const TTimeZoneRecord& r) {
  std::vector<unsigned char> b(44);
  auto put32 = [&b](size_t at, int32_t v) { memcpy(&b[at], &v, 4); };
  auto putRule = [&b](size_t at, const TSystemTimeRule& rule) {
    const uint16_t f[8] = {rule.Year, rule.Month, rule.DayOfWeek, rule.Day,
                           rule.Hour, rule.Minute, rule.Second,   rule.Milliseconds};
    memcpy(&b[at], f, 16);
  };
  put32(0, r.Bias);
  put32(4, r.StandardBias);
  put32(8, r.DaylightBias);
  putRule(12, r.StandardDate);
  putRule(28, r.DaylightDate);
  return b;
}

// Zones no real registry holds.
TTimeZoneRecord FixtureDaylightZone() {
  TTimeZoneRecord r;
  r.Bias = -75;
  r.StandardName = "Hexlume Standard Time";
  r.StandardDate = {0, 10, 0, 5, 3, 0, 0, 0};
  r.DaylightName = "Hexlume Daylight Time";
  r.DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0};
  r.DaylightBias = -60;
  return r;
}
TTimeZoneRecord FixturePlainZone() {
  TTimeZoneRecord r;
  r.Bias = -345;
  r.StandardName = "Hexlume Plain Standard Time";
  r.DaylightName = "Hexlume Plain Daylight Time";
  return r;
}

TEST(TimeZoneFixtures, DaylightSavingZoneFromTheRegistry) {
  REQUIRE_ENV("HXL_REGIONAL_FIXTURES");
  const TTimeZoneRecord r = FixtureDaylightZone();
  ZoneFixture z(kNTZones, "Hexlume Test Daylight");
  ASSERT_TRUE(z.Valid());
  z.Binary("TZI", TZIOf(r)).Text("Std", r.StandardName).Text("Dlt", r.DaylightName).Text("Display", "(UTC+01:15) Hexlume & <Co>");
  TTimeZone zone;
  zone.GetInfoFrom(r, 2003);
  EXPECT_EQ(zone.DisplayName(), "(UTC+01:15) Hexlume & <Co>");
  EXPECT_EQ(zone.Bias(), -75);
  EXPECT_EQ(zone.DaylightBias(), -135);
  EXPECT_EQ(zone.StandardBias(), -75);
  EXPECT_DOUBLE_EQ(zone.DaylightStart(), 37710 + 2.0 / 24);  // 30 March 2003, 02:00
  EXPECT_DOUBLE_EQ(zone.StandardStart(), 37920 + 3.0 / 24);  // 26 October 2003, 03:00
  TStringList report;
  zone.Report(report, true);
  pugi::xml_document doc;
  const pugi::xml_node e = ParsedElement(report, doc, "TimeZone");
  EXPECT_EQ(DataValue(e, "TimeZone"), "(UTC+01:15) Hexlume & <Co>");
  EXPECT_EQ(DataValue(e, "DaylightBias"), "-135");
}

TEST(TimeZoneFixtures, ZoneWithoutDaylightSaving) {
  REQUIRE_ENV("HXL_REGIONAL_FIXTURES");
  const TTimeZoneRecord plain = FixturePlainZone();
  const TTimeZoneRecord daylight = FixtureDaylightZone();
  ZoneFixture p(kNTZones, "Hexlume Test Plain");
  p.Binary("TZI", TZIOf(plain)).Text("Std", plain.StandardName).Text("Dlt", plain.DaylightName).Text("Display", "(UTC+05:45) Plain");
  ZoneFixture d(kNTZones, "Hexlume Test Daylight");
  d.Binary("TZI", TZIOf(daylight)).Text("Std", daylight.StandardName).Text("Dlt", daylight.DaylightName).Text("Display", "Daylight");

  TTimeZone fresh;
  fresh.GetInfoFrom(plain, 2003);
  EXPECT_EQ(fresh.DisplayName(), "(UTC+05:45) Plain");
  EXPECT_EQ(fresh.Bias(), -345);
  EXPECT_EQ(fresh.DaylightStart(), 0);
  EXPECT_EQ(fresh.StandardStart(), 0);
  EXPECT_EQ(fresh.StandardBias(), 0);
  EXPECT_EQ(fresh.DaylightBias(), 0);

  TTimeZone moved;  // gathered in a daylight-saving zone first: the daylight values stay
  moved.GetInfoFrom(daylight, 2003);
  moved.GetInfoFrom(plain, 2003);
  EXPECT_EQ(moved.DisplayName(), "(UTC+05:45) Plain");
  EXPECT_EQ(moved.Bias(), -345);
  EXPECT_EQ(moved.StandardName(), "Hexlume Plain Standard Time");
  EXPECT_DOUBLE_EQ(moved.DaylightStart(), 37710 + 2.0 / 24);
  EXPECT_EQ(moved.DaylightBias(), -135);
}

TEST(TimeZoneFixtures, FirstMatchingZoneWinsAndUnmatchedKeepsTheName) {
  REQUIRE_ENV("HXL_REGIONAL_FIXTURES");
  const TTimeZoneRecord r = FixtureDaylightZone();
  ZoneFixture second(kNTZones, "Hexlume Test B");
  second.Binary("TZI", TZIOf(r)).Text("Std", r.StandardName).Text("Dlt", r.DaylightName).Text("Display", "second");
  ZoneFixture first(kNTZones, "Hexlume Test A");
  first.Binary("TZI", TZIOf(r)).Text("Std", r.StandardName).Text("Dlt", r.DaylightName).Text("Display", "first");
  TTimeZone zone;
  zone.GetInfoFrom(r, 2003);
  EXPECT_EQ(zone.DisplayName(), "first");

  TTimeZoneRecord other = r;
  other.StandardName = "Nowhere Standard Time";
  zone.GetInfoFrom(other, 2003);
  EXPECT_EQ(zone.DisplayName(), "first");  // no match: the previous name stays
  EXPECT_EQ(zone.StandardName(), "Nowhere Standard Time");
}

TEST(TimeZoneFixtures, WronglyTypedValuesNeverFail) {
  REQUIRE_ENV("HXL_REGIONAL_FIXTURES");
  const TTimeZoneRecord r = FixtureDaylightZone();
  std::vector<unsigned char> shortTZI = TZIOf(r);
  shortTZI.pop_back();
  std::vector<unsigned char> longTZI = TZIOf(r);
  longTZI.push_back(0);
  // Each of these zones would match but for one value: none is taken, nothing is raised.
  ZoneFixture a(kNTZones, "Hexlume Test Bad A");
  a.Binary("TZI", shortTZI).Text("Std", r.StandardName).Text("Dlt", r.DaylightName).Text("Display", "short TZI");
  ZoneFixture b(kNTZones, "Hexlume Test Bad B");
  b.Binary("TZI", longTZI).Text("Std", r.StandardName).Text("Dlt", r.DaylightName).Text("Display", "long TZI");
  ZoneFixture c(kNTZones, "Hexlume Test Bad C");
  c.Binary("TZI", TZIOf(r)).Number("Std", 1).Text("Dlt", r.DaylightName).Text("Display", "numeric Std");
  ZoneFixture d(kNTZones, "Hexlume Test Bad D");
  d.Binary("TZI", TZIOf(r)).Text("Std", r.StandardName).Binary("Dlt", {'H', 'e', 'x', 0}).Text("Display", "binary Dlt");
  ZoneFixture e(kNTZones, "Hexlume Test Bad E");
  e.Text("TZI", std::string(43, 'x')).Text("Std", r.StandardName).Text("Dlt", r.DaylightName).Text("Display", "text TZI");
  TTimeZone zone;
  EXPECT_NO_THROW(zone.GetInfoFrom(r, 2003));
  EXPECT_EQ(zone.DisplayName(), "");

  // A matching zone whose display name is not text: matched, with an empty name.
  ZoneFixture f(kNTZones, "Hexlume Test Bad F");
  f.Binary("TZI", TZIOf(r)).Text("Std", r.StandardName).Text("Dlt", r.DaylightName).Number("Display", 7);
  TTimeZone named;
  TTimeZoneRecord plain = FixturePlainZone();
  ZoneFixture p(kNTZones, "Hexlume Test Plain");
  p.Binary("TZI", TZIOf(plain)).Text("Std", plain.StandardName).Text("Dlt", plain.DaylightName).Text("Display", "plain");
  named.GetInfoFrom(plain, 2003);
  ASSERT_EQ(named.DisplayName(), "plain");
  EXPECT_NO_THROW(named.GetInfoFrom(r, 2003));
  EXPECT_EQ(named.DisplayName(), "");
}

TEST(TimeZoneFixtures, NT4ZoneWithoutStdIsNamedByItsKey) {
  REQUIRE_ENV("HXL_REGIONAL_FIXTURES");
  // As NT 4.0 keeps its zones: the key is the standard name, no "Std" value beside "Dlt".
  const TTimeZoneRecord r = FixtureDaylightZone();
  ZoneFixture nt4(kNTZones, r.StandardName);
  ASSERT_TRUE(nt4.Valid());
  nt4.Binary("TZI", TZIOf(r)).Text("Dlt", r.DaylightName).Text("Display", "(GMT+01:15) NT 4.0 zone").Number("MapID", 7);
  TTimeZone zone;
  zone.GetInfoFrom(r, 2003);
  EXPECT_EQ(zone.DisplayName(), "(GMT+01:15) NT 4.0 zone");
  // A key of another name without "Std" names another zone.
  ZoneFixture other(kNTZones, "Hexlume Test Other Name");
  other.Binary("TZI", TZIOf(r)).Text("Dlt", r.DaylightName).Text("Display", "other name");
  TTimeZoneRecord renamed = r;
  renamed.StandardName = "Hexlume Renamed Standard Time";
  TTimeZone unmatched;
  unmatched.GetInfoFrom(renamed, 2003);
  EXPECT_EQ(unmatched.DisplayName(), "");
}

TEST(TimeZoneFixtures, NinetyFiveFamilyReadsItsOwnKey) {
  REQUIRE_ENV("HXL_REGIONAL_FIXTURES");
  // Wine links the 95 family's zone key to the NT one: a zone written under the 95 path is found
  // when the version globals say 95 family.
  const TTimeZoneRecord r = FixtureDaylightZone();
  ZoneFixture w9x(k9xZones, "Hexlume Test Family");
  ASSERT_TRUE(w9x.Valid());
  w9x.Binary("TZI", TZIOf(r)).Text("Std", r.StandardName).Text("Dlt", r.DaylightName).Text("Display", "95 key");
  const bool savedNT = IsNT;
  IsNT = false;
  TTimeZone zone;
  zone.GetInfoFrom(r, 2003);
  IsNT = savedNT;
  EXPECT_EQ(zone.DisplayName(), "95 key");
}

// ---------------------------------------------------------------------------------------------
// Run by tests/wine/regional.sh with the measurement system of the user's locale set to "x".
void GatherUserLocale(void*) {
  TLocaleInfo locale;
  locale.GetInfo(LocaleUserDefault);
}

TEST(BrokenLocale, NonNumericEnumeratedItemIsAConversionError) {
  REQUIRE_ENV("HXL_BROKEN_LOCALE");
  ASSERT_EQ(LocaleItem(LOCALE_IMEASURE), "x");
  TLocaleInfo locale;
  EXPECT_THROW(locale.GetInfo(LocaleUserDefault), EConvertError);
  EXPECT_EQ(locale.FullLanguageEnglishName(), LocaleItem(LOCALE_SENGLANGUAGE));  // asked before the failure
  EXPECT_EQ(locale.DecimalSeparator(), "");                                       // asked after it
  EXPECT_FALSE(RunContained(GatherUserLocale, nullptr));
}

TEST(BrokenLocale, TheOperatingSystemIsMarkedAndTheHostCarriesOn) {
  REQUIRE_ENV("HXL_BROKEN_LOCALE");
  ASSERT_NE(HXLC_Bind(), nullptr);
  ASSERT_NE(GenerateXMLReport, nullptr);
  hxltest::TempFolder dir;
  for (int flags : {0, 0x40}) {
    const std::string file = dir.File("report" + std::to_string(flags) + ".xml");
    GenerateXMLReport(flags, file.c_str());
    pugi::xml_document doc;
    std::string error;
    ASSERT_TRUE(hxltest::ParseReport(hxltest::ReadFileBytes(file), doc, error)) << flags << ": " << error;
    const pugi::xml_node os = doc.child("classes").child("OperatingSystem");
    EXPECT_STREQ(os.attribute("error").value(), "'x' is not a valid integer value (locale item 13)") << flags;
    EXPECT_FALSE(os.first_child()) << flags;
    EXPECT_TRUE(doc.child("classes").child("CPU").child("data")) << flags;
  }
  HXLC_Unbind();
}

}  // namespace
