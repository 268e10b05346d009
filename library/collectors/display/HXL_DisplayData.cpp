#include "HXL_DisplayData.h"

#include "HXL_ReportWriter.h"
#include "Qorvex_Routines.h"

namespace hxl {

namespace {

// One flag of a capability set, in ordinal order: the platform's bit, the label of the text
// routines and the name in the report.
struct TCapFlag {
  uint32_t bit;
  const char* label;
  const char* reportName;
};

struct TCapTable {
  const TCapFlag* flags;
  size_t count;
  const char* section;
};

template <size_t N>
constexpr TCapTable Table(const TCapFlag (&flags)[N], const char* section) {
  return TCapTable{flags, N, section};
}

const TCapFlag kCurveFlags[] = {
    {0x1, "Circles=%d", "Circles"},
    {0x2, "Pie Wedges=%d", "PieWedges"},
    {0x4, "Chords=%d", "Chords"},
    {0x8, "Ellipses=%d", "Ellipses"},
    {0x10, "Wide Borders=%d", "WideBorders"},
    {0x20, "Styled Borders=%d", "StyledBorders"},
    {0x40, "Wide and Styled Borders=%d", "WideAndStyledBorders"},
    {0x80, "Interiors=%d", "Interiors"},
    {0x100, "Rounded Rectangles=%d", "RoundedRectangles"},
};
const TCapFlag kLineFlags[] = {
    {0x2, "Polylines=%d", "Polylines"},
    {0x4, "Markers=%d", "Markers"},
    {0x8, "Multiple Markers=%d", "MultipleMarkers"},
    {0x10, "Wide Lines=%d", "WideLines"},
    {0x20, "Styled Lines=%d", "StyledLines"},
    {0x40, "Wide and Styled Lines=%d", "WideAndStyledLines"},
    {0x80, "Interiors=%d", "Interiors"},
};
const TCapFlag kPolygonFlags[] = {
    {0x1, "Alternate Fill Polygons=%d", "AlternateFillPolygons"},
    {0x2, "Rectangles=%d", "Rectangles"},
    {0x4, "Winding Fill Polygons=%d", "WindingFillPolygons"},
    {0x8, "Single Scanlines=%d", "SingleScanlines"},
    {0x10, "Wide Borders=%d", "WideBorders"},
    {0x20, "Styled Borders=%d", "StyledBorders"},
    {0x40, "Wide and Styled Borders=%d", "WideAndStyledBorders"},
    {0x80, "Interiors=%d", "Interiors"},
};
const TCapFlag kRasterFlags[] = {
    {0x2, "Requires Banding=%d", "RequiresBanding"},
    {0x1, "Can Transfer Bitmaps=%d", "BitmapsTransferSupport"},
    {0x8, "Supports Bitmaps > 64K=%d", "LargeBitmapSupport"},
    {0x80, "Supports SetDIBits and GetDIBits=%d", "SetGetDIBitsSupport"},
    {0x200, "Supports SetDIBitsToDevice=%d", "SetDIBitsToDeviceSupport"},
    {0x1000, "Can Perform Floodfills=%d", "FloodfillsSupport"},
    {0x10, "Supports Windows 2.0 Features=%d", "Win20FeaturesSupport"},
    {0x100, "Palette Based=%d", "PaletteBased"},
    {0x4, "Scaling=%d", "Scaling"},
    {0x800, "Supports StretchBlt=%d", "StretchBltSupport"},
    {0x2000, "Supports StretchDIBits=%d", "StretchDIBitsSupport"},
};
const TCapFlag kTextFlags[] = {
    {0x1, "Capable of Character Output Precision=%d", "CapableOfCharacterOutputPrecision"},
    {0x2, "Capable of Stroke Output Precision=%d", "CapableOfStrokeOutputPrecision"},
    {0x4, "Capable of Stroke Clip Precision=%d", "CapableOfStrokeClipPrecision"},
    {0x8, "Supports 90 Degree Character Rotation=%d", "Suports90DegreeCharacterRotation"},
    {0x10, "Supports Character Rotation to Any Angle=%d", "SupportsCharacterRotationToAnyAngle"},
    {0x20, "X And Y Scale Independent=%d", "XYScaleIndependent"},
    {0x40, "Supports Doubled Character Scaling=%d", "SupportsDoubledCharacterScaling"},
    {0x80, "Supports Integer Multiples Only When Scaling=%d", "SupportsIntegerMultiplesOnlyWhenScaling"},
    {0x100, "Supports Any Multiples For Exact Character Scaling=%d", "SupportsAnyMultiplesForExactCharacterScaling"},
    {0x200, "Supports Double Weight Characters=%d", "SupportsDoubleWeightCharacters"},
    {0x400, "Supports Italics=%d", "SupportsItalics"},
    {0x800, "Supports Underlines=%d", "SupportsUnderlines"},
    {0x1000, "Supports Strikeouts=%d", "SupportsStrikeouts"},
    {0x2000, "Supports Raster Fonts=%d", "SupportsRasterFonts"},
    {0x4000, "Supports Vector Fonts=%d", "SupportsVectorFonts"},
    {0x10000, "Cannot Scroll Using Blts=%d", "CannotScrollUsingBlts"},
};
const TCapFlag kShadeBlendFlags[] = {
    {0x1, "Source Constant Alpha handling=%d", "Source Constant Alpha handling"},
    {0x10, "GradientFill rectangles=%d", "GradientFill rectangles"},
    {0x20, "GradientFill triangles=%d", "GradientFill triangles"},
    {0x2, "Per-pixel alpha handling=%d", "Per-pixel alpha handling"},
    {0x4, "Premultiplied alpha handling=%d", "Premultiplied alpha handling"},
};
const TCapFlag kColorMgmtFlags[] = {
    {0x4, "CMYK color space ICC color profile=%d", "CMYK color space ICC color profile"},
    {0x1, "ICM performation=%d", "ICM performation"},
    {0x2, "Gamma Ramp support=%d", "Gamma Ramp support"},
};

const TCapTable kCurve = Table(kCurveFlags, "CurveCapabilities");
const TCapTable kLine = Table(kLineFlags, "LineCapabilities");
const TCapTable kPolygon = Table(kPolygonFlags, "PolygonCapabilities");
const TCapTable kRaster = Table(kRasterFlags, "RasterCapabilities");
const TCapTable kText = Table(kTextFlags, "TextCapabilities");
const TCapTable kShadeBlend = Table(kShadeBlendFlags, "ShadeBlendCapabilities");
const TCapTable kColorMgmt = Table(kColorMgmtFlags, "ColorManagementCapabilities");

uint32_t SetFromWord(const TCapTable& t, uint32_t word) {
  uint32_t set = 0;
  for (size_t i = 0; i < t.count; ++i)
    if (word & t.flags[i].bit) set |= 1u << i;
  return set;
}

int FlagOf(uint32_t set, size_t ordinal) { return (set >> ordinal) & 1u; }

void CapsText(const TCapTable& t, uint32_t set, TStringList& list) {
  for (size_t i = 0; i < t.count; ++i) list.Add(Format(t.flags[i].label, FlagOf(set, i)));
}

void CapsSection(const TCapTable& t, uint32_t set, TReportWriter& w) {
  auto section = w.Section(t.section);
  for (size_t i = 0; i < t.count; ++i) w.Boolean(t.flags[i].reportName, FlagOf(set, i));
}

const char* const kTechnologies[] = {"Vector Plotter",   "Raster Display", "Raster Printer", "Raster Camera",
                                     "Character Stream", "Metafile",       "Display File"};

}  // namespace

TCurveCaps CurveCapsFromWord(uint32_t word) { return static_cast<TCurveCaps>(SetFromWord(kCurve, word)); }
TLineCaps LineCapsFromWord(uint32_t word) { return static_cast<TLineCaps>(SetFromWord(kLine, word)); }
TPolygonCaps PolygonCapsFromWord(uint32_t word) { return static_cast<TPolygonCaps>(SetFromWord(kPolygon, word)); }
TRasterCaps RasterCapsFromWord(uint32_t word) { return static_cast<TRasterCaps>(SetFromWord(kRaster, word)); }
TTextCaps TextCapsFromWord(uint32_t word) { return static_cast<TTextCaps>(SetFromWord(kText, word)); }
TShadeBlendCaps ShadeBlendCapsFromWord(uint32_t word) {
  return static_cast<TShadeBlendCaps>(SetFromWord(kShadeBlend, word));
}
TColorMgmtCaps ColorMgmtCapsFromWord(uint32_t word) {
  return static_cast<TColorMgmtCaps>(SetFromWord(kColorMgmt, word));
}

void GetCurveCapsText(TCurveCaps caps, TStringList& list) { CapsText(kCurve, caps, list); }
void GetLineCapsText(TLineCaps caps, TStringList& list) { CapsText(kLine, caps, list); }
void GetPolygonCapsText(TPolygonCaps caps, TStringList& list) { CapsText(kPolygon, caps, list); }
void GetRasterCapsText(TRasterCaps caps, TStringList& list) { CapsText(kRaster, caps, list); }
void GetTextCapsText(TTextCaps caps, TStringList& list) { CapsText(kText, caps, list); }
void GetShadeBlendCapsText(TShadeBlendCaps caps, TStringList& list) { CapsText(kShadeBlend, caps, list); }
void GetColorMgmtCapsText(TColorMgmtCaps caps, TStringList& list) { CapsText(kColorMgmt, caps, list); }

std::string TechnologyText(int32_t technology) {
  const int32_t n = static_cast<int32_t>(sizeof kTechnologies / sizeof kTechnologies[0]);
  return technology >= 0 && technology < n ? kTechnologies[technology] : std::string();
}

uint32_t RefreshRateFromCaps(int32_t vrefresh) { return vrefresh > 1 ? static_cast<uint32_t>(vrefresh) : 0; }

void AddVideoMode(TStringList& modes, uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  const std::string mode = Format("%d x %d - %d bit", width, height, bitsPerPixel);
  const std::string key = UpperCase(mode);
  for (const std::string& m : modes)
    if (UpperCase(m) == key) return;
  modes.Add(mode);
}

std::wstring UTF16Bytes(const uint8_t* data, size_t size) {
  std::wstring text;
  for (size_t i = 0; data && i + 1 < size; i += 2) {
    const wchar_t c = static_cast<wchar_t>(data[i] | data[i + 1] << 8);
    if (c == 0) break;
    text += c;
  }
  return text;
}

void WriteDisplayLines(const TDisplayValues& v, TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("Display", "TDisplay");
  w.Text("Adapter", v.Adapter);
  w.Text("Chipset", v.Chipset);
  w.Text("DAC", v.DAC);
  w.Integer("MemorySize", v.Memory, Unit("B"));
  w.Text("BIOSVersion", v.BIOSVersion);
  w.Text("BIOSDate", v.BIOSDate);
  w.Text("BIOSString", v.BIOSString);
  w.Text("Technology", v.Technology);
  w.Integer("DeviceDriverVersion", v.DeviceDriverVersion);
  w.Integer("HorizontalResolution", v.HorzRes, Unit("px"));
  w.Integer("VerticalResolution", v.VertRes, Unit("px"));
  w.Integer("HorizontalSize", v.HorzSize, Unit("mm"));
  w.Integer("VerticalSize", v.VertSize, Unit("mm"));
  w.Integer("ColorDepth", v.ColorDepth, Unit("b"));
  w.Integer("PixelWidth", v.PixelWidth);
  w.Integer("PixelHeight", v.PixelHeight);
  w.Integer("PixelDiagonal", v.PixelDiagonal);
  w.Integer("FontResolution", v.FontResolution, Unit("dpi"));
  w.Integer("VerticalRefreshRate", v.VerticalRefreshRate, Unit("Hz"));
  {
    auto modes = w.Section("VideoModes");
    w.List("Count", v.Modes, "Mode");
  }
  CapsSection(kCurve, v.CurveCaps, w);
  CapsSection(kLine, v.LineCaps, w);
  CapsSection(kPolygon, v.PolygonCaps, w);
  CapsSection(kRaster, v.RasterCaps, w);
  CapsSection(kText, v.TextCaps, w);
  CapsSection(kShadeBlend, v.ShadeBlendCaps, w);
  CapsSection(kColorMgmt, v.ColorMgmtCaps, w);
}

std::string VideoDeviceKeyPath(const std::string& deviceMapValue) {
  static const char kMachine[] = "\\REGISTRY\\MACHINE\\";
  const size_t prefix = sizeof kMachine - 1;
  std::string value = deviceMapValue.substr(0, deviceMapValue.find('\0'));
  while (!value.empty() && value.back() == ' ') value.pop_back();
  if (value.size() <= prefix || UpperCase(value.substr(0, prefix)) != kMachine) return std::string();
  return value.substr(prefix - 1);
}

}  // namespace hxl
