// What the engines, software and printer collectors read from outside (registry texts and binary
// data, a SCSI device's inquiry answer, the spooler's port texts) must decode without reading
// outside the data, keep the program lists parallel and always give well-formed reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzReport.h"
#include "HXL_EnginesData.h"
#include "HXL_SoftwareData.h"

using namespace hxl;
using hxlfuzz::RequireWellFormed;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input's zero-separated texts; the whole input also serves as binary data.
  std::vector<std::string> texts;
  const std::string raw(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start <= raw.size();) {
    const size_t end = std::min(raw.find('\0', start), raw.size());
    texts.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  auto text = [&](size_t i) { return i < texts.size() ? texts[i] : std::string(); };

  // Engines: the browser version with its updates, DirectX from binary data, the device fields.
  TEnginesData engines;
  engines.IE = BrowserVersionText(text(0), text(1), size % 2 == 0);
  engines.ODBC = text(2);
  TDirectXData dx;
  dx.Version = DirectXVersionFromInstalled(data, size);
  if (!dx.Version.empty() && dx.Version.find('.') == std::string::npos) std::abort();
  dx.DirectMusic.Add(text(3));
  TASPIData aspi;
  aspi.ASPI = text(4);
  for (TStringList* l : {&aspi.Devices.Adapters, &aspi.Devices.IDs, &aspi.Devices.Vendors, &aspi.Devices.Products,
                         &aspi.Devices.Types, &aspi.Devices.Statuses, &aspi.Devices.VendorSpecific,
                         &aspi.Devices.Revisions})
    l->Add(std::string());
  SetInquiryFields(data, size, aspi.Devices);
  if (aspi.Devices.Vendors[0].size() > 8 || aspi.Devices.Products[0].size() > 16 ||
      aspi.Devices.Revisions[0].size() > 4 || aspi.Devices.VendorSpecific[0].size() > 20)
    std::abort();
  TStringList lines;
  WriteEnginesElement(engines, lines);
  WriteDirectXElement(dx, lines);
  WriteASPI32Element(aspi, lines);

  // Software and printers.
  TSoftwareData software;
  software.AddProgram(text(0), text(5), raw);
  software.AddProgram(text(6), std::string(), text(7));
  if (software.Products.Count() != software.UninstallStrings.Count() ||
      software.Versions.Count() != software.Products.Count() || software.UninstallStrings[0].size() > kMaxEntryText)
    std::abort();
  WriteSoftwareElement(software, lines);
  TPrintersData printers;
  TStringList ports;
  SplitPorts(text(8), ports);
  if (ports.Count() < 1) std::abort();
  for (const std::string& port : ports) {
    printers.Names.Add(PrinterKeyName(text(9)));
    printers.Ports.Add(port);
  }
  printers.DefaultIndex = FindDefaultIndex(printers.Names, DeviceOfProfileEntry(text(10)));
  if (printers.DefaultIndex >= printers.Names.Count()) std::abort();
  WritePrintersElement(printers, lines);
  RequireWellFormed(lines);
  return 0;
}
