// The USB tree walk over recorded driver answers built from real descriptor sets, its report
// sections, and the bounds of the descriptor parsing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "HXL_USBData.h"
#include "Qorvex_USBData.h"
#include "ReportXml.h"
#include "USBRecorded.h"
#include "pugixml.hpp"

using namespace hxl;
using namespace hxltest;

namespace {

std::string DataValue(const pugi::xml_node& parent, const char* name) {
  return parent.find_child_by_attribute("data", "name", name).text().get();
}
std::vector<std::string> SectionNames(const pugi::xml_node& parent) {
  std::vector<std::string> names;
  for (pugi::xml_node s : parent.children("section")) names.push_back(s.attribute("name").value());
  return names;
}
pugi::xml_node Section(const pugi::xml_node& parent, const std::string& name) {
  return parent.find_child_by_attribute("section", "name", name.c_str());
}

int Hex(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 16)); }

pugi::xml_node ReportOf(const TUSBNodes& nodes, pugi::xml_document& doc) {
  TStringList lines;
  WriteUSBLines(nodes, lines);
  ExpectWellFormed(lines, doc);
  return doc.document_element().child("USB");
}

const TUSBNode* NodeByVendor(const TUSBNodes& nodes, uint16_t vendor) {
  for (const TUSBNode& n : nodes)
    if (n.VendorID == vendor && n.USBClass != usbExternalHub) return &n;
  return nullptr;
}

}  // namespace

TEST(USBTree, RootHubWithOneDeviceAndThreeEmptyPorts) {
  RecordedUSB usb = OneDeviceTree();
  TUSBNodes nodes;
  EnumUSBTree(usb, nodes);
  EXPECT_EQ(usb.OpenHandles(), 0);
  ASSERT_EQ(nodes.size(), 6u);
  EXPECT_EQ(nodes[0].Name, "HCD0");
  EXPECT_EQ(nodes[0].Key, "{36FC9E60-C465-11CF-8056-444553540000}\\0000");
  EXPECT_EQ(nodes[1].Name, "USB#ROOT_HUB#4&2A8E5B7&0");
  for (size_t i = 2; i < 6; ++i) {
    EXPECT_EQ(nodes[i].ParentIndex, 1);
    EXPECT_EQ(nodes[i].Level, 2);
    EXPECT_EQ(nodes[i].Port, static_cast<int32_t>(i - 1));
  }

  pugi::xml_document doc;
  const pugi::xml_node usbElement = ReportOf(nodes, doc);
  EXPECT_STREQ(usbElement.attribute("classname").value(), "TUSB");
  EXPECT_EQ(DataValue(usbElement, "Count"), "6");
  EXPECT_EQ(DataValue(usbElement, "ConnectedDevices"), "1");
  const pugi::xml_node hc = Section(usbElement, "Host Controller 0");
  EXPECT_EQ(DataValue(hc, "ConnectionName"), "HCD0");
  const pugi::xml_node root = Section(hc, "Root Hub on HC 0");
  EXPECT_EQ(DataValue(root, "ConnectionName"), "USB#ROOT_HUB#4&2A8E5B7&0");
  EXPECT_EQ(SectionNames(root), (std::vector<std::string>{"Port[1]: USB Keyboard", "Port[2]: No device connected",
                                                          "Port[3]: No device connected",
                                                          "Port[4]: No device connected"}));
  for (const char* empty : {"Port[2]: No device connected", "Port[4]: No device connected"})
    EXPECT_FALSE(Section(root, empty).first_child()) << empty;

  // The device's values against the recording's own attributes.
  const auto attrs = ReadAttributes(USBFixtureDir() + "/holtek-usb-keyboard.attrs.txt");
  const pugi::xml_node kbd = Section(root, "Port[1]: USB Keyboard");
  EXPECT_EQ(DataValue(kbd, "ConnectionName"), "");
  EXPECT_EQ(DataValue(kbd, "DriveKeyName"), "{36FC9E60-C465-11CF-8056-444553540000}\\002");
  EXPECT_EQ(DataValue(kbd, "Classname"), "Human interface");
  EXPECT_EQ(DataValue(kbd, "Manufacturer"), attrs.at("manufacturer"));  // recorded empty
  EXPECT_EQ(DataValue(kbd, "Serial"), "");  // the device has no serial-number string
  EXPECT_EQ(DataValue(kbd, "Power Consumption") + "mA", attrs.at("bMaxPower"));
  EXPECT_STREQ(kbd.find_child_by_attribute("data", "name", "Power Consumption").attribute("unit").value(), "mA");
  EXPECT_EQ(DataValue(kbd, "Specification"), attrs.at("bcdUSB"));
  EXPECT_EQ(DataValue(kbd, "VendorID"), std::to_string(Hex(attrs.at("idVendor"))));
  EXPECT_EQ(DataValue(kbd, "ProductID"), std::to_string(Hex(attrs.at("idProduct"))));
}

