#include "CodePages.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "ReportModel.h"
#include "WellFormed.h"

namespace hxl::fleet {

namespace {

struct TIconv {
  iconv_t handle;
  explicit TIconv(const char* from) : handle(iconv_open("UTF-8", from)) {}
  ~TIconv() {
    if (handle != reinterpret_cast<iconv_t>(-1)) iconv_close(handle);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  bool Ok() const { return handle != reinterpret_cast<iconv_t>(-1); }
};

}  // namespace

bool IconvDecoder(unsigned codePage, const char* data, size_t size, std::string& utf8) {
  if (codePage == 65001) {
    if (!viewer::IsValidUtf8(data, size)) return false;
    utf8.assign(data, size);
    return true;
  }
  if (codePage == 0 || codePage == 1252 || codePage == 28591) return viewer::Latin1Decoder(codePage, data, size, utf8);
  const std::string name = "CP" + std::to_string(codePage);
  TIconv conv(name.c_str());
  if (!conv.Ok()) return false;
  // A byte the code page has no character for becomes U+FFFD and decoding goes on, as
  // MultiByteToWideChar does for the viewer (the header's copyright sign is such a byte in the
  // double-byte code pages).
  std::string out(size * 4 + 16, '\0');
  char* in = const_cast<char*>(data);
  size_t inLeft = size;
  char* o = &out[0];
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(conv.handle, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) return false;
    if (outLeft < 3) return false;
    std::memcpy(o, "\xEF\xBF\xBD", 3);
    o += 3;
    outLeft -= 3;
    ++in;
    --inLeft;
    iconv(conv.handle, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - outLeft);
  utf8 = std::move(out);
  return true;
}

}  // namespace hxl::fleet
