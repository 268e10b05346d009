#include "HXL_MonitorData.h"

#include <cctype>

#include "HXL_ReportWriter.h"
#include "Qorvex_Routines.h"

namespace hxl {

namespace {

constexpr size_t kDescriptorOffset = 54;
constexpr size_t kDescriptorSize = 18;
constexpr size_t kDescriptorCount = 4;
constexpr size_t kDescriptorTextSize = 13;

constexpr uint8_t kTagSerialText = 0xFF;
constexpr uint8_t kTagDataText = 0xFE;
constexpr uint8_t kTagMonitorName = 0xFC;

// The base block with bytes beyond the value's size as 0.
struct TBlock {
  uint8_t b[kEDIDBlockSize] = {};
  TBlock(const uint8_t* data, size_t size) {
    for (size_t i = 0; data && i < size && i < kEDIDBlockSize; ++i) b[i] = data[i];
  }
  uint16_t Word(size_t at) const { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
  uint32_t DWord(size_t at) const {
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
  }
};

// A display descriptor (not a timing) with the given tag: pixel clock 0, then 0, then the tag.
bool IsDescriptorTagged(const uint8_t* d, uint8_t tag) { return d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == tag; }

// The texts of the descriptors with `tag`, in block order.
std::vector<std::string> DescriptorTexts(const TBlock& block, uint8_t tag) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < kDescriptorCount; ++i) {
    const uint8_t* d = block.b + kDescriptorOffset + i * kDescriptorSize;
    if (IsDescriptorTagged(d, tag)) texts.push_back(EDIDDescriptorText(d));
  }
  return texts;
}

// FFh: the gamma is given in an extension block, not here.
double GammaOf(uint8_t stored) { return stored == 0xFF ? 0.0 : (stored + 100) / 100.0; }

// FFh marks the year as a model year, without a week of manufacture.
uint16_t WeekOf(uint8_t stored) { return stored == 0xFF ? 0 : stored; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of one line of hex pairs ("00 ff ff" or "00ffff"); false when the line holds anything
// else or is empty.
bool HexLineBytes(const std::string& line, std::vector<uint8_t>& out) {
  std::vector<uint8_t> bytes;
  int high = -1;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r') {
      if (high >= 0) return false;  // a digit without its pair
      continue;
    }
    const int d = HexDigit(c);
    if (d < 0) return false;
    if (high < 0) {
      high = d;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | d));
      high = -1;
    }
  }
  if (high >= 0 || bytes.empty()) return false;
  out.insert(out.end(), bytes.begin(), bytes.end());
  return true;
}

const uint8_t kEDIDHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

bool StartsWithHeader(const uint8_t* data, size_t size) {
  if (size < sizeof kEDIDHeader) return false;
  for (size_t i = 0; i < sizeof kEDIDHeader; ++i)
    if (data[i] != kEDIDHeader[i]) return false;
  return true;
}

}  // namespace

