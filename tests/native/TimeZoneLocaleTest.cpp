// Time-zone and locale collectors, pure parts: the registry's TZI record, zone matching, the
// derived values, the locale items and both report elements.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "HXL_LocaleData.h"
#include "HXL_TimeZoneData.h"
#include "ReportXml.h"

using namespace hxl;

namespace {

TDateTime DateOf(int y, int m, int d) {
  TDateTime date = 0;
  EXPECT_TRUE(TryEncodeDate(y, m, d, date));
  return date;
}

// A report of the given element lines, parsed.
bool ParseLines(const TStringList& lines, pugi::xml_document& doc) {
  TStringList report;
  WriteXMLHeaderWith(report, 1033, "Windows XP", 5, 1, 2600, "PC");
  for (const auto& l : lines) report.Add(l);
  WriteXMLFooter(report);
  std::string error;
  const bool ok = hxltest::ParseReport(report.Text(), doc, error);
  EXPECT_TRUE(ok) << error << "\n" << report.Text();
  return ok;
}

std::string DataValue(const pugi::xml_node& element, const char* name) {
  return element.find_child_by_attribute("data", "name", name).text().get();
}

// W. Europe: UTC+1, daylight from the last Sunday of March 02:00 to the last Sunday of October 03:00.
TTimeZoneRecord Europe() {
  TTimeZoneRecord r;
  r.Bias = -60;
  r.StandardName = "W. Europe Standard Time";
  r.StandardDate = {0, 10, 0, 5, 3, 0, 0, 0};
  r.StandardBias = 0;
  r.DaylightName = "W. Europe Daylight Time";
  r.DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0};
  r.DaylightBias = -60;
  return r;
}

// Tokyo: UTC+9, no daylight saving.
TTimeZoneRecord Tokyo() {
  TTimeZoneRecord r;
  r.Bias = -540;
  r.StandardName = "Tokyo Standard Time";
  r.DaylightName = "Tokyo Daylight Time";
  return r;
}

std::vector<unsigned char> TZIBytes(int32_t bias, int32_t stdBias, int32_t dltBias, const TSystemTimeRule& std,
                                    const TSystemTimeRule& dlt) {
  std::vector<unsigned char> b;
  auto put32 = [&b](int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
  };
  auto put16 = [&b](uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
  };
  auto putRule = [&](const TSystemTimeRule& r) {
    for (uint16_t v : {r.Year, r.Month, r.DayOfWeek, r.Day, r.Hour, r.Minute, r.Second, r.Milliseconds}) put16(v);
  };
  put32(bias);
  put32(stdBias);
  put32(dltBias);
  putRule(std);
  putRule(dlt);
  return b;
}

TEST(TimeZoneData, DecodesOnlyExactTZIRecords) {
  const TTimeZoneRecord e = Europe();
  std::vector<unsigned char> bytes = TZIBytes(-60, 0, -60, e.StandardDate, e.DaylightDate);
  ASSERT_EQ(bytes.size(), 44u);
  TRegistryTZI tzi;
  ASSERT_TRUE(DecodeRegistryTZI(bytes.data(), bytes.size(), tzi));
  EXPECT_EQ(tzi.Bias, -60);
  EXPECT_EQ(tzi.DaylightBias, -60);
  EXPECT_EQ(tzi.StandardDate, e.StandardDate);
  EXPECT_EQ(tzi.DaylightDate, e.DaylightDate);
  EXPECT_TRUE(TimeZoneMatches(tzi, e.StandardName, e.DaylightName, e));

  TRegistryTZI untouched;
  untouched.Bias = 7;
  for (size_t size : {size_t(0), size_t(43), size_t(45), size_t(48)}) {
    std::vector<unsigned char> other(size, 0xAB);
    EXPECT_FALSE(DecodeRegistryTZI(other.data(), other.size(), untouched)) << size;
  }
  EXPECT_FALSE(DecodeRegistryTZI(nullptr, 44, untouched));
  EXPECT_EQ(untouched.Bias, 7);
}

// NT 4.0 keeps no "Std" value: its zone keys are named after the standard name.
TEST(TimeZoneData, StandardNameOfAZoneWithoutStdIsItsKeyName) {
  EXPECT_EQ(ZoneStandardName("Pacific Standard Time", false, ""), "Pacific Standard Time");
  EXPECT_EQ(ZoneStandardName("Pacific", true, "Pacific Standard Time"), "Pacific Standard Time");
  EXPECT_EQ(ZoneStandardName("Pacific Standard Time", true, ""), "");  // present but empty or not text
}

