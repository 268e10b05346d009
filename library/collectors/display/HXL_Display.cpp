#include "HXL_Display.h"

#include <windows.h>

#include <vector>

#include "HXL_Devices.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Routines.h"

namespace hxl {

namespace {

constexpr uint8_t kDisplayClass = 3;
// No real adapter lists more modes; a driver that never ends its list does not hold the caller.
constexpr DWORD kMaxModes = 65536;

struct DCTraits {
  static HDC Invalid() { return nullptr; }
  static void Close(HDC dc) { ReleaseDC(nullptr, dc); }
};
using ScreenDC = UniqueHandle<HDC, DCTraits>;

// A HardwareInformation value: UTF-16 text stored as binary data (the first 255 bytes).
bool ReadHardwareText(HKEY key, const char* name, std::string& text) {
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!QueryValue(key, name, type, data)) return false;
  if (data.size() > 255) data.resize(255);
  const std::wstring wide = UTF16Bytes(data.data(), data.size());
  std::string ansi;
  if (!wide.empty()) {
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    ansi.assign(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &ansi[0], n, nullptr, nullptr);
  }
  text = ansi;
  return true;
}

// A 4-byte number stored as binary or DWORD data.
bool ReadNumber(HKEY key, const char* name, uint32_t& value) {
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!QueryValue(key, name, type, data) || data.size() < 4) return false;
  value = static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
  return true;
}

// A text value; false (text untouched) when it is missing or not text.
bool ReadText(HKEY key, const char* name, std::string& text) {
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!QueryValue(key, name, type, data) || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  text = RegistryDataToText(type, data.data(), data.size(), false);
  return true;
}

}  // namespace

TDisplay::TDisplay() : TDisplay(nullptr) {}

TDisplay::TDisplay(const TDevices* catalogue) {
  SetExceptionModes(ModeSet(emExceptionStack));
  const TDeviceCatalogue devices(catalogue);
  for (const TDevice& d : devices.Devices()) {
    if (d.DeviceClass != kDisplayClass) continue;
    v_.Adapter = DeviceDisplayName(d.FriendlyName, d.Description);
    service_ = d.Service;
    driver_ = d.Driver;
    deviceParameter_ = d.DeviceParameter;
    deviceFound_ = true;
    break;
  }
}

TDisplay::~TDisplay() = default;

namespace {

// The hardware information a display driver of the NT family leaves in its video key.
void ReadVideoKeyNT(const std::string& path, TDisplayInfo& info) {
  RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, path);
  if (!key) return;
  ReadHardwareText(key.Get(), "HardwareInformation.AdapterString", info.Adapter);
  ReadHardwareText(key.Get(), "HardwareInformation.DacType", info.DAC);
  ReadHardwareText(key.Get(), "HardwareInformation.ChipType", info.Chipset);
  ReadHardwareText(key.Get(), "HardwareInformation.BiosString", info.BIOSString);
  ReadNumber(key.Get(), "HardwareInformation.MemorySize", info.Memory);
}

}  // namespace

void TDisplay::GetVideoInfoNT(const std::string& videoID, const std::string& service, TDisplayInfo& info) {
  ReadVideoKeyNT(!videoID.empty() ? "\\SYSTEM\\CurrentControlSet\\Control\\Video\\" + videoID + "\\0000"
                                  : "\\SYSTEM\\CurrentControlSet\\Services\\" + service + "\\Device0",
                 info);
}

void TDisplay::GetVideoInfoDeviceMap(TDisplayInfo& info) {
  const std::string path = VideoDeviceKeyPath(
      ReadRegistryValueAsText(HKEY_LOCAL_MACHINE, "\\HARDWARE\\DEVICEMAP\\VIDEO", "\\Device\\Video0", false));
  if (!path.empty()) ReadVideoKeyNT(path, info);
}

