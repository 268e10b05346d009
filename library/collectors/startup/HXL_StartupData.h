// Pure part of the startup collector: the sources and their report sections, the entry lists,
// and the reading of registry values, initialisation-file lines and shortcut answers into
// entries. Nothing here includes windows.h; HXL_Startup.cpp hands in what Windows answered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "HXL_Common.h"

namespace hxl {

// The places Windows starts programs from by itself (ordinals fixed).
enum TStartupSource : uint8_t {
  ssHKCURun = 0,
  ssHKLMRun = 1,
  ssHKLMRunOnce = 2,
  ssHKCURunOnce = 3,
  ssHKLMRunOnceEx = 4,
  ssHKCURunOnceEx = 5,
  ssHKLMRunServices = 6,
  ssHKLMRunServicesOnce = 7,
  ssHKCURunServices = 8,
  ssHKCURunServicesOnce = 9,
  ssHKLMSessionManager = 10,
  ssHKLMWinLogon = 11,
  ssHKCULoad = 12,
  ssUserStartup = 13,
  ssCommonStartup = 14,
  ssWinIni = 15,
  ssSystemIni = 16,
};
constexpr int kStartupSourceCount = 17;

// The report section of a source ("HKCU_Run", ...); empty for a value outside the enumeration.
const char* StartupSectionName(int source);
// The sources in the order the report lists them.
extern const TStartupSource StartupReportOrder[kStartupSourceCount];

struct TStartupEntry {
  std::string Name;
  std::string Command;
};
using TStartupEntries = std::vector<TStartupEntry>;

// The longest command kept: what a process command line can hold. Longer texts are cut there.
constexpr size_t kMaxStartupCommand = 32767;

// Registry value types, as the registry numbers them.
constexpr uint32_t kRegSz = 1, kRegExpandSz = 2, kRegBinary = 3, kRegDword = 4, kRegMultiSz = 7;

// The command of a run-key value: the text of a string or expandable string up to its first zero
// byte (cut at kMaxStartupCommand). Data of any other type is no command Windows would start:
// the result is empty, and `isText` (when given) says false.
std::string StartupValueText(uint32_t type, const unsigned char* data, size_t size, bool* isText = nullptr);

// Whether a RunOnceEx subkey is the dependency list rather than a group of commands ("Depend" in
// any letter case).
bool IsRunOnceExDependKey(const std::string& keyName);
// A RunOnceEx command as it is shown: the first "||" removed, then the first remaining "|" turned
// into a blank ("||lib.dll|Func|args" becomes "lib.dll Func|args").
std::string RunOnceExCommand(const std::string& command);

// The commands of the session manager's "BootExecute" value: a string gives itself; a
// multi-string gives each of its strings up to the first empty one, which ends the list as it
// does for the session manager; binary data or a type without a text form gives its bytes up to
// the first zero; a number gives none. Blank commands are left out. Each is cut at
// kMaxStartupCommand.
std::vector<std::string> BootExecuteCommands(uint32_t type, const unsigned char* data, size_t size);

// The key=value lines of one initialisation-file section as the profile functions hand them
// over: zero-terminated lines, two zeros at the end (the last terminator may be missing, and a
// buffer may be cut anywhere). Lines without "=" are not key lines and are passed over; key and
// value are trimmed.
std::vector<std::pair<std::string, std::string>> ParseProfileSection(const char* buffer, size_t size);

// The programs of a "run" or "load" line: blanks, tabs and commas separate them; a piece of
// control characters alone is no program. A name in
// double quotes keeps its blanks; so does an unquoted path whose pieces only together end in a
// file name with an extension ("C:\Program Files\a.exe" stays one program, "a.exe b.exe" are
// two, "C:\dir\notepad calc" too). Blank values give none.
std::vector<std::string> SplitProgramList(const std::string& value);

// Entries of an initialisation-file section: each line whose key (in any case) is one of
// `listKeys` gives one entry per program of its list, each line whose key is one of
// `commandKeys` one entry with its trimmed value; a blank value gives none. Names are the keys
// as written in the file.
void AddProfileEntries(const std::vector<std::pair<std::string, std::string>>& lines,
                       const std::vector<std::string>& listKeys, const std::vector<std::string>& commandKeys,
                       TStartupEntries& entries);

// Whether the bytes of a file have the shell-link layout throughout: header and class
// identifier, an item-identifier list whose items end inside it, location information whose
// offsets and texts lie inside it, the counted texts and the extra-data blocks up to their
// terminal block, all inside the file. The shell's own link reader is handed only such files: a
// cut or forged one can make it read past its buffers inside the host's process.
bool IsWellFormedShellLink(const unsigned char* data, size_t size);
// The largest shortcut file read; larger files are no shortcuts.
constexpr size_t kMaxShellLinkFile = 1u << 20;

// A startup-folder entry: the name is the file name without its last four characters (".lnk");
// the command the shortcut's target, one blank and its arguments, or a single blank when the
// shortcut could not be read (`resolved` false).
TStartupEntry ShortcutEntry(const std::string& fileName, bool resolved, const std::string& target,
                            const std::string& arguments);

// Appends the startup element: one section per source in report order with its count and
// entries.
void WriteStartupReport(const TStartupEntries (&lists)[kStartupSourceCount], TStringList& report);

}  // namespace hxl
