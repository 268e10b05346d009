// Shared system routines: the Windows version and machine globals computed once when the library
// loads, file version resources, names, environment, folders, default programs and registry
// values of any type.
//
// The version classification, the name tables, the text helpers (ExpandEnvVarsIn, Dequote,
// MultiSzToLines, registry data to text) are pure and live in Qorvex_Version.cpp and
// Qorvex_Text.cpp; the calls into Windows live in Qorvex_Routines.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "HXL_Common.h"

namespace hxl {

enum TWindowsVersion : uint8_t {
  wvUnknown = 0,
  wvWinNT3 = 1,
  wvWin95 = 2,
  wvWinNT4 = 3,
  wvWin95OSR1 = 4,
  wvWin95OSR2 = 5,
  wvWin95OSR25 = 6,
  wvWin98 = 7,
  wvWin98SE = 8,
  wvWinME = 9,
  wvWin2000 = 10,
  wvWinXP = 11,
  wvWin2003 = 12,
};

// ---------------------------------------------------------------------------------------------
// Library-load globals: written once when the library loads, read-only afterwards.
extern TWindowsVersion OSVersionKind;
extern uint32_t OSMajorVersion, OSMinorVersion, OSBuildNumber;
extern std::string OSCSDVersion;
extern std::string OSFamilyName;
extern std::string OSName;
extern bool IsNT, IsNT4, IsNT5, Is2K, IsXP, Is2K3;
extern std::string ClassKey;
extern std::string MachineName;
// The system's default language identifier, which picks the report's encoding name.
extern unsigned SystemLanguageID;

// ---------------------------------------------------------------------------------------------
// Version detection, pure part.
constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS_ID = 1;
constexpr uint32_t VER_PLATFORM_WIN32_NT_ID = 2;

// What the basic version query answers.
struct TVersionRecord {
  uint32_t major = 0, minor = 0, build = 0, platform = 0;
  std::string csdVersion;  // service text, up to its first zero byte (at most 128 characters)
};

// Classifies a version record. `csd` receives the service-pack text; on NT with exactly
// "Service Pack 6" it becomes "Service Pack 6a" when `hotfixQ246009Installed` says so (it is
// asked only in that case).
TWindowsVersion ClassifyWindowsVersion(const TVersionRecord& rec, std::string& csd,
                                       const std::function<bool()>& hotfixQ246009Installed);
std::string OSFamilyNameOf(TWindowsVersion kind);
std::string OSNameOf(TWindowsVersion kind, const std::string& csd);

// Sets every library-load global from a version record and a machine name (upper-cased here).
// The library's load code calls it with the real answers; tests call it with recorded ones.
void SetVersionGlobals(const TVersionRecord& rec, const std::string& machineName,
                       const std::function<bool()>& hotfixQ246009Installed);
// Clears the globals (library unload).
void ClearVersionGlobals();

// ---------------------------------------------------------------------------------------------
// Text helpers, pure part.
std::string Dequote(const std::string& text, char quote);
// Expands each environment line's variable ("name=value") in `text` as ExpandEnvVars does.
std::string ExpandEnvVarsIn(const std::string& text, const TStringList& environment);
// Splits the zero-terminated strings of a multi-string value into `lines` (cleared first).
void MultiSzToLines(const char* data, size_t size, TStringList& lines);
// Registry data of a given type as text (types 1, 2 after expansion, 4, 5, 7, others).
// `textMode` changes the form of binary-like data; see the implementation.
std::string RegistryDataToText(uint32_t type, const unsigned char* data, size_t size, bool textMode);
std::string UpperCase(const std::string& text);
std::string Trim(const std::string& text);

// A folder's path on a drive as the shell names it after walking its name space down to it: the
// drive letter in capitals, each further part as the disk spells it (its long name, in the disk's
// case), no closing backslash below the root. `nameOnDisk` gives the disk's name of the last part
// of a path, empty when there is none. Empty when the path is not a plain one on a drive letter,
// has a part a directory search would read as a pattern or a step (".", ".."), or a part is not
// found; the shell is asked then.
using TNameOnDisk = std::function<std::wstring(const std::wstring& path)>;
std::wstring PathAsTheDiskNamesIt(const std::wstring& path, const TNameOnDisk& nameOnDisk);

// ---------------------------------------------------------------------------------------------
// File version resources.
struct TVersionInfo {
  std::string FileName;
  std::string Version;
  std::string ProductName;
  std::string CompanyName;
  std::string Description;
  std::string Comments;
  std::string Copyright;
  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Release = 0;
  int32_t Build = 0;
};

// Fills the version record from an in-memory version resource through `query` (the
// VerQueryValue of that resource: sub-block -> data pointer and size, false when missing).
using TVersionQuery = std::function<bool(const std::string& subBlock, const void*& data, unsigned& size)>;
void FillVersionInfo(const TVersionQuery& query, TVersionInfo& info);

// ---------------------------------------------------------------------------------------------
// Windows routines (HXLC and the viewer's own copy; not part of the native build).
#ifdef _WIN32
TWindowsVersion DetectWindowsVersion(std::string& servicePack);
bool ReadFileVersionInfo(const std::string& fileName, TVersionInfo& info);
std::string QueryMachineName();
std::string QueryUserName();
void ReadEnvironment(TStringList& list);
std::string GetSystemSearchPath();
std::wstring GetSpecialFolder(void* ownerWindow, int folderId);
// Several special folders at once, in the order asked: the same paths as one call each, with
// each part of a path the folders share searched for on the disk once.
std::vector<std::wstring> GetSpecialFolders(void* ownerWindow, const std::vector<int>& folderIds);

// Whether the system is 64-bit Windows: always for a 64-bit process, and for a 32-bit one when it
// runs under WOW64.
bool RunsOn64BitWindows();
std::string GetWindowsFolder();
std::string GetSystemFolder();
std::string ExpandEnvVars(const std::string& text);
std::string ExtractFileFromCommand(const std::string& command);
std::string GetDefaultBrowser();
std::string GetDefaultMailClient();
// Wide text in the system's ANSI code page; a fixed-size field ends at its first zero.
std::string WideToAnsi(const wchar_t* text, size_t maxChars);
inline std::string WideToAnsi(const std::wstring& text) { return WideToAnsi(text.c_str(), text.size()); }
// `root` is an HKEY.
std::string ReadRegistryValueAsText(void* root, const std::string& keyPath, const std::string& valueName,
                                    bool textMode);
// Computes the library-load globals (idempotent) and releases them.
void InitRoutines();
void DoneRoutines();
#endif

}  // namespace hxl
