// The report writer: header bytes, escaping, lists, formatting and saving.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "HXL_Common.h"
#include "HXL_ReportWriter.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"

using namespace hxl;

namespace {

// Only the language, OS name and machine name vary; version 5.1, build 2600 is fixed, so every
// expected header ends in "(5.1.2600)" and each line in CRLF.
std::string HeaderFor(unsigned lang, const std::string& os, const std::string& machine) {
  TStringList list;
  WriteXMLHeaderWith(list, lang, os, 5, 1, 2600, machine);
  return list.Text();
}

// Each case gives one input and its exact escaped output; the "&amp;" case shows escaping is not
// idempotent, so a raw value must be encoded only once.
TEST(XMLEncode, EscapesInOrder) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"plain text 123", "plain text 123"},
      {"a&b<c>d", "a&amp;b&lt;c&gt;d"},
      {"&amp;", "&amp;amp;"},  // an existing reference is escaped again
      {"\"q\" 'a'", "&quot;q&quot; &apos;a&apos;"},
      {"\xA9 2004", "&#169; 2004"},
      {"5 \xB5s", "5 &#181;s"},
      {"<&>", "&lt;&amp;&gt;"},
      {"tab\there\x01\xFF\xE9", "tab\there \xFF\xE9"},  // high characters pass, controls become blanks
  };
  // The input is streamed after a failure so the message names the case.
  for (const auto& c : cases) EXPECT_EQ(XMLEncode(c.in), c.out) << c.in;
}

// LeadByte is a global table shared by every XMLEncode test, so this test sets its ranges and
// clears them again before it ends; otherwise later tests would treat high bytes as lead bytes.
TEST(XMLEncode, LeavesTheSecondByteOfDoubleByteCharactersAlone) {
  // Shift_JIS lead bytes; 83 B5 is one katakana character, not a lead byte and a micro sign.
  for (int b = 0x81; b <= 0x9F; ++b) LeadByte[b] = true;
  for (int b = 0xE0; b <= 0xFC; ++b) LeadByte[b] = true;
  // Both byte pairs pass untouched while the ampersand and angle bracket between them are still
  // escaped.
  EXPECT_EQ(XMLEncode("\x83\xB5 & \x83\xA9<"), "\x83\xB5 &amp; \x83\xA9&lt;");
  EXPECT_EQ(XMLEncode("a\x83"), "a\x83");  // a lead byte at the very end stays as it is
  // With no lead byte before it, B5 becomes a character reference again.
  EXPECT_EQ(XMLEncode("\xB5"), "&#181;");
  // After clearing, the same two bytes split into a plain 83 and a reference for B5, as the next
  // check expects.
  for (bool& b : LeadByte) b = false;
  EXPECT_EQ(XMLEncode("\x83\xB5"), "\x83&#181;");
}

// Every code below 20h is tried; only tab, LF and CR survive, and each other code becomes exactly
// one blank, so "a?b" stays three characters.
TEST(XMLEncode, ControlCharactersBecomeBlanksButTabAndLineEndsStay) {
  for (int c = 0; c < 0x20; ++c) {
    const std::string in = std::string("a") + static_cast<char>(c) + "b";
    const bool kept = c == '\t' || c == '\n' || c == '\r';
    EXPECT_EQ(XMLEncode(in), kept ? in : "a b") << "character " << c;
  }
  EXPECT_EQ(XMLEncode("\x1B[31mred\x1B[0m"), " [31mred [0m");
  // The length argument keeps the embedded NUL, which a plain literal would cut off.
  EXPECT_EQ(XMLEncode(std::string("nul\0here", 8)), "nul here");
  // Only codes below 20h are replaced, so 7Fh is written as it is.
  EXPECT_EQ(XMLEncode("\x7F"), "\x7F");  // DEL is a character XML allows
}

