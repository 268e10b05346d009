#include "HXL_StartupData.h"

#include <cstring>

#include "HXL_ReportWriter.h"
#include "Qorvex_Routines.h"
#include "Qorvex_StrUtils.h"

namespace hxl {

namespace {

const char* const kSectionNames[kStartupSourceCount] = {
    "HKCU_Run",      "HKLM_Run",          "HKLM_Once",           "HKCU_Once",         "HKLM_OnceEx",
    "HKCU_OnceEx",   "HKLM_Services",     "HKLM_ServicesOnce",   "HKCU_Services",     "HKCU_ServicesOnce",
    "HKLM_SessionManager", "HKLM_WinLogon", "HKCU_Load",         "UserStartup",       "CommonStartup",
    "WIN_INI",       "SYSTEM_INI",
};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameTextAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool IsOneOf(const std::string& key, const std::vector<std::string>& keys) {
  for (const std::string& k : keys)
    if (SameTextAscii(key, k)) return true;
  return false;
}

// Text up to the first zero byte, cut at the longest command.
std::string TextUpToZero(const unsigned char* data, size_t size) {
  if (!data) return std::string();
  const void* zero = std::memchr(data, 0, size);
  size_t n = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - data) : size;
  if (n > kMaxStartupCommand) n = kMaxStartupCommand;
  return std::string(reinterpret_cast<const char*>(data), n);
}

bool IsListSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Whether the last component of a path ends in a file name with an extension.
bool EndsInFileWithExtension(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

struct TListPiece {
  std::string text;
  bool quoted = false;
  bool afterBlankOnly = false;  // separated from the piece before by blanks alone
};

std::vector<TListPiece> ListPieces(const std::string& value) {
  std::vector<TListPiece> pieces;
  size_t i = 0;
  const size_t n = value.size();
  bool sawComma = false;
  while (i < n) {
    if (IsListSeparator(value[i])) {
      if (value[i] == ',') sawComma = true;
      ++i;
      continue;
    }
    TListPiece piece;
    piece.afterBlankOnly = !pieces.empty() && !sawComma;
    sawComma = false;
    if (value[i] == '"') {
      const size_t close = value.find('"', i + 1);
      const size_t end = close == std::string::npos ? n : close + 1;
      piece.text = value.substr(i, end - i);
      piece.quoted = true;
      i = end;
    } else {
      const size_t start = i;
      while (i < n && !IsListSeparator(value[i]) && value[i] != '"') ++i;
      piece.text = value.substr(start, i - start);
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace

const TStartupSource StartupReportOrder[kStartupSourceCount] = {
    ssUserStartup,     ssCommonStartup,       ssHKLMRun,         ssHKLMRunOnce,         ssHKLMRunOnceEx,
    ssHKLMRunServices, ssHKLMRunServicesOnce, ssHKLMSessionManager, ssHKLMWinLogon,     ssHKCURun,
    ssHKCURunOnce,     ssHKCURunOnceEx,       ssHKCURunServices, ssHKCURunServicesOnce, ssHKCULoad,
    ssWinIni,          ssSystemIni,
};

const char* StartupSectionName(int source) {
  return (source >= 0 && source < kStartupSourceCount) ? kSectionNames[source] : "";
}

std::string StartupValueText(uint32_t type, const unsigned char* data, size_t size, bool* isText) {
  const bool text = type == kRegSz || type == kRegExpandSz;
  if (isText) *isText = text;
  return text ? TextUpToZero(data, size) : std::string();
}

bool IsRunOnceExDependKey(const std::string& keyName) { return SameTextAscii(keyName, "Depend"); }

std::string RunOnceExCommand(const std::string& command) {
  std::string r = command;
  const size_t bars = r.find("||");
  if (bars != std::string::npos) r.erase(bars, 2);
  const size_t bar = r.find('|');
  if (bar != std::string::npos) r[bar] = ' ';
  return r;
}

std::vector<std::string> BootExecuteCommands(uint32_t type, const unsigned char* data, size_t size) {
  std::vector<std::string> commands;
  if (!data) return commands;
  if (type == kRegMultiSz) {
    size_t pos = 0;
    while (pos < size) {
      const std::string s = TextUpToZero(data + pos, size - pos);
      const void* zero = std::memchr(data + pos, 0, size - pos);
      const size_t next = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - data) + 1 : size;
      if (s.empty()) break;  // an empty string ends the list: nothing after it is started
      if (!IsBlank(s)) commands.push_back(s);
      pos = next;
    }
    return commands;
  }
  if (type == kRegDword) return commands;  // a number, no command
  const std::string s = TextUpToZero(data, size);
  if (!IsBlank(s)) commands.push_back(s);
  return commands;
}

std::vector<std::pair<std::string, std::string>> ParseProfileSection(const char* buffer, size_t size) {
  std::vector<std::pair<std::string, std::string>> lines;
  if (!buffer) return lines;
  size_t pos = 0;
  while (pos < size) {
    const void* zero = std::memchr(buffer + pos, 0, size - pos);
    const size_t end = zero ? static_cast<size_t>(static_cast<const char*>(zero) - buffer) : size;
    if (end == pos) break;  // an empty line is the section's end
    const std::string line(buffer + pos, end - pos);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) {
      std::string key = Trim(line.substr(0, eq));
      if (!key.empty()) lines.emplace_back(std::move(key), Trim(line.substr(eq + 1)));
    }
    pos = end + 1;
  }
  return lines;
}

std::vector<std::string> SplitProgramList(const std::string& value) {
  const std::vector<TListPiece> pieces = ListPieces(value);
  std::vector<std::string> programs;
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string program = pieces[i].text;
    const bool path = !pieces[i].quoted && program.find('\\') != std::string::npos;
    if (path && !EndsInFileWithExtension(program)) {
      // A long file name written without quotes: the pieces that follow after blanks belong to
      // it when together they end in a file name with an extension.
      std::string joined = program;
      for (size_t j = i + 1; j < pieces.size() && pieces[j].afterBlankOnly && !pieces[j].quoted; ++j) {
        joined += ' ';
        joined += pieces[j].text;
        if (EndsInFileWithExtension(joined)) {
          program = joined;
          i = j;
          break;
        }
      }
    }
    if (program.size() > kMaxStartupCommand) program.resize(kMaxStartupCommand);
    if (!IsBlank(program)) programs.push_back(std::move(program));  // control bytes alone name nothing
  }
  return programs;
}

void AddProfileEntries(const std::vector<std::pair<std::string, std::string>>& lines,
                       const std::vector<std::string>& listKeys, const std::vector<std::string>& commandKeys,
                       TStartupEntries& entries) {
  for (const auto& line : lines) {
    if (IsOneOf(line.first, listKeys)) {
      for (std::string& program : SplitProgramList(line.second)) entries.push_back({line.first, std::move(program)});
    } else if (IsOneOf(line.first, commandKeys)) {
      std::string command = Trim(line.second);
      if (command.size() > kMaxStartupCommand) command.resize(kMaxStartupCommand);
      if (!command.empty()) entries.push_back({line.first, std::move(command)});
    }
  }
}

namespace {

uint32_t Le16(const unsigned char* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// A zero byte between `from` and `end`.
bool TerminatedWithin(const unsigned char* data, size_t from, size_t end) {
  return from < end && std::memchr(data + from, 0, end - from) != nullptr;
}

bool WellFormedIDList(const unsigned char* data, size_t size, size_t& pos) {
  if (size - pos < 2) return false;
  const size_t listSize = Le16(data + pos);
  pos += 2;
  if (size - pos < listSize) return false;
  const size_t end = pos + listSize;
  size_t item = pos;
  for (;;) {
    if (end - item < 2) return false;
    const size_t itemSize = Le16(data + item);
    if (itemSize == 0) break;  // the terminator
    if (itemSize < 2 || end - item < itemSize) return false;
    item += itemSize;
  }
  pos = end;
  return true;
}

bool WellFormedLinkInfo(const unsigned char* data, size_t size, size_t& pos) {
  if (size - pos < 4) return false;
  const size_t infoSize = Le32(data + pos);
  if (infoSize < 0x1C || size - pos < infoSize) return false;
  const unsigned char* info = data + pos;
  const size_t headerSize = Le32(info + 4);
  const uint32_t flags = Le32(info + 8);
  if (headerSize < 0x1C || headerSize > infoSize) return false;
  const size_t volume = Le32(info + 0x0C), localPath = Le32(info + 0x10), network = Le32(info + 0x14),
               suffix = Le32(info + 0x18);
  if (flags & 1) {  // a volume and a local path
    if (volume < headerSize || infoSize - volume < 0x10 || Le32(info + volume) > infoSize - volume) return false;
    if (localPath < headerSize || !TerminatedWithin(info, localPath, infoSize)) return false;
  }
  if (flags & 2) {  // a network location
    if (network < headerSize || infoSize - network < 0x14 || Le32(info + network) > infoSize - network) return false;
  }
  if (suffix && (suffix < headerSize || !TerminatedWithin(info, suffix, infoSize))) return false;
  pos += infoSize;
  return true;
}

}  // namespace

bool IsWellFormedShellLink(const unsigned char* data, size_t size) {
  static const unsigned char kShellLinkClass[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
  if (!data || size < 0x4C || size > kMaxShellLinkFile || Le32(data) != 0x4C ||
      std::memcmp(data + 4, kShellLinkClass, 16) != 0)
    return false;
  const uint32_t flags = Le32(data + 0x14);
  size_t pos = 0x4C;
  if ((flags & 0x01) && !WellFormedIDList(data, size, pos)) return false;
  if ((flags & 0x02) && !WellFormedLinkInfo(data, size, pos)) return false;
  const size_t charSize = (flags & 0x80) ? 2 : 1;
  for (uint32_t text : {0x04u, 0x08u, 0x10u, 0x20u, 0x40u}) {  // name, path, folder, arguments, icon
    if (!(flags & text)) continue;
    if (size - pos < 2) return false;
    const size_t bytes = Le16(data + pos) * charSize;
    pos += 2;
    if (size - pos < bytes) return false;
    pos += bytes;
  }
  for (;;) {  // extra-data blocks, up to the terminal block
    if (size - pos < 4) return false;
    const size_t blockSize = Le32(data + pos);
    if (blockSize < 4) return true;
    if (blockSize < 8 || size - pos < blockSize) return false;
    pos += blockSize;
  }
}

TStartupEntry ShortcutEntry(const std::string& fileName, bool resolved, const std::string& target,
                            const std::string& arguments) {
  TStartupEntry e;
  e.Name = fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
  e.Command = resolved ? target + " " + arguments : std::string(" ");
  if (e.Command.size() > kMaxStartupCommand) e.Command.resize(kMaxStartupCommand);
  return e;
}

void WriteStartupReport(const TStartupEntries (&lists)[kStartupSourceCount], TStringList& report) {
  TReportWriter w(report);
  auto element = w.Element("Startup", "TStartup");
  for (TStartupSource source : StartupReportOrder) {
    const TStartupEntries& entries = lists[source];
    auto section = w.Section(StartupSectionName(source));
    w.Integer("Count", static_cast<int32_t>(entries.size()));
    for (const TStartupEntry& e : entries) w.Text(e.Name, e.Command);
  }
}

}  // namespace hxl
