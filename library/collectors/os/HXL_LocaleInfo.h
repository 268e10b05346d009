// TLocaleInfo: the regional settings of a locale (language and country names, separators,
// currency, date and time formats, measurement system).
//
// Owned, gathered and reported by the operating-system collector, which asks for the user's
// default locale (LocaleUserDefault). The conversions and the report lines are pure
// (HXL_LocaleData); GetInfo only asks the system.
#pragma once

#include <cstdint>
#include <string>

#include "HXL_Common.h"
#include "HXL_LocaleData.h"

namespace hxl {

class TLocaleInfo : public TCollector {
 public:
  TLocaleInfo();

  // Asks every locale item of `locale`. A non-numeric enumerated item raises EConvertError.
  void GetInfo(uint32_t locale = LocaleUserDefault);
  // The same with the answers given by `query` (tests, other sources).
  void GetInfoFrom(const TLocaleQuery& query);
  void Report(TStringList& report, bool Standalone = true) override;

  // Published properties.
  const std::string& FullLocalizeLanguage() const { return values_.FullLocalizeLanguage; }
  const std::string& FullLanguageEnglishName() const { return values_.FullLanguageEnglishName; }
  const std::string& AbbreviateLanguageName() const { return values_.AbbreviateLanguageName; }
  const std::string& CountryCode() const { return values_.CountryCode; }
  const std::string& FullCountryCode() const { return values_.FullCountryCode; }
  const std::string& AbbreviateCountryCode() const { return values_.AbbreviateCountryCode; }
  const std::string& ListSeparator() const { return values_.ListSeparator; }
  const std::string& DecimalSeparator() const { return values_.DecimalSeparator; }
  const std::string& NumberOfDecimalDigits() const { return values_.NumberOfDecimalDigits; }
  const std::string& LocalMonetarySymbol() const { return values_.LocalMonetarySymbol; }
  const std::string& InternationalMonetarySymbol() const { return values_.InternationalMonetarySymbol; }
  const std::string& CurrencyDecimalSeparator() const { return values_.CurrencyDecimalSeparator; }
  const std::string& CurrencyThousandSeparator() const { return values_.CurrencyThousandSeparator; }
  const std::string& DecimalThousandSeparator() const { return values_.DecimalThousandSeparator; }
  const std::string& CurrencyDecimalDigits() const { return values_.CurrencyDecimalDigits; }
  const std::string& NegativeCurrencyMode() const { return values_.NegativeCurrencyMode; }
  const std::string& DateSeparator() const { return values_.DateSeparator; }
  const std::string& TimeSeparator() const { return values_.TimeSeparator; }
  const std::string& TimeFormat() const { return values_.TimeFormat; }
  const std::string& ShortDateFormat() const { return values_.ShortDateFormat; }
  TMeasureSystem MeasurementSystem() const { return values_.MeasurementSystem; }
  TPositiveCurrencyMode PositiveCurrencyMode() const { return values_.PositiveCurrencyMode; }
  TDateOrder ShortDateOrder() const { return values_.ShortDateOrder; }
  TDateOrder LongDateOrder() const { return values_.LongDateOrder; }
  TTimeFormat TimeFormatSpecifier() const { return values_.TimeFormatSpecifier; }
  TYearFormat YearFormat() const { return values_.YearFormat; }

  const TLocaleValues& Values() const { return values_; }

 private:
  TLocaleValues values_;
};

}  // namespace hxl