TEST(XMLEncode, ControlCharactersAfterALeadByteAreNoSecondHalf) {
  // Trail bytes are 40h or above: a lead byte before a control or markup character is malformed
  // text, and that character is written as any other.
  for (int b = 0x81; b <= 0x9F; ++b) LeadByte[b] = true;
  // The control byte after the lead byte is still replaced, leaving the lead byte on its own.
  EXPECT_EQ(XMLEncode("\x83\x01"), "\x83 ");
  EXPECT_EQ(XMLEncode("\x83<\x83&"), "\x83&lt;\x83&amp;");
  // 40h counts as a trail byte, so 83 40 and 83 B5 stay pairs, and the final 07 becomes a blank.
  EXPECT_EQ(XMLEncode("\x83\x40\x83\xB5\x07"), "\x83\x40\x83\xB5 ");
  // Resets the shared table so later tests see no lead bytes.
  for (bool& b : LeadByte) b = false;
}

TEST(XMLEncode, ReportWithControlCharactersInEveryPlaceParses) {
  // Values as they come from an environment variable with a terminal escape sequence, a registry
  // text with 01h and 07h, a name with a NUL, and an OS name with a vertical tab.
  const std::string values[] = {"\x1B[1;32mgreen\x1B[0m", "Vendor\x01\x07", std::string("A\0B", 3), "tab\tCR\rLF\n"};
  TStringList list;
  // The OS name holds 0Bh and the machine name 02h; the expected attributes show both become
  // blanks, although the OS name is otherwise not escaped.
  WriteXMLHeaderWith(list, 1033, "Windows\x0B XP", 5, 1, 2600, "PC\x02");
  list.Add("<OperatingSystem classname=\"TOperatingSystem\">");
  list.Add("<section name=\"Environment\">");
  // Each value is encoded twice: once as the name attribute and once as the element text.
  for (const std::string& v : values)
    list.Add(Format("<data name=\"%s\" type=\"string\">%s</data>", XMLEncode(v), XMLEncode(v)));
  list.Add("</section>");
  list.Add("</OperatingSystem>");
  TStringList items;
  items.Add("\x10item\x11");
  // Control bytes in the item text and in the name prefix both turn into blanks, giving the name
  // "Item [0]".
  TReportWriter(list).List("Count", items, "Item\x1F");
  WriteXMLFooter(list);

  pugi::xml_document doc;
  std::string error;
  // ParseReport hands back the parser's error text so a failure shows where the report broke.
  ASSERT_TRUE(hxltest::ParseReport(list.Text(), doc, error)) << error;
  const pugi::xml_node root = doc.child("classes");
  EXPECT_STREQ(root.attribute("os").value(), "Windows  XP (5.1.2600)");
  EXPECT_STREQ(root.attribute("machine").value(), "PC ");
  const pugi::xml_node section = root.child("OperatingSystem").child("section");
  const char* expected[] = {" [1;32mgreen [0m", "Vendor  ", "A B", "tab\tCR\nLF\n"};  // the parser ends lines with LF
  int i = 0;
  // Counting guards against missing or extra data elements; ASSERT_LT stops before indexing past
  // the four expectations.
  for (pugi::xml_node data : section.children("data")) {
    ASSERT_LT(i, 4);
    EXPECT_STREQ(data.text().get(), expected[i]) << i;
    ++i;
  }
  EXPECT_EQ(i, 4);
  EXPECT_STREQ(root.find_child_by_attribute("data", "name", "Item [0]").text().get(), " item ");
}

TEST(XMLHeader, ExactBytes) {
  EXPECT_EQ(HeaderFor(1033, "Windows XP Service Pack 2", "OFFICE-PC"),
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\r\n"
            "<classes componentname=\"Hexlume\" version=\"8.6.2\" copyright=\"Copyright &#169; Qorvex Software\" "
            "os=\"Windows XP Service Pack 2 (5.1.2600)\" machine=\"OFFICE-PC\">\r\n");
}

TEST(XMLHeader, MachineEncodedOsNot) {
  // The same special characters go into both names: the machine name comes out escaped, the OS
  // name raw.
  const std::string h = HeaderFor(1033, "Name & <Co>", "R&D");
  EXPECT_NE(h.find("os=\"Name & <Co> (5.1.2600)\""), std::string::npos) << h;
  EXPECT_NE(h.find("machine=\"R&amp;D\""), std::string::npos) << h;
}

TEST(XMLHeader, UnknownVersionHasEmptyName) {
  TStringList list;
  // An empty OS name still leaves the blank before the parenthesized version.
  WriteXMLHeaderWith(list, 1033, "", 6, 0, 6000, "PC");
  EXPECT_NE(list[1].find("os=\" (6.0.6000)\""), std::string::npos);
}

