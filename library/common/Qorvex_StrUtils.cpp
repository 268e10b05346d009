#include "Qorvex_StrUtils.h"

#include "Qorvex_Routines.h"

namespace hxl {

bool IsBlank(const std::string& text) { return Trim(text).empty(); }

std::string StripBlanks(const std::string& text) {
  const std::string trimmed = Trim(text);
  std::string r;
  r.reserve(trimmed.size());
  for (size_t i = 0; i < trimmed.size(); ++i) {
    if (trimmed[i] == ' ') continue;
    if (trimmed[i] == '\r' && i + 1 < trimmed.size() && trimmed[i + 1] == '\n') {
      ++i;
      continue;
    }
    r += trimmed[i];
  }
  return r;
}

std::string MultiSzToStr(const char* buffer, size_t length) {
  std::string r;
  if (!buffer) return r;
  for (size_t i = 0; i < length; ++i) {
    if (buffer[i] != '\0') {
      r += buffer[i];
      continue;
    }
    if (i + 1 < length && buffer[i + 1] == '\0') break;
  }
  return r;
}

}  // namespace hxl
