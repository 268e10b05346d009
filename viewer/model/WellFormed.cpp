#include "WellFormed.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace hxl::viewer {

namespace {

using uchar = unsigned char;

// Scanner states. Each has a table of the bytes that need no attention in it: the scan skips
// runs of them with one lookup per byte. Bytes below 0x20 (but tab, LF, CR) and from 0x80 up are
// never plain, so that every character is checked once.
enum TState : uint8_t { stText, stOutside, stTag, stAttrQuot, stAttrApos, stComment, stPI, stCData, stCount };

struct TPlainTable {
  uint8_t plain[stCount][256];
};

constexpr TPlainTable MakePlainTable() {
  TPlainTable t{};
  for (int s = 0; s < stCount; ++s) {
    for (int c = 0x20; c < 0x80; ++c) t.plain[s][c] = 1;
    t.plain[s][0x09] = t.plain[s][0x0A] = t.plain[s][0x0D] = 1;
  }
  const char* special[stCount] = {"<&]", "", "<>\"'", "<&\"", "<&'", "-", "?", "]"};
  for (int s = 0; s < stCount; ++s)
    for (const char* c = special[s]; *c; ++c) t.plain[s][static_cast<uchar>(*c)] = 0;
  // Around the root element only white space.
  for (int c = 0x21; c < 0x80; ++c) t.plain[stOutside][c] = 0;
  return t;
}

constexpr TPlainTable kPlain = MakePlainTable();

// The first byte from p on that is not plain in a state's table (or end).
inline const uchar* SkipPlain(const uchar* p, const uchar* end, const uint8_t* plain) {
  while (end - p >= 4) {
    if (!plain[p[0]]) return p;
    if (!plain[p[1]]) return p + 1;
    if (!plain[p[2]]) return p + 2;
    if (!plain[p[3]]) return p + 3;
    p += 4;
  }
  while (p < end && plain[*p]) ++p;
  return p;
}

bool IsNameStart(uchar c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}
bool IsNameChar(uchar c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool IsSpace(uchar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A name for a message: ASCII only, short.
std::string Shown(const uchar* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n && s.size() < 40; ++i) s += (p[i] >= 0x20 && p[i] < 0x7F) ? static_cast<char>(p[i]) : '?';
  if (n > 40) s += "...";
  return s;
}

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(v));
  return buf;
}

struct TScanner {
  const uchar* const begin;
  const uchar* const end;
  const uchar* p;
  TWellFormedness& r;
  TState state = stOutside;
  int depth = 0;
  bool rootClosed = false, endTag = false, doctypeSeen = false;
  // Undeclared entities are only a fault when the whole document type definition is in the file.
  bool externalDefinitions = false;
  std::vector<std::string> entities;  // general entities of the internal subset
  const uchar* tagStart = nullptr;
  std::vector<std::pair<const uchar*, size_t>> attributes;  // names of the current start tag
  bool stopped = false;

  TScanner(const char* text, size_t size, TWellFormedness& result)
      : begin(reinterpret_cast<const uchar*>(text)), end(begin + size), p(begin), r(result) {}