TEST(TimeZoneData, EveryFieldTakesPartInTheMatch) {
  const TTimeZoneRecord e = Europe();
  TRegistryTZI base;
  base.Bias = e.Bias;
  base.StandardBias = e.StandardBias;
  base.DaylightBias = e.DaylightBias;
  base.StandardDate = e.StandardDate;
  base.DaylightDate = e.DaylightDate;
  ASSERT_TRUE(TimeZoneMatches(base, e.StandardName, e.DaylightName, e));
  std::vector<TRegistryTZI> changed(11, base);
  changed[0].Bias = -120;
  changed[1].StandardBias = 1;
  changed[2].DaylightBias = -30;
  changed[3].StandardDate.Year = 2003;
  changed[4].StandardDate.Month = 11;
  changed[5].StandardDate.DayOfWeek = 1;
  changed[6].StandardDate.Day = 4;
  changed[7].StandardDate.Hour = 2;
  changed[8].DaylightDate.Minute = 30;
  changed[9].DaylightDate.Second = 1;
  changed[10].DaylightDate.Milliseconds = 1;
  for (size_t i = 0; i < changed.size(); ++i) {
    EXPECT_FALSE(TimeZoneMatches(changed[i], e.StandardName, e.DaylightName, e)) << i;
    EXPECT_FALSE(TimeZoneRuleMatches(changed[i], e)) << i;
  }
  EXPECT_TRUE(TimeZoneRuleMatches(base, e));  // the texts are no part of the rule
  EXPECT_FALSE(TimeZoneMatches(base, "W. Europe Standard Time ", e.DaylightName, e));
  EXPECT_FALSE(TimeZoneMatches(base, e.StandardName, "w. europe daylight time", e));  // exact case
  EXPECT_FALSE(TimeZoneMatches(base, "", "", e));
}

TEST(TimeZoneData, DaylightSavingZone) {
  TTimeZoneValues v;
  ApplyTimeZoneRecord(Europe(), 2003, v);
  EXPECT_EQ(v.Bias, -60);
  EXPECT_EQ(v.StandardName, "W. Europe Standard Time");
  EXPECT_EQ(v.DaylightName, "W. Europe Daylight Time");
  EXPECT_DOUBLE_EQ(v.DaylightStart, DateOf(2003, 3, 30) + 2.0 / 24);
  EXPECT_DOUBLE_EQ(v.StandardStart, DateOf(2003, 10, 26) + 3.0 / 24);
  EXPECT_EQ(v.DaylightBias, -120);
  EXPECT_EQ(v.StandardBias, -60);
}

TEST(TimeZoneData, ZoneWithoutDaylightSavingKeepsPreviousValues) {
  TTimeZoneValues fresh;
  ApplyTimeZoneRecord(Tokyo(), 2003, fresh);
  EXPECT_EQ(fresh.Bias, -540);
  EXPECT_EQ(fresh.DaylightStart, 0);
  EXPECT_EQ(fresh.StandardStart, 0);
  EXPECT_EQ(fresh.StandardBias, 0);
  EXPECT_EQ(fresh.DaylightBias, 0);

  TTimeZoneValues earlier;  // gathered in a daylight-saving zone before
  ApplyTimeZoneRecord(Europe(), 2003, earlier);
  const TTimeZoneValues before = earlier;
  ApplyTimeZoneRecord(Tokyo(), 2003, earlier);
  EXPECT_EQ(earlier.Bias, -540);
  EXPECT_EQ(earlier.StandardName, "Tokyo Standard Time");
  EXPECT_EQ(earlier.DaylightStart, before.DaylightStart);
  EXPECT_EQ(earlier.StandardStart, before.StandardStart);
  EXPECT_EQ(earlier.StandardBias, before.StandardBias);
  EXPECT_EQ(earlier.DaylightBias, before.DaylightBias);
}

