// Recorded SMBIOS tables of real machines (tests/fixtures/smbios) against their reference
// decodings: every field the reader decodes from types 0-4, 7-10, 17 and 28, structure by
// structure in table order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HXL_SMBIOS.h"
#include "Qorvex_Routines.h"

using namespace hxl;

namespace {

namespace fs = std::filesystem;

// When HXL_SOURCE_DIR is set it roots the fixtures. Otherwise they are found two directories above
// this source file's path as __FILE__ gives it, so the working directory does not matter.
std::string FixtureDir() {
  if (const char* root = std::getenv("HXL_SOURCE_DIR")) return std::string(root) + "/tests/fixtures/smbios";
  return (fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "smbios").string();
}

// Only .bin dumps are taken. The sort fixes their order, since directory iteration order is
// unspecified. A missing directory makes directory_iterator throw.
std::vector<std::string> DumpFiles() {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(FixtureDir()))
    if (e.path().extension() == ".bin") files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The file's raw bytes are read in full. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One structure of the reference decoding: "Key: Value" lines; the devices of an on-board
// devices structure each get a block of their own.
struct RefBlock {
  // The type stays -1 until a "Handle" line sets it.
  int type = -1;
  // Keys map to value text, one entry per "Key: Value" line. A repeated key keeps its last value.
  std::map<std::string, std::string> values;
};

// A "Handle 0x..." line opens a block whose type is the number after "DMI type ". In "Handle
// 0x0004, DMI type 4, 48 bytes", atoi reads 4 and stops at the comma. Lines before the first
// handle, and blank lines, are skipped.
std::vector<RefBlock> ReadReference(const std::string& path) {
  std::ifstream in(path);
  std::vector<RefBlock> blocks;
  std::string line;
  bool inStructure = false;
  while (std::getline(in, line)) {
    if (line.rfind("Handle 0x", 0) == 0) {
      RefBlock b;
      const size_t t = line.find("DMI type ");
      b.type = std::atoi(line.c_str() + t + 9);
      blocks.push_back(b);
      inStructure = false;
      continue;
    }
    if (blocks.empty() || line.empty()) continue;
    // The first title after a handle only marks the structure as begun. Each further title inside
    // a type 10 structure opens a new type 10 block, so three devices give three blocks.
    if (line[0] != '\t') {
      // The title line; in an on-board devices structure each "On Board Device n" starts a device.
      if (inStructure && blocks.back().type == 10) blocks.push_back(RefBlock{10, {}});
      inStructure = true;
      continue;
    }
    // Lines with two tabs are items of a list under a key and are not kept.
    if (line.size() > 1 && line[1] == '\t') continue;  // list items
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // For "\tROM Size: 64 kB" the key is "ROM Size" and the value is "64 kB". Only one blank after
    // the colon is removed, and a colon at the end of the line gives an empty value.
    std::string value = colon + 1 < line.size() ? line.substr(colon + 1) : "";
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    blocks.back().values[line.substr(1, colon - 1)] = value;
  }
  return blocks;
}

// Matching blocks keep their table order, which CompareType relies on to pair blocks with records
// by index.
std::vector<RefBlock> OfType(const std::vector<RefBlock>& blocks, int type) {
  std::vector<RefBlock> out;
  for (const RefBlock& b : blocks)
    if (b.type == type) out.push_back(b);
  return out;
}

// The reference writes absent strings as "Not Specified" and keeps blanks; the reader trims.
std::string RefText(const std::string& v) { return v == "Not Specified" ? "" : Trim(v); }

// Names compared without case, blanks, hyphens and the spelling differences of the two tools
// ("DB-9 pin male" / "DB-9 male", "PCI Express Gen 2" / "PCI Express 2").
std::string NameKey(std::string s) {
  // Each pattern is removed until none is left, then blanks and hyphens drop and the case is
  // lowered. "DB-9 pin male" becomes "DB-9 male" and then "db9male"; "PCI Express Gen 2" becomes
  // "pciexpress2".
  for (const char* drop : {" pin", "Gen "}) {
    size_t p;
    while ((p = s.find(drop)) != std::string::npos) s.erase(p, std::string(drop).size());
  }
  std::string k;
  for (char c : s)
    if (c != ' ' && c != '-') k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

// "8 GB", "1536 kB", "2 MB" -> KB.
long long SizeKB(const std::string& v) {
  std::istringstream in(v);
  long long n = 0;
  std::string unit;
  in >> n >> unit;
  // "8 GB" gives 8 << 20 = 8388608 KB and "2 MB" gives 2048. Any other unit, "kB" included,
  // returns the number as read, and text without a leading number gives 0.
  if (unit == "GB") return n << 20;
  if (unit == "MB") return n << 10;
  return n;
}

// "72 bits", "1600 MT/s", "100 MHz" -> 72, 1600, 100; "Unknown" -> 0.
long long Number(const std::string& v) { return v == "Unknown" ? 0 : std::atoll(v.c_str()); }

// The type-detail names of the reference ("Unbuffered (Unregistered)") as the reader's names.
std::string RefTypeDetail(const std::string& v) {
  // "Synchronous Unbuffered (Unregistered)" becomes "Synchronous,Unbuffered": each word that
  // starts with "(" is dropped and the rest are joined with commas. "None" gives empty text.
  std::string out;
  if (v == "None") return out;
  std::istringstream in(v);
  std::string word;
  while (in >> word) {
    if (word[0] == '(') continue;
    if (!out.empty()) out += ',';
    out += word;
  }
  return out;
}

struct Field {
  // The key is matched exactly against the reference line's key.
  const char* key;
  std::function<std::string(const std::string& ref)> expected;  // from the reference text
  // The reader's value for the record at index, converted into text comparable with the expected
  // side.
  std::function<std::string(const TSMBIOS&, int index)> actual;
  // What an absent line means, if the reference may leave it out; "*": nothing is stated (the
  // reference leaves out the texts of an empty memory slot).
  const char* absent = nullptr;
};

// Short names for the two reference conversions and for number formatting, used in the field
// tables below.
std::string Text(const std::string& v) { return RefText(v); }
std::string Name(const std::string& v) { return NameKey(v); }
std::string Str(long long v) { return std::to_string(v); }

void CompareType(const std::string& file, const std::vector<RefBlock>& blocks, int type, int count,
                 const TSMBIOS& smbios, const std::vector<Field>& fields) {
  // The reference must hold exactly as many blocks of the type as the reader has records. The i-th
  // block is paired with the i-th record, so both must follow table order.
  const std::vector<RefBlock> ref = OfType(blocks, type);
  ASSERT_EQ(count, static_cast<int>(ref.size())) << file << " type " << type;
  for (int i = 0; i < count; ++i)
    for (const Field& f : fields) {
      auto it = ref[i].values.find(f.key);
      // A missing key fails unless the field allows absence. "*" skips the field, and any other
      // absent text is passed to expected as if the reference had written it.
      if (it == ref[i].values.end()) {
        // ASSERT here returns only from CompareType, so the caller's remaining checks still run.
        ASSERT_NE(f.absent, nullptr) << file << " type " << type << " #" << i << " has no " << f.key;
        if (std::string(f.absent) == "*") continue;
        EXPECT_EQ(f.actual(smbios, i), f.expected(f.absent)) << file << " type " << type << " #" << i << " " << f.key;
        continue;
      }
      // Both sides go through their conversions before comparing. For example, "1536 kB" and a
      // reader size of 1536 both become "1536".
      EXPECT_EQ(f.actual(smbios, i), f.expected(it->second))
          << file << " type " << type << " #" << i << " " << f.key << " (reference: '" << it->second << "')";
    }
}

TEST(SMBIOSFixtures, EveryFieldAgainstTheReference) {
  const std::vector<std::string> files = DumpFiles();
  // Exactly three recorded tables must be present, so adding or removing a dump changes this
  // count.
  ASSERT_EQ(files.size(), 3u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> image = ReadBytes(FixtureDir() + "/" + file);
    // Each dump's reference decoding sits beside it under the same file name plus a text suffix.
    const std::vector<RefBlock> ref = ReadReference(FixtureDir() + "/" + file + ".dmidecode.txt");
    TSMBIOS s;
    std::string error;
    ASSERT_TRUE(DecodeSMBIOSDump(image, s, error)) << error;

    // Every structure, in table order.
    ASSERT_EQ(s.Structures().size(), ref.size() - OfType(ref, 10).size() + (OfType(ref, 10).empty() ? 0 : 1));
    // The reader lists one type 10 structure where the reference has one block per device. The
    // count above therefore subtracts those blocks and adds one: 40 blocks with 4 devices means 37
    // structures. The walk skips all device blocks at once, which holds only for a table with a
    // single type 10 structure.
    size_t r = 0;
    for (const TStructEntry& e : s.Structures()) {
      EXPECT_EQ(e.Type, ref[r].type) << "structure " << r;
      r += e.Type == 10 ? OfType(ref, 10).size() : 1;
    }

    // at(0) throws if the reference has no block of that type. The ROM size is compared in KB, so
    // "64 kB" gives 64.
    const RefBlock bios = OfType(ref, 0).at(0);
    EXPECT_EQ(s.BIOSVendor(), RefText(bios.values.at("Vendor")));
    EXPECT_EQ(s.BIOSVersion(), RefText(bios.values.at("Version")));
    EXPECT_EQ(s.BIOSDate(), RefText(bios.values.at("Release Date")));
    EXPECT_EQ(s.BIOSSize(), SizeKB(bios.values.at("ROM Size")));

    const RefBlock sys = OfType(ref, 1).at(0);
    EXPECT_EQ(s.SystemManufacturer(), RefText(sys.values.at("Manufacturer")));
    EXPECT_EQ(s.SystemModel(), RefText(sys.values.at("Product Name")));
    EXPECT_EQ(s.SystemVersion(), RefText(sys.values.at("Version")));
    EXPECT_EQ(s.SystemSerial(), RefText(sys.values.at("Serial Number")));
    // The reference UUID is stripped of hyphens and upper-cased, so the reader must give bare
    // upper-case hex.
    std::string uuid;
    for (char c : sys.values.at("UUID"))
      if (c != '-') uuid += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(s.SystemUUID(), uuid);

    const RefBlock board = OfType(ref, 2).at(0);
    EXPECT_EQ(s.MainBoardManufacturer(), RefText(board.values.at("Manufacturer")));
    EXPECT_EQ(s.MainBoardModel(), RefText(board.values.at("Product Name")));
    EXPECT_EQ(s.MainBoardVersion(), RefText(board.values.at("Version")));
    EXPECT_EQ(s.MainBoardSerial(), RefText(board.values.at("Serial Number")));
    EXPECT_EQ(s.MainBoardAssetTag(), RefText(board.values.at("Asset Tag")));
    EXPECT_EQ(s.MainBoardLocationInChassis(), RefText(board.values.at("Location In Chassis")));

    const RefBlock chassis = OfType(ref, 3).at(0);
    // Both sides go through the name key, so spelling and case differences between the two
    // decoders do not count.
    EXPECT_EQ(NameKey(ChassisName(s.ChassisModel())), NameKey(chassis.values.at("Type")));
    EXPECT_EQ(s.ChassisManufacturer(), RefText(chassis.values.at("Manufacturer")));
    EXPECT_EQ(s.ChassisVersion(), RefText(chassis.values.at("Version")));
    EXPECT_EQ(s.ChassisSerial(), RefText(chassis.values.at("Serial Number")));
    EXPECT_EQ(s.ChassisAssetTag(), RefText(chassis.values.at("Asset Tag")));

    // Voltage is compared as exact text: the reader's value with one decimal and " V", so 1.2
    // gives "1.2 V". Clocks and speeds compare only their leading numbers, so "100 MHz" gives 100.
    CompareType(file, ref, 4, s.ProcessorCount(), s, {
        {"Socket Designation", Text, [](const TSMBIOS& m, int i) { return m.Processor(i).Socket; }},
        {"Manufacturer", Text, [](const TSMBIOS& m, int i) { return m.Processor(i).Manufacturer; }},
        {"Version", Text, [](const TSMBIOS& m, int i) { return m.Processor(i).Version; }},
        {"Voltage", [](const std::string& v) { return v; },
         [](const TSMBIOS& m, int i) { return Format("%1.1f V", m.Processor(i).Voltage); }},
        {"External Clock", [](const std::string& v) { return Str(Number(v)); },
         [](const TSMBIOS& m, int i) { return Str(m.Processor(i).ExternalClock); }},
        {"Current Speed", [](const std::string& v) { return Str(Number(v)); },
         [](const TSMBIOS& m, int i) { return Str(m.Processor(i).CurrentSpeed); }},
        {"Upgrade", Name, [](const TSMBIOS& m, int i) { return NameKey(ProcessorUpgradeName(m.Processor(i).Upgrade)); }},
        {"Serial Number", Text, [](const TSMBIOS& m, int i) { return m.Processor(i).SerialNumber; }},
        {"Asset Tag", Text, [](const TSMBIOS& m, int i) { return m.Processor(i).AssetTag; }},
        {"Part Number", Text, [](const TSMBIOS& m, int i) { return m.Processor(i).PartNumber; }},
    });

    // Cache sizes on both sides are in KB, for example "2 MB" against a reader value of 2048.
    CompareType(file, ref, 7, s.CacheCount(), s, {
        {"Socket Designation", Text, [](const TSMBIOS& m, int i) { return m.Cache(i).Socket; }},
        {"Maximum Size", [](const std::string& v) { return Str(SizeKB(v)); },
         [](const TSMBIOS& m, int i) { return Str(m.Cache(i).MaxSize); }},
        {"Installed Size", [](const std::string& v) { return Str(SizeKB(v)); },
         [](const TSMBIOS& m, int i) { return Str(m.Cache(i).InstalledSize); }},
        {"Speed", [](const std::string& v) { return Str(Number(v)); },
         [](const TSMBIOS& m, int i) { return Str(m.Cache(i).Speed); }},
        {"System Type", Name, [](const TSMBIOS& m, int i) { return NameKey(CacheTypeName(m.Cache(i).CacheType)); }},
        {"Associativity", Name,
         [](const TSMBIOS& m, int i) { return NameKey(CacheAssociativityName(m.Cache(i).Associativity)); }},
        {"Installed SRAM Type", Name,
         [](const TSMBIOS& m, int i) { return NameKey(CacheSRAMTypeName(m.Cache(i).SRAMType)); }},
    });

    // Connector and port types are compared by name key, so "DB-9 pin male" and "DB-9 male" are
    // equal.
    CompareType(file, ref, 8, s.PortCount(), s, {
        {"Internal Reference Designator", Text, [](const TSMBIOS& m, int i) { return m.Port(i).InternalDesignator; }},
        {"Internal Connector Type", Name,
         [](const TSMBIOS& m, int i) { return NameKey(ConnectorName(m.Port(i).InternalConnector)); }},
        {"External Connector Type", Name,
         [](const TSMBIOS& m, int i) { return NameKey(ConnectorName(m.Port(i).ExternalConnector)); }},
        {"Port Type", Name, [](const TSMBIOS& m, int i) { return NameKey(PortTypeName(m.Port(i).PortType)); }},
    });
    // An absent external designator is named after the port's index.
    const std::vector<RefBlock> ports = OfType(ref, 8);
    // An empty or "Not Specified" external designator means the reader must have named the port
    // "PortSlot_" plus its zero-based index, for example "PortSlot_2" for the third port.
    for (int i = 0; i < s.PortCount(); ++i) {
      const std::string v = RefText(ports[i].values.at("External Reference Designator"));
      EXPECT_EQ(s.Port(i).ExternalDesignator, v.empty() ? Format("PortSlot_%d", i) : v) << "port " << i;
    }

    CompareType(file, ref, 9, s.SystemSlotCount(), s, {
        {"Designation", Text, [](const TSMBIOS& m, int i) { return m.SystemSlot(i).Designation; }},
        // The reference writes the bus width in front of the slot type ("x4 PCI Express 2 x8").
        {"Type", Name,
         [](const TSMBIOS& m, int i) {
           // The bus-width name goes in front of the slot type unless it is "Other" or "Unknown",
           // which the reference leaves out. Bus "x4" with "PCI Express 2 x8" gives
           // "x4pciexpress2x8".
           const TSystemSlotRecord r = m.SystemSlot(i);
           const std::string bus = SlotDataBusName(r.DataBus);
           return NameKey((bus == "Other" || bus == "Unknown" ? "" : bus + " ") + SlotTypeName(r.SlotType));
         }},
        {"Current Usage", Name, [](const TSMBIOS& m, int i) { return NameKey(SlotUsageName(m.SystemSlot(i).CurrentUsage)); }},
        {"Length", Name, [](const TSMBIOS& m, int i) { return NameKey(SlotLengthName(m.SystemSlot(i).SlotLength)); }},
    });

    // Status is compared as the exact word "Enabled" or "Disabled".
    CompareType(file, ref, 10, s.OnBoardDeviceCount(), s, {
        {"Type", Name, [](const TSMBIOS& m, int i) { return NameKey(OnBoardDeviceTypeName(m.OnBoardDevice(i).DeviceType)); }},
        {"Status", [](const std::string& v) { return v; },
         [](const TSMBIOS& m, int i) { return std::string(m.OnBoardDevice(i).Status ? "Enabled" : "Disabled"); }},
        {"Description", Text, [](const TSMBIOS& m, int i) { return m.OnBoardDevice(i).Description; }},
    });

    // "8 GB" gives 8388608 KB, then >> 10 gives 8192, so the reader's size is in MB, with 0 for
    // "No Module Installed". A missing Speed line counts as "Unknown", which is 0. The texts of an
    // empty slot may be missing and are not checked.
    CompareType(file, ref, 17, s.MemoryDeviceCount(), s, {
        {"Total Width", [](const std::string& v) { return Str(Number(v)); },
         [](const TSMBIOS& m, int i) { return Str(m.MemoryDevice(i).TotalWidth); }},
        {"Data Width", [](const std::string& v) { return Str(Number(v)); },
         [](const TSMBIOS& m, int i) { return Str(m.MemoryDevice(i).DataWidth); }},
        {"Size", [](const std::string& v) { return Str(v == "No Module Installed" ? 0 : SizeKB(v) >> 10); },
         [](const TSMBIOS& m, int i) { return Str(m.MemoryDevice(i).Size); }},
        {"Form Factor", Name, [](const TSMBIOS& m, int i) { return NameKey(MemoryFormFactorName(m.MemoryDevice(i).FormFactor)); }},
        {"Locator", Text, [](const TSMBIOS& m, int i) { return m.MemoryDevice(i).DeviceLocator; }},
        {"Bank Locator", Text, [](const TSMBIOS& m, int i) { return m.MemoryDevice(i).BankLocator; }},
        {"Type", Name, [](const TSMBIOS& m, int i) { return NameKey(MemoryDeviceTypeName(m.MemoryDevice(i).MemoryType)); }},
        {"Type Detail", [](const std::string& v) { return NameKey(RefTypeDetail(v)); },
         [](const TSMBIOS& m, int i) { return NameKey(TypeDetailToText(m.MemoryDevice(i).TypeDetail)); }},
        {"Speed", [](const std::string& v) { return Str(Number(v)); },
         [](const TSMBIOS& m, int i) { return Str(m.MemoryDevice(i).Speed); }, "Unknown"},
        {"Manufacturer", Text, [](const TSMBIOS& m, int i) { return m.MemoryDevice(i).Manufacturer; }, "*"},
        {"Serial Number", Text, [](const TSMBIOS& m, int i) { return m.MemoryDevice(i).SerialNumber; }, "*"},
        {"Asset Tag", Text, [](const TSMBIOS& m, int i) { return m.MemoryDevice(i).AssetTag; }, "*"},
        {"Part Number", Text, [](const TSMBIOS& m, int i) { return m.MemoryDevice(i).PartNumber; }, "*"},
    });

    // Temperature probes are compared by count only.
    EXPECT_EQ(s.TemperatureProbeCount(), static_cast<int>(OfType(ref, 28).size()));
  }
}

// The real tables of SMBIOS 3.1 and later carry the cache double words: they agree with the words.
TEST(SMBIOSFixtureCaches, DoubleWordsAgreeWithTheWords) {
  // Structures at their places in the recorded Lenovo ThinkCentre M720s table (SMBIOS 3.2.1).
  TSMBIOS s;
  std::string error;
  // The expected results below hold only for this particular recorded table.
  ASSERT_TRUE(DecodeSMBIOSDump(ReadBytes(FixtureDir() + "/Lenovo-Thinkcentre-m720s.bin"), s, error)) << error;
  int seen = 0;
  for (const TStructEntry& e : s.Structures()) {
    if (e.Type != 7) continue;
    // The two double words end at 0x17 + 4 = 0x1B, so a shorter structure could not hold them.
    ASSERT_GE(e.Length, 0x1B);
    const uint32_t max2 = s.TableReader().ReadDword(e.Address + 0x13);
    const uint32_t installed2 = s.TableReader().ReadDword(e.Address + 0x17);
    const TCacheRecord c = s.Cache(seen++);
    // Bit 31 picks the unit: clear means the low 31 bits count KB, set means they count 64 KB
    // units. For example 0x80000100 gives 256 × 64 = 16384. The reader's sizes must agree with
    // this reading.
    EXPECT_EQ(c.MaxSize, (max2 & 0x7FFFFFFFu) * ((max2 >> 31) ? 64u : 1u)) << c.Socket;
    EXPECT_EQ(c.InstalledSize, (installed2 & 0x7FFFFFFFu) * ((installed2 >> 31) ? 64u : 1u)) << c.Socket;
  }
  // The table holds exactly three cache structures, and Cache(seen++) pairs them with the reader's
  // records in table order.
  EXPECT_EQ(seen, 3);
}

}  // namespace
