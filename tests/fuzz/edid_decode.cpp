// An EDID block comes from the monitor and is untrusted: any bytes, of any length, must decode
// without reading outside them into texts of printable ASCII no longer than their descriptors,
// and the Monitor element built from them must be well-formed. The same bytes as the content of
// an EDID file go through the file reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "HXL_MonitorData.h"
#include "pugixml.hpp"

using namespace hxl;

namespace {

void CheckText(const std::string& text, size_t maxSize) {
  if (text.size() > maxSize) std::abort();
  for (char c : text)
    if (c < 0x20 || c > 0x7E) std::abort();
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so that AddressSanitizer sees any read beyond the value.
  const std::vector<uint8_t> value(data, data + size);
  TMonitorRecord m;
  m.Name = "Plug and Play Monitor";
  DecodeEDID(value.empty() ? nullptr : value.data(), value.size(), m);
  CheckText(m.MonitorName, 4 * 13 + 3);
  CheckText(m.ProductNumber, 13);

  std::vector<TMonitorRecord> monitors{m, m};
  const std::string raw(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> fileBytes;
  if (ParseEDIDFile(raw, fileBytes)) {
    if (fileBytes.size() < kEDIDBlockSize) std::abort();
    TMonitorRecord f;
    DecodeEDID(fileBytes.data(), fileBytes.size(), f);
    monitors.push_back(f);
  }
  TStringList report;
  WriteXMLHeaderWith(report, 0x409, "Windows XP ", 5, 1, 2600, "FUZZ");
  WriteMonitorLines(monitors, report);
  WriteXMLFooter(report);
  const std::string xml = report.Text();
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_latin1)) std::abort();
  const pugi::xml_node element = doc.child("classes").child("Monitor");
  if (!element || element.find_child_by_attribute("data", "name", "Count").text().as_uint() != monitors.size())
    std::abort();
  return 0;
}
