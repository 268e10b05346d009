// The monitor collector under Wine: monitor device instances written under an enumerator of the
// test's own, with recorded EDID blocks of real monitors as their "EDID" device parameter, then
// gathered and reported beside whatever monitors Wine itself lists.
//
// The tests write HKEY_LOCAL_MACHINE and run only when HXL_MONITOR_FIXTURES is set:
// tests/wine/display.sh runs them in a Wine prefix of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "HXL_Monitor.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"
#include "WinTestMain.h"
#include "pugixml.hpp"

using namespace hxl;

namespace {

const char kEnum[] = "SYSTEM\\CurrentControlSet\\Enum\\HXLMON";
const char kMonitorGuid[] = "{4d36e96e-e325-11ce-bfc1-08002be10318}";

// A recorded block of tests/fixtures/edid; HXL_SOURCE_DIR is a Linux path (drive Z: is the root).
std::string EDIDFixture(const std::string& name) {
  const char* root = std::getenv("HXL_SOURCE_DIR");
  if (!root) return std::string();
  std::string path = "Z:" + std::string(root) + "/tests/fixtures/edid/" + name;
  std::replace(path.begin(), path.end(), '/', '\\');
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Set(const std::string& key, const std::string& name, DWORD type, const std::string& data) {
  ASSERT_TRUE(hxltest::SetRegistryValue(HKEY_LOCAL_MACHINE, key, name, type, data)) << key << " " << name;
}
void SetText(const std::string& key, const std::string& name, const std::string& text) {
  Set(key, name, REG_SZ, text + std::string(1, '\0'));
}

// One monitor instance as the system writes it: class, names, hardware identifier, a Control key
// (present devices have one) and, when given, the EDID under its device parameters.
void AddMonitor(const std::string& instance, const char* description, const char* hardwareID, DWORD edidType,
                const std::string& edid) {
  const std::string key = std::string(kEnum) + "\\" + instance;
  SetText(key, "ClassGUID", kMonitorGuid);
  SetText(key, "Class", "Monitor");
  SetText(key, "DeviceDesc", description);
  SetText(key, "Mfg", "(Standard monitor types)");
  Set(key, "HardwareID", REG_MULTI_SZ, hxltest::MultiSz({hardwareID}));
  SetText(key + "\\Control", "ActiveService", "monitor");
  if (!edid.empty()) Set(key + "\\Device Parameters", "EDID", edidType, edid);
  else SetText(key + "\\Device Parameters", "Other", "no EDID here");
}

class MonitorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("HXL_MONITOR_FIXTURES")) GTEST_SKIP() << "writes the registry: run by tests/wine/display.sh";
    u2410_ = EDIDFixture("lcd.dell-U2410");
    u2415_ = EDIDFixture("lcd.dell-U2415");
    ASSERT_EQ(u2410_.size(), 128u) << "HXL_SOURCE_DIR must name the source tree";
    ASSERT_EQ(u2415_.size(), 256u);
    hxltest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kEnum);
    // Two identical monitors on the same model, one with an extension block, one without EDID,
    // and one whose EDID value is text (not what the system writes: it is passed over).
    AddMonitor("DELF015\\1&2", "Dell U2410(Digital)", "MONITOR\\DELF015", REG_BINARY, u2410_);
    AddMonitor("DELF015\\1&3", "Dell U2410(Digital)", "MONITOR\\DELF015", REG_BINARY, u2410_);
    AddMonitor("DELA0B9\\1&4", "Dell U2415", "MONITOR\\DELA0B9", REG_BINARY, u2415_);
    AddMonitor("Default_Monitor\\1&5", "Default Monitor", "MONITOR\\Default_Monitor", REG_BINARY, "");
    AddMonitor("HXL0001\\1&6", "Text EDID", "MONITOR\\HXL0001", REG_SZ, u2410_.substr(0, 20));
  }
  void TearDown() override {
    if (std::getenv("HXL_MONITOR_FIXTURES")) hxltest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kEnum);
  }

  // Our monitor at the given instance path, or a record with an empty RegKey when it is not listed.
  static TMonitorRecord Ours(const TMonitor& monitors, const std::string& instance) {
    const std::string regKey = "\\" + std::string(kEnum) + "\\" + instance;
    for (uint32_t i = 0; i < monitors.Count(); ++i) {
      TMonitorRecord m;
      monitors.GetMonitor(static_cast<int>(i), m);
      if (m.RegKey == regKey) return m;
    }
    return TMonitorRecord();
  }

  std::string u2410_, u2415_;
};

