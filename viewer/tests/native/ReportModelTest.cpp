// The viewer's document model over reports written by the library's report writer and over
// hand-made reports for the edge cases.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "HXL_Common.h"
#include "ReportModel.h"

using namespace hxl::viewer;
using hxl::Format;
using hxl::TStringList;
using hxl::XMLEncode;

namespace {

// A report as the library writes it: header, collector elements built from the writer's line
// templates, footer; CR LF line ends.
std::string WriterReport(unsigned languageId, const std::vector<std::string>& body,
                         const std::string& machine = "WORKSTATION") {
  TStringList report;
  hxl::WriteXMLHeaderWith(report, languageId, "Windows XP Service Pack 2", 5, 1, 2600, machine);
  for (const std::string& line : body) report.Add(line);
  hxl::WriteXMLFooter(report);
  return report.Text();
}

std::string Data(const char* name, const char* type, const std::string& value, const char* unit = nullptr) {
  if (unit) return Format("<data name=\"%s\" type=\"%s\" unit=\"%s\">%s</data>", name, type, unit, XMLEncode(value));
  return Format("<data name=\"%s\" type=\"%s\">%s</data>", name, type, XMLEncode(value));
}

std::vector<std::string> FullBody() {
  return {
      "<CPU classname=\"TCPU\">",
      Data("Count", "integer", "2"),
      Data("NameString", "string", "  Intel(R) Pentium(R) 4 CPU 3.00GHz  "),
      Data("FriendlyName", "string", "Pentium 4"),
      Data("Frequency", "integer", "2993", "MHz"),
      "</CPU>",
      "<Memory classname=\"TMemory\">",
      Data("PhysicalTotal", "integer", "536870912", "B"),
      "</Memory>",
      "<OperatingSystem classname=\"TOperatingSystem\">",
      Data("RegisteredUser", "string", "Smith & Sons"),
      "<section name=\"Environment\">",
      Data("PATH", "string", "C:\\WINDOWS"),
      "</section>",
      "</OperatingSystem>",
      "<Machine classname=\"TMachine\">",
      Data("Computer", "string", "Desktop PC"),
      "</Machine>",
      "<SMBIOS classname=\"TSMBIOS\">",
      "<section name=\"Chassis\">",
      Data("Model", "string", "Mini Tower"),
      "</section>",
      "<section name=\"Mainboard\">",
      Data("Model", "string", "P4P800"),
      "</section>",
      "<section name=\"MemorySlot\">",
      "<section name=\"Slot_0\">",
      Data("Size", "integer", "256", "MB"),
      Data("Type", "string", "DDR"),
      "</section>",
      "<section name=\"Slot_1\">",
      Data("Size", "integer", "0", "MB"),
      "</section>",
      "<section name=\"Slot_2\">",
      Data("Size", "integer", "512", "MB"),
      Data("Type", "string", "DDR2"),
      "</section>",
      "</section>",
      "</SMBIOS>",
      "<Display classname=\"TDisplay\">",
      Data("Adapter", "string", "RADEON 9600"),
      Data("MemorySize", "integer", "134217728", "B"),
      "</Display>",
      "<Monitor classname=\"TMonitor\">",
      "<section name=\"Plug and Play Monitor\">",
      "</section>",
      "<section name=\"SyncMaster\">",
      "</section>",
      "</Monitor>",
      "<Storage classname=\"TStorage\">",
      "<section name=\"Disk_0\">",
      "</section>",
      "</Storage>",
      "<TCPIP classname=\"TTCPIP\">",
      "<section name=\"Adapter_0\">",
      Data("Name", "string", "Realtek RTL8139"),
      Data("IPAddress", "string", "192.168.1.2"),
      "</section>",
      "<section name=\"Adapter_1\">",
      Data("IPAddress", "string", "10.0.0.1"),
      "</section>",
      "<section name=\"Adapter_2\">",
      Data("Name", "string", "Wireless"),
      "</section>",
      "</TCPIP>",
  };
}

TReportDocument& Loaded(TReportDocument& doc, const std::string& text) {
  std::string utf8, error;
  EXPECT_TRUE(ReportText(text, Latin1Decoder, utf8, error)) << error;
  EXPECT_TRUE(doc.Load(utf8, error)) << error;
  return doc;
}

std::string LoadError(const std::string& bytes) {
  std::string utf8, error;
  if (!ReportText(bytes, Latin1Decoder, utf8, error)) return error;
  // Parsing in place and parsing a copy of text the caller keeps give the same verdict (the parser
  // may place the error a character apart in the two modes).
  TReportDocument copyDoc;
  std::string copyError;
  bool copied = copyDoc.Load(utf8.data(), utf8.size(), copyError);
  TReportDocument doc;
  if (doc.Load(utf8, error)) {
    EXPECT_TRUE(copied) << copyError;
    return "";
  }
  EXPECT_FALSE(copied);
  EXPECT_EQ(copyError.substr(0, 30), error.substr(0, 30));
  EXPECT_FALSE(doc.Loaded());
  EXPECT_FALSE(copyDoc.Loaded());
  return error;
}

std::vector<std::string> Names(const std::vector<TTreeItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.Name);
  return out;
}

}  // namespace