  int At(size_t k) const { return p + k < end ? p[k] : -1; }
  bool Follows(const char* s) const {
    size_t n = std::strlen(s);
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, s, n) == 0;
  }
  void Fault(const uchar* at, std::string what) {
    r.faultOffset = static_cast<size_t>(at - begin);
    r.fault = std::move(what);
    stopped = true;
  }
  TState Content() const { return depth > 0 ? stText : stOutside; }

  void Run() {
    while (!stopped) {
      p = SkipPlain(p, end, kPlain.plain[state]);
      if (p >= end) return;
      uchar c = *p;
      if (c >= 0x80 || c < 0x20) {
        Character();
        continue;
      }
      switch (state) {
        case stOutside:
          if (c == '<') Markup();
          else Fault(p, rootClosed ? "text after the root element" : "text before the root element");
          break;
        case stText:
          if (c == '<') Markup();
          else if (c == '&') Reference();
          else if (At(1) == ']' && At(2) == '>') Fault(p, "\"]]>\" in text");
          else ++p;
          break;
        case stTag:
        case stAttrQuot:
        case stAttrApos:
          Tag();
          break;
        case stComment:
          if (At(1) != '-') ++p;
          else if (At(2) == '>') {
            p += 3;
            state = Content();
          } else if (At(2) < 0) {
            stopped = true;
          } else {
            Fault(p, "\"--\" inside a comment");
          }
          break;
        case stPI:
          if (At(1) == '>') {
            p += 2;
            state = Content();
          } else {
            ++p;
          }
          break;
        case stCData:
          if (At(1) == ']' && At(2) == '>') {
            p += 3;
            state = stText;
          } else {
            ++p;
          }
          break;
        case stCount:
          return;
      }
    }
  }

  // A byte from 0x80 up or below 0x20 at p.
  void Character() {
    uchar c = *p;
    if (c < 0x20) {
      if (c == 0) return Fault(p, "a NUL character");
      if (state == stOutside) return Fault(p, rootClosed ? "text after the root element" : "text before the root element");
      if (r.controlOffset == TWellFormedness::npos) {
        r.controlOffset = static_cast<size_t>(p - begin);
        r.controlChar = c;
      }
      ++p;
      return;
    }
    uint32_t cp = 0;
    size_t n = DecodeUtf8(p, end, cp);
    if (n == 0) return Fault(p, "bytes that form no valid character");
    if (cp == 0xFFFE || cp == 0xFFFF) return Fault(p, "a character XML does not allow (U+" + Hex(cp) + ")");
    if (state == stOutside) return Fault(p, rootClosed ? "text after the root element" : "text before the root element");
    p += n;
  }

  // '<' at p, in content or around the root element.
  void Markup() {
    int next = At(1);
    if (next == '/') {
      endTag = true;
      tagStart = p;
      p += 2;
      Tag();
    } else if (next == '?') {
      // "<?xml" followed by a blank or "?>" is the XML declaration, allowed only at the very start.
      if (p != begin && p + 5 < end && (p[2] | 0x20) == 'x' && (p[3] | 0x20) == 'm' && (p[4] | 0x20) == 'l' &&
          (IsSpace(p[5]) || p[5] == '?'))
        return Fault(p, "an XML declaration that is not at the start of the file");
      p += 2;
      state = stPI;
    } else if (next == '!') {
      if (Follows("<!--")) {
        p += 4;
        state = stComment;
      } else if (Follows("<![CDATA[")) {
        if (depth == 0) return Fault(p, "a CDATA section outside the root element");
        p += 9;
        state = stCData;
      } else if (Follows("<!DOCTYPE")) {
        if (depth > 0 || rootClosed || doctypeSeen) return Fault(p, "a document type declaration after its place");
        Doctype();
      } else {
        stopped = true;  // the parser names it
      }
    } else if (next >= 0 && IsNameStart(static_cast<uchar>(next))) {
      if (depth == 0 && rootClosed) return Fault(p, "a second root element");
      endTag = false;
      tagStart = p;
      attributes.clear();
      ++p;
      Tag();
    } else {
      stopped = true;
    }
  }

  // The rest of the tag that began at tagStart, with its attribute values, in one loop: tags are
  // most of a report's bytes.
  void Tag() {
    state = stTag;
    const uint8_t* tagPlain = kPlain.plain[stTag];
    while (!stopped) {
      p = SkipPlain(p, end, tagPlain);
      if (p >= end) {
        stopped = true;  // cut: the parser names it
        return;
      }
      const uchar c = *p;
      if (c == '>') return TagEnd();
      if (c >= 0x80 || c < 0x20) {
        Character();
        continue;
      }
      if (c != '"' && c != '\'') {
        stopped = true;  // '<' inside a tag: the parser names it
        return;
      }
      Attribute();
      if (stopped) return;
      ++p;
      const uint8_t* valuePlain = kPlain.plain[c == '"' ? stAttrQuot : stAttrApos];
      while (!stopped) {
        p = SkipPlain(p, end, valuePlain);
        if (p >= end) {
          stopped = true;
          return;
        }
        const uchar v = *p;
        if (v == c) {
          ++p;
          break;
        }
        if (v == '<') return Fault(p, "'<' in an attribute value");
        if (v == '&') Reference();
        else Character();
      }
    }
  }

  // '>' at p, ending the tag that began at tagStart.
  void TagEnd() {
    if (endTag) {
      if (depth == 0) {
        stopped = true;
        return;
      }
      if (--depth == 0) rootClosed = true;
    } else if (p[-1] == '/') {
      if (depth + 1 > r.maxDepth) r.maxDepth = depth + 1;
      if (depth == 0) rootClosed = true;
    } else {
      if (++depth > r.maxDepth) r.maxDepth = depth;
    }
    ++p;
    state = Content();
  }

  // The quote at p opens an attribute value: its name (before '=') must not repeat in the tag.
  void Attribute() {
    if (endTag) return;
    const uchar* k = p;
    while (k > tagStart && IsSpace(k[-1])) --k;
    if (k <= tagStart || k[-1] != '=') return;  // malformed: the parser names it
    --k;
    while (k > tagStart && IsSpace(k[-1])) --k;
    const uchar* nameEnd = k;
    while (k > tagStart && IsNameChar(k[-1])) --k;
    size_t n = static_cast<size_t>(nameEnd - k);
    if (n == 0) return;
    for (const auto& a : attributes)
      if (a.second == n && std::memcmp(a.first, k, n) == 0)
        return Fault(k, "a second attribute \"" + Shown(k, n) + "\" in one tag");
    attributes.emplace_back(k, n);
  }

  // '&' at p, in text or an attribute value.
  void Reference() {
    const uchar* amp = p;
    const uchar* q = p + 1;
    if (q < end && *q == '#') {
      ++q;
      bool hex = q < end && *q == 'x';
      if (hex) ++q;
      uint32_t value = 0;
      int digits = 0;
      for (; q < end; ++q, ++digits) {
        int d;
        if (*q >= '0' && *q <= '9') d = *q - '0';
        else if (hex && (*q | 0x20) >= 'a' && (*q | 0x20) <= 'f') d = (*q | 0x20) - 'a' + 10;
        else break;
        value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        if (value > 0x10FFFF) value = 0x110000;  // stays out of range whatever follows
      }
      if (digits == 0 || q >= end || *q != ';') return Fault(amp, "an '&' that starts no reference");
      if (!IsXmlChar(value))
        return Fault(amp, "a reference to a character XML does not allow (" + Shown(amp, static_cast<size_t>(q - amp) + 1) + ")");
      p = q + 1;
      return;
    }
    if (q >= end || !IsNameStart(*q)) return Fault(amp, "an '&' that starts no reference");
    while (q < end && IsNameChar(*q)) {
      if (*q >= 0x80) {
        uint32_t cp = 0;
        size_t n = DecodeUtf8(q, end, cp);
        if (n == 0) return Fault(q, "bytes that form no valid character");
        q += n;
      } else {
        ++q;
      }
    }
    if (q >= end || *q != ';') return Fault(amp, "an '&' that starts no reference");
    const uchar* name = amp + 1;
    size_t n = static_cast<size_t>(q - name);
    p = q + 1;
    static const char* const kPredefined[] = {"lt", "gt", "amp", "apos", "quot"};
    for (const char* e : kPredefined)
      if (std::strlen(e) == n && std::memcmp(e, name, n) == 0) return;
    for (const std::string& e : entities)
      if (e.size() == n && std::memcmp(e.data(), name, n) == 0) return;
    if (externalDefinitions) return;
    Fault(amp, "a reference to an undefined entity (&" + Shown(name, n) + ";)");
  }

  // "<!DOCTYPE" at p: skipped to its end, noting the general entities its internal subset
  // declares and whether definitions come from elsewhere (an external subset or parameter entities).
  void Doctype() {
    doctypeSeen = true;
    p += 9;
    bool subset = false;
    while (!stopped) {
      if (p >= end) {
        stopped = true;  // unterminated: the parser names it
        return;
      }
      uchar c = *p;
      if (c >= 0x80 || (c < 0x20 && !IsSpace(c))) {
        TState saved = state;
        state = stTag;  // inside markup: any character XML allows
        Character();
        state = saved;
        continue;
      }
      if (c == '"' || c == '\'') {
        const uchar* close = static_cast<const uchar*>(std::memchr(p + 1, c, static_cast<size_t>(end - p - 1)));
        if (!close) {
          stopped = true;
          return;
        }
        // The literal's characters: checked as inside markup.
        TState saved = state;
        state = stTag;
        for (++p; p < close && !stopped;) {
          if (*p >= 0x80 || (*p < 0x20 && !IsSpace(*p))) Character();
          else ++p;
        }
        state = saved;
        if (stopped) return;
        p = close + 1;
        continue;
      }
      if (!subset) {
        if (c == '[') subset = true;
        else if (c == '>') break;
        else if (Follows("SYSTEM") || Follows("PUBLIC")) externalDefinitions = true;
        ++p;
        continue;
      }
      if (c == ']') {
        subset = false;
        ++p;
      } else if (Follows("<!--")) {
        const uchar* k = p + 4;
        while (k + 2 < end && !(k[0] == '-' && k[1] == '-' && k[2] == '>')) ++k;
        if (k + 2 >= end) {
          stopped = true;
          return;
        }
        p = k + 3;
      } else if (Follows("<?")) {
        const uchar* k = p + 2;
        while (k + 1 < end && !(k[0] == '?' && k[1] == '>')) ++k;
        if (k + 1 >= end) {
          stopped = true;
          return;
        }
        p = k + 2;
      } else if (Follows("<!ENTITY")) {
        p += 8;
        while (p < end && IsSpace(*p)) ++p;
        if (p < end && *p != '%') {
          const uchar* name = p;
          while (p < end && IsNameChar(*p)) ++p;
          entities.emplace_back(reinterpret_cast<const char*>(name), static_cast<size_t>(p - name));
        }
      } else if (c == '%' && At(1) >= 0 && IsNameStart(static_cast<uchar>(At(1)))) {
        externalDefinitions = true;  // a parameter entity reference
        ++p;
      } else {
        ++p;
      }
    }
    if (stopped) return;
    ++p;  // the closing '>'
    state = stOutside;
  }
};

}  // namespace

