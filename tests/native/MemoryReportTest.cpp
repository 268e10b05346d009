// Memory collector, pure part: the values taken from the status records, the application
// addresses and the report element.
#include <gtest/gtest.h>

#include <string>

#include "HXL_MemoryData.h"
#include "ReportXml.h"

using namespace hxl;

namespace {

TEST(MemoryData, ApplicationAddresses) {
  EXPECT_EQ(ApplicationAddressValue(0xBFFEFFFFu, 32), -1073807361);  // 3 GB user space
  EXPECT_EQ(ApplicationAddressValue(0x7FFEFFFFu, 32), 2147418111);
  EXPECT_EQ(ApplicationAddressValue(0x10000u, 32), 65536);
  EXPECT_EQ(ApplicationAddressValue(0x7FFFFFFEFFFFull, 64), 140737488289791LL);
  TAddressSpaceInfo a;
  a.PageSize = 4096;
  a.AllocationGranularity = 65536;
  a.MinimumApplicationAddress = 0x10000;
  a.MaximumApplicationAddress = 0xBFFEFFFF;
  a.PointerBits = 32;
  TMemoryValues v;
  ApplyAddressSpace(a, v);
  EXPECT_EQ(v.PageSize, 4096);
  EXPECT_EQ(v.AllocGranularity, 65536);
  EXPECT_EQ(v.MinAppAddress, 65536);
  EXPECT_EQ(v.MaxAppAddress, -1073807361);
}

TEST(MemoryData, WhichStatusCall) {
  const struct {
    TWindowsVersion kind;
    bool nt;
    uint32_t major;
    bool extended;
  } cases[] = {
      {wvWinNT3, true, 3, false}, {wvWin95, false, 4, false}, {wvWinNT4, true, 4, false},
      {wvWin98SE, false, 4, false}, {wvWinME, false, 4, false}, {wvWin2000, true, 5, true},
      {wvWinXP, true, 5, true},   {wvWin2003, true, 5, true}, {wvUnknown, true, 6, true},
      {wvUnknown, true, 10, true}, {wvUnknown, false, 4, false}, {wvUnknown, false, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(UseExtendedMemoryStatus(c.kind, c.nt, c.major), c.extended) << c.kind;
}

TEST(MemoryData, StatusRecords) {
  TMemoryStatusExtended ext;
  ext.MemoryLoad = 37;
  ext.TotalPhys = 6ull << 30;  // more than 4 GB: reported in full
  ext.AvailPhys = 5ull << 30;
  ext.TotalPageFile = 8ull << 30;
  ext.AvailPageFile = 7ull << 30;
  ext.TotalVirtual = 2ull << 30;
  ext.AvailVirtual = 1ull << 30;
  ext.AvailExtendedVirtual = 12345;
  TMemoryValues v;
  ApplyMemoryStatus(ext, v);
  EXPECT_EQ(v.MemoryLoad, 37);
  EXPECT_EQ(v.PhysicalTotal, 6442450944LL);
  EXPECT_EQ(v.PhysicalFree, 5368709120LL);
  EXPECT_EQ(v.PageFileTotal, 8589934592LL);
  EXPECT_EQ(v.PageFileFree, 7516192768LL);
  EXPECT_EQ(v.VirtualTotal, 2147483648LL);
  EXPECT_EQ(v.VirtualFree, 1073741824LL);

  TMemoryStatusBasic basic;  // 32-bit values widened without sign
  basic.MemoryLoad = 99;
  basic.TotalPhys = 0xFFFFFFFFu;
  basic.AvailPhys = 0x80000000u;
  ApplyMemoryStatus(basic, v);
  EXPECT_EQ(v.MemoryLoad, 99);
  EXPECT_EQ(v.PhysicalTotal, 4294967295LL);
  EXPECT_EQ(v.PhysicalFree, 2147483648LL);
  EXPECT_EQ(v.VirtualTotal, 0);

  TMemoryStatusExtended huge;
  huge.TotalPhys = ~0ull;
  ApplyMemoryStatus(huge, v);
  EXPECT_EQ(v.PhysicalTotal, INT64_MAX);
}

TEST(MemoryData, ReportElement) {
  TMemoryValues v;
  v.PhysicalTotal = 6442450944LL;
  v.PhysicalFree = 1;
  v.PageFileTotal = 2;
  v.PageFileFree = 3;
  v.VirtualTotal = 4;
  v.VirtualFree = 5;
  v.AllocGranularity = 65536;
  v.MinAppAddress = 65536;
  v.MaxAppAddress = -1073807361;
  v.PageSize = 4096;
  v.MemoryLoad = 50;
  TStringList lines;
  WriteMemoryLines(v, lines);
  const char* const expected[] = {
      "<Memory classname=\"TMemory\">",
      "<data name=\"PhysicalTotal\" type=\"integer\" unit=\"B\">6442450944</data>",
      "<data name=\"PhysicalFree\" type=\"integer\" unit=\"B\">1</data>",
      "<data name=\"PageFileTotal\" type=\"integer\" unit=\"B\">2</data>",
      "<data name=\"PageFileFree\" type=\"integer\" unit=\"B\">3</data>",
      "<data name=\"VirtualTotal\" type=\"integer\" unit=\"B\">4</data>",
      "<data name=\"VirtualFree\" type=\"integer\" unit=\"B\">5</data>",
      "<data name=\"AllocationGranularity\" type=\"integer\" unit=\"B\">65536</data>",
      "<data name=\"MinAppAddress\" type=\"integer\">65536</data>",
      "<data name=\"MaxAppAddress\" type=\"integer\">-1073807361</data>",
      "<data name=\"PageSize\" type=\"integer\" unit=\"B\">4096</data>",
      "</Memory>",
  };
  ASSERT_EQ(lines.Count(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(lines[i], expected[i]) << i;

  TStringList report;
  WriteXMLHeaderWith(report, 1033, "Windows XP", 5, 1, 2600, "PC");
  for (const auto& l : lines) report.Add(l);
  WriteXMLFooter(report);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  EXPECT_EQ(doc.child("classes").child("Memory").find_child_by_attribute("data", "name", "PhysicalTotal").text().as_llong(),
            6442450944LL);
}

TEST(MemoryData, ResourcePercentKeepsTheLowByte) {
  EXPECT_EQ(ResourcePercent(90), 90);
  EXPECT_EQ(ResourcePercent(0x15A), 0x5A);
  EXPECT_EQ(ResourcePercent(0), 0);
}

}  // namespace
