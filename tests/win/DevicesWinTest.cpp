// The device catalogue under Wine: device instances, class keys, driver keys, services and binary
// resource lists written under an enumerator of the test's own, then gathered and reported.
//
// The tests write HKEY_LOCAL_MACHINE and run only when HXL_DEVICES_FIXTURES is set:
// tests/wine/devices.sh runs them in a Wine prefix of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "HXL_Devices.h"
#include "HXL_Display.h"
#include "HXL_Machine.h"
#include "HXL_Media.h"
#include "HXL_Network.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Routines.h"
#include "ReportXml.h"
#include "WinTestMain.h"
#include "pugixml.hpp"

using namespace hxl;
using hxltest::CreateKey;
using hxltest::DeleteRegistryTree;
using hxltest::MultiSz;
using hxltest::SetText;
using hxltest::SetValue;

namespace {

const char kEnum[] = "SYSTEM\\CurrentControlSet\\Enum\\HXLTEST";
const char kClass[] = "SYSTEM\\CurrentControlSet\\Control\\Class";
const char kServices[] = "SYSTEM\\CurrentControlSet\\Services";
const char kTapeControllerGuid[] = "{E0C3A0D1-1111-4E11-9A11-0000000000A1}";
const char kTapeGuid[] = "{E0C3A0D1-1111-4E11-9A11-0000000000A2}";

// A resource list in the layout of this (64-bit) kernel, as the system writes it.
class ResourceList {
 public:
  ResourceList() { bytes_.assign(20, 0); bytes_[0] = 1; bytes_[4] = 5; bytes_[12] = 1; bytes_[14] = 1; }
  ResourceList& Interrupt(uint32_t irq, uint8_t share) { return Add(2, share, 0, irq, irq, 1); }
  ResourceList& Port(uint32_t start, uint32_t length) { return Add(1, 1, 1, start, 0, length); }
  std::string Bytes() const { return bytes_; }

