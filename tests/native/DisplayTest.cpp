// The display collector's pure part: capability sets from the device context's words, their
// texts, the technology names, the video mode list, the registry's UTF-16 texts and the Display
// element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HXL_DisplayData.h"
#include "ReportXml.h"
#include "pugixml.hpp"

using namespace hxl;
using hxltest::ExpectWellFormed;
using hxltest::Lines;

namespace {

std::vector<std::string> Texts(void (*routine)(uint8_t, TStringList&), uint8_t caps) {
  TStringList list;
  routine(caps, list);
  return list.Lines();
}

}  // namespace

TEST(DisplayCaps, PlatformBitsGiveTheirFlags) {
  // The raster and shade/colour words do not follow ordinal order.
  EXPECT_EQ(RasterCapsFromWord(0x2), 1u << rcRequiresBanding);
  EXPECT_EQ(RasterCapsFromWord(0x1), 1u << rcTransferBitmaps);
  EXPECT_EQ(RasterCapsFromWord(0x10), 1u << rcWindows2xFeatures);
  EXPECT_EQ(RasterCapsFromWord(0x4), 1u << rcScaling);
  EXPECT_EQ(RasterCapsFromWord(0x2000), 1u << rcStretchDIBits);
  EXPECT_EQ(ShadeBlendCapsFromWord(0x2), 1u << sbcPixelAlpha);
  EXPECT_EQ(ShadeBlendCapsFromWord(0x10), 1u << sbcGradRect);
  EXPECT_EQ(ColorMgmtCapsFromWord(0x4), 1u << cmcCMYKColor);
  EXPECT_EQ(ColorMgmtCapsFromWord(0x1), 1u << cmcDeviceICM);
  // LINECAPS starts at 2; bit 1 means nothing.
  EXPECT_EQ(LineCapsFromWord(0x1), 0u);
  EXPECT_EQ(LineCapsFromWord(0x2), 1u << lcPolylines);
  EXPECT_EQ(LineCapsFromWord(0xFE), 0x7Fu);
  // TEXTCAPS: 0x8000 is reserved, 0x10000 the last flag.
  EXPECT_EQ(TextCapsFromWord(0x8000), 0u);
  EXPECT_EQ(TextCapsFromWord(0x10000), 1u << tcNoScrollUsingBlts);
  EXPECT_EQ(TextCapsFromWord(0x7FFF), 0x7FFFu);
  EXPECT_EQ(CurveCapsFromWord(0x1FF), 0x1FFu);
  EXPECT_EQ(CurveCapsFromWord(0), 0u);
  EXPECT_EQ(PolygonCapsFromWord(0xFF), 0xFFu);
  // A display driver's typical answer: everything but banding, scaling and a palette.
  EXPECT_EQ(RasterCapsFromWord(0x7E99), (1u << rcTransferBitmaps) | (1u << rcBitmaps64K) | (1u << rcSetGetDIBits) |
                                            (1u << rcSetDIBitsToDevice) | (1u << rcFloodfills) |
                                            (1u << rcWindows2xFeatures) | (1u << rcStretchBlt) |
                                            (1u << rcStretchDIBits));
}

TEST(DisplayCaps, TextRoutinesListEveryFlagInOrder) {
  TStringList curve;
  GetCurveCapsText(0, curve);
  EXPECT_EQ(curve.Lines(), (std::vector<std::string>{"Circles=0", "Pie Wedges=0", "Chords=0", "Ellipses=0",
                                                    "Wide Borders=0", "Styled Borders=0", "Wide and Styled Borders=0",
                                                    "Interiors=0", "Rounded Rectangles=0"}));
  TStringList raster;
  GetRasterCapsText(RasterCapsFromWord(0x1 | 0x800), raster);
  ASSERT_EQ(raster.Count(), 11);
  EXPECT_EQ(raster[0], "Requires Banding=0");
  EXPECT_EQ(raster[1], "Can Transfer Bitmaps=1");
  EXPECT_EQ(raster[2], "Supports Bitmaps > 64K=0");
  EXPECT_EQ(raster[9], "Supports StretchBlt=1");
  EXPECT_EQ(Texts(GetLineCapsText, 0x7F).back(), "Interiors=1");
  EXPECT_EQ(Texts(GetPolygonCapsText, 1).front(), "Alternate Fill Polygons=1");
  EXPECT_EQ(Texts(GetShadeBlendCapsText, 1u << sbcPremultAlpha).back(), "Premultiplied alpha handling=1");
  EXPECT_EQ(Texts(GetColorMgmtCapsText, 1u << cmcGammaRamp),
            (std::vector<std::string>{"CMYK color space ICC color profile=0", "ICM performation=0", "Gamma Ramp support=1"}));
  TStringList text;
  GetTextCapsText(TextCapsFromWord(0x10000), text);
  ASSERT_EQ(text.Count(), 16);
  EXPECT_EQ(text[15], "Cannot Scroll Using Blts=1");
  EXPECT_EQ(text[0], "Capable of Character Output Precision=0");
}

