// The source page's rich text of the 8-bit kind of window: the same characters, one paragraph per
// line, each kind of markup in its colour, RTF's own characters escaped.
#include <gtest/gtest.h>

#include <string>

#include "XmlRtf.h"

namespace {

using hxl::viewer::XmlToRtf;

// The body of the rich text: what follows the font size.
std::string Body(const std::string& text, bool colour) {
  std::string rtf = XmlToRtf(text, 1252, "Courier New", 20, colour);
  size_t at = rtf.find("\\fs20 ");
  EXPECT_NE(at, std::string::npos) << rtf;
  EXPECT_EQ(rtf.back(), '}');
  return rtf.substr(at + 6, rtf.size() - at - 7);
}

TEST(XmlRtf, KeepsTheCharactersAndTheirLines) {
  struct Case {
    const char* text;
    const char* body;
  } const cases[] = {
      {"a{b}\\c", "a\\{b\\}\\\\c"},
      {"x\r\ny\nz\rw", "x\\par\ny\\par\nz\\par\nw"},
      {"last\r\n", "last\\par\n\\par\n"},  // the empty last line stays
      {"Caf\xE9\tM", "Caf\\'e9\\tab M"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Body(c.text, false), c.body) << c.text;
  std::string rtf = XmlToRtf("x", 1250, "Courier New", 20, false);
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1250", 0), 0u) << rtf;
  EXPECT_EQ(rtf.find("colortbl"), std::string::npos);
}

TEST(XmlRtf, ColoursEachKindOfMarkup) {
  // cf1 markup, cf2 element name, cf3 attribute name, cf4 value, cf5 comment, cf6 declaration,
  // cf7 entity reference, cf0 text.
  EXPECT_EQ(Body("<a b=\"1\">t&amp;u</a>", true),
            "\\cf1 <\\cf2 a \\cf3 b\\cf1 =\\cf4 \"1\"\\cf1 >\\cf0 t\\cf7 &amp;\\cf0 u\\cf1 </\\cf2 a\\cf1 >");
  EXPECT_EQ(Body("<?xml v?><!-- c -->", true), "\\cf6 <?xml v?>\\cf5 <!-- c -->");
  EXPECT_NE(XmlToRtf("<a/>", 1252, "Courier New", 20, true).find("\\colortbl"), std::string::npos);
}

}  // namespace
