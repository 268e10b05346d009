#include "HXL_LocaleInfo.h"

#include <windows.h>

namespace hxl {

TLocaleInfo::TLocaleInfo() { SetExceptionModes(ModeSet(emExceptionStack)); }

void TLocaleInfo::GetInfo(uint32_t locale) {
  GetInfoFrom([locale](uint32_t item) {
    char buf[255];
    const int n = GetLocaleInfoA(locale, item, buf, sizeof buf);
    return n > 0 ? std::string(buf) : std::string();
  });
}

void TLocaleInfo::GetInfoFrom(const TLocaleQuery& query) { GatherLocaleValues(query, values_); }

void TLocaleInfo::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteLocaleInfoLines(values_, report);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