TEST(USBTree, ExternalHubsEncloseTheirPortsAndCloseBeforeTheNextPort) {
  RecordedUSB usb = HubTree();
  TUSBNodes nodes;
  EnumUSBTree(usb, nodes);
  EXPECT_EQ(usb.OpenHandles(), 0);
  pugi::xml_document doc;
  const pugi::xml_node usbElement = ReportOf(nodes, doc);
  EXPECT_EQ(SectionNames(usbElement), (std::vector<std::string>{"Host Controller 0", "Host Controller 2"}));
  EXPECT_EQ(DataValue(usbElement, "ConnectedDevices"), "5");  // hubs are not counted

  const pugi::xml_node root = Section(Section(usbElement, "Host Controller 2"), "Root Hub on HC 2");
  EXPECT_EQ(SectionNames(root), (std::vector<std::string>{"Port[1]: External Hub", "Port[2]: MiniPro"}));
  const pugi::xml_node hub = Section(root, "Port[1]: External Hub");
  EXPECT_EQ(DataValue(hub, "ConnectionName"), "USB#VID_0BDA&PID_5411#5&1F2&0&1");
  EXPECT_EQ(SectionNames(hub),
            (std::vector<std::string>{"Port[1]: External Hub", "Port[2]: Canon Digital Camera", "Port[3]: ",
                                      "Port[4]: Device caused overcurrent"}));
  const pugi::xml_node inner = Section(hub, "Port[1]: External Hub");
  EXPECT_EQ(SectionNames(inner), (std::vector<std::string>{"Port[1]: ", "Port[2]: No device connected"}));
  EXPECT_EQ(DataValue(Section(inner, "Port[1]: "), "VendorID"), std::to_string(0x05F3));

  const pugi::xml_node camera = Section(hub, "Port[2]: Canon Digital Camera");
  EXPECT_EQ(DataValue(camera, "Classname"), "Image");
  EXPECT_EQ(DataValue(camera, "Manufacturer"), "Canon Inc.");
  EXPECT_EQ(DataValue(camera, "Serial"), "C767F1C714174C309255F70E4A7B2EE2");
  const pugi::xml_node phone = Section(root, "Port[2]: MiniPro");
  EXPECT_EQ(DataValue(phone, "Classname"), "Vendor Specific");
  EXPECT_EQ(DataValue(phone, "Power Consumption"), "500");
  EXPECT_EQ(DataValue(phone, "Specification"), "2.0");
  const pugi::xml_node hubPort = Section(root, "Port[1]: External Hub");
  EXPECT_TRUE(hubPort);

  const TUSBNode* keyboard = NodeByVendor(nodes, 0x05F3);
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->Level, 4);  // root ports 2, first hub's ports 3, second hub's ports 4
  EXPECT_EQ(nodes[static_cast<size_t>(keyboard->ParentIndex)].USBClass, usbExternalHub);
}

