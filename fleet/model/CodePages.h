// Code page decoding on the native build: the iconv of the C library stands where the viewer's
// window layer calls MultiByteToWideChar.
#pragma once
#include <cstddef>
#include <string>

namespace hxl::fleet {

// A viewer::TCodePageDecoder: Windows code page `codePage` (0: the system's, taken as 1252) to
// UTF-8; false when the bytes are not valid in it or the code page is unknown.
bool IconvDecoder(unsigned codePage, const char* data, size_t size, std::string& utf8);

}  // namespace hxl::fleet