TEST(ViewerEncoding, DeclaredNamesMapToTheirLanguagesCodePages) {
  struct Case {
    unsigned language;
    unsigned codePage;
  } cases[] = {{0x0409, 1252}, {0x0404, 950}, {0x0405, 1250}, {0x040D, 1255}, {0x0411, 932},
               {0x0412, 949},  {0x0419, 1251}, {0x0804, 936}};
  for (const Case& c : cases) {
    std::string text = WriterReport(c.language, {});
    TTextEncoding enc = DetectEncoding(text.data(), text.size());
    EXPECT_EQ(enc.declaredName, hxl::EncodingNameForLanguage(c.language));
    EXPECT_EQ(enc.kind, TTextEncoding::ekCodePage) << enc.declaredName;
    EXPECT_EQ(enc.codePage, c.codePage) << enc.declaredName;
  }
  EXPECT_EQ(CodePageForEncoding("UTF-8"), 65001u);
  EXPECT_EQ(CodePageForEncoding("shift_jis"), 932u);
  EXPECT_EQ(CodePageForEncoding("x-unknown"), 0u);
}

TEST(ViewerEncoding, ByteOrderMarksAndMissingDeclarations) {
  EXPECT_EQ(DetectEncoding("\xEF\xBB\xBF<a/>", 7).kind, TTextEncoding::ekUtf8);
  EXPECT_EQ(DetectEncoding("\xEF\xBB\xBF<a/>", 7).bomLength, 3u);
  EXPECT_EQ(DetectEncoding("\xFF\xFE<\0", 4).kind, TTextEncoding::ekUtf16LE);
  EXPECT_EQ(DetectEncoding("\xFE\xFF\0<", 4).kind, TTextEncoding::ekUtf16BE);
  EXPECT_EQ(DetectEncoding("<classes/>", 10).kind, TTextEncoding::ekUtf8);
  EXPECT_EQ(DeclaredEncodingName("<?xml version='1.0' encoding = 'KOI8-R'?>", 41), "KOI8-R");
  EXPECT_EQ(DeclaredEncodingName("<?xml version=\"1.0\"?><a encoding=\"x\"/>", 38), "");
  EXPECT_EQ(DeclaredEncodingName("<?xml encoding=\"unterminated", 28), "");
}

TEST(ViewerEncoding, Latin1TextAndUtf16BecomeUtf8) {
  std::string report = WriterReport(0x0409, {"<Machine classname=\"TMachine\">",
                                             Data("Computer", "string", "Caf\xE9 \x80"), "</Machine>"});
  std::string utf8, error;
  ASSERT_TRUE(ReportText(report, Latin1Decoder, utf8, error));
  EXPECT_NE(utf8.find("Caf\xC3\xA9 \xE2\x82\xAC"), std::string::npos);
  // The copyright reference of the header resolves to the sign itself.
  TReportDocument doc;
  ASSERT_TRUE(doc.Load(utf8, error));
  EXPECT_NE(std::string(doc.Root().attribute("copyright").value()).find("\xC2\xA9"), std::string::npos);

  const char le[] = "\xFF\xFE<\0c\0l\0a\0s\0s\0e\0s\0/\0>\0";
  ASSERT_TRUE(ReportText(std::string(le, sizeof le - 1), nullptr, utf8, error));
  EXPECT_EQ(utf8, "<classes/>");
  EXPECT_FALSE(ReportText(std::string("\xFF\xFE<", 3), nullptr, utf8, error));

  // A code page the decoder cannot convert is never shown as if it were right: the text comes
  // with a warning that names the declared encoding.
  std::string sjis = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><classes machine=\"\x93\xFA\"/>";
  std::string warning;
  EXPECT_TRUE(ReportText(sjis, Latin1Decoder, utf8, error, &warning));
  EXPECT_NE(warning.find("932"), std::string::npos) << warning;
  EXPECT_NE(warning.find("Shift_JIS"), std::string::npos) << warning;
  // Nothing at all to decode with: an error that names it.
  EXPECT_FALSE(ReportText(sjis, nullptr, utf8, error));
  EXPECT_NE(error.find("Shift_JIS"), std::string::npos);
}

// UTF-16 in bytes: little or big endian, with or without a byte-order mark.
std::string Utf16(const std::string& ascii, bool bigEndian, bool mark) {
  std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (char c : ascii) {
    out += bigEndian ? '\0' : c;
    out += bigEndian ? c : '\0';
  }
  return out;
}

