// TDisplay: the primary display adapter (name, chip, DAC, memory and video BIOS from the
// registry) and the screen (resolution, sizes, colour depth, refresh rate, drawing capabilities
// and the video modes). The adapter is picked from the device catalogue once, at construction.
#pragma once

#include <cstdint>
#include <string>

#include "HXL_Common.h"
#include "HXL_DisplayData.h"

namespace hxl {

class TDevices;

struct TDisplayInfo {
  std::string Adapter;  // "HardwareInformation.AdapterString" (the NT family's video keys)
  std::string DAC;
  std::string Chipset;
  std::string BIOSString;
  uint32_t Memory = 0;  // bytes
};

class TDisplay : public TCollector {
 public:
  TDisplay();
  // With the device catalogue its owner gathered (null: one of its own).
  explicit TDisplay(const TDevices* catalogue);
  ~TDisplay() override;

  void GetInfo();
  void Report(TStringList& report, bool Standalone = true) override;

  const std::string& Adapter() const { return v_.Adapter; }
  const std::string& DAC() const { return v_.DAC; }
  const std::string& Chipset() const { return v_.Chipset; }
  const std::string& BIOSString() const { return v_.BIOSString; }
  int32_t Memory() const { return v_.Memory; }
  const std::string& BIOSVersion() const { return v_.BIOSVersion; }
  const std::string& BIOSDate() const { return v_.BIOSDate; }
  int32_t HorzRes() const { return v_.HorzRes; }
  int32_t VertRes() const { return v_.VertRes; }
  int32_t HorzSize() const { return v_.HorzSize; }
  int32_t VertSize() const { return v_.VertSize; }
  int32_t ColorDepth() const { return v_.ColorDepth; }
  int32_t DeviceDriverVersion() const { return v_.DeviceDriverVersion; }
  const std::string& Technology() const { return v_.Technology; }
  int32_t PixelWidth() const { return v_.PixelWidth; }
  int32_t PixelHeight() const { return v_.PixelHeight; }
  int32_t PixelDiagonal() const { return v_.PixelDiagonal; }
  uint32_t FontResolution() const { return v_.FontResolution; }
  uint32_t VerticalRefreshRate() const { return v_.VerticalRefreshRate; }
  TCurveCaps CurveCaps() const { return v_.CurveCaps; }
  TLineCaps LineCaps() const { return v_.LineCaps; }
  TPolygonCaps PolygonCaps() const { return v_.PolygonCaps; }
  TRasterCaps RasterCaps() const { return v_.RasterCaps; }
  TTextCaps TextCaps() const { return v_.TextCaps; }
  TShadeBlendCaps ShadeBlendCaps() const { return v_.ShadeBlendCaps; }
  TColorMgmtCaps ColorMgmtCaps() const { return v_.ColorMgmtCaps; }
  const TStringList& Modes() const { return v_.Modes; }

  // The registry readers of both families, for tests that run them against keys of their own.
  // Each fills only the fields whose values exist.
  static void GetVideoInfoNT(const std::string& videoID, const std::string& service, TDisplayInfo& info);
  static void GetVideoInfo9x(const std::string& driver, TDisplayInfo& info);
  // The key of the active video driver that the video device map names ("\Device\Video0"): NT 4.0
  // lists no display device in its Enum tree, its adapter is a legacy service's Device0 key.
  static void GetVideoInfoDeviceMap(TDisplayInfo& info);

 private:
  void GetVideoBIOSInfo();
  void GetScreenCaps();
  void GetModes();

  TDisplayValues v_;
  std::string service_, driver_, deviceParameter_;
  bool deviceFound_ = false;  // the catalogue holds a display device
};

}  // namespace hxl
