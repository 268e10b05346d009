#include "HXL_Startup.h"

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shlguid.h>

#include <vector>

#include "HXL_Thread.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Registry.h"
#include "Qorvex_Routines.h"
#include "Qorvex_StrUtils.h"
#include "Qorvex_SystemLibraries.h"

namespace hxl {

namespace {

const char kRunKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kRunOnceKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char kRunOnceExKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
const char kRunServicesKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";
const char kRunServicesOnceKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce";
const char kSessionManagerKey[] = "\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kWinlogonKey[] = "\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
const char kWindowsKey[] = "\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

// Folder identifiers of the shell: the user's and the common startup folder.
constexpr int kUserStartupFolder = 7;     // CSIDL_STARTUP
constexpr int kCommonStartupFolder = 24;  // CSIDL_COMMON_STARTUP

// Resolving a shortcut: no window, no search for a moved target, no link tracking, no rewrite of
// the file; the high word bounds the time in milliseconds.
constexpr DWORD kResolveTimeoutMs = 1000;
constexpr DWORD kResolveFlags = DWORD{SLR_NO_UI} | DWORD{SLR_NOUPDATE} | DWORD{SLR_NOSEARCH} | DWORD{SLR_NOTRACK} |
                                DWORD{SLR_NOLINKINFO} | (kResolveTimeoutMs << 16);
// The longest arguments a shortcut holds.
constexpr int kMaxLinkArguments = 1024;

// Owns one reference of a COM interface.
template <typename I>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (p_) p_->Release();
  }
  I* operator->() const { return p_; }
  I* Get() const { return p_; }
  void** Put() { return reinterpret_cast<void**>(&p_); }

 private:
  I* p_ = nullptr;
};

// Reads the values of a key into entries: the value name, the text of a string value (a value
// of another type gives an entry without command), changed by `change` when given.
void ReadKeyValues(HKEY root, const std::string& path, TStartupEntries& entries,
                   std::string (*change)(const std::string&) = nullptr) {
  TRegistry reg(root);
  if (!reg.OpenKeyReadOnly(path)) return;
  TStringList names;
  reg.GetValueNames(names);
  for (const std::string& name : names) {
    DWORD type = REG_NONE;
    std::vector<unsigned char> data;
    if (!QueryValue(reg.CurrentKey(), name, type, data)) continue;  // gone in between
    std::string command = StartupValueText(type, data.data(), data.size());
    if (change) command = change(command);
    entries.push_back({name, std::move(command)});
  }
}

// The RunOnceEx groups of one root: every subkey but the dependency list, its values changed.
void ReadRunOnceEx(HKEY root, TStartupEntries& entries) {
  TRegistry reg(root);
  if (!reg.OpenKeyReadOnly(kRunOnceExKey)) return;
  TStringList groups;
  reg.GetKeyNames(groups);
  for (const std::string& group : groups) {
    if (IsRunOnceExDependKey(group)) continue;
    ReadKeyValues(root, std::string(kRunOnceExKey) + "\\" + group, entries, &RunOnceExCommand);
  }
}

void ReadBootExecute(TStartupEntries& entries) {
  RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, kSessionManagerKey);
  DWORD type = REG_NONE;
  std::vector<unsigned char> data;
  if (!key || !QueryValue(key.Get(), "BootExecute", type, data)) return;
  for (std::string& command : BootExecuteCommands(type, data.data(), data.size()))
    entries.push_back({"BootExecute", std::move(command)});
}

// Logon values: an entry for each value that exists, even an empty one.
void ReadWinlogon(TStartupEntries& entries) {
  RegKey key = OpenKeyRead(HKEY_LOCAL_MACHINE, kWinlogonKey);
  if (!key) return;
  for (const char* name : {"UserInit", "Shell"}) {
    DWORD type = REG_NONE;
    std::vector<unsigned char> data;
    if (QueryValue(key.Get(), name, type, data))
      entries.push_back({name, StartupValueText(type, data.data(), data.size())});
  }
}

void ReadLoadValue(TStartupEntries& entries) {
  RegKey key = OpenKeyRead(HKEY_CURRENT_USER, kWindowsKey);
  DWORD type = REG_NONE;
  std::vector<unsigned char> data;
  if (!key || !QueryValue(key.Get(), "Load", type, data)) return;
  std::string command = StartupValueText(type, data.data(), data.size());
  if (!IsBlank(command)) entries.push_back({"Load", std::move(command)});
}