TEST(TimeZoneData, InvalidRulesStopWhereTheyFail) {
  TTimeZoneRecord badDaylight = Europe();
  badDaylight.DaylightDate.Day = 9;
  TTimeZoneValues v;
  v.DaylightStart = 1;
  v.StandardStart = 2;
  v.DaylightBias = 3;
  v.StandardBias = 4;
  ApplyTimeZoneRecord(badDaylight, 2003, v);
  EXPECT_EQ(v.Bias, -60);
  EXPECT_EQ(v.DaylightStart, 1);
  EXPECT_EQ(v.StandardStart, 2);
  EXPECT_EQ(v.DaylightBias, 3);

  TTimeZoneRecord badStandard = Europe();
  badStandard.StandardDate.Hour = 99;
  ApplyTimeZoneRecord(badStandard, 2003, v);
  EXPECT_DOUBLE_EQ(v.DaylightStart, DateOf(2003, 3, 30) + 2.0 / 24);  // taken before the failure
  EXPECT_EQ(v.StandardStart, 2);
  EXPECT_EQ(v.DaylightBias, 3);
  EXPECT_EQ(v.StandardBias, 4);

  TTimeZoneRecord extreme = Europe();
  extreme.Bias = INT32_MIN;
  extreme.DaylightBias = -60;
  ApplyTimeZoneRecord(extreme, 2003, v);  // no overflow
  EXPECT_EQ(v.DaylightBias, INT32_MIN);
}

TEST(TimeZoneData, ReportElement) {
  TTimeZoneValues v;
  ApplyTimeZoneRecord(Europe(), 2003, v);
  v.DisplayName = "(GMT+01:00) Amsterdam, Berlin & <Rome>";
  TStringList lines;
  WriteTimeZoneLines(v, TDateTimeFormats(), lines);
  ASSERT_EQ(lines.Count(), 7);
  EXPECT_EQ(lines[0], "<TimeZone classname=\"TTimeZone\">");
  EXPECT_EQ(lines[1], "<data name=\"TimeZone\" type=\"string\">(GMT+01:00) Amsterdam, Berlin &amp; &lt;Rome&gt;</data>");
  EXPECT_EQ(lines[2], "<data name=\"StandardName\" type=\"string\">10/26/2003 3:00:00 AM</data>");
  EXPECT_EQ(lines[3], "<data name=\"StandardBias\" type=\"integer\" unit=\"min\">-60</data>");
  EXPECT_EQ(lines[4], "<data name=\"DaylightName\" type=\"string\">3/30/2003 2:00:00 AM</data>");
  EXPECT_EQ(lines[5], "<data name=\"DaylightBias\" type=\"integer\" unit=\"min\">-120</data>");
  EXPECT_EQ(lines[6], "</TimeZone>");
  pugi::xml_document doc;
  ASSERT_TRUE(ParseLines(lines, doc));
  EXPECT_EQ(DataValue(doc.child("classes").child("TimeZone"), "TimeZone"), "(GMT+01:00) Amsterdam, Berlin & <Rome>");

  TTimeZoneValues none;  // fresh, no daylight saving: the zero date is written as a date
  TStringList noneLines;
  WriteTimeZoneLines(none, TDateTimeFormats(), noneLines);
  EXPECT_EQ(noneLines[2], "<data name=\"StandardName\" type=\"string\">12/30/1899</data>");
}

// ---------------------------------------------------------------------------------------------
// English (United States) as a system answers it.
std::map<uint32_t, std::string> EnglishUS() {
  return {{2, "English (United States)"}, {0x1001, "English"}, {3, "ENU"}, {5, "1"},
          {6, "United States"},           {7, "USA"},          {12, ","},  {13, "1"},
          {14, "."},                      {17, "2"},           {20, "$"},  {21, "USD"},
          {22, "."},                      {23, ","},           {25, "2"},  {27, "0"},
          {28, "0"},                      {29, "/"},           {30, ":"},  {0x1003, "h:mm:ss tt"},
          {31, "M/d/yyyy"},               {33, "0"},           {34, "0"},  {35, "0"},
          {36, "1"},                      {15, ","}};
}

TLocaleQuery QueryOf(const std::map<uint32_t, std::string>& items, std::vector<uint32_t>* asked = nullptr) {
  return [items, asked](uint32_t item) {
    if (asked) asked->push_back(item);
    const auto it = items.find(item);
    return it == items.end() ? std::string() : it->second;
  };
}

