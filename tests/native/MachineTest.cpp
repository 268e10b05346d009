// The machine area's pure part: uptime from the system's readings, lock keys, the computer's own
// device, the BIOS texts from registry and ROM, their completion from the SMBIOS tables, and the
// machine area written from recorded tables of real machines (tests/fixtures/smbios) against the
// reference decodings beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HXL_MachineData.h"
#include "ReportXml.h"
#include "pugixml.hpp"

using namespace hxl;

namespace {

TEST(MachineUptime, TakesTheFirstSoundSource) {
  const uint64_t sixtyDaysMs = 60ull * 86400 * 1000;  // past the 32-bit tick count's 49.7 days
  const int64_t boot = 132000000000000000LL;            // some moment of 2019, 100 ns units
  struct Case {
    const char* what;
    TUptimeReadings r;
    TUptimeSource source;
    double seconds;
  };
  auto readings = [](bool has64, uint64_t t64, bool hasTod, int64_t b, int64_t c, bool has32, uint32_t t32) {
    TUptimeReadings r;
    r.HasTickCount64 = has64;
    r.TickCount64 = t64;
    r.HasTimeOfDay = hasTod;
    r.BootTime = b;
    r.CurrentTime = c;
    r.HasTickCount = has32;
    r.TickCount = t32;
    return r;
  };
  const uint32_t wrapped = static_cast<uint32_t>(sixtyDaysMs);  // what the 32-bit count shows then
  const Case cases[] = {
      {"64-bit tick count past 49.7 days", readings(true, sixtyDaysMs, true, boot, boot + 10, true, wrapped),
       usTickCount64, 5184000.0},
      {"boot time where no 64-bit count exists",
       readings(false, 0, true, boot, boot + 60ll * 86400 * 10000000 + 5000000, true, wrapped), usTimeOfDay,
       5184000.5},
      {"a boot time after now is not taken", readings(false, 0, true, boot, boot - 1, true, 1500), usTickCount, 1.5},
      {"no boot time given", readings(false, 0, true, 0, boot, true, 2000), usTickCount, 2.0},
      {"the 95 family: only the 32-bit count", readings(false, 0, false, 0, 0, true, 86400000), usTickCount, 86400.0},
  };
  for (const Case& c : cases) {
    double seconds = -1;
    EXPECT_EQ(UptimeFromReadings(c.r, seconds), c.source) << c.what;
    EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.what;
  }
  double untouched = 7;
  EXPECT_EQ(UptimeFromReadings(TUptimeReadings(), untouched), usNone);
  EXPECT_EQ(untouched, 7);

  // 60 days before noon of 1 March 2020 is noon of 1 January 2020.
  TDateTime now = 0, start = 0, noon = 0;
  ASSERT_TRUE(TryEncodeDate(2020, 3, 1, now));
  ASSERT_TRUE(TryEncodeDate(2020, 1, 1, start));
  ASSERT_TRUE(TryEncodeTime(12, 0, 0, 0, noon));
  EXPECT_NEAR(LastBootFrom(now + noon, 5184000.0), start + noon, 1e-9);
  EXPECT_EQ(UpTimeText(5184000.4), FormatSeconds(5184000, true, false, false));
  EXPECT_EQ(UpTimeText(-1), "");
}

TEST(MachineKeys, TheToggleBitDecidesAlsoWhileTheKeyIsHeld) {
  EXPECT_TRUE(LockKeyOn(0x01));
  EXPECT_TRUE(LockKeyOn(0x81));  // on and held down
  EXPECT_FALSE(LockKeyOn(0x80));  // off and held down
  EXPECT_FALSE(LockKeyOn(0x00));
}

TEST(MachineComputer, FirstDeviceOfTheComputerClass) {
  auto device = [](const char* cls, uint8_t index, const char* friendly, const char* desc) {
    TDevice d;
    d.ClassName = cls;
    d.DeviceClass = index;
    d.FriendlyName = friendly;
    d.Description = desc;
    return d;
  };
  std::vector<TDevice> list = {device("Battery", 0, "", "ACPI battery"),
                               device("Computer", 1, "", "ACPI Multiprocessor PC"),
                               device("Computer", 1, "Second", "Other PC")};
  EXPECT_EQ(ComputerDeviceText(list), "ACPI Multiprocessor PC");
  list[1].FriendlyName = "Friendly PC";
  EXPECT_EQ(ComputerDeviceText(list), "Friendly PC");
  list.erase(list.begin() + 1, list.end());
  EXPECT_EQ(ComputerDeviceText(list), "");  // no such device: empty
}

TEST(MachineBIOS, RegistryVersionInOneLine) {
  // Two lines as the registry reader gives them: joined by a blank, one trailing blank.
  EXPECT_EQ(BIOSVersionLine("DELL   - 7\r\nPhoenix ROM BIOS PLUS Version 1.10 A05\r\n"),
            "DELL   - 7 Phoenix ROM BIOS PLUS Version 1.10 A05 ");
  EXPECT_EQ(BIOSVersionLine("INTEL  - 6040000"), "INTEL  - 6040000");
  EXPECT_EQ(BIOSVersionLine(""), "");
}

// A copy of FE000h-FFFFFh with texts at the given addresses.
TDMA ROMWith(std::initializer_list<std::pair<uint32_t, std::string>> texts, uint8_t fill = 0xFF) {
  std::vector<uint8_t> rom(BIOSROMSize, fill);
  for (const auto& t : texts) std::memcpy(&rom[t.first - BIOSROMAddress], t.second.c_str(), t.second.size() + 1);
  TDMA d;
  d.SetBlock(BIOSROMAddress, rom.data(), rom.size());
  return d;
}

TEST(MachineBIOS, ROMTextsAtTheirAddresses) {
  const TDMA rom = ROMWith({{BIOSROMNameAddress, "Award Modular BIOS v4.51PG"},
                            {BIOSROMCopyrightAddress, "Copyright (C) 1984-98, Award Software, Inc."},
                            {BIOSROMExtendedAddress, "08/11/98-i440BX-W977-2A69KA1DC-00"},
                            {BIOSROMDateAddress, "08/11/98"}});
  TBIOSTexts t;
  ReadROMTexts(rom, t);
  EXPECT_EQ(t.Name, "Award Modular BIOS v4.51PG");
  EXPECT_EQ(t.Copyright, "Copyright (C) 1984-98, Award Software, Inc.");
  EXPECT_EQ(t.ExtendedInfo, "08/11/98-i440BX-W977-2A69KA1DC-00");
  EXPECT_EQ(t.Date, "08/11/98");

  // Another maker's ROM holds code at those places: no text from it.
  std::vector<uint8_t> code(BIOSROMSize);
  for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(0x41 + (i * 7) % 200);
  TDMA other;
  other.SetBlock(BIOSROMAddress, code.data(), code.size());
  TBIOSTexts none;
  ReadROMTexts(other, none);
  EXPECT_EQ(none.Name, "");
  EXPECT_EQ(none.Copyright, "");
  EXPECT_EQ(none.ExtendedInfo, "");

  // The date runs into the end of the ROM without its zero: cut there. An address outside the
  // copy gives nothing, a text longer than 255 characters is cut.
  std::vector<uint8_t> tail(BIOSROMSize, 0);
  std::memcpy(&tail[BIOSROMDateAddress - BIOSROMAddress], "12/31/99ABC", BIOSROMAddress + BIOSROMSize - BIOSROMDateAddress);
  std::memset(&tail[0x100], 'x', 400);
  TDMA cut;
  cut.SetBlock(BIOSROMAddress, tail.data(), tail.size());
  EXPECT_EQ(ROMText(cut, BIOSROMDateAddress), "12/31/99ABC");
  EXPECT_EQ(ROMText(cut, BIOSROMAddress + 0x100).size(), 255u);
  EXPECT_EQ(ROMText(cut, 0xF0000), "");
  EXPECT_EQ(ROMText(cut, BIOSROMAddress + BIOSROMSize), "");
}

// ---------------------------------------------------------------------------------------------
namespace fs = std::filesystem;

std::string FixtureDir() {
  if (const char* root = std::getenv("HXL_SOURCE_DIR")) return std::string(root) + "/tests/fixtures/smbios";
  return (fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "smbios").string();
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The value of "\t<key>: <value>" in the first structure of `type` of a reference decoding.
std::string ReferenceValue(const std::string& path, int type, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  bool inType = false;
  const std::string header = "DMI type " + std::to_string(type) + ",";
  while (std::getline(in, line)) {
    if (line.rfind("Handle 0x", 0) == 0) {
      if (inType) break;
      inType = line.find(header) != std::string::npos;
    } else if (inType && line.rfind("\t" + key + ": ", 0) == 0) {
      return line.substr(key.size() + 3);
    }
  }
  return std::string();
}

std::string DataText(const pugi::xml_node& element, const char* name) {
  return element.find_child_by_attribute("data", "name", name).text().get();
}

TEST(MachineFixtures, RecordedTablesGiveTheMachineArea) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(FixtureDir()))
    if (e.path().extension() == ".bin") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string ref = file + ".dmidecode.txt";
    TStringList report;
    std::string error;
    ASSERT_TRUE(WriteMachineDumpReport(ReadBytes(file), report, error)) << error;
    pugi::xml_document doc;
    ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
    const pugi::xml_node root = doc.document_element();