TEST(XMLHeader, NinetyFiveBuildNumberKeepsItsHighWord) {
  // On the 95 family the build double word holds the version in its high 16 bits.
  TStringList list;
  // The whole double word 0x040A08AE is printed in decimal as 67766446, not cut to its low word.
  WriteXMLHeaderWith(list, 1033, "Windows 98 Second Edition", 4, 10, 0x040A08AE, "PC");
  EXPECT_NE(list[1].find("(4.10.67766446)"), std::string::npos) << list[1];
}

TEST(XMLHeader, EncodingByLanguage) {
  const struct {
    unsigned lang;
    const char* name;
  } cases[] = {{0x0404, "Big5"},      {0x0405, "windows-1250"}, {0x040D, "hebrew"}, {0x0411, "Shift_JIS"},
               {0x0412, "korean"},    {1049, "KOI8-R"},         {0x0804, "GB2312"}, {1033, "iso-8859-1"},
               {0x0407, "iso-8859-1"}, {0x0C04, "iso-8859-1"},  {0, "iso-8859-1"}};
  // Checks the lookup and that the header declares the same name; languages without an entry, such
  // as 0x0407 or 0, fall back to iso-8859-1.
  for (const auto& c : cases) {
    EXPECT_STREQ(EncodingNameForLanguage(c.lang), c.name) << c.lang;
    EXPECT_EQ(hxltest::DeclaredEncoding(HeaderFor(c.lang, "x", "y")), c.name);
  }
}

TEST(XMLHeader, FooterAndWholeReportParse) {
  TStringList list;
  // E9h only reads back as C3 A9 in UTF-8 if the parser honours the declared iso-8859-1, which the
  // check below relies on.
  WriteXMLHeaderWith(list, 1033, "Windows 2000 Service Pack 4", 5, 0, 2195, "M\xE9TIS & CO");
  list.Add(Format("<CPU classname=\"%s\">", "TCPU"));
  list.Add(Format("<data name=\"%s\" type=\"string\">%s</data>", "Name", XMLEncode("Intel\xAE <Pentium\xAE> & \xB5")));
  list.Add("</CPU>");
  WriteXMLFooter(list);
  // The footer must be the last line for the document to close.
  EXPECT_EQ(list[list.Count() - 1], "</classes>");
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(list.Text(), doc, error)) << error;
  EXPECT_STREQ(doc.child("classes").attribute("machine").value(), "M\xC3\xA9TIS & CO");
  // The escaped markup comes back as plain characters, and AEh and B5h as their two-byte UTF-8
  // forms.
  EXPECT_STREQ(doc.child("classes").child("CPU").child("data").text().get(),
               "Intel\xC2\xAE <Pentium\xC2\xAE> & \xC2\xB5");
}

// List writes an optional integer count line, then one string line per item named prefix[index],
// with the index starting at 0.
TEST(TypedWriter, ListShapes) {
  TStringList items;
  items.Add("first");
  items.Add("a<b");
  TStringList out;
  TReportWriter(out).List("Count", items, "Device");
  ASSERT_EQ(out.Count(), 3);
  EXPECT_EQ(out[0], "<data name=\"Count\" type=\"integer\">2</data>");
  EXPECT_EQ(out[1], "<data name=\"Device[0]\" type=\"string\">first</data>");
  EXPECT_EQ(out[2], "<data name=\"Device[1]\" type=\"string\">a&lt;b</data>");

  items.Add("third");
  out.Clear();
  // An empty count name drops the count line, so three items give three lines.
  TReportWriter(out).List("", items, "Item");  // no count line
  ASSERT_EQ(out.Count(), 3);
  EXPECT_EQ(out[2], "<data name=\"Item[2]\" type=\"string\">third</data>");

  TStringList empty;
  out.Clear();
  TReportWriter(out).List("Count", empty, "X");
  ASSERT_EQ(out.Count(), 1);
  EXPECT_EQ(out[0], "<data name=\"Count\" type=\"integer\">0</data>");
  out.Clear();
  // With no count name and no items nothing is written at all.
  TReportWriter(out).List("", empty, "X");
  EXPECT_EQ(out.Count(), 0);

  // Both names are escaped.
  out.Clear();
  TReportWriter(out).List("N&M", items, "A&B");
  EXPECT_EQ(out[0], "<data name=\"N&amp;M\" type=\"integer\">3</data>");
  EXPECT_EQ(out[1], "<data name=\"A&amp;B[0]\" type=\"string\">first</data>");
}

