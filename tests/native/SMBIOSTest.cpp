// The SMBIOS reader on hand-made tables: the range-checked block reads, the dump program, the
// entry points, a walk over damaged tables, strings by number, the edge cases of the decoders and
// the report element.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HXL_SMBIOS.h"
#include "ReportXml.h"
#include "pugixml.hpp"

using namespace hxl;

namespace {

using Bytes = std::vector<uint8_t>;

// One structure: type, formatted bytes after the 4-byte header, strings.
Bytes Structure(uint8_t type, const Bytes& fields, const std::vector<std::string>& strings, uint16_t handle = 0) {
  Bytes b = {type, static_cast<uint8_t>(4 + fields.size()), static_cast<uint8_t>(handle), static_cast<uint8_t>(handle >> 8)};
  b.insert(b.end(), fields.begin(), fields.end());
  for (const std::string& s : strings) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
  }
  if (strings.empty()) b.push_back(0);
  b.push_back(0);
  return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const Bytes kEnd = Structure(127, {}, {});

// Decodes a table handed out without entry point, as version major.minor.
void DecodeRaw(TSMBIOS& s, const Bytes& table, uint8_t major = 2, uint8_t minor = 6) {
  s.Reset();
  s.UseRawTable(major, minor, table);
  s.DecodeTable();
}

TEST(SMBIOSBlock, RangeCheckedReads) {
  TDMA d;
  const uint8_t data[] = {0x11, 0x22, 0x33, 0x44, 0x55};
  d.SetBlock(0xF0000, data, sizeof data);
  EXPECT_EQ(d.ReadByte(0xF0004), 0x55);
  EXPECT_EQ(d.ReadWord(0xF0004), 0);  // the last byte: the second half lies outside
  EXPECT_EQ(d.ReadWord(0xF0003), 0x5544);
  EXPECT_EQ(d.ReadDword(0xF0001), 0x55443322u);
  EXPECT_EQ(d.ReadDword(0xF0002), 0u);
  EXPECT_EQ(d.ReadByte(0xEFFFF), 0);
  EXPECT_EQ(d.ReadByte(0xF0005), 0);
  EXPECT_FALSE(d.InRange(0xF0005));

  uint8_t dest[255];
  std::memset(dest, 0xAA, sizeof dest);
  d.ReadBuffer(0xF0003, 20, dest);  // cut short at the end, the rest untouched
  EXPECT_EQ(dest[0], 0x44);
  EXPECT_EQ(dest[1], 0x55);
  EXPECT_EQ(dest[2], 0xAA);
  d.ReadBuffer(0x10, 20, dest);  // outside: all 255 bytes zeroed
  for (uint8_t b : dest) ASSERT_EQ(b, 0);

  d.SetBlock(0xFFFFFFF0u, std::vector<uint8_t>(64, 1).data(), 64);  // the block ends at 4 GB
  EXPECT_EQ(d.Size(), 16u);
  EXPECT_EQ(d.ReadDword(0xFFFFFFFEull), 0u);
  EXPECT_EQ(d.ReadByte(0x100000000ull), 0);
}

TEST(SMBIOSBlock, DumpProgramAndSegments) {
  const struct {
    uint32_t address;
    uint8_t segment;
  } cases[] = {{0xF1234, 0xF0}, {0xF0000, 0xF0}, {0xE8000, 0xE0}, {0x9FC00, 0x90}, {0x00400, 0x00}};
  for (const auto& c : cases) EXPECT_EQ(DumpSegmentOf(c.address), c.segment) << std::hex << c.address;

  uint8_t program[DumpProgramSize];
  ASSERT_TRUE(BuildDumpProgram(0xE0, program));
  EXPECT_EQ(program[3], 0xE0);
  EXPECT_EQ(program[23], 0xE0);
  EXPECT_EQ(program[0], 0x31);
  EXPECT_EQ(program[45], 0x21);
  EXPECT_FALSE(BuildDumpProgram(0xE8, program));
}

TEST(SMBIOSBlock, RawFirmwareTable) {
  const uint8_t full[] = {0, 2, 7, 0, 3, 0, 0, 0, 0xAA, 0xBB, 0xCC};
  TRawSMBIOS raw;
  ASSERT_TRUE(ParseRawSMBIOS(full, sizeof full, raw));
  EXPECT_EQ(raw.MajorVersion, 2);
  EXPECT_EQ(raw.MinorVersion, 7);
  EXPECT_EQ(raw.Table, Bytes({0xAA, 0xBB, 0xCC}));
  const uint8_t shortTable[] = {0, 3, 0, 0, 0xFF, 0xFF, 0, 0, 0x7F};  // states more than it holds
  EXPECT_FALSE(ParseRawSMBIOS(shortTable, sizeof shortTable, raw));
  EXPECT_EQ(raw.Table, Bytes({0x7F}));
  EXPECT_FALSE(ParseRawSMBIOS(full, 7, raw));
}

TEST(SMBIOSEntryPoint, AnchorsInTheBiosArea) {
  Bytes area(0x10000, 0);
  // "_SM_" at an address that is not 16-byte aligned.
  const uint8_t sm[] = {'_', 'S', 'M', '_', 0, 0x1F, 2, 3};
  std::memcpy(&area[0x1235], sm, sizeof sm);
  area[0x1235 + 0x16] = 0x34;
  area[0x1235 + 0x17] = 0x12;  // table length 1234h
  area[0x1235 + 0x1A] = 0x0E;  // table at 0E0000h
  area[0x1235 + 0x1C] = 9;     // 9 structures
  TSMBIOS s;
  s.AreaReader().SetBlock(0xF0000, area.data(), area.size());
  ASSERT_TRUE(s.FindEntryPoint());
  EXPECT_EQ(s.EntryPointAddress(), 0xF1235u);
  EXPECT_EQ(s.Version(), "2.3");
  EXPECT_EQ(s.TableLength(), 0x1234u);
  EXPECT_EQ(s.TableAddress(), 0xE0000u);
  EXPECT_EQ(s.StructureCount(), 9);

  // Only the legacy anchor: the version is its BCD revision.
  Bytes legacy(0x10000, 0);
  const uint8_t dmi[] = {'_', 'D', 'M', 'I', '_', 0, 0x00, 0x02, 0x00, 0x00, 0x0F, 0x00, 5, 0, 0x21};
  std::memcpy(&legacy[0x800], dmi, sizeof dmi);
  s.Reset();
  s.AreaReader().SetBlock(0xF0000, legacy.data(), legacy.size());
  ASSERT_TRUE(s.FindEntryPoint());
  EXPECT_EQ(s.EntryPointAddress(), 0xF0800u - 16);
  EXPECT_EQ(s.Version(), "2.1");
  EXPECT_EQ(s.TableLength(), 0x200u);
  EXPECT_EQ(s.TableAddress(), 0xF0000u);
  EXPECT_EQ(s.StructureCount(), 5);

  // An anchor cut off by the end of the area is no anchor.
  Bytes cut(0x100, 0);
  std::memcpy(&cut[0xFE], "_S", 2);
  s.Reset();
  s.AreaReader().SetBlock(0xF0000, cut.data(), cut.size());
  EXPECT_FALSE(s.FindEntryPoint());
  EXPECT_EQ(s.Version(), "");
}

// Damaged tables: the walk ends cleanly with the structures it could read whole.
TEST(SMBIOSWalk, DamagedTables) {
  const Bytes bios = Structure(0, {1, 2, 0, 0, 3, 0x0F}, {"Vendor", "1.0", "01/01/2000"});
  const Bytes system = Structure(1, {1, 2, 0, 0}, {"Maker", "Model"});
  const Bytes cpu = Structure(4, Bytes(0x1F, 0), {});
  const struct {
    const char* name;
    Bytes table;
    size_t entries;
  } cases[] = {
      {"whole table", Concat({bios, system, cpu, kEnd}), 4},
      {"ends inside a header", Concat({bios, system, Bytes{4, 0x22}}), 2},
      {"ends inside a formatted area", Concat({bios, system, Bytes(cpu.begin(), cpu.begin() + 12)}), 2},
      {"formatted length past the end", Concat({bios, Bytes{1, 0xFF, 0, 0, 1, 2}}), 1},
      {"strings without their double zero", Concat({bios, Bytes{1, 8, 0, 0, 1, 2, 0, 0, 'a', 'b'}}), 2},
      {"formatted length below the header", Concat({bios, Bytes{1, 2, 0, 0, 0, 0}, system}), 1},
      {"zero length (a loop)", Concat({system, Bytes{0, 0, 0, 0, 0, 0}, kEnd}), 1},
      {"empty", Bytes{}, 0},
      {"a lone byte", Bytes{0}, 0},
      {"no end-of-table structure", Concat({bios, system}), 2},
      {"zero padding after the BIOS", Concat({bios, Bytes(7, 0), system, kEnd}), 3},
  };
  for (const auto& c : cases) {
    TSMBIOS s;
    DecodeRaw(s, c.table);
    EXPECT_EQ(s.Structures().size(), c.entries) << c.name;
    TStringList report;
    s.Report(report, false);
    EXPECT_EQ(report[report.Count() - 1], "</SMBIOS>") << c.name;
  }
}

// An option ROM adds a second BIOS Information structure right after the first one (2001-era
// server boards with SMBIOS 2.1): both are structures of their own, and so is everything after
// them. Zero padding before a structure that cannot be a BIOS Information one is still skipped.
TEST(SMBIOSWalk, SecondBIOSInformationStructure) {
  const Bytes bios = Structure(0, {1, 2, 0x00, 0xE0, 3, 0x0F, 0x90, 0x9E, 0xCB, 0x7F, 0, 0, 0, 0, 0x03}, {"Intel Corporation", "SRSH4.86B.0047.P13", "04/12/2001"}, 0);
  const Bytes optionRom = Structure(0, {1, 2, 0x00, 0xC8, 3, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0}, {"Adaptec", "3.2", "01/31/2001"}, 1);
  const Bytes system = Structure(1, {1, 2, 3, 4}, {"Intel", "SRSH4", "1.0", "SN1"}, 2);
  const Bytes chassis = Structure(3, {1, 0x17, 0, 0, 0}, {"Intel"}, 3);  // rack mount
  const Bytes cpu = Structure(4, Bytes(0x1C, 0), {}, 4);
  const Bytes cache = Structure(7, {1, 0x80, 0x01, 0x00, 0x02, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0, 0}, {"L2"}, 5);
  const Bytes module = Structure(6, {1, 0x01, 0x23, 60, 0x00, 0x01, 0x09, 0x09}, {"DIMM1"}, 6);
  const Bytes port = Structure(8, {1, 0x00, 0, 0x08, 0x09}, {"COM1"}, 7);
  const Bytes slot = Structure(9, {1, 0x06, 5, 3, 3, 1, 0, 0x04}, {"PCI1"}, 8);
  const Bytes table = Concat({bios, optionRom, system, chassis, cpu, cache, module, port, slot, kEnd});
  const uint8_t types[] = {0, 0, 1, 3, 4, 7, 6, 8, 9, 127};

  const struct {
    const char* name;
    Bytes table;
  } cases[] = {
      {"right after each other", table},
      {"padding after the option ROM's structure",
       Concat({bios, optionRom, Bytes(3, 0), system, chassis, cpu, cache, module, port, slot, kEnd})},
  };
  for (const auto& c : cases) {
    TSMBIOS s;
    DecodeRaw(s, c.table, 2, 1);
    ASSERT_EQ(s.Structures().size(), sizeof types) << c.name;
    for (size_t i = 0; i < sizeof types; ++i) EXPECT_EQ(s.Structures()[i].Type, types[i]) << c.name << " " << i;
    EXPECT_EQ(s.Structures()[1].Handle, 1) << c.name;
    EXPECT_EQ(s.BIOSVendor(), "Intel Corporation") << c.name;  // the first one is the machine's
    EXPECT_EQ(s.SystemManufacturer(), "Intel") << c.name;
    EXPECT_EQ(s.SystemModel(), "SRSH4") << c.name;
    EXPECT_EQ(ChassisName(s.ChassisModel()), "Rack-Mount Chassis") << c.name;
    EXPECT_EQ(s.ProcessorCount(), 1) << c.name;
    EXPECT_EQ(s.CacheCount(), 1) << c.name;
    EXPECT_EQ(s.MemoryModuleCount(), 1) << c.name;
    EXPECT_EQ(s.PortCount(), 1) << c.name;
    EXPECT_EQ(s.SystemSlotCount(), 1) << c.name;
  }
}

TEST(SMBIOSWalk, StructureCountLimitsTheEntries) {
  const Bytes table = Concat({Structure(8, {1, 0, 2, 0, 3}, {"a", "b"}), Structure(8, {0, 0, 0, 0, 0}, {}),
                              Structure(8, {0, 0, 0, 0, 0}, {}), kEnd});
  Bytes image(0x20, 0);
  std::memcpy(image.data(), "_SM_", 4);
  image[6] = 2;
  image[7] = 4;
  image[0x16] = static_cast<uint8_t>(table.size());
  image[0x18] = 0x20;
  image[0x1C] = 2;  // two structures stated
  image.insert(image.end(), table.begin(), table.end());
  TSMBIOS s;
  std::string error;
  ASSERT_TRUE(DecodeSMBIOSDump(image, s, error)) << error;
  EXPECT_EQ(s.Structures().size(), 2u);
  EXPECT_EQ(s.PortCount(), 2);
  EXPECT_EQ(s.Structures()[0].Address, 0x20u);
  EXPECT_EQ(s.Structures()[0].Name, "Port Connector Information");
}

TEST(SMBIOSWalk, MemoryControllerWithoutItsStringSet) {
  // Firmware that ends a memory controller without the two zero bytes of an empty string set:
  // the byte after the formatted area (above 5, no blank) is the next structure's type.
  const Bytes ctrl = {5, 0x13, 0, 0, 0, 0, 3, 4, 10, 0x04, 0, 0x80, 0, 0x02, 2, 0x06, 0x00, 0x07, 0x00};
  const Bytes module = Structure(6, {1, 0, 60, 0x00, 0x01, 0x09, 0x09, 0}, {"BANK0"});
  const Bytes table = Concat({ctrl, module, kEnd});
  TSMBIOS s;
  DecodeRaw(s, table);
  ASSERT_EQ(s.Structures().size(), 3u);
  EXPECT_EQ(s.Structures()[1].Address, 0x13u);  // right after the formatted area
  EXPECT_EQ(s.Structures()[1].Type, 6);
  ASSERT_EQ(s.MemoryModuleCount(), 1);
  EXPECT_EQ(s.MemoryModule(0).Socket, "BANK0");
  EXPECT_EQ(s.MemoryModule(0).Speed, 60);
  EXPECT_EQ(s.MemoryModule(0).Size, 512u);
  EXPECT_EQ(MemoryTypesToText(s.MemoryModule(0).Types), "DIMM");
  EXPECT_EQ(s.MemCtrlSupportedInterleave(), smisOnewWay);
  EXPECT_EQ(s.MemCtrlCurrentInterleave(), smisTwoWay);
  EXPECT_EQ(s.MemCtrlMaxSize(), 1024);
  EXPECT_EQ(s.MemCtrlSlotCount(), 2);
  EXPECT_EQ(MemorySpeedsToText(s.MemCtrlSupportedSpeeds()), "70ns");
  EXPECT_EQ(MemoryTypesToText(s.MemCtrlSupportedTypes()), "SIMM");
  EXPECT_EQ(VoltagesToText(s.MemCtrlSupportedVoltages()), "3.3V");
}

TEST(SMBIOSStrings, ReadByTheirNumbers) {
  // Socket 1, manufacturer 0 (none), version 2, serial 4 (past the set), asset tag 2 (shared).
  Bytes fields(0x1F, 0);
  fields[0x04 - 4] = 1;
  fields[0x07 - 4] = 0;
  fields[0x10 - 4] = 2;
  fields[0x20 - 4] = 4;
  fields[0x21 - 4] = 2;
  fields[0x22 - 4] = 3;
  fields[0x11 - 4] = 0x8A;  // 1.0 V
  fields[0x19 - 4] = 0x19;  // LGA1366
  const Bytes cpu = Structure(4, fields, {"  CPU 1  ", "Xeon", "PN-1"});
  TSMBIOS s;
  DecodeRaw(s, Concat({cpu, kEnd}), 2, 3);
  ASSERT_EQ(s.ProcessorCount(), 1);
  const TProcessorRecord p = s.Processor(0);
  EXPECT_EQ(p.Socket, "CPU 1");
  EXPECT_EQ(p.Manufacturer, "");
  EXPECT_EQ(p.Version, "Xeon");
  EXPECT_EQ(p.SerialNumber, "");
  EXPECT_EQ(p.AssetTag, "Xeon");
  EXPECT_EQ(p.PartNumber, "PN-1");
  EXPECT_DOUBLE_EQ(p.Voltage, 1.0);
  EXPECT_EQ(ProcessorUpgradeName(p.Upgrade), "Socket LGA1366");

  // Before 2.3 the later texts are not read; an empty version is named after the index.
  fields[0x10 - 4] = 0;
  DecodeRaw(s, Concat({Structure(4, fields, {"CPU 1", "Xeon", "PN-1"}), kEnd}), 2, 2);
  EXPECT_EQ(s.Processor(0).Version, "Processor_0");
  EXPECT_EQ(s.Processor(0).PartNumber, "");
  EXPECT_EQ(s.Processor(5).Socket, "");  // outside the list: a zeroed record
}

TEST(SMBIOSDecoders, EdgeCases) {
  // Cache size words: 64 KB units with bit 15.
  const Bytes cache1 = Structure(7, {1, 0, 0, 0x08, 0x80, 0x00, 0x02, 0, 0, 0x20, 0, 0, 5, 5, 9}, {"L2"});
  const Bytes cache2 = Structure(7, {0, 0, 0, 0, 0x02, 0, 0, 0, 0}, {});  // short: no type or associativity
  // On-board devices: 83h = enabled video, 03h = disabled video, 89h = enabled SATA controller.
  const Bytes onboard = Structure(10, {0x83, 1, 0x03, 0, 0x89, 2}, {"Onboard Video", "SATA"});
  // Slots: a PCI Express Gen 3 x16 slot, an unassigned code.
  const Bytes slot1 = Structure(9, {1, 0xB6, 0x0D, 4, 4, 1, 0}, {"PCIE1"});
  const Bytes slot2 = Structure(9, {0, 0x7E, 1, 3, 3, 2, 0}, {});
  // Ports: SATA port with a SAS/SATA receptacle, an unknown port type.
  const Bytes port1 = Structure(8, {1, 0x22, 0, 0, 0x20}, {"SATA0"});
  const Bytes port2 = Structure(8, {0, 0x55, 0, 0xA2, 0x77}, {});
  // Memory devices: KB granularity, the extended size, DDR4, all type detail bits.
  Bytes dev(0x24, 0);
  dev[0x0C - 4] = 0x00;
  dev[0x0D - 4] = 0x88;  // 800h KB
  dev[0x12 - 4] = 0x1A;
  dev[0x13 - 4] = 0x80;
  dev[0x14 - 4] = 0x40;
  dev[0x15 - 4] = 0x6B;
  dev[0x16 - 4] = 0x0A;
  Bytes big = dev;
  big[0x0C - 4] = 0xFF;
  big[0x0D - 4] = 0x7F;
  big[0x1C - 4] = 0x00;
  big[0x1D - 4] = 0x00;
  big[0x1E - 4] = 0x01;  // 65536 MB
  const Bytes chassis = Structure(3, {1, 0x9E, 0, 0, 0}, {"Maker"});  // tablet, lock bit set
  TSMBIOS s;
  DecodeRaw(s, Concat({cache1, cache2, onboard, slot1, slot2, port1, port2, Structure(17, dev, {}),
                       Structure(17, big, {}), chassis, Structure(28, Bytes(18, 0), {}),
                       Structure(28, Bytes(18, 0), {}), kEnd}),
            3, 2);
  ASSERT_EQ(s.CacheCount(), 2);
  EXPECT_EQ(s.Cache(0).MaxSize, 512);
  EXPECT_EQ(s.Cache(0).InstalledSize, 512);
  EXPECT_EQ(CacheSRAMTypeName(s.Cache(0).SRAMType), "Synchronous");
  EXPECT_EQ(CacheTypeName(s.Cache(0).CacheType), "Unified");
  EXPECT_EQ(CacheAssociativityName(s.Cache(0).Associativity), "12-way Set-Associative");
  EXPECT_EQ(s.Cache(1).Socket, "Cache_1");
  EXPECT_EQ(CacheTypeName(s.Cache(1).CacheType), "Unknown");
  EXPECT_EQ(CacheAssociativityName(s.Cache(1).Associativity), "Unknown");

  ASSERT_EQ(s.OnBoardDeviceCount(), 3);
  EXPECT_EQ(OnBoardDeviceTypeName(s.OnBoardDevice(0).DeviceType), "Video");
  EXPECT_TRUE(s.OnBoardDevice(0).Status);
  EXPECT_EQ(s.OnBoardDevice(0).Description, "Onboard Video");
  EXPECT_EQ(s.OnBoardDevice(1).DeviceType, s.OnBoardDevice(0).DeviceType);
  EXPECT_FALSE(s.OnBoardDevice(1).Status);
  EXPECT_EQ(s.OnBoardDevice(1).Description, "");
  EXPECT_EQ(OnBoardDeviceTypeName(s.OnBoardDevice(2).DeviceType), "SATA Controller");

  EXPECT_EQ(SlotTypeName(s.SystemSlot(0).SlotType), "PCI Express Gen 3 x16");
  EXPECT_EQ(SlotDataBusName(s.SystemSlot(0).DataBus), "x16");
  EXPECT_EQ(SlotUsageName(s.SystemSlot(0).CurrentUsage), "InUse");
  EXPECT_EQ(SlotTypeName(s.SystemSlot(1).SlotType), "Other");
  EXPECT_EQ(s.SystemSlot(1).Designation, "Slot_1");
  EXPECT_EQ(s.SystemSlot(1).SlotID, 2);

  EXPECT_EQ(PortTypeName(s.Port(0).PortType), "SATA");
  EXPECT_EQ(ConnectorName(s.Port(0).InternalConnector), "SAS/SATA Plug Receptacle");
  EXPECT_EQ(PortTypeName(s.Port(1).PortType), "Unknown");
  EXPECT_EQ(ConnectorName(s.Port(1).InternalConnector), "Unknown");
  EXPECT_EQ(ConnectorName(s.Port(1).ExternalConnector), "PC-H98");
  EXPECT_EQ(s.Port(1).ExternalDesignator, "PortSlot_1");

  ASSERT_EQ(s.MemoryDeviceCount(), 2);
  EXPECT_EQ(s.MemoryDevice(0).Size, 2u);  // 2048 KB
  EXPECT_EQ(s.MemoryDevice(0).Speed, 2667);  // MHz as stored
  EXPECT_EQ(MemoryDeviceTypeName(s.MemoryDevice(0).MemoryType), "DDR4");
  EXPECT_EQ(TypeDetailToText(s.MemoryDevice(0).TypeDetail), "Synchronous,Unbuffered");
  EXPECT_EQ(s.MemoryDevice(1).Size, 65536u);

  EXPECT_EQ(ChassisName(s.ChassisModel()), "Tablet");
  EXPECT_EQ(s.TemperatureProbeCount(), 2);
}

TEST(SMBIOSNames, OutsideTheTables) {
  EXPECT_EQ(ChassisName(0xFF), "Unknown (00h)");  // chassis byte 0
  EXPECT_EQ(ChassisName(0x40), "Unknown (41h)");
  EXPECT_EQ(MemoryDeviceTypeName(0x30), "Unknown (31h)");
  EXPECT_EQ(ProcessorUpgradeName(0xFE), "Unknown (FFh)");
  EXPECT_EQ(SlotDataBusName(0x20), "Unknown (21h)");
  EXPECT_EQ(CacheSRAMTypeName(9), "Unknown (bit 9)");
  EXPECT_EQ(PortTypeName(UnknownCode), "Unknown");
  EXPECT_STREQ(StructureName(200), "Unknown");
  EXPECT_STREQ(StructureName(27), " Cooling Device");
  EXPECT_EQ(MemoryTypesToText(0), "");
  EXPECT_EQ(MemoryTypesToText(0xFFFF), "Other,Unknown,Standard,Fast Page Mode,EDO,Parity,ECC,SIMM,DIMM,Burst EDO,SDRAM");
  EXPECT_EQ(TypeDetailToText(0x0082), "Other,Synchronous");
}

TEST(SMBIOSReport, ElementShape) {
  const Bytes table = Concat({Structure(0, {1, 2, 0, 0, 3, 0x0F}, {"Ven & Co", "1.0", "01/01/2000"}),
                              Structure(1, Bytes(0x15, 0x11), {}), Structure(8, {0, 0, 1, 0, 0}, {"COM<1>"}),
                              Structure(8, {0, 0, 0, 0, 0}, {}), kEnd});
  TSMBIOS s;
  DecodeRaw(s, table);
  TStringList report;
  s.Report(report, true);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  const pugi::xml_node e = doc.child("classes").child("SMBIOS");
  ASSERT_TRUE(e);
  EXPECT_STREQ(e.attribute("classname").value(), "TSMBIOS");
  EXPECT_STREQ(e.find_child_by_attribute("data", "name", "Version").text().get(), "2.6");
  EXPECT_STREQ(e.find_child_by_attribute("data", "name", "TableCount").text().get(), "5");
  int tables8 = 0;
  for (pugi::xml_node d : e.children("data")) tables8 += std::string(d.attribute("name").value()) == "Table_8";
  EXPECT_EQ(tables8, 2);
  const char* sections[] = {"BIOS", "System", "Mainboard", "Chassis", "MemoryController", "CPU", "Cache",
                            "MemoryModule", "MemoryDevice", "PortSlot", "SystemSlot", "OnBoardDevice"};
  pugi::xml_node sec = e.child("section");
  for (const char* name : sections) {
    ASSERT_TRUE(sec) << name;
    EXPECT_STREQ(sec.attribute("name").value(), name);
    sec = sec.next_sibling("section");
  }
  EXPECT_STREQ(e.find_child_by_attribute("section", "name", "BIOS").find_child_by_attribute("data", "name", "Vendor").text().get(),
               "Ven & Co");
  EXPECT_STREQ(e.find_child_by_attribute("section", "name", "BIOS").find_child_by_attribute("data", "name", "Size").attribute("unit").value(),
               "KB");
  EXPECT_STREQ(e.find_child_by_attribute("section", "name", "System").find_child_by_attribute("data", "name", "UUID").text().get(),
               "11111111111111111111111111111111");
  const pugi::xml_node ports = e.find_child_by_attribute("section", "name", "PortSlot");
  EXPECT_STREQ(ports.child("data").text().get(), "2");
  EXPECT_TRUE(ports.find_child_by_attribute("section", "name", "COM<1>"));
  EXPECT_TRUE(ports.find_child_by_attribute("section", "name", "PortSlot_1"));
  EXPECT_STREQ(e.find_child_by_attribute("section", "name", "CPU").child("data").text().get(), "0");

  // Nothing found: every section with empty values and counts of 0.
  TSMBIOS empty;
  TStringList none;
  empty.Report(none, false);
  EXPECT_EQ(none[0], "<SMBIOS classname=\"TSMBIOS\">");
  EXPECT_EQ(none[1], "<data name=\"Version\" type=\"string\"></data>");
  EXPECT_EQ(none[2], "<data name=\"StartAddress\" type=\"integer\">0</data>");
  EXPECT_EQ(none[4], "<data name=\"TableCount\" type=\"integer\">0</data>");
}

TEST(SMBIOSDump, RefusesWhatIsNoImage) {
  const struct {
    const char* name;
    Bytes image;
    const char* error;
  } cases[] = {
      {"empty", {}, "no SMBIOS entry point"},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "no SMBIOS entry point"},
      {"table outside", Bytes{'_', 'S', 'M', '_', 0, 0x1F, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0,
                              0, 1, 0, 0, 1, 0, 0, 0},
       "outside the file"},
  };
  for (const auto& c : cases) {
    TSMBIOS s;
    std::string error;
    EXPECT_FALSE(DecodeSMBIOSDump(c.image, s, error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(s.Version(), "") << c.name;
    TStringList report;
    EXPECT_FALSE(WriteSMBIOSDumpReport(c.image, report, error));
    EXPECT_EQ(report.Count(), 0);
  }
}

}  // namespace

namespace {

// A cache structure of SMBIOS 3.1 (1Bh bytes) with both size words and both size double words.
Bytes Cache31(uint16_t maxWord, uint16_t installedWord, uint32_t max2, uint32_t installed2) {
  Bytes f(0x1B - 4, 0);
  f[0] = 1;  // socket string
  auto put16 = [&f](unsigned at, uint16_t v) { f[at - 4] = v & 0xFF; f[at - 3] = v >> 8; };
  auto put32 = [&f](unsigned at, uint32_t v) { for (int i = 0; i < 4; ++i) f[at - 4 + i] = (v >> (8 * i)) & 0xFF; };
  put16(0x07, maxWord);
  put16(0x09, installedWord);
  put32(0x13, max2);
  put32(0x17, installed2);
  return Structure(7, f, {"L3 Cache"});
}

// A memory device of SMBIOS 3.3 (5Ch bytes) with the speed word and the extended speed.
Bytes MemoryDevice33(uint16_t speed, uint32_t extendedSpeed, uint8_t length = 0x5C) {
  Bytes f(length - 4, 0);
  f[0x15 - 4] = speed & 0xFF;
  f[0x16 - 4] = speed >> 8;
  if (length >= 0x58)
    for (int i = 0; i < 4; ++i) f[0x54 - 4 + i] = (extendedSpeed >> (8 * i)) & 0xFF;
  return Structure(17, f, {});
}

}  // namespace

TEST(SMBIOSDecoders, CacheSizesOf2GBAndMoreAndTheirDoubleWords) {
  struct Case {
    const char* what;
    Bytes cache;
    uint32_t max, installed;
  };
  const Case cases[] = {
      // A 256 MB cache in 64 KB units (beyond 16 bits of KB); the double words say the same.
      {"word in 64 KB units", Cache31(0x8000 | 4096, 0x8000 | 4096, 0x80000000u | 4096, 0x80000000u | 4096), 262144, 262144},
      // FFFFh: the size lies in the double word (4 GB in 64 KB units, 3 GB installed in 1 KB units).
      {"FFFFh takes the double word", Cache31(0xFFFF, 0xFFFF, 0x80000000u | 65536, 3u << 20), 4u << 20, 3u << 20},
      // The largest double word in 64 KB units exceeds 32 bits of KB: cut there.
      {"a size past 32 bits of KB", Cache31(0xFFFF, 0x0000, 0xFFFFFFFFu, 0), 0xFFFFFFFFu, 0},
  };
  for (const Case& c : cases) {
    TSMBIOS s;
    DecodeRaw(s, Concat({c.cache, kEnd}), 3, 1);
    ASSERT_EQ(s.CacheCount(), 1) << c.what;
    EXPECT_EQ(s.Cache(0).MaxSize, c.max) << c.what;
    EXPECT_EQ(s.Cache(0).InstalledSize, c.installed) << c.what;
  }
  // Before SMBIOS 3.1 the structure ends before the double words: FFFFh is read as the word.
  Bytes old = Cache31(0xFFFF, 0x0200, 0x80000000u | 65536, 0);
  old.erase(old.begin() + 0x13, old.begin() + 0x1B);
  old[1] = 0x13;
  TSMBIOS s;
  DecodeRaw(s, Concat({old, kEnd}), 2, 8);
  ASSERT_EQ(s.CacheCount(), 1);
  EXPECT_EQ(s.Cache(0).MaxSize, 0x7FFFu * 64);
  EXPECT_EQ(s.Cache(0).InstalledSize, 512u);
  EXPECT_EQ(s.Cache(0).Socket, "L3 Cache");
}

TEST(SMBIOSDecoders, MemoryDeviceExtendedSpeed) {
  TSMBIOS s;
  DecodeRaw(s, Concat({MemoryDevice33(3200, 0), MemoryDevice33(0xFFFF, 70000), MemoryDevice33(0xFFFF, 70000, 0x54),
                       kEnd}),
            3, 3);
  ASSERT_EQ(s.MemoryDeviceCount(), 3);
  EXPECT_EQ(s.MemoryDevice(0).Speed, 3200u);
  EXPECT_EQ(s.MemoryDevice(1).Speed, 70000u);  // FFFFh: the double word at 54h
  EXPECT_EQ(s.MemoryDevice(2).Speed, 0xFFFFu);  // a 3.2 structure has no double word

  TStringList report;
  s.Report(report, false);
  pugi::xml_document doc;
  hxltest::ExpectWellFormed(report, doc);
  const pugi::xml_node device = doc.document_element().child("SMBIOS")
                                    .find_child_by_attribute("section", "name", "MemoryDevice")
                                    .find_child_by_attribute("section", "name", "Device_1");
  EXPECT_STREQ(device.find_child_by_attribute("data", "name", "Speed").text().get(), "70000");
}