    // The machine element first, the SMBIOS and BIOS elements after it.
    std::vector<std::string> elements;
    for (pugi::xml_node n : root.children()) elements.push_back(n.name());
    EXPECT_EQ(elements, (std::vector<std::string>{"Machine", "SMBIOS", "BIOS"}));
    const pugi::xml_node machine = root.child("Machine");
    EXPECT_STREQ(machine.attribute("classname").value(), "TMachine");
    for (const char* name : {"Name", "User", "LastBoot", "SystemUpTime", "Computer"}) {
      EXPECT_TRUE(machine.find_child_by_attribute("data", "name", name)) << name;
      EXPECT_EQ(DataText(machine, name), "") << name << ": the running system's value";
    }

    // The BIOS texts the tables state: vendor, version and release date of the BIOS structure.
    const pugi::xml_node bios = root.child("BIOS");
    EXPECT_STREQ(bios.attribute("classname").value(), "TBIOS");
    EXPECT_EQ(DataText(bios, "Copyright"), ReferenceValue(ref, 0, "Vendor"));
    EXPECT_EQ(DataText(bios, "Name"), ReferenceValue(ref, 0, "Version"));
    EXPECT_EQ(DataText(bios, "Date"), ReferenceValue(ref, 0, "Release Date"));
    EXPECT_TRUE(bios.find_child_by_attribute("data", "name", "Extended Info"));
    EXPECT_FALSE(DataText(bios, "Date").empty());
    EXPECT_EQ(DataText(root.child("SMBIOS").find_child_by_attribute("section", "name", "BIOS"), "Vendor"),
              ReferenceValue(ref, 0, "Vendor"));
  }

  TStringList report;
  std::string error;
  EXPECT_FALSE(WriteMachineDumpReport(std::vector<uint8_t>(64, 0), report, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(report.Count(), 0);
}

TEST(MachineBIOS, GapsFilledFromTheTablesOnly) {
  TSMBIOS s;
  std::string error;
  ASSERT_TRUE(DecodeSMBIOSDump(ReadBytes(FixtureDir() + "/HP-Z600.bin"), s, error)) << error;
  TBIOSTexts t;
  t.Name = "AT compatible";  // what the registry gave
  FillBIOSGaps(s, t);
  EXPECT_EQ(t.Name, "AT compatible");
  EXPECT_EQ(t.Copyright, s.BIOSVendor());
  EXPECT_EQ(t.Date, s.BIOSDate());
  EXPECT_EQ(t.ExtendedInfo, "");
  EXPECT_FALSE(t.Copyright.empty());

  TSMBIOS empty;
  TBIOSTexts kept;
  FillBIOSGaps(empty, kept);
  EXPECT_EQ(kept.Copyright, "");
}

TEST(MachineReport, ElementLinesAndEncoding) {
  TMachineValues v;
  v.Name = "PC<1>";
  v.User = "Anna & Bob";
  v.Computer = "ACPI Uniprocessor PC";
  TBIOSTexts b;
  b.Copyright = "DELL   - 7 Phoenix ROM BIOS ";
  TStringList lines;
  WriteMachineLines(v, "1/1/2020 12:00:00 PM", "2 Hours, 5 Seconds.", lines);
  WriteBIOSLines(b, lines);
  EXPECT_EQ(hxltest::Lines(lines),
            "<Machine classname=\"TMachine\">\n"
            "<data name=\"Name\" type=\"string\">PC&lt;1&gt;</data>\n"
            "<data name=\"User\" type=\"string\">Anna &amp; Bob</data>\n"
            "<data name=\"LastBoot\" type=\"string\">1/1/2020 12:00:00 PM</data>\n"
            "<data name=\"SystemUpTime\" type=\"string\">2 Hours, 5 Seconds.</data>\n"
            "<data name=\"Computer\" type=\"string\">ACPI Uniprocessor PC</data>\n"
            "</Machine>\n"
            "<BIOS classname=\"TBIOS\">\n"
            "<data name=\"Name\" type=\"string\"></data>\n"
            "<data name=\"Copyright\" type=\"string\">DELL   - 7 Phoenix ROM BIOS </data>\n"
            "<data name=\"Date\" type=\"string\"></data>\n"
            "<data name=\"Extended Info\" type=\"string\"></data>\n"
            "</BIOS>\n");
  pugi::xml_document doc;
  hxltest::ExpectWellFormed(lines, doc);
}

}  // namespace