TEST(USBTree, DeviceWhoseStringRequestsFailKeepsItsConfiguration) {
  RecordedUSB usb = HubTree();
  TUSBNodes nodes;
  EnumUSBTree(usb, nodes);
  const TUSBNode* it = NodeByVendor(nodes, 0x1050);
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(it->Product, "");
  EXPECT_EQ(it->Manufacturer, "");
  EXPECT_EQ(it->Serial, "");
  // The strings failed, the configuration did not: its power and interface class are reported.
  EXPECT_EQ(it->Power, 30);
  EXPECT_EQ(USBClassName(it->USBClass), "Human interface");
  EXPECT_EQ(it->ConnectionStatus, 1);
}

TEST(USBTree, HubStatingMorePortsThanItAnswersFor) {
  RecordedUSB usb = HubTree();
  usb.hubs["USB#VID_05F3&PID_0081#6&3A&0&1"].reportedPorts = 255;
  TUSBNodes nodes;
  EnumUSBTree(usb, nodes);
  EXPECT_EQ(usb.OpenHandles(), 0);
  pugi::xml_document doc;
  const pugi::xml_node root = Section(Section(ReportOf(nodes, doc), "Host Controller 2"), "Root Hub on HC 2");
  // Ports 3-255 fail and are left out; the walk goes on with the rest of the tree.
  EXPECT_EQ(SectionNames(Section(Section(root, "Port[1]: External Hub"), "Port[1]: External Hub")),
            (std::vector<std::string>{"Port[1]: ", "Port[2]: No device connected"}));
  EXPECT_EQ(SectionNames(root), (std::vector<std::string>{"Port[1]: External Hub", "Port[2]: MiniPro"}));
}

TEST(USBTree, HubsThatFailAndControllersThatAreMissing) {
  RecordedUSB usb = HubTree();
  // A hub whose device cannot be opened gets no node; a root hub that cannot be opened leaves
  // its controller alone.
  usb.hubs.erase("USB#VID_05F3&PID_0081#6&3A&0&1");
  usb.hubs.erase("USB#ROOT_HUB#4&2A8E5B7&0");
  TUSBNodes nodes;
  EnumUSBTree(usb, nodes);
  EXPECT_EQ(usb.OpenHandles(), 0);
  pugi::xml_document doc;
  const pugi::xml_node usbElement = ReportOf(nodes, doc);
  EXPECT_EQ(SectionNames(Section(usbElement, "Host Controller 0")), std::vector<std::string>{});
  const pugi::xml_node hub = Section(Section(Section(usbElement, "Host Controller 2"), "Root Hub on HC 2"),
                                     "Port[1]: External Hub");
  EXPECT_EQ(SectionNames(hub), (std::vector<std::string>{"Port[2]: Canon Digital Camera", "Port[3]: ",
                                                         "Port[4]: Device caused overcurrent"}));
}

TEST(USBTree, NoHostControllerGivesTheTwoCountsOnly) {
  RecordedUSB usb;
  TUSBNodes nodes(3);
  EnumUSBTree(usb, nodes);
  EXPECT_TRUE(nodes.empty());
  TStringList lines;
  WriteUSBLines(nodes, lines);
  EXPECT_EQ(hxltest::Lines(lines),
            "<USB classname=\"TUSB\">\n<data name=\"Count\" type=\"integer\">0</data>\n"
            "<data name=\"ConnectedDevices\" type=\"integer\">0</data>\n</USB>\n");
}

