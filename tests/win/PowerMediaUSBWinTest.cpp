// The power, multimedia and USB collectors on a running system: the power status against the
// system's own answer, the multimedia lists against the multimedia calls' own counts, the media
// device nodes of fixture keys (run by tests/wine/media.sh in a prefix of its own), and a USB walk
// that finds no host controller under Wine.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "HXL_APM.h"
#include "HXL_Console.h"
#include "HXL_Media.h"
#include "HXL_USB.h"
#include "ReportXml.h"
#include "WinTestMain.h"
#include "pugixml.hpp"

using namespace hxl;
using hxltest::DeleteRegistryTree;
using hxltest::SetText;

namespace {

// The distinct device lines of one kind, read with the multimedia calls themselves.
template <typename Caps>
std::set<std::string> OwnLines(UINT (WINAPI* count)(), MMRESULT (WINAPI* caps)(UINT_PTR, Caps*, UINT)) {
  // Each line is the product name, cut at its first NUL or at the field's end if there is none,
  // then " v" and the driver version's high and low bytes; for example, vDriverVersion 0x0105
  // gives " v1.5". A device whose caps call fails is left out. Because the result is a set, two
  // devices with the same name and version count once. count() is called again on every pass of
  // the loop.
  std::set<std::string> lines;
  for (UINT i = 0; i < count(); ++i) {
    Caps c = {};
    if (caps(i, &c, sizeof c) == MMSYSERR_NOERROR)
      lines.insert(std::string(c.szPname, strnlen(c.szPname, sizeof c.szPname)) + " v" +
                   std::to_string((c.vDriverVersion >> 8) & 0xFF) + "." + std::to_string(c.vDriverVersion & 0xFF));
  }
  return lines;
}

// A set makes the comparisons below ignore order and repeats, so the duplicate check compares this
// set's size with Count() separately.
std::set<std::string> AsSet(const TStringList& list) { return std::set<std::string>(list.begin(), list.end()); }

}  // namespace

// The expected values come from one GetSystemPowerStatus call made before GetInfo. The line and
// flag fields go through PowerStatusFromLine and BatteryStatusFromFlag, while the percentage and
// the two times are compared raw.
TEST(APMWin, PowerStatusAsTheSystemStatesIt) {
  SYSTEM_POWER_STATUS own = {};
  ASSERT_TRUE(GetSystemPowerStatus(&own));
  TAPM apm;
  apm.GetInfo();
  EXPECT_EQ(apm.ACPowerStatus(), PowerStatusFromLine(own.ACLineStatus));
  EXPECT_EQ(apm.BatteryChargeStatus(), BatteryStatusFromFlag(own.BatteryFlag));
  EXPECT_EQ(apm.BatteryLifePercent(), own.BatteryLifePercent);
  EXPECT_EQ(apm.BatteryLifeTime(), own.BatteryLifeTime);
  EXPECT_EQ(apm.BatteryLifeFullTime(), own.BatteryFullLifeTime);

  TStringList report;
  apm.Report(report, true);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  // The report's root holds an APM element whose data children are found by their name attribute.
  // Only ACPowerStatus is checked, against the name of the status derived from the system's line
  // status.
  const pugi::xml_node element = doc.document_element().child("APM");
  EXPECT_EQ(std::string(element.find_child_by_attribute("data", "name", "ACPowerStatus").text().get()),
            PowerStatusName(PowerStatusFromLine(own.ACLineStatus)));
}