TEST(ViewerEncoding, FirstBytesAsXmlReadsThem) {
  struct Case {
    std::string bytes;
    TTextEncoding::Kind kind;
    size_t bom;
  } cases[] = {
      {Utf16("<?xml version='1.0'?>", false, false), TTextEncoding::ekUtf16LE, 0},
      {Utf16("<?xml version='1.0'?>", true, false), TTextEncoding::ekUtf16BE, 0},
      {Utf16("<classes/>", false, false), TTextEncoding::ekUtf16LE, 0},
      {Utf16("\r\n<classes/>", true, false), TTextEncoding::ekUtf16BE, 0},
      {Utf16("<classes/>", false, true), TTextEncoding::ekUtf16LE, 2},
      {std::string("\0\0\0<\0\0\0?", 8), TTextEncoding::ekUcs4BE, 0},
      {std::string("<\0\0\0?\0\0\0", 8), TTextEncoding::ekUcs4LE, 0},
      {std::string("\0\0\xFE\xFF\0\0\0<", 8), TTextEncoding::ekUcs4BE, 4},
      {std::string("\xFF\xFE\0\0<\0\0\0", 8), TTextEncoding::ekUcs4LE, 4},
      {std::string("\0\0<\0\0\0?\0", 8), TTextEncoding::ekUcs4Unusual, 0},
      {std::string("\0<\0\0\0?\0\0", 8), TTextEncoding::ekUcs4Unusual, 0},
      {"<?xml version='1.0'?><classes/>", TTextEncoding::ekUtf8, 0},
  };
  for (const Case& c : cases) {
    TTextEncoding enc = DetectEncoding(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(enc.kind, c.kind) << testing::PrintToString(c.bytes);
    EXPECT_EQ(enc.bomLength, c.bom) << testing::PrintToString(c.bytes);
  }
  // EBCDIC: the declaration read through the characters all EBCDIC code pages share.
  // <?xml version="1.0" encoding="IBM037"?>
  const std::string ebcdic =
      "\x4C\x6F\xA7\x94\x93\x40\xA5\x85\x99\xA2\x89\x96\x95\x7E\x7F\xF1\x4B\xF0\x7F\x40\x85\x95\x83\x96\x84\x89"
      "\x95\x87\x7E\x7F\xC9\xC2\xD4\xF0\xF3\xF7\x7F\x6F\x6E";
  TTextEncoding enc = DetectEncoding(ebcdic.data(), ebcdic.size());
  EXPECT_TRUE(enc.ebcdic);
  EXPECT_EQ(enc.declaredName, "IBM037");
  EXPECT_EQ(enc.codePage, 37u);
}

TEST(ViewerEncoding, Utf16AndUcs4WithoutMarkLoad) {
  std::string report = WriterReport(0x0409, FullBody(), "NOMARK");
  std::string ucs4;
  for (char c : report) ucs4 += std::string(1, c) + std::string(3, '\0');
  for (const std::string& bytes : {Utf16(report, false, false), Utf16(report, true, false), ucs4}) {
    std::string utf8, error;
    ASSERT_TRUE(ReportText(bytes, nullptr, utf8, error)) << error;
    EXPECT_EQ(utf8, report);
    TReportDocument doc;
    ASSERT_TRUE(doc.Load(utf8, error)) << error;
    EXPECT_EQ(doc.RootItem().Name, "NOMARK");
  }
  // A lone surrogate is no character: found where it stands, not turned into another one.
  std::string utf8, error;
  ASSERT_TRUE(ReportText(Utf16("<classes>x</classes>", false, false).replace(18, 2, std::string("\0\xD8", 2)), nullptr, utf8, error));
  TReportDocument doc;
  EXPECT_FALSE(doc.Load(utf8, error));
  EXPECT_EQ(doc.Result(), TReportDocument::lrNotWellFormed);
  EXPECT_NE(error.find("column 10"), std::string::npos) << error;
  EXPECT_FALSE(ReportText(std::string("\0\0<\0\0\0?\0", 8), nullptr, utf8, error));
  EXPECT_NE(error.find("UCS-4"), std::string::npos) << error;
}

TEST(ViewerEncoding, NamesWindowsHasACodePageFor) {
  struct Case {
    const char* name;
    unsigned codePage;
  } cases[] = {
      {"EUC-JP", 20932},     {"iso-8859-5", 28595}, {"ISO-8859-2", 28592}, {"ISO-8859-15", 28605},
      {"windows-1251", 1251}, {"CP866", 866},        {"ibm-850", 850},      {"IBM01141", 1141},
      {"ibm273", 20273},     {"x-sjis", 932},       {"GB18030", 54936},    {"KOI8-U", 21866},
      {"euc-kr", 949},       {"utf-8", 65001},      {"x-unknown", 0},      {"windows-", 0},
      {"cp", 0},             {"cp99999999", 0},     {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CodePageForEncoding(c.name), c.codePage) << c.name;
}

TEST(ViewerEncoding, GuessedTextComesWithAWarning) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;     // what the machine attribute becomes
    const char* warning;  // part of the warning, or "" for none
  } cases[] = {
      {"unknown name, bytes that are UTF-8", "<?xml version='1.0' encoding='utf8x'?><classes machine='\xC3\xA9'/>",
       "\xC3\xA9", "\"utf8x\", for which Windows has no code page: its text is shown as UTF-8"},
      {"unknown name, other bytes", "<?xml version='1.0' encoding='EUC-XX'?><classes machine='\xE9'/>", "\xC3\xA9",
       "\"EUC-XX\", for which Windows has no code page: its text is shown in the system's code page"},
      {"a 16-bit name on 8-bit text", "<?xml version='1.0' encoding='UTF-16'?><classes machine='\xE9'/>", "\xC3\xA9",
       "\"UTF-16\", but its bytes are 8-bit text"},
      {"a code page the system cannot convert", "<?xml version='1.0' encoding='EUC-JP'?><classes machine='\xC6\xFC'/>",
       "\xC3\x86\xC3\xBC", "code page 20932 of the declared encoding \"EUC-JP\" is not available"},
      {"unknown name, ASCII text: nothing to guess", "<?xml version='1.0' encoding='x-what'?><classes machine='a'/>",
       "a", ""},
      {"a known name", "<?xml version='1.0' encoding='windows-1252'?><classes machine='\x80'/>", "\xE2\x82\xAC", ""},
  };
  for (const Case& c : cases) {
    std::string utf8, error, warning;
    ASSERT_TRUE(ReportText(c.bytes, Latin1Decoder, utf8, error, &warning)) << c.what << ": " << error;
    if (*c.warning)
      EXPECT_NE(warning.find(c.warning), std::string::npos) << c.what << ": " << warning;
    else
      EXPECT_EQ(warning, "") << c.what;
    TReportDocument doc;
    ASSERT_TRUE(doc.Load(utf8, error)) << c.what << ": " << error;
    EXPECT_EQ(doc.RootItem().Name, c.text) << c.what;
  }
}

