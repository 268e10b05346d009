// What XML forbids and the parser lets through. The parser checks the element structure; this
// one pass over the UTF-8 text finds the rest: text that is not UTF-8, characters XML does not
// allow, references that are malformed, undefined or name such characters, '<' in attribute
// values, repeated attributes, "--" in comments, "]]>" in text, a misplaced XML or document type
// declaration, and anything but comments and processing instructions around the root element.
// It also measures the element nesting.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace hxl::viewer {

struct TWellFormedness {
  static constexpr size_t npos = static_cast<size_t>(-1);
  size_t faultOffset = npos;    // byte offset of the first fault found, npos when there is none
  std::string fault;            // what it is, in ASCII ("a reference to an undefined entity (&x;)")
  size_t controlOffset = npos;  // the first control character other than tab, line feed and return
  unsigned controlChar = 0;     //   (tolerated: the report writer passes them through from the machine)
  int maxDepth = 0;             // deepest element nesting seen; the root element is level 1
};

// Scans `text` up to the first fault. Structure the parser rejects anyway (unclosed tags, a
// stray end tag, a cut file) ends the scan without a fault of its own.
void CheckWellFormed(const char* text, size_t size, TWellFormedness& result);

// One UTF-8 sequence at `p` (p < end): its length, or 0 when it is not valid UTF-8 (overlong
// forms, surrogates, values above U+10FFFF, a cut sequence).
size_t DecodeUtf8(const unsigned char* p, const unsigned char* end, uint32_t& codePoint);
bool IsValidUtf8(const char* text, size_t size);
// Whether XML 1.0 allows the character in a document.
inline bool IsXmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace hxl::viewer
