// The display collector under Wine: the registry information of both families (the video key
// named by the adapter's video identifier, the service's Device0 key, the 95 family's INFO key)
// from keys the tests write, and the screen against what the X server states about itself.
//
// DisplayFixture writes HKEY_LOCAL_MACHINE and runs only when HXL_DISPLAY_FIXTURES is set;
// DisplayScreen runs when HXL_X_WIDTH is set. tests/wine/display.sh runs both in a Wine prefix of
// its own, on an X server of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "HXL_Display.h"
#include "Qorvex_Routines.h"
#include "WinTestMain.h"

using namespace hxl;

namespace {

const char kVideoID[] = "{0C4F2C71-8E1D-4B5A-9D77-4858C0000001}";
const char kVideoKey[] = "SYSTEM\\CurrentControlSet\\Control\\Video\\{0C4F2C71-8E1D-4B5A-9D77-4858C0000001}";
const char kServiceKey[] = "SYSTEM\\CurrentControlSet\\Services\\hxlvideo";
const char kClass9x[] = "System\\CurrentControlSet\\Services\\Class\\Display\\0099";
const char kAdapterKey[] = "SYSTEM\\CurrentControlSet\\Enum\\HXLVIDEO\\VEN_1002&DEV_5246\\1";
const char kDisplayGuid[] = "{4d36e968-e325-11ce-bfc1-08002be10318}";

std::string UTF16(const std::string& ascii, bool terminated = true) {
  std::string r;
  for (char c : ascii) r += std::string{c, '\0'};
  return terminated ? r + std::string(2, '\0') : r;
}
std::string DWordBytes(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
void Set(const std::string& key, const std::string& name, DWORD type, const std::string& data) {
  ASSERT_TRUE(hxltest::SetRegistryValue(HKEY_LOCAL_MACHINE, key, name, type, data)) << key << " " << name;
}

class DisplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("HXL_DISPLAY_FIXTURES")) GTEST_SKIP() << "writes the registry: run by tests/wine/display.sh";
    Clean();
    // As a 2000/XP display driver writes them: UTF-16 texts and the memory size as binary data.
    const std::string v = std::string(kVideoKey) + "\\0000";
    Set(v, "HardwareInformation.ChipType", REG_BINARY, UTF16("RAGE 128 PRO AGP 4X"));
    Set(v, "HardwareInformation.DacType", REG_BINARY, UTF16("Internal DAC(400MHz)"));
    Set(v, "HardwareInformation.BiosString", REG_BINARY, UTF16("113-65704-102"));
    Set(v, "HardwareInformation.MemorySize", REG_BINARY, DWordBytes(32u << 20));
    // An NT 4.0 driver: only the service's Device0 key, a text without its terminator, memory as
    // a number, no BIOS text.
    const std::string d = std::string(kServiceKey) + "\\Device0";
    Set(d, "HardwareInformation.ChipType", REG_BINARY, UTF16("S3 Trio64V2", false));
    Set(d, "HardwareInformation.DacType", REG_BINARY, UTF16("S3 Internal"));
    Set(d, "HardwareInformation.MemorySize", REG_DWORD, DWordBytes(4u << 20));
    // The 95 family's INFO key of the adapter's driver.
    const std::string i = std::string(kClass9x) + "\\INFO";
    Set(i, "ChipType", REG_SZ, std::string("Mach64 GX") + '\0');
    Set(i, "DacType", REG_SZ, std::string("ATI68860") + '\0');
    Set(i, "VideoMemory", REG_BINARY, DWordBytes(2u << 20));
    // A present display adapter (it has a Control key) with its video identifier.
    const std::string a = kAdapterKey;
    Set(a, "ClassGUID", REG_SZ, std::string(kDisplayGuid) + '\0');
    Set(a, "Class", REG_SZ, std::string("Display") + '\0');
    Set(a, "DeviceDesc", REG_SZ, std::string("HXL RAGE 128 PRO") + '\0');
    Set(a, "Service", REG_SZ, std::string("hxlvideo") + '\0');
    Set(a + "\\Control", "ActiveService", REG_SZ, std::string("hxlvideo") + '\0');
    Set(a + "\\Device Parameters", "VideoID", REG_SZ, std::string(kVideoID) + '\0');
  }
  void TearDown() override {
    if (std::getenv("HXL_DISPLAY_FIXTURES")) Clean();
  }
  static void Clean() {
    hxltest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kVideoKey);
    hxltest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kServiceKey);
    hxltest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kClass9x);
    hxltest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Enum\\HXLVIDEO");
  }
};