TEST(ViewerDocument, TreeShowsEveryElementButData) {
  TReportDocument doc;
  Loaded(doc, WriterReport(0x0409, FullBody(), "HOST&1"));
  TTreeItem root = doc.RootItem();
  EXPECT_EQ(root.Name, "HOST&1");
  EXPECT_EQ(root.Kind, nkMachine);
  std::vector<TTreeItem> top = doc.TreeChildren(root.element);
  EXPECT_EQ(Names(top), (std::vector<std::string>{"CPU", "Memory", "OperatingSystem", "Machine", "SMBIOS", "Display",
                                                  "Monitor", "Storage", "TCPIP"}));
  for (const auto& i : top) EXPECT_EQ(i.Kind, nkElement);
  EXPECT_FALSE(TReportDocument::HasTreeChildren(top[0].element));  // CPU holds data only
  ASSERT_TRUE(TReportDocument::HasTreeChildren(top[4].element));
  std::vector<TTreeItem> smbios = doc.TreeChildren(top[4].element);
  EXPECT_EQ(Names(smbios), (std::vector<std::string>{"Chassis", "Mainboard", "MemorySlot"}));
  EXPECT_EQ(smbios[2].Kind, nkSection);
  EXPECT_EQ(TReportDocument::TreeChildCount(smbios[2].element), 3);
  EXPECT_EQ(Names(doc.TreeChildren(smbios[2].element)), (std::vector<std::string>{"Slot_0", "Slot_1", "Slot_2"}));
}

TEST(ViewerDocument, DataElementsNeverBecomeTreeNodes) {
  TReportDocument doc;
  Loaded(doc, "<classes machine=\"m\"><CPU><data name=\"x\"><section name=\"hidden\"/><inner/></data>"
              "<DATA name=\"y\"/><section name=\"S\"/></CPU></classes>");
  auto top = doc.TreeChildren(doc.Root());
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(Names(doc.TreeChildren(top[0].element)), std::vector<std::string>{"S"});
  EXPECT_EQ(TReportDocument::DataRows(top[0].element).size(), 2u);  // letter case ignored
}

TEST(ViewerDocument, GridRowsOfANodeAndOfTheRoot) {
  TReportDocument doc;
  Loaded(doc, WriterReport(0x0409, FullBody()));
  pugi::xml_node cpu = FindChildElement(doc.Root(), "cpu", smElementName);
  std::vector<TGridRow> rows = doc.Rows(TReportDocument::ItemFor(cpu), {});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3].Name, "Frequency");
  EXPECT_EQ(rows[3].Value, "2993");
  EXPECT_EQ(rows[3].DataType, "integer");
  EXPECT_EQ(rows[3].UnitName, "MHz");
  EXPECT_EQ(rows[1].Value, "  Intel(R) Pentium(R) 4 CPU 3.00GHz  ");  // blanks kept
  EXPECT_EQ(GridText(rows[3], 0), "Frequency");
  EXPECT_EQ(GridText(rows[3], 1), "integer");
  EXPECT_EQ(GridText(rows[3], 2), "2993");
  EXPECT_EQ(GridText(rows[3], 3), "MHz");
  EXPECT_EQ(GridText(rows[3], 4), "");

  pugi::xml_node os = FindChildElement(doc.Root(), "OperatingSystem", smElementName);
  EXPECT_EQ(TReportDocument::DataRows(os)[0].Value, "Smith & Sons");

  TFileInfo file{12345, "2026-12-15 03:00:00"};
  std::vector<TGridRow> root = doc.Rows(doc.RootItem(), file);
  ASSERT_EQ(root.size(), 4u);
  EXPECT_EQ(root[0].Name, "ReportVersion");
  EXPECT_EQ(root[0].Value, "8.6.2");
  EXPECT_EQ(root[1].Name, "ReportOS");
  EXPECT_EQ(root[1].Value, "Windows XP Service Pack 2 (5.1.2600)");
  EXPECT_EQ(root[2].Value, "2026-12-15 03:00:00");
  EXPECT_EQ(root[2].DataType, "datetime");
  EXPECT_EQ(root[3].Value, "12345");
  EXPECT_EQ(root[3].UnitName, "B");

  // An element with no data shows no rows, but still has its markup.
  pugi::xml_node monitor = FindChildElement(doc.Root(), "Monitor", smElementName);
  EXPECT_TRUE(TReportDocument::DataRows(monitor).empty());
  EXPECT_NE(TReportDocument::Markup(monitor).find("<section name=\"SyncMaster\""), std::string::npos);
}