std::string EDIDDescriptorText(const uint8_t* descriptor) {
  std::string text;
  const uint8_t* t = descriptor + 5;
  for (size_t i = 0; i < kDescriptorTextSize && t[i] >= 0x20; ++i) text += t[i] < 0x7F ? static_cast<char>(t[i]) : '?';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string EDIDMonitorName(const uint8_t* block, size_t size) {
  // A name longer than one descriptor goes on in the next one. A part that fills all 13
  // characters without a line feed breaks the name anywhere, even inside a word ("Cinema Displa",
  // "y"): it is continued without a blank. A part that ended with its line feed ended a word.
  const TBlock b(block, size);
  std::string name;
  bool continues = false;
  for (size_t i = 0; i < kDescriptorCount; ++i) {
    const uint8_t* d = b.b + kDescriptorOffset + i * kDescriptorSize;
    if (!IsDescriptorTagged(d, kTagMonitorName)) continue;
    const std::string part = EDIDDescriptorText(d);
    const bool full = part.size() == kDescriptorTextSize;
    if (Trim(part).empty()) {
      continues = false;
      continue;
    }
    if (continues) {
      name += part;
    } else {
      if (!name.empty()) name += ' ';
      name += part.substr(part.find_first_not_of(' '));
    }
    continues = full;
  }
  return name;
}

std::string EDIDProductNumber(const uint8_t* block, size_t size) {
  const TBlock b(block, size);
  for (uint8_t tag : {kTagSerialText, kTagDataText})
    for (const std::string& text : DescriptorTexts(b, tag))
      if (!Trim(text).empty()) return Trim(text);
  return std::string();
}

void DecodeEDID(const uint8_t* data, size_t size, TMonitorRecord& record) {
  const TBlock b(data, size);
  record.MonitorName = EDIDMonitorName(b.b, kEDIDBlockSize);
  record.ProductNumber = EDIDProductNumber(b.b, kEDIDBlockSize);
  record.Width = b.b[21];
  record.Height = b.b[22];
  record.SerialNumber = b.DWord(12);
  record.Week = WeekOf(b.b[16]);
  record.Year = static_cast<uint16_t>(b.b[17] + 1990);
  record.ManufacturerCode = b.Word(8);
  record.ProductCode = b.Word(10);
  record.Gamma = GammaOf(b.b[23]);
  record.EDIDVersion = Format("%d.%d", b.b[18], b.b[19]);
}

std::string MonitorModelFromHardwareID(const std::string& hardwareID) {
  const size_t end = hardwareID.find_first_of("\r\n");
  const std::string first = hardwareID.substr(0, end);
  const size_t slash = first.find('\\');
  return slash == std::string::npos ? std::string() : Trim(first.substr(slash + 1));
}

void WriteMonitorLines(const std::vector<TMonitorRecord>& monitors, TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("Monitor", "TMonitor");
  w.Integer("Count", monitors.size());
  for (const TMonitorRecord& m : monitors) {
    auto section = w.Section(m.Name);
    w.Text("Name", m.MonitorName);
    w.Text("ProductNumber", m.ProductNumber);
    w.Text("Modul", m.Model);
    w.Text("Manufacturer", m.Manufacturer);
    w.Text("EDID", m.EDIDVersion);
    w.Integer("Width", m.Width, Unit("cm"));
    w.Integer("Height", m.Height, Unit("cm"));
    w.Float("Gamma", m.Gamma, 2);
    w.Text("SerialNumber", Format("%8.8x", m.SerialNumber));
    w.Integer("Year", m.Year);
    w.Integer("Week", m.Week);
  }
}

bool ParseEDIDFile(const std::string& content, std::vector<uint8_t>& bytes) {
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(content.data());
  if (StartsWithHeader(raw, content.size()) && content.size() >= kEDIDBlockSize) {
    bytes.assign(raw, raw + content.size());
    return true;
  }
  std::vector<uint8_t> hex;
  bool started = false;
  size_t pos = 0;
  while (pos <= content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    const std::string line = content.substr(pos, end - pos);
    pos = end + 1;
    if (HexLineBytes(line, hex)) {
      started = true;
    } else if (started) {
      break;
    }
  }
  if (hex.size() < kEDIDBlockSize || !StartsWithHeader(hex.data(), hex.size())) return false;
  bytes = hex;
  return true;
}

std::string EDIDPnPID(const TMonitorRecord& record) {
  const unsigned v = static_cast<unsigned>((record.ManufacturerCode & 0xFF) << 8 | record.ManufacturerCode >> 8);
  std::string id;
  for (int shift : {10, 5, 0}) {
    const unsigned letter = (v >> shift) & 0x1F;
    id += letter >= 1 && letter <= 26 ? static_cast<char>('A' - 1 + letter) : '?';
  }
  return id + Format("%4.4x", record.ProductCode);
}

bool WriteEDIDFileReport(const std::string& content, TStringList& report, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ParseEDIDFile(content, bytes)) {
    error = "no EDID block (binary, or hexadecimal text) in the file";
    return false;
  }
  TMonitorRecord m;
  DecodeEDID(bytes.data(), bytes.size(), m);
  m.Name = m.MonitorName;
  m.Model = EDIDPnPID(m);
  WriteXMLHeader(report);
  WriteMonitorLines({m}, report);
  WriteXMLFooter(report);
  return true;
}

}  // namespace hxl
