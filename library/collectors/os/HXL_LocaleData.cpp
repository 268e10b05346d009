#include "HXL_LocaleData.h"

#include "HXL_ReportWriter.h"

namespace hxl {

namespace {

// The first character of an enumerated item's text as a decimal digit.
int FirstDigit(const std::string& text, uint32_t item) {
  if (text.empty() || text[0] < '0' || text[0] > '9')
    throw EConvertError(Format("'%s' is not a valid integer value (locale item %d)", text, item));
  return text[0] - '0';
}

template <typename E>
E EnumOf(const std::string& text, uint32_t item) {
  return static_cast<E>(FirstDigit(text, item));
}

// Report texts of an enumeration: data with a safe fallback for ordinals outside it.
template <size_t N, typename E>
const char* TextOf(const char* const (&table)[N], E value) {
  const size_t i = static_cast<size_t>(value);
  return i < N ? table[i] : "";
}

}  // namespace

std::string NegativeCurrencyPattern(int digit, const std::string& currencySymbol) {
  static const char* const kPatterns[10] = {"($1.1)", "-$1.1", "$-1.1", "$1.1-",  "(1.1$)",
                                            "-1.1$",  "1.1-$", "1.1$-", "-1.1 $", "-$ 1.1"};
  if (digit < 0 || digit > 9) return std::string();
  std::string pattern = kPatterns[digit];
  const size_t at = pattern.find('$');
  if (at != std::string::npos) pattern.replace(at, 1, currencySymbol);
  return pattern;
}

void GatherLocaleValues(const TLocaleQuery& query, TLocaleValues& v) {
  v.FullLocalizeLanguage = query(2);
  v.FullLanguageEnglishName = query(0x1001);
  v.AbbreviateLanguageName = query(3);
  v.CountryCode = query(5);
  v.FullCountryCode = query(6);
  v.AbbreviateCountryCode = query(7);
  v.ListSeparator = query(12);
  v.MeasurementSystem = EnumOf<TMeasureSystem>(query(13), 13);
  v.DecimalSeparator = query(14);
  v.NumberOfDecimalDigits = query(17);
  v.LocalMonetarySymbol = query(20);
  v.InternationalMonetarySymbol = query(21);
  v.CurrencyDecimalSeparator = query(22);
  v.CurrencyThousandSeparator = query(23);
  v.CurrencyDecimalDigits = query(25);
  v.PositiveCurrencyMode = EnumOf<TPositiveCurrencyMode>(query(27), 27);
  v.NegativeCurrencyMode = NegativeCurrencyPattern(FirstDigit(query(28), 28), v.LocalMonetarySymbol);
  v.DateSeparator = query(29);
  v.TimeSeparator = query(30);
  v.TimeFormat = query(0x1003);
  v.ShortDateFormat = query(31);
  v.ShortDateOrder = EnumOf<TDateOrder>(query(33), 33);
  v.LongDateOrder = EnumOf<TDateOrder>(query(34), 34);
  v.TimeFormatSpecifier = EnumOf<TTimeFormat>(query(35), 35);
  v.YearFormat = EnumOf<TYearFormat>(query(36), 36);
  v.DecimalThousandSeparator = query(15);
}

const char* PositiveCurrencyModeText(TPositiveCurrencyMode mode) {
  static const char* const kTexts[] = {"Prefix_No_Separation", "Suffix_No_Separation", "Prefix_One_Char_Separation",
                                       "Suffix_One_Char_Separation"};
  return TextOf(kTexts, mode);
}

const char* DateOrderText(TDateOrder order) {
  static const char* const kTexts[] = {"M-D-Y", "D-M-Y", "Y-M-D"};
  return TextOf(kTexts, order);
}

const char* TimeFormatText(TTimeFormat format) {
  static const char* const kTexts[] = {"12H", "24H"};
  return TextOf(kTexts, format);
}

const char* YearFormatText(TYearFormat format) {
  static const char* const kTexts[] = {"Two Digit", "Four Digit"};
  return TextOf(kTexts, format);
}

const char* MeasureSystemText(TMeasureSystem system) {
  static const char* const kTexts[] = {"Metric", "U.S."};
  return TextOf(kTexts, system);
}

void WriteLocaleInfoLines(const TLocaleValues& v, TStringList& report) {
  // Every value is escaped: separators, symbols and format pictures are the user's own settings
  // and may hold markup characters.
  struct Line {
    const char* name;
    std::string value;
  };
  const Line lines[] = {
      {"AbbreviateCountryCode", v.AbbreviateCountryCode},
      {"AbbreviateLanguageCode", v.AbbreviateLanguageName},
      {"CountryCode", v.CountryCode},
      {"CurrencyDecimalDigits", v.CurrencyDecimalDigits},
      {"FullCountryCode", v.FullCountryCode},
      {"FullEnglishLanguageName", v.FullLanguageEnglishName},
      {"FullLocalizeLanguageName", v.FullLocalizeLanguage},
      {"IntlMonetarySymbol", v.InternationalMonetarySymbol},
      {"LocalMonetarySymbol", v.LocalMonetarySymbol},
      {"PositiveCurrencyMode", PositiveCurrencyModeText(v.PositiveCurrencyMode)},
      {"NegativeCurrencyMode", v.NegativeCurrencyMode},
      {"CurrencyDecimalSeparator", v.CurrencyDecimalSeparator},
      {"CurrencyThousandSeparator", v.CurrencyThousandSeparator},
      {"DecimalSeparator", v.DecimalSeparator},
      {"NumberOfDecimalDigits", v.NumberOfDecimalDigits},
      {"ListSeparator", v.ListSeparator},
      {"DateSeparator", v.DateSeparator},
      {"LongDateOrder", DateOrderText(v.LongDateOrder)},
      {"ShortDateOrder", DateOrderText(v.ShortDateOrder)},
      {"ShortDateFormat", v.ShortDateFormat},
      {"TimeFormat", v.TimeFormat},
      {"TimeFormatSpecifier", TimeFormatText(v.TimeFormatSpecifier)},
      {"YearFormat", YearFormatText(v.YearFormat)},
      {"MeasurementSystem", MeasureSystemText(v.MeasurementSystem)},
  };
  TReportWriter w(report);
  auto element = w.Element("LocaleInfo", "TLocaleInfo");
  for (const Line& line : lines) w.MultiLineText(line.name, line.value);
}

}  // namespace hxl