// Each of the six lists is compared as a set with what the multimedia calls give for the same kind
// of device. Order is therefore not checked, and repeats are caught by the size check that
// follows.
TEST(MediaWin, DeviceListsMatchTheMultimediaCalls) {
  TMedia media;
  media.GetInfo();
  EXPECT_EQ(AsSet(media.WAVEOut()), OwnLines<WAVEOUTCAPSA>(waveOutGetNumDevs, waveOutGetDevCapsA));
  EXPECT_EQ(AsSet(media.WAVEIn()), OwnLines<WAVEINCAPSA>(waveInGetNumDevs, waveInGetDevCapsA));
  EXPECT_EQ(AsSet(media.MIDIOut()), OwnLines<MIDIOUTCAPSA>(midiOutGetNumDevs, midiOutGetDevCapsA));
  EXPECT_EQ(AsSet(media.MIDIIn()), OwnLines<MIDIINCAPSA>(midiInGetNumDevs, midiInGetDevCapsA));
  EXPECT_EQ(AsSet(media.AUX()), OwnLines<AUXCAPSA>(auxGetNumDevs, auxGetDevCapsA));
  EXPECT_EQ(AsSet(media.Mixer()), OwnLines<MIXERCAPSA>(mixerGetNumDevs, mixerGetDevCapsA));
  // No list holds a line twice, and gathering again adds nothing.
  for (const TStringList* l : {&media.WAVEOut(), &media.WAVEIn(), &media.MIDIOut(), &media.MIDIIn(), &media.AUX(),
                               &media.Mixer()})
    EXPECT_EQ(AsSet(*l).size(), static_cast<size_t>(l->Count()));
  // Only three of the six list counts are summed. An unchanged sum after the second GetInfo shows
  // that gathering replaces these lists instead of appending to them.
  const int before = media.WAVEOut().Count() + media.Mixer().Count() + media.MIDIOut().Count();
  media.GetInfo();
  EXPECT_EQ(media.WAVEOut().Count() + media.Mixer().Count() + media.MIDIOut().Count(), before);
}

// The walk's time is printed, not checked. The zero node and device counts expected here hold only
// where no USB host controller is found.
TEST(USBWin, NoHostControllerGivesAnEmptyTree) {
  TUSB usb;
  const DWORD start = GetTickCount();
  usb.GetInfo();
  const DWORD elapsed = GetTickCount() - start;
  std::printf("USB walk without a host controller: %lu ms\n", static_cast<unsigned long>(elapsed));
  EXPECT_EQ(usb.GetNodeCount(), 0);
  EXPECT_EQ(usb.ConnectedDevices(), 0);
  // GetNode on an empty tree must overwrite the node it is given. The preset Product "stale" shows
  // the node comes back with an empty product and the usbError class instead of staying as it was.
  TUSBNode node;
  node.Product = "stale";
  usb.GetNode(0, node);
  EXPECT_EQ(node.USBClass, usbError);
  EXPECT_EQ(node.Product, "");

  // The aggregate writes the three elements; the USB element holds the two counts only.
  THXL hxl((1u << iaUSB) | (1u << iaAPM) | (1u << iaMedia));
  hxl.RefreshData();
  TStringList report;
  hxl.Report(report);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  const pugi::xml_node root = doc.document_element();
  const pugi::xml_node usbElement = root.child("USB");
  ASSERT_TRUE(usbElement);
  // With no devices the USB element has no section child, and its Count data reads "0".
  EXPECT_FALSE(usbElement.child("section"));
  EXPECT_STREQ(usbElement.find_child_by_attribute("data", "name", "Count").text().get(), "0");
  EXPECT_TRUE(root.child("APM"));
  EXPECT_TRUE(root.child("Media"));
  // Report order: APM before Media, USB last of the three.
  std::vector<std::string> order;
  // Only these three element names are collected, so other elements in the report do not affect
  // the order check.
  for (pugi::xml_node n : root.children())
    if (std::string(n.name()) == "APM" || std::string(n.name()) == "Media" || std::string(n.name()) == "USB")
      order.push_back(n.name());
  EXPECT_EQ(order, (std::vector<std::string>{"APM", "Media", "USB"}));
}

