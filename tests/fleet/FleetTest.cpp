// The fleet store's pure parts (reports to items, identity rules, diffing, time order) and the
// store itself on SQLite, over the project's real reports (tests/fixtures/fleet, tests/fixtures/viewer).
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "CollectTime.h"
#include "FleetReport.h"
#include "History.h"
#include "Identity.h"
#include "Questions.h"
#include "Schema.h"
#include "Store.h"

using namespace hxl::fleet;

namespace {

std::string Source() {
  const char* s = std::getenv("HXL_SOURCE_DIR");
  return s ? s : ".";
}

std::string Fixture(const std::string& path) {
  std::ifstream in(Source() + "/tests/fixtures/" + path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// wine-xp.xml with the machine area of a recorded machine, as tests/fleet/genfleet.py builds them.
std::string Compose(const std::string& machineFixture) {
  std::string base = Fixture("fleet/wine-xp.xml");
  const std::string area = Fixture("fleet/" + machineFixture);
  const size_t a = area.find("<Machine classname"), b = area.find("</BIOS>\r\n") + 9;
  const size_t c = base.find("<Machine classname"), d = base.find("</BIOS>\r\n") + 9;
  return base.substr(0, c) + area.substr(a, b - a) + base.substr(d);
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string WithSoftware(std::string report, const std::vector<std::string>& programs) {
  std::string lines = "<Software classname=\"TSoftware\">\r\n";
  for (const auto& p : programs) lines += "<data name=\"" + p + "\" type=\"string\">uninst.exe</data>\r\n";
  return Replace(report, "<Software classname=\"TSoftware\">\r\n", lines);
}

const TItem* FindItem(const TSnapshot& s, const std::string& area, const std::string& key) {
  for (const TItem& i : s.items)
    if (i.area == area && i.key == key) return &i;
  return nullptr;
}

}  // namespace

TEST(FleetReport, RealReportGivesAreasItemsReadingsAndIdentity) {
  TSnapshot s;
  std::string error;
  ASSERT_TRUE(ReadSnapshot(Compose("smbios-hp-z600.xml"), s, error)) << error;
  EXPECT_EQ(s.machineName, "VM");
  EXPECT_EQ(s.identity.serial, "CZC214446Z");
  EXPECT_EQ(s.identity.uuid, "30D3F1747F5D11E1BBDA5F0D3DBC082E");
  for (const char* area : {"os", "machine", "memory", "processors", "memory devices", "volumes", "network adapters",
                           "software", "startup", "printers"})
    EXPECT_EQ(s.areas[area], asPresent) << area;
  EXPECT_EQ(s.areas["devices"], asMissing);  // not selected when the report was written
  int dimms = 0;
  for (const TItem& i : s.items) dimms += i.area == "memory devices";
  EXPECT_EQ(dimms, 7);
  const TItem* dimm = FindItem(s, "memory devices", "cpu0 dimm1|");
  ASSERT_TRUE(dimm);
  EXPECT_EQ(dimm->fields.at("PartNumber"), "HMT41GU7AFR8C-PB");
  // Free space and free memory are readings, not fields.
  const TItem* c = FindItem(s, "volumes", "disk_c");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->fields.count("FreeSpace"), 0u);
  EXPECT_EQ(c->fields.at("Capacity"), "270553174016");
  bool freeSpace = false, freePercent = false;
  for (const TMeasurement& m : s.measurements) {
    freeSpace = freeSpace || (m.key == "disk_c" && m.name == "FreeSpace");
    freePercent = freePercent || (m.key == "disk_c" && m.name == "FreePercent" && m.value > 0 && m.value <= 100);
  }
  EXPECT_TRUE(freeSpace && freePercent);
  EXPECT_EQ(FindItem(s, "memory", "memory")->fields.count("PhysicalFree"), 0u);
  EXPECT_GT(s.memoryMB, 0);
}

TEST(FleetReport, EveryDeclaredEncodingIsDecodedAsTheViewerDoes) {
  const struct {
    const char* file;
    const char* machine;
  } cases[] = {
      {"report-big5.xml", "\xE8\xA8\xB1\xE5\x8A\x9F\xE8\x93\x8B-PC"},
      {"report-gb2312.xml", "\xE8\xB4\xA2\xE5\x8A\xA1-PC"},
      {"report-hebrew.xml", "\xD7\xAA\xD7\x97\xD7\xA0\xD7\x94-1"},
      {"report-korean.xml", "\xEC\x82\xAC\xEB\xAC\xB4\xEC\x8B\xA4-PC"},
      {"report-koi8-r.xml", "\xD0\x91\xD0\xA3\xD0\xA5\xD0\x93\xD0\x90\xD0\x9B\xD0\xA2\xD0\x95\xD0\xA0\xD0\x98\xD0\xAF"},
      {"report-shift_jis.xml", "\xE7\xB5\x8C\xE7\x90\x86-PC"},
      {"report-windows-1250.xml", "PRACOVN\xC3\x8D-STANICE"},
  };
  for (const auto& c : cases) {
    TSnapshot s;
    std::string error;
    ASSERT_TRUE(ReadSnapshot(Fixture(std::string("viewer/") + c.file), s, error)) << c.file << ": " << error;
    EXPECT_EQ(s.machineName, c.machine) << c.file;
  }
}

TEST(FleetReport, UnreadableInputSaysWhy) {
  const std::string good = Fixture("fleet/wine-xp.xml");
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"", "empty"},
      {good.substr(0, good.size() / 2), "line"},          // cut: not well-formed, with its place
      {Fixture("viewer/not-a-report.xml"), "report"},     // another XML document
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), ""},  // binary
  };
  for (const auto& c : cases) {
    TSnapshot s;
    std::string error;
    EXPECT_FALSE(ReadSnapshot(c.bytes, s, error));
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(FleetReport, AnAreaMarkedFailedIsNotReadAsEmpty) {
  const std::string report =
      Replace(WithSoftware(Fixture("fleet/wine-xp.xml"), {"WinZip 8.1"}), "<Software classname=\"TSoftware\">",
              "<Software classname=\"TSoftware\" error=\"access denied\">");
  TSnapshot s;
  std::string error;
  ASSERT_TRUE(ReadSnapshot(report, s, error)) << error;
  EXPECT_EQ(s.areas["software"], asFailed);
  EXPECT_EQ(s.failures["software"], "access denied");
  EXPECT_EQ(FindItem(s, "software", "winzip|"), nullptr);
}

// Items of one key (two monitors or adapters of one model) are numbered within their key, so the
// numbers stay when other items come or go, and no two items share a name; startup entries of one
// name in one place stand in for them here.
TEST(FleetReport, ItemsOfOneKeyKeepTheirNames) {
  auto withStartup = [](const std::vector<std::string>& entries) {
    std::string lines = "<section name=\"HKLM_Run\">\r\n";
    for (const auto& e : entries) lines += "<data name=\"" + e + "\" type=\"string\">" + e + ".exe</data>\r\n";
    return Replace(Fixture("fleet/wine-xp.xml"), "<section name=\"HKLM_Run\">\r\n", lines);
  };
  for (const auto& entries : std::vector<std::vector<std::string>>{
           {"Agent", "Agent", "Agent"}, {"Agent", "Agent", "Agent", "Backup"}, {"Agent", "Agent", "Agent", "Agent2"},
           {"Agend", "Agent", "Agent", "Agend", "Agent"}}) {
    TSnapshot s;
    std::string error;
    ASSERT_TRUE(ReadSnapshot(withStartup(entries), s, error)) << error;
    for (const char* key : {"hklm_run|agent", "hklm_run|agent#2", "hklm_run|agent#3"})
      EXPECT_NE(FindItem(s, "startup", key), nullptr) << key << " of " << entries.size() << " entries";
    EXPECT_EQ(FindItem(s, "startup", "hklm_run|agent#4"), nullptr);
    std::set<std::pair<std::string, std::string>> names;
    for (const TItem& i : s.items) EXPECT_TRUE(names.insert({i.area, i.key}).second) << i.area << " " << i.key;
  }
}

TEST(FleetReport, ProgramVersionsAreSplitFromTheirNames) {
  const struct {
    const char* display;
    const char* name;
    const char* version;
  } cases[] = {
      {"Mozilla Firefox 3.6.13 (en-US)", "Mozilla Firefox (en-US)", "3.6.13"},
      {"WinZip 8.1", "WinZip", "8.1"},
      {"Microsoft Office 2003", "Microsoft Office 2003", ""},
      {"PuTTY v0.60", "PuTTY", "0.60"},
      {"7-Zip 4.65", "7-Zip", "4.65"},
      {"7-Zip", "7-Zip", ""},
      {"1.2.3", "1.2.3", ""},
      {"Java(TM) 6 Update 20", "Java(TM) 6 Update 20", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    std::string name, version;
    SplitProgramVersion(c.display, name, version);
    EXPECT_EQ(name, c.name) << c.display;
    EXPECT_EQ(version, c.version) << c.display;
  }
}

TEST(FleetIdentity, JunkValuesAreIgnored) {
  const TJunkSet junk = JunkSetOf(SeedJunkValues());
  const struct {
    const char* kind;
    const char* value;
    bool junk;
  } cases[] = {
      {"serial", "To Be Filled By O.E.M.", true}, {"serial", "  to be filled by o.e.m. ", true},
      {"serial", "Default string", true},         {"serial", "0000000000", true},
      {"serial", "CZC214446Z", false},            {"uuid", "03000200-0400-0500-0006-000700080009", true},
      {"uuid", "00000000-0000-0000-0000-000000000000", true}, {"uuid", "30D3F1747F5D11E1BBDA5F0D3DBC082E", false},
      {"mac", "00-00-00-00-00-00", true},         {"mac", "02:00:4C:4F:4F:50", true},
      {"mac", "44:45:53:54:00:00", true},         {"mac", "EA:3B:38:EB:26:FD", true},  // locally administered
      {"mac", "00:1A:4B:00:00:01", false},        {"serial", "", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsJunk(junk, c.kind, NormalIdentityValue(c.kind, c.value)), c.junk) << c.kind << " " << c.value;
}

TEST(FleetIdentity, RulesInOrderWithContradictionsAndAmbiguity) {
  // Machines 1..3 and their values.
  std::map<int64_t, std::map<std::string, std::set<std::string>>> machines = {
      {1, {{"uuid", {"AA"}}, {"serial", {"S1"}}, {"name", {"PC-1"}}}},
      {2, {{"uuid", {"BB"}}, {"serial", {"S2"}}, {"mac", {"00:1A:4B:00:00:02"}}, {"name", {"PC-2"}}}},
      {3, {{"name", {"LAB"}}, {"mac", {"00:1A:4B:00:00:03"}}}},
      {4, {{"name", {"LAB"}}, {"mac", {"00:1A:4B:00:00:04"}}}},
  };
  TLookup lookup = [&](const TIdentityKey& k) {
    std::vector<int64_t> ids;
    for (const auto& m : machines)
      if (m.second.count(k.kind) && m.second.at(k.kind).count(k.value)) ids.push_back(m.first);
    return ids;
  };
  TMachineValues values = [&](int64_t m) { return machines[m]; };
  const struct {
    const char* what;
    std::vector<TIdentityKey> keys;
    int64_t machine;
    const char* rule;
    bool ambiguous;
  } cases[] = {
      {"renamed: the UUID decides", {{"uuid", "AA"}, {"name", "PC-1-NEW"}}, 1, "uuid", false},
      {"no UUID: the serial", {{"serial", "S2"}, {"name", "X"}}, 2, "serial", false},
      {"same serial, another UUID: a new machine", {{"uuid", "CC"}, {"serial", "S1"}}, 0, "", false},
      {"board replaced, NIC kept: the MAC", {{"uuid", "DD"}, {"mac", "00:1A:4B:00:00:02"}}, 0, "", false},
      {"nothing but a MAC", {{"mac", "00:1A:4B:00:00:02"}}, 2, "mac", false},
      {"two machines of one name", {{"name", "LAB"}}, 0, "name", true},
      {"one name, the MAC tells them apart", {{"mac", "00:1A:4B:00:00:04"}, {"name", "LAB"}}, 4, "mac", false},
      {"unknown", {{"name", "NEW"}}, 0, "", false},
  };
  for (const auto& c : cases) {
    const TMatch m = MatchIdentity(c.keys, lookup, values);
    EXPECT_EQ(m.machine, c.machine) << c.what;
    EXPECT_EQ(m.rule, c.rule) << c.what;
    EXPECT_EQ(m.ambiguous, c.ambiguous) << c.what;
  }
}

TEST(FleetHistory, DiffComparesOnlyTheAreasGiven) {
  auto item = [](const char* area, const char* key, std::map<std::string, std::string> f) {
    return TItem{area, key, key, std::move(f)};
  };
  const std::vector<TItem> before = {item("disks", "wd|1", {{"Capacity", "40"}}),
                                     item("software", "winzip|", {{"Version", "8.1"}}),
                                     item("software", "zz|", {})};
  const std::vector<TItem> after = {item("disks", "wd|2", {{"Capacity", "80"}}),
                                    item("software", "winzip|", {{"Version", "9.0"}})};
  auto changes = DiffItems(before, after, {"disks", "software"});
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[0].kind + changes[0].key, "removedwd|1");
  EXPECT_EQ(changes[1].kind + changes[1].key, "addedwd|2");
  EXPECT_EQ(changes[2].kind + changes[2].field + changes[2].oldValue + changes[2].newValue, "changedVersion8.19.0");
  EXPECT_EQ(changes[3].kind + changes[3].key, "removedzz|");
  // Software not collected this time: nothing of it is removed.
  changes = DiffItems(before, after, {"disks"});
  EXPECT_EQ(changes.size(), 2u);
}

TEST(FleetTime, FileNamesAndUserDates) {
  time_t t = 0;
  const struct {
    const char* name;
    const char* iso;  // "" when the name carries no time
  } cases[] = {
      {"/share/PC-12_20261217-211637.xml", "2026-12-17T21:16:37Z"},
      {"PC_12_20261217-211637-2.xml", "2026-12-17T21:16:37Z"},
      {"PC-12_20260231-000000.xml", ""},  // no 31 February
      {"PC-12_20261217-246000.xml", ""},
      {"report.xml", ""},
      {"PC-12_20261217.xml", ""},
  };
  for (const auto& c : cases) {
    const bool ok = TimeFromFileName(c.name, t);
    EXPECT_EQ(ok, *c.iso != 0) << c.name;
    if (ok) EXPECT_EQ(IsoTime(t), c.iso) << c.name;
  }
  ASSERT_TRUE(ParseUserTime("2026-12-01", 0, t));
  EXPECT_EQ(IsoTime(t), "2026-12-01T00:00:00Z");
  ASSERT_TRUE(ParseUserTime("2026-12-01 10:30", 0, t));
  EXPECT_EQ(IsoTime(t), "2026-12-01T10:30:00Z");
  ASSERT_TRUE(ParseUserTime("30d", 86400 * 40, t));
  EXPECT_EQ(t, 86400 * 10);
  EXPECT_FALSE(ParseUserTime("yesterday", 0, t));
  EXPECT_FALSE(ParseUserTime("2026-13-01", 0, t));
}

// The store on a SQLite file: history as items, changes and readings.
class FleetStore : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/hxlfleet-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    dir_ = dir;
    store_ = std::make_unique<TStore>(OpenDatabase(dir_ + "/t.db", false));
    base_ = Replace(Compose("smbios-hp-z600.xml"), "machine=\"VM\"", "machine=\"PC-1\"");
  }
  void TearDown() override {
    store_.reset();
    std::system(("rm -rf " + dir_).c_str());
  }
  TImportResult Load(const std::string& report, const char* stamp) {
    return store_->Import(report, std::string("PC-1_") + stamp + ".xml", 0);
  }
  TTable Changes() { return hxl::fleet::Changes(*store_, 0, "", 0); }
  std::string dir_, base_;
  std::unique_ptr<TStore> store_;
};

