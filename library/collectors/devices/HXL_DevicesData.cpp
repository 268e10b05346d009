/*
 * Pure helpers behind the device collector: the class-name table and its prefix lookup, parsers
 * for location texts and PCI hardware identifiers, conversion of decoded resources into flat list
 * items, and the two report writers. WriteDevicesLines groups devices under their class title,
 * each with an optional Resources section; WriteDeviceResourcesLines groups list items by resource
 * text. Both build text sort keys, stable-sort them case-insensitively and open a new section
 * whenever the grouping text changes.
 */
#include "HXL_DevicesData.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "HXL_ReportWriter.h"
#include "Qorvex_Routines.h"
#include "Qorvex_StrUtils.h"

namespace hxl {

// Matched by prefix in table order, so an entry that is a prefix of another must come after it:
// "Tape" follows "TapeDrive" and "TapeController", which would otherwise map to it. Index 24,
// "Unknown", equals kUnknownDeviceClass and TDevice's default.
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
  // Walks back over the trailing digits: "device 31" gives 31 and " function" gives -1. More than
  // nine digits also give -1, which keeps the std::stol result inside int32_t.
  const std::string t = Trim(part);
  size_t b = t.size();
  while (b > 0 && t[b - 1] >= '0' && t[b - 1] <= '9') --b;
  if (b == t.size() || t.size() - b > 9) return -1;
  return static_cast<int32_t>(std::stol(t.substr(b)));
}

// `digits` hexadecimal characters after `tag`, or 0 when they are missing or not hexadecimal.
uint32_t HexAfter(const std::string& text, const char* tag, size_t digits) {
  // Only the first occurrence of tag counts; too few characters left, or any non-hexadecimal one,
  // gives 0, so "REV_0G" yields 0 rather than a partial value.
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

// Keeps the first 255 characters, the limit TResourceListItem states for its strings.
std::string Cut255(const std::string& text) { return text.size() > 255 ? text.substr(0, 255) : text; }

std::string GroupTitle(const TDevice& d) { return IsBlank(d.ClassDesc) ? d.ClassName : d.ClassDesc; }

void WriteResourcesSection(TReportWriter& w, const TDeviceResources& resources) {
  auto section = w.Section("Resources");
  for (const TDeviceResource& r : resources.Resources) {
    const std::string type = GetResourceTypeStr(r.Type);
    switch (r.Type) {
      case rtPort:
      // Ports and memory show first and last address, Start + Length - 1: Start 0x3F8 with Length
      // 8 prints "03f8 - 03ff". Types other than these four write no line.
      case rtMemory: w.Text(type, Format("%4.4x - %4.4x", r.Start, r.Start + r.Length - 1)); break;
      case rtInterrupt: w.Text(type, Format("%2.2d", r.Vector)); break;
      case rtDma: w.Text(type, Format("%2.2d", r.Channel)); break;
      default: break;
    }
  }
}

void WriteDeviceSection(TReportWriter& w, const TDevice& d, const TDeviceResources* resources) {
  auto section = w.Section(d.Name);
  // The ClassName line carries the class description, not d.ClassName.
  w.MultiLineText("ClassName", d.ClassDesc);
  w.MultiLineText("ClassGUID", d.GUID);
  w.MultiLineText("Manufacturer", d.Manufacturer);
  w.MultiLineText("Location", d.Location);
  w.MultiLineText("HardwareID", d.HardwareID);
  w.Integer("VendorID", d.VendorID);
  w.Integer("DeviceID", d.DeviceID);
  w.Integer("SubSystemID", d.SubSysID);
  w.Integer("Revision", d.Revision);
  w.MultiLineText("RegistryInfo", d.Driver);
  w.MultiLineText("DriverDate", d.DriverDate);
  w.MultiLineText("DriverVersion", d.DriverVersion);
  w.MultiLineText("DriverProvider", d.DriverProvider);
  w.MultiLineText("ServiceName", d.ServiceName);
  w.MultiLineText("ServiceGroup", d.ServiceGroup);
  // A null resources pointer writes the section with no entries.
  if (!IsBlank(d.ResourceKey)) WriteResourcesSection(w, resources ? *resources : TDeviceResources());
}

}  // namespace

uint8_t GetDeviceClassIndex(const std::string& className) {
  const std::string name = UpperCase(className);
  for (int i = 0; i < kDeviceClassCount; ++i)
    if (name.rfind(UpperCase(DeviceClassNames[i]), 0) == 0) return static_cast<uint8_t>(i);
  return kUnknownDeviceClass;
}

void ParseLocation(const std::string& location, TDevice& device) {
  // All three start at -1 and are always stored, so numbers from an earlier parse never survive.
  // Only the first two commas split the text; everything after the second is the function part.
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
        // Memory uses eight hex digits and ports four; descriptors of any other type hit continue
        // and add no item.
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
  TReportWriter w(report);
  auto element = w.Element("Devices", "TDevices");
  w.Integer("Count", devices.size());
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
    // The index is compared as text, so within one title index 10 sorts before 2 ("PORTS=10"
    // precedes "PORTS=2"); the '=' also orders "NET=3" before "NETWORK=1", since '=' precedes 'W'.
    entries.push_back({Format("%s=%d", title, i), title, i});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return CompareTextNoCase(a.key, b.key) < 0; });
  std::optional<TReportWriter::TScope> group;
  std::string current;
  for (const Entry& e : entries) {
    if (!group || CompareTextNoCase(e.title, current) != 0) {
      // reset destroys the previous group's scope before the next one is emplaced, so one group is
      // open at a time.
      group.reset();
      group.emplace(w.Section(GroupTitle(devices[e.index])));
      current = e.title;
    }
    // A device past the end of resources gets a null pointer and so an empty Resources section.
    WriteDeviceSection(w, devices[e.index], e.index < resources.size() ? &resources[e.index] : nullptr);
  }
}

void WriteDeviceResourcesLines(const TResourceList& list, TStringList& report) {
  if (list.empty()) return;
  TReportWriter w(report);
  auto element = w.Element("DeviceResources", "TDevices");
  w.Integer("Count", list.size());
  // Sections by resource text in text order; within one, the device lines in text order. The
  // order is that of the lines as written, with the device names escaped and compared up to the
  // quote that closes them.
  auto key = [](const TResourceListItem& item) {
    return item.Resource + '"' + XMLEncode(item.DeviceName) + '"' + GetShareDispositionStr(item.ShareDisposition);
  };
  // items point into list, which must not change while they are used.
  std::vector<std::pair<std::string, const TResourceListItem*>> items;
  items.reserve(list.size());
  for (const TResourceListItem& item : list) items.emplace_back(key(item), &item);
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return CompareTextNoCase(a.first, b.first) < 0; });
  std::optional<TReportWriter::TScope> section;
  std::string current;
  for (const auto& entry : items) {
    const TResourceListItem& item = *entry.second;
    // Items with equal resource text are adjacent after the sort, so each resource gets one
    // section.
    if (!section || CompareTextNoCase(item.Resource, current) != 0) {
      section.reset();
      section.emplace(w.Section(item.Resource));
      current = item.Resource;
    }
    w.Text(item.DeviceName, GetShareDispositionStr(item.ShareDisposition));
  }
}

}  // namespace hxl
