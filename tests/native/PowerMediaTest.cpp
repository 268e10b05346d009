// The power and multimedia collectors' pure part: battery flag and line status mapping, the APM
// element with known and unknown battery times, multimedia device lines, the media device nodes
// with the sound card and game port, and the Media element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HXL_APMData.h"
#include "HXL_MediaData.h"
#include "ReportXml.h"
#include "pugixml.hpp"

using namespace hxl;
using hxltest::ExpectWellFormed;

namespace {

// Same lookup as in the other tests: a missing entry reads as "".
std::string DataValue(const pugi::xml_node& parent, const char* name) {
  return parent.find_child_by_attribute("data", "name", name).text().get();
}
// Tells a missing entry apart from an empty one, which DataValue cannot do.
bool HasData(const pugi::xml_node& parent, const char* name) {
  return static_cast<bool>(parent.find_child_by_attribute("data", "name", name));
}

}  // namespace

TEST(APM, BatteryFlagsAndLineStatus) {
  const struct {
    uint8_t flag;
    const char* text;
  } flags[] = {{0, "High"},       {1, "High"},    {2, "Low"},        {4, "Critical"}, {8, "Charging"},
               {128, "No Battery"}, {9, "Unknown"}, {255, "Unknown"}, {3, "Unknown"},  {16, "Unknown"}};
  // Only these single flag values are known: 0 and 1 give High, 2 Low, 4 Critical, 8 Charging and
  // 128 No Battery. Combined bits such as 9 and 3, and other values such as 16 and 255, give
  // Unknown.
  for (const auto& f : flags) EXPECT_EQ(BatteryStatusName(BatteryStatusFromFlag(f.flag)), f.text) << int(f.flag);
  const struct {
    uint8_t line;
    const char* text;
  } lines[] = {{0, "Offline"}, {1, "Online"}, {255, "Unknown"}, {2, "Unknown"}};
  // Line status 0 is Offline and 1 is Online; any other value is Unknown.
  for (const auto& l : lines) EXPECT_EQ(PowerStatusName(PowerStatusFromLine(l.line)), l.text) << int(l.line);
  // Enum values beyond the known ones give an empty name.
  EXPECT_EQ(PowerStatusName(static_cast<TPowerStatus>(7)), "");
  EXPECT_EQ(BatteryStatusName(static_cast<TBatteryStatus>(6)), "");
}

// Arguments are line status, battery flag, percent, life time and full time in seconds, going by
// the notebook case: 7260 s = 2 h 1 min prints as the full time, 5400 s = 1 h 30 min as the time
// left.
TEST(APM, ReportLinesForDesktopNotebookAndUnknownTimes) {
  const struct {
    const char* what;
    TPowerState state;
    const char* ac;
    const char* charge;
    const char* full;  // nullptr: no time lines
    const char* left;
  } cases[] = {
      {"desktop without battery", PowerStateFromSystem(1, 128, 255, kUnknownBatteryTime, kUnknownBatteryTime),
       "Online", "No Battery", nullptr, nullptr},
      // A full battery on mains power: the system does not know the remaining time.
      {"notebook on mains", PowerStateFromSystem(1, 1, 100, kUnknownBatteryTime, kUnknownBatteryTime), "Online",
       "High", "Unknown", "Unknown"},
      {"notebook on battery", PowerStateFromSystem(0, 1, 80, 5400, 7260), "Offline", "High",
       "2 Hours, 1 Minute, 0 Seconds.", "1 Hour, 30 Minutes, 0 Seconds."},
      {"high and charging", PowerStateFromSystem(1, 9, 40, kUnknownBatteryTime, 7200), "Online", "Unknown",
       "2 Hours, 0 Minutes, 0 Seconds.", "Unknown"},
      {"failed request", TPowerState(), "Unknown", "Unknown", "0 Seconds.", "0 Seconds."},
  };
  // With no battery there are no time lines at all. A battery with an unknown time prints Unknown.
  // A default state prints a zero time as "0 Seconds." with no hours or minutes. Singular forms
  // appear for 1 Hour and 1 Minute.
  for (const auto& c : cases) {
    TStringList lines;
    WriteAPMLines(c.state, lines);
    pugi::xml_document doc;
    ExpectWellFormed(lines, doc);
    const pugi::xml_node apm = doc.document_element().child("APM");
    ASSERT_TRUE(apm) << c.what;
    EXPECT_STREQ(apm.attribute("classname").value(), "TAPM");
    EXPECT_EQ(DataValue(apm, "ACPowerStatus"), c.ac) << c.what;
    EXPECT_EQ(DataValue(apm, "BatteryChargeStatus"), c.charge) << c.what;
    EXPECT_EQ(HasData(apm, "BatteryFullTime"), c.full != nullptr) << c.what;
    if (c.full) {
      EXPECT_EQ(DataValue(apm, "BatteryFullTime"), c.full) << c.what;
      EXPECT_EQ(DataValue(apm, "BatteryLifeTime"), c.left) << c.what;
    }
    // The percentage passed in is never written to the report.
    EXPECT_FALSE(HasData(apm, "BatteryLifePercent"));
  }
}