TEST_F(FleetStore, HistoryOfOneMachine) {
  const std::string v1 = WithSoftware(base_, {"WinZip 8.1", "Adobe Reader 7.0.9"});
  auto r = Load(v1, "20260105-080000");
  EXPECT_EQ(r.kind, ikNew);
  EXPECT_TRUE(Changes().rows.empty());  // the first snapshot is the baseline
  EXPECT_EQ(Load(v1, "20260105-080000").kind, ikDuplicate);

  // Only free space moved: a reading, not a change.
  const std::string moved = Replace(v1, "<data name=\"FreeSpace\" type=\"integer\" unit=\"B\">",
                                    "<data name=\"FreeSpace\" type=\"integer\" unit=\"B\">1");
  EXPECT_EQ(Load(moved, "20260112-080000").kind, ikUnchanged);
  EXPECT_TRUE(Changes().rows.empty());

  // An upgrade is one program changed, not a removal and an addition.
  const std::string v2 = WithSoftware(base_, {"WinZip 9.0", "Adobe Reader 7.0.9"});
  EXPECT_EQ(Load(v2, "20260119-080000").kind, ikChanged);
  TTable t = Changes();
  ASSERT_FALSE(t.rows.empty());
  for (const auto& row : t.rows) {
    EXPECT_EQ(row[3], "software");
    EXPECT_EQ(row[5], "changed");
  }
  const size_t afterUpgrade = t.rows.size();

  // Software not collected, then marked failed: nothing removed.
  std::string noSoftware = v2;
  const size_t a = noSoftware.find("<Software classname"), b = noSoftware.find("</Software>\r\n") + 13;
  noSoftware.erase(a, b - a);
  EXPECT_EQ(Load(noSoftware, "20260126-080000").kind, ikUnchanged);
  EXPECT_EQ(Load(Replace(v2, "<Software classname=\"TSoftware\">", "<Software classname=\"TSoftware\" error=\"x\">"),
                 "20260202-080000")
                .kind,
            ikUnchanged);
  EXPECT_EQ(Changes().rows.size(), afterUpgrade);

  // A report older than the last one is fitted in where it belongs: WinZip 8.5 between 8.1 and 9.0.
  const std::string late = WithSoftware(base_, {"WinZip 8.5", "Adobe Reader 7.0.9"});
  EXPECT_EQ(Load(late, "20260115-080000").kind, ikChanged);
  t = hxl::fleet::Changes(*store_, 0, "software", 0);
  std::vector<std::string> versions;
  for (const auto& row : t.rows)
    if (row[6] == "Version") versions.push_back(row[7] + ">" + row[8]);
  EXPECT_EQ(versions, (std::vector<std::string>{"8.1>8.5", "8.5>9.0"}));

  // Programs at a point in time.
  TFilters f;
  f.has = {"winzip"};
  EXPECT_EQ(FindMachines(*store_, f, 0, 0).rows.size(), 1u);
  f.has = {"adobe*"};
  f.memoryBelowMB = 1;
  EXPECT_EQ(FindMachines(*store_, f, 0, 0).rows.size(), 0u);
  EXPECT_TRUE(Check(*store_).rows.empty());

  // Each item's first and last snapshot: the last that held its area, not one that lacked it.
  EXPECT_EQ(Load(WithSoftware(base_, {"WinZip 9.0"}), "20260209-080000").kind, ikChanged);
  const TTable spans = ReadOnlySql(
      store_->Db(),
      "SELECT s.area, s.name, f.collected, l.collected, x.collected FROM item_seen s JOIN report f ON f.id ="
      " s.first_report JOIN report l ON l.id = s.last_report LEFT JOIN report x ON x.id = s.removed_report"
      " WHERE s.area IN ('software', 'os') ORDER BY 1, 2");
  const std::vector<std::vector<std::string>> expected = {
      {"os", "os", "2026-01-05T08:00:00Z", "2026-02-09T08:00:00Z", ""},
      {"software", "Adobe Reader", "2026-01-05T08:00:00Z", "2026-01-19T08:00:00Z", "2026-02-09T08:00:00Z"},
      {"software", "WinZip", "2026-01-05T08:00:00Z", "2026-02-09T08:00:00Z", ""},
  };
  EXPECT_EQ(spans.rows, expected);
}

