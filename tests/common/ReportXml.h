// Test helper: parses a report's bytes as XML in the encoding its declaration names.
#pragma once

#include <string>

#include "pugixml.hpp"

namespace hxltest {

// The encoding name of the XML declaration, or empty.
std::string DeclaredEncoding(const std::string& bytes);

// Parses `bytes` after converting them from the declared encoding; `error` describes a failure
// (unknown encoding, conversion or parse error with its offset).
bool ParseReport(const std::string& bytes, pugi::xml_document& doc, std::string& error);

std::string ReadFileBytes(const std::string& path);

}  // namespace hxltest