TEST(LocaleData, GathersEveryItemInOrder) {
  std::vector<uint32_t> asked;
  TLocaleValues v;
  GatherLocaleValues(QueryOf(EnglishUS(), &asked), v);
  const std::vector<uint32_t> order = {2,  4097, 3,  5,  6,  7,  12, 13,   14, 17, 20, 21, 22,
                                       23, 25,   27, 28, 29, 30, 4099, 31, 33, 34, 35, 36, 15};
  EXPECT_EQ(asked, order);
  EXPECT_EQ(v.FullLocalizeLanguage, "English (United States)");
  EXPECT_EQ(v.FullLanguageEnglishName, "English");
  EXPECT_EQ(v.AbbreviateLanguageName, "ENU");
  EXPECT_EQ(v.CountryCode, "1");
  EXPECT_EQ(v.FullCountryCode, "United States");
  EXPECT_EQ(v.AbbreviateCountryCode, "USA");
  EXPECT_EQ(v.ListSeparator, ",");
  EXPECT_EQ(v.MeasurementSystem, TMeasureSystem::US);
  EXPECT_EQ(v.DecimalSeparator, ".");
  EXPECT_EQ(v.NumberOfDecimalDigits, "2");
  EXPECT_EQ(v.LocalMonetarySymbol, "$");
  EXPECT_EQ(v.InternationalMonetarySymbol, "USD");
  EXPECT_EQ(v.CurrencyDecimalSeparator, ".");
  EXPECT_EQ(v.CurrencyThousandSeparator, ",");
  EXPECT_EQ(v.CurrencyDecimalDigits, "2");
  EXPECT_EQ(v.PositiveCurrencyMode, TPositiveCurrencyMode::Prefix_No_Separation);
  EXPECT_EQ(v.NegativeCurrencyMode, "($1.1)");
  EXPECT_EQ(v.DateSeparator, "/");
  EXPECT_EQ(v.TimeSeparator, ":");
  EXPECT_EQ(v.TimeFormat, "h:mm:ss tt");
  EXPECT_EQ(v.ShortDateFormat, "M/d/yyyy");
  EXPECT_EQ(v.ShortDateOrder, TDateOrder::MDY);
  EXPECT_EQ(v.LongDateOrder, TDateOrder::MDY);
  EXPECT_EQ(v.TimeFormatSpecifier, TTimeFormat::H12);
  EXPECT_EQ(v.YearFormat, TYearFormat::FourDigit);
  EXPECT_EQ(v.DecimalThousandSeparator, ",");
}

TEST(LocaleData, NegativeCurrencyPatterns) {
  const char* const expected[10] = {"(DM1.1)", "-DM1.1", "DM-1.1", "DM1.1-",  "(1.1DM)",
                                    "-1.1DM",  "1.1-DM", "1.1DM-", "-1.1 DM", "-DM 1.1"};
  for (int d = 0; d < 10; ++d) EXPECT_EQ(NegativeCurrencyPattern(d, "DM"), expected[d]) << d;
  EXPECT_EQ(NegativeCurrencyPattern(1, "$"), "-$1.1");
  EXPECT_EQ(NegativeCurrencyPattern(0, ""), "(1.1)");
  EXPECT_EQ(NegativeCurrencyPattern(10, "$"), "");

  // Formats 10 to 15 take the pattern of their first digit.
  auto items = EnglishUS();
  items[20] = "\x80";  // the euro sign of code page 1252
  for (const char* format : {"1", "10", "12", "15"}) {
    items[28] = format;
    TLocaleValues v;
    GatherLocaleValues(QueryOf(items), v);
    EXPECT_EQ(v.NegativeCurrencyMode, "-\x80" "1.1") << format;
  }
}

TEST(LocaleData, EnumeratedItemsNeedALeadingDigit) {
  for (uint32_t item : {13u, 27u, 28u, 33u, 34u, 35u, 36u}) {
    for (const char* text : {"", "x", " 1", "-1"}) {
      auto items = EnglishUS();
      items[item] = text;
      TLocaleValues v;
      v.ShortDateFormat = "previous";
      EXPECT_THROW(GatherLocaleValues(QueryOf(items), v), EConvertError) << item << " '" << text << "'";
      EXPECT_EQ(v.FullLocalizeLanguage, "English (United States)");  // asked before the failure
      EXPECT_EQ(v.DecimalThousandSeparator, "");                     // asked last: never reached
      if (item > 31) EXPECT_EQ(v.ShortDateFormat, "M/d/yyyy");
      else EXPECT_EQ(v.ShortDateFormat, "previous");
    }
  }
  // Text items may be empty: a failed query is an empty text, not an error.
  auto items = EnglishUS();
  items.erase(2);
  items.erase(31);
  TLocaleValues v;
  EXPECT_NO_THROW(GatherLocaleValues(QueryOf(items), v));
  EXPECT_EQ(v.FullLocalizeLanguage, "");
}