TEST_F(FleetStore, MachinesAreToldApartAndFollowed) {
  // Two machines with the board makers' junk serial and UUID: their names tell them apart.
  auto junk = [&](const std::string& name) {
    std::string r = Replace(base_, "machine=\"PC-1\"", "machine=\"" + name + "\"");
    r = Replace(r, "CZC214446Z", "To Be Filled By O.E.M.");
    return Replace(r, "30D3F1747F5D11E1BBDA5F0D3DBC082E", "03000200040005000006000700080009");
  };
  const auto a = store_->Import(junk("LAB-A"), "LAB-A_20260105-080000.xml", 0);
  const auto b = store_->Import(junk("LAB-B"), "LAB-B_20260105-080000.xml", 0);
  EXPECT_EQ(a.kind, ikNew);
  EXPECT_EQ(b.kind, ikNew);
  EXPECT_NE(a.machine, b.machine);
  // Renamed: the firmware UUID keeps it one machine, and the rule is recorded.
  const auto c = Load(base_, "20260105-080000");
  const auto d = Load(Replace(base_, "machine=\"PC-1\"", "machine=\"PC-1-RENAMED\""), "20260112-080000");
  EXPECT_EQ(c.machine, d.machine);
  EXPECT_EQ(d.rule, "uuid");
  // Disk replaced: the old one removed, the new one added.
  std::string withDisk = Replace(base_, "<data name=\"SerialNumber\" type=\"string\"></data>\r\n<data name=\"ModelNumber\"",
                                 "<data name=\"SerialNumber\" type=\"string\">WD-1</data>\r\n<data name=\"ModelNumber\"");
  Load(withDisk, "20260119-080000");
  Load(Replace(withDisk, "WD-1", "WD-2"), "20260126-080000");
  time_t since = 0;
  ParseIsoTime("2026-01-20", since);
  TTable t = hxl::fleet::Changes(*store_, since, "disks", c.machine);
  std::string kinds;
  for (const auto& row : t.rows) kinds += row[5] + " ";
  EXPECT_EQ(kinds, "removed added ");
  // The same name with other firmware values: kept apart, and listed for review with the reason.
  const auto e = Load(Replace(Replace(base_, "CZC214446Z", "CZC0000001"), "30D3F1747F5D11E1BBDA5F0D3DBC082E",
                              "11111111222233334444555555555555"),
                      "20260127-080000");
  EXPECT_EQ(e.kind, ikNew);
  TTable conflicts = Conflicts(*store_);
  ASSERT_EQ(conflicts.rows.size(), 1u);
  EXPECT_EQ(conflicts.rows[0][5], std::to_string(c.machine));
  EXPECT_NE(conflicts.rows[0][6].find("another uuid"), std::string::npos) << conflicts.rows[0][6];
  // Merging them resolves it; the merge and its split are reversible, and the split opens the
  // conflict again.
  const int64_t mergeNew = store_->Merge(e.machine, c.machine);
  EXPECT_TRUE(Conflicts(*store_).rows.empty());
  store_->Split(mergeNew);
  EXPECT_EQ(Conflicts(*store_).rows.size(), 1u);
  // Merge and split are reversible.
  const int64_t merge = store_->Merge(a.machine, b.machine);
  EXPECT_EQ(FindMachines(*store_, TFilters(), 0, 0).rows.size(), 3u);
  store_->Split(merge);
  EXPECT_EQ(FindMachines(*store_, TFilters(), 0, 0).rows.size(), 4u);
  EXPECT_TRUE(Check(*store_).rows.empty());
  // A stored report comes back byte for byte.
  std::string raw;
  ASSERT_TRUE(Decompress(store_->RawReport(c.report), raw));
  EXPECT_EQ(raw, base_);
}

