// GenerateXMLReport through the real HXLC.DLL, bound by name as a host binds it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "HXL_Areas.h"
#include "HXL_Common.h"
#include "HXLC_Intf.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"
#include "WinTestMain.h"

using namespace hxltest;

namespace {

// Binds the DLL once for the whole suite. Each test gets its own temporary folder, and Generate
// calls the bound export and then reads back whatever is on disk.
class ExportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(HXLC_Bind(), nullptr) << "HXLC.DLL beside the test program"; }
  static void TearDownTestSuite() { HXLC_Unbind(); }

  // Returns the file's bytes after the call. A call that wrote nothing therefore shows the file's
  // earlier content rather than an error.
  std::string Generate(uint32_t flags, const std::string& name) {
    GenerateXMLReport(static_cast<int>(flags), name.c_str());
    return ReadFileBytes(name);
  }
  // CountFiles on this folder lets tests see any file the export leaves beside its target.
  TempFolder dir_;
};

// The collector elements in report order; sub-collectors' elements follow their owner.
int RankOf(const std::string& element) {
  // Sub-collectors share their owner's rank, so equal ranks may come in any order. For example,
  // Network (8), TCPIP (8), Devices (9) passes, but Memory (3) before CPU (2) fails.
  static const std::map<std::string, int> kRanks = {
      {"Machine", 0},    {"SMBIOS", 0},          {"BIOS", 0},      {"OperatingSystem", 1}, {"NTSpecific", 1},
      {"TimeZone", 1},   {"Internet", 1},        {"LocaleInfo", 1}, {"CPU", 2},            {"CPUFeatures", 2},
      {"CPUCache", 2},   {"Memory", 3},          {"Display", 4},   {"Monitor", 5},         {"APM", 6},
      {"Media", 7},      {"Network", 8},         {"TCPIP", 8},     {"Winsock", 8},         {"Devices", 9},
      {"DeviceResources", 9}, {"Storage", 10},   {"USB", 11},      {"Engines", 12},        {"DirectX", 12},
      {"ASPI32", 12},    {"Disk", 13},           {"Printers", 14}, {"Software", 15},       {"Startup", 16},
      {"ProcessList", 17}};
  auto it = kRanks.find(element);
  // An element missing from the table gets -1, which the caller reports as a failure.
  return it == kRanks.end() ? -1 : it->second;
}

// The element and data names of a report, without values (which change between runs).
void AddShape(const pugi::xml_node& node, const std::string& path, std::vector<std::string>& shape) {
  for (pugi::xml_node c : node.children()) {
    if (c.type() != pugi::node_element) continue;
    // Each path keeps only element names and the name attribute, e.g. "/CPU[]/data[Vendor]". An
    // element without a name attribute gets empty brackets.
    const std::string p = path + "/" + c.name() + "[" + c.attribute("name").value() + "]";
    shape.push_back(p);
    // Depth-first recursion, so paths come out in document order and two shapes compare element by
    // element.
    AddShape(c, p, shape);
  }
}
std::vector<std::string> Shape(const pugi::xml_node& root) {
  std::vector<std::string> shape;
  AddShape(root, "", shape);
  return shape;
}

TEST_F(ExportTest, WritesAWellFormedReport) {
  // Null here means HXLC_Bind found no export of that name.
  ASSERT_NE(GenerateXMLReport, nullptr);
  const std::string bytes = Generate(0, dir_.File("r.xml"));
  ASSERT_FALSE(bytes.empty());
  // No byte-order mark, CR LF after every line including the last, no bare line feeds.
  EXPECT_EQ(bytes.compare(0, 5, "<?xml"), 0);
  // Guards the substr below, which would underflow on a file shorter than two bytes.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
    }

  const size_t eol = bytes.find("\r\n");
  // The declaration's encoding must follow the system default language, as the library maps it.
  EXPECT_EQ(bytes.substr(0, eol), hxl::Format("<?xml version=\"1.0\" encoding=\"%s\" standalone=\"yes\"?>",
                                              hxl::EncodingNameForLanguage(GetSystemDefaultLangID())));
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(ParseReport(bytes, doc, error)) << error;
  const pugi::xml_node root = doc.child("classes");
  ASSERT_TRUE(root);
  EXPECT_STREQ(root.attribute("componentname").value(), "Hexlume");
  EXPECT_STREQ(root.attribute("version").value(), "8.6.2");
  // The parsed value and the raw bytes are checked separately: the parser must yield the sign, and
  // the file must hold it as a numeric character reference.
  EXPECT_STREQ(root.attribute("copyright").value(), "Copyright \xC2\xA9 Qorvex Software");
  EXPECT_NE(bytes.find("copyright=\"Copyright &#169; Qorvex Software\""), std::string::npos);
  // The DLL computed its globals in this process too: the same version and machine.
  EXPECT_EQ(root.attribute("os").value(), hxl::OSName + " (" + std::to_string(hxl::OSMajorVersion) + "." +
                                              std::to_string(hxl::OSMinorVersion) + "." +
                                              std::to_string(hxl::OSBuildNumber) + ")");
  EXPECT_EQ(root.attribute("machine").value(), hxl::MachineName);
  // The collector elements that exist come in report order.
  int last = -1;
  // last keeps the highest rank seen, so an element that comes too early fails on its own line.
  for (pugi::xml_node n : root.children()) {
    const int rank = RankOf(n.name());
    EXPECT_GE(rank, 0) << n.name();
    EXPECT_GE(rank, last) << n.name() << " out of order";
    last = std::max(last, rank);
  }
}