TEST_F(MonitorFixture, EveryMonitorDeviceIsListedWithItsDecodedBlock) {
  TMonitor monitors;
  monitors.GetInfo();
  uint32_t listed = 0;
  for (uint32_t i = 0; i < monitors.Count(); ++i) {
    TMonitorRecord m;
    monitors.GetMonitor(static_cast<int>(i), m);
    if (m.RegKey.find("\\HXLMON\\") != std::string::npos) ++listed;
  }
  EXPECT_EQ(listed, 5u);
  const TMonitorRecord ours[] = {Ours(monitors, "DELF015\\1&2"), Ours(monitors, "DELF015\\1&3"),
                                 Ours(monitors, "DELA0B9\\1&4"), Ours(monitors, "Default_Monitor\\1&5"),
                                 Ours(monitors, "HXL0001\\1&6")};
  for (const TMonitorRecord& m : ours) ASSERT_FALSE(m.RegKey.empty());
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ours[i].Name, "Dell U2410(Digital)");
    EXPECT_EQ(ours[i].Model, "DELF015");
    EXPECT_EQ(ours[i].Manufacturer, "(Standard monitor types)");
    EXPECT_EQ(ours[i].MonitorName, "DELL U2410");
    EXPECT_EQ(ours[i].ProductNumber, "F525M1AGAP6L");
    EXPECT_EQ(ours[i].SerialNumber, 1095775820u);
    EXPECT_EQ(ours[i].Week, 42);
    EXPECT_EQ(ours[i].Year, 2011);
    EXPECT_EQ(ours[i].EDIDVersion, "1.3");
  }
  EXPECT_EQ(ours[2].Model, "DELA0B9");
  EXPECT_EQ(ours[2].MonitorName, "DELL U2415");
  EXPECT_EQ(ours[2].EDIDVersion, "1.4");
  for (int i : {3, 4}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ours[i].MonitorName, "");
    EXPECT_EQ(ours[i].EDIDVersion, "");
    EXPECT_EQ(ours[i].SerialNumber, 0u);
    EXPECT_EQ(ours[i].Year, 0);
  }
  EXPECT_EQ(ours[3].Name, "Default Monitor");
  EXPECT_EQ(ours[3].Model, "Default_Monitor");

  TMonitorRecord out;
  out.Name = "stale";
  monitors.GetMonitor(static_cast<int>(monitors.Count()), out);
  EXPECT_EQ(out.Name, "");
  monitors.GetMonitor(-1, out);
  EXPECT_EQ(out.RegKey, "");
}

TEST_F(MonitorFixture, TheReportHoldsOneSectionPerMonitorWithTheSameTitleForIdenticalOnes) {
  TMonitor monitors;
  monitors.GetInfo();
  TStringList report;
  monitors.Report(report, true);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  const pugi::xml_node root = doc.document_element().child("Monitor");
  ASSERT_TRUE(root);
  EXPECT_EQ(root.find_child_by_attribute("data", "name", "Count").text().as_uint(), monitors.Count());
  std::vector<pugi::xml_node> dell;
  for (pugi::xml_node s : root.children("section"))
    if (std::string(s.attribute("name").value()) == "Dell U2410(Digital)") dell.push_back(s);
  ASSERT_EQ(dell.size(), 2u);
  for (pugi::xml_node s : dell) {
    EXPECT_STREQ(s.find_child_by_attribute("data", "name", "Name").text().get(), "DELL U2410");
    EXPECT_STREQ(s.find_child_by_attribute("data", "name", "ProductNumber").text().get(), "F525M1AGAP6L");
    EXPECT_STREQ(s.find_child_by_attribute("data", "name", "Modul").text().get(), "DELF015");
    EXPECT_STREQ(s.find_child_by_attribute("data", "name", "SerialNumber").text().get(), "4150364C");
    EXPECT_STREQ(s.find_child_by_attribute("data", "name", "Width").text().get(), "52");
    EXPECT_STREQ(s.find_child_by_attribute("data", "name", "Gamma").text().get(), "2.20");
  }
  const pugi::xml_node none = root.find_child_by_attribute("section", "name", "Default Monitor");
  ASSERT_TRUE(none);
  EXPECT_STREQ(none.find_child_by_attribute("data", "name", "Name").text().get(), "");
  EXPECT_STREQ(none.find_child_by_attribute("data", "name", "SerialNumber").text().get(), "00000000");
}

}  // namespace