TEST_F(FleetStore, ConflictsAreKeptApartReversibly) {
  // Two machines named LAB-C with their own firmware UUIDs, then reports of that name without a
  // UUID or serial: the name matches both.
  auto report = [&](const std::string& uuid, const std::vector<std::string>& programs) {
    std::string r = Replace(base_, "machine=\"PC-1\"", "machine=\"LAB-C\"");
    r = Replace(r, "CZC214446Z", "To Be Filled By O.E.M.");
    return WithSoftware(Replace(r, "30D3F1747F5D11E1BBDA5F0D3DBC082E", uuid), programs);
  };
  const auto x = store_->Import(report("11111111222233334444555555555555", {}), "LAB-C_20260105-080000.xml", 0);
  const auto y = store_->Import(report("66666666777788889999AAAAAAAAAAAA", {}), "LAB-C_20260105-090000.xml", 0);
  ASSERT_EQ(y.kind, ikNew);
  ASSERT_NE(x.machine, y.machine);
  const std::string noUuid = "03000200040005000006000700080009";
  const auto z = store_->Import(report(noUuid, {"Tool 1.0"}), "LAB-C_20260106-080000.xml", 0);
  EXPECT_TRUE(z.conflict);
  TTable open = Conflicts(*store_);
  ASSERT_EQ(open.rows.size(), 2u);  // y told apart from x, and z matching both
  const int64_t told = std::stoll(open.rows[0][0]), ambiguous = std::stoll(open.rows[1][0]);
  EXPECT_EQ(open.rows[1][5], std::to_string(x.machine) + "," + std::to_string(y.machine));
  // Kept apart: settled and recorded; the machines stay as they are.
  const int64_t d1 = store_->KeepApart(told), d2 = store_->KeepApart(ambiguous);
  EXPECT_NE(d1, d2);
  EXPECT_TRUE(Conflicts(*store_).rows.empty());
  TTable all = Conflicts(*store_, true);
  ASSERT_EQ(all.rows.size(), 2u);
  EXPECT_EQ(all.rows[1].back(), "kept apart " + std::to_string(d2));
  EXPECT_EQ(FindMachines(*store_, TFilters(), 0, 0).rows.size(), 2u);
  EXPECT_THROW(store_->KeepApart(told), TDbError);  // settled already
  // A later report matching the same machines by the same rule is settled by that decision.
  const auto w = store_->Import(report(noUuid, {"Tool 1.1"}), "LAB-C_20260107-080000.xml", 0);
  EXPECT_TRUE(w.conflict);
  all = Conflicts(*store_, true);
  ASSERT_EQ(all.rows.size(), 3u);
  EXPECT_EQ(all.rows[2].back(), "kept apart " + std::to_string(d2));
  EXPECT_TRUE(Conflicts(*store_).rows.empty());
  // Undone: the conflict and those its decision settled are open again; the other stays settled.
  store_->Reopen(ambiguous);
  open = Conflicts(*store_);
  ASSERT_EQ(open.rows.size(), 2u);
  EXPECT_EQ(open.rows[0][0], std::to_string(ambiguous));
  EXPECT_THROW(store_->Reopen(ambiguous), TDbError);
  EXPECT_TRUE(Check(*store_).rows.empty());
}