 private:
  ResourceList& Add(uint8_t type, uint8_t share, uint16_t flags, uint32_t a, uint32_t b, uint32_t c) {
    const size_t stride = sizeof(void*) == 8 ? 20 : 16;
    std::string d(stride, '\0');
    d[0] = static_cast<char>(type);
    d[1] = static_cast<char>(share);
    d[2] = static_cast<char>(flags);
    Put(d, 4, a);
    Put(d, 8, b);
    Put(d, 12, c);
    bytes_ += d;
    ++bytes_[16];
    return *this;
  }
  static void Put(std::string& d, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<char>(v >> (8 * i));
  }
  std::string bytes_;
};

// The fixture devices, created once per test and removed afterwards.
class DevicesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("HXL_DEVICES_FIXTURES")) GTEST_SKIP() << "writes the registry: run by tests/wine/devices.sh";
    Clean();
    const std::string tc = std::string(kClass) + "\\" + kTapeControllerGuid;
    SetText(tc, "", "Tape controllers");
    SetText(tc, "Class", "TapeController");
    SetText(tc, "Icon", "-5");
    SetText(tc + "\\0000", "DriverDate", "7-1-2001");
    SetText(tc + "\\0000", "DriverVersion", "5.1.2600.0");
    SetText(tc + "\\0000", "ProviderName", "Hexlume & Co");
    SetText(tc + "\\0000", "InfPath", "tape.inf");
    const std::string t = std::string(kClass) + "\\" + kTapeGuid;
    SetText(t, "", "Tapes");
    SetText(t, "Class", "Tape");
    SetText(std::string(kServices) + "\\hxltape", "DisplayName", "HXL tape service");
    SetText(std::string(kServices) + "\\hxltape", "Group", "SCSI miniport");
    SetValue(std::string(kServices) + "\\hxltape", "Type", REG_DWORD, std::string("\x01\0\0\0", 4));
    SetText(std::string(kServices) + "\\HXLTEST", "DisplayName", "HXL test bus");
    SetText(std::string(kServices) + "\\HXLTEST", "Group", "Boot Bus Extender");

    // A present PCI tape controller: resources in Control, interrupt 5 shared.
    const std::string a = std::string(kEnum) + "\\CONTROLLER\\1";
    SetText(a, "ClassGUID", "{e0c3a0d1-1111-4e11-9a11-0000000000a1}");
    SetText(a, "DeviceDesc", "HXL tape controller");
    SetText(a, "Mfg", "Hexlume");
    SetText(a, "LocationInformation", "PCI bus 0, device 31, function 2");
    SetValue(a, "HardwareID", REG_MULTI_SZ,
             MultiSz({"PCI\\VEN_8086&DEV_2442&SUBSYS_11223344&REV_02", "PCI\\VEN_8086&DEV_2442"}));
    SetText(a, "Driver", std::string(kTapeControllerGuid) + "\\\\0000");
    SetText(a, "Service", "hxltape");
    SetValue(a + "\\Control", "AllocConfig", REG_RESOURCE_LIST, ResourceList().Interrupt(5, 3).Port(0x3F8, 8).Bytes());
    SetText(a + "\\Device Parameters", "", "default value is passed over");
    SetValue(a + "\\Device Parameters", "Number", REG_DWORD, std::string("\x05\0\0\0", 4));
    SetText(a + "\\Device Parameters", "PortName", "COM7");

    // A present tape on USB: no comma in its location, not a PCI identifier, its resource list
    // in a subkey that sorts after Control.
    const std::string b = std::string(kEnum) + "\\TAPE\\1";
    SetText(b, "ClassGUID", kTapeGuid);
    SetText(b, "DeviceDesc", "HXL tape");
    SetText(b, "FriendlyName", "HXL tape drive");
    SetText(b, "LocationInformation", "Port_#0001.Hub_#0002");
    SetValue(b, "HardwareID", REG_MULTI_SZ, MultiSz({"USB\\VID_046D&PID_C016"}));
    CreateKey(b + "\\Control");
    SetValue(b + "\\Zeta", "BootConfig", REG_RESOURCE_LIST, ResourceList().Interrupt(5, 3).Bytes());

    // An absent device: no Control subkey.
    const std::string c = std::string(kEnum) + "\\ABSENT\\1";
    SetText(c, "ClassGUID", kTapeGuid);
    SetText(c, "DeviceDesc", "HXL absent tape");

    // A present device without location: the enumerator's service names it.
    const std::string d = std::string(kEnum) + "\\NOLOC\\1";
    SetText(d, "Class", "Tape");
    SetText(d, "DeviceDesc", "HXL tape without location");
    CreateKey(d + "\\Control");
  }
  void TearDown() override {
    if (std::getenv("HXL_DEVICES_FIXTURES")) Clean();
  }
  static void Clean() {
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, kEnum);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, std::string(kClass) + "\\" + kTapeControllerGuid);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, std::string(kClass) + "\\" + kTapeGuid);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, std::string(kServices) + "\\hxltape");
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, std::string(kServices) + "\\HXLTEST");
  }

  // The fixture devices of a gathered catalogue, by device key name.
  static std::vector<TDevice> Ours(const TDevices& devices) {
    std::vector<TDevice> ours;
    for (int i = 0; i < devices.DeviceCount(); ++i) {
      TDevice d;
      devices.GetDevice(i, d);
      if (d.RegKey.find("\\HXLTEST\\") != std::string::npos) ours.push_back(d);
    }
    return ours;
  }
  static const TDevice* Find(const std::vector<TDevice>& list, const char* device) {
    for (const TDevice& d : list)
      if (d.RegKey.find(std::string("\\HXLTEST\\") + device + "\\") != std::string::npos) return &d;
    return nullptr;
  }
};

}  // namespace

