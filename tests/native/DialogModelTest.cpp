// What the overview's detail and resources dialogs show: the device-properties rows with their
// styles and number formats, and the resources dialog's five lists and General labels from
// decoded resource lists of both kernel layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HXL_DevicesData.h"
#include "HXL_DialogModel.h"
#include "Qorvex_NTDDK.h"
#include "ResourceListBuilder.h"

using namespace hxl;
using hxltest::ResourceListBuilder;
using Rows = std::vector<std::vector<std::string>>;

namespace {

TDeviceResources Decoded(const ResourceListBuilder& builder, size_t stride) {
  const auto bytes = builder.Bytes();
  TDeviceResources res;
  EXPECT_TRUE(ParseResourceList(bytes.data(), bytes.size(), stride, res));
  return res;
}

const size_t kStrides[] = {kPartialDescriptorSize32, kPartialDescriptorSize64};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Resources dialog

TEST(ResourceLists, ADeviceWithOnlyInterruptsFillsTheIRQListAlone) {
  for (size_t stride : kStrides) {
    SCOPED_TRACE(stride);
    const TResourceLists lists =
        ResourceListsOf(Decoded(ResourceListBuilder(stride, 1 /* Isa */, 0).Interrupt(1, 1, 1, 1, 1).Interrupt(12, 12, 3),
                                stride));
    EXPECT_EQ(lists.IRQ, (Rows{{"1", "1", "0x1", "Latched"}, {"12", "12", "0x3", "Level Sensitive"}}));
    EXPECT_TRUE(lists.DMA.empty());
    EXPECT_TRUE(lists.Memory.empty());
    EXPECT_TRUE(lists.Port.empty());
    EXPECT_TRUE(lists.DeviceSpecific.empty());
  }
}

TEST(ResourceLists, EveryShownTypeGoesToItsListInOrderWithItsColumns) {
  for (size_t stride : kStrides) {
    SCOPED_TRACE(stride);
    const TResourceLists lists = ResourceListsOf(Decoded(ResourceListBuilder(stride, 5 /* PCIBus */, 2)
                                                             .Port(0x3F8, 8, 1, 1)
                                                             .Memory(0xFEBFF000ull, 0x1000, 1, 0)
                                                             .Port(0xD000, 0x100, 1, 0x11)
                                                             .Memory(0xA0000, 0x20000, 3, 1)
                                                             .Dma(2, 0)
                                                             .Raw(rtDeviceSpecific, 0x20, 7, 9)
                                                             .Raw(rtNull, 0, 0, 0)       // not shown
                                                             .Raw(rtBusNumber, 0, 255, 0),  // not shown
                                                         stride));
    EXPECT_EQ(lists.Port, (Rows{{"0x000003F8", "0x8", "Port"}, {"0x0000D000", "0x100", "0x11"}}));
    EXPECT_EQ(lists.Memory, (Rows{{"0xFEBFF000", "0x1000", "Read / Write"}, {"0x000A0000", "0x20000", "Read Only"}}));
    EXPECT_EQ(lists.DMA, (Rows{{"2", "0"}}));
    // Reserved 1, reserved 2, then the data size.
    EXPECT_EQ(lists.DeviceSpecific, (Rows{{"0x7", "0x9", "0x20"}}));
    EXPECT_TRUE(lists.IRQ.empty());
  }
}

TEST(ResourceLists, AddressesAndMasksAbove32BitsKeepEveryDigit) {
  // A 64-bit BAR of a graphics card and an interrupt that may run on any of 64 processors.
  const TResourceLists lists = ResourceListsOf(Decoded(ResourceListBuilder(kPartialDescriptorSize64, 5, 1)
                                                           .Memory(0x3FFE00000000ull, 0x10000000, 1, 4)
                                                           .Memory(0x100000000ull, 0x1000)
                                                           .Interrupt(0, 0xFFFFFFFE, 0xFFFFFFFFFFFFFFFFull, 1, 1),
                                                       kPartialDescriptorSize64));
  EXPECT_EQ(lists.Memory, (Rows{{"0x3FFE00000000", "0x10000000", "Prefetchable"}, {"0x100000000", "0x1000", "Read / Write"}}));
  // A message-signalled interrupt's vector is large and stays unsigned.
  EXPECT_EQ(lists.IRQ, (Rows{{"4294967294", "0", "0xFFFFFFFFFFFFFFFF", "Latched"}}));
}

TEST(ResourceLists, GeneralLabels) {
  struct Case {
    int32_t interfaceType;
    uint32_t bus;
    const char* type;
    const char* busText;
  };
  const Case cases[] = {
      {5, 2, "Interface Type: PCI", "Bus Number: 2"},
      {1, 0, "Interface Type: ISA", "Bus Number: 0"},
      {-1, 0, "Interface Type: Invalid", "Bus Number: 0"},
      {15, 4294967295u, "Interface Type: PnP", "Bus Number: 4294967295"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TResourceLists lists =
        ResourceListsOf(Decoded(ResourceListBuilder(kPartialDescriptorSize32, c.interfaceType, c.bus), kPartialDescriptorSize32));
    EXPECT_EQ(lists.InterfaceType, c.type);
    EXPECT_EQ(lists.BusNumber, c.busText);
    EXPECT_EQ(lists.Version, "Version: 1");
    EXPECT_EQ(lists.Revision, "Revision: 1");
  }
  TDeviceResources res;
  res.Version = 0x102;
  res.Revision = 65535;
  const TResourceLists lists = ResourceListsOf(res);
  EXPECT_EQ(lists.Version, "Version: 258");
  EXPECT_EQ(lists.Revision, "Revision: 65535");
}

// ---------------------------------------------------------------------------------------------
// Device properties

TEST(DeviceProperties, RowsStylesAndNumberFormats) {
  TDevice d;
  d.ClassName = "hdc";
  d.Manufacturer = "Intel";
  ParseLocation("PCI bus 0, device 7, function 1", d);
  ParsePCIHardwareID("PCI\\VEN_8086&DEV_7111&SUBSYS_197615AD&REV_01", d);
  d.DriverVersion = "5.1.2600.0";
  d.DriverDate = "7-1-2001";
  d.DriverProvider = "Microsoft";
  d.Service = "intelide";
  d.ServiceGroup = "System Bus Extender";
  const TDetailContent c = DevicePropertiesContent(d, "Intel(R) 82371AB/EB PCI Bus Master IDE Controller",
                                                   "IDE ATA/ATAPI controllers");
  EXPECT_EQ(c.TabCaption, "Device Properties");
  EXPECT_EQ(c.Mode, dmListView);
  const std::vector<TDetailRow> expected = {
      {"Device Name", "Intel(R) 82371AB/EB PCI Bus Master IDE Controller", kDetailGroupHead},
      {"Class Name", "hdc", 0},
      {"Class Description", "IDE ATA/ATAPI controllers", 0},
      {"Manufacturer", "Intel", 0},
      {"PCI Number", "0", 0},
      {"Device Number", "7", 0},
      {"Function Number", "1", 0},
      {"Vendor ID", "8086", 0},
      {"Device ID", "7111", 0},
      {"SubSystem", "197615AD", 0},
      {"Revision", "01", 0},
      {"", "", kDetailSeparatorRow},
      {"Driver Version", "5.1.2600.0", kDetailGroupHead},
      {"Driver Date", "7-1-2001", 0},
      {"Driver Provider", "Microsoft", 0},
      {"", "", kDetailSeparatorRow},
      {"Service Name", "intelide", kDetailGroupHead},
      {"Service Group", "System Bus Extender", 0},
  };
  ASSERT_EQ(c.Rows.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].Caption);
    EXPECT_EQ(c.Rows[i].Caption, expected[i].Caption);
    EXPECT_EQ(c.Rows[i].Value, expected[i].Value);
    EXPECT_EQ(c.Rows[i].Style, expected[i].Style);
  }
}

