// Shared system routines: the calls into Windows.
#include "Qorvex_Routines.h"

#include <windows.h>
#include <shlobj.h>

#include <map>
#include <vector>

#include "Qorvex_Handles.h"
#include "Qorvex_SystemLibraries.h"
#include "Qorvex_Threads.h"

namespace hxl {

namespace {

bool HotfixQ246009Installed() {
  RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009");
  if (!key) return false;
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!QueryValue(key.Get(), "Installed", type, data)) return false;
  // An integer value; anything else is not the marker.
  if (type != REG_DWORD || data.size() < 4) return false;
  return (data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24) == 1;
}

TVersionRecord QueryVersionRecord() {
  OSVERSIONINFOA vi;
  ZeroMemory(&vi, sizeof vi);
  vi.dwOSVersionInfoSize = sizeof vi;  // the basic record of 148 bytes
  TVersionRecord rec;
  if (!GetVersionExA(&vi)) return rec;
  rec.major = vi.dwMajorVersion;
  rec.minor = vi.dwMinorVersion;
  rec.build = vi.dwBuildNumber;
  rec.platform = vi.dwPlatformId;
  rec.csdVersion.assign(vi.szCSDVersion, strnlen(vi.szCSDVersion, sizeof vi.szCSDVersion));
  return rec;
}

char QueryDecimalSeparator() {
  char buf[8] = {0};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf) > 0 && buf[0]) return buf[0];
  return '.';
}

bool g_routinesReady = false;

}  // namespace

static_assert(sizeof(OSVERSIONINFOA) == 148, "basic version record");

TWindowsVersion DetectWindowsVersion(std::string& servicePack) {
  const TVersionRecord rec = QueryVersionRecord();
  OSMajorVersion = rec.major;
  OSMinorVersion = rec.minor;
  OSBuildNumber = rec.build;
  return ClassifyWindowsVersion(rec, servicePack, HotfixQ246009Installed);
}

void InitRoutines() {
  if (g_routinesReady) return;
  g_routinesReady = true;
  SetVersionGlobals(QueryVersionRecord(), QueryMachineName(), HotfixQ246009Installed);
  SystemLanguageID = GetSystemDefaultLangID();
  DecimalSeparator = QueryDecimalSeparator();
  CPINFO cp;
  if (GetCPInfo(CP_ACP, &cp) && cp.MaxCharSize > 1)
    for (int r = 0; r + 1 < MAX_LEADBYTES && cp.LeadByte[r]; r += 2)
      for (unsigned b = cp.LeadByte[r]; b <= cp.LeadByte[r + 1] && b < 256; ++b) LeadByte[b] = true;
}

void DoneRoutines() {
  ClearVersionGlobals();
  g_routinesReady = false;
}

namespace {

// Reading a version resource maps the file and walks its resources (milliseconds under some
// systems), and the same files are asked for again and again. The resource read is kept per file
// name with the file's size and times, and used again only while those are unchanged.
struct TVersionMemo {
  WIN32_FILE_ATTRIBUTE_DATA stamp;
  std::vector<unsigned char> resource;
};

TCriticalSection g_versionLock;
std::map<std::string, TVersionMemo> g_versions;
constexpr size_t kVersionMemoFiles = 256;

bool FileStamp(const std::string& fileName, WIN32_FILE_ATTRIBUTE_DATA& stamp) {
  using GetFileAttributesExAFn = BOOL(WINAPI*)(LPCSTR, GET_FILEEX_INFO_LEVELS, LPVOID);
  static const auto getAttributesEx = LoadedProc<GetFileAttributesExAFn>("kernel32.dll", "GetFileAttributesExA");
  ZeroMemory(&stamp, sizeof stamp);
  return getAttributesEx && getAttributesEx(fileName.c_str(), GetFileExInfoStandard, &stamp);
}

bool SameStamp(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b) {
  return a.nFileSizeLow == b.nFileSizeLow && a.nFileSizeHigh == b.nFileSizeHigh &&
         CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0 &&
         CompareFileTime(&a.ftCreationTime, &b.ftCreationTime) == 0;
}

// The file's version resource, from the memo or the file; false when it has none.
bool VersionResource(const std::string& fileName, std::vector<unsigned char>& resource) {
  WIN32_FILE_ATTRIBUTE_DATA stamp;
  const bool stamped = FileStamp(fileName, stamp);
  if (stamped) {
    TLock lock(g_versionLock);
    const auto it = g_versions.find(fileName);
    if (it != g_versions.end() && SameStamp(it->second.stamp, stamp)) {
      resource = it->second.resource;
      return true;
    }
  }
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(fileName.c_str(), &handle);
  if (size == 0) return false;
  std::vector<unsigned char> buffer(size);
  if (!GetFileVersionInfoA(fileName.c_str(), 0, size, buffer.data())) return false;
  if (stamped) {
    TLock lock(g_versionLock);
    if (g_versions.size() < kVersionMemoFiles || g_versions.count(fileName)) g_versions[fileName] = {stamp, buffer};
  }
  resource = std::move(buffer);
  return true;
}

}  // namespace