TEST_F(DevicesFixture, ReadsInstancesClassesDriversServicesAndResourceKeys) {
  ASSERT_TRUE(IsNT);
  TDevices devices;
  devices.GetInfo();
  const std::vector<TDevice> ours = Ours(devices);
  ASSERT_EQ(ours.size(), 3u);  // the absent one is not listed
  EXPECT_EQ(Find(ours, "ABSENT"), nullptr);

  const TDevice* a = Find(ours, "CONTROLLER");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Name, "HXL tape controller");
  EXPECT_EQ(a->GUID, kTapeControllerGuid);
  EXPECT_EQ(a->ClassName, "TapeController");
  EXPECT_EQ(a->ClassDesc, "Tape controllers");
  EXPECT_EQ(a->ClassIcon, "-5");
  EXPECT_EQ(a->DeviceClass, 34);
  EXPECT_EQ(a->Manufacturer, "Hexlume");
  EXPECT_EQ(a->BusNumber, 0);
  EXPECT_EQ(a->DeviceNumber, 31);
  EXPECT_EQ(a->FunctionNumber, 2);
  EXPECT_EQ(a->VendorID, 0x8086u);
  EXPECT_EQ(a->DeviceID, 0x2442u);
  EXPECT_EQ(a->SubSysID, 0x11223344u);
  EXPECT_EQ(a->Revision, 2u);
  EXPECT_EQ(a->DriverDate, "7-1-2001");
  EXPECT_EQ(a->DriverVersion, "5.1.2600.0");
  EXPECT_EQ(a->DriverProvider, "Hexlume & Co");
  EXPECT_EQ(a->InfPath, "tape.inf");
  EXPECT_EQ(a->ServiceName, "HXL tape service");
  EXPECT_EQ(a->ServiceGroup, "SCSI miniport");
  EXPECT_EQ(a->ServiceType, 1);
  EXPECT_EQ(a->ResourceKey, "\\SYSTEM\\CurrentControlSet\\Enum\\HXLTEST\\CONTROLLER\\1\\Control");
  EXPECT_EQ(a->ResourceValue, "AllocConfig");
  EXPECT_EQ(a->DeviceParameter, "COM7");

  const TDevice* b = Find(ours, "TAPE");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Name, "HXL tape drive");
  EXPECT_EQ(b->DeviceClass, 35);
  EXPECT_EQ(b->BusNumber, -1);
  EXPECT_EQ(b->DeviceNumber, -1);
  EXPECT_EQ(b->FunctionNumber, -1);
  EXPECT_EQ(b->VendorID, 0u);
  EXPECT_EQ(b->Revision, 0u);
  EXPECT_EQ(b->ResourceKey, "\\SYSTEM\\CurrentControlSet\\Enum\\HXLTEST\\TAPE\\1\\Zeta");
  EXPECT_EQ(b->ResourceValue, "BootConfig");

  const TDevice* d = Find(ours, "NOLOC");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ClassName, "Tape");  // from the device key: no class GUID
  EXPECT_EQ(d->ClassDesc, "");
  EXPECT_EQ(d->Location, "HXL test bus");
  EXPECT_EQ(d->ServiceGroup, "");  // no service of its own
  EXPECT_TRUE(d->ResourceKey.empty());

  TDeviceResources res;
  ASSERT_TRUE(devices.GetDeviceResources(*a, res));
  ASSERT_EQ(res.Resources.size(), 2u);
  EXPECT_EQ(res.Resources[0].Vector, 5u);
  EXPECT_EQ(res.Resources[1].Start, 0x3F8u);
  EXPECT_EQ(res.Resources[1].Length, 8u);

  TDevice unchanged;
  unchanged.Name = "kept";
  devices.GetDevice(-1, unchanged);
  devices.GetDevice(devices.DeviceCount(), unchanged);
  EXPECT_EQ(unchanged.Name, "kept");
}

