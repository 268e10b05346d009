// Recorded CPUID dumps are outside input: any text must either be refused with an error naming a
// line or give a complete, well-formed report of the processor area, and the first bytes of the
// input double as the clock so that the model tables keyed by clock are reached too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HXL_CPU.h"
#include "pugixml.hpp"

using namespace hxl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  double mhz = 0;
  if (size >= 2) {
    mhz = static_cast<double>(data[0] | (data[1] << 8)) / 4.0;
    data += 2;
    size -= 2;
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  TStringList report;
  std::string error;
  if (!WriteCPUDumpReport(text, mhz, report, error)) {
    if (report.Count() != 0) std::abort();
    if (error.empty()) std::abort();
    return 0;
  }
  const std::string xml = report.Text();
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_latin1)) std::abort();
  const pugi::xml_node root = doc.child("classes");
  if (!root.child("CPU") || !root.child("CPUFeatures") || !root.child("CPUCache")) std::abort();
  size_t lines = 0;
  for (pugi::xml_node n : root.child("CPU").children("data")) {
    (void)n;
    ++lines;
  }
  if (lines != 22) std::abort();
  return 0;
}