bool ReadFileVersionInfo(const std::string& fileName, TVersionInfo& info) {
  if (fileName.empty()) return false;
  info.FileName = fileName;
  std::vector<unsigned char> buffer;  // a copy of its own: the queries may write into it
  if (!VersionResource(fileName, buffer)) return false;
  FillVersionInfo(
      [&](const std::string& sub, const void*& data, unsigned& len) {
        void* p = nullptr;
        UINT l = 0;
        if (!VerQueryValueA(buffer.data(), sub.c_str(), &p, &l) || !p) return false;
        data = p;
        len = l;
        return true;
      },
      info);
  return true;
}

std::string QueryMachineName() {
  char buf[256] = {0};
  DWORD size = 255;
  std::string name;
  if (GetComputerNameA(buf, &size)) name.assign(buf, strnlen(buf, sizeof buf));
  RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, "\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName");
  if (key) {
    DWORD type = 0;
    std::vector<unsigned char> data;
    if (QueryValue(key.Get(), "ComputerName", type, data) && (type == REG_SZ || type == REG_EXPAND_SZ))
      name = RegistryDataToText(REG_SZ, data.data(), data.size(), false);
  }
  return name;
}

std::string QueryUserName() {
  char buf[256] = {0};
  DWORD size = 255;
  if (!GetUserNameA(buf, &size)) return std::string();
  return std::string(buf, strnlen(buf, sizeof buf));
}

void ReadEnvironment(TStringList& list) {
  list.Clear();
  char* block = GetEnvironmentStringsA();
  if (!block) return;
  // The whole block, up to its final empty string: a large environment is not cut short.
  std::string line;
  for (size_t i = 0;; ++i) {
    const char c = block[i];
    if (c != '\0') {
      line += c;
      continue;
    }
    if (line.empty()) break;  // the block's final zero
    list.Add(line);
    line.clear();
  }
  FreeEnvironmentStringsA(block);
}

