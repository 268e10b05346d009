#include "HXL_Processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "Qorvex_AdvAPI.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Library.h"
#include "Qorvex_Native.h"
#include "Qorvex_Routines.h"

namespace hxl {

namespace {

// ---------------------------------------------------------------------------------------------
// Tool help (kernel32 of the 95 family and of 2000 and later) and the process-status library
// (psapi.dll, NT family): bound by name.
struct TToolHelp {
  decltype(&CreateToolhelp32Snapshot) CreateSnapshot;
  decltype(&Process32First) ProcessFirst;
  decltype(&Process32Next) ProcessNext;
  decltype(&Module32First) ModuleFirst;
  decltype(&Module32Next) ModuleNext;
  decltype(&Thread32First) ThreadFirst;
  decltype(&Thread32Next) ThreadNext;
  bool Ready() const { return CreateSnapshot && ProcessFirst && ProcessNext; }
};

TToolHelp ToolHelp() {
  const char k[] = "kernel32.dll";
  if (OSVersionKind == wvWinNT4) return {};  // NT 4 has none (a newer system answering as NT 4 may)
  return {LoadedProc<decltype(&CreateToolhelp32Snapshot)>(k, "CreateToolhelp32Snapshot"),
          LoadedProc<decltype(&Process32First)>(k, "Process32First"),
          LoadedProc<decltype(&Process32Next)>(k, "Process32Next"),
          LoadedProc<decltype(&Module32First)>(k, "Module32First"),
          LoadedProc<decltype(&Module32Next)>(k, "Module32Next"),
          LoadedProc<decltype(&Thread32First)>(k, "Thread32First"),
          LoadedProc<decltype(&Thread32Next)>(k, "Thread32Next")};
}

using EnumProcessModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, LPDWORD);
using GetModuleFileNameExAFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD);
struct TModuleInformation {
  LPVOID lpBaseOfDll;
  DWORD SizeOfImage;
  LPVOID EntryPoint;
};
using GetModuleInformationFn = BOOL(WINAPI*)(HANDLE, HMODULE, TModuleInformation*, DWORD);

TOptionalLibrary g_psapi("psapi.dll");
struct TPSAPI {
  EnumProcessModulesFn EnumProcessModules = nullptr;
  GetModuleFileNameExAFn GetModuleFileNameExA = nullptr;
  GetModuleInformationFn GetModuleInformation = nullptr;
};
TBoundTable<TPSAPI> g_ps;

const TPSAPI& PSAPI() {
  return g_ps.Get([](TPSAPI& ps) {
    if (!IsNT || !g_psapi.Proc<FARPROC>("EnumProcesses")) return;
    ps.EnumProcessModules = g_psapi.Proc<EnumProcessModulesFn>("EnumProcessModules");
    ps.GetModuleFileNameExA = g_psapi.Proc<GetModuleFileNameExAFn>("GetModuleFileNameExA");
    ps.GetModuleInformation = g_psapi.Proc<GetModuleInformationFn>("GetModuleInformation");
  });
}