TEST_F(DisplayFixture, TheVideoKeyOfTheAdaptersVideoIdentifier) {
  TDisplayInfo info;
  TDisplay::GetVideoInfoNT(kVideoID, "hxlvideo", info);
  EXPECT_EQ(info.Chipset, "RAGE 128 PRO AGP 4X");
  EXPECT_EQ(info.DAC, "Internal DAC(400MHz)");
  EXPECT_EQ(info.BIOSString, "113-65704-102");
  EXPECT_EQ(info.Memory, 32u << 20);
}

TEST_F(DisplayFixture, WithoutAVideoIdentifierTheServicesDevice0Key) {
  TDisplayInfo info;
  info.BIOSString = "kept";
  TDisplay::GetVideoInfoNT("", "hxlvideo", info);
  EXPECT_EQ(info.Chipset, "S3 Trio64V2");
  EXPECT_EQ(info.DAC, "S3 Internal");
  EXPECT_EQ(info.Memory, 4u << 20);
  EXPECT_EQ(info.BIOSString, "kept");  // a missing value leaves its field alone
}

TEST_F(DisplayFixture, The95FamilysInfoKeyOfTheDriver) {
  TDisplayInfo info;
  TDisplay::GetVideoInfo9x("Display\\0099", info);
  EXPECT_EQ(info.Chipset, "Mach64 GX");
  EXPECT_EQ(info.DAC, "ATI68860");
  EXPECT_EQ(info.Memory, 2u << 20);
}

TEST_F(DisplayFixture, KeysThatDoNotExistLeaveEverythingEmpty) {
  TDisplayInfo info;
  TDisplay::GetVideoInfoNT("{00000000-0000-0000-0000-000000000000}", "hxlvideo", info);
  TDisplay::GetVideoInfoNT("", "", info);
  TDisplay::GetVideoInfo9x("", info);
  EXPECT_EQ(info.Chipset, "");
  EXPECT_EQ(info.DAC, "");
  EXPECT_EQ(info.Memory, 0u);
}

// The adapter comes from the device catalogue (Wine's own adapter has no Control key, so it is
// not a present device there): its video identifier names the key, and without one its
// service's Device0 key is read.
TEST_F(DisplayFixture, TheCataloguesAdapterAndItsRegistryInformation) {
  if (!IsNT) GTEST_SKIP() << "the NT family's keys";
  {
    TDisplay display;
    display.GetInfo();
    EXPECT_EQ(display.Adapter(), "HXL RAGE 128 PRO");
    EXPECT_EQ(display.Chipset(), "RAGE 128 PRO AGP 4X");
    EXPECT_EQ(display.BIOSString(), "113-65704-102");
    EXPECT_EQ(display.Memory(), 32 << 20);
  }
  hxltest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, std::string(kAdapterKey) + "\\Device Parameters");
  TDisplay display;
  display.GetInfo();
  EXPECT_EQ(display.Adapter(), "HXL RAGE 128 PRO");
  EXPECT_EQ(display.Chipset(), "S3 Trio64V2");
  EXPECT_EQ(display.BIOSString(), "");
  EXPECT_EQ(display.Memory(), 4 << 20);
}