TEST(ViewerDocument, MarkupOfAnElementHoldsItsDescendants) {
  TReportDocument doc;
  Loaded(doc, WriterReport(0x0409, FullBody()));
  pugi::xml_node slots = FindElement(doc.Root(), "MemorySlot", smSectionName);
  std::string markup = TReportDocument::Markup(slots);
  EXPECT_EQ(markup.find("<section name=\"MemorySlot\">"), 0u);
  EXPECT_NE(markup.find("DDR2"), std::string::npos);
  EXPECT_EQ(markup.find("Mainboard"), std::string::npos);
  EXPECT_NE(TReportDocument::Markup(FindElement(doc.Root(), "OperatingSystem", smElementName)).find("Smith &amp; Sons"),
            std::string::npos);
}

TEST(ViewerLookup, FindChildElementModes) {
  TReportDocument doc;
  Loaded(doc, "<classes><A><data name=\"X\">1</data><section name=\"X\">s</section><x/></A>"
              "<section name=\"top\"/></classes>");
  pugi::xml_node a = FindChildElement(doc.Root(), "a", smElementName);
  ASSERT_TRUE(a);
  EXPECT_STREQ(FindChildElement(a, "x", smElementName).name(), "x");
  EXPECT_STREQ(FindChildElement(a, "x", smSectionName).name(), "section");
  EXPECT_STREQ(FindChildElement(a, "x", smDataName).name(), "data");
  EXPECT_FALSE(FindChildElement(doc.Root(), "X", smDataName));  // direct children only
  EXPECT_FALSE(FindChildElement(pugi::xml_node(), "X", smElementName));
  EXPECT_TRUE(FindChildElement(doc.Root(), "TOP", smSectionName));
}

TEST(ViewerLookup, FindElementWalksDepthFirstAndSkipsData) {
  TReportDocument doc;
  Loaded(doc, "<classes>"
              "<A><section name=\"S\"><section name=\"deep\" id=\"1\"/></section></A>"
              "<section name=\"deep\" id=\"2\"/>"
              "<B><data name=\"d\"><section name=\"inData\"/></data></B>"
              "</classes>");
  pugi::xml_node deep = FindElement(doc.Root(), "DEEP", smSectionName);
  ASSERT_TRUE(deep);
  EXPECT_STREQ(deep.attribute("id").value(), "1");  // children before the next sibling
  EXPECT_STREQ(FindElement(doc.Root(), "b", smElementName).name(), "B");
  EXPECT_FALSE(FindElement(doc.Root(), "inData", smSectionName));  // data is not entered
  EXPECT_FALSE(FindElement(doc.Root(), "data", smElementName));    // nor matched
  EXPECT_FALSE(FindElement(doc.Root(), "d", smDataName));          // other modes match nothing
  EXPECT_FALSE(FindElement(doc.Root(), "S", 7));
  EXPECT_FALSE(FindElement(doc.Root(), "nothing", smSectionName));
}

TEST(ViewerOverview, FullReport) {
  TReportDocument doc;
  Loaded(doc, WriterReport(0x0409, FullBody()));
  TOverview ov = doc.BuildOverview({100, "15.12.2026 03:00:00"});
  EXPECT_EQ(ov.lMachine, "WORKSTATION - Smith & Sons");
  EXPECT_EQ(ov.lPC, "Desktop PC");
  EXPECT_EQ(ov.lVersion, "Report Version: 8.6.2 - Windows XP Service Pack 2 (5.1.2600)");
  EXPECT_EQ(ov.lDate, "Report Timestamp: 15.12.2026 03:00:00");
  std::vector<std::string> expected = {
      "                Case: Mini Tower",
      "                 CPU: 2 x Intel(R) Pentium(R) 4 CPU 3.00GHz - 2993 MHz",
      "         Motherboard: P4P800",
      "              Memory: 768 MB - 2 x DDR2",
      "                 VGA: RADEON 9600 - 128 MB",
      "             Monitor 1: Plug and Play Monitor",
      "             Monitor 2: SyncMaster",
      "             Storage 1: Disk_0",
      "      Network card 1: Realtek RTL8139 (192.168.1.2)",
      "      Network card 3: Wireless",
  };
  EXPECT_EQ(ov.lines, expected);
}