// ---------------------------------------------------------------------------------------------
// Native API.
using NTSTATUS_ = LONG;
using NtQuerySystemInformationFn = NTSTATUS_(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
using NtQueryObjectFn = NTSTATUS_(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
using NtQueryInformationFn = NTSTATUS_(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
using NtDuplicateObjectFn = NTSTATUS_(NTAPI*)(HANDLE, HANDLE, HANDLE, PHANDLE, ACCESS_MASK, ULONG, ULONG);
using NtCloseFn = NTSTATUS_(NTAPI*)(HANDLE);

struct TUnicodeString {
  USHORT Length;
  USHORT MaximumLength;
  PWSTR Buffer;
};

struct TProcessBasic {
  LONG_PTR ExitStatus;
  PVOID PebBaseAddress;
  ULONG_PTR AffinityMask;
  LONG_PTR BasePriority;
  ULONG_PTR UniqueProcessId;
  ULONG_PTR InheritedFromUniqueProcessId;
};

constexpr NTSTATUS_ kBufferOverflow = static_cast<NTSTATUS_>(0x80000005L);
constexpr NTSTATUS_ kInfoLengthMismatch = static_cast<NTSTATUS_>(0xC0000004L);
constexpr size_t kMaxSystemTable = 256u << 20;  // no table the kernel returns comes near this

template <typename Fn>
Fn Native(void* address) {
  return reinterpret_cast<Fn>(address);
}

// A byte buffer whose new bytes are left as they are: the kernel writes what a table uses, and a
// large first buffer is not written through (and paged in) only to be overwritten.
template <typename T>
struct TUninitialised : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = TUninitialised<U>;
  };
  TUninitialised() = default;
  template <typename U>
  TUninitialised(const TUninitialised<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using TTableBuffer = std::vector<unsigned char, TUninitialised<unsigned char>>;

// One system information class into a buffer that grows while the kernel asks for more; false
// (buffer empty) on any other failure. `length` is what the kernel says it wrote (the whole
// buffer, zeroed before the query, where it does not say).
bool QuerySystemTable(ULONG cls, size_t initial, size_t step, TTableBuffer& buffer, size_t& length) {
  auto query = Native<NtQuerySystemInformationFn>(NativeAPI.NtQuerySystemInformation);
  buffer.clear();
  if (!query) return false;
  size_t size = initial;
  bool zeroed = false;
  for (int attempt = 0; attempt < 16 && size <= kMaxSystemTable; ++attempt) {
    buffer.clear();
    buffer.resize(size);
    if (zeroed) std::fill(buffer.begin(), buffer.end(), 0);
    ULONG returned = 0;
    const NTSTATUS_ status = query(cls, buffer.data(), static_cast<ULONG>(buffer.size()), &returned);
    if (status == 0) {
      if (returned && returned <= buffer.size()) {
        length = returned;
        return true;
      }
      if (zeroed) {
        length = buffer.size();
        return true;
      }
      zeroed = true;  // asked again into a zeroed buffer, read whole
      continue;
    }
    if (status != kBufferOverflow && status != kInfoLengthMismatch) break;
    size = std::max<size_t>(step ? size + step : size * 2, returned);
  }
  buffer.clear();
  return false;
}

TNativeLayout Layout() {
  TNativeLayout l;
  l.pointerBits = sizeof(void*) * 8;
  l.nt4 = IsNT4;
  return l;
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool FileExists(const std::string& path) {
  return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool SameText(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// The full path of a program found in `folder` or the system's search path; empty when absent.
std::string SearchProgram(const std::string& folder, const std::string& file) {
  if (file.empty()) return std::string();
  const std::string path = folder + ";" + GetSystemSearchPath();
  char found[MAX_PATH + 1] = {};
  char* filePart = nullptr;
  const DWORD n = SearchPathA(path.c_str(), file.c_str(), nullptr, MAX_PATH, found, &filePart);
  if (n == 0 || n > MAX_PATH) return std::string();
  char full[MAX_PATH + 1] = {};
  const DWORD m = GetFullPathNameA(found, MAX_PATH, full, &filePart);
  return m && m <= MAX_PATH ? std::string(full) : std::string(found);
}

// The entry point a module's header names, read from the process's memory; 0 when unreadable.
uint64_t EntryPointOf(HANDLE process, uint64_t base) {
  if (!process || !base) return 0;
  unsigned char dos[64] = {};
  SIZE_T got = 0;
  if (!ReadProcessMemory(process, reinterpret_cast<LPCVOID>(static_cast<uintptr_t>(base)), dos, sizeof dos, &got) ||
      got != sizeof dos || dos[0] != 'M' || dos[1] != 'Z')
    return 0;
  const uint32_t pe = static_cast<uint32_t>(dos[60] | dos[61] << 8 | dos[62] << 16 | dos[63] << 24);
  if (pe > 0x10000) return 0;
  unsigned char nt[44] = {};  // signature, file header, the optional header up to its entry point
  if (!ReadProcessMemory(process, reinterpret_cast<LPCVOID>(static_cast<uintptr_t>(base + pe)), nt, sizeof nt, &got) ||
      got != sizeof nt || std::memcmp(nt, "PE\0\0", 4) != 0)
    return 0;
  const uint32_t entry = static_cast<uint32_t>(nt[40] | nt[41] << 8 | nt[42] << 16 | nt[43] << 24);
  return entry ? base + entry : 0;
}

// The modules of a process from a tool-help snapshot: one pass over the process's module list
// (the process-status library walks it again for every module). Entry points come from the
// modules' headers when `process` can read them. False where there is no snapshot.
bool ReadModuleSnapshot(const TToolHelp& th, TProcessInfo& p, HANDLE process) {
  if (!th.CreateSnapshot || !th.ModuleFirst || !th.ModuleNext) return false;
  FileHandle snap(th.CreateSnapshot(TH32CS_SNAPMODULE, p.PID));
  if (!snap) return false;
  MODULEENTRY32 me = {};
  me.dwSize = sizeof me;
  std::vector<TModuleInfo> modules;
  for (BOOL ok = th.ModuleFirst(snap.Get(), &me); ok && modules.size() < 65536; ok = th.ModuleNext(snap.Get(), &me)) {
    TModuleInfo m;
    m.Name = me.szModule;
    m.Path = me.szExePath;
    m.BaseAddress = reinterpret_cast<uintptr_t>(me.modBaseAddr);
    m.ImageSize = me.modBaseSize;
    m.EntryPoint = EntryPointOf(process, m.BaseAddress);
    modules.push_back(std::move(m));
    me.dwSize = sizeof me;
  }
  if (modules.empty()) return false;
  p.Modules = std::move(modules);
  return true;
}

// True when `process` runs with this library's pointer size on a system of the same: only then
// does its environment block have the layout this library reads.
bool SamePointerSize(HANDLE process) {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  static const auto isWow64 = LoadedProc<IsWow64ProcessFn>("kernel32.dll", "IsWow64Process");
  if (sizeof(void*) == 4) return !RunsOn64BitWindows();
  BOOL wow64 = FALSE;
  return isWow64 && isWow64(process, &wow64) && !wow64;
}

bool ReadRemote(HANDLE process, uint64_t address, void* into, size_t size) {
  SIZE_T got = 0;
  return address && ReadProcessMemory(process, reinterpret_cast<LPCVOID>(static_cast<uintptr_t>(address)), into, size,
                                      &got) &&
         got == size;
}

// Tool help keeps its names in fixed arrays of this many characters, the last one its end.
constexpr size_t kModuleNameChars = 256, kModulePathChars = MAX_PATH;

std::string ModuleText(const wchar_t* text, size_t chars, size_t room) {
  std::string s = WideToAnsi(text, chars);
  if (s.size() >= room) s.resize(room - 1);
  return s;
}

// The modules through the process-status library (NT 4 and wherever there is no snapshot).
void ReadProcessModules(HANDLE process, TProcessInfo& p) {
  const TPSAPI& ps = PSAPI();
  if (!ps.EnumProcessModules || !ps.GetModuleFileNameExA) return;
  std::vector<HMODULE> modules(1024);
  DWORD needed = 0;
  if (!ps.EnumProcessModules(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed))
    return;
  const size_t count = std::min<size_t>(needed / sizeof(HMODULE), modules.size());
  for (size_t i = 0; i < count; ++i) {
    char path[MAX_PATH + 1] = {};
    if (!ps.GetModuleFileNameExA(process, modules[i], path, MAX_PATH)) continue;
    TModuleInfo m;
    m.Path = path;
    m.Name = FileNamePart(m.Path);
    TModuleInformation mi = {};
    if (ps.GetModuleInformation && ps.GetModuleInformation(process, modules[i], &mi, sizeof mi)) {
      m.ImageSize = mi.SizeOfImage;
      m.EntryPoint = reinterpret_cast<uintptr_t>(mi.EntryPoint);
      m.BaseAddress = reinterpret_cast<uintptr_t>(mi.lpBaseOfDll);
    }
    p.Modules.push_back(std::move(m));
  }
}

// Modules, image path and token of a process this process can open (NT family). With `all`
// false only the image path: the program, first on the loader's list, is its only module read,
// and the token is left alone.
void FillFromProcessHandle(const TToolHelp& th, TProcessInfo& p, bool all) {
  KernelHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, p.PID));
  if (!process) return;
  if (!ReadLoaderModules(process.Get(), p.Modules, all ? 65536 : 1) && !ReadModuleSnapshot(th, p, process.Get()))
    ReadProcessModules(process.Get(), p);
  if (!p.Modules.empty()) p.ImageName = p.Modules.front().Path;  // the program comes first
  if (!all) return;
  std::string user, domain;
  if (GetProcessUser(process.Get(), user, domain)) p.UserName = domain.empty() ? user : Format("%s/%s", domain, user);
  GetProcessPrivileges(process.Get(), p.Privileges);
  GetProcessGroups(process.Get(), p.Groups);
}

// ---------------------------------------------------------------------------------------------
// Window walk.
constexpr size_t kMaxWindows = 100000;
constexpr int kMaxWindowDepth = 256;

void WalkChildren(HWND parent, int depth, std::vector<TWindowInfo>& list) {
  if (depth > kMaxWindowDepth) return;
  for (HWND w = GetWindow(parent, GW_CHILD); w && list.size() < kMaxWindows; w = GetWindow(w, GW_HWNDNEXT)) {
    if (list.size() % 100 == 0) list.reserve(list.size() + 100);
    list.emplace_back();
    ReadWindowInfo(w, list.back());
    WalkChildren(w, depth + 1, list);
  }
}

}  // namespace

bool ReadLoaderModules(void* processHandle, std::vector<TModuleInfo>& modules, size_t most) {
  HANDLE process = static_cast<HANDLE>(processHandle);
  auto query = Native<NtQueryInformationFn>(NativeAPI.NtQueryInformationProcess);
  if (!process || !query || !SamePointerSize(process)) return false;
  TProcessBasic basic = {};
  if (query(process, 0, &basic, sizeof basic, nullptr) != 0 || !basic.PebBaseAddress) return false;
  const unsigned bits = sizeof(void*) * 8;
  const TLoaderOffsets at = LoaderOffsets(bits);
  uintptr_t loaderData = 0, link = 0;
  if (!ReadRemote(process, reinterpret_cast<uintptr_t>(basic.PebBaseAddress) + at.PebLoaderData, &loaderData,
                  sizeof loaderData) ||
      !ReadRemote(process, loaderData + at.LoadOrderHead, &link, sizeof link))
    return false;
  const uint64_t head = loaderData + at.LoadOrderHead;
  std::vector<TModuleInfo> out;
  std::vector<unsigned char> bytes(at.EntryBytes);
  std::vector<wchar_t> text;
  // The list may change while it is read: a bound on its length ends any loop.
  while (link != head && out.size() < std::min<size_t>(most, 65536)) {
    TLoaderEntry e;
    if (!ReadRemote(process, link, bytes.data(), bytes.size()) ||
        !ReadLoaderEntry(bytes.data(), bytes.size(), bits, e))
      break;
    text.assign(e.FullNameBytes / 2 + 1, 0);
    if (!ReadRemote(process, e.FullNameAddress, text.data(), e.FullNameBytes / 2 * 2)) break;
    TModuleInfo m;
    m.Path = ModuleText(text.data(), e.FullNameBytes / 2, kModulePathChars);
    const long baseAt = BaseNameIndexInFullName(e);
    if (baseAt >= 0) {
      m.Name = ModuleText(text.data() + baseAt, e.BaseNameBytes / 2, kModuleNameChars);
    } else {
      text.assign(e.BaseNameBytes / 2 + 1, 0);
      if (!ReadRemote(process, e.BaseNameAddress, text.data(), e.BaseNameBytes / 2 * 2)) break;
      m.Name = ModuleText(text.data(), e.BaseNameBytes / 2, kModuleNameChars);
    }
    m.BaseAddress = e.DllBase;
    m.ImageSize = e.SizeOfImage;
    m.EntryPoint = e.EntryPoint;
    out.push_back(std::move(m));
    link = static_cast<uintptr_t>(e.Next);
  }
  if (out.empty()) return false;
  modules = std::move(out);
  return true;
}

namespace {

// A window's title as GetWindowTextA gives it. For a window of another process the system reads
// the stored title; for one of this process it sends the window a message and waits until its
// thread takes it, which may be long (the thread that called us may be measuring the processor)
// or forever (a host's window thread that hangs). There the stored title is read directly where
// the system offers that.
std::string WindowTitle(HWND w, DWORD processId) {
  char text[256] = {};
  if (processId == GetCurrentProcessId()) {
    using InternalGetWindowTextFn = int(WINAPI*)(HWND, LPWSTR, int);
    static const auto internalText = LoadedProc<InternalGetWindowTextFn>("user32.dll", "InternalGetWindowText");
    if (internalText) {
      wchar_t wide[256] = {};
      if (internalText(w, wide, 255) <= 0) return {};
      if (WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text - 1, nullptr, nullptr) <= 0) return {};
      return text;
    }
  }
  if (GetWindowTextA(w, text, 255) > 0) return text;
  return {};
}

}  // namespace

void ReadWindowInfo(void* window, TWindowInfo& info) {
  HWND w = static_cast<HWND>(window);
  TWindowInfo r;
  char text[256] = {};
  if (GetClassNameA(w, text, 255) > 0) r.ClassName = text;
  r.Handle = reinterpret_cast<uintptr_t>(w);
  DWORD pid = 0;
  r.ThreadID = GetWindowThreadProcessId(w, &pid);
  r.ProcessID = pid;
  r.Text = WindowTitle(w, pid);
  r.ParentWindow = static_cast<uint64_t>(GetWindowLongPtrA(w, GWLP_HWNDPARENT));
  r.WndProc = static_cast<uint64_t>(GetWindowLongPtrA(w, GWLP_WNDPROC));
  r.Instance = static_cast<uint64_t>(GetWindowLongPtrA(w, GWLP_HINSTANCE));
  r.ID = static_cast<uint64_t>(GetWindowLongPtrA(w, GWLP_ID));
  r.UserData = static_cast<uint64_t>(GetWindowLongPtrA(w, GWLP_USERDATA));
  r.Style = static_cast<uint32_t>(GetWindowLongA(w, GWL_STYLE));
  r.ExStyle = static_cast<uint32_t>(GetWindowLongA(w, GWL_EXSTYLE));
  RECT rc = {};
  if (GetWindowRect(w, &rc)) r.WindowRect = {rc.left, rc.top, rc.right, rc.bottom};
  if (GetClientRect(w, &rc)) r.ClientRect = {rc.left, rc.top, rc.right, rc.bottom};
  r.Atom = GetClassWord(w, GCW_ATOM);
  r.ClassExtraBytes = static_cast<uint32_t>(GetClassLongA(w, GCL_CBCLSEXTRA));
  r.WindowExtraBytes = static_cast<uint32_t>(GetClassLongA(w, GCL_CBWNDEXTRA));
  r.ClassWndProc = static_cast<uint64_t>(GetClassLongPtrA(w, GCLP_WNDPROC));
  r.ClassInstance = static_cast<uint64_t>(GetClassLongPtrA(w, GCLP_HMODULE));
  r.Background = static_cast<uint64_t>(GetClassLongPtrA(w, GCLP_HBRBACKGROUND));
  r.Cursor = static_cast<uint64_t>(GetClassLongPtrA(w, GCLP_HCURSOR));
  r.Icon = static_cast<uint64_t>(GetClassLongPtrA(w, GCLP_HICON));
  r.ClassStyle = static_cast<uint32_t>(GetClassLongA(w, GCL_STYLE));
  r.Visible = IsWindowVisible(w) != FALSE;
  StyleNamesOf(r.Style, r.StyleNames);
  ExStyleNamesOf(r.ExStyle, r.ExStyleNames);
  ClassStyleNamesOf(r.ClassStyle, r.ClassStyleNames);
  info = std::move(r);
}

TProcessList::TProcessList() {
  SetExceptionModes(ModeSet(emExceptionStack));
  if (IsNT) {
    EnablePrivilege("SeDebugPrivilege");
    EnablePrivilege("SeSecurityPrivilege");
    PSAPI();
    InitNativeAPI();
    InitAdvAPI();
  }
}

TProcessList::~TProcessList() = default;

int32_t TProcessList::ThreadCount() const {
  int64_t sum = 0;
  for (const TProcessInfo& p : processes_) sum += p.ThreadCount;
  return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

int TProcessList::IndexOfPID(uint32_t pid) const {
  for (size_t i = 0; i < processes_.size(); ++i)
    if (processes_[i].PID == pid) return static_cast<int>(i);
  return -1;
}

void TProcessList::GetProcess(int index, TProcessInfo& info) const {
  info = TProcessInfo();
  if (index >= 0 && static_cast<size_t>(index) < processes_.size()) info = processes_[static_cast<size_t>(index)];
}

TProcessInfo& TProcessList::ProcessOf(uint32_t pid) {
  const int i = IndexOfPID(pid);
  if (i >= 0) return processes_[static_cast<size_t>(i)];
  processes_.emplace_back();
  processes_.back().PID = pid;
  return processes_.back();
}

void TProcessList::GetInfo() {
  const bool all = detail_ == pdEverything;
  windows_.clear();
  if (all) ReadWindows();
  processes_.clear();
  drivers_.clear();
  handles_.clear();
  services_.clear();
  if (OSVersionKind != wvWinNT4) ReadToolHelp();
  if (IsNT) {
    ReadNative();
    if (!all) return;
    ReadDrivers();
    ReadHandles();
    ReadServices();
  }
}

void TProcessList::ReadWindows() {
  windows_.clear();
  windows_.reserve(100);
  HWND desktop = GetDesktopWindow();
  windows_.emplace_back();
  ReadWindowInfo(desktop, windows_.back());
  WalkChildren(desktop, 0, windows_);
  windows_.shrink_to_fit();
}

void TProcessList::ReadToolHelp() {
  const bool all = detail_ == pdEverything;
  const TToolHelp th = ToolHelp();
  if (!th.Ready()) return;
  FileHandle snap(th.CreateSnapshot(TH32CS_SNAPPROCESS, 0));
  if (!snap) return;
  // The 95 family's threads, from one snapshot shared by every process.
  std::map<uint32_t, std::vector<TThreadInfo>> threads;
  if (!IsNT && all && th.ThreadFirst && th.ThreadNext) {
    FileHandle ts(th.CreateSnapshot(TH32CS_SNAPTHREAD, 0));
    if (ts) {
      THREADENTRY32 te = {};
      te.dwSize = sizeof te;
      for (BOOL ok = th.ThreadFirst(ts.Get(), &te); ok; ok = th.ThreadNext(ts.Get(), &te)) {
        TThreadInfo t;
        t.ClientProcess = te.th32OwnerProcessID;
        t.ClientThread = te.th32ThreadID;
        t.BasePriority = te.tpBasePri;
        t.Priority = te.tpBasePri + te.tpDeltaPri;
        threads[te.th32OwnerProcessID].push_back(t);
        te.dwSize = sizeof te;
      }
    }
  }
  PROCESSENTRY32 pe = {};
  pe.dwSize = sizeof pe;
  for (BOOL ok = th.ProcessFirst(snap.Get(), &pe); ok; ok = th.ProcessNext(snap.Get(), &pe)) {
    TProcessInfo& p = ProcessOf(pe.th32ProcessID);
    p.Usage = pe.cntUsage;
    p.DefaultHeapID = pe.th32DefaultHeapID;
    p.ModuleID = pe.th32ModuleID;
    p.ThreadCount = pe.cntThreads;
    p.ParentPID = pe.th32ParentProcessID;
    p.Priority = pe.pcPriClassBase;
    if (IsNT) FillFromProcessHandle(th, p, all);
    const std::string exe = pe.szExeFile;
    if (!FileExists(p.ImageName)) {
      const std::string found = SearchProgram(FolderPart(exe), FileNamePart(exe));
      if (!found.empty()) p.ImageName = found;
    }
    // Without every detail the module list serves only to find a program path still missing.
    if (p.PID != 0 && p.Modules.size() < 2 && (all || p.ImageName.empty())) ReadModuleSnapshot(th, p, nullptr);
    // Where the entry names the program without its folder and no search found it, the module
    // list still knows where it was loaded from.
    if (p.ImageName.empty())
      for (const TModuleInfo& m : p.Modules)
        if (SameText(m.Name, FileNamePart(exe)) || SameText(m.Path, exe)) {
          p.ImageName = m.Path;
          break;
        }
    p.Name = FileNamePart(p.ImageName);
    if (p.Name.empty()) p.Name = p.PID == 0 ? "[System Idle Process]" : FileNamePart(exe);
    if (!IsNT && p.Threads.empty()) {
      auto it = threads.find(p.PID);
      if (it != threads.end()) p.Threads = it->second;
    }
    pe.dwSize = sizeof pe;
  }
}

void TProcessList::ReadNative() {
  TTableBuffer buffer;
  size_t length = 0;
  if (!QuerySystemTable(5, 256 * 16568, 0, buffer, length)) return;
  const std::vector<TNativeProcess> entries =
      ReadNativeProcesses(buffer.data(), length, reinterpret_cast<uintptr_t>(buffer.data()), Layout());
  for (const TNativeProcess& e : entries) {
    const bool known = IndexOfPID(e.PID) >= 0;
    TProcessInfo& p = ProcessOf(e.PID);
    const std::string toolHelpName = p.Name;
    ApplyNativeProcess(e, WideToAnsi(reinterpret_cast<const wchar_t*>(e.ImageName.c_str()), e.ImageName.size()), p);
    if (!known && e.PID != 0) FillFromProcessHandle(ToolHelp(), p, detail_ == pdEverything);  // NT 4: no tool help filled it
    if (p.Name.empty()) p.Name = toolHelpName;
  }
}

void TProcessList::ReadOwnPriority() {
  const uint32_t self = GetCurrentProcessId();
  const int i = IndexOfPID(self);
  if (i < 0) return;
  TProcessInfo& p = processes_[static_cast<size_t>(i)];
  const TToolHelp th = ToolHelp();
  if (OSVersionKind != wvWinNT4 && th.Ready()) {
    FileHandle snap(th.CreateSnapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 pe = {};
    pe.dwSize = sizeof pe;
    for (BOOL ok = snap && th.ProcessFirst(snap.Get(), &pe); ok; ok = th.ProcessNext(snap.Get(), &pe)) {
      if (pe.th32ProcessID == self) {
        p.Priority = pe.pcPriClassBase;
        break;
      }
      pe.dwSize = sizeof pe;
    }
  }
  if (!IsNT) return;
  TTableBuffer buffer;
  size_t length = 0;
  if (!QuerySystemTable(5, 256 * 16568, 0, buffer, length)) return;
  for (const TNativeProcess& e :
       ReadNativeProcesses(buffer.data(), length, reinterpret_cast<uintptr_t>(buffer.data()), Layout()))
    if (e.PID == self) p.Priority = e.Priority;
}

void TProcessList::ReadDrivers() {
  TTableBuffer buffer;
  size_t length = 0;
  if (!QuerySystemTable(11, 32768, 1024, buffer, length)) return;
  drivers_ = hxl::ReadDrivers(buffer.data(), length, sizeof(void*) * 8);
}

namespace {

// The text an object information class starts with (1 the object's name, 2 its type name), in a
// buffer that grows once to the size the kernel asks for.
bool QueryObjectText(HANDLE h, ULONG cls, std::string& text) {
  auto query = Native<NtQueryObjectFn>(NativeAPI.NtQueryObject);
  if (!query) return false;
  std::vector<unsigned char> buf(2048, 0);
  ULONG need = 0;
  NTSTATUS_ status = query(h, cls, buf.data(), static_cast<ULONG>(buf.size()), &need);
  if (status != 0 && need > buf.size() && need <= 65536) {
    buf.assign(need, 0);
    status = query(h, cls, buf.data(), static_cast<ULONG>(buf.size()), &need);
  }
  if (status != 0) return false;
  const auto* s = reinterpret_cast<const TUnicodeString*>(buf.data());
  if (!s->Buffer || !s->Length) return false;
  text = WideToAnsi(s->Buffer, s->Length / sizeof(wchar_t));
  return true;
}

struct TThreadBasic {
  LONG_PTR ExitStatus;
  PVOID TebBaseAddress;
  ULONG_PTR UniqueProcess;
  ULONG_PTR UniqueThread;
  ULONG_PTR AffinityMask;
  LONG Priority;
  LONG BasePriority;
};

// Type and name of one handle through a handle of our own to the same object. The table's type
// number stands for one object type: its name is asked once per walk and kept in `typeNames`
// (indexed by that number).
void NameHandle(HANDLE h, THandleInfo& info, std::vector<std::string>& typeNames) {
  std::string& known = typeNames[info.ObjectType & 0xFF];
  if (known.empty() && !QueryObjectText(h, 2, known)) return;
  const std::string type = known;
  info.TypeName = type;
  const int index = ObjectTypeIndex(type);
  if (index >= 0) info.ObjectType = static_cast<uint16_t>(index);
  if (SameText(type, "Process")) {
    auto q = Native<NtQueryInformationFn>(NativeAPI.NtQueryInformationProcess);
    TProcessBasic b = {};
    if (q && q(h, 0, &b, sizeof b, nullptr) == 0) info.Name = Format("PID: %d", static_cast<uint64_t>(b.UniqueProcessId));
  } else if (SameText(type, "Thread")) {
    auto q = Native<NtQueryInformationFn>(NativeAPI.NtQueryInformationThread);
    TThreadBasic b = {};
    if (q && q(h, 0, &b, sizeof b, nullptr) == 0)
      info.Name = Format("TID: %d (PID: %d)", static_cast<uint64_t>(b.UniqueThread), static_cast<uint64_t>(b.UniqueProcess));
  } else if (!SameText(type, "File")) {
    // A file's name is never asked: for some pipes the query waits without end.
    std::string name;
    if (QueryObjectText(h, 1, name) && !name.empty()) info.Name = name;
  }
}

}  // namespace

void TProcessList::ReadHandles() {
  TTableBuffer buffer;
  size_t length = 0;
  if (!QuerySystemTable(16, 65536, 0, buffer, length)) return;
  THandleWalk walk = hxl::ReadHandles(buffer.data(), length, Layout(), MaxHandles);
  buffer = TTableBuffer();
  handles_ = std::move(walk.Handles);
  auto duplicate = Native<NtDuplicateObjectFn>(NativeAPI.NtDuplicateObject);
  auto close = Native<NtCloseFn>(NativeAPI.NtClose);
  if (!NativeAPI.NtQueryObject) return;
  const DWORD self = GetCurrentProcessId();
  const DWORD start = GetTickCount();
  // The table lists each process's handles together: the owner stays open while its run lasts.
  uint32_t ownerPID = 0;
  KernelHandle owner;
  std::vector<std::string> typeNames(256);
  for (THandleInfo& h : handles_) {
    if (GetTickCount() - start > HandleNamingMilliseconds) break;
    if (h.ProcessID == self) {
      NameHandle(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(h.Handle)), h, typeNames);
      continue;
    }
    if (!duplicate || !close) continue;
    if (h.ProcessID != ownerPID || !owner) {
      ownerPID = h.ProcessID;
      owner.Reset(OpenProcess(PROCESS_DUP_HANDLE, FALSE, h.ProcessID));
    }
    if (!owner) continue;
    HANDLE dup = nullptr;
    if (duplicate(owner.Get(), reinterpret_cast<HANDLE>(static_cast<uintptr_t>(h.Handle)), GetCurrentProcess(), &dup,
                  0, 0, DUPLICATE_SAME_ACCESS) != 0 ||
        !dup)
      continue;
    NameHandle(dup, h, typeNames);
    close(dup);
  }
}

void TProcessList::ReadServices() {
  std::vector<TServiceEntry> list;
  if (!ServiceGetList("", SERVICE_WIN32, SERVICE_STATE_ALL, list)) return;
  services_.reserve(list.size());
  for (const TServiceEntry& e : list) {
    TServiceInfo s;
    s.DisplayName = e.DisplayName;
    s.KeyName = e.KeyName;
    s.Status = e.Status;
    services_.push_back(std::move(s));
  }
  ServiceGetConfigs("", services_);
}

void TProcessList::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteProcessLines(processes_, IsNT, report);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
