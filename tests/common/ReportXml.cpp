#include "ReportXml.h"

#include "gtest/gtest.h"

#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace hxltest {

std::string DeclaredEncoding(const std::string& bytes) {
  const size_t end = bytes.find("?>");
  const size_t at = bytes.find("encoding=\"");
  if (end == std::string::npos || at == std::string::npos || at > end) return std::string();
  const size_t start = at + 10;
  const size_t close = bytes.find('"', start);
  return close == std::string::npos ? std::string() : bytes.substr(start, close - start);
}

namespace {

#ifdef _WIN32
int CodePageOf(const std::string& encoding) {
  static const struct {
    const char* name;
    int cp;
  } kPages[] = {{"iso-8859-1", 1252}, {"windows-1250", 1250}, {"hebrew", 1255}, {"Shift_JIS", 932},
                {"korean", 949},      {"KOI8-R", 20866},      {"GB2312", 936},  {"Big5", 950}};
  for (const auto& p : kPages)
    if (encoding == p.name) return p.cp;
  return 0;
}

bool ToUtf8(const std::string& bytes, int cp, std::string& out) {
  if (bytes.empty()) return true;
  const int wn = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (wn <= 0) return false;
  std::wstring w(static_cast<size_t>(wn), L'\0');
  MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), &w[0], wn);
  const int un = WideCharToMultiByte(CP_UTF8, 0, w.data(), wn, nullptr, 0, nullptr, nullptr);
  out.assign(static_cast<size_t>(un), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), wn, &out[0], un, nullptr, nullptr);
  return true;
}
#endif

}  // namespace

bool ParseReport(const std::string& bytes, pugi::xml_document& doc, std::string& error) {
  const std::string encoding = DeclaredEncoding(bytes);
  pugi::xml_parse_result result;
  if (encoding == "iso-8859-1") {
    result = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration,
                             pugi::encoding_latin1);
  } else {
#ifdef _WIN32
    const int cp = CodePageOf(encoding);
    std::string utf8;
    if (!cp || !ToUtf8(bytes, cp, utf8)) {
      error = "cannot convert from encoding '" + encoding + "'";
      return false;
    }
    result = doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_declaration,
                             pugi::encoding_utf8);
#else
    error = "encoding '" + encoding + "' is not checked in this build";
    return false;
#endif
  }
  if (!result) {
    std::ostringstream s;
    s << result.description() << " at offset " << result.offset;
    error = s.str();
    return false;
  }
  return true;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Lines(const hxl::TStringList& list) {
  std::string text;
  for (const std::string& l : list) text += l + "\n";
  return text;
}

void ExpectWellFormed(const hxl::TStringList& elements, pugi::xml_document& doc, const std::string& osName) {
  hxl::TStringList report;
  hxl::WriteXMLHeaderWith(report, 0x409, osName, 5, 1, 2600, "HOST");
  for (const std::string& l : elements) report.Add(l);
  hxl::WriteXMLFooter(report);
  std::string error;
  ASSERT_TRUE(ParseReport(report.Text(), doc, error)) << error << "\n" << Lines(report);
}

}  // namespace hxltest
