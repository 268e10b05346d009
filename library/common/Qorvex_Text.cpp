// Text helpers shared by the system routines: quoting, environment expansion, multi-strings,
// registry data as text and version-resource fields.
#include <cstdio>
#include <cstring>
#include <string>

#include "Qorvex_Routines.h"

namespace hxl {

std::string UpperCase(const std::string& text) {
  std::string r = text;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::wstring PathAsTheDiskNamesIt(const std::wstring& path, const TNameOnDisk& nameOnDisk) {
  const bool onDrive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
                       ((path[0] >= L'a' && path[0] <= L'z') || (path[0] >= L'A' && path[0] <= L'Z'));
  if (!onDrive || !nameOnDisk) return std::wstring();
  std::wstring result = path.substr(0, 3);
  if (result[0] >= L'a') result[0] = static_cast<wchar_t>(result[0] - L'a' + L'A');
  size_t start = 3;
  while (start < path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring part = path.substr(start, end - start);
    const bool closing = end + 1 == path.size();  // "C:\Folder\" names the same folder
    if (part.empty() || part == L"." || part == L".." || part.find_first_of(L"*?<>\"/:|") != std::wstring::npos)
      return std::wstring();
    const std::wstring name = nameOnDisk(result + (result.size() > 3 ? L"\\" : L"") + part);
    if (name.empty() || name.find_first_of(L"\\/") != std::wstring::npos) return std::wstring();
    result += (result.size() > 3 ? L"\\" : L"") + name;
    start = closing ? path.size() : end + 1;
  }
  return result;
}

std::string Trim(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}

std::string Dequote(const std::string& text, char quote) {
  if (text.size() > 1 && text.front() == quote && text.back() == quote) return text.substr(1, text.size() - 2);
  return text;
}

std::string ExpandEnvVarsIn(const std::string& text, const TStringList& environment) {
  std::string result = text;
  for (const std::string& line : environment) {
    const size_t eq = line.find('=');
    const std::string name = line.substr(0, eq);
    if (Trim(name).empty()) continue;
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    size_t at = result.find("%" + name + "%");
    size_t len = name.size() + 2;
    if (at == std::string::npos) {
      at = result.find("\\" + name);
      len = name.size() + 1;
    }
    if (at != std::string::npos) result = result.substr(0, at) + value + result.substr(at + len);
  }
  return result;
}

void MultiSzToLines(const char* data, size_t size, TStringList& lines) {
  lines.Clear();
  if (!data) return;
  // Bounded by `size`: a value without its final zero ends at the data's end.
  auto take = [&](size_t pos) {
    size_t end = pos;
    while (end < size && data[end] != '\0') ++end;
    return std::string(data + pos, end - pos);
  };
  size_t pos = 0;
  std::string last = take(pos);
  lines.Add(last);
  while (!last.empty()) {
    pos += last.size() + 1;
    if (pos >= size) break;
    last = take(pos);
    if (!last.empty()) lines.Add(last);
  }
}

std::string RegistryDataToText(uint32_t type, const unsigned char* data, size_t size, bool textMode) {
  const char* chars = reinterpret_cast<const char*>(data);
  auto uptoZero = [&]() { return std::string(chars, strnlen(chars, size)); };
  switch (type) {
    case 1:  // REG_SZ
    case 2:  // REG_EXPAND_SZ (already expanded by the caller)
      return data ? uptoZero() : std::string();
    case 4:  // REG_DWORD, little-endian
    case 5: {  // REG_DWORD_BIG_ENDIAN: the same number, stored the other way round
      if (!data || size < 4) return std::string();
      uint32_t v = type == 4 ? (data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24)
                             : (data[3] | data[2] << 8 | data[1] << 16 | static_cast<uint32_t>(data[0]) << 24);
      return std::to_string(static_cast<int32_t>(v));
    }
    case 7: {  // REG_MULTI_SZ
      TStringList lines;
      MultiSzToLines(chars, data ? size : 0, lines);
      std::string r;
      for (const auto& l : lines) r += l + "\r\n";
      return r;
    }
    default:
      break;
  }
  if (textMode) {
    // A small binary value (the DVD region is one) reads as the little-endian number it holds;
    // anything longer keeps the byte form below.
    if (data && size >= 1 && size <= 8) {
      unsigned long long v = 0;
      for (size_t i = size; i-- > 0;) v = v << 8 | data[i];
      return std::to_string(v);
    }
    if (!data || size == 0) return std::string();
  }
  std::string r;
  char hex[4];
  for (size_t i = 0; i < size && data; ++i) {
    std::snprintf(hex, sizeof hex, "%2.2X ", data[i]);
    r += hex;
  }
  if (!r.empty()) r.pop_back();
  return r;
}

void FillVersionInfo(const TVersionQuery& query, TVersionInfo& info) {
  const void* p = nullptr;
  unsigned len = 0;
  if (!query("\\", p, len) || !p || len < 52) return;
  // VS_FIXEDFILEINFO: signature, struct version, file version MS, file version LS, ...
  const unsigned char* f = static_cast<const unsigned char*>(p);
  auto dword = [&](size_t off) {
    return static_cast<uint32_t>(f[off] | f[off + 1] << 8 | f[off + 2] << 16 | static_cast<uint32_t>(f[off + 3]) << 24);
  };
  const uint32_t ms = dword(8), ls = dword(12);
  info.Major = static_cast<int32_t>(ms >> 16);
  info.Minor = static_cast<int32_t>(ms & 0xFFFF);
  info.Release = static_cast<int32_t>(ls >> 16);
  info.Build = static_cast<int32_t>(ls & 0xFFFF);
  info.Version = std::to_string(info.Major) + "." + std::to_string(info.Minor) + "." + std::to_string(info.Release) +
                 "." + std::to_string(info.Build);

  std::string lang;
  if (query("\\VarFileInfo\\Translation", p, len) && p && len >= 4) {
    const unsigned char* t = static_cast<const unsigned char*>(p);
    const uint32_t first = t[0] | t[1] << 8 | t[2] << 16 | static_cast<uint32_t>(t[3]) << 24;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%4.4X%4.4X", first & 0xFFFF, first >> 16);
    lang = buf;
  }
  const struct {
    const char* suffix;
    std::string TVersionInfo::*field;
  } kStrings[] = {
      {"\\FileDescription", &TVersionInfo::Description}, {"\\LegalCopyright", &TVersionInfo::Copyright},
      {"\\Comments", &TVersionInfo::Comments},           {"\\ProductName", &TVersionInfo::ProductName},
      {"\\CompanyName", &TVersionInfo::CompanyName},
  };
  for (const auto& s : kStrings) {
    if (query("\\StringFileInfo\\" + lang + s.suffix, p, len) && p) {
      const char* text = static_cast<const char*>(p);
      info.*(s.field) = std::string(text, strnlen(text, len));
    }
  }
}

}  // namespace hxl
