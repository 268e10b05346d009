#include "HXL_SoftwareData.h"

#include <algorithm>
#include <cctype>

#include "HXL_ReportWriter.h"
#include "Qorvex_Routines.h"

namespace hxl {

void TSoftwareData::Clear() {
  Products.Clear();
  Versions.Clear();
  UninstallStrings.Clear();
}

void TSoftwareData::AddProgram(const std::string& name, const std::string& version, const std::string& uninstall) {
  Products.Add(CutText(name, kMaxEntryText));
  Versions.Add(CutText(version, kMaxEntryText));
  UninstallStrings.Add(CutText(uninstall, kMaxEntryText));
}

void TPrintersData::Clear() {
  Names.Clear();
  Ports.Clear();
  DefaultIndex = -1;
}

std::string CutText(const std::string& text, size_t maxChars) {
  const size_t end = std::min(text.find('\0'), maxChars);
  return end >= text.size() ? text : text.substr(0, end);
}

std::string PrinterKeyName(const std::string& deviceName) {
  std::string key = deviceName;
  std::replace(key.begin(), key.end(), '\\', ',');
  return key;
}

std::string DeviceOfProfileEntry(const std::string& entry) { return entry.substr(0, entry.find(',')); }

void SplitPorts(const std::string& portText, TStringList& ports) {
  ports.Clear();
  size_t start = 0;
  for (;;) {
    const size_t comma = portText.find(',', start);
    const std::string port = Trim(portText.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!port.empty() || ports.Count() == 0) ports.Add(port);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (ports.Count() > 1 && ports[0].empty()) {
    // A text that begins with a comma: its empty first item is no port.
    TStringList rest;
    for (int i = 1; i < ports.Count(); ++i) rest.Add(ports[i]);
    ports = rest;
  }
}

int32_t FindDefaultIndex(const TStringList& names, const std::string& defaultName) {
  if (defaultName.empty()) return -1;
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return s;
  };
  const std::string wanted = lower(defaultName);
  for (int i = 0; i < names.Count(); ++i)
    if (lower(names[i]) == wanted) return i;
  return -1;
}

void WriteSoftwareElement(const TSoftwareData& s, TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("Software", "TSoftware");
  for (int i = 0; i < s.Products.Count(); ++i) {
    const std::string uninstall = i < s.UninstallStrings.Count() ? s.UninstallStrings[i] : std::string();
    w.Text(s.Products[i], uninstall);
  }
}

void WritePrintersElement(const TPrintersData& p, TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("Printers", "TPrinters");
  w.Integer("Count", p.Names.Count());
  for (int i = 0; i < p.Names.Count(); ++i) {
    const std::string port = i < p.Ports.Count() ? p.Ports[i] : std::string();
    w.Text(i == p.DefaultIndex ? p.Names[i] + " (Default)" : p.Names[i], port);
  }
}

}  // namespace hxl