TEST(ViewerOverview, EdgeCases) {
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> lines;
    std::string machine;
  } cases[] = {
      {"no machine attribute, no OperatingSystem", "", {}, " - "},
      {"physical total when there are no slots",
       "<Memory><data name=\"PhysicalTotal\">536870912</data></Memory>",
       {"              Memory: 512 MB"},
       " - "},
      {"physical total above 2 GB",
       "<Memory><data name=\"PhysicalTotal\">4294967296</data></Memory>",
       {"              Memory: 4096 MB"},
       " - "},
      {"a total that is not a number leaves the line out",
       "<Memory><data name=\"PhysicalTotal\">lots</data></Memory>",
       {},
       " - "},
      {"slots that give nothing still show the slot line",
       "<SMBIOS><section name=\"MemorySlot\"><section name=\"s\"><data name=\"Size\">0</data></section>"
       "</section></SMBIOS><Memory><data name=\"PhysicalTotal\">1048576</data></Memory>",
       {"              Memory: 0 MB - 0 x "},
       " - "},
      {"blank name string falls back to the friendly name",
       "<CPU><data name=\"NameString\">   </data><data name=\"FriendlyName\">Athlon XP</data></CPU>",
       {"                 CPU: Athlon XP"},
       " - "},
      {"CPU parts only when their data exist", "<CPU/>", {"                 CPU: "}, " - "},
      {"case line without a model", "<SMBIOS><section name=\"Chassis\"/></SMBIOS>", {"                Case: "}, " - "},
      {"network lines stop at the first missing adapter",
       "<TCPIP><section name=\"Adapter_0\"><data name=\"Name\">A</data></section>"
       "<section name=\"Adapter_2\"><data name=\"Name\">C</data></section></TCPIP>",
       {"      Network card 1: A"},
       " - "},
      {"display without memory size", "<Display><data name=\"Adapter\">VGA</data></Display>",
       {"                 VGA: VGA"}, " - "},
  };
  for (const Case& c : cases) {
    TReportDocument doc;
    Loaded(doc, "<classes>" + c.body + "</classes>");
    TOverview ov = doc.BuildOverview({});
    EXPECT_EQ(ov.lines, c.lines) << c.what;
    EXPECT_EQ(ov.lMachine, c.machine) << c.what;
    EXPECT_EQ(ov.lPC, "System Overview") << c.what;
    EXPECT_EQ(doc.RootItem().Name, "") << c.what;
  }
}

TEST(ViewerDocument, AnAreaTheLibraryCouldNotGatherShowsItsReason) {
  TReportDocument doc;
  Loaded(doc, "<classes machine=\"m\"><CPU classname=\"TCPU\"><data name=\"Count\">1</data></CPU>"
              "<Memory classname=\"TMemory\" error=\"access violation (C0000005)\"></Memory>"
              "<Display classname=\"TDisplay\" error=\"the driver answered badly\"/></classes>");
  const std::vector<TTreeItem> top = doc.TreeChildren(doc.Root());
  EXPECT_EQ(Names(top), (std::vector<std::string>{"CPU", "Memory - not gathered: access violation (C0000005)",
                                                  "Display - not gathered: the driver answered badly"}));
  EXPECT_EQ(top[0].Failure, "");
  const std::vector<TGridRow> rows = doc.Rows(top[1], {});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "Error");
  EXPECT_EQ(rows[0].Value, "access violation (C0000005)");
  EXPECT_EQ(doc.Rows(top[0], {}).size(), 1u);
  const TOverview ov = doc.BuildOverview({});
  EXPECT_EQ(ov.lines, (std::vector<std::string>{"                 CPU: 1 x ", "                 VGA: ",
                                                "              Memory: not gathered (access violation (C0000005))",
                                                "             Display: not gathered (the driver answered badly)"}));
}

TEST(ViewerSort, TextOrderIsStableAndReversible) {
  std::vector<TGridRow> rows = {{"a", "10", "x", ""}, {"b", "2", "x", ""}, {"c", "9", "y", ""}, {"d", "10", "y", ""}};
  auto cmp = [](const std::string& a, const std::string& b) { return a.compare(b); };
  std::vector<size_t> order;
  SortRows(rows, order, 1, true, cmp);  // column 1 is the type
  EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3}));
  SortRows(rows, order, 2, true, cmp);  // Value: texts, so 10 before 2 before 9
  EXPECT_EQ(order, (std::vector<size_t>{0, 3, 1, 2}));
  SortRows(rows, order, 2, false, cmp);
  EXPECT_EQ(order, (std::vector<size_t>{2, 1, 0, 3}));
}

