#include "ReportModel.h"

#include "WellFormed.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hxl::viewer {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlankChar(s[b])) ++b;
  while (e > b && IsBlankChar(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(&out[0], out.size(), fmt, ap2);
    out.resize(static_cast<size_t>(n));
  }
  va_end(ap2);
  return out;
}

// A summary label: right-aligned in 20 characters, cut at 20, then ": ".
std::string Label(const char* text) { return Printf("%20.20s: ", text); }

// A whole number as the report writes it (optional sign, decimal digits, nothing else).
bool ParseInteger(const std::string& text, long long& value) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  errno = 0;
  long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (errno == ERANGE) return false;
  value = v;
  return true;
}

bool IsElement(pugi::xml_node n) { return n.type() == pugi::node_element; }
bool IsData(pugi::xml_node n) { return SameText(n.name(), "data"); }
bool IsSection(pugi::xml_node n) { return SameText(n.name(), "section"); }

// Text of data `name` of `element`; false when there is no such data element.
bool DataText(pugi::xml_node element, const char* name, std::string& text) {
  pugi::xml_node d = FindChildElement(element, name, smDataName);
  if (!d) return false;
  text = d.text().get();
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Decoding

bool IsAscii(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (static_cast<unsigned char>(data[i]) >= 0x80) return false;
  return true;
}

std::string DeclaredEncodingName(const char* data, size_t size) {
  // Only the declaration itself: "<?xml" ... "?>" at the very start (after a byte-order mark).
  size_t p = 0;
  if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) p = 3;
  if (size - p < 5 || std::memcmp(data + p, "<?xml", 5) != 0) return {};
  size_t end = p + 5;
  const size_t limit = std::min(size, p + 512);
  while (end + 1 < limit && !(data[end] == '?' && data[end + 1] == '>')) ++end;
  if (end + 1 >= limit) return {};
  std::string decl(data + p, end - p);
  size_t at = decl.find("encoding");
  while (at != std::string::npos) {
    size_t k = at + 8;
    while (k < decl.size() && IsBlankChar(decl[k])) ++k;
    if (k < decl.size() && decl[k] == '=') {
      ++k;
      while (k < decl.size() && IsBlankChar(decl[k])) ++k;
      if (k < decl.size() && (decl[k] == '"' || decl[k] == '\'')) {
        char q = decl[k];
        size_t close = decl.find(q, k + 1);
        if (close != std::string::npos) return decl.substr(k + 1, close - k - 1);
      }
      return {};
    }
    at = decl.find("encoding", at + 8);
  }
  return {};
}

