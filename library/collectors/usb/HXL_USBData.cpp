#include "HXL_USBData.h"

#include <iterator>
#include <utility>
#include <vector>

#include "HXL_ReportWriter.h"

namespace hxl {

namespace {

const char* const kUnknownText = "<unknown>";

const char* const kNodeTypeNames[] = {
    "Reserved", "Audio",           "Communications", "Human interface", "Monitor",
    "Physical interface", "Image", "Printer",        "Storage",         "Root Hub",
    "Vendor Specific", "External Hub", "Host Controller", "<error>",    "<unknown>",
};

// The hub driver's connection states; the last three come with the later driver versions.
const char* const kConnectionStatusTexts[] = {
    "No device connected",
    "Device connected",
    "Device FAILED enumeration",
    "Device general FAILURE",
    "Device caused overcurrent",
    "Not enough power for device",
    "Not enough bandwidth for device",
    "Hub nested too deeply",
    "Device in legacy hub",
};

void WriteNames(const TUSBNode& n, TReportWriter& w) {
  w.Text("ConnectionName", n.Name);
  w.Text("DriveKeyName", n.Key);
}

void WriteDevice(const TUSBNode& n, TReportWriter& w) {
  WriteNames(n, w);
  w.Text("Classname", USBClassName(n.USBClass));
  w.Text("Manufacturer", n.Manufacturer);
  w.Text("Serial", n.Serial);
  w.Integer("Power Consumption", n.Power, Unit("mA"));
  // The release is binary-coded decimal: 0110h is 1.10, 0200h 2.0.
  w.Text("Specification", Format("%x.%x", n.USBMajor, n.USBMinor));
  w.Integer("VendorID", n.VendorID);
  w.Integer("ProductID", n.ProductID);
}

}  // namespace

std::string USBClassName(uint8_t nodeType) {
  return nodeType < std::size(kNodeTypeNames) ? kNodeTypeNames[nodeType] : kUnknownText;
}

std::string ConnectionStatusText(int32_t status) {
  return status >= 0 && static_cast<size_t>(status) < std::size(kConnectionStatusTexts) ? kConnectionStatusTexts[status]
                                                                                        : kUnknownText;
}

uint8_t CountConnectedDevices(const TUSBNodes& nodes) {
  unsigned count = 0;
  for (const TUSBNode& n : nodes)
    if (n.ConnectionStatus == static_cast<int32_t>(kDeviceConnected) &&
        (n.USBClass < usbRootHub || n.USBClass == usbVendorSpecific))
      ++count;
  return static_cast<uint8_t>(count > 255 ? 255 : count);
}

void WriteUSBLines(const TUSBNodes& nodes, TStringList& report) {
  TReportWriter w(report);
  auto usb = w.Element("USB", "TUSB");
  w.Integer("Count", static_cast<int64_t>(nodes.size()));
  w.Integer("ConnectedDevices", CountConnectedDevices(nodes));
  // Sections still open: host controllers, root hubs and external hubs, innermost last, with the
  // node each belongs to. Before a node is written every section that is not its parent's is closed.
  std::vector<std::pair<int32_t, TReportWriter::TScope>> open;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TUSBNode& n = nodes[i];
    while (!open.empty() && open.back().first != n.ParentIndex) open.pop_back();
    const bool connected = n.ConnectionStatus == static_cast<int32_t>(kDeviceConnected);
    const int32_t index = static_cast<int32_t>(i);
    if (n.USBClass == usbHostController) {
      open.emplace_back(index, w.Section(Format("%s %d", "Host Controller", n.Port)));
      WriteNames(n, w);
    } else if (n.USBClass == usbRootHub) {
      open.emplace_back(index, w.Section(Format("%s on HC %d", "Root Hub", n.Port)));
      WriteNames(n, w);
    } else if (connected && n.USBClass == usbExternalHub) {
      open.emplace_back(index, w.Section(Format("Port[%d]: %s", n.Port, "External Hub")));
      WriteNames(n, w);
    } else if (connected) {
      auto port = w.Section(Format("Port[%d]: %s", n.Port, n.Product));
      WriteDevice(n, w);
    } else {
      auto port = w.Section(Format("Port[%d]: %s", n.Port, ConnectionStatusText(n.ConnectionStatus)));
    }
  }
  while (!open.empty()) open.pop_back();
}

}  // namespace hxl