TEST_F(DevicesFixture, ReportGroupsTapeClassesAndSharesInterruptFive) {
  TDevices devices;
  devices.GetInfo();
  TStringList report;
  devices.Report(report, true);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error << "\n" << report.Text();
  const pugi::xml_node root = doc.document_element();
  const pugi::xml_node tapes = root.child("Devices").find_child_by_attribute("section", "name", "Tapes");
  ASSERT_TRUE(tapes) << report.Text();
  std::vector<std::string> names;
  for (pugi::xml_node s : tapes.children("section")) names.push_back(s.attribute("name").value());
  EXPECT_EQ(names, (std::vector<std::string>{"HXL tape drive"}));
  // Without a class description the class name is the group title.
  EXPECT_TRUE(root.child("Devices").find_child_by_attribute("section", "name", "Tape"));
  const pugi::xml_node controller = root.child("Devices")
                                        .find_child_by_attribute("section", "name", "Tape controllers")
                                        .find_child_by_attribute("section", "name", "HXL tape controller");
  ASSERT_TRUE(controller);
  EXPECT_STREQ(controller.find_child_by_attribute("data", "name", "DriverProvider").text().get(), "Hexlume & Co");
  EXPECT_STREQ(controller.find_child_by_attribute("data", "name", "VendorID").text().get(), "32902");
  const pugi::xml_node resources = controller.find_child_by_attribute("section", "name", "Resources");
  EXPECT_STREQ(resources.find_child_by_attribute("data", "name", "IRQ").text().get(), "05");
  EXPECT_STREQ(resources.find_child_by_attribute("data", "name", "Port").text().get(), "03F8 - 03FF");

  const pugi::xml_node irq5 =
      root.child("DeviceResources").find_child_by_attribute("section", "name", "IRQ 05");
  ASSERT_TRUE(irq5) << report.Text();
  std::vector<std::string> lines;
  for (pugi::xml_node d : irq5.children("data"))
    lines.push_back(std::string(d.attribute("name").value()) + "=" + d.text().get());
  EXPECT_EQ(lines, (std::vector<std::string>{"HXL tape controller=Shared", "HXL tape drive=Shared"}));
}

namespace {

// The 95 family's device walk: the active devices under HKEY_DYN_DATA\Config Manager\Enum name
// their keys under HKLM\Enum; class keys under Services\Class link to their description keys.
// Runs only when HXL_DEVICES_FIXTURES_95 is set: tests/wine/devices.sh runs it with the prefix
// answering as Windows 98.
const char kDynEnum[] = "Config Manager\\Enum";
const char kEnum95[] = "Enum\\HXLTEST";
const char kClass95[] = "SYSTEM\\CurrentControlSet\\Services\\Class";
const char kTapeGuid95[] = "{E0C3A0D1-1111-4E11-9A11-0000000000B1}";
class DevicesFixture95 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("HXL_DEVICES_FIXTURES_95")) GTEST_SKIP() << "writes the registry: run by tests/wine/devices.sh";
    InitRoutines();
    Clean();
    // The active device list of the configuration manager.
    auto active = [](const char* id, const char* hardwareKey) {
      RegKey k;
      const std::string path = std::string(kDynEnum) + "\\" + id;
      ASSERT_EQ(RegCreateKeyExA(HKEY_DYN_DATA, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.Put(), nullptr),
                ERROR_SUCCESS)
          << "HKEY_DYN_DATA\\" << path;
      if (hardwareKey) {
        ASSERT_EQ(RegSetValueExA(k.Get(), "HardwareKey", 0, REG_SZ, reinterpret_cast<const BYTE*>(hardwareKey),
                                 static_cast<DWORD>(strlen(hardwareKey) + 1)),
                  ERROR_SUCCESS);
      }
    };
    active("HXL00001", "HXLTEST\\TAPE\\0000");
    active("HXL00002", "HXLTEST\\TAPE\\0001");    // the same class and description: listed once
    active("HXL00003", "HXLTEST\\NETWORK\\0000");  // network entries are left out
    active("HXL00004", nullptr);                   // no hardware key
    active("HXL00005", "HXLTEST\\GONE\\0000");     // its Enum key is missing
    active("HXL00006", "HXLTEST\\NOCLASS\\0000");  // no class at all

    const std::string cls = std::string(kClass95) + "\\" + kTapeGuid95;
    SetText(cls, "Class", "Tape");
    SetText(cls, "Link", "HXLTape");
    SetText(std::string(kClass95) + "\\HXLTape", "", "Tape drives (95)");
    SetText(std::string(kClass95) + "\\HXLTape", "Icon", "-7");
    SetText(std::string(kClass95) + "\\HXLTape\\0000", "DriverDate", "5-11-1998");
    SetText(std::string(kClass95) + "\\HXLTape\\0000", "ProviderName", "Hexlume");
    for (const char* inst : {"TAPE\\0000", "TAPE\\0001"}) {
      const std::string t = std::string(kEnum95) + "\\" + inst;
      SetText(t, "ClassGUID", "{e0c3a0d1-1111-4e11-9a11-0000000000b1}");
      SetText(t, "DeviceDesc", "HXL tape 95");
      SetText(t, "Mfg", "Hexlume");
      SetText(t, "Driver", "HXLTape\\0000");
      SetValue(t, "HardwareID", REG_SZ, std::string("PCI\\VEN_10B7&DEV_9050&SUBSYS_00000000&REV_00") + '\0');
    }
    SetText(std::string(kEnum95) + "\\NETWORK\\0000", "Class", "Net");
    SetText(std::string(kEnum95) + "\\NETWORK\\0000", "DeviceDesc", "HXL network 95");
    SetText(std::string(kEnum95) + "\\NOCLASS\\0000", "DeviceDesc", "HXL without class");
  }
  void TearDown() override {
    if (std::getenv("HXL_DEVICES_FIXTURES_95")) Clean();
  }
  static void Clean() {
    for (const char* id : {"HXL00001", "HXL00002", "HXL00003", "HXL00004", "HXL00005", "HXL00006"})
      RegDeleteKeyA(HKEY_DYN_DATA, (std::string(kDynEnum) + "\\" + id).c_str());
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, kEnum95);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, std::string(kClass95) + "\\" + kTapeGuid95);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, std::string(kClass95) + "\\HXLTape");
  }
};

}  // namespace

