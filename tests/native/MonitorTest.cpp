// The monitor collector's pure part: EDID decoding of every recorded block of real monitors
// (tests/fixtures/edid) against the reference decodings beside them and the expectations table,
// untrusted blocks (short, unterminated texts, foreign bytes), the EDID file reader and the
// Monitor element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HXL_MonitorData.h"
#include "ReportXml.h"
#include "pugixml.hpp"

using namespace hxl;
using hxltest::ExpectWellFormed;
using hxltest::Lines;

namespace {

namespace fs = std::filesystem;

std::string FixtureDir() {
  if (const char* root = std::getenv("HXL_SOURCE_DIR")) return std::string(root) + "/tests/fixtures/edid";
  return (fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "edid").string();
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string t = ReadText(path);
  return std::vector<uint8_t>(t.begin(), t.end());
}

// The recorded blocks: every file without an extension of its own (".txt", ".tsv", ".md").
std::vector<std::string> BlockFiles() {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(FixtureDir())) {
    const std::string name = e.path().filename().string();
    const std::string ext = e.path().extension().string();
    if (ext == ".txt" || ext == ".tsv" || ext == ".md") continue;
    files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string RStrip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// What the reference decoding states about the base block.
struct Reference {
  std::string version, manufacturer, gamma;
  long model = -1;
  unsigned long serial = 0;
  int week = -1, year = -1, width = -1, height = -1;
  std::vector<std::string> names, serialTexts, dataTexts;
};

std::string Strip(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : RStrip(s.substr(b));
}

Reference ReadReference(const std::string& file) {
  static const std::regex version("EDID Structure Version & Revision: (\\S+)"), manufacturer("^    Manufacturer: (\\S+)"),
      model("^    Model: (\\d+)"), serial("^    Serial Number: (\\d+)"), madeIn("Made in: week (\\d+) of (\\d+)"),
      madeInYear("Made in: (\\d+)"), modelYear("Model year: (\\d+)"),
      size("Maximum image size: (\\d+) cm x (\\d+) cm"), gamma("Gamma: (\\S+)"),
      name("Display Product Name: '(.*)'"), serialText("Display Product Serial Number: '(.*)'"),
      dataText("(Alphanumeric Data String|SPWG PC Maker P/N): '(.*)'");
  std::string path = FixtureDir() + "/" + file + ".first128.edid-decode.txt";
  if (!fs::exists(path)) path = FixtureDir() + "/" + file + ".edid-decode.txt";
  std::istringstream in(ReadText(path));
  Reference r;
  std::string line;
  std::smatch m;
  bool base = false;
  while (std::getline(in, line)) {
    if (line.rfind("Block 0,", 0) == 0) base = true;
    else if (line.rfind("Block ", 0) == 0 && base) break;
    if (!base) continue;
    if (std::regex_search(line, m, version)) r.version = m[1];
    else if (std::regex_search(line, m, manufacturer)) r.manufacturer = m[1];
    else if (std::regex_search(line, m, model)) r.model = std::stol(m[1]);
    else if (std::regex_search(line, m, serial)) r.serial = std::stoul(m[1]);
    else if (std::regex_search(line, m, madeIn)) {
      r.week = std::stoi(m[1]);
      r.year = std::stoi(m[2]);
    } else if (std::regex_search(line, m, madeInYear) || std::regex_search(line, m, modelYear)) {
      r.week = 0;
      r.year = std::stoi(m[1]);
    } else if (std::regex_search(line, m, size)) {
      r.width = std::stoi(m[1]);
      r.height = std::stoi(m[2]);
    } else if (std::regex_search(line, m, gamma)) r.gamma = m[1];
    else if (line.find("Gamma is defined in an extension block") != std::string::npos) r.gamma = "0.00";
    else if (std::regex_search(line, m, name)) r.names.push_back(m[1]);
    else if (std::regex_search(line, m, serialText)) r.serialTexts.push_back(Strip(m[1]));
    else if (std::regex_search(line, m, dataText)) r.dataTexts.push_back(Strip(m[2]));
  }
  return r;
}

std::string FirstNotEmpty(const std::vector<std::string>& texts) {
  for (const std::string& t : texts)
    if (!t.empty()) return t;
  return std::string();
}

// The name parts as the reference shows them (up to the line feed, blanks kept): a part of all 13
// characters was not ended by a line feed and goes on in the next part without a blank.
std::string JoinNameParts(const std::vector<std::string>& parts) {
  std::string r;
  bool continues = false;
  for (const std::string& p : parts) {
    const std::string t = Strip(p);
    if (t.empty()) {
      continues = false;
      continue;
    }
    if (continues) r += RStrip(p);
    else r += (r.empty() ? "" : " ") + t;
    continues = p.size() == 13;
  }
  return r;
}

// The three letters of the stored manufacturer word (big-endian, five bits per letter).
std::string ManufacturerLetters(uint16_t stored) {
  const unsigned v = static_cast<unsigned>((stored & 0xFF) << 8 | stored >> 8);
  std::string s;
  for (int shift : {10, 5, 0}) s += static_cast<char>('A' - 1 + ((v >> shift) & 0x1F));
  return s;
}

TMonitorRecord Decode(const std::vector<uint8_t>& bytes) {
  TMonitorRecord m;
  DecodeEDID(bytes.data(), bytes.size(), m);
  return m;
}

// A block with a valid header and the given descriptors (tag, 13 text bytes) in the four slots.
std::vector<uint8_t> BlockWith(const std::vector<std::pair<uint8_t, std::string>>& descriptors) {
  std::vector<uint8_t> b(128, 0);
  for (int i = 1; i < 7; ++i) b[i] = 0xFF;
  for (size_t i = 0; i < descriptors.size() && i < 4; ++i) {
    uint8_t* d = b.data() + 54 + 18 * i;
    d[3] = descriptors[i].first;
    const std::string& t = descriptors[i].second;
    for (size_t j = 0; j < 13 && j < t.size(); ++j) d[5 + j] = static_cast<uint8_t>(t[j]);
  }
  return b;
}

}  // namespace

TEST(EDIDFixtures, EveryRecordedBlockDecodesAsTheReferenceDecodingStates) {
  const std::vector<std::string> files = BlockFiles();
  ASSERT_EQ(files.size(), 129u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const TMonitorRecord m = Decode(ReadBytes(FixtureDir() + "/" + file));
    const Reference r = ReadReference(file);
    EXPECT_EQ(m.EDIDVersion, r.version);
    EXPECT_EQ(ManufacturerLetters(m.ManufacturerCode), r.manufacturer);
    EXPECT_EQ(m.ProductCode, r.model);
    EXPECT_EQ(m.SerialNumber, r.serial);
    EXPECT_EQ(m.Week, r.week);
    EXPECT_EQ(m.Year, r.year);
    if (r.width >= 0) {
      EXPECT_EQ(m.Width, r.width);
      EXPECT_EQ(m.Height, r.height);
    }
    EXPECT_EQ(Format("%1.2f", m.Gamma), r.gamma);
    EXPECT_EQ(m.MonitorName, JoinNameParts(r.names));
    const std::string serialText = FirstNotEmpty(r.serialTexts);
    EXPECT_EQ(m.ProductNumber, serialText.empty() ? FirstNotEmpty(r.dataTexts) : serialText);
  }
}

// The expectations table of the blocks' source names each monitor by its name descriptors (a
// laptop panel without one by its data strings, which are no name) and states week and year.
TEST(EDIDFixtures, NamesAndDatesMatchTheExpectationsTable) {
  std::istringstream table(ReadText(FixtureDir() + "/expected.tsv"));
  std::string row;
  std::getline(table, row);  // header
  int named = 0, rows = 0;
  while (std::getline(table, row)) {
    std::vector<std::string> f;
    std::stringstream cells(row);
    for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(cell);
    if (f.size() < 5) continue;
    SCOPED_TRACE(f[0]);
    ++rows;
    const std::vector<uint8_t> bytes = ReadBytes(FixtureDir() + "/" + f[0]);
    const TMonitorRecord m = Decode(bytes);
    // The table writes a model year (week byte FFh) without a week.
    EXPECT_EQ(bytes[16] == 0xFF ? Format("%d", m.Year) : Format("%d/%d", m.Week, m.Year), f[4]);
    if (f[2] == "(undef)") {
      EXPECT_EQ(m.MonitorName, "");
    } else if (!m.MonitorName.empty()) {
      EXPECT_EQ(m.MonitorName, RStrip(f[2]));
      ++named;
    }
  }
  EXPECT_EQ(rows, 128);
  EXPECT_GE(named, 110);
}

TEST(EDIDFixtures, AnExtensionBlockAndAStrayByteAfterTheBaseBlockChangeNothing) {
  for (const char* file : {"lcd.regis", "lcd.dell-U2415"}) {
    SCOPED_TRACE(file);
    std::vector<uint8_t> bytes = ReadBytes(FixtureDir() + "/" + file);
    ASSERT_GT(bytes.size(), 128u);
    const TMonitorRecord whole = Decode(bytes);
    bytes.resize(128);
    const TMonitorRecord base = Decode(bytes);
    EXPECT_EQ(whole.MonitorName, base.MonitorName);
    EXPECT_EQ(whole.ProductNumber, base.ProductNumber);
    EXPECT_EQ(whole.SerialNumber, base.SerialNumber);
  }
}

TEST(EDIDFields, StoredBytesGiveTheReportedValues) {
  std::vector<uint8_t> b = BlockWith({});
  b[12] = 0x01;  // serial 01 00 00 00
  b[16] = 7;
  b[17] = 13;
  b[18] = 1;
  b[19] = 3;
  b[21] = 47;
  b[22] = 30;
  b[23] = 120;
  TMonitorRecord m = Decode(b);
  EXPECT_EQ(Format("%8.8x", m.SerialNumber), "00000001");
  EXPECT_EQ(m.Year, 2003);
  EXPECT_EQ(m.Week, 7);
  EXPECT_EQ(m.EDIDVersion, "1.3");
  EXPECT_EQ(m.Width, 47);
  EXPECT_EQ(m.Height, 30);
  EXPECT_EQ(Format("%1.2f", m.Gamma), "2.20");
  b[23] = 0;
  b[12] = 0;
  b[15] = 0xAB;
  m = Decode(b);
  EXPECT_EQ(Format("%1.2f", m.Gamma), "1.00");
  EXPECT_EQ(Format("%8.8x", m.SerialNumber), "AB000000");
  // A gamma given in an extension block, and a model year without a week of manufacture.
  b[23] = 0xFF;
  b[16] = 0xFF;
  b[17] = 23;
  m = Decode(b);
  EXPECT_EQ(Format("%1.2f", m.Gamma), "0.00");
  EXPECT_EQ(m.Week, 0);
  EXPECT_EQ(m.Year, 2013);
}

TEST(EDIDDescriptors, TextsComeFromTheirTagsWhereverTheDescriptorsStand) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint8_t, std::string>> descriptors;
    const char* name;
    const char* product;
  };
  const Case cases[] = {
      {"name first", {{0xFC, "DELL U2410\n  "}, {0xFF, "F525M0A5ALXL\n"}}, "DELL U2410", "F525M0A5ALXL"},
      {"name last", {{0xFD, "\x38\x4b\x1e"}, {0xFF, "L460C1184049\n"}, {0x10, ""}, {0xFC, "AL1716\n      "}},
       "AL1716", "L460C1184049"},
      {"data string without serial", {{0xFE, "LGPhilipsLCD\n"}, {0xFE, "LP154W01-A5\n"}}, "", "LGPhilipsLCD"},
      {"serial before data string", {{0xFE, "ABC\n"}, {0xFF, "123\n"}}, "", "123"},
      {"name over two descriptors, the first full", {{0xFC, "Studioworks N"}, {0xFC, "2200P\n"}}, "Studioworks N2200P", ""},
      {"a word broken over two descriptors", {{0xFC, "Cinema Displa"}, {0xFC, "y\n"}}, "Cinema Display", ""},
      {"three descriptors, two full", {{0xFC, "Nvidia Defaul"}, {0xFC, "t Flat Panel\n"}, {0xFE, "X\n"}, {0xFC, "x"}},
       "Nvidia Default Flat Panel x", "X"},
      {"first part ended by its line feed", {{0xFC, "DELL\n"}, {0xFC, "U2410\n"}}, "DELL U2410", ""},
      {"first part full with a closing blank", {{0xFC, "ABCDEFGHIJKL "}, {0xFC, "M\n"}}, "ABCDEFGHIJKL M", ""},
      {"empty second name", {{0xFC, "L1960TR\n"}, {0xFC, "\n            "}}, "L1960TR", ""},
      {"blank data string", {{0xFE, "             "}, {0xFC, "B101715\n"}}, "B101715", ""},
      {"no line feed, 13 characters", {{0xFC, "ABCDEFGHIJKLMNOP"}}, "ABCDEFGHIJKLM", ""},
      {"zero padding", {{0xFC, std::string("SyncMaster\0\0\0", 13)}}, "SyncMaster", ""},
      {"foreign bytes", {{0xFC, "Caf\xE9 \x7F\x80X\n"}}, "Caf? ??X", ""},
      {"binary field of a panel's data string", {{0xFE, "XD570\x01" "154W02\n"}}, "", "XD570"},
      {"no descriptors", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TMonitorRecord m = Decode(BlockWith(c.descriptors));
    EXPECT_EQ(m.MonitorName, c.name);
    EXPECT_EQ(m.ProductNumber, c.product);
  }
}