TEST(DeviceProperties, NumbersArePaddedButNeverCutAndTheServiceFallsBack) {
  struct Case {
    uint32_t vendor, device, subsys, revision;
    const char* serviceName;
    const char* service;
    const char *vendorText, *deviceText, *subsysText, *revisionText, *serviceText;
  };
  const Case cases[] = {
      {0x10DE, 0x0A20, 0x0, 0xA2, "NVIDIA Display Driver", "nvlddmkm", "10DE", "0A20", "00000000", "A2",
       "NVIDIA Display Driver"},
      {0x1, 0x2, 0x3, 0x4, "", "i8042prt", "0001", "0002", "00000003", "04", "i8042prt"},
      {0x12345, 0x0, 0xFFFFFFFF, 0x100, "", "", "12345", "0000", "FFFFFFFF", "100", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vendorText);
    TDevice d;
    d.VendorID = c.vendor;
    d.DeviceID = c.device;
    d.SubSysID = c.subsys;
    d.Revision = c.revision;
    d.ServiceName = c.serviceName;
    d.Service = c.service;
    const auto rows = DevicePropertiesContent(d, "node", "class").Rows;
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[7].Value, c.vendorText);
    EXPECT_EQ(rows[8].Value, c.deviceText);
    EXPECT_EQ(rows[9].Value, c.subsysText);
    EXPECT_EQ(rows[10].Value, c.revisionText);
    EXPECT_EQ(rows[16].Value, c.serviceText);
  }
}

// ---------------------------------------------------------------------------------------------
// Memo and check-list modes

TEST(DetailContent, MemoTextKeepsEveryLineEmptyOnesIncluded) {
  EXPECT_EQ(MemoText({}), "");
  EXPECT_EQ(MemoText({"PATH=C:\\WINDOWS"}), "PATH=C:\\WINDOWS");
  EXPECT_EQ(MemoText({"", "a", "", "b"}), "\r\na\r\n\r\nb");
}

TEST(DetailContent, CheckItemsFromNameValueLines) {
  const auto checks = DetailChecksOf({"Terminal Server=1", "BackOffice=0", "Blade=", "Embedded NT", "DataCenter=11"});
  ASSERT_EQ(checks.size(), 5u);
  const char* const captions[] = {"Terminal Server", "BackOffice", "Blade", "Embedded NT", "DataCenter"};
  const bool checked[] = {true, false, false, false, false};
  for (size_t i = 0; i < checks.size(); ++i) {
    SCOPED_TRACE(captions[i]);
    EXPECT_EQ(checks[i].Caption, captions[i]);
    EXPECT_EQ(checks[i].Checked, checked[i]);
  }
}