TEST(USBTree, UntrustedStringAnswers) {
  RecordedUSB usb = OneDeviceTree();
  RecordedPort& kbd = usb.hubs["USB#ROOT_HUB#4&2A8E5B7&0"].ports[0];
  kbd.strings[2] = {7, 3, 'M', 0, 'o', 0, 'u'};  // odd byte count: the half character is dropped
  kbd.strings[1] = {200, 3, 'A', 0, 'c', 0, 'm', 0, 'e', 0};  // states more than it sends
  TUSBNodes nodes;
  EnumUSBTree(usb, nodes);
  ASSERT_EQ(nodes.size(), 6u);
  EXPECT_EQ(nodes[2].Product, "Mo");
  EXPECT_EQ(nodes[2].Manufacturer, "Acme");
}

TEST(USBDescriptors, ConfigurationSetsOfRealDevices) {
  const struct {
    const char* device;
    int interfaceClass;
  } cases[] = {
      {"holtek-usb-keyboard", 3},          {"kinesis-keyboard", 3},     {"yubico-security-key-fido", 3},
      {"canon-powershot-sx200-camera", 6}, {"sony-xperia-mini-pro-mtp", 255}, {"kinesis-keyboard-hub", 9},
      {"realtek-4port-usb2-hub", 9},       {"xhci-root-hub", 9},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = ReadHexFile(USBFixtureDir() + "/" + c.device + ".descriptors.hex");
    const auto attrs = ReadAttributes(USBFixtureDir() + "/" + c.device + ".attrs.txt");
    ASSERT_GT(bytes.size(), 18u) << c.device;
    TConfigurationSummary s;
    ASSERT_TRUE(ParseConfigurationSet(bytes.data() + 18, bytes.size() - 18, s)) << c.device;
    EXPECT_EQ(s.TotalLength, bytes.size() - 18) << c.device;
    EXPECT_EQ(std::to_string(s.Power) + "mA", attrs.at("bMaxPower").substr(attrs.at("bMaxPower").find_first_not_of(' ')))
        << c.device;
    EXPECT_EQ(s.InterfaceClass, c.interfaceClass) << c.device;
  }
}

