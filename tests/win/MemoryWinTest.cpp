// The memory collector under Wine: what it gathers against what Wine answers itself, the
// resources of a build without 16-bit resources, and the report element.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "HXL_Memory.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"
#include "pugixml.hpp"

using namespace hxl;

namespace {

// Restores the version globals a test changes.
class VersionGlobalsGuard {
 public:
  VersionGlobalsGuard() : kind_(OSVersionKind), nt_(IsNT), major_(OSMajorVersion) {}
  ~VersionGlobalsGuard() {
    OSVersionKind = kind_;
    IsNT = nt_;
    OSMajorVersion = major_;
  }

 private:
  TWindowsVersion kind_;
  bool nt_;
  uint32_t major_;
};

long long DataOf(const pugi::xml_node& element, const char* name) {
  return element.find_child_by_attribute("data", "name", name).text().as_llong();
}

TEST(MemoryCollector, MatchesWhatWineAnswers) {
  TMemory memory;
  memory.GetInfo();
  MEMORYSTATUSEX ms;
  ZeroMemory(&ms, sizeof ms);
  ms.dwLength = sizeof ms;
  ASSERT_TRUE(GlobalMemoryStatusEx(&ms));
  SYSTEM_INFO si;
  GetSystemInfo(&si);

  EXPECT_EQ(memory.PhysicalTotal(), static_cast<int64_t>(ms.ullTotalPhys));
  EXPECT_EQ(memory.PageFileTotal(), static_cast<int64_t>(ms.ullTotalPageFile));
  EXPECT_EQ(memory.VirtualTotal(), static_cast<int64_t>(ms.ullTotalVirtual));
  EXPECT_GT(memory.PhysicalFree(), 0);
  EXPECT_LE(memory.PhysicalFree(), memory.PhysicalTotal());
  EXPECT_LE(memory.PageFileFree(), memory.PageFileTotal());
  EXPECT_LE(memory.VirtualFree(), memory.VirtualTotal());
  EXPECT_GE(memory.MemoryLoad(), 0);
  EXPECT_LE(memory.MemoryLoad(), 100);
  EXPECT_EQ(memory.PageSize(), static_cast<int32_t>(si.dwPageSize));
  EXPECT_EQ(memory.AllocGranularity(), static_cast<int32_t>(si.dwAllocationGranularity));
  EXPECT_EQ(memory.MinAppAddress(), static_cast<int64_t>(reinterpret_cast<intptr_t>(si.lpMinimumApplicationAddress)));
  EXPECT_EQ(memory.MaxAppAddress(), static_cast<int64_t>(reinterpret_cast<intptr_t>(si.lpMaximumApplicationAddress)));

  TStringList report;
  memory.Report(report, true);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  const pugi::xml_node e = doc.child("classes").child("Memory");
  ASSERT_TRUE(e);
  EXPECT_STREQ(e.attribute("classname").value(), "TMemory");
  EXPECT_EQ(DataOf(e, "PhysicalTotal"), memory.PhysicalTotal());
  EXPECT_EQ(DataOf(e, "VirtualTotal"), memory.VirtualTotal());
  EXPECT_EQ(DataOf(e, "PageSize"), memory.PageSize());
  EXPECT_EQ(DataOf(e, "MaxAppAddress"), memory.MaxAppAddress());
  int count = 0;
  for (pugi::xml_node d = e.child("data"); d; d = d.next_sibling("data")) ++count;
  EXPECT_EQ(count, 10);  // memory load and resources are not reported
}

TEST(MemoryCollector, BasicStatusCallBeforeWindows2000) {
  VersionGlobalsGuard guard;
  OSVersionKind = wvWinNT4;
  IsNT = true;
  OSMajorVersion = 4;
  TMemory memory;
  memory.GetInfo();
  MEMORYSTATUS ms;
  ZeroMemory(&ms, sizeof ms);
  ms.dwLength = sizeof ms;
  GlobalMemoryStatus(&ms);
  EXPECT_EQ(memory.PhysicalTotal(), static_cast<int64_t>(ms.dwTotalPhys));
  EXPECT_EQ(memory.PageFileTotal(), static_cast<int64_t>(ms.dwTotalPageFile));
  EXPECT_EQ(memory.VirtualTotal(), static_cast<int64_t>(ms.dwTotalVirtual));
}

TEST(MemoryCollector, RepeatedGatheringOverwritesEveryField) {
  TMemory memory;
  memory.GetInfo();
  const int64_t total = memory.PhysicalTotal();
  memory.GetInfo();
  EXPECT_EQ(memory.PhysicalTotal(), total);
  EXPECT_GT(memory.PageSize(), 0);
}

TEST(ResourcesCollector, NinetyWithoutSixteenBitResources) {
  VersionGlobalsGuard guard;
  for (bool nt : {true, false}) {
    IsNT = nt;  // a 95-family answer in a build without 16-bit resources gives 90 as well
    TMemory memory;
    memory.GetInfo();
    ASSERT_NE(memory.Resources(), nullptr);
    EXPECT_EQ(memory.Resources()->System(), 90) << nt;
    EXPECT_EQ(memory.Resources()->GDI(), 90) << nt;
    EXPECT_EQ(memory.Resources()->User(), 90) << nt;
    for (uint16_t kind : {0, 1, 2}) EXPECT_EQ(GetFreeSystemResources16(kind), 90);
  }
}

// The export-directory reader that finds the 95 family's 16-bit module routines by ordinal:
// it agrees with the system's own lookup for every ordinal of the loaded system modules.
TEST(ResourcesCollector, ExportsByOrdinalAgreeWithTheSystem) {
  for (const char* name : {"kernel32", "ntdll", "user32"}) {
    HMODULE module = GetModuleHandleA(name);
    ASSERT_NE(module, nullptr) << name;
    int found = 0;
    for (unsigned ordinal = 0; ordinal < 3000; ++ordinal) {
      void* mine = ModuleExportByOrdinal(module, ordinal);
      if (!mine) continue;  // none, or forwarded to another module
      ++found;
      EXPECT_EQ(mine, reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))))
          << name << " ordinal " << ordinal;
    }
    EXPECT_GT(found, 10) << name;
  }
  EXPECT_EQ(ModuleExportByOrdinal(nullptr, 35), nullptr);
  static const unsigned char notAnImage[256] = {'M', 'Z'};
  EXPECT_EQ(ModuleExportByOrdinal(const_cast<unsigned char*>(notAnImage), 35), nullptr);
}

TEST(ResourcesCollector, ModesPassFromMemory) {
  TMemory memory;
  EXPECT_EQ(memory.ExceptionModes(), ModeSet(emExceptionStack));
  EXPECT_EQ(memory.Resources()->ExceptionModes(), ModeSet(emExceptionStack));
  memory.SetExceptionModes(ModeSet(emJournal) | ModeSet(emDefault));
  EXPECT_EQ(memory.Resources()->ExceptionModes(), ModeSet(emJournal) | ModeSet(emDefault));
  TStringList none;
  memory.Resources()->Report(none, true);
  EXPECT_EQ(none.Count(), 0);
}

}  // namespace