TEST(ViewerBadInput, ClearMessagesAndAnEmptyDocument) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty file", "", "empty"},
      {"plain text", "hello world", "not a well-formed XML report"},
      {"binary", std::string("\x00\x01\x02\xFF\xFE\x00<", 7), "not a well-formed XML report"},
      {"unclosed element", "<classes>\r\n<CPU>\r\n</classes>", "line 3"},
      {"other root element", "<?xml version=\"1.0\"?><html><body/></html>", "root element is <html>"},
      {"other root element, non-ASCII name", "<caf\xC3\xA9/>", "root element is <caf??>"},
      {"declaration only", "<?xml version=\"1.0\"?>", "not a well-formed XML report"},
      {"deep nesting", "<classes>" + [] {
         std::string s;
         for (int i = 0; i < 2000; ++i) s += "<a>";
         for (int i = 0; i < 2000; ++i) s += "</a>";
         return s;
       }() + "</classes>",
       "deeper than"},
  };
  for (const Case& c : cases) {
    std::string error = LoadError(c.bytes);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
  // A hundred thousand levels: rejected without exhausting the stack.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  EXPECT_NE(LoadError(deep).find("well-formed"), std::string::npos);
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  EXPECT_NE(LoadError("<classes>" + deep + "</classes>").find("deeper"), std::string::npos);
}

// What the parser lets through must still be called not well-formed, at the right place; what
// XML allows must still load.
TEST(ViewerWellFormed, FaultsThePlainParserLetsThrough) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;  // "" when the text is well-formed
    int line, column;
  } cases[] = {
      {"undefined entity", "<classes>\r\n  &nbsp;</classes>", "undefined entity (&nbsp;)", 2, 3},
      {"reference to NUL", "<classes machine=\"&#0;\"/>", "does not allow (&#0;)", 1, 19},
      {"reference to a control character", "<classes>&#x1;</classes>", "does not allow (&#x1;)", 1, 10},
      {"reference to U+FFFE", "<classes>&#xFFFE;</classes>", "does not allow", 1, 10},
      {"reference beyond Unicode", "<classes>&#99999999999;</classes>", "does not allow", 1, 10},
      {"bare ampersand", "<classes>Smith & Sons</classes>", "'&' that starts no reference", 1, 16},
      {"reference without semicolon", "<classes a=\"&amp\"/>", "'&' that starts no reference", 1, 13},
      {"junk after the root element", "<classes/>\r\njunk", "text after the root element", 2, 1},
      {"a second root element", "<classes></classes>\n<classes/>", "a second root element", 2, 1},
      {"text before the root element", "x<classes/>", "text before the root element", 1, 1},
      {"CDATA outside the root", "<classes/><![CDATA[x]]>", "CDATA section outside", 1, 11},
      {"cut UTF-8 sequence", "<classes>\xC3</classes>", "no valid character", 1, 10},
      {"overlong UTF-8", "<classes>\xC0\xAF</classes>", "no valid character", 1, 10},
      {"UTF-8 surrogate", "<classes>\xC3\xA9\xED\xA0\x80</classes>", "no valid character", 1, 11},
      {"U+FFFE", "<classes>\xEF\xBF\xBE</classes>", "does not allow (U+FFFE)", 1, 10},
      {"NUL byte", std::string("<classes>\0</classes>", 20), "NUL", 1, 10},
      {"'<' in an attribute value", "<classes machine=\"a<b\"/>", "'<' in an attribute value", 1, 20},
      {"repeated attribute", "<classes machine=\"a\" os='b' machine=\"c\"/>", "second attribute \"machine\"", 1, 29},
      {"'--' in a comment", "<classes><!-- a -- b --></classes>", "\"--\" inside a comment", 1, 17},
      {"']]>' in text", "<classes>a]]>b</classes>", "\"]]>\" in text", 1, 11},
      {"declaration after white space", " <?xml version=\"1.0\"?><classes/>", "not at the start", 1, 2},
      {"declaration inside the root", "<classes><?xml version=\"1.0\"?></classes>", "not at the start", 1, 10},
      {"document type after the root", "<classes/><!DOCTYPE classes>", "document type declaration", 1, 11},
      {"fault of the parser comes first", "<classes><a></b>&x;</classes>", "mismatch", 1, 15},
      {"fault of the check comes first", "<classes>&x;<a></b></classes>", "undefined entity (&x;)", 1, 10},
      // Well-formed.
      {"declared entity", "<!DOCTYPE classes [<!ENTITY co \"Qorvex\"><!-- & -->]><classes machine=\"&co;\"/>", "", 0, 0},
      {"external definitions", "<!DOCTYPE classes SYSTEM \"report.dtd\"><classes>&other;</classes>", "", 0, 0},
      {"parameter entities", "<!DOCTYPE classes [<!ENTITY % p SYSTEM \"p.ent\"> %p;]><classes>&q;</classes>", "", 0, 0},
      {"references", "<classes machine=\"&lt;&#65;&#x42;&#x10000;&quot;&apos;&gt;&amp;\"/>", "", 0, 0},
      {"markup that may hold anything",
       "<?xml version=\"1.0\"?>\r\n<?xml-stylesheet href=\"a?b&c\"?><!-- & < ] - --><classes a='\"' b=\"'\">"
       "<![CDATA[a & b <c> ]] ]]>]</classes><!-- end --> \r\n",
       "", 0, 0},
      {"non-ASCII names and text", "<classes><caf\xC3\xA9 \xC3\xA9t\xC3\xA9=\"\xF0\x9F\x98\x80\"/></classes>", "", 0, 0},
  };
  for (const Case& c : cases) {
    TReportDocument doc;
    std::string error;
    bool loaded = doc.Load(c.bytes, error);
    if (!*c.message) {
      EXPECT_TRUE(loaded) << c.what << ": " << error;
      EXPECT_EQ(doc.Result(), TReportDocument::lrLoaded) << c.what;
      continue;
    }
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_EQ(doc.Result(), TReportDocument::lrNotWellFormed) << c.what;
    EXPECT_NE(error.find("not a well-formed XML report"), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    std::string where = "(line " + std::to_string(c.line) + ", column " + std::to_string(c.column) + ")";
    EXPECT_NE(error.find(where), std::string::npos) << c.what << ": " << error;
    // The offset is where the editor puts its caret; it agrees with line and column.
    int line = 0, column = 0;
    TReportDocument::LineColumn(c.bytes.data(), c.bytes.size(), doc.ErrorOffset(), line, column);
    EXPECT_EQ(line, c.line) << c.what;
    EXPECT_EQ(column, c.column) << c.what;
  }
}