// NT 4.0 lists no display device in its Enum tree: the adapter is the legacy service that the
// video device map names as "\Device\Video0", its Device0 key holding the texts as binary
// Unicode data.
TEST_F(DisplayFixture, WithoutADisplayDeviceTheVideoDeviceMapNamesTheAdapter) {
  if (!IsNT) GTEST_SKIP() << "the NT family's keys";
  hxltest::DeleteRegistryTree(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Enum\\HXLVIDEO");
  const std::string d = std::string(kServiceKey) + "\\Device0";
  Set(d, "HardwareInformation.AdapterString", REG_BINARY, UTF16("S3 Trio64V2/DX"));
  Set(d, "HardwareInformation.BiosString", REG_BINARY, UTF16("S3 86C775/86C785 Video BIOS. Version 1.01.11"));
  const char kDeviceMap[] = "HARDWARE\\DEVICEMAP\\VIDEO";
  const std::string saved = ReadRegistryValueAsText(HKEY_LOCAL_MACHINE, kDeviceMap, "\\Device\\Video0", false);
  Set(kDeviceMap, "\\Device\\Video0", REG_SZ,
      std::string("\\REGISTRY\\Machine\\System\\CurrentControlSet\\Services\\hxlvideo\\Device0") + '\0');
  TDisplayInfo info;
  TDisplay::GetVideoInfoDeviceMap(info);
  TDisplay display;
  display.GetInfo();
  if (saved.empty()) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDeviceMap, 0, KEY_ALL_ACCESS, &k) == ERROR_SUCCESS) {
      RegDeleteValueA(k, "\\Device\\Video0");
      RegCloseKey(k);
    }
  } else {
    Set(kDeviceMap, "\\Device\\Video0", REG_SZ, saved + '\0');
  }
  EXPECT_EQ(info.Adapter, "S3 Trio64V2/DX");
  EXPECT_EQ(info.Chipset, "S3 Trio64V2");
  EXPECT_EQ(display.Adapter(), "S3 Trio64V2/DX");
  EXPECT_EQ(display.Chipset(), "S3 Trio64V2");
  EXPECT_EQ(display.DAC(), "S3 Internal");
  EXPECT_EQ(display.BIOSString(), "S3 86C775/86C785 Video BIOS. Version 1.01.11");
  EXPECT_EQ(display.Memory(), 4 << 20);
}

// What the X server states (tests/wine/display.sh reads it with xdpyinfo and xrandr): the
// screen's size, the bits per pixel of its depth, the current refresh rate and the sizes xrandr
// offers ("WxH WxH ...").
TEST(DisplayScreen, ResolutionDepthRefreshAndModesAreTheXServers) {
  const char* width = std::getenv("HXL_X_WIDTH");
  if (!width) GTEST_SKIP() << "needs the X server's figures: run by tests/wine/display.sh";
  TDisplay display;
  display.GetInfo();
  EXPECT_EQ(display.HorzRes(), std::atoi(width));
  EXPECT_EQ(display.VertRes(), std::atoi(std::getenv("HXL_X_HEIGHT")));
  EXPECT_EQ(display.ColorDepth(), std::atoi(std::getenv("HXL_X_BPP")));
  EXPECT_EQ(display.Technology(), "Raster Display");
  const uint32_t refresh = IsNT ? static_cast<uint32_t>(std::atoi(std::getenv("HXL_X_REFRESH"))) : 0;
  EXPECT_EQ(display.VerticalRefreshRate(), refresh);
  // Every size the server offers is a mode at the current depth, and no mode has another size.
  std::istringstream sizes(std::getenv("HXL_X_SIZES"));
  std::vector<std::string> offered;
  for (std::string s; sizes >> s;) {
    const size_t x = s.find('x');
    offered.push_back(s.substr(0, x) + " x " + s.substr(x + 1));
  }
  ASSERT_FALSE(offered.empty());
  const std::string depth = " - " + std::string(std::getenv("HXL_X_BPP")) + " bit";
  const std::vector<std::string>& modes = display.Modes().Lines();
  for (const std::string& size : offered)
    EXPECT_NE(std::find(modes.begin(), modes.end(), size + depth), modes.end()) << size + depth;
  for (const std::string& mode : modes) {
    const std::string size = mode.substr(0, mode.find(" - "));
    EXPECT_NE(std::find(offered.begin(), offered.end(), size), offered.end()) << mode;
    EXPECT_EQ(std::count(modes.begin(), modes.end(), mode), 1) << mode;
  }
}

}  // namespace
