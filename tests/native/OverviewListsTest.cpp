// The overview window's lists as users meet them: the order a header click gives, the text Ctrl+C
// copies, the column widths a list of a given width gets, and which image stands for which kind of
// printer, USB node and device class.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "HXL_OverviewModel.h"
#include "ListText.h"

using namespace hxl;
using namespace hxl::gui;

TEST(ListOrder, NumbersInCellsSortByValueAndLettersWithoutCase) {
  const struct {
    const char *first, *second;
  } kOrdered[] = {
      {"9 KB", "10 KB"},              // digits by value, not by character
      {"999 KB", "1,024 KB"},         // thousands separators inside a number
      {"2.15.0", "10.2.1"},           // versions
      {"10.0.0.9", "10.0.0.10"},      // addresses
      {"Port[2]: Hub", "Port[10]: Hub"},
      {"apple", "Banana"},            // without regard to case
      {"MIDI Out", "Mixer"},          // the first difference decides
      {"Wave", "Wave In"},            // a prefix first
      {"007", "8"},                   // leading zeros count for nothing
      {"0xFEBA0000", "0x3FFE00000000"},  // hexadecimal by value
      {"0x9", "0xa"},
      {"0x0000EC00", "0x10000"},
      {"", "a"},
  };
  for (const auto& c : kOrdered) {
    EXPECT_LT(CompareCells(c.first, c.second), 0) << c.first << " / " << c.second;
    EXPECT_GT(CompareCells(c.second, c.first), 0) << c.second << " / " << c.first;
  }
  EXPECT_EQ(CompareCells("HXL Tool", "hxl tool"), 0);
  EXPECT_EQ(CompareCells("1,024", "1024"), 0);
  EXPECT_EQ(CompareCells("0x00FF", "0xff"), 0);
  // A comma that is not between digits is a character like the others.
  EXPECT_LT(CompareCells("a,b", "a1"), 0);
}

TEST(ListCopy, RowsBecomeTabSeparatedLines) {
  EXPECT_EQ(TabSeparated({{"explorer.exe", "1234", "0:00:05"}, {"", "8", ""}}),
            "explorer.exe\t1234\t0:00:05\r\n\t8\t\r\n");
  EXPECT_EQ(TabSeparated({}), "");
}

TEST(ListColumns, NarrowColumnsKeepTheirTextAndTheWidestShareTheRest) {
  const struct {
    std::vector<int> needed;
    int available;
    std::vector<int> widths;
  } kCases[] = {
      // Everything fits: the last column takes what is left.
      {{100, 50}, 300, {100, 200}},
      // A long product name beside a short version: the version keeps its width, the name is cut.
      {{420, 60}, 350, {290, 60}},
      // Startup: a name, a long location and a long command share what the name leaves.
      {{80, 500, 600}, 400, {80, 160, 160}},
      // One list column.
      {{30}, 200, {200}},
      {{500}, 200, {200}},
      // Too narrow for even the least width of the cut ones: they keep it (the list scrolls).
      {{50, 400, 400}, 150, {50, 60, 60}},
  };
  for (const auto& c : kCases) {
    const std::vector<int> widths = FitColumnWidths(c.needed, c.available, 60);
    EXPECT_EQ(widths, c.widths) << c.available;
    // Columns fit the list unless even their least widths do not.
    const int sum = std::accumulate(widths.begin(), widths.end(), 0);
    if (c.available >= 60 * static_cast<int>(c.needed.size())) EXPECT_LE(sum, c.available) << c.available;
  }
}

TEST(OverviewImages, EachKindHasTheImageThatTellsItApart) {
  // Printers: local or network by the port, each with its default variant.
  EXPECT_EQ(PrinterImage("LPT1:", false), oiPrinter);
  EXPECT_EQ(PrinterImage("LPT1:", true), oiPrinterDefault);
  EXPECT_EQ(PrinterImage("\\\\SERVER\\laser", false), oiNetPrinter);
  EXPECT_EQ(PrinterImage("\\\\SERVER\\laser", true), oiNetPrinterDefault);
  // USB: hubs and controllers whatever their state, an empty port, a connected device by class.
  const struct {
    int usbClass, status, image;
  } kUSB[] = {{9, 1, oiHub},        {12, 1, oiHub},    {11, 1, oiHub},   {11, 0, oiHub},     {8, 0, oiEmptyPort},
              {3, 2, oiEmptyPort},  {8, 1, oiRemovable}, {7, 1, oiPrinter}, {3, 1, oiMouse},  {10, 1, oiUSB},
              {0x83, 1, oiMouse},   {0, 1, oiUSB}};
  for (const auto& u : kUSB) EXPECT_EQ(USBNodeImage(u.usbClass, u.status), u.image) << u.usbClass << "/" << u.status;
  // Device classes: a few of their own, every other one the generic device.
  EXPECT_EQ(DeviceClassImage(2), oiHardDisk);
  EXPECT_EQ(DeviceClassImage(21), oiNetCard);
  EXPECT_EQ(DeviceClassImage(30), oiSpeaker);
  EXPECT_EQ(DeviceClassImage(24), oiDevice);
  EXPECT_EQ(DeviceClassImage(255), oiDevice);
  // Every page has an image of the strip.
  for (int page = 0; page < OverviewPageCount; ++page) {
    EXPECT_GE(OverviewPageImage(page), 0) << page;
    EXPECT_LT(OverviewPageImage(page), OverviewImageCount) << page;
  }
  EXPECT_EQ(OverviewPageImage(OverviewPageCount), oiNone);
}
