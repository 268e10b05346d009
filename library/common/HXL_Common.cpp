#include "HXL_Common.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HXL_Version.h"
#include "Qorvex_Routines.h"

namespace hxl {

char DecimalSeparator = '.';

const char* const ComponentName = HXL_PRODUCT_NAME;
const char* const ComponentVersion = HXL_VERSION_TEXT;
const char* const ComponentCopyright = HXL_COPYRIGHT;

std::string TStringList::Text() const {
  size_t total = 0;
  for (const auto& l : lines_) total += l.size() + 2;
  std::string out;
  out.reserve(total);
  for (const auto& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void TCollector::SetExceptionModes(TExceptionModes modes) {
  exceptionModes_ = modes;
  for (TCollector* sub : subCollectors_)
    if (sub) sub->SetExceptionModes(modes);
}

// ---------------------------------------------------------------------------------------------
namespace {

int PrecisionOf(const std::string& directive, int fallback) {
  const size_t dot = directive.find('.');
  return dot == std::string::npos ? fallback : std::atoi(directive.c_str() + dot + 1);
}

// A value exactly halfway between two outputs rounds away from zero, whatever the C library's
// own rule for ties is, so that every build writes the same digits.
double NudgeTie(double v, int precision) {
  if (precision < 0 || precision > 15 || !std::isfinite(v)) return v;
  const double scaled = std::fabs(v) * std::pow(10.0, precision);
  if (scaled > 1e15 || scaled - std::floor(scaled) != 0.5) return v;
  return std::nextafter(v, v < 0 ? -HUGE_VAL : HUGE_VAL);
}

// One printf conversion of a single argument, with the template's flags, width and precision.
std::string FormatOne(const std::string& directive, char conv, const FormatArg& a) {
  char buf[512];
  std::string f = directive;
  int n = 0;
  switch (conv) {
    case 'd':
    case 'i': {
      long long v = a.kind == FormatArg::kInt ? a.i : a.kind == FormatArg::kUInt ? static_cast<long long>(a.u) : 0;
      if (a.kind == FormatArg::kFloat || a.kind == FormatArg::kText) return std::string();
      f += "lld";
      n = std::snprintf(buf, sizeof buf, f.c_str(), v);
      break;
    }
    case 'u': {
      if (a.kind != FormatArg::kInt && a.kind != FormatArg::kUInt) return std::string();
      unsigned long long v = a.kind == FormatArg::kUInt ? a.u : static_cast<unsigned long long>(a.i);
      f += "llu";
      n = std::snprintf(buf, sizeof buf, f.c_str(), v);
      break;
    }
    case 'x':
    case 'X': {
      if (a.kind != FormatArg::kInt && a.kind != FormatArg::kUInt) return std::string();
      unsigned long long v = a.kind == FormatArg::kUInt ? a.u : static_cast<unsigned long long>(a.i);
      // A negative value prints in the width of its own type (a 32-bit -1 is FFFFFFFF).
      if (a.kind == FormatArg::kInt && a.bits < 64) v &= (1ull << a.bits) - 1;
      f += "llX";
      n = std::snprintf(buf, sizeof buf, f.c_str(), v);
      break;
    }
    case 'f':
    case 'e':
    case 'g': {
      double v = a.kind == FormatArg::kFloat ? a.f
                 : a.kind == FormatArg::kInt ? static_cast<double>(a.i)
                 : a.kind == FormatArg::kUInt ? static_cast<double>(a.u)
                                              : 0.0;
      if (a.kind == FormatArg::kText) return std::string();
      if (conv == 'f') v = NudgeTie(v, PrecisionOf(directive, 6));
      f += conv;
      n = std::snprintf(buf, sizeof buf, f.c_str(), v);
      if (n > 0 && DecimalSeparator != '.') {
        for (int k = 0; k < n && k < static_cast<int>(sizeof buf); ++k)
          if (buf[k] == '.') buf[k] = DecimalSeparator;
      }
      break;
    }
    case 's': {
      if (a.kind != FormatArg::kText) return std::string();
      std::string text(a.s, a.sLen);
      if (directive.size() == 1) return text;  // plain "%s": no width or precision to apply
      f += 's';
      std::vector<char> big(text.size() + 512);
      n = std::snprintf(big.data(), big.size(), f.c_str(), text.c_str());
      if (n < 0) return std::string();
      return std::string(big.data(), std::min(static_cast<size_t>(n), big.size() - 1));
    }
    default:
      return std::string();
  }
  if (n < 0) return std::string();
  return std::string(buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
}

}  // namespace

std::string FormatArgs(const char* fmt, const FormatArg* args, size_t count) {
  std::string out;
  size_t next = 0;
  for (const char* p = fmt; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      p += 2;
      continue;
    }
    // %[flags][width][.precision]conversion
    const char* start = p++;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    while (*p == 'l' || *p == 'h' || *p == 'z') ++p;  // length modifiers carry no meaning here
    if (!*p) {
      out.append(start);
      break;
    }
    char conv = *p++;
    std::string directive(start, static_cast<size_t>(p - start - 1));
    // drop length modifiers from the directive; the argument's own type decides
    while (!directive.empty() && std::strchr("lhz", directive.back())) directive.pop_back();
    if (next < count) out += FormatOne(directive, conv, args[next]);
    ++next;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
bool LeadByte[256] = {};

namespace {

// XML 1.0 cannot carry control characters other than tab, line feed and carriage return, not
// even as references: a report holding one is unreadable for every parser.
bool IsForbiddenInXML(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// Whether text[i] starts a double-byte character. Trail bytes of the double-byte code pages are
// 40h or above; a lead byte before anything lower (a markup or control character) is malformed
// text, and the byte after it is a character of its own.
bool StartsDoubleByte(const std::string& text, size_t i) {
  return LeadByte[static_cast<unsigned char>(text[i])] && i + 1 < text.size() &&
         static_cast<unsigned char>(text[i + 1]) >= 0x40;
}

// The text with every such control character written as a blank.
std::string BlankForbiddenControls(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (StartsDoubleByte(text, i))
      ++i;
    else if (IsForbiddenInXML(static_cast<unsigned char>(text[i])))
      text[i] = ' ';
  }
  return text;
}

}  // namespace

const char* EncodingNameForLanguage(unsigned languageId) {
  static const struct {
    unsigned lang;
    const char* name;
  } kTable[] = {
      {0x0404, "Big5"},   {0x0405, "windows-1250"}, {0x040D, "hebrew"}, {0x0411, "Shift_JIS"},
      {0x0412, "korean"}, {0x0419, "KOI8-R"},       {0x0804, "GB2312"},
  };
  for (const auto& e : kTable)
    if (e.lang == languageId) return e.name;
  return "iso-8859-1";
}

void WriteXMLHeaderWith(TStringList& report, unsigned languageId, const std::string& osName, uint32_t major,
                        uint32_t minor, uint32_t build, const std::string& machineName) {
  report.Add(Format("<?xml version=\"1.0\" encoding=\"%s\" standalone=\"yes\"?>", EncodingNameForLanguage(languageId)));
  report.Add(Format("<classes componentname=\"%s\" version=\"%s\" copyright=\"%s\" os=\"%s (%d.%d.%d)\" machine=\"%s\">",
                    XMLEncode(ComponentName), ComponentVersion, XMLEncode(ComponentCopyright),
                    BlankForbiddenControls(osName),
                    static_cast<int32_t>(major), static_cast<int32_t>(minor), static_cast<int32_t>(build),
                    XMLEncode(machineName)));
}

void WriteXMLHeader(TStringList& report) {
  WriteXMLHeaderWith(report, SystemLanguageID, OSName, OSMajorVersion, OSMinorVersion, OSBuildNumber, MachineName);
}

void WriteXMLFooter(TStringList& report) { report.Add("</classes>"); }

// One pass that gives what the passes & " ' > < 169 181 in turn give: no replacement brings in a
// character that a later pass would replace again, apart from the ampersand, which goes first.
// Control characters that XML cannot carry become blanks.
std::string XMLEncode(const std::string& text) {
  std::string r;
  r.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    if (StartsDoubleByte(text, i)) {
      r += text[i];
      r += text[++i];
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&': r += "&amp;"; break;
      case '"': r += "&quot;"; break;
      case '\'': r += "&apos;"; break;
      case '>': r += "&gt;"; break;
      case '<': r += "&lt;"; break;
      case 0xA9: r += "&#169;"; break;
      case 0xB5: r += "&#181;"; break;
      default: r += IsForbiddenInXML(c) ? ' ' : static_cast<char>(c); break;
    }
  }
  return r;
}

std::string ReportText(const std::string& text) {
  std::string clean = text;
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return XMLEncode(clean);
}

}  // namespace hxl
