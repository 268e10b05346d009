// Outside bytes of the time-zone and locale collectors: registry TZI records, locale pictures
// and locale item texts. Nothing may crash, and the report lines must stay well-formed XML.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HXL_LocaleData.h"
#include "HXL_TimeZoneData.h"
#include "pugixml.hpp"

using namespace hxl;

namespace {

void RequireWellFormed(const TStringList& lines) {
  std::string text = "<classes>";
  for (const auto& l : lines) text += l;
  text += "</classes>";
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_latin1)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 52) return 0;
  // A time-zone record and a year from the first bytes.
  TRegistryTZI tzi;
  if (!DecodeRegistryTZI(data, 44, tzi)) abort();
  int16_t year;
  double value;
  memcpy(&year, data + 44, 2);
  memcpy(&value, data + 44, 8);
  TTimeZoneRecord system;
  system.Bias = tzi.Bias;
  system.StandardBias = tzi.StandardBias;
  system.DaylightBias = tzi.DaylightBias;
  system.StandardDate = tzi.StandardDate;
  system.DaylightDate = tzi.DaylightDate;
  TTimeZoneValues values;
  ApplyTimeZoneRecord(system, year, values);

  // The rest: pictures and locale texts separated by zero bytes.
  std::string rest(reinterpret_cast<const char*>(data + 52), size - 52);
  std::string parts[4];
  for (size_t i = 0, p = 0; i < rest.size() && p < 4; ++i) {
    if (rest[i] == '\0') ++p;
    else parts[p] += rest[i];
  }
  TDateTimeFormats formats;
  formats.ShortDate = parts[0];
  formats.LongTime = parts[1];
  formats.TimeAM = parts[2];
  FormatDatePicture(value, parts[0], formats);
  FormatTimePicture(value, parts[1], formats);
  DateTimeToText(value, formats);
  values.DisplayName = parts[3];
  TStringList lines;
  WriteTimeZoneLines(values, formats, lines);
  RequireWellFormed(lines);

  TLocaleValues locale;
  try {
    GatherLocaleValues([&](uint32_t item) { return parts[item % 4]; }, locale);
  } catch (const EConvertError&) {
  }
  TStringList localeLines;
  WriteLocaleInfoLines(locale, localeLines);
  RequireWellFormed(localeLines);
  return 0;
}