namespace {

struct TEncodingName {
  const char* name;
  unsigned codePage;
};

// Encoding names and the Windows code pages that decode them (letter case ignored). Names of the
// form "windows-N", "cpN", "ibmN", "ibm-N" and "x-cpN" not listed here give code page N.
const TEncodingName kEncodingNames[] = {
    // The names the report writer declares, each for its language's ANSI code page (the writer
    // declares "KOI8-R" and "hebrew" while writing code pages 1251 and 1255).
    {"iso-8859-1", 1252}, {"windows-1250", 1250}, {"hebrew", 1255}, {"Shift_JIS", 932},
    {"korean", 949},      {"KOI8-R", 1251},       {"GB2312", 936},  {"Big5", 950},
    // Unicode in 8 bits.
    {"utf-8", 65001}, {"utf8", 65001}, {"unicode-1-1-utf-8", 65001},
    // Western and other single-byte code pages.
    {"us-ascii", 1252}, {"ascii", 1252}, {"latin1", 1252}, {"l1", 1252}, {"iso_8859-1", 1252}, {"iso-ir-100", 1252},
    {"iso-8859-2", 28592}, {"iso_8859-2", 28592}, {"latin2", 28592}, {"iso-8859-3", 28593}, {"iso-8859-4", 28594},
    {"iso-8859-5", 28595}, {"iso_8859-5", 28595}, {"cyrillic", 28595}, {"iso-8859-6", 28596}, {"arabic", 28596},
    {"iso-8859-7", 28597}, {"greek", 28597}, {"iso-8859-8", 28598}, {"iso-8859-8-i", 38598}, {"iso-8859-9", 28599},
    {"latin5", 28599}, {"iso-8859-13", 28603}, {"iso-8859-15", 28605}, {"latin-9", 28605}, {"latin9", 28605},
    {"iso-8859-11", 874}, {"tis-620", 874}, {"koi8-u", 21866}, {"macintosh", 10000}, {"x-mac-roman", 10000},
    // East Asian code pages.
    {"shift-jis", 932}, {"sjis", 932}, {"x-sjis", 932}, {"ms_kanji", 932}, {"csshiftjis", 932}, {"windows-31j", 932},
    {"euc-jp", 20932}, {"x-euc-jp", 20932}, {"cseucpkdfmtjapanese", 20932}, {"iso-2022-jp", 50220},
    {"csiso2022jp", 50220}, {"gbk", 936}, {"x-gbk", 936}, {"csgb2312", 936}, {"euc-cn", 936}, {"x-euc-cn", 936},
    {"chinese", 936}, {"gb18030", 54936}, {"hz-gb-2312", 52936}, {"big5-hkscs", 950}, {"csbig5", 950},
    {"cn-big5", 950}, {"x-x-big5", 950}, {"euc-kr", 949}, {"ks_c_5601-1987", 949}, {"ks_c_5601-1989", 949},
    {"ksc5601", 949}, {"csksc56011987", 949}, {"iso-ir-149", 949}, {"iso-2022-kr", 50225}, {"johab", 1361},
    // EBCDIC.
    {"ebcdic-cp-us", 37}, {"ebcdic-cp-ca", 37}, {"ebcdic-cp-wt", 37}, {"ebcdic-cp-nl", 37}, {"csibm037", 37},
    {"ebcdic-cp-be", 500}, {"ebcdic-cp-ch", 500}, {"ibm273", 20273}, {"ibm277", 20277}, {"ibm278", 20278},
    {"ibm280", 20280}, {"ibm284", 20284}, {"ibm285", 20285}, {"ibm290", 20290}, {"ibm297", 20297},
    {"ibm420", 20420}, {"ibm423", 20423}, {"ibm424", 20424}, {"ibm871", 20871}, {"ibm880", 20880},
    {"ibm905", 20905},
};

// Names of Unicode encodings in 16 or 32 bits: declared in a file of 8-bit text, they are wrong.
const char* const kWideEncodingNames[] = {"utf-16", "utf-16le", "utf-16be", "ucs-2", "unicode", "iso-10646-ucs-2",
                                          "csunicode", "utf-32", "utf-32le", "utf-32be", "ucs-4", "iso-10646-ucs-4"};

bool StartsWithText(const std::string& s, const char* prefix, size_t& rest) {
  size_t n = std::strlen(prefix);
  if (s.size() <= n) return false;
  for (size_t i = 0; i < n; ++i)
    if (LowerAscii(s[i]) != prefix[i]) return false;
  rest = n;
  return true;
}

// "windows-1251", "cp866", "ibm-850", "IBM01141": the number, or 0.
unsigned NumberedCodePage(const std::string& name) {
  static const char* const kPrefixes[] = {"windows-", "x-cp", "cp", "ibm-", "ibm"};
  for (const char* prefix : kPrefixes) {
    size_t at = 0;
    if (!StartsWithText(name, prefix, at)) continue;
    unsigned value = 0;
    for (; at < name.size(); ++at) {
      if (name[at] < '0' || name[at] > '9' || value > 65535) return 0;
      value = value * 10 + static_cast<unsigned>(name[at] - '0');
    }
    return value <= 65535 ? value : 0;
  }
  return 0;
}

// The invariant characters of the EBCDIC code pages, enough to read an XML declaration.
char EbcdicInvariant(unsigned char c) {
  if (c >= 0x81 && c <= 0x89) return static_cast<char>('a' + (c - 0x81));
  if (c >= 0x91 && c <= 0x99) return static_cast<char>('j' + (c - 0x91));
  if (c >= 0xA2 && c <= 0xA9) return static_cast<char>('s' + (c - 0xA2));
  if (c >= 0xC1 && c <= 0xC9) return static_cast<char>('A' + (c - 0xC1));
  if (c >= 0xD1 && c <= 0xD9) return static_cast<char>('J' + (c - 0xD1));
  if (c >= 0xE2 && c <= 0xE9) return static_cast<char>('S' + (c - 0xE2));
  if (c >= 0xF0 && c <= 0xF9) return static_cast<char>('0' + (c - 0xF0));
  switch (c) {
    case 0x40: return ' ';
    case 0x05: return '\t';
    case 0x0D: return '\r';
    case 0x15: case 0x25: return '\n';
    case 0x4B: return '.';
    case 0x4C: return '<';
    case 0x60: return '-';
    case 0x61: return '/';
    case 0x6D: return '_';
    case 0x6E: return '>';
    case 0x6F: return '?';
    case 0x7A: return ':';
    case 0x7D: return '\'';
    case 0x7E: return '=';
    case 0x7F: return '"';
    default: return '\x1A';
  }
}

bool IsSpaceByte(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

unsigned CodePageForEncoding(const std::string& name) {
  for (const TEncodingName& e : kEncodingNames)
    if (SameText(name.c_str(), e.name)) return e.codePage;
  return NumberedCodePage(name);
}

bool IsWideEncodingName(const std::string& name) {
  for (const char* n : kWideEncodingNames)
    if (SameText(name.c_str(), n)) return true;
  return false;
}

TTextEncoding DetectEncoding(const char* data, size_t size) {
  // The first bytes as XML itself reads them: a byte-order mark, else "<?" (or "<" and white space
  // in 16 bits) in the units of the encoding, else the declaration's encoding name.
  TTextEncoding enc;
  const auto* b = reinterpret_cast<const unsigned char*>(data);
  auto starts = [&](const char* bytes, size_t n) { return size >= n && std::memcmp(b, bytes, n) == 0; };
  auto set = [&](TTextEncoding::Kind kind, size_t bom) {
    enc.kind = kind;
    enc.bomLength = bom;
    return enc;
  };
  if (starts("\0\0\xFE\xFF", 4)) return set(TTextEncoding::ekUcs4BE, 4);
  if (starts("\xFF\xFE\0\0", 4)) return set(TTextEncoding::ekUcs4LE, 4);
  if (starts("\0\0\xFF\xFE", 4) || starts("\xFE\xFF\0\0", 4)) return set(TTextEncoding::ekUcs4Unusual, 0);
  if (starts("\xEF\xBB\xBF", 3)) return set(TTextEncoding::ekUtf8, 3);
  if (starts("\xFF\xFE", 2)) return set(TTextEncoding::ekUtf16LE, 2);
  if (starts("\xFE\xFF", 2)) return set(TTextEncoding::ekUtf16BE, 2);
  if (starts("\0\0\0<", 4)) return set(TTextEncoding::ekUcs4BE, 0);
  if (starts("<\0\0\0", 4)) return set(TTextEncoding::ekUcs4LE, 0);
  if (starts("\0\0<\0", 4) || starts("\0<\0\0", 4)) return set(TTextEncoding::ekUcs4Unusual, 0);
  if (size >= 4 && b[1] == 0 && b[3] == 0 && b[2] != 0 && (b[0] == '<' || IsSpaceByte(b[0])))
    return set(TTextEncoding::ekUtf16LE, 0);
  if (size >= 4 && b[0] == 0 && b[2] == 0 && b[3] != 0 && (b[1] == '<' || IsSpaceByte(b[1])))
    return set(TTextEncoding::ekUtf16BE, 0);
  if (starts("\x4C\x6F\xA7\x94", 4)) {
    std::string ascii;
    for (size_t i = 0; i < std::min<size_t>(size, 512); ++i) ascii += EbcdicInvariant(b[i]);
    enc.kind = TTextEncoding::ekCodePage;
    enc.ebcdic = true;
    enc.declaredName = DeclaredEncodingName(ascii.data(), ascii.size());
    enc.codePage = CodePageForEncoding(enc.declaredName);
    return enc;
  }
  enc.declaredName = DeclaredEncodingName(data, size);
  if (enc.declaredName.empty()) return enc;  // XML without a declared encoding is UTF-8
  unsigned cp = CodePageForEncoding(enc.declaredName);
  if (cp == 65001) return enc;
  enc.kind = TTextEncoding::ekCodePage;
  enc.codePage = IsWideEncodingName(enc.declaredName) ? 0 : cp;
  return enc;
}

namespace {

// Code points to UTF-8. A lone surrogate and values above U+10FFFF are written as bytes that are
// not UTF-8, so that the well-formedness check finds them where they stand.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += '\xFF';
  }
}

bool Utf16ToUtf8(const char* data, size_t size, bool bigEndian, std::string& out) {
  if (size % 2 != 0) return false;
  out.clear();
  out.reserve(size / 2 + size / 8);
  size_t n = size / 2;
  auto unit = [&](size_t i) -> uint32_t {
    auto lo = static_cast<unsigned char>(data[2 * i + (bigEndian ? 1 : 0)]);
    auto hi = static_cast<unsigned char>(data[2 * i + (bigEndian ? 0 : 1)]);
    return static_cast<uint32_t>(hi << 8 | lo);
  };
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    }
    AppendUtf8(out, u);
  }
  return true;
}

