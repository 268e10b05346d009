// Firmware tables are outside input: a recorded image or a table handed out by the system, with
// any bytes, must decode without reading outside them, end its walk, and give a well-formed
// SMBIOS element whose counts match its lists. The first byte picks the form: even, an image
// with its entry point at offset 0 (as recorded by "dmidecode --dump-bin"); odd, a raw table
// whose version is the second byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "HXL_SMBIOS.h"
#include "pugixml.hpp"

using namespace hxl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool image = (data[0] & 1) == 0;
  const uint8_t version = data[1];
  const std::vector<uint8_t> bytes(data + 2, data + size);
  TSMBIOS smbios;
  if (image) {
    std::string error;
    if (!DecodeSMBIOSDump(bytes, smbios, error)) {
      if (error.empty() || !smbios.Structures().empty()) std::abort();
      return 0;
    }
  } else {
    smbios.UseRawTable(version >> 4, version & 0x0F, bytes);
    smbios.DecodeTable();
  }
  // Every entry lies inside the bytes with its formatted area.
  for (const TStructEntry& e : smbios.Structures())
    if (e.Length < 4 || uint64_t{e.Address} + e.Length > bytes.size()) std::abort();

  TStringList report;
  smbios.Report(report, true);
  const std::string xml = report.Text();
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_latin1)) std::abort();
  const pugi::xml_node element = doc.child("classes").child("SMBIOS");
  if (!element) std::abort();
  const pugi::xml_node ports = element.find_child_by_attribute("section", "name", "PortSlot");
  if (ports.child("data").text().as_int() != smbios.PortCount()) std::abort();
  return 0;
}