namespace {

// Registry path under HKEY_LOCAL_MACHINE for the fixture's own enumerator. Clean deletes the whole
// tree before and after each test, so devices left by an earlier run are removed.
const char kMediaEnum[] = "SYSTEM\\CurrentControlSet\\Enum\\HXLMEDIA";
// Every fixture device names this class GUID, and SetUp also writes Class "MEDIA" under the class
// key named by it.
const char kMediaGuid[] = "{4D36E96C-E325-11CE-BFC1-08002BE10318}";

// Media device nodes under an enumerator of the test's own; run only by tests/wine/media.sh.
class MediaFixture : public ::testing::Test {
 protected:
  // The four devices cover three cases: one with a friendly name and a location, one with only a
  // description and a location, and two with neither a friendly name nor a location.
  void SetUp() override {
    if (!std::getenv("HXL_MEDIA_FIXTURES")) GTEST_SKIP() << "writes the registry: run by tests/wine/media.sh";
    Clean();
    SetText(std::string("SYSTEM\\CurrentControlSet\\Control\\Class\\") + kMediaGuid, "Class", "MEDIA");
    Device("GAMEPORT\\1", "", "Standard Game Port", "");
    Device("AUDIO\\1", "HXL Sound Blaster 16", "Sound device", "PCI bus 0, device 9, function 0");
    Device("AUDIO\\2", "", "HXL second audio device", "PCI bus 0, device 10, function 0");
    Device("LEGACY\\1", "", "HXL legacy audio drivers", "");
  }
  // Cleans only when the variable is set, matching SetUp, since a skipped test wrote no keys.
  void TearDown() override {
    if (std::getenv("HXL_MEDIA_FIXTURES")) Clean();
  }
  static void Clean() { DeleteRegistryTree(HKEY_LOCAL_MACHINE, kMediaEnum); }
  // Every device key gets ClassGUID and DeviceDesc. FriendlyName and LocationInformation are
  // written only for non-empty arguments, so an empty argument leaves the value absent, not empty.
  // A Control subkey is created under each device.
  static void Device(const char* path, const char* friendly, const char* desc, const char* location) {
    const std::string key = std::string(kMediaEnum) + "\\" + path;
    SetText(key, "ClassGUID", kMediaGuid);
    if (*friendly) SetText(key, "FriendlyName", friendly);
    SetText(key, "DeviceDesc", desc);
    if (*location) SetText(key, "LocationInformation", location);
    hxltest::CreateKey(key + "\\Control");
  }
};

// Linear search for an exact match that returns -1 when the name is absent, which the ASSERT_GE
// checks below reject.
int IndexOf(const TStringList& list, const std::string& name) {
  for (int i = 0; i < list.Count(); ++i)
    if (list[i] == name) return i;
  return -1;
}

}  // namespace

// No GetInfo precedes Devices(), so the test expects the list from the object as constructed. The
// first audio device is found by its FriendlyName and the others by DeviceDesc.
TEST_F(MediaFixture, GamePortAndSoundCardAmongTheMediaDevices) {
  TMedia media;
  const TStringList& devices = media.Devices();
  const int game = IndexOf(devices, "Standard Game Port");
  const int sound = IndexOf(devices, "HXL Sound Blaster 16");
  ASSERT_GE(game, 0);
  ASSERT_GE(sound, 0);
  EXPECT_GE(IndexOf(devices, "HXL second audio device"), 0);
  EXPECT_GE(IndexOf(devices, "HXL legacy audio drivers"), 0);
  EXPECT_EQ(media.GamePortIndex(), game);
  EXPECT_EQ(media.SoundCardIndex(), sound);  // the first device with a location

  TStringList report;
  // The Devices section's Count must equal the whole device list's length, which includes any
  // media devices the system has besides the four fixtures.
  media.Report(report, false);
  pugi::xml_document doc;
  hxltest::ExpectWellFormed(report, doc);
  const pugi::xml_node section =
      doc.document_element().child("Media").find_child_by_attribute("section", "name", "Devices");
  EXPECT_EQ(std::string(section.find_child_by_attribute("data", "name", "Count").text().get()),
            std::to_string(devices.Count()));
}