std::string GetWindowsFolder() {
  char buf[MAX_PATH + 1] = {0};
  const UINT n = GetWindowsDirectoryA(buf, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(buf, n) : std::string();
}

std::string GetSystemFolder() {
  char buf[MAX_PATH + 1] = {0};
  const UINT n = GetSystemDirectoryA(buf, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(buf, n) : std::string();
}

std::string GetSystemSearchPath() { return GetWindowsFolder() + ";" + GetSystemFolder() + ";"; }

namespace {

// The shell finds a special folder's path by walking its name space down to it and back, a few
// milliseconds each under some systems; the result changes only when the folder is moved, made
// or removed, or another user asks. Each result is kept beside what the shell's plain folder
// query (SHGetFolderPathW, where the shell has it) answers for the same folder, and is used again
// only while that answer (result, path, and the path being a folder) stays the same.
struct TFolderProbe {
  HRESULT result = E_FAIL;
  std::wstring path;
  bool isFolder = false;
  bool operator==(const TFolderProbe& o) const {
    return result == o.result && path == o.path && isFolder == o.isFolder;
  }
};

struct TFolderMemo {
  bool known = false;
  TFolderProbe probe;
  std::wstring path;
};

constexpr int kMemoFolders = 64;  // the folder numbers the shell defines lie below this
TCriticalSection g_folderLock;
TFolderMemo g_folderMemo[kMemoFolders];

bool ProbeFolder(int folderId, TFolderProbe& probe) {
  const auto getFolderPathW = Shell().SHGetFolderPathW;
  using GetFileAttributesWFn = DWORD(WINAPI*)(LPCWSTR);
  static const auto getAttributesW = LoadedProc<GetFileAttributesWFn>("kernel32.dll", "GetFileAttributesW");
  // The 95 family has the wide functions only as stubs that fail: no answer to compare with.
  if (!IsNT || !getFolderPathW || !getAttributesW || folderId < 0 || folderId >= kMemoFolders) return false;
  wchar_t path[MAX_PATH + 1] = {0};
  probe.result = getFolderPathW(nullptr, folderId, nullptr, 0 /* SHGFP_TYPE_CURRENT */, path);
  if (SUCCEEDED(probe.result)) {
    path[MAX_PATH] = 0;
    probe.path = path;
    const DWORD attributes = getAttributesW(path);
    probe.isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  return true;
}

std::wstring WalkToSpecialFolder(void* ownerWindow, int folderId);

// The folders that live in the shell's name space rather than on a disk (the desktop as its root,
// Internet, Control Panel, Printers, Recycle Bin, My Computer, the network, connections, computers
// near me): the shell's own walk names them, whatever a folder query answers for them.
bool IsNameSpaceFolder(int folderId) {
  switch (folderId) {
    case 0x00: case 0x01: case 0x03: case 0x04: case 0x0A: case 0x11: case 0x12: case 0x31: case 0x3D:
      return true;
    default:
      return false;
  }
}

// The name the disk holds for the last part of `path` (its long name, in its case); empty when
// it is not found.
std::wstring NameOnDisk(const std::wstring& path) {
  using FindFirstFileWFn = HANDLE(WINAPI*)(LPCWSTR, LPWIN32_FIND_DATAW);
  static const auto findFirstW = LoadedProc<FindFirstFileWFn>("kernel32.dll", "FindFirstFileW");
  if (!findFirstW || path.size() >= MAX_PATH) return std::wstring();
  WIN32_FIND_DATAW found;
  ZeroMemory(&found, sizeof found);
  const HANDLE search = findFirstW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::wstring();
  FindClose(search);
  found.cFileName[MAX_PATH - 1] = 0;
  return found.cFileName;
}

}  // namespace

namespace {

// Resolves one folder; `nameOnDisk` is shared by the folders of one request, so that the parts
// their paths have in common ("C:\Documents and Settings\User") are searched for once.
std::wstring ResolveSpecialFolder(void* ownerWindow, int folderId, const TNameOnDisk& nameOnDisk) {
  TFolderProbe probe;
  if (!ProbeFolder(folderId, probe)) return WalkToSpecialFolder(ownerWindow, folderId);
  TFolderMemo& memo = g_folderMemo[folderId];
  {
    TLock lock(g_folderLock);
    if (memo.known && memo.probe == probe) return memo.path;
  }
  // A folder on a disk is named as the walk would name it from the disk's own names, which costs
  // a directory search per part instead of the walk's tens of milliseconds on a process's first
  // call; anything else is walked.
  std::wstring path;
  if (SUCCEEDED(probe.result) && probe.isFolder && !IsNameSpaceFolder(folderId))
    path = PathAsTheDiskNamesIt(probe.path, nameOnDisk);
  if (path.empty()) path = WalkToSpecialFolder(ownerWindow, folderId);
  TLock lock(g_folderLock);
  memo.known = true;
  memo.probe = probe;
  memo.path = path;
  return path;
}

}  // namespace

std::wstring GetSpecialFolder(void* ownerWindow, int folderId) {
  return ResolveSpecialFolder(ownerWindow, folderId, NameOnDisk);
}

std::vector<std::wstring> GetSpecialFolders(void* ownerWindow, const std::vector<int>& folderIds) {
  // The disk's names of the parts searched so far, by the path searched for.
  std::map<std::wstring, std::wstring> found;
  const TNameOnDisk nameOnDisk = [&found](const std::wstring& path) {
    const auto known = found.find(path);
    if (known != found.end()) return known->second;
    return found[path] = NameOnDisk(path);
  };
  std::vector<std::wstring> paths;
  paths.reserve(folderIds.size());
  for (int folderId : folderIds) paths.push_back(ResolveSpecialFolder(ownerWindow, folderId, nameOnDisk));
  return paths;
}

namespace {

// No special folders on a system without the shell's folder functions (NT 3.51).
std::wstring WalkToSpecialFolder(void* ownerWindow, int folderId) {
  const TShellAPI& shell = Shell();
  const auto free = Ole().CoTaskMemFree;
  LPITEMIDLIST pidl = nullptr;
  if (!shell.SHGetSpecialFolderLocation || !free ||
      FAILED(shell.SHGetSpecialFolderLocation(static_cast<HWND>(ownerWindow), folderId, &pidl)) || !pidl)
    return std::wstring();
  // The wide form keeps names outside the ANSI code page; the 95 family has only the ANSI one.
  std::wstring result;
  wchar_t path[MAX_PATH + 1] = {0};
  char ansiPath[MAX_PATH + 1] = {0};
  if (shell.SHGetPathFromIDListW && shell.SHGetPathFromIDListW(pidl, path))
    result = path;
  else if (shell.SHGetPathFromIDListA && shell.SHGetPathFromIDListA(pidl, ansiPath) &&
           MultiByteToWideChar(CP_ACP, 0, ansiPath, -1, path, MAX_PATH + 1) > 0)
    result = path;
  free(pidl);  // the shell's allocator
  return result;
}

}  // namespace

bool RunsOn64BitWindows() {
  if (sizeof(void*) == 8) return true;
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  static const auto isWow64 = LoadedProc<IsWow64ProcessFn>("kernel32.dll", "IsWow64Process");
  BOOL wow64 = FALSE;
  return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

std::string ExpandEnvVars(const std::string& text) {
  TStringList env;
  ReadEnvironment(env);
  return ExpandEnvVarsIn(text, env);
}

std::string ExtractFileFromCommand(const std::string& command) {
  std::string t = ExpandEnvVars(command);
  auto exists = [](const std::string& f) {
    const DWORD a = GetFileAttributesA(f.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  };
  while (!t.empty() && !exists(t)) {
    t.pop_back();
    t = Dequote(t, '"');
  }
  // Windows finds "app.exe " as "app.exe": the blank before the arguments is no part of the name.
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

namespace {
std::string DefaultCommandOf(const char* keyPath) {
  RegKey key = OpenKeyRead(HKEY_CLASSES_ROOT, keyPath);
  if (!key) return std::string();
  DWORD type = 0;
  std::vector<unsigned char> data;
  std::string command;
  if (QueryValue(key.Get(), "", type, data) && (type == REG_SZ || type == REG_EXPAND_SZ))
    command = RegistryDataToText(REG_SZ, data.data(), data.size(), false);
  return ExtractFileFromCommand(command);
}
}  // namespace

std::string GetDefaultBrowser() { return DefaultCommandOf("\\htmlfile\\shell\\open\\command"); }
std::string GetDefaultMailClient() { return DefaultCommandOf("\\mailto\\shell\\open\\command"); }

std::string WideToAnsi(const wchar_t* text, size_t maxChars) {
  size_t len = 0;
  while (text && len < maxChars && text[len]) ++len;
  if (len == 0) return std::string();
  const int size = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(len), &out[0], size, nullptr, nullptr);
  return out;
}

std::string ReadRegistryValueAsText(void* root, const std::string& keyPath, const std::string& valueName,
                                    bool textMode) {
  RegKey key = OpenKeyRead(static_cast<HKEY>(root), keyPath);
  if (!key) return std::string();
  DWORD type = 0;
  std::vector<unsigned char> data;
  if (!QueryValue(key.Get(), valueName, type, data)) return std::string();
  if (type == REG_EXPAND_SZ) {
    const std::string raw = RegistryDataToText(REG_SZ, data.data(), data.size(), false);
    const DWORD need = ExpandEnvironmentStringsA(raw.c_str(), nullptr, 0);
    if (need == 0) return raw;
    std::vector<char> out(need + 1, 0);
    ExpandEnvironmentStringsA(raw.c_str(), out.data(), need);
    return std::string(out.data(), strnlen(out.data(), out.size()));
  }
  return RegistryDataToText(type, data.data(), data.size(), textMode);
}

}  // namespace hxl