TEST(ViewerWellFormed, ReportsOfTheWriterLoadAndControlCharactersOnlyWarn) {
  // Every language's encoding name, with the writer's own escapes.
  for (unsigned language : {0x0409u, 0x0404u, 0x0405u, 0x040Du, 0x0411u, 0x0412u, 0x0419u, 0x0804u}) {
    TReportDocument doc;
    Loaded(doc, WriterReport(language, FullBody(), "HOST<&>\"'\xA9"));
    EXPECT_EQ(doc.Warning(), "") << language;
  }
  // The writer writes control characters of the machine's texts as blanks...
  TReportDocument written;
  Loaded(written, WriterReport(0x0409, {"<Software>", Data("DisplayName", "string", "Tool\x01"), "</Software>"}));
  EXPECT_EQ(written.Warning(), "");
  // ...but reports of earlier versions can hold them raw. XML forbids them, so such a report
  // loads with a note where the first one stands.
  std::string earlier = WriterReport(0x0409, {"<Software>", Data("DisplayName", "string", "Tool "), "</Software>"});
  earlier.replace(earlier.find("Tool "), 5, "Tool\x01");
  TReportDocument doc;
  Loaded(doc, earlier);
  EXPECT_NE(doc.Warning().find("Line 4, column 44 holds a control character (code 1)"), std::string::npos)
      << doc.Warning();
}

TEST(ViewerWellFormed, LinesAndColumnsCountAsTheEditorDoes) {
  struct Case {
    std::string text;
    size_t offset;
    int line, column;
  } cases[] = {
      {"ab\r\ncd", 4, 2, 1}, {"ab\r\ncd", 5, 2, 2}, {"a\rb\rc", 4, 3, 1}, {"a\n\r\nb", 4, 3, 1},
      {"\xC3\xA9\xC3\xA9x", 4, 1, 3}, {"\xE6\x97\xA5\n\xF0\x9F\x98\x80x", 8, 2, 2}, {"abc", 99, 1, 4},
  };
  for (const Case& c : cases) {
    int line = 0, column = 0;
    TReportDocument::LineColumn(c.text.data(), c.text.size(), c.offset, line, column);
    EXPECT_EQ(line, c.line) << testing::PrintToString(c.text) << " at " << c.offset;
    EXPECT_EQ(column, c.column) << testing::PrintToString(c.text) << " at " << c.offset;
  }
}

TEST(ViewerWellFormed, NotAReportIsToldApartFromNotWellFormed) {
  struct Case {
    std::string bytes;
    TReportDocument::TLoadResult result;
  } cases[] = {
      {"", TReportDocument::lrEmpty},
      {"<html><body/></html>", TReportDocument::lrNotReport},
      {"<?xml version=\"1.0\"?><!-- only a comment -->", TReportDocument::lrNotWellFormed},
      {"<html><body></html>", TReportDocument::lrNotWellFormed},
      {"<classes/>", TReportDocument::lrLoaded},
  };
  for (const Case& c : cases) {
    TReportDocument doc;
    std::string error;
    doc.Load(c.bytes, error);
    EXPECT_EQ(doc.Result(), c.result) << c.bytes << ": " << error;
    EXPECT_EQ(doc.ErrorOffset() != TReportDocument::npos, c.result == TReportDocument::lrNotWellFormed) << c.bytes;
  }
}

TEST(ViewerFixtures, ReportsInTheFixtureFolderLoad) {
  const char* src = std::getenv("HXL_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  struct Case {
    const char* file;
    bool loads;
  } cases[] = {{"sample-report.xml", true}, {"not-a-report.xml", false}};
  for (const Case& c : cases) {
    std::ifstream in(std::string(src) + "/tests/fixtures/viewer/" + c.file, std::ios::binary);
    ASSERT_TRUE(in) << c.file;
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(LoadError(ss.str()).empty(), c.loads) << c.file;
  }
}
