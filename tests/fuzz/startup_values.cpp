// Registry values and initialisation-file sections the startup collector reads (run-key texts,
// RunOnceEx commands, BootExecute data of any type, profile sections with binary bytes or cut
// anywhere) and shortcut files must give entries without reading outside the data, no command longer than a
// command line, no blank program, and always a well-formed report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "HXL_StartupData.h"
#include "Qorvex_Routines.h"
#include "pugixml.hpp"

using namespace hxl;

namespace {

void RequireCommand(const std::string& command) {
  if (command.size() > kMaxStartupCommand) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t type = size ? data[0] % 12 : 0;  // the first byte picks the value's type
  const unsigned char* body = size ? data + 1 : data;
  const size_t bodySize = size ? size - 1 : 0;
  TStartupEntries lists[kStartupSourceCount];

  const std::string text = StartupValueText(type, body, bodySize);
  RequireCommand(text);
  lists[ssHKCURun].push_back({text, text});
  lists[ssHKLMRunOnceEx].push_back({"ex", RunOnceExCommand(text)});
  IsRunOnceExDependKey(text);
  for (const std::string& c : BootExecuteCommands(type, body, bodySize)) {
    RequireCommand(c);
    if (Trim(c).empty()) std::abort();
    lists[ssHKLMSessionManager].push_back({"BootExecute", c});
  }

  const auto lines = ParseProfileSection(reinterpret_cast<const char*>(body), bodySize);
  for (const auto& line : lines)
    for (const std::string& program : SplitProgramList(line.second)) {
      RequireCommand(program);
      if (Trim(program).empty()) std::abort();
    }
  AddProfileEntries(lines, {"run", "load"}, {}, lists[ssWinIni]);
  AddProfileEntries(lines, {"run", "load"}, {"shell"}, lists[ssSystemIni]);
  lists[ssUserStartup].push_back(ShortcutEntry(text, (type & 1) != 0, text, text));
  IsWellFormedShellLink(data, size);

  TStringList report;
  WriteXMLHeaderWith(report, 0x409, "Windows XP ", 5, 1, 2600, "FUZZ");
  WriteStartupReport(lists, report);
  WriteXMLFooter(report);
  const std::string xml = report.Text();
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_latin1)) std::abort();
  return 0;
}