TEST(LocaleData, ReportElement) {
  auto items = EnglishUS();
  items[6] = "Trinidad & Tobago";
  items[12] = ";";
  items[20] = "<&>";
  items[31] = "dd'<'MM";
  items[33] = "1";
  items[34] = "2";
  items[35] = "1";
  items[36] = "0";
  items[13] = "0";
  items[27] = "3";
  TLocaleValues v;
  GatherLocaleValues(QueryOf(items), v);
  TStringList lines;
  WriteLocaleInfoLines(v, lines);
  const std::vector<std::string> names = {
      "AbbreviateCountryCode", "AbbreviateLanguageCode",   "CountryCode",          "CurrencyDecimalDigits",
      "FullCountryCode",       "FullEnglishLanguageName",  "FullLocalizeLanguageName", "IntlMonetarySymbol",
      "LocalMonetarySymbol",   "PositiveCurrencyMode",     "NegativeCurrencyMode", "CurrencyDecimalSeparator",
      "CurrencyThousandSeparator", "DecimalSeparator",     "NumberOfDecimalDigits", "ListSeparator",
      "DateSeparator",         "LongDateOrder",            "ShortDateOrder",       "ShortDateFormat",
      "TimeFormat",            "TimeFormatSpecifier",      "YearFormat",           "MeasurementSystem"};
  ASSERT_EQ(lines.Count(), static_cast<int>(names.size()) + 2);
  EXPECT_EQ(lines[0], "<LocaleInfo classname=\"TLocaleInfo\">");
  EXPECT_EQ(lines[lines.Count() - 1], "</LocaleInfo>");
  EXPECT_EQ(lines[1], "<data name=\"AbbreviateCountryCode\" type=\"string\">USA</data>");
  pugi::xml_document doc;
  ASSERT_TRUE(ParseLines(lines, doc));
  const pugi::xml_node e = doc.child("classes").child("LocaleInfo");
  EXPECT_STREQ(e.attribute("classname").value(), "TLocaleInfo");
  size_t i = 0;
  for (pugi::xml_node d = e.child("data"); d; d = d.next_sibling("data"), ++i) {
    ASSERT_LT(i, names.size());
    EXPECT_EQ(d.attribute("name").value(), names[i]);
    EXPECT_STREQ(d.attribute("type").value(), "string");
  }
  EXPECT_EQ(i, names.size());
  EXPECT_EQ(DataValue(e, "FullCountryCode"), "Trinidad & Tobago");
  EXPECT_EQ(DataValue(e, "LocalMonetarySymbol"), "<&>");
  EXPECT_EQ(DataValue(e, "NegativeCurrencyMode"), "(<&>1.1)");
  EXPECT_EQ(DataValue(e, "ShortDateFormat"), "dd'<'MM");
  EXPECT_EQ(DataValue(e, "PositiveCurrencyMode"), "Suffix_One_Char_Separation");
  EXPECT_EQ(DataValue(e, "ShortDateOrder"), "D-M-Y");
  EXPECT_EQ(DataValue(e, "LongDateOrder"), "Y-M-D");
  EXPECT_EQ(DataValue(e, "TimeFormatSpecifier"), "24H");
  EXPECT_EQ(DataValue(e, "YearFormat"), "Two Digit");
  EXPECT_EQ(DataValue(e, "MeasurementSystem"), "Metric");
  EXPECT_EQ(DataValue(e, "ListSeparator"), ";");
}

TEST(LocaleData, DigitsOutsideAnEnumerationReportEmpty) {
  auto items = EnglishUS();
  items[13] = "7";
  items[33] = "9";
  items[35] = "5";
  items[36] = "3";
  items[27] = "8";
  TLocaleValues v;
  GatherLocaleValues(QueryOf(items), v);
  TStringList lines;
  WriteLocaleInfoLines(v, lines);
  pugi::xml_document doc;
  ASSERT_TRUE(ParseLines(lines, doc));
  const pugi::xml_node e = doc.child("classes").child("LocaleInfo");
  for (const char* name : {"MeasurementSystem", "ShortDateOrder", "TimeFormatSpecifier", "YearFormat",
                           "PositiveCurrencyMode"})
    EXPECT_EQ(DataValue(e, name), "") << name;
  EXPECT_EQ(DataValue(e, "LongDateOrder"), "M-D-Y");
}

}  // namespace
