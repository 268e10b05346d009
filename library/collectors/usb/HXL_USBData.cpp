#include "HXL_USBData.h"

#include <iterator>
#include <vector>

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

void DataText(TStringList& report, const char* name, const std::string& value) {
  report.Add(Format("<data name=\"%s\" type=\"string\">%s</data>", name, ReportText(value)));
}
void DataNumber(TStringList& report, const char* name, long long value) {
  report.Add(Format("<data name=\"%s\" type=\"integer\">%d</data>", name, value));
}
void OpenSection(TStringList& report, const std::string& title) {
  report.Add(Format("<section name=\"%s\">", ReportText(title)));
}

void WriteNames(const TUSBNode& n, TStringList& report) {
  DataText(report, "ConnectionName", n.Name);
  DataText(report, "DriveKeyName", n.Key);
}

void WriteDevice(const TUSBNode& n, TStringList& report) {
  WriteNames(n, report);
  DataText(report, "Classname", USBClassName(n.USBClass));
  DataText(report, "Manufacturer", n.Manufacturer);
  DataText(report, "Serial", n.Serial);
  report.Add(Format("<data name=\"Power Consumption\" type=\"integer\" unit=\"mA\">%d</data>", n.Power));
  // The release is binary-coded decimal: 0110h is 1.10, 0200h 2.0.
  DataText(report, "Specification", Format("%x.%x", n.USBMajor, n.USBMinor));
  DataNumber(report, "VendorID", n.VendorID);
  DataNumber(report, "ProductID", n.ProductID);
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
  report.Add("<USB classname=\"TUSB\">");
  DataNumber(report, "Count", static_cast<long long>(nodes.size()));
  DataNumber(report, "ConnectedDevices", CountConnectedDevices(nodes));
  // Sections still open: host controllers, root hubs and external hubs, innermost last. Before a
  // node is written every section that is not its parent's is closed.
  std::vector<int32_t> open;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TUSBNode& n = nodes[i];
    while (!open.empty() && open.back() != n.ParentIndex) {
      report.Add("</section>");
      open.pop_back();
    }
    const bool connected = n.ConnectionStatus == static_cast<int32_t>(kDeviceConnected);
    if (n.USBClass == usbHostController) {
      OpenSection(report, Format("%s %d", "Host Controller", n.Port));
      WriteNames(n, report);
      open.push_back(static_cast<int32_t>(i));
    } else if (n.USBClass == usbRootHub) {
      OpenSection(report, Format("%s on HC %d", "Root Hub", n.Port));
      WriteNames(n, report);
      open.push_back(static_cast<int32_t>(i));
    } else if (connected && n.USBClass == usbExternalHub) {
      OpenSection(report, Format("Port[%d]: %s", n.Port, "External Hub"));
      WriteNames(n, report);
      open.push_back(static_cast<int32_t>(i));
    } else if (connected) {
      OpenSection(report, Format("Port[%d]: %s", n.Port, n.Product));
      WriteDevice(n, report);
      report.Add("</section>");
    } else {
      OpenSection(report, Format("Port[%d]: %s", n.Port, ConnectionStatusText(n.ConnectionStatus)));
      report.Add("</section>");
    }
  }
  for (size_t k = 0; k < open.size(); ++k) report.Add("</section>");
  report.Add("</USB>");
}

}  // namespace hxl