void TDisplay::GetVideoInfo9x(const std::string& driver, TDisplayInfo& info) {
  RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, "\\System\\CurrentControlSet\\Services\\Class\\" + driver + "\\INFO");
  if (!key) return;
  ReadText(key.Get(), "DacType", info.DAC);
  ReadText(key.Get(), "ChipType", info.Chipset);
  ReadNumber(key.Get(), "VideoMemory", info.Memory);
}

void TDisplay::GetInfo() {
  TDisplayInfo info;
  if (!IsNT) {
    GetVideoInfo9x(driver_, info);
  } else if (deviceFound_) {
    GetVideoInfoNT(deviceParameter_, service_, info);
  } else {
    // No display device (NT 4.0): the active video driver's key names the adapter.
    GetVideoInfoDeviceMap(info);
    v_.Adapter = info.Adapter;
  }
  v_.DAC = info.DAC;
  v_.Chipset = info.Chipset;
  v_.Memory = static_cast<int32_t>(info.Memory);
  v_.BIOSString = info.BIOSString;
  GetVideoBIOSInfo();
  GetScreenCaps();
  GetModes();
}

void TDisplay::GetVideoBIOSInfo() {
  const char kSystem[] = "\\HARDWARE\\DESCRIPTION\\System";
  const std::string version = ReadRegistryValueAsText(HKEY_LOCAL_MACHINE, kSystem, "VideoBiosVersion", false);
  v_.BIOSVersion = version.substr(0, version.find_first_of("\r\n"));
  v_.BIOSDate = ReadRegistryValueAsText(HKEY_LOCAL_MACHINE, kSystem, "VideoBiosDate", false);
}

void TDisplay::GetScreenCaps() {
  ScreenDC dc(GetDC(nullptr));
  if (!dc) return;
  const HDC h = dc.Get();
  v_.HorzRes = GetDeviceCaps(h, HORZRES);
  v_.VertRes = GetDeviceCaps(h, VERTRES);
  v_.HorzSize = GetDeviceCaps(h, HORZSIZE);
  v_.VertSize = GetDeviceCaps(h, VERTSIZE);
  v_.ColorDepth = GetDeviceCaps(h, BITSPIXEL);
  v_.DeviceDriverVersion = GetDeviceCaps(h, DRIVERVERSION);
  v_.PixelWidth = GetDeviceCaps(h, ASPECTX);
  v_.PixelHeight = GetDeviceCaps(h, ASPECTY);
  v_.PixelDiagonal = GetDeviceCaps(h, ASPECTXY);
  v_.FontResolution = static_cast<uint32_t>(GetDeviceCaps(h, LOGPIXELSY));
  v_.VerticalRefreshRate = IsNT ? RefreshRateFromCaps(GetDeviceCaps(h, VREFRESH)) : 0;
  v_.Technology = TechnologyText(GetDeviceCaps(h, TECHNOLOGY));
  auto word = [h](int index) { return static_cast<uint32_t>(GetDeviceCaps(h, index)); };
  v_.CurveCaps = CurveCapsFromWord(word(CURVECAPS));
  v_.LineCaps = LineCapsFromWord(word(LINECAPS));
  v_.PolygonCaps = PolygonCapsFromWord(word(POLYGONALCAPS));
  v_.RasterCaps = RasterCapsFromWord(word(RASTERCAPS));
  v_.TextCaps = TextCapsFromWord(word(TEXTCAPS));
  v_.ShadeBlendCaps = ShadeBlendCapsFromWord(word(SHADEBLENDCAPS));
  v_.ColorMgmtCaps = ColorMgmtCapsFromWord(word(COLORMGMTCAPS));
}

void TDisplay::GetModes() {
  v_.Modes.Clear();
  for (DWORD i = 0; i < kMaxModes; ++i) {
    DEVMODEA mode;
    ZeroMemory(&mode, sizeof mode);
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, i, &mode)) break;
    AddVideoMode(v_.Modes, mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel);
  }
}

void TDisplay::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteDisplayLines(v_, report);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