size_t DecodeUtf8(const unsigned char* p, const unsigned char* end, uint32_t& codePoint) {
  const uchar c = p[0];
  const size_t left = static_cast<size_t>(end - p);
  if (c < 0x80) {
    codePoint = c;
    return 1;
  }
  auto tail = [&](size_t i) { return (p[i] & 0xC0) == 0x80; };
  if (c >= 0xC2 && c < 0xE0) {
    if (left < 2 || !tail(1)) return 0;
    codePoint = (uint32_t(c & 0x1F) << 6) | (p[1] & 0x3F);
    return 2;
  }
  if (c >= 0xE0 && c < 0xF0) {
    if (left < 3 || !tail(1) || !tail(2)) return 0;
    uint32_t v = (uint32_t(c & 0x0F) << 12) | (uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    codePoint = v;
    return 3;
  }
  if (c >= 0xF0 && c < 0xF5) {
    if (left < 4 || !tail(1) || !tail(2) || !tail(3)) return 0;
    uint32_t v = (uint32_t(c & 0x07) << 18) | (uint32_t(p[1] & 0x3F) << 12) | (uint32_t(p[2] & 0x3F) << 6) |
                 (p[3] & 0x3F);
    if (v < 0x10000 || v > 0x10FFFF) return 0;
    codePoint = v;
    return 4;
  }
  return 0;
}

bool IsValidUtf8(const char* text, size_t size) {
  const auto* p = reinterpret_cast<const uchar*>(text);
  const uchar* end = p + size;
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    uint32_t cp = 0;
    size_t n = DecodeUtf8(p, end, cp);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

void CheckWellFormed(const char* text, size_t size, TWellFormedness& result) {
  result = TWellFormedness();
  TScanner scanner(text, size, result);
  scanner.Run();
}

}  // namespace hxl::viewer