TEST_F(ExportTest, AlwaysPresentAreasAndIgnoredBits) {
  // The CPU, memory and operating-system bits, and bits above 17, change nothing.
  std::vector<std::vector<std::string>> shapes;
  // 0x1041 sets bits 0, 6 and 12; 0xFFFC0000 sets bits 18 through 31. Both must give the same
  // shape as 0.
  for (uint32_t flags : {0x0u, 0x1041u, 0xFFFC0000u}) {
    pugi::xml_document doc;
    std::string error;
    // The same file name is reused, so each call must replace the previous report.
    ASSERT_TRUE(ParseReport(Generate(flags, dir_.File("f.xml")), doc, error)) << flags << ": " << error;
    shapes.push_back(Shape(doc.child("classes")));
  }
  EXPECT_EQ(shapes[0], shapes[1]);
  EXPECT_EQ(shapes[0], shapes[2]);
}

TEST_F(ExportTest, SecondCallReplacesTheFile) {
  const std::string name = dir_.File("twice.xml");
  // A write that did not truncate would leave this tail of 'x' after the report.
  ASSERT_TRUE(WriteBytes(name, std::string(100000, 'x')));  // longer than the report
  const std::string first = Generate(0, name);
  // A run of 51 'x' can only come from the old content.
  ASSERT_EQ(first.find('x' + std::string(50, 'x')), std::string::npos);
  const std::string second = Generate(0, name);
  ASSERT_FALSE(second.empty());
  // Compares up to the second CR LF: the declaration and the root's opening tag, whose attributes
  // do not change between runs.
  EXPECT_EQ(first.substr(0, first.find("\r\n", first.find("\r\n") + 2)),
            second.substr(0, second.find("\r\n", second.find("\r\n") + 2)));  // same header
  EXPECT_EQ(dir_.CountFiles(), 1);  // nothing left beside it
}

TEST_F(ExportTest, FailuresLeaveEverythingAsItWas) {
  const std::string previous = "previous report\r\n";
  const std::string readOnly = dir_.File("readonly.xml");
  ASSERT_TRUE(WriteBytes(readOnly, previous));
  // Opening this file for writing now fails.
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  const std::string locked = dir_.File("locked.xml");
  ASSERT_TRUE(WriteBytes(locked, previous));
  // Share mode 0 denies every other open while this handle is held.
  HANDLE lock = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);

  // Each call must return without crashing and without touching any existing file.
  GenerateXMLReport(0, nullptr);
  GenerateXMLReport(0, "");
  GenerateXMLReport(0, dir_.Path().c_str());                            // a folder
  GenerateXMLReport(0, dir_.File("no such folder\\r.xml").c_str());     // a missing folder
  GenerateXMLReport(0, dir_.File("bad<name>?.xml").c_str());            // an invalid name
  GenerateXMLReport(0, readOnly.c_str());
  GenerateXMLReport(0, locked.c_str());
  // Closed before reading back, because the lock would also block ReadFileBytes.
  CloseHandle(lock);

  EXPECT_EQ(ReadFileBytes(readOnly), previous);
  EXPECT_EQ(ReadFileBytes(locked), previous);
  // Two is the read-only file plus the locked file.
  EXPECT_EQ(dir_.CountFiles(), 2);  // no temporary files left behind
  // And the library still works afterwards.
  EXPECT_FALSE(Generate(0, dir_.File("after.xml")).empty());
}

// A plain test with no fixture; it checks only header constants against the area table.
TEST(Binding, FlagConstantsAreTheLibrarys) {
  // The constants hosts compile in name the flag bits the library reads.
  const std::map<std::string, uint32_t> constants = {
      {"cpu", HXLC_CPU},         {"machine", HXLC_MACHINE},     {"devices", HXLC_DEVICES},   {"display", HXLC_DISPLAY},
      {"network", HXLC_NETWORK}, {"media", HXLC_MEDIA},         {"memory", HXLC_MEMORY},     {"storage", HXLC_STORAGE},
      {"usb", HXLC_USB},         {"engines", HXLC_ENGINES},     {"apm", HXLC_APM},           {"disk", HXLC_DISK},
      {"os", HXLC_OS},           {"printers", HXLC_PRINTERS},   {"software", HXLC_SOFTWARE}, {"startup", HXLC_STARTUP},
      {"processes", HXLC_PROCESSES}, {"monitor", HXLC_MONITOR}};
  // Equal counts, plus a lookup for every row, mean each area has exactly one constant.
  EXPECT_EQ(constants.size(), hxl::kAreaCount);
  for (const hxl::TAreaRow& area : hxl::kAreas) {
    const auto constant = constants.find(area.hostName);
    ASSERT_NE(constant, constants.end()) << area.hostName;
    // An area with flagBit 3, for example, must have the constant 8.
    EXPECT_EQ(constant->second, 1u << area.flagBit) << area.hostName;
  }
  // The all-areas constant must be the union the library computes.
  EXPECT_EQ(static_cast<uint32_t>(HXLC_ALL), hxl::AllFlags());
}

}  // namespace
