// Small text routines shared by the device, startup and monitor collectors.
#pragma once

#include <cstddef>
#include <string>

namespace hxl {

// True when the text is empty after trimming (every character up to the blank counts as blank).
bool IsBlank(const std::string& text);
// Trims, then deletes every space and every carriage-return/line-feed pair.
std::string StripBlanks(const std::string& text);
// The characters of a multi-string buffer up to `length`, its strings joined without separator:
// single zero characters are skipped, two in a row end the text.
std::string MultiSzToStr(const char* buffer, size_t length);

}  // namespace hxl
