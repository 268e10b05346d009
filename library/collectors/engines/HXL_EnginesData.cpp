#include "HXL_EnginesData.h"

#include <algorithm>
#include <cctype>

#include "HXL_OSText.h"
#include "HXL_ReportWriter.h"

namespace hxl {

void TASPIDevices::Clear() {
  for (TStringList* l : {&Adapters, &IDs, &Vendors, &Products, &Types, &Statuses, &VendorSpecific, &Revisions})
    l->Clear();
}

std::string BrowserVersionText(const std::string& version, const std::string& minorVersion, bool hasMinorVersion) {
  if (!hasMinorVersion) return version;
  std::string text = minorVersion;
  std::replace(text.begin(), text.end(), ';', ',');
  TStringList items, kept;
  SplitCommaText(text, items);
  for (const std::string& item : items)
    if (!Trim(item).empty()) kept.Add(item);
  return Format("%s (%s)", version, CommaText(kept));
}

std::string DirectXVersionFromInstalled(const unsigned char* data, size_t size) {
  if (!data || size < 4) return std::string();
  auto bigEndian = [data](size_t at) {
    return static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
           static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3];
  };
  auto littleEndian = [data](size_t at) {
    return static_cast<uint32_t>(data[at + 3]) << 24 | static_cast<uint32_t>(data[at + 2]) << 16 |
           static_cast<uint32_t>(data[at + 1]) << 8 | data[at];
  };
  // Version numbers are small: the byte order that makes the major number the smaller one is
  // the order the writer used (DirectX 5 and later, and Wine, write 00 00 00 09 00 00 00 00;
  // DirectX 3 on NT 4.0 writes the four bytes 03 00 00 00).
  const bool little = littleEndian(0) < bigEndian(0);
  auto number = [&](size_t at) { return little ? littleEndian(at) : bigEndian(at); };
  return Format("%d.%d", number(0), size >= 8 ? number(4) : 0u);
}

bool NamesNetSystemLibrary(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return lower.find("system.dll") != std::string::npos;
}

std::string InquiryText(const unsigned char* data, size_t size, size_t offset, size_t length) {
  std::string text;
  if (!data) return text;
  for (size_t i = offset; i < offset + length && i < size && data[i] != 0; ++i) text += static_cast<char>(data[i]);
  return text;
}

void SetInquiryFields(const unsigned char* data, size_t size, TASPIDevices& devices) {
  const int last = devices.Count() - 1;
  if (last < 0) return;
  devices.Vendors[last] = InquiryText(data, size, 8, 8);
  devices.Products[last] = InquiryText(data, size, 16, 16);
  devices.Revisions[last] = InquiryText(data, size, 32, 4);
  devices.VendorSpecific[last] = InquiryText(data, size, 36, 20);
}

void WriteEnginesElement(const TEnginesData& e, TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("Engines", "TEngines");
  const struct {
    const char* name;
    const std::string& value;
  } kItems[] = {
      {"ODBC", e.ODBC}, {"BDE", e.BDE},       {"DAO", e.DAO}, {"ADO", e.ADO}, {"OpenGL", e.OpenGL},
      {"Internet Explorer", e.IE}, {"Microsoft .NET Framework", e.NET},
  };
  // Version texts come from files and the registry: written so that no value can break the markup.
  for (const auto& item : kItems)
    if (!item.value.empty())
      w.Text(item.name, item.value);
}

void WriteDirectXElement(const TDirectXData& dx, TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("DirectX", "TDirectX");
  if (!dx.Version.empty()) {
    w.Text("Version", dx.Version);
    const struct {
      const char* name;
      const TStringList& list;
    } kSections[] = {{"Direct3D", dx.Direct3D}, {"DirectPlay", dx.DirectPlay}, {"DirectMusic", dx.DirectMusic}};
    for (const auto& s : kSections) {
      auto section = w.Section(s.name);
      w.List("Count", s.list, "Device");
    }
  }
}

void WriteASPI32Element(const TASPIData& aspi, TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("ASPI32", "TASPI32");
  if (!aspi.ASPI.empty()) {
    w.Text("Version", aspi.ASPI);
    const TASPIDevices& d = aspi.Devices;
    for (int i = 0; i < d.Count(); ++i) {
      auto section = w.Section(Format("Device_%d", i));
      // The lists are parallel; a line missing from one of them reads as empty.
      auto line = [i](const TStringList& l) { return i < l.Count() ? l[i] : std::string(); };
      const struct {
        const char* name;
        const TStringList& list;
      } kFields[] = {{"Vendor", d.Vendors}, {"Product", d.Products}, {"Revision", d.Revisions},
                     {"Adapter", d.Adapters}, {"ID", d.IDs},           {"Type", d.Types},
                     {"Status", d.Statuses}};
      for (const auto& f : kFields) w.Text(f.name, line(f.list));
    }
  }
}

}  // namespace hxl