TEST(DisplayTechnology, CodesAndCodesOutsideTheTable) {
  EXPECT_EQ(TechnologyText(1), "Raster Display");
  EXPECT_EQ(TechnologyText(0), "Vector Plotter");
  EXPECT_EQ(TechnologyText(6), "Display File");
  EXPECT_EQ(TechnologyText(7), "");
  EXPECT_EQ(TechnologyText(-1), "");
}

TEST(DisplayRefreshRate, TheHardwaresDefaultRateIsNoRate) {
  EXPECT_EQ(RefreshRateFromCaps(0), 0u);
  EXPECT_EQ(RefreshRateFromCaps(1), 0u);
  EXPECT_EQ(RefreshRateFromCaps(-5), 0u);
  EXPECT_EQ(RefreshRateFromCaps(2), 2u);
  EXPECT_EQ(RefreshRateFromCaps(75), 75u);
}

TEST(DisplayModes, ModesThatDifferOnlyInRefreshRateAppearOnce) {
  struct Mode {
    uint32_t w, h, bpp;
  };
  // As a driver lists them: every size at every depth and refresh rate.
  const Mode listed[] = {{640, 480, 8},   {640, 480, 8},    {1024, 768, 32}, {1024, 768, 32},
                         {800, 600, 16},  {1024, 768, 16},  {1024, 768, 32}, {1280, 1024, 32}};
  TStringList modes;
  for (const Mode& m : listed) AddVideoMode(modes, m.w, m.h, m.bpp);
  EXPECT_EQ(modes.Lines(), (std::vector<std::string>{"640 x 480 - 8 bit", "1024 x 768 - 32 bit", "800 x 600 - 16 bit",
                                                     "1024 x 768 - 16 bit", "1280 x 1024 - 32 bit"}));
}

TEST(DisplayRegistryText, UTF16BytesEndAtTheirZeroCharacter) {
  const uint8_t chip[] = {'A', 0, 'T', 0, 'I', 0, 0, 0, 'x', 0};
  EXPECT_EQ(UTF16Bytes(chip, sizeof chip), L"ATI");
  const uint8_t odd[] = {'8', 0, 'M', 0, 'B'};
  EXPECT_EQ(UTF16Bytes(odd, sizeof odd), L"8M");
  const uint8_t wide[] = {0xAC, 0x20};  // the euro sign
  EXPECT_EQ(UTF16Bytes(wide, sizeof wide), std::wstring(1, wchar_t(0x20AC)));
  EXPECT_EQ(UTF16Bytes(nullptr, 4), L"");
  EXPECT_EQ(UTF16Bytes(chip, 1), L"");
}