// Hex conversions print upper-case digits, and %x of -1 prints the full 32-bit pattern FFFFFFFF.
TEST(Format, Templates) {
  EXPECT_EQ(Format("%d", -5), "-5");
  EXPECT_EQ(Format("%d", 4000000000u), "4000000000");
  EXPECT_EQ(Format("%x", 255), "FF");
  EXPECT_EQ(Format("%x", -1), "FFFFFFFF");
  EXPECT_EQ(Format("%8.8x", 0x665B5001), "665B5001");
  EXPECT_EQ(Format("%8.8x", 0x1A), "0000001A");
  EXPECT_EQ(Format("%2.2d", 7), "07");
  EXPECT_EQ(Format("%d.%d", 5, 1), "5.1");
  EXPECT_EQ(Format("%4.4x - %4.4x", 0x8086, 0x1237), "8086 - 1237");
  EXPECT_EQ(Format("%s|%s", std::string("a"), "b"), "a|b");
  EXPECT_EQ(Format("100%%"), "100%");
  EXPECT_EQ(Format("%d and %d", 1), "1 and ");  // a missing argument prints nothing
  EXPECT_EQ(Format("%d", "text"), "");          // nor does a mistyped one
  // 2.25 and 0.125 are exact in binary, so these cases test the tie rule, not representation
  // error; 1999.999 checks the carry up to 2000.00.
  EXPECT_EQ(Format("%1.1f", 2.25), "2.3");  // exact ties round away from zero
  EXPECT_EQ(Format("%1.1f", -2.25), "-2.3");
  EXPECT_EQ(Format("%1.2f", 0.125), "0.13");
  EXPECT_EQ(Format("%1.2f", 1999.999), "2000.00");
}

TEST(Format, LocaleDecimalSeparator) {
  // DecimalSeparator is global; it is saved and restored so later Format calls see the dot again.
  const char saved = DecimalSeparator;
  DecimalSeparator = ',';
  EXPECT_EQ(Format("%1.1f", 3.14159), "3,1");
  EXPECT_EQ(Format("%1.2f MHz", 731.5), "731,50 MHz");
  // The dot here is literal template text, not a converted float.
  EXPECT_EQ(Format("%d.%d", 5, 1), "5.1");  // only floating-point conversions change
  DecimalSeparator = saved;
  EXPECT_EQ(Format("%1.2f", 731.5), "731.50");
}

// Text appends CRLF after every line, the last one included, so an empty line becomes a bare CRLF
// and an empty list an empty string.
TEST(StringList, TextEndsEveryLineWithCrLf) {
  TStringList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("a");
  list.Add("");
  list.Add("b");
  EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
}

// Each test gets a fresh folder from mkdtemp and removes it with all its contents afterwards.
class SaveToFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the six trailing X characters in place, so the template must be a writable
    // array.
    char tmpl[] = "/tmp/hxlsaveXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string dir_;
};

TEST_F(SaveToFileTest, ReplacesOnlyWithCompleteReport) {
  const std::string target = dir_ + "/report.xml";
  TStringList first, second;
  first.Add("one");
  second.Add("two");
  second.Add("lines");
  ASSERT_TRUE(SaveToFile(first, target));
  EXPECT_EQ(hxltest::ReadFileBytes(target), "one\r\n");
  ASSERT_TRUE(SaveToFile(second, target));
  EXPECT_EQ(hxltest::ReadFileBytes(target), "two\r\nlines\r\n");
  // A failure keeps the previous file and leaves no temporary behind.
  EXPECT_FALSE(SaveToFile(first, ""));
  // A missing parent folder and, below, a folder given as the target must both fail.
  EXPECT_FALSE(SaveToFile(first, dir_ + "/missing/report.xml"));
  EXPECT_FALSE(SaveToFile(first, dir_));  // a folder
  EXPECT_EQ(hxltest::ReadFileBytes(target), "two\r\nlines\r\n");
  // Exactly one entry in the folder proves the failed saves left no temporary file beside
  // report.xml.
  EXPECT_EQ(std::system(("test $(ls " + dir_ + " | wc -l) -eq 1").c_str()), 0);
}

}  // namespace