// Reports read with the store's hints leave areas whose text the machine had before unread; the
// history must be the one of reading every area: items, their keys (two of one key are numbered by
// their place among the report's items, which moves when an area before them grows), changes,
// areas lacking from a report, a late report, and a second machine of the same name whose hints
// are not this machine's.
TEST_F(FleetStore, AreasLeftUnreadGiveTheSameHistory) {
  TStore plain(OpenDatabase(dir_ + "/plain.db", false));
  const THintSource hints = StoreHints(std::shared_ptr<TDatabase>(OpenDatabase(dir_ + "/t.db", true)));
  size_t unread = 0;
  // After each report the two stores hold the same history (a late report rebuilds the machine's
  // history from its stored reports, so a fault must be caught before one).
  auto load = [&](const std::string& bytes, const std::string& machine, const char* stamp) {
    const std::string name = machine + "_" + stamp + ".xml";
    const TReadReport hinted = ReadReport(bytes, name, 0, hints);
    for (const auto& s : hinted.snapshot.sources) unread += !s.second.read;
    const TImportResult a = store_->Import(hinted), b = plain.Import(bytes, name, 0);
    EXPECT_EQ(a.kind, b.kind) << name;
    EXPECT_EQ(a.report, b.report) << name;
    for (const char* sql :
         {"SELECT machine_id, area, item_key, name, fields, first_report, last_report, removed_report FROM item"
          " ORDER BY 1, 2, 3, 6",
          "SELECT machine_id, report_id, area, item_key, kind, field, old_value, new_value FROM change_log ORDER BY id",
          "SELECT machine_id, area, digest, last_report FROM area_state ORDER BY 1, 2",
          "SELECT machine_id, area, item_key, first_report, last_report, removed_report FROM item_seen"
          " ORDER BY 1, 2, 3, 4"}) {
      const TTable withHints = ReadOnlySql(store_->Db(), sql), read = ReadOnlySql(plain.Db(), sql);
      EXPECT_EQ(withHints.rows, read.rows) << name << ": " << sql;
    }
  };
  const std::string line =
      "<data name=\"winemenubuilder\" type=\"string\">C:\\windows\\system32\\winemenubuilder.exe -a -r</data>\r\n";
  const std::string twice = Replace(base_, line, line + line);  // two startup entries of one key
  auto moved = [](const std::string& r, const char* digit) {
    return Replace(r, "<data name=\"FreeSpace\" type=\"integer\" unit=\"B\">",
                   std::string("<data name=\"FreeSpace\" type=\"integer\" unit=\"B\">") + digit);
  };
  const std::string s1 = WithSoftware(twice, {"WinZip 8.1"});
  const std::string s3 = WithSoftware(twice, {"WinZip 8.1", "Tool 1.0"});  // startup's items one place on
  std::string noSoftware = s3;
  const size_t a = noSoftware.find("<Software classname"), b = noSoftware.find("</Software>\r\n") + 13;
  noSoftware.erase(a, b - a);
  const std::string other = WithSoftware(
      Replace(Replace(twice, "CZC214446Z", "CZC0000001"), "30D3F1747F5D11E1BBDA5F0D3DBC082E",
              "11111111222233334444555555555555"),
      {"Other 1.0", "Other 2.0 Tools"});
  load(s1, "PC-1", "20260105-080000");
  load(other, "PC-1", "20260106-080000");
  load(moved(s1, "1"), "PC-1", "20260112-080000");
  load(s3, "PC-1", "20260119-080000");
  load(noSoftware, "PC-1", "20260126-080000");
  load(moved(s3, "2"), "PC-1", "20260202-080000");
  load(WithSoftware(twice, {"WinZip 8.5"}), "PC-1", "20260115-080000");  // late
  load(moved(s3, "3"), "PC-1", "20260209-080000");
  EXPECT_GT(unread, 0u);
  EXPECT_FALSE(ReadOnlySql(plain.Db(), "SELECT 1 FROM change_log").rows.empty());
  EXPECT_TRUE(Check(*store_).rows.empty());
}