TEST(USBDescriptors, ParsingStopsAtBadLengths) {
  using Bytes = std::vector<uint8_t>;
  const Bytes config = {9, 2, 0x20, 0, 1, 1, 0, 0x80, 50};
  auto with = [&config](Bytes tail) {
    Bytes b = config;
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  const struct {
    const char* what;
    Bytes bytes;
    bool ok;
    int interfaceClass;
  } cases[] = {
      // An interface association (8 bytes) before the first interface: each descriptor by its own length.
      {"association first", with({8, 11, 0, 2, 14, 3, 0, 0, 9, 4, 0, 0, 1, 14, 1, 0, 0}), true, 14},
      {"zero length", with({0, 4, 0, 0, 1, 3, 1, 0, 0}), true, -1},
      {"length past the answer", with({12, 4, 0, 0, 1, 3, 1, 0, 0}), true, -1},
      {"length 1", with({1, 4, 0, 0, 1, 3}), true, -1},
      {"interface cut short", with({9, 4, 0, 0}), true, -1},
      {"total length shorter than the answer", Bytes{9, 2, 9, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 1, 3, 1, 0, 0}, true, -1},
      {"not a configuration", Bytes{9, 4, 0, 0, 1, 3, 1, 0, 0}, false, -1},
      {"short", Bytes{9, 2, 9, 0}, false, -1},
      {"empty", Bytes{}, false, -1},
  };
  for (const auto& c : cases) {
    TConfigurationSummary s;
    s.InterfaceClass = 77;
    EXPECT_EQ(ParseConfigurationSet(c.bytes.data(), c.bytes.size(), s), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(s.InterfaceClass, c.interfaceClass) << c.what;
      EXPECT_EQ(s.Power, 100) << c.what;
    } else {
      EXPECT_EQ(s.InterfaceClass, 77) << c.what;  // untouched
    }
  }
}

TEST(USBDescriptors, StringAndNameAnswers) {
  using Bytes = std::vector<uint8_t>;
  const struct {
    Bytes bytes;
    const char* text;
  } strings[] = {
      {StringDescriptor("USB Keyboard"), "USB Keyboard"},
      {{7, 3, 'M', 0, 'o', 0, 'u'}, "Mo"},
      {{200, 3, 'A', 0, 'b', 0}, "Ab"},
      {{8, 3, 'A', 0, 0, 0, 'B', 0}, "A"},
      {{6, 3, 0xE9, 0, 0x3A, 0x26}, "\xE9?"},
      {{6, 2, 'A', 0, 'B', 0}, ""},  // not a string descriptor
      {{1, 3}, ""},
      {{}, ""},
  };
  for (const auto& s : strings) EXPECT_EQ(StringDescriptorText(s.bytes.data(), s.bytes.size()), s.text);
  const Bytes longText = StringDescriptor(std::string(126, 'x'));
  EXPECT_EQ(StringDescriptorText(longText.data(), longText.size()).size(), 126u);

  EXPECT_EQ(FirstLanguageId(Bytes{4, 3, 0x09, 0x04}.data(), 4), 0x0409);
  EXPECT_EQ(FirstLanguageId(Bytes{2, 3, 0x09, 0x04}.data(), 4), 0);
  EXPECT_EQ(FirstLanguageId(Bytes{4, 3, 0x09}.data(), 3), 0);

  const Bytes name = {'H', 0, 'C', 0, 'D', 0, 0, 0, 'x', 0};
  EXPECT_EQ(NameFromAnswer(name.data(), name.size()), "HCD");
  EXPECT_EQ(NameFromAnswer(name.data(), 5), "HC");
}

TEST(USBDescriptors, NodeTypeTexts) {
  const struct {
    int interfaceClass;
    const char* text;
  } cases[] = {{3, "Human interface"}, {255, "Vendor Specific"}, {14, "<unknown>"}, {6, "Image"},
               {8, "Storage"},         {1, "Audio"},           {10, "<unknown>"}, {-1, "<unknown>"}};
  for (const auto& c : cases) EXPECT_EQ(USBClassName(NodeTypeOfInterfaceClass(c.interfaceClass)), c.text) << c.interfaceClass;
  EXPECT_EQ(USBClassName(usbHostController), "Host Controller");
  EXPECT_EQ(USBClassName(200), "<unknown>");
  EXPECT_EQ(ConnectionStatusText(5), "Not enough power for device");
  EXPECT_EQ(ConnectionStatusText(7), "Hub nested too deeply");
  EXPECT_EQ(ConnectionStatusText(-1), "<unknown>");
  EXPECT_EQ(ConnectionStatusText(99), "<unknown>");
}

TEST(USBTree, HubChainDeeperThanTheBusAllowsEnds) {
  // A hub that names itself as the hub on its first port: the chain is listed to the deepest
  // level a bus can have and not entered further.
  RecordedUSB usb = OneDeviceTree();
  RecordedPort loop = RecordedDevice("kinesis-keyboard-hub", 9);
  loop.hubName = "USB#LOOP";
  usb.hubs["USB#ROOT_HUB#4&2A8E5B7&0"].ports[1] = loop;
  usb.hubs["USB#LOOP"].ports = {loop, RecordedEmptyPort()};
  TUSBNodes nodes;
  EnumUSBTree(usb, nodes);
  EXPECT_EQ(usb.OpenHandles(), 0);
  int32_t deepest = 0;
  for (const TUSBNode& n : nodes) deepest = std::max(deepest, n.Level);
  EXPECT_EQ(deepest, kUSBDeepestLevel);
  pugi::xml_document doc;
  const pugi::xml_node root = Section(Section(ReportOf(nodes, doc), "Host Controller 0"), "Root Hub on HC 0");
  EXPECT_EQ(SectionNames(root), (std::vector<std::string>{"Port[1]: USB Keyboard", "Port[2]: External Hub",
                                                          "Port[3]: No device connected",
                                                          "Port[4]: No device connected"}));
}