bool Ucs4ToUtf8(const char* data, size_t size, bool bigEndian, std::string& out) {
  if (size % 4 != 0) return false;
  out.clear();
  out.reserve(size / 4 + size / 16);
  const auto* b = reinterpret_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; i += 4) {
    uint32_t v = bigEndian ? (uint32_t(b[i]) << 24 | uint32_t(b[i + 1]) << 16 | uint32_t(b[i + 2]) << 8 | b[i + 3])
                           : (uint32_t(b[i + 3]) << 24 | uint32_t(b[i + 2]) << 16 | uint32_t(b[i + 1]) << 8 | b[i]);
    AppendUtf8(out, v);
  }
  return true;
}

// An encoding name for a message: printable ASCII only, short.
std::string ShownName(const std::string& name) {
  std::string s;
  for (char c : name) {
    if (s.size() >= 40) {
      s += "...";
      break;
    }
    s += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return s;
}

}  // namespace

bool Latin1Decoder(unsigned codePage, const char* data, size_t size, std::string& utf8) {
  // Windows-1252 differs from ISO 8859-1 in 0x80..0x9F.
  static const uint16_t k1252[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                     0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  if (codePage != 1252 && codePage != 28591 && codePage != 0) return false;
  utf8.clear();
  utf8.reserve(size + size / 8);
  for (size_t i = 0; i < size; ++i) {
    auto c = static_cast<unsigned char>(data[i]);
    uint32_t cp = c;
    if (c >= 0x80 && c < 0xA0 && codePage != 28591) cp = k1252[c - 0x80];
    AppendUtf8(utf8, cp);
  }
  return true;
}

bool DecodeDeclared(const TTextEncoding& enc, const char* body, size_t size, const TCodePageDecoder& decoder,
                    std::string& utf8, std::string& error, std::string& warning) {
  if (!enc.ebcdic && IsAscii(body, size)) {
    utf8.assign(body, size);
    return true;
  }
  const std::string name = ShownName(enc.declaredName);
  std::string reason;
  if (enc.codePage != 0) {
    std::string out;
    if (decoder && decoder(enc.codePage, body, size, out)) {
      utf8 = std::move(out);
      return true;
    }
    reason = Printf("The code page %u of the declared encoding \"%s\" is not available", enc.codePage, name.c_str());
  } else if (enc.ebcdic) {
    reason = enc.declaredName.empty() ? std::string("The file is EBCDIC text without a declared encoding")
                                      : "The file declares the EBCDIC encoding \"" + name + "\", which is not known here";
  } else if (IsWideEncodingName(enc.declaredName)) {
    reason = "The file declares the encoding \"" + name + "\", but its bytes are 8-bit text";
  } else {
    reason = "The file declares the encoding \"" + name + "\", for which Windows has no code page";
  }
  // Shown as best it can be, and said so: UTF-8 when the bytes are UTF-8, else the system's code
  // page (EBCDIC: its US code page; the markup characters are the same in all of them).
  if (!enc.ebcdic && IsValidUtf8(body, size)) {
    utf8.assign(body, size);
    warning = reason + ": its text is shown as UTF-8 and may be wrong.";
    return true;
  }
  std::string out;
  if (!decoder || !decoder(enc.ebcdic ? 37 : 0, body, size, out)) {
    error = reason + ".";
    return false;
  }
  utf8 = std::move(out);
  warning = reason + (enc.ebcdic ? ": its text is shown in EBCDIC code page 37" : ": its text is shown in the system's code page") +
            ", and characters outside ASCII may be wrong.";
  return true;
}

bool ReportText(std::string raw, const TCodePageDecoder& decoder, std::string& utf8, std::string& error,
                std::string* warning) {
  TTextEncoding enc = DetectEncoding(raw.data(), raw.size());
  const char* body = raw.data() + enc.bomLength;
  size_t size = raw.size() - enc.bomLength;
  std::string out, note;
  switch (enc.kind) {
    case TTextEncoding::ekUtf8:
      if (enc.bomLength) raw.erase(0, enc.bomLength);
      utf8 = std::move(raw);
      return true;
    case TTextEncoding::ekUtf16LE:
    case TTextEncoding::ekUtf16BE:
    case TTextEncoding::ekUcs4LE:
    case TTextEncoding::ekUcs4BE: {
      const bool ucs4 = enc.kind == TTextEncoding::ekUcs4LE || enc.kind == TTextEncoding::ekUcs4BE;
      const bool bigEndian = enc.kind == TTextEncoding::ekUtf16BE || enc.kind == TTextEncoding::ekUcs4BE;
      if (!(ucs4 ? Ucs4ToUtf8 : Utf16ToUtf8)(body, size, bigEndian, out)) {
        error = Printf("The file is not a report: its %s text ends in the middle of a character.",
                       ucs4 ? "UCS-4" : "UTF-16");
        return false;
      }
      break;
    }
    case TTextEncoding::ekUcs4Unusual:
      error = "The file is UCS-4 text in an unusual byte order (2143 or 3412), which the viewer cannot read.";
      return false;
    case TTextEncoding::ekCodePage:
      if (!DecodeDeclared(enc, body, size, decoder, out, error, note)) return false;
      if (warning) *warning = note;
      break;
  }
  utf8 = std::move(out);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Lookup

bool SameText(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  for (; *a && *b; ++a, ++b)
    if (LowerAscii(*a) != LowerAscii(*b)) return false;
  return *a == *b;
}

namespace {
bool Matches(pugi::xml_node n, const char* text, int mode) {
  switch (mode) {
    case smElementName:
      return SameText(n.name(), text);
    case smSectionName:
      return IsSection(n) && SameText(n.attribute("name").value(), text);
    case smDataName:
      return IsData(n) && SameText(n.attribute("name").value(), text);
    default:
      return false;
  }
}
}  // namespace

pugi::xml_node FindChildElement(pugi::xml_node parent, const char* text, TSearchMode mode) {
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
    if (IsElement(n) && Matches(n, text, mode)) return n;
  return {};
}

pugi::xml_node FindElement(pugi::xml_node parent, const char* text, int mode) {
  if (mode != smElementName && mode != smSectionName) return {};
  // Iterative pre-order walk below `parent`, so that deep documents cannot exhaust the stack.
  pugi::xml_node n = parent.first_child();
  while (n) {
    bool enter = false;
    if (IsElement(n) && !IsData(n)) {
      if (Matches(n, text, mode)) return n;
      enter = static_cast<bool>(n.first_child());
    }
    if (enter) {
      n = n.first_child();
      continue;
    }
    while (n && n != parent && !n.next_sibling()) n = n.parent();
    if (!n || n == parent) break;
    n = n.next_sibling();
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Document

void TReportDocument::LineColumn(const char* text, size_t size, size_t offset, int& line, int& column) {
  line = 1;
  size_t lineStart = 0;
  offset = std::min(offset, size);
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= size || text[i + 1] != '\n'))) {
      ++line;
      lineStart = i + 1;
    }
  }
  column = 1;
  for (size_t i = lineStart; i < offset; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
}

bool TReportDocument::Load(std::string utf8, std::string& error) {
  text_ = std::move(utf8);
  if (text_.empty()) return Parse(nullptr, nullptr, 0, error);
  return Parse(&text_[0], nullptr, text_.size(), error);
}

bool TReportDocument::Load(const char* utf8, size_t size, std::string& error) {
  std::string().swap(text_);
  return Parse(nullptr, utf8, size, error);
}

bool TReportDocument::Fail(TLoadResult result, std::string message, std::string& error) {
  result_ = result;
  error = std::move(message);
  root_ = pugi::xml_node();
  doc_.reset();
  std::string().swap(text_);
  return false;
}

bool TReportDocument::Parse(char* inPlace, const char* copy, size_t size, std::string& error) {
  doc_.reset();
  root_ = pugi::xml_node();
  errorOffset_ = npos;
  warning_.clear();
  if (size == 0) return Fail(lrEmpty, "The file is empty: it is not a report.", error);
  const char* text = inPlace ? inPlace : copy;

  // What the parser lets through is looked for first, on the text as it is (in-place parsing
  // rewrites values).
  TWellFormedness wf;
  CheckWellFormed(text, size, wf);
  int line = 0, column = 0;
  if (wf.controlOffset != TWellFormedness::npos) {
    LineColumn(text, size, wf.controlOffset, line, column);
    warning_ = Printf("Line %d, column %d holds a control character (code %u) that XML does not allow; the text is "
                      "shown as it is.", line, column, wf.controlChar);
  }
  if (wf.faultOffset != TWellFormedness::npos) LineColumn(text, size, wf.faultOffset, line, column);

  // The declaration and document type are parsed so that the parser refuses them out of place.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata |
                           pugi::parse_declaration | pugi::parse_doctype;
  pugi::xml_parse_result r = inPlace ? doc_.load_buffer_inplace(inPlace, size, options, pugi::encoding_utf8)
                                     : doc_.load_buffer(copy, size, options, pugi::encoding_utf8);
  // The first fault is reported, the check's (which names it better) where both find one place.
  std::string fault;
  if (!r && static_cast<size_t>(r.offset) < wf.faultOffset) {
    // In-place parsing rewrites text inside values only; the line breaks between elements before
    // the error offset stay where they were, so the position can be counted on the buffer.
    errorOffset_ = static_cast<size_t>(r.offset);
    fault = r.description();
    LineColumn(text, size, errorOffset_, line, column);
  } else if (wf.faultOffset != TWellFormedness::npos) {
    errorOffset_ = wf.faultOffset;
    fault = wf.fault;
  }
  if (errorOffset_ != npos) {
    size_t offset = errorOffset_;
    Fail(lrNotWellFormed,
         Printf("The file is not a well-formed XML report: %s (line %d, column %d).", fault.c_str(), line, column),
         error);
    errorOffset_ = offset;
    return false;
  }
  pugi::xml_node root = doc_.document_element();
  if (!root) return Fail(lrNotReport, "The file holds no XML element: it is not a report.", error);
  if (!SameText(root.name(), "classes")) {
    // The name goes into a message for the user in the system's code page: ASCII only, short.
    std::string name = root.name();
    if (name.size() > 64) name = name.substr(0, 64) + "...";
    for (char& c : name)
      if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) c = '?';
    return Fail(lrNotReport,
                Printf("The file is not a report: its root element is <%s>, a report's is <classes>.", name.c_str()),
                error);
  }
  // Levels below the root element.
  if (wf.maxDepth - 1 > kMaxDepth)
    return Fail(lrNotReport, Printf("The file is not a report: its elements nest deeper than %d levels.", kMaxDepth),
                error);
  root_ = root;
  result_ = lrLoaded;
  return true;
}

