// USB descriptors come from devices: any bytes in a configuration set or string descriptor must
// parse without reading outside the answer, and the walk over them must give nodes within their
// limits and a well-formed USB element. Input: a flag byte (bit 0: a hub with a copy of the device
// behind it on port 2; bit 1: string requests fail), the port count the root hub states, the
// status of port 3, the length of the device's descriptors, then those descriptors (device
// descriptor and configuration set), then the answer to every string request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/USBRecorded.h"
#include "HXL_USBData.h"
#include "pugixml.hpp"

using namespace hxl;
using namespace hxltest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The parsers on the whole input, each bounded by it.
  TConfigurationSummary summary;
  if (ParseConfigurationSet(data, size, summary) && summary.Power > 510) std::abort();
  if (StringDescriptorText(data, size).size() > kUSBTextLimit) std::abort();
  FirstLanguageId(data, size);
  TConnectionInfo info;
  ParseConnectionInfo(data, size, info);
  if (NameFromAnswer(data, size).size() > kUSBTextLimit) std::abort();

  if (size < 4) return 0;
  const uint8_t flags = data[0], ports = data[1], status = data[2];
  const size_t split = 4 + std::min<size_t>(data[3], size - 4);
  RecordedPort device;
  device.status = 1;
  device.address = 5;
  device.driverKey = "key";
  device.descriptors.assign(data + 4, data + split);
  device.stringsFail = (flags & 2) != 0;
  // Every string the device descriptor names answers with the same bytes.
  for (size_t at : {14, 15, 16})
    if (device.descriptors.size() > at) device.strings[device.descriptors[at]].assign(data + split, data + size);

  RecordedUSB usb;
  usb.controllers["HCD0"] = {"hc", "root"};
  RecordedHub& root = usb.hubs["root"];
  root.reportedPorts = ports;
  root.ports = {device, RecordedEmptyPort(1), RecordedEmptyPort(status)};
  if (flags & 1) {
    RecordedPort hub = device;
    hub.hubName = "hub";
    root.ports[1] = hub;
    usb.hubs["hub"].ports = {device, RecordedEmptyPort(status)};
  }
  TUSBNodes nodes;
  EnumUSBTree(usb, nodes);
  if (usb.OpenHandles() != 0) std::abort();
  for (const TUSBNode& n : nodes) {
    if (n.Product.size() > kUSBTextLimit || n.Manufacturer.size() > kUSBTextLimit || n.Serial.size() > kUSBTextLimit)
      std::abort();
    if (n.Power > 510 || n.USBClass > usbUnknown) std::abort();
    if (n.ParentIndex >= static_cast<int32_t>(&n - nodes.data())) std::abort();
  }

  TStringList lines;
  lines.Add("<classes>");
  WriteUSBLines(nodes, lines);
  lines.Add("</classes>");
  const std::string xml = lines.Text();
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_latin1)) std::abort();
  const pugi::xml_node element = doc.child("classes").child("USB");
  if (element.find_child_by_attribute("data", "name", "Count").text().as_uint() != nodes.size()) std::abort();
  return 0;
}