TEST(EDIDDescriptors, ATimingDescriptorIsNoText) {
  // A detailed timing whose bytes happen to hold FCh at the tag position: its pixel clock is not 0.
  std::vector<uint8_t> b = BlockWith({{0xFC, "NOT A NAME\n"}});
  b[54] = 0x30;
  b[55] = 0x2A;
  EXPECT_EQ(Decode(b).MonitorName, "");
}

TEST(EDIDUntrusted, ShortAndMissingBlocksDecodeWithoutReadingOutside) {
  const std::vector<uint8_t> full = BlockWith({{0xFC, "NAME\n"}});
  for (size_t size : {size_t{0}, size_t{1}, size_t{20}, size_t{60}, size_t{70}, size_t{127}}) {
    SCOPED_TRACE(size);
    // A copy of exactly `size` bytes, so that AddressSanitizer sees any read beyond it.
    std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<long>(size));
    TMonitorRecord m;
    DecodeEDID(part.empty() ? nullptr : part.data(), part.size(), m);
    EXPECT_EQ(m.MonitorName, std::string("NAME").substr(0, size > 59 ? size - 59 : 0));
    EXPECT_EQ(m.EDIDVersion, "0.0");
  }
}

TEST(EDIDFile, BinaryAndPrintedHexFormsGiveTheSameBytes) {
  const std::vector<uint8_t> binary = ReadBytes(FixtureDir() + "/acer-al1716.2");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ParseEDIDFile(ReadText(FixtureDir() + "/acer-al1716.2"), bytes));
  EXPECT_EQ(bytes, binary);
  bytes.clear();
  ASSERT_TRUE(ParseEDIDFile(ReadText(FixtureDir() + "/acer-al1716.2.edid-decode.txt"), bytes));
  EXPECT_EQ(bytes, binary);
  // The form of an X server's verbose output: 16 bytes a line without blanks, indented by tabs.
  std::string verbose = "\tEDID: \n";
  for (size_t i = 0; i < binary.size(); i += 16) {
    verbose += "\t\t";
    for (size_t j = i; j < i + 16; ++j) verbose += Format("%2.2x", binary[j]);
    verbose += "\n";
  }
  verbose += "\tBrightness: 1.0\n";
  bytes.clear();
  ASSERT_TRUE(ParseEDIDFile(verbose, bytes));
  EXPECT_EQ(bytes, binary);
}