// A store of the first version is brought to the current one when it is opened: its history reads
// as before and goes on as in a store made by this version. The old store is made from a current
// one by taking back what later versions added (item rows then carried the last report that held
// them; areas and machines had no columns of their own for it).
TEST_F(FleetStore, AStoreOfTheFirstVersionIsMigrated) {
  TStore current(OpenDatabase(dir_ + "/current.db", false));
  std::string noSoftware = WithSoftware(base_, {"WinZip 9.0"});
  const size_t a = noSoftware.find("<Software classname"), b = noSoftware.find("</Software>\r\n") + 13;
  noSoftware.erase(a, b - a);
  auto load = [&](const std::string& report, const char* stamp) {
    EXPECT_EQ(Load(report, stamp).kind, current.Import(report, std::string("PC-1_") + stamp + ".xml", 0).kind) << stamp;
  };
  load(WithSoftware(base_, {"WinZip 8.1", "Adobe Reader 7.0.9"}), "20260105-080000");
  load(WithSoftware(base_, {"WinZip 9.0", "Adobe Reader 7.0.9"}), "20260112-080000");
  load(noSoftware, "20260119-080000");  // the last report lacks an area

  const char* const kSeen =
      "SELECT machine_id, area, item_key, fields, first_report, last_report, removed_report FROM item_seen"
      " ORDER BY 1, 2, 3, 5";
  const char* const kMachines = "SELECT id, last_report, memory_mb, free_bytes_min, free_percent_min FROM machine";
  const TTable seen = ReadOnlySql(store_->Db(), kSeen), machines = ReadOnlySql(store_->Db(), kMachines);
  for (const char* sql : {
           "UPDATE item SET last_report = (SELECT s.last_report FROM item_seen s WHERE s.id = item.id)",
           "DROP VIEW item_seen", "DROP TABLE identity_decision", "ALTER TABLE area_state DROP COLUMN last_report",
           "ALTER TABLE area_state DROP COLUMN text_digest", "ALTER TABLE area_state DROP COLUMN item_start",
           "ALTER TABLE area_state DROP COLUMN item_count", "ALTER TABLE machine DROP COLUMN free_bytes_min",
           "ALTER TABLE machine DROP COLUMN free_percent_min", "DROP INDEX report_raw_report",
           "DELETE FROM schema_version WHERE version > 1"})
    store_->Db().Exec(sql);
  store_.reset();
  EXPECT_EQ(SchemaVersion(*OpenDatabase(dir_ + "/t.db", true)), 1);

  store_ = std::make_unique<TStore>(OpenDatabase(dir_ + "/t.db", false));
  EXPECT_EQ(SchemaVersion(store_->Db()), kSchemaVersion);
  EXPECT_EQ(ReadOnlySql(store_->Db(), kSeen).rows, seen.rows);
  EXPECT_EQ(ReadOnlySql(store_->Db(), kMachines).rows, machines.rows);
  EXPECT_TRUE(Check(*store_).rows.empty());

  // Later reports: the area back with a program removed, then the same again.
  load(WithSoftware(base_, {"WinZip 9.0"}), "20260126-080000");
  load(WithSoftware(base_, {"WinZip 9.0"}), "20260202-080000");
  for (const char* sql :
       {kSeen, kMachines, "SELECT report_id, area, item_key, kind, field, old_value, new_value FROM change_log ORDER BY id"})
    EXPECT_EQ(ReadOnlySql(store_->Db(), sql).rows, ReadOnlySql(current.Db(), sql).rows) << sql;
  EXPECT_TRUE(Check(*store_).rows.empty());
}

