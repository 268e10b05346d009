// Pure part of the locale collector: the locale items asked, their conversion into the
// collector's values and the report lines.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "HXL_Common.h"

namespace hxl {

enum class TMeasureSystem : uint8_t { Metric, US };
enum class TPositiveCurrencyMode : uint8_t {
  Prefix_No_Separation,
  Suffix_No_Separation,
  Prefix_One_Char_Separation,
  Suffix_One_Char_Separation
};
enum class TDateOrder : uint8_t { MDY, DMY, YMD };
enum class TTimeFormat : uint8_t { H12, H24 };
enum class TYearFormat : uint8_t { TwoDigit, FourDigit };

// The user's default locale.
constexpr uint32_t LocaleUserDefault = 0x400;

// Raised when an enumerated locale item does not begin with a decimal digit.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TLocaleValues {
  std::string FullLocalizeLanguage;
  std::string FullLanguageEnglishName;
  std::string AbbreviateLanguageName;
  std::string CountryCode;
  std::string FullCountryCode;
  std::string AbbreviateCountryCode;
  std::string ListSeparator;
  std::string DecimalSeparator;
  std::string NumberOfDecimalDigits;
  std::string LocalMonetarySymbol;
  std::string InternationalMonetarySymbol;
  std::string CurrencyDecimalSeparator;
  std::string CurrencyThousandSeparator;
  std::string DecimalThousandSeparator;
  std::string CurrencyDecimalDigits;
  std::string NegativeCurrencyMode;
  std::string DateSeparator;
  std::string TimeSeparator;
  std::string TimeFormat;
  std::string ShortDateFormat;
  TMeasureSystem MeasurementSystem = TMeasureSystem::Metric;
  TPositiveCurrencyMode PositiveCurrencyMode = TPositiveCurrencyMode::Prefix_No_Separation;
  TDateOrder ShortDateOrder = TDateOrder::MDY;
  TDateOrder LongDateOrder = TDateOrder::MDY;
  TTimeFormat TimeFormatSpecifier = TTimeFormat::H12;
  TYearFormat YearFormat = TYearFormat::TwoDigit;
};

// Answers one locale item as text (empty when the query fails).
using TLocaleQuery = std::function<std::string(uint32_t item)>;

// Asks every item in the collector's order and stores it. An enumerated item (or the negative
// currency format) whose text is empty or does not begin with a digit raises EConvertError;
// the items stored before it keep their new values, the rest their old ones.
void GatherLocaleValues(const TLocaleQuery& query, TLocaleValues& values);

// The negative currency pattern for a format digit 0-9 with "$" replaced by the currency symbol.
std::string NegativeCurrencyPattern(int digit, const std::string& currencySymbol);

// Report texts of the enumerations; empty for a value outside the type.
const char* PositiveCurrencyModeText(TPositiveCurrencyMode mode);
const char* DateOrderText(TDateOrder order);
const char* TimeFormatText(TTimeFormat format);
const char* YearFormatText(TYearFormat format);
const char* MeasureSystemText(TMeasureSystem system);

// The LocaleInfo element.
void WriteLocaleInfoLines(const TLocaleValues& values, TStringList& report);

}  // namespace hxl
