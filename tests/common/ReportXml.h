// Test helper: parses a report's bytes as XML in the encoding its declaration names.
#pragma once

#include <string>

#include "HXL_Common.h"
#include "pugixml.hpp"

namespace hxltest {

// The encoding name of the XML declaration, or empty.
std::string DeclaredEncoding(const std::string& bytes);

// Parses `bytes` after converting them from the declared encoding; `error` describes a failure
// (unknown encoding, conversion or parse error with its offset).
bool ParseReport(const std::string& bytes, pugi::xml_document& doc, std::string& error);

std::string ReadFileBytes(const std::string& path);

// The list's lines, each ended by a line break (for failure messages).
std::string Lines(const hxl::TStringList& list);

// Frames report elements by the header of an English system named `osName` and the footer, and
// parses the whole as a report; a failure is a test failure showing the lines.
void ExpectWellFormed(const hxl::TStringList& elements, pugi::xml_document& doc,
                      const std::string& osName = "Windows XP");

}  // namespace hxltest
