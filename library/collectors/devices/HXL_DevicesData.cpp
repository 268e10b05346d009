#include "HXL_DevicesData.h"

#include <algorithm>
#include <utility>

#include "Qorvex_Routines.h"
#include "Qorvex_StrUtils.h"

namespace hxl {

const char* const DeviceClassNames[kDeviceClassCount] = {
    "Battery",   "Computer",      "DiskDrive",      "Display",  "CDROM",       "fdc",          "FloppyDisk",
    "GPS",       "HID",           "hdc",            "1394",     "Image",       "Infrared",     "Keyboard",
    "MediumChanger", "MTD",       "Mouse",          "Modem",    "Monitor",     "MultiFunction", "MultiPortSerial",
    "Net",       "LegacyDriver",  "NtApm",          "Unknown",  "PCMCIA",      "Ports",        "Printer",
    "SCSIAdapter", "SmartCardReader", "MEDIA",      "Volume",   "System",      "TapeDrive",    "TapeController",
    "Tape",      "USB",           "Processor"};

namespace {

int CompareTextNoCase(const std::string& a, const std::string& b) {
  const std::string ua = UpperCase(a), ub = UpperCase(b);
  return ua.compare(ub);
}

// The decimal number at the end of `part` after trimming, or -1.
int32_t TrailingNumber(const std::string& part) {
  const std::string t = Trim(part);
  size_t b = t.size();
  while (b > 0 && t[b - 1] >= '0' && t[b - 1] <= '9') --b;
  if (b == t.size() || t.size() - b > 9) return -1;
  return static_cast<int32_t>(std::stol(t.substr(b)));
}

// `digits` hexadecimal characters after `tag`, or 0 when they are missing or not hexadecimal.
uint32_t HexAfter(const std::string& text, const char* tag, size_t digits) {
  const size_t p = text.find(tag);
  if (p == std::string::npos) return 0;
  const size_t start = p + std::char_traits<char>::length(tag);
  if (start + digits > text.size()) return 0;
  uint32_t v = 0;
  for (size_t i = start; i < start + digits; ++i) {
    const char c = text[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else return 0;
    v = v << 4 | d;
  }
  return v;
}

std::string Cut255(const std::string& text) { return text.size() > 255 ? text.substr(0, 255) : text; }

std::string GroupTitle(const TDevice& d) { return IsBlank(d.ClassDesc) ? d.ClassName : d.ClassDesc; }

void WriteResourcesSection(const TDeviceResources& resources, TStringList& report) {
  report.Add("<section name=\"Resources\">");
  for (const TDeviceResource& r : resources.Resources) {
    switch (r.Type) {
      case rtPort:
      case rtMemory:
        report.Add(Format("<data name=\"%s\" type=\"string\">%4.4x - %4.4x</data>", GetResourceTypeStr(r.Type),
                          r.Start, r.Start + r.Length - 1));
        break;
      case rtInterrupt:
        report.Add(Format("<data name=\"%s\" type=\"string\">%2.2d</data>", GetResourceTypeStr(r.Type), r.Vector));
        break;
      case rtDma:
        report.Add(Format("<data name=\"%s\" type=\"string\">%2.2d</data>", GetResourceTypeStr(r.Type), r.Channel));
        break;
      default:
        break;
    }
  }
  report.Add("</section>");
}

void WriteDeviceSection(const TDevice& d, const TDeviceResources* resources, TStringList& report) {
  report.Add(Format("<section name=\"%s\">", XMLEncode(d.Name)));
  auto text = [&report](const char* name, const std::string& value) {
    report.Add(Format("<data name=\"%s\" type=\"string\">%s</data>", name, XMLEncode(value)));
  };
  auto number = [&report](const char* name, uint32_t value) {
    report.Add(Format("<data name=\"%s\" type=\"integer\">%d</data>", name, value));
  };
  text("ClassName", d.ClassDesc);
  text("ClassGUID", d.GUID);
  text("Manufacturer", d.Manufacturer);
  text("Location", d.Location);
  text("HardwareID", d.HardwareID);
  number("VendorID", d.VendorID);
  number("DeviceID", d.DeviceID);
  number("SubSystemID", d.SubSysID);
  number("Revision", d.Revision);
  text("RegistryInfo", d.Driver);
  text("DriverDate", d.DriverDate);
  text("DriverVersion", d.DriverVersion);
  text("DriverProvider", d.DriverProvider);
  text("ServiceName", d.ServiceName);
  text("ServiceGroup", d.ServiceGroup);
  if (!IsBlank(d.ResourceKey)) WriteResourcesSection(resources ? *resources : TDeviceResources(), report);
  report.Add("</section>");
}

}  // namespace

uint8_t GetDeviceClassIndex(const std::string& className) {
  const std::string name = UpperCase(className);
  for (int i = 0; i < kDeviceClassCount; ++i)
    if (name.rfind(UpperCase(DeviceClassNames[i]), 0) == 0) return static_cast<uint8_t>(i);
  return kUnknownDeviceClass;
}

void ParseLocation(const std::string& location, TDevice& device) {
  int32_t bus = -1, dev = -1, fn = -1;
  const size_t first = location.find(',');
  if (first != std::string::npos) {
    bus = TrailingNumber(location.substr(0, first));
    const std::string rest = location.substr(first + 1);
    const size_t second = rest.find(',');
    if (second != std::string::npos) {
      dev = TrailingNumber(rest.substr(0, second));
      fn = TrailingNumber(rest.substr(second + 1));
    }
  }
  device.BusNumber = bus;
  device.DeviceNumber = dev;
  device.FunctionNumber = fn;
}

void ParsePCIHardwareID(const std::string& hardwareID, TDevice& device) {
  if (hardwareID.find("PCI\\VEN") == std::string::npos) return;
  device.VendorID = HexAfter(hardwareID, "VEN_", 4);
  device.DeviceID = HexAfter(hardwareID, "DEV_", 4);
  device.SubSysID = HexAfter(hardwareID, "SUBSYS_", 8);
  device.Revision = HexAfter(hardwareID, "REV_", 2);
}

std::string DeviceDisplayName(const std::string& friendlyName, const std::string& description) {
  return IsBlank(friendlyName) ? description : friendlyName;
}

void AppendResourceListItems(const TDevice& device, const TDeviceResources& resources, TResourceList& list) {
  for (const TDeviceResource& r : resources.Resources) {
    TResourceListItem item;
    switch (r.Type) {
      case rtPort:
        item.Resource = Format("%s %4.4x - %4.4x", "Port", r.Start, r.Start + r.Length - 1);
        break;
      case rtMemory:
        item.Resource = Format("%s %8.8x - %8.8x", "Memory", r.Start, r.Start + r.Length - 1);
        break;
      case rtInterrupt:
        item.Resource = Format("%s %2.2d", "IRQ", r.Vector);
        break;
      case rtDma:
        item.Resource = Format("%s %2.2d", "DMA", r.Channel);
        break;
      default:
        continue;
    }
    item.Resource = Cut255(item.Resource);
    item.ShareDisposition = r.ShareDisposition;
    item.DeviceName = Cut255(device.Name);
    item.DeviceClass = device.DeviceClass;
    list.push_back(std::move(item));
  }
}

void SortDevicesByClass(std::vector<TDevice>& devices) {
  std::stable_sort(devices.begin(), devices.end(), [](const TDevice& a, const TDevice& b) {
    return CompareTextNoCase(a.ClassName, b.ClassName) < 0;
  });
}

void WriteDevicesLines(const std::vector<TDevice>& devices, const std::vector<TDeviceResources>& resources,
                       TStringList& report) {
  report.Add("<Devices classname=\"TDevices\">");
  report.Add(Format("<data name=\"Count\" type=\"integer\">%d</data>", devices.size()));
  // Groups by title; within a group the devices follow the text order of their index numbers.
  struct Entry {
    std::string key;    // "TITLE=index", the sort key
    std::string title;  // upper-cased title
    size_t index;
  };
  std::vector<Entry> entries;
  entries.reserve(devices.size());
  for (size_t i = 0; i < devices.size(); ++i) {
    const std::string title = UpperCase(GroupTitle(devices[i]));
    entries.push_back({Format("%s=%d", title, i), title, i});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return CompareTextNoCase(a.key, b.key) < 0; });
  bool open = false;
  std::string current;
  for (const Entry& e : entries) {
    if (!open || CompareTextNoCase(e.title, current) != 0) {
      if (open) report.Add("</section>");
      report.Add(Format("<section name=\"%s\">", XMLEncode(GroupTitle(devices[e.index]))));
      current = e.title;
      open = true;
    }
    WriteDeviceSection(devices[e.index], e.index < resources.size() ? &resources[e.index] : nullptr, report);
  }
  if (open) report.Add("</section>");
  report.Add("</Devices>");
}

void WriteDeviceResourcesLines(const TResourceList& list, TStringList& report) {
  if (list.empty()) return;
  report.Add("<DeviceResources classname=\"TDevices\">");
  report.Add(Format("<data name=\"Count\" type=\"integer\">%d</data>", list.size()));
  // Sections by resource text in text order; within one, the device lines in text order.
  std::vector<std::pair<std::string, std::string>> lines;
  lines.reserve(list.size());
  for (const TResourceListItem& item : list)
    lines.emplace_back(Format("<section name=\"%s\">", item.Resource),
                       Format("<data name=\"%s\" type=\"string\">%s</data>", XMLEncode(item.DeviceName),
                              GetShareDispositionStr(item.ShareDisposition)));
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
    return CompareTextNoCase(a.first + a.second, b.first + b.second) < 0;
  });
  std::string current;
  for (const auto& line : lines) {
    if (CompareTextNoCase(line.first, current) != 0) {
      if (!current.empty()) report.Add("</section>");
      report.Add(line.first);
      current = line.first;
    }
    report.Add(line.second);
  }
  if (!current.empty()) report.Add("</section>");
  report.Add("</DeviceResources>");
}

}  // namespace hxl
