// Shared by the fuzz harnesses: report elements framed by a header and footer must parse.
#pragma once

#include <cstdlib>
#include <string>

#include "HXL_Common.h"
#include "pugixml.hpp"

namespace hxlfuzz {

// Aborts (a finding) unless the elements, framed as a report of an English XP machine, are
// well-formed XML.
inline void RequireWellFormed(const hxl::TStringList& elements) {
  hxl::TStringList report;
  hxl::WriteXMLHeaderWith(report, 0x409, "Windows XP ", 5, 1, 2600, "FUZZ");
  for (const std::string& l : elements) report.Add(l);
  hxl::WriteXMLFooter(report);
  const std::string text = report.Text();
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_latin1)) std::abort();
}

}  // namespace hxlfuzz