TTreeItem TReportDocument::RootItem() const {
  TTreeItem item;
  item.element = root_;
  item.Name = root_.attribute("machine").value();
  item.Kind = nkMachine;
  return item;
}

TTreeItem TReportDocument::ItemFor(pugi::xml_node element) {
  TTreeItem item;
  item.element = element;
  if (IsSection(element)) {
    item.Name = element.attribute("name").value();
    item.Kind = nkSection;
  } else {
    item.Name = element.name();
    item.Kind = nkElement;
    item.Failure = element.attribute("error").value();
    if (!item.Failure.empty()) item.Name += " - not gathered: " + item.Failure;
  }
  return item;
}

std::vector<TTreeItem> TReportDocument::TreeChildren(pugi::xml_node element) const {
  std::vector<TTreeItem> items;
  for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling())
    if (IsElement(n) && !IsData(n)) items.push_back(ItemFor(n));
  return items;
}

bool TReportDocument::HasTreeChildren(pugi::xml_node element) {
  for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling())
    if (IsElement(n) && !IsData(n)) return true;
  return false;
}

int TReportDocument::TreeChildCount(pugi::xml_node element) {
  int count = 0;
  for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling())
    if (IsElement(n) && !IsData(n)) ++count;
  return count;
}

std::vector<TGridRow> TReportDocument::RootRows(const TFileInfo& file) const {
  return {
      {"ReportVersion", root_.attribute("version").value(), "string", ""},
      {"ReportOS", root_.attribute("os").value(), "string", ""},
      {"ReportTimestamp", file.ModifiedText, "datetime", ""},
      {"ReportSize", std::to_string(file.Size), "integer", "B"},
  };
}