// The writer and its scopes live in an inner block so their destructors write the closing tags
// before the lines are compared.
TEST(TypedWriter, LinesOfEveryValueKind) {
  TStringList lines;
  {
    TReportWriter w(lines);
    auto element = w.Element("Storage", "TStorage");
    auto section = w.Section("Disk <1> & \"2\"\t");
    w.Text("Model", "A&B <x>\x01\tend");
    // MultiLineText keeps CR, LF and tab, while Text above turned both 01h and the tab into
    // blanks.
    w.MultiLineText("HotFixes", "Q1\r\nQ2\t&");
    w.Text("Vendor", "GenuineIntel", Source("CPUID"));
    w.Integer("Capacity", -5, Unit("B"));
    // A second Source argument adds a unit attribute after the source; the 64-bit maximum prints
    // unsigned.
    w.Integer("Big", 18446744073709551615ull, Source("CPUID", "KB"));
    w.Boolean("Boot", true);
    w.Boolean("Hidden", false, Source("API"));
    w.NamedInteger("PartitionType", "FAT<32>");
    // A Boolean given 0x80 writes 128: the number is printed, not reduced to 1.
    w.Boolean("Recognized", 0x80);
    // The third argument is the number of decimals: 2.2 with 2 gives 2.20, and 3.24 with 1 gives
    // 3.2.
    w.Float("Gamma", 2.2, 2);
    w.CapitalBoolean("Status", true);
    w.Float("Voltage", 3.24, 1, Unit("V"));
    w.HexInteger("PID", 0x1F4u);
    // A 16-bit -2 is printed in its own width as FFFE, not as a 32-bit pattern.
    w.HexInteger("ParentPID", int16_t{-2}, Unit("B"));
  }
  const std::vector<std::string> expected = {
      "<Storage classname=\"TStorage\">",
      "<section name=\"Disk &lt;1&gt; &amp; &quot;2&quot; \">",
      "<data name=\"Model\" type=\"string\">A&amp;B &lt;x&gt;  end</data>",
      "<data name=\"HotFixes\" type=\"string\">Q1\r\nQ2\t&amp;</data>",
      "<data name=\"Vendor\" type=\"string\" source=\"CPUID\">GenuineIntel</data>",
      "<data name=\"Capacity\" type=\"integer\" unit=\"B\">-5</data>",
      "<data name=\"Big\" type=\"integer\" source=\"CPUID\" unit=\"KB\">18446744073709551615</data>",
      "<data name=\"Boot\" type=\"boolean\">1</data>",
      "<data name=\"Hidden\" type=\"boolean\" source=\"API\">0</data>",
      "<data name=\"PartitionType\" type=\"integer\">FAT&lt;32&gt;</data>",
      "<data name=\"Recognized\" type=\"boolean\">128</data>",
      "<data name=\"Gamma\" type=\"float\">2.20</data>",
      "<data name=\"Status\" type=\"Boolean\">1</data>",
      "<data name=\"Voltage\" type=\"float\" unit=\"V\">3.2</data>",
      "<data name=\"PID\" type=\"integer\">1F4</data>",
      "<data name=\"ParentPID\" type=\"integer\" unit=\"B\">FFFE</data>",
      "</section>",
      "</Storage>",
  };
  EXPECT_EQ(lines.Lines(), expected);
}

TEST(TypedWriter, ScopesCloseInnermostFirstEvenWhenLeftByAnException) {
  TStringList lines;
  try {
    TReportWriter w(lines);
    auto outer = w.Section("a");
    // Only the moved-to scope closes "a", so two closing tags appear, not three.
    auto moved = std::move(outer);  // the moved-from scope closes nothing
    auto inner = w.Section("b");
    // Unwinding destroys inner, then moved, in reverse order of declaration, so "b" closes before
    // "a".
    throw 1;
  } catch (int) {
  }
  const std::vector<std::string> expected = {"<section name=\"a\">", "<section name=\"b\">", "</section>",
                                             "</section>"};
  EXPECT_EQ(lines.Lines(), expected);
}
