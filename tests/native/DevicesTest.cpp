// The device catalogue's pure part: binary resource lists in both kernel layouts, the code names,
// the text helpers, location and PCI identifier parsing, the class table, and the Devices and
// DeviceResources elements with their grouping and order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HXL_DevicesData.h"
#include "Qorvex_NTDDK.h"
#include "Qorvex_StrUtils.h"
#include "ReportXml.h"
#include "ResourceListBuilder.h"
#include "pugixml.hpp"

using namespace hxl;
using hxltest::ExpectWellFormed;
using hxltest::Lines;
using hxltest::ResourceListBuilder;

namespace {

TDevice MakeDevice(const std::string& name, const std::string& className, const std::string& classDesc) {
  TDevice d;
  d.Name = name;
  d.ClassName = className;
  d.ClassDesc = classDesc;
  d.DeviceClass = GetDeviceClassIndex(className);
  return d;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Resource lists

TEST(ResourceList, DecodesEveryKeptTypeInBothLayouts) {
  for (size_t stride : {kPartialDescriptorSize32, kPartialDescriptorSize64}) {
    SCOPED_TRACE(stride);
    const auto bytes = ResourceListBuilder(stride, 5 /* PCIBus */, 2)
                           .Port(0x3F8, 8, 1, 0x11)
                           .Interrupt(4, 4, 0x3)
                           .Memory(0xFEBFF000ull, 0x1000, 3)
                           .Dma(2, 0)
                           .Raw(5, 0x20, 7, 9)
                           .Raw(0x81, 1, 2, 3)  // device-private data: skipped
                           .Bytes();
    TDeviceResources res;
    ASSERT_TRUE(ParseResourceList(bytes.data(), bytes.size(), stride, res));
    EXPECT_EQ(res.InterfaceType, 6);
    EXPECT_EQ(GetInterfaceTypeStr(res.InterfaceType), "PCI");  // the table counts from the undefined type
    EXPECT_EQ(res.BusNumber, 2u);
    EXPECT_EQ(res.Version, 1);
    EXPECT_EQ(res.Revision, 1);
    ASSERT_EQ(res.Resources.size(), 5u);
    EXPECT_EQ(res.Resources[0].Type, rtPort);
    EXPECT_EQ(res.Resources[0].Flags, 0x11);
    EXPECT_EQ(res.Resources[0].Start, 0x3F8u);
    EXPECT_EQ(res.Resources[0].Length, 8u);
    EXPECT_EQ(res.Resources[1].Vector, 4u);
    EXPECT_EQ(res.Resources[1].Affinity, 3u);
    EXPECT_EQ(res.Resources[2].Start, 0xFEBFF000u);
    EXPECT_EQ(res.Resources[2].ShareDisposition, 3);
    EXPECT_EQ(res.Resources[3].Channel, 2u);
    EXPECT_EQ(res.Resources[4].Data[0], 0x20u);
    EXPECT_EQ(res.Resources[4].Data[2], 9u);
  }
}

TEST(ResourceList, SixtyFourBitAffinityKeepsTheFollowingDescriptorInPlace) {
  // On 64-bit Windows the affinity mask takes 8 bytes; read with the 16-byte stride the port
  // after the interrupt would come out shifted.
  const auto bytes = ResourceListBuilder(kPartialDescriptorSize64, 1, 0)
                         .Interrupt(9, 9, 0xFFFFFFFF00000001ull)
                         .Port(0x1F0, 8)
                         .Bytes();
  TDeviceResources res;
  ASSERT_TRUE(ParseResourceList(bytes.data(), bytes.size(), kPartialDescriptorSize64, res));
  ASSERT_EQ(res.Resources.size(), 2u);
  EXPECT_EQ(res.Resources[0].Affinity, 0xFFFFFFFF00000001ull);
  EXPECT_EQ(res.Resources[1].Start, 0x1F0u);
  EXPECT_EQ(res.Resources[1].Length, 8u);
}

TEST(ResourceList, ShortOrLyingBlocksEndTheParseInsideTheBlock) {
  const auto full = ResourceListBuilder(kPartialDescriptorSize32, 1, 0).Port(0x60, 1).Port(0x64, 1).Bytes();
  struct Case {
    const char* what;
    size_t size;
    uint32_t count;  // 0xFFFFFFFF: leave the built count
    bool ok;
    size_t resources;
  };
  const Case cases[] = {
      {"empty", 0, 0xFFFFFFFF, false, 0},
      {"header cut", 19, 0xFFFFFFFF, false, 0},
      {"header only", 20, 0xFFFFFFFF, true, 0},
      {"descriptor cut", 20 + 15, 0xFFFFFFFF, true, 0},
      {"one of two", 20 + 16 + 8, 0xFFFFFFFF, true, 1},
      {"whole", 20 + 32, 0xFFFFFFFF, true, 2},
      {"count larger than the block", 20 + 32, 1000000, true, 2},
      {"count 1 of 2 present", 20 + 32, 1, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = full;
    if (c.count != 0xFFFFFFFF) std::memcpy(bytes.data() + 16, &c.count, 4);
    std::vector<unsigned char> block(bytes.begin(), bytes.begin() + static_cast<long>(c.size));
    TDeviceResources res;
    res.BusNumber = 77;
    EXPECT_EQ(ParseResourceList(block.data(), block.size(), kPartialDescriptorSize32, res), c.ok);
    if (c.ok) EXPECT_EQ(res.Resources.size(), c.resources);
    else EXPECT_EQ(res.BusNumber, 77u);  // untouched
  }
  TDeviceResources res;
  EXPECT_FALSE(ParseResourceList(full.data(), full.size(), 12, res));
  EXPECT_FALSE(ParseResourceList(nullptr, 100, kPartialDescriptorSize32, res));
}

TEST(ResourceList, UndefinedInterfaceTypeBecomesZero) {
  const auto bytes = ResourceListBuilder(kPartialDescriptorSize32, -1, 0).Bytes();
  TDeviceResources res;
  ASSERT_TRUE(ParseResourceList(bytes.data(), bytes.size(), kPartialDescriptorSize32, res));
  EXPECT_EQ(res.InterfaceType, 0);
  EXPECT_EQ(GetInterfaceTypeStr(res.InterfaceType), "Invalid");
}

TEST(ResourceList, CodeNames) {
  struct Case {
    std::string (*fn)(unsigned);
    unsigned code;
    const char* text;
  };
  const Case cases[] = {
      {GetResourceTypeStr, 0, "None"},          {GetResourceTypeStr, 2, "IRQ"},
      {GetResourceTypeStr, 9, "SubAllocateFrom"}, {GetResourceTypeStr, 10, ""},
      {GetResourceTypeStr, 129, "DevicePrivate"}, {GetResourceTypeStr, 131, ""},
      {GetInterfaceTypeStr, 16, "PnP"},         {GetInterfaceTypeStr, 128 + 6, "PCI"},
      {GetInterfaceTypeStr, 17, ""},            {GetShareDispositionStr, 1, "Device Exclusive"},
      {GetShareDispositionStr, 3, "Shared"},    {GetShareDispositionStr, 200, "Shared"},
      {GetInterruptModeStr, 1, "Latched"},      {GetInterruptModeStr, 0x1A, "0x1A"},
      {GetMemoryFlagsStr, 16, "24"},            {GetMemoryFlagsStr, 5, "0x5"},
      {GetPortFlagsStr, 32, "Positive decode"}, {GetPortFlagsStr, 0x11, "0x11"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fn(c.code), c.text) << c.code;
}

// ---------------------------------------------------------------------------------------------
// Text helpers

TEST(StrUtils, BlanksAndMultiStrings) {
  EXPECT_TRUE(IsBlank(""));
  EXPECT_TRUE(IsBlank(" \t\r\n"));
  EXPECT_FALSE(IsBlank(" a "));
  EXPECT_EQ(StripBlanks("  C:\\Program Files\\x.exe /a\r\n b  "), "C:\\ProgramFiles\\x.exe/ab");
  EXPECT_EQ(StripBlanks("a\rb\nc"), "a\rb\nc");  // only pairs go
  const char multi[] = "ABC\0DEF\0\0GHI";
  EXPECT_EQ(MultiSzToStr(multi, sizeof multi), "ABCDEF");
  EXPECT_EQ(MultiSzToStr(multi, 5), "ABCD");
  EXPECT_EQ(MultiSzToStr("A\0", 2), "A");  // a zero at the very end
  EXPECT_EQ(MultiSzToStr(nullptr, 10), "");
}

// ---------------------------------------------------------------------------------------------
// Locations, hardware identifiers, classes

TEST(DeviceFields, Locations) {
  struct Case {
    const char* location;
    int32_t bus, dev, fn;
  };
  const Case cases[] = {
      {"PCI bus 0, device 31, function 2", 0, 31, 2},
      {"PCI bus 2, device 0, function 0", 2, 0, 0},
      {"PCI bus 128, device 4, function 1", 128, 4, 1},  // three-digit buses of servers
      {"Port_#0001.Hub_#0002", -1, -1, -1},               // no comma
      {"", -1, -1, -1},
      {"Bus x, device y, function z", -1, -1, -1},
      {"PCI bus 1, device 3", 1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    TDevice d;
    ParseLocation(c.location, d);
    EXPECT_EQ(d.BusNumber, c.bus);
    EXPECT_EQ(d.DeviceNumber, c.dev);
    EXPECT_EQ(d.FunctionNumber, c.fn);
  }
}

TEST(DeviceFields, PciHardwareIds) {
  struct Case {
    const char* id;
    uint32_t ven, dev, sub, rev;
  };
  const Case cases[] = {
      {"PCI\\VEN_8086&DEV_7111&SUBSYS_197615AD&REV_01\r\nPCI\\VEN_8086&DEV_7111&SUBSYS_197615AD\r\n", 0x8086,
       0x7111, 0x197615AD, 1},
      {"PCI\\VEN_10EC&DEV_8139", 0x10EC, 0x8139, 0, 0},
      {"USB\\VID_046D&PID_C016&REV_0340", 0, 0, 0, 0},  // not a PCI identifier
      {"ACPI\\PNP0501", 0, 0, 0, 0},
      {"PCI\\VEN_ZZZZ&DEV_12", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TDevice d;
    ParsePCIHardwareID(c.id, d);
    EXPECT_EQ(d.VendorID, c.ven);
    EXPECT_EQ(d.DeviceID, c.dev);
    EXPECT_EQ(d.SubSysID, c.sub);
    EXPECT_EQ(d.Revision, c.rev);
  }
}

TEST(DeviceFields, ClassIndexes) {
  const std::pair<const char*, int> cases[] = {
      {"TapeController", 34}, {"Tape", 35},         {"TapeDrive", 33}, {"NetTrans", 21}, {"NetClient", 21},
      {"Net", 21},            {"HIDClass", 8},      {"hdc", 9},        {"Processor", 37}, {"DiskDrive", 2},
      {"Display", 3},         {"MEDIA", 30},        {"Volume", 31},    {"Tap", 24},      {"Sensor", 24},
      {"", 24},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDeviceClassIndex(c.first), c.second) << c.first;
  EXPECT_EQ(DeviceDisplayName("  ", "Standard floppy disk controller"), "Standard floppy disk controller");
  EXPECT_EQ(DeviceDisplayName("COM1", "Communications Port"), "COM1");
}

// ---------------------------------------------------------------------------------------------
// Report elements

TEST(DevicesReport, GroupsByTitleWithIndexesInTextOrder) {
  std::vector<TDevice> devices;
  for (int i = 0; i < 12; ++i) devices.push_back(MakeDevice("Disk " + std::to_string(i), "DiskDrive", "Disk drives"));
  devices[1] = MakeDevice("Port <1> & co", "Ports", "Ports (COM & LPT)");
  devices[3] = MakeDevice("Odd", "Custom", "");  // blank description: the class name is the title
  devices[3].ResourceKey = "\\SYSTEM\\CurrentControlSet\\Enum\\Root\\X\\0000\\Control";
  std::vector<TDeviceResources> res(devices.size());
  {
    const auto bytes =
        ResourceListBuilder(kPartialDescriptorSize32, 1, 0).Port(0x3F8, 8).Interrupt(4, 4, 1).Dma(2, 0)
            .Memory(0xA0000, 0x20000).Raw(5, 1, 2, 3).Bytes();
    ASSERT_TRUE(ParseResourceList(bytes.data(), bytes.size(), kPartialDescriptorSize32, res[3]));
  }
  TStringList lines;
  WriteDevicesLines(devices, res, lines);
  pugi::xml_document doc;
  ExpectWellFormed(lines, doc);
  const pugi::xml_node root = doc.document_element().child("Devices");
  ASSERT_TRUE(root) << Lines(lines);
  EXPECT_STREQ(root.attribute("classname").value(), "TDevices");
  EXPECT_STREQ(root.find_child_by_attribute("data", "name", "Count").text().get(), "12");
  std::vector<std::string> groups;
  for (pugi::xml_node g : root.children("section")) groups.push_back(g.attribute("name").value());
  EXPECT_EQ(groups, (std::vector<std::string>{"Custom", "Disk drives", "Ports (COM & LPT)"}));
  std::vector<std::string> disks;
  for (pugi::xml_node d : root.find_child_by_attribute("section", "name", "Disk drives").children("section"))
    disks.push_back(d.attribute("name").value());
  EXPECT_EQ(disks, (std::vector<std::string>{"Disk 0", "Disk 10", "Disk 11", "Disk 2", "Disk 4", "Disk 5",
                                             "Disk 6", "Disk 7", "Disk 8", "Disk 9"}));
  const pugi::xml_node odd = root.find_child_by_attribute("section", "name", "Custom").child("section");
  const pugi::xml_node resources = odd.find_child_by_attribute("section", "name", "Resources");
  std::vector<std::string> resourceLines;
  for (pugi::xml_node d : resources.children("data"))
    resourceLines.push_back(std::string(d.attribute("name").value()) + "=" + d.text().get());
  EXPECT_EQ(resourceLines, (std::vector<std::string>{"Port=03F8 - 03FF", "IRQ=04", "DMA=02", "Memory=A0000 - BFFFF"}));
  EXPECT_NE(Lines(lines).find("<data name=\"ClassName\" type=\"string\"></data>"), std::string::npos);
  // A device without a resource key has no Resources section.
  EXPECT_FALSE(root.find_child_by_attribute("section", "name", "Disk drives")
                   .child("section")
                   .find_child_by_attribute("section", "name", "Resources"));
}

TEST(DevicesReport, DeviceLinesInOrder) {
  TDevice d = MakeDevice("Intel 82371AB", "hdc", "IDE ATA/ATAPI controllers");
  d.GUID = "{4D36E96A-E325-11CE-BFC1-08002BE10318}";
  d.Manufacturer = "Intel";
  d.Location = "PCI bus 0, device 7, function 1";
  d.HardwareID = "PCI\\VEN_8086&DEV_7111";
  ParsePCIHardwareID(d.HardwareID, d);
  d.Driver = "{4D36E96A-E325-11CE-BFC1-08002BE10318}\\0000";
  d.ServiceName = "Intel IDE";
  TStringList lines;
  WriteDevicesLines({d}, {}, lines);
  const std::vector<std::string> expected = {
      "<Devices classname=\"TDevices\">",
      "<data name=\"Count\" type=\"integer\">1</data>",
      "<section name=\"IDE ATA/ATAPI controllers\">",
      "<section name=\"Intel 82371AB\">",
      "<data name=\"ClassName\" type=\"string\">IDE ATA/ATAPI controllers</data>",
      "<data name=\"ClassGUID\" type=\"string\">{4D36E96A-E325-11CE-BFC1-08002BE10318}</data>",
      "<data name=\"Manufacturer\" type=\"string\">Intel</data>",
      "<data name=\"Location\" type=\"string\">PCI bus 0, device 7, function 1</data>",
      "<data name=\"HardwareID\" type=\"string\">PCI\\VEN_8086&amp;DEV_7111</data>",
      "<data name=\"VendorID\" type=\"integer\">32902</data>",
      "<data name=\"DeviceID\" type=\"integer\">28945</data>",
      "<data name=\"SubSystemID\" type=\"integer\">0</data>",
      "<data name=\"Revision\" type=\"integer\">0</data>",
      "<data name=\"RegistryInfo\" type=\"string\">{4D36E96A-E325-11CE-BFC1-08002BE10318}\\0000</data>",
      "<data name=\"DriverDate\" type=\"string\"></data>",
      "<data name=\"DriverVersion\" type=\"string\"></data>",
      "<data name=\"DriverProvider\" type=\"string\"></data>",
      "<data name=\"ServiceName\" type=\"string\">Intel IDE</data>",
      "<data name=\"ServiceGroup\" type=\"string\"></data>",
      "</section>",
      "</section>",
      "</Devices>",
  };
  EXPECT_EQ(lines.Lines(), expected);
}

TEST(DeviceResourcesReport, SharedInterruptGivesOneSectionWithALinePerDevice) {
  TResourceList list;
  const auto add = [&list](const char* name, const std::vector<unsigned char>& bytes) {
    TDeviceResources res;
    ASSERT_TRUE(ParseResourceList(bytes.data(), bytes.size(), kPartialDescriptorSize32, res));
    AppendResourceListItems(MakeDevice(name, "Net", "Network adapters"), res, list);
  };
  add("Sound & Co", ResourceListBuilder(kPartialDescriptorSize32, 1, 0).Interrupt(5, 5, 1, 3).Port(0x220, 16).Bytes());
  add("Ethernet", ResourceListBuilder(kPartialDescriptorSize32, 1, 0).Interrupt(5, 5, 1, 3).Dma(1, 0).Raw(5, 0, 0, 0)
                      .Memory(0xE0000000ull, 0x100000).Bytes());
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].Resource, "IRQ 05");
  EXPECT_EQ(list[1].Resource, "Port 0220 - 022F");
  EXPECT_EQ(list[4].Resource, "Memory E0000000 - E00FFFFF");
  EXPECT_EQ(list[1].DeviceClass, 21);

  TStringList lines;
  WriteDeviceResourcesLines(list, lines);
  const std::vector<std::string> expected = {
      "<DeviceResources classname=\"TDevices\">",
      "<data name=\"Count\" type=\"integer\">5</data>",
      "<section name=\"DMA 01\">",
      "<data name=\"Ethernet\" type=\"string\">Device Exclusive</data>",
      "</section>",
      "<section name=\"IRQ 05\">",
      "<data name=\"Ethernet\" type=\"string\">Shared</data>",
      "<data name=\"Sound &amp; Co\" type=\"string\">Shared</data>",
      "</section>",
      "<section name=\"Memory E0000000 - E00FFFFF\">",
      "<data name=\"Ethernet\" type=\"string\">Device Exclusive</data>",
      "</section>",
      "<section name=\"Port 0220 - 022F\">",
      "<data name=\"Sound &amp; Co\" type=\"string\">Device Exclusive</data>",
      "</section>",
      "</DeviceResources>",
  };
  EXPECT_EQ(lines.Lines(), expected);

  TStringList none;
  WriteDeviceResourcesLines({}, none);
  EXPECT_EQ(none.Count(), 0);
}
