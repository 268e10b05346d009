// Pure part of the display collector: the capability sets and their decoding from the screen
// device context's capability words, the capability texts, the technology names, the video mode
// list and the Display report element.
#pragma once

#include <cstdint>
#include <string>

#include "HXL_Common.h"

namespace hxl {

enum TCurveCap : uint8_t {
  ccCircles, ccPieWedges, ccChords, ccEllipses, ccWideBorders, ccStyledBorders, ccWideStyledBorders, ccInteriors,
  ccRoundedRects
};
enum TLineCap : uint8_t {
  lcPolylines, lcMarkers, lcMultipleMarkers, lcWideLines, lcStyledLines, lcWideStyledLines, lcInteriors
};
enum TPolygonCap : uint8_t {
  pcAltFillPolygons, pcRectangles, pcWindingFillPolygons, pcSingleScanlines, pcWideBorders, pcStyledBorders,
  pcWideStyledBorders, pcInteriors
};
enum TRasterCap : uint8_t {
  rcRequiresBanding, rcTransferBitmaps, rcBitmaps64K, rcSetGetDIBits, rcSetDIBitsToDevice, rcFloodfills,
  rcWindows2xFeatures, rcPaletteBased, rcScaling, rcStretchBlt, rcStretchDIBits
};
enum TTextCap : uint8_t {
  tcCharOutPrec, tcStrokeOutPrec, tcStrokeClipPrec, tcCharRotation90, tcCharRotationAny, tcScaleIndependent,
  tcDoubledCharScaling, tcIntMultiScaling, tcAnyMultiExactScaling, tcDoubleWeightChars, tcItalics, tcUnderlines,
  tcStrikeouts, tcRasterFonts, tcVectorFonts, tcNoScrollUsingBlts
};
enum TShadeBlendCap : uint8_t { sbcConstAlpha, sbcGradRect, sbcGradTri, sbcPixelAlpha, sbcPremultAlpha };
enum TColorMgmtCap : uint8_t { cmcCMYKColor, cmcDeviceICM, cmcGammaRamp };

// Bit sets of the enumerations above (bit n = ordinal n).
using TCurveCaps = uint16_t;
using TLineCaps = uint8_t;
using TPolygonCaps = uint8_t;
using TRasterCaps = uint16_t;
using TTextCaps = uint16_t;
using TShadeBlendCaps = uint8_t;
using TColorMgmtCaps = uint8_t;

// The capability sets from the words GetDeviceCaps answers for CURVECAPS, LINECAPS,
// POLYGONALCAPS, RASTERCAPS, TEXTCAPS, SHADEBLENDCAPS and COLORMGMTCAPS; other bits are ignored.
TCurveCaps CurveCapsFromWord(uint32_t word);
TLineCaps LineCapsFromWord(uint32_t word);
TPolygonCaps PolygonCapsFromWord(uint32_t word);
TRasterCaps RasterCapsFromWord(uint32_t word);
TTextCaps TextCapsFromWord(uint32_t word);
TShadeBlendCaps ShadeBlendCapsFromWord(uint32_t word);
TColorMgmtCaps ColorMgmtCapsFromWord(uint32_t word);

// One line per flag, "Circles=1" and so on, appended to `list`.
void GetCurveCapsText(TCurveCaps caps, TStringList& list);
void GetLineCapsText(TLineCaps caps, TStringList& list);
void GetPolygonCapsText(TPolygonCaps caps, TStringList& list);
void GetRasterCapsText(TRasterCaps caps, TStringList& list);
void GetTextCapsText(TTextCaps caps, TStringList& list);
void GetShadeBlendCapsText(TShadeBlendCaps caps, TStringList& list);
void GetColorMgmtCapsText(TColorMgmtCaps caps, TStringList& list);

// The TECHNOLOGY value as text; empty for a value outside the table.
std::string TechnologyText(int32_t technology);

// The refresh rate of a VREFRESH answer in Hz: 0 and 1 both stand for the hardware's default
// rate, which the system does not know, and give 0.
uint32_t RefreshRateFromCaps(int32_t vrefresh);

// Adds "W x H - B bit" to the mode list unless the list already holds it (case-insensitive), so
// that modes differing only in refresh rate appear once, in the order first seen.
void AddVideoMode(TStringList& modes, uint32_t width, uint32_t height, uint32_t bitsPerPixel);

// The local-machine key that a video device-map entry names, without the terminating zeros and
// blanks that drivers leave; empty for any other text. For example the entry
// "\REGISTRY\Machine\System\ControlSet001\Services\mga64\Device0" names
// "\System\ControlSet001\Services\mga64\Device0".
std::string VideoDeviceKeyPath(const std::string& deviceMapValue);

// Registry texts of the NT family's HardwareInformation values: UTF-16LE bytes up to the first
// zero character (an odd last byte is dropped), as wide characters for the code-page conversion.
std::wstring UTF16Bytes(const uint8_t* data, size_t size);

// Everything the Display element reports.
struct TDisplayValues {
  std::string Adapter, Chipset, DAC, BIOSVersion, BIOSDate, BIOSString, Technology;
  int32_t Memory = 0;
  int32_t DeviceDriverVersion = 0;
  int32_t HorzRes = 0, VertRes = 0, HorzSize = 0, VertSize = 0, ColorDepth = 0;
  int32_t PixelWidth = 0, PixelHeight = 0, PixelDiagonal = 0;
  uint32_t FontResolution = 0, VerticalRefreshRate = 0;
  TStringList Modes;
  TCurveCaps CurveCaps = 0;
  TLineCaps LineCaps = 0;
  TPolygonCaps PolygonCaps = 0;
  TRasterCaps RasterCaps = 0;
  TTextCaps TextCaps = 0;
  TShadeBlendCaps ShadeBlendCaps = 0;
  TColorMgmtCaps ColorMgmtCaps = 0;
};

// The Display element.
void WriteDisplayLines(const TDisplayValues& v, TStringList& report);

}  // namespace hxl