bool IsShortcutFile(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

std::wstring WithoutTrailingBackslash(std::wstring folder) {
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

// The shortcuts of one startup folder, in the file system's order. A folder the shell does not
// name gives none (rather than the root folder of the current drive).
void ReadStartupFolder(int folderId, TStartupEntries& entries) {
  const std::wstring folder = WithoutTrailingBackslash(GetSpecialFolder(nullptr, folderId));
  if (folder.empty()) return;
  // The wide find functions keep names outside the ANSI code page; the 95 family has stubs only.
  using FindFirstFileWFn = HANDLE(WINAPI*)(LPCWSTR, LPWIN32_FIND_DATAW);
  using FindNextFileWFn = BOOL(WINAPI*)(HANDLE, LPWIN32_FIND_DATAW);
  static const auto findFirstW = LoadedProc<FindFirstFileWFn>("kernel32.dll", "FindFirstFileW");
  static const auto findNextW = LoadedProc<FindNextFileWFn>("kernel32.dll", "FindNextFileW");
  if (IsNT && findFirstW && findNextW) {
    WIN32_FIND_DATAW fd;
    FindHandle find(findFirstW((folder + L"\\*.lnk").c_str(), &fd));
    if (!find) return;
    do {
      if (!IsShortcutFile(fd.dwFileAttributes)) continue;
      const std::wstring path = folder + L"\\" + fd.cFileName;
      std::string target, arguments;
      const bool resolved = ResolveShellLink(path, target, arguments) == S_OK;
      entries.push_back(ShortcutEntry(WideToAnsi(fd.cFileName, MAX_PATH), resolved, target, arguments));
    } while (findNextW(find.Get(), &fd));
    return;
  }
  // The 95 family has the 8-bit file functions only.
  const std::string ansiFolder = WideToAnsi(folder);
  WIN32_FIND_DATAA fd;
  FindHandle find(FindFirstFileA((ansiFolder + "\\*.lnk").c_str(), &fd));
  if (!find) return;
  do {
    if (!IsShortcutFile(fd.dwFileAttributes)) continue;
    fd.cFileName[MAX_PATH - 1] = '\0';
    std::string target, arguments;
    const bool resolved = ResolveShellLink(ansiFolder + "\\" + fd.cFileName, target, arguments) == S_OK;
    entries.push_back(ShortcutEntry(fd.cFileName, resolved, target, arguments));
  } while (FindNextFileA(find.Get(), &fd));
}

// One section of an initialisation file of the Windows folder, through the profile functions
// (which read the registry instead where the system maps the file there).
std::vector<std::pair<std::string, std::string>> ReadProfileSection(const char* file, const char* section) {
  const std::string path = GetWindowsFolder() + "\\" + file;
  constexpr DWORD kMaxSection = 1u << 20;
  std::vector<char> buf(4096);
  DWORD got = 0;
  for (;;) {
    got = GetPrivateProfileSectionA(section, buf.data(), static_cast<DWORD>(buf.size()), path.c_str());
    if (got + 2 < buf.size() || buf.size() >= kMaxSection) break;  // complete, or as much as is kept
    buf.assign(buf.size() * 4, '\0');
  }
  if (got > buf.size()) got = static_cast<DWORD>(buf.size());
  return ParseProfileSection(buf.data(), got);
}

// Every step on the calling thread; `changedMode` tells that the thread holds the component
// library in another apartment model.
HRESULT ResolveOnThisThread(const std::wstring& fileName, std::string& target, std::string& arguments,
                            bool& changedMode) {
  const TOleAPI& ole = Ole();
  changedMode = false;
  if (!ole.CoInitialize || !ole.CoUninitialize || !ole.CoCreateInstance) return E_NOTIMPL;
  HRESULT hr = ole.CoInitialize(nullptr);
  changedMode = hr == RPC_E_CHANGED_MODE;
  if (FAILED(hr) && !changedMode) return hr;
  struct Uninit {
    const TOleAPI& ole;
    bool ours;
    ~Uninit() {
      if (ours) ole.CoUninitialize();  // only what this call initialised
    }
  } uninit{ole, SUCCEEDED(hr)};

  ComRef<IShellLinkA> link;
  ComRef<IPersistFile> file;
  hr = ole.CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.Put());
  if (SUCCEEDED(hr)) hr = link->QueryInterface(IID_IPersistFile, file.Put());
  if (FAILED(hr)) return hr;
  hr = file->Load(fileName.c_str(), STGM_READ);
  if (SUCCEEDED(hr)) hr = link->Resolve(nullptr, kResolveFlags);
  if (hr != S_OK) return hr;  // S_FALSE: the link could not be resolved
  char path[MAX_PATH + 1] = {0};
  hr = link->GetPath(path, MAX_PATH, nullptr, SLGP_UNCPRIORITY);
  if (FAILED(hr)) return hr;
  char args[kMaxLinkArguments + 1] = {0};
  hr = link->GetArguments(args, kMaxLinkArguments);
  if (FAILED(hr)) return hr;
  path[MAX_PATH] = '\0';
  args[kMaxLinkArguments] = '\0';
  target = path;
  arguments = args;
  return S_OK;
}

// Whether the file holds a shell link the shell's reader can be given (see IsWellFormedShellLink).
bool IsReadableShellLink(const std::wstring& fileName) {
  using CreateFileWFn = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  static const auto createFileW = LoadedProc<CreateFileWFn>("kernel32.dll", "CreateFileW");
  FileHandle file;
  if (IsNT && createFileW)
    file.Reset(createFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  else
    file.Reset(CreateFileA(WideToAnsi(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const DWORD size = GetFileSize(file.Get(), nullptr);
  if (size == INVALID_FILE_SIZE || size > kMaxShellLinkFile) return false;
  std::vector<unsigned char> data(size);
  DWORD got = 0;
  if (size && (!ReadFile(file.Get(), data.data(), size, &got, nullptr) || got != size)) return false;
  return IsWellFormedShellLink(data.data(), data.size());
}

}  // namespace

int32_t ResolveShellLink(const std::wstring& fileName, std::string& target, std::string& arguments) {
  target.clear();
  arguments.clear();
  if (!IsReadableShellLink(fileName)) return static_cast<int32_t>(E_FAIL);
  bool changedMode = false;
  HRESULT hr = ResolveOnThisThread(fileName, target, arguments, changedMode);
  if (changedMode && FAILED(hr)) {
    // The caller's apartment could not serve the link object: ask it on a thread of our own,
    // which has its own apartment.
    bool ignored = false;
    TThread worker;
    if (worker.Start([&] { hr = ResolveOnThisThread(fileName, target, arguments, ignored); })) worker.Join();
  }
  return static_cast<int32_t>(hr);
}

int32_t ResolveShellLink(const std::string& fileName, std::string& target, std::string& arguments) {
  std::wstring wide;
  const int n = MultiByteToWideChar(CP_ACP, 0, fileName.c_str(), -1, nullptr, 0);
  if (n > 0) {
    wide.assign(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, fileName.c_str(), -1, &wide[0], n);
    wide.resize(static_cast<size_t>(n - 1));
  }
  return ResolveShellLink(wide, target, arguments);
}

TStartup::TStartup() { SetExceptionModes(ModeSet(emExceptionStack)); }

TStartup::~TStartup() = default;

void TStartup::GetInfo() {
  for (TStartupEntries& list : lists_) list.clear();
  ReadRegistrySources();
  ReadStartupFolders();
  ReadIniFiles();
}

void TStartup::ReadRegistrySources() {
  ReadKeyValues(HKEY_CURRENT_USER, kRunKey, lists_[ssHKCURun]);
  ReadKeyValues(HKEY_LOCAL_MACHINE, kRunKey, lists_[ssHKLMRun]);
  ReadKeyValues(HKEY_CURRENT_USER, kRunOnceKey, lists_[ssHKCURunOnce]);
  ReadKeyValues(HKEY_LOCAL_MACHINE, kRunOnceKey, lists_[ssHKLMRunOnce]);
  ReadRunOnceEx(HKEY_CURRENT_USER, lists_[ssHKCURunOnceEx]);
  ReadRunOnceEx(HKEY_LOCAL_MACHINE, lists_[ssHKLMRunOnceEx]);
  ReadKeyValues(HKEY_LOCAL_MACHINE, kRunServicesKey, lists_[ssHKLMRunServices]);
  ReadKeyValues(HKEY_LOCAL_MACHINE, kRunServicesOnceKey, lists_[ssHKLMRunServicesOnce]);
  ReadKeyValues(HKEY_CURRENT_USER, kRunServicesKey, lists_[ssHKCURunServices]);
  ReadKeyValues(HKEY_CURRENT_USER, kRunServicesOnceKey, lists_[ssHKCURunServicesOnce]);
  ReadBootExecute(lists_[ssHKLMSessionManager]);
  ReadWinlogon(lists_[ssHKLMWinLogon]);
  ReadLoadValue(lists_[ssHKCULoad]);
}

void TStartup::ReadStartupFolders() {
  ReadStartupFolder(kCommonStartupFolder, lists_[ssCommonStartup]);
  ReadStartupFolder(kUserStartupFolder, lists_[ssUserStartup]);
}

void TStartup::ReadIniFiles() {
  AddProfileEntries(ReadProfileSection("WIN.INI", "windows"), {"run", "load"}, {}, lists_[ssWinIni]);
  AddProfileEntries(ReadProfileSection("SYSTEM.INI", "boot"), {"run", "load"}, {"shell"}, lists_[ssSystemIni]);
}

void TStartup::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteStartupReport(lists_, report);
  if (Standalone) WriteXMLFooter(report);
}

const TStartupEntries* TStartup::List(TStartupSource source) const {
  const int i = static_cast<int>(source);
  return (i >= 0 && i < kStartupSourceCount) ? &lists_[i] : nullptr;
}

int32_t TStartup::GetEntryCount(TStartupSource source) const {
  const TStartupEntries* list = List(source);
  return list ? static_cast<int32_t>(list->size()) : 0;
}

std::string TStartup::GetEntryName(TStartupSource source, int32_t index) const {
  const TStartupEntries* list = List(source);
  if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return std::string();
  return (*list)[static_cast<size_t>(index)].Name;
}

std::string TStartup::GetEntryCommand(TStartupSource source, int32_t index) const {
  const TStartupEntries* list = List(source);
  if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return std::string();
  return (*list)[static_cast<size_t>(index)].Command;
}

int32_t TStartup::RunsCount() const {
  size_t n = 0;
  for (const TStartupEntries& list : lists_) n += list.size();
  return static_cast<int32_t>(n);
}

}  // namespace hxl