std::vector<TGridRow> TReportDocument::DataRows(pugi::xml_node element) {
  std::vector<TGridRow> rows;
  for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling()) {
    if (!IsElement(n) || !IsData(n)) continue;
    rows.push_back({n.attribute("name").value(), n.text().get(), n.attribute("type").value(),
                    n.attribute("unit").value()});
  }
  return rows;
}

std::vector<TGridRow> TReportDocument::Rows(const TTreeItem& item, const TFileInfo& file) const {
  if (item.Kind != nkElement && item.Kind != nkSection) return RootRows(file);
  std::vector<TGridRow> rows = DataRows(item.element);
  if (!item.Failure.empty()) rows.insert(rows.begin(), TGridRow{"Error", item.Failure, "string", ""});
  return rows;
}

const std::string& GridText(const TGridRow& row, int column) {
  static const std::string empty;
  switch (column) {
    case 0: return row.Name;
    case 1: return row.DataType;
    case 2: return row.Value;
    case 3: return row.UnitName;
    default: return empty;
  }
}

std::string TReportDocument::Markup(pugi::xml_node element) {
  struct Writer : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
  } w;
  element.print(w, "  ", pugi::format_default, pugi::encoding_utf8);
  return std::move(w.out);
}

TOverview TReportDocument::BuildOverview(const TFileInfo& file) const {
  TOverview ov;
  pugi::xml_node root = root_;
  ov.lPC = "System Overview";
  std::string user;
  DataText(FindChildElement(root, "OperatingSystem", smElementName), "RegisteredUser", user);
  ov.lMachine = Printf("%s - %s", root.attribute("machine").value(), user.c_str());
  ov.lVersion = Printf("Report Version: %s - %s", root.attribute("version").value(), root.attribute("os").value());
  ov.lDate = Printf("Report Timestamp: %s", file.ModifiedText.c_str());
  std::string text;
  if (DataText(FindChildElement(root, "Machine", smElementName), "Computer", text)) ov.lPC = text;

  pugi::xml_node smbios = FindChildElement(root, "SMBIOS", smElementName);
  // 1. Case
  if (pugi::xml_node chassis = FindChildElement(smbios, "Chassis", smSectionName)) {
    std::string line = Label("Case");
    if (DataText(chassis, "Model", text)) line += text;
    ov.lines.push_back(line);
  }
  // 2. CPU
  if (pugi::xml_node cpu = FindChildElement(root, "CPU", smElementName)) {
    std::string line = Label("CPU");
    if (DataText(cpu, "Count", text)) line += text + " x ";
    std::string name;
    if (DataText(cpu, "NameString", name) && !Trim(name).empty())
      line += Trim(name);
    else if (DataText(cpu, "FriendlyName", name))
      line += name;
    if (pugi::xml_node freq = FindChildElement(cpu, "Frequency", smDataName))
      line += Printf(" - %s %s", freq.text().get(), freq.attribute("unit").value());
    ov.lines.push_back(line);
  }
  // 3. Motherboard
  if (pugi::xml_node board = FindChildElement(smbios, "Mainboard", smSectionName)) {
    std::string line = Label("Motherboard");
    if (DataText(board, "Model", text)) line += text;
    ov.lines.push_back(line);
  }
  // 4./5. Memory: from the slots, else the physical total. Sizes are read as 64-bit numbers so that
  // machines with 2 GB and more count right; a value that is not a number leaves its part out.
  if (pugi::xml_node slots = FindChildElement(smbios, "MemorySlot", smSectionName)) {
    long long total = 0;
    int count = 0;
    std::string type;
    for (pugi::xml_node s = slots.first_child(); s; s = s.next_sibling()) {
      if (!IsElement(s) || !IsSection(s)) continue;
      long long size = 0;
      if (DataText(s, "Size", text) && text != "0" && ParseInteger(text, size)) {
        ++count;
        total += size;
      }
      if (DataText(s, "Type", text)) type = text;
    }
    ov.lines.push_back(Label("Memory") + Printf("%lld MB - %d x %s", total, count, type.c_str()));
  } else if (DataText(FindChildElement(root, "Memory", smElementName), "PhysicalTotal", text)) {
    long long total = 0;
    if (ParseInteger(text, total)) ov.lines.push_back(Label("Memory") + Printf("%lld MB", total / 1048576));
  }
  // 6. VGA
  if (pugi::xml_node display = FindChildElement(root, "Display", smElementName)) {
    std::string line = Label("VGA");
    if (DataText(display, "Adapter", text)) line += text;
    long long memory = 0;
    if (DataText(display, "MemorySize", text) && ParseInteger(text, memory))
      line += Printf(" - %lld MB", memory / 1048576);
    ov.lines.push_back(line);
  }
  // 7./8. Monitors and storage devices: one line per section.
  for (const char* area : {"Monitor", "Storage"}) {
    pugi::xml_node e = FindChildElement(root, area, smElementName);
    int counter = 0;
    for (pugi::xml_node s = e.first_child(); s; s = s.next_sibling())
      if (IsElement(s) && IsSection(s))
        ov.lines.push_back(Printf("%20.20s %d: %s", area, ++counter, s.attribute("name").value()));
  }
  // 9. Network adapters, while "Adapter_N" sections follow each other.
  if (pugi::xml_node tcpip = FindChildElement(root, "TCPIP", smElementName)) {
    for (int n = 0;; ++n) {
      pugi::xml_node adapter = FindChildElement(tcpip, Printf("Adapter_%d", n).c_str(), smSectionName);
      if (!adapter) break;
      if (!DataText(adapter, "Name", text)) continue;
      std::string line = Printf("%18.18s %d: %s", "Network card", n + 1, text.c_str());
      if (DataText(adapter, "IPAddress", text)) line += Printf(" (%s)", text.c_str());
      ov.lines.push_back(line);
    }
  }
  // 10. Areas the library could not gather.
  for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling())
    if (IsElement(e) && !IsData(e) && !IsSection(e) && *e.attribute("error").value())
      ov.lines.push_back(Label(e.name()) + "not gathered (" + e.attribute("error").value() + ")");
  return ov;
}

void SortRows(const std::vector<TGridRow>& rows, std::vector<size_t>& order, int column, bool ascending,
              const std::function<int(const std::string&, const std::string&)>& compare) {
  order.resize(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    int c = compare(GridText(rows[a], column), GridText(rows[b], column));
    return ascending ? c < 0 : c > 0;
  });
}

}  // namespace hxl::viewer