TEST(FleetStoreText, FieldsSurviveTheirStoredForm) {
  const std::map<std::string, std::string> f = {{"a\tb", "x\ny\\z"}, {"Empty", ""}, {"Uninstall", "C:\\x.exe -r\r"}};
  EXPECT_EQ(FieldsOf(FieldsText(f)), f);
}

TEST(FleetStoreText, StoredReportsComeBackInEveryStoredForm) {
  const std::string report = Fixture("fleet/wine-xp.xml");
  ASSERT_FALSE(report.empty());
  std::string out;
  // As stored now.
  const std::string packed = Compress(report);
  EXPECT_LT(packed.size(), report.size() / 3);
  ASSERT_TRUE(Decompress(packed, out));
  EXPECT_EQ(out, report);
  ASSERT_TRUE(Decompress(Compress(""), out));
  EXPECT_EQ(out, "");
  // As stores made before kept them: the size in 8 bytes, little-endian, then a zlib stream.
  uLongf size = compressBound(static_cast<uLong>(report.size()));
  std::string legacy(8 + size, '\0');
  for (int i = 0; i < 8; ++i) legacy[static_cast<size_t>(i)] = static_cast<char>((uint64_t{report.size()} >> (8 * i)) & 0xFF);
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(&legacy[8]), &size, reinterpret_cast<const Bytef*>(report.data()),
                      static_cast<uLong>(report.size()), 1), Z_OK);
  legacy.resize(8 + size);
  ASSERT_TRUE(Decompress(legacy, out));
  EXPECT_EQ(out, report);
  // Damaged: cut short, or not a stored report at all.
  for (const std::string& bad : {packed.substr(0, packed.size() / 2), legacy.substr(0, legacy.size() / 2),
                                 std::string("\x28\xB5\x2F\xFD", 4), std::string("garbage bytes")})
    EXPECT_FALSE(Decompress(bad, out)) << bad.size();
}