TEST(DisplayReport, ElementsSectionsAndFlagsInOrder) {
  TDisplayValues v;
  v.Adapter = "VGA & Co <Display>";
  v.Chipset = "Rage 128";
  v.Memory = 16777216;
  v.Technology = TechnologyText(1);
  v.HorzRes = 1280;
  v.VertRes = 1024;
  v.ColorDepth = 32;
  v.VerticalRefreshRate = 60;
  AddVideoMode(v.Modes, 640, 480, 32);
  AddVideoMode(v.Modes, 1280, 1024, 32);
  v.CurveCaps = 0;
  v.RasterCaps = RasterCapsFromWord(0x1);
  v.ColorMgmtCaps = ColorMgmtCapsFromWord(0x2);
  TStringList lines;
  WriteDisplayLines(v, lines);
  pugi::xml_document doc;
  ExpectWellFormed(lines, doc);
  const pugi::xml_node root = doc.document_element().child("Display");
  ASSERT_TRUE(root) << Lines(lines);
  EXPECT_STREQ(root.attribute("classname").value(), "TDisplay");
  std::vector<std::string> data, sections;
  for (pugi::xml_node d : root.children("data")) data.push_back(d.attribute("name").value());
  for (pugi::xml_node s : root.children("section")) sections.push_back(s.attribute("name").value());
  EXPECT_EQ(data, (std::vector<std::string>{"Adapter", "Chipset", "DAC", "MemorySize", "BIOSVersion", "BIOSDate",
                                            "BIOSString", "Technology", "DeviceDriverVersion", "HorizontalResolution",
                                            "VerticalResolution", "HorizontalSize", "VerticalSize", "ColorDepth",
                                            "PixelWidth", "PixelHeight", "PixelDiagonal", "FontResolution",
                                            "VerticalRefreshRate"}));
  EXPECT_EQ(sections, (std::vector<std::string>{"VideoModes", "CurveCapabilities", "LineCapabilities",
                                                "PolygonCapabilities", "RasterCapabilities", "TextCapabilities",
                                                "ShadeBlendCapabilities", "ColorManagementCapabilities"}));
  auto value = [&root](const char* name) { return std::string(root.find_child_by_attribute("data", "name", name).text().get()); };
  EXPECT_EQ(value("Adapter"), "VGA & Co <Display>");
  EXPECT_EQ(value("MemorySize"), "16777216");
  EXPECT_STREQ(root.find_child_by_attribute("data", "name", "MemorySize").attribute("unit").value(), "B");
  EXPECT_STREQ(root.find_child_by_attribute("data", "name", "VerticalRefreshRate").attribute("unit").value(), "Hz");
  EXPECT_EQ(value("Technology"), "Raster Display");
  const pugi::xml_node modes = root.find_child_by_attribute("section", "name", "VideoModes");
  EXPECT_STREQ(modes.find_child_by_attribute("data", "name", "Count").text().get(), "2");
  EXPECT_STREQ(modes.find_child_by_attribute("data", "name", "Mode[1]").text().get(), "1280 x 1024 - 32 bit");
  // A device context whose CURVECAPS is 0: every curve flag 0.
  const pugi::xml_node curve = root.find_child_by_attribute("section", "name", "CurveCapabilities");
  int curveFlags = 0;
  for (pugi::xml_node d : curve.children("data")) {
    EXPECT_STREQ(d.text().get(), "0") << d.attribute("name").value();
    EXPECT_STREQ(d.attribute("type").value(), "boolean");
    ++curveFlags;
  }
  EXPECT_EQ(curveFlags, 9);
  const pugi::xml_node raster = root.find_child_by_attribute("section", "name", "RasterCapabilities");
  EXPECT_STREQ(raster.find_child_by_attribute("data", "name", "BitmapsTransferSupport").text().get(), "1");
  EXPECT_STREQ(raster.find_child_by_attribute("data", "name", "RequiresBanding").text().get(), "0");
  const pugi::xml_node colour = root.find_child_by_attribute("section", "name", "ColorManagementCapabilities");
  EXPECT_STREQ(colour.find_child_by_attribute("data", "name", "Gamma Ramp support").text().get(), "1");
  EXPECT_STREQ(root.find_child_by_attribute("section", "name", "TextCapabilities")
                   .first_child()
                   .attribute("name")
                   .value(),
               "CapableOfCharacterOutputPrecision");
}

// NT 4.0 names its active video driver's key in the video device map, with the registry's own
// root and often with trailing zeros.
TEST(DisplayData, VideoDeviceKeyPathOfTheDeviceMap) {
  const std::pair<std::string, std::string> cases[] = {
      {"\\REGISTRY\\Machine\\System\\ControlSet001\\Services\\mga64\\Device0",
       "\\System\\ControlSet001\\Services\\mga64\\Device0"},
      {std::string("\\Registry\\MACHINE\\System\\CurrentControlSet\\Services\\s3\\Device0") + std::string(2, '\0'),
       "\\System\\CurrentControlSet\\Services\\s3\\Device0"},
      {"\\REGISTRY\\Machine\\SYSTEM\\CurrentControlSet\\Control\\Video\\{23A77BF7-ED96-40EC-AF06-9B1F4867732A}\\0000 ",
       "\\SYSTEM\\CurrentControlSet\\Control\\Video\\{23A77BF7-ED96-40EC-AF06-9B1F4867732A}\\0000"},
      {"\\REGISTRY\\User\\S-1-5-18\\x", ""},
      {"\\REGISTRY\\Machine\\", ""},
      {"", ""},
      {"System\\ControlSet001\\Services\\vga\\Device0", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(VideoDeviceKeyPath(c.first), c.second) << c.first;
}
