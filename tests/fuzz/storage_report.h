// Shared by the storage fuzz targets: the Storage element of decoded devices must be well-formed.
#pragma once

#include <cstdlib>
#include <string>

#include "HXL_StorageData.h"
#include "pugixml.hpp"

inline void ExpectWellFormedStorage(const hxl::TDeviceInfoArray& devices) {
  hxl::TStringList report;
  hxl::WriteXMLHeaderWith(report, 0x409, "Windows XP", 5, 1, 2600, "FUZZ");
  hxl::WriteStorageLines(devices, report);
  hxl::WriteXMLFooter(report);
  const std::string out = report.Text();
  pugi::xml_document doc;
  if (!doc.load_buffer(out.data(), out.size(), pugi::parse_default, pugi::encoding_latin1)) std::abort();
}