TEST_F(DevicesFixture95, ActiveDevicesWithLinkedClassesAndDrivers) {
  ASSERT_FALSE(IsNT) << "runs with the prefix answering as Windows 98";
  TDevices devices;
  devices.GetInfo();
  std::vector<TDevice> ours;
  for (int i = 0; i < devices.DeviceCount(); ++i) {
    TDevice d;
    devices.GetDevice(i, d);
    if (d.RegKey.find("\\HXLTEST\\") != std::string::npos) ours.push_back(d);
  }
  ASSERT_EQ(ours.size(), 1u);
  const TDevice& t = ours[0];
  EXPECT_EQ(t.RegKey, "\\Enum\\HXLTEST\\TAPE\\0000");
  EXPECT_EQ(t.Name, "HXL tape 95");
  EXPECT_EQ(t.GUID, kTapeGuid95);
  EXPECT_EQ(t.ClassName, "Tape");
  EXPECT_EQ(t.ClassDesc, "Tape drives (95)");  // from the linked key
  EXPECT_EQ(t.ClassIcon, "-7");
  EXPECT_EQ(t.DeviceClass, 35);
  EXPECT_EQ(t.DriverDate, "5-11-1998");
  EXPECT_EQ(t.DriverProvider, "Hexlume");
  EXPECT_EQ(t.VendorID, 0x10B7u);
  EXPECT_EQ(t.DeviceID, 0x9050u);

  // The 95 family's report has no resource element.
  TStringList report;
  devices.Report(report, false);
  pugi::xml_document doc;
  hxltest::ExpectWellFormed(report, doc, "Windows 98");
  EXPECT_TRUE(doc.document_element().child("Devices"));
  EXPECT_FALSE(doc.document_element().child("DeviceResources"));
}

// The collectors that pick their devices while they are created do so alike from a catalogue
// their owner gathered once and from one of their own.
TEST(DeviceCatalogue, SharedCatalogueGivesWhatAPrivateOneGives) {
  TDevices shared;
  shared.GetInfo();
  auto report = [](TCollector&& c) {
    TStringList lines;
    c.Report(lines, false);
    return lines.Lines();
  };
  EXPECT_EQ(report(TMachine(&shared)), report(TMachine()));
  EXPECT_EQ(report(TDisplay(&shared)), report(TDisplay()));
  EXPECT_EQ(report(TNetwork(&shared)), report(TNetwork()));
  EXPECT_EQ(report(TMedia(&shared)), report(TMedia()));
}