TEST(Media, DeviceLinesFromNameAndDriverVersion) {
  // The array fills all 32 bytes with no terminating zero.
  const char full[32] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
                         'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '0', '1', '2', '3', '4', '5'};
  // The version is written as high byte.low byte in decimal: 0x0105 gives v1.5 and 0x040A gives
  // v4.10.
  EXPECT_EQ(MediaDeviceLine("Wine Sound", 32, 0x0105), "Wine Sound v1.5");
  // The name ends at its first zero byte, so the text after it is dropped.
  EXPECT_EQ(MediaDeviceLine("SB16 Wave Out\0junk", 32, 0x040A), "SB16 Wave Out v4.10");
  // The version word's high and low byte; higher bits of the 32-bit field are not part of it.
  EXPECT_EQ(MediaDeviceLine("Mixer", 32, 0x00050A00), "Mixer v10.0");
  // A name that fills the whole field has no terminating zero.
  EXPECT_EQ(MediaDeviceLine(full, sizeof full, 0x0100), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345 v1.0");
}

TEST(Media, EqualDevicesAreListedOnce) {
  TStringList list;
  // AddUniqueLine returns true when it adds a line and false for a line that is already listed.
  EXPECT_TRUE(AddUniqueLine(list, MediaDeviceLine("Speakers", 32, 0x0105)));
  EXPECT_FALSE(AddUniqueLine(list, MediaDeviceLine("Speakers", 32, 0x0105)));
  // The version is part of the line, so the same name with another version is a new line.
  EXPECT_TRUE(AddUniqueLine(list, MediaDeviceLine("Speakers", 32, 0x0106)));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1], "Speakers v1.6");
}

TEST(Media, SoundCardAndGamePortAmongTheMediaDevices) {
  auto device = [](uint8_t cls, const char* friendly, const char* desc, const char* location) {
    TDevice d;
    d.DeviceClass = cls;
    d.FriendlyName = friendly;
    d.Description = desc;
    d.Location = location;
    return d;
  };
  // Six devices, of which only the class 3 display is not a media device.
  const std::vector<TDevice> devices = {
      device(kMediaDeviceClass, "", "Gameport Joystick", ""),
      device(3, "", "Display with a location", "PCI bus 1, device 0, function 0"),
      device(kMediaDeviceClass, "Creative SB Live!", "ignored", "PCI bus 0, device 9, function 0"),
      device(kMediaDeviceClass, "", "Second sound device", "PCI bus 0, device 10, function 0"),
      device(kMediaDeviceClass, "", "Legacy Audio Drivers", ""),
      device(kMediaDeviceClass, "", "Creative Game Port", "ISAPNP"),
  };
  // Names is filled from the media devices in order, using the friendly name when there is one and
  // the description otherwise, so "ignored" never appears.
  const TMediaDevices media = ScanMediaDevices(devices);
  ASSERT_EQ(media.Names.Count(), 5);
  EXPECT_EQ(media.Names[0], "Gameport Joystick");
  EXPECT_EQ(media.Names[1], "Creative SB Live!");
  EXPECT_EQ(media.Names[3], "Legacy Audio Drivers");
  // Index 3 also has a location, but the first one found, index 1, is kept.
  EXPECT_EQ(media.SoundCardIndex, 1);  // the first with a location; a game device never counts
  // The indices count within Names: the last game device was sixth in the input and is fifth here,
  // because the display was skipped.
  EXPECT_EQ(media.GamePortIndex, 4);   // a later game device overrides an earlier one

  // With no media devices both indices stay at -1.
  const TMediaDevices none = ScanMediaDevices({device(3, "", "Display", "x")});
  EXPECT_EQ(none.Names.Count(), 0);
  EXPECT_EQ(none.SoundCardIndex, -1);
  EXPECT_EQ(none.GamePortIndex, -1);
}

TEST(Media, ReportSectionsAndLists) {
  TMediaLists lists;
  lists.Devices.Add("Creative SB Live! & Co");
  lists.WAVEOut.Add("SB Live! Wave Out v5.10");
  lists.WAVEOut.Add("Modem v1.0");
  lists.MIDIOut.Add("Synth v1.0");
  TStringList lines;
  WriteMediaLines(lists, lines);
  pugi::xml_document doc;
  ExpectWellFormed(lines, doc);
  const pugi::xml_node media = doc.document_element().child("Media");
  ASSERT_TRUE(media);
  EXPECT_STREQ(media.attribute("classname").value(), "TMedia");
  std::vector<std::string> names;
  for (pugi::xml_node s : media.children("section")) names.push_back(s.attribute("name").value());
  // All five sections are written, in this order, even AUX and Mixer, whose lists are empty.
  EXPECT_EQ(names, (std::vector<std::string>{"Devices", "WAVE", "MIDI", "AUX", "Mixer"}));
  const pugi::xml_node devices = media.find_child_by_attribute("section", "name", "Devices");
  // Devices has a Count entry followed by Device[i] entries counted from 0.
  EXPECT_EQ(DataValue(devices, "Count"), "1");
  EXPECT_EQ(DataValue(devices, "Device[0]"), "Creative SB Live! & Co");
  const pugi::xml_node wave = media.find_child_by_attribute("section", "name", "WAVE");
  std::vector<std::string> waveLines;
  // Joins each name and value so the whole WAVE section, in order, can be compared at once.
  for (pugi::xml_node d : wave.children("data")) waveLines.push_back(std::string(d.attribute("name").value()) + "=" + d.text().get());
  // WaveInCount is written even when it is zero, and comes before the output count and its indexed
  // entries.
  EXPECT_EQ(waveLines, (std::vector<std::string>{"WaveInCount=0", "WaveOutCount=2", "WaveOut[0]=SB Live! Wave Out v5.10",
                                                 "WaveOut[1]=Modem v1.0"}));
  const pugi::xml_node midi = media.find_child_by_attribute("section", "name", "MIDI");
  EXPECT_EQ(DataValue(midi, "MIDIInCount"), "0");
  EXPECT_EQ(DataValue(midi, "MIDIOut[0]"), "Synth v1.0");
  EXPECT_EQ(DataValue(media.find_child_by_attribute("section", "name", "AUX"), "AUXCount"), "0");
  // Empty lists still get their count entry, with the value 0.
  EXPECT_EQ(DataValue(media.find_child_by_attribute("section", "name", "Mixer"), "MixerCount"), "0");
}