TEST(EDIDFile, TextThatHoldsNoBlockIsRejected) {
  const std::vector<uint8_t> before = {1, 2, 3};
  for (const char* content : {"", "not an EDID\n", "00 ff ff ff\n", "00 ff ff ff ff ff ff 00\n", "0 ff\n"}) {
    SCOPED_TRACE(content);
    std::vector<uint8_t> bytes = before;
    EXPECT_FALSE(ParseEDIDFile(content, bytes));
    EXPECT_EQ(bytes, before);
  }
  std::vector<uint8_t> bytes = before;
  EXPECT_FALSE(ParseEDIDFile(ReadText(FixtureDir() + "/expected.tsv"), bytes));
  EXPECT_EQ(bytes, before);
}

TEST(MonitorModel, TheHardwareIdentifiersFirstLineAfterItsBackslash) {
  const std::pair<const char*, const char*> cases[] = {
      {"MONITOR\\DEL4014\r\n", "DEL4014"},
      {"MONITOR\\ACR00A8\r\nMONITOR\\Other\r\n", "ACR00A8"},
      {"Monitor\\Default_Monitor", "Default_Monitor"},
      {"MONITOR\\ GSM4B60 ", "GSM4B60"},
      {"NOBACKSLASH", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MonitorModelFromHardwareID(c.first), c.second) << c.first;
}

TEST(MonitorReport, EveryMonitorIsASectionTitledByItsDeviceName) {
  std::vector<TMonitorRecord> monitors(3);
  for (TMonitorRecord& m : monitors) {
    m.Name = "Plug and Play Monitor";
    m.Model = "DEL4014";
    m.Manufacturer = "(Standard monitor types)";
  }
  const std::vector<uint8_t> b = ReadBytes(FixtureDir() + "/lcd.dell-U2410");
  DecodeEDID(b.data(), b.size(), monitors[0]);
  DecodeEDID(b.data(), b.size(), monitors[1]);
  monitors[2].Name = "Default Monitor <VGA & more>";
  monitors[2].Model = "";
  TStringList lines;
  WriteMonitorLines(monitors, lines);
  pugi::xml_document doc;
  ExpectWellFormed(lines, doc);
  const pugi::xml_node root = doc.document_element().child("Monitor");
  ASSERT_TRUE(root) << Lines(lines);
  EXPECT_STREQ(root.attribute("classname").value(), "TMonitor");
  EXPECT_STREQ(root.find_child_by_attribute("data", "name", "Count").text().get(), "3");
  std::vector<pugi::xml_node> sections;
  for (pugi::xml_node s : root.children("section")) sections.push_back(s);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_STREQ(sections[0].attribute("name").value(), "Plug and Play Monitor");
  EXPECT_STREQ(sections[1].attribute("name").value(), "Plug and Play Monitor");
  EXPECT_STREQ(sections[2].attribute("name").value(), "Default Monitor <VGA & more>");
  auto value = [](pugi::xml_node s, const char* name) {
    return std::string(s.find_child_by_attribute("data", "name", name).text().get());
  };
  std::vector<std::string> names;
  for (pugi::xml_node d : sections[0].children("data")) names.push_back(d.attribute("name").value());
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "ProductNumber", "Modul", "Manufacturer", "EDID", "Width",
                                             "Height", "Gamma", "SerialNumber", "Year", "Week"}));
  for (int i : {0, 1}) {
    EXPECT_EQ(value(sections[i], "Name"), "DELL U2410");
    EXPECT_EQ(value(sections[i], "Modul"), "DEL4014");
    EXPECT_EQ(value(sections[i], "EDID"), "1.3");
    EXPECT_EQ(value(sections[i], "Gamma"), "2.20");
  }
  EXPECT_STREQ(sections[0].find_child_by_attribute("data", "name", "Width").attribute("unit").value(), "cm");
  // Without an EDID value: the catalogue's names, empty texts and zero numbers.
  EXPECT_EQ(value(sections[2], "Name"), "");
  EXPECT_EQ(value(sections[2], "ProductNumber"), "");
  EXPECT_EQ(value(sections[2], "EDID"), "");
  EXPECT_EQ(value(sections[2], "Width"), "0");
  EXPECT_EQ(value(sections[2], "SerialNumber"), "00000000");
  EXPECT_EQ(value(sections[2], "Year"), "0");
}

TEST(EDIDFile, TheReportOfAFileNamesTheMonitorByItsBlock) {
  TStringList report;
  std::string error;
  ASSERT_TRUE(WriteEDIDFileReport(ReadText(FixtureDir() + "/lcd.dell-U2415"), report, error)) << error;
  pugi::xml_document doc;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  const pugi::xml_node section = doc.document_element().child("Monitor").child("section");
  EXPECT_STREQ(section.attribute("name").value(), "DELL U2415");
  EXPECT_STREQ(section.find_child_by_attribute("data", "name", "Modul").text().get(), "DELA0B9");
  EXPECT_FALSE(WriteEDIDFileReport("hello", report, error));
  EXPECT_FALSE(error.empty());
  // Letter codes outside A-Z in a damaged block.
  TMonitorRecord m;
  m.ManufacturerCode = 0x0000;
  m.ProductCode = 0x12AB;
  EXPECT_EQ(EDIDPnPID(m), "???12AB");
}
