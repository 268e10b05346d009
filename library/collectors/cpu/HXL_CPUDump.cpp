// Reading recorded CPUID answers: lines "CPUID <leaf>: EAX-EBX-ECX-EDX" in hexadecimal, the
// registers joined by dashes or separated by blanks.
#include <cstdint>
#include <string>
#include <utility>

#include "HXL_CPU.h"

namespace hxl {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsHexNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (HexDigit(c) < 0) return false;
  return true;
}

// 1 to 8 hexadecimal digits.
bool ParseHex32(const std::string& text, uint32_t& value) {
  if (!IsHexNumber(text) || text.size() > 8) return false;
  uint32_t v = 0;
  for (char c : text) v = (v << 4) | static_cast<uint32_t>(HexDigit(c));
  value = v;
  return true;
}

// The next word of `line` from `pos` (blanks skipped); empty at the end.
std::string NextWord(const std::string& line, size_t& pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  const size_t start = pos;
  while (pos < line.size() && !IsBlank(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

// A piece of the input for an error message: printable, and not too long.
std::string Quote(const std::string& text) {
  std::string out;
  for (char c : text.substr(0, 40)) {
    const unsigned char u = static_cast<unsigned char>(c);
    out += u < 0x20 || u >= 0x7F ? '?' : c;
  }
  if (text.size() > 40) out += "...";
  return "'" + out + "'";
}

enum TLineKind { lkOther, lkRegisters, lkError };

// Reads one line. A register line sets leaf and regs; a malformed one sets error.
TLineKind ParseLine(const std::string& line, uint32_t& leaf, TCPUIDRegisters& regs, std::string& error) {
  size_t pos = 0;
  if (NextWord(line, pos) != "CPUID") return lkOther;
  std::string leafWord = NextWord(line, pos);
  bool colon = !leafWord.empty() && leafWord.back() == ':';
  if (colon) leafWord.pop_back();
  else if (!IsHexNumber(leafWord)) return lkOther;  // a heading such as "CPUID Registers (CPU #1):"
  if (!ParseHex32(leafWord, leaf)) {
    error = "the leaf " + Quote(leafWord) + " is not a hexadecimal number of up to 8 digits";
    return lkError;
  }
  std::string values = NextWord(line, pos);
  if (!colon && values == ":") values = NextWord(line, pos);
  if (values.empty()) {
    error = "the registers EAX-EBX-ECX-EDX are missing";
    return lkError;
  }
  // The registers come as one word joined by dashes or as four words.
  std::string parts[4];
  if (values.find('-') != std::string::npos) {
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
      size_t end = i == 3 ? values.size() : values.find('-', start);
      if (end == std::string::npos) end = values.size();
      parts[i] = start <= values.size() ? values.substr(start, end - start) : std::string();
      start = end + 1;
    }
  } else {
    parts[0] = values;
    for (int i = 1; i < 4; ++i) {
      parts[i] = NextWord(line, pos);
      if (!parts[i].empty()) values += " " + parts[i];
    }
  }
  uint32_t v[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (!ParseHex32(parts[i], v[i])) {
      error = "the registers " + Quote(values) + " are not four hexadecimal numbers EAX-EBX-ECX-EDX of up to 8 digits";
      return lkError;
    }
  }
  regs.EAX = v[0];
  regs.EBX = v[1];
  regs.ECX = v[2];
  regs.EDX = v[3];
  return lkRegisters;
}

}  // namespace

bool ParseCPUIDDump(const std::string& text, TCPUIDDump& dump, std::string& error) {
  TCPUIDDump parsed;
  size_t lineNo = 0, found = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    uint32_t leaf = 0;
    TCPUIDRegisters regs;
    std::string why;
    switch (ParseLine(line, leaf, regs, why)) {
      case lkOther:
        break;
      case lkRegisters:
        parsed.Add(leaf, regs);
        ++found;
        break;
      case lkError:
        error = Format("line %d: %s", static_cast<unsigned long long>(lineNo), why);
        return false;
    }
  }
  if (found == 0) {
    error = "no line of the form 'CPUID <leaf>: EAX-EBX-ECX-EDX' found";
    return false;
  }
  dump = std::move(parsed);
  return true;
}

bool WriteCPUDumpReport(const std::string& dumpText, double measuredMHz, TStringList& report, std::string& error) {
  TCPUIDDump dump;
  if (!ParseCPUIDDump(dumpText, dump, error)) return false;
  TCPU cpu;
  cpu.Decode(dump, true, true, measuredMHz);
  cpu.Report(report, true);
  return true;
}

}  // namespace hxl
