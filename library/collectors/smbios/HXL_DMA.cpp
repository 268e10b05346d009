// Reading physical memory on Windows: the firmware table where the system hands it out, the
// physical-memory section on the NT family with a DOS helper as fallback, in place on the 95
// family.
#include "HXL_DMA.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>

#include "Qorvex_Handles.h"
#include "Qorvex_Native.h"
#include "Qorvex_Routines.h"

namespace hxl {

namespace {

// How long the DOS fallback may take before it counts as failed.
constexpr uint32_t kDumpTimeoutMs = 30000;

using NtOpenSectionFn = LONG(NTAPI*)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*);
using NtMapViewOfSectionFn = LONG(NTAPI*)(HANDLE, HANDLE, void**, ULONG_PTR, SIZE_T, LARGE_INTEGER*, SIZE_T*,
                                          DWORD, ULONG, ULONG);
using NtUnmapViewOfSectionFn = LONG(NTAPI*)(HANDLE, void*);
using NtCloseFn = LONG(NTAPI*)(HANDLE);

// The kernel's physical-memory section, mapped for reading.
bool ReadPhysicalSection(uint32_t address, uint32_t count, uint32_t pageSize, std::vector<uint8_t>& out) {
  InitNativeAPI();
  const auto openSection = reinterpret_cast<NtOpenSectionFn>(NativeAPI.NtOpenSection);
  const auto mapView = reinterpret_cast<NtMapViewOfSectionFn>(NativeAPI.NtMapViewOfSection);
  const auto unmapView = reinterpret_cast<NtUnmapViewOfSectionFn>(NativeAPI.NtUnmapViewOfSection);
  const auto close = reinterpret_cast<NtCloseFn>(NativeAPI.NtClose);
  if (!openSection || !mapView || !unmapView || !close) return false;

  wchar_t name[] = L"\\Device\\PhysicalMemory";
  UNICODE_STRING uname;
  uname.Buffer = name;
  uname.Length = static_cast<USHORT>((sizeof name) - sizeof(wchar_t));
  uname.MaximumLength = static_cast<USHORT>(sizeof name);
  OBJECT_ATTRIBUTES attributes;
  std::memset(&attributes, 0, sizeof attributes);
  attributes.Length = sizeof attributes;
  attributes.ObjectName = &uname;
  attributes.Attributes = 0x40;  // case-insensitive
  constexpr ACCESS_MASK kMapRead = 4;
  HANDLE section = nullptr;
  if (openSection(&section, kMapRead, &attributes) < 0 || !section) return false;

  bool ok = false;
  const uint32_t base = pageSize ? address - address % pageSize : address;
  LARGE_INTEGER offset;
  offset.QuadPart = base;
  SIZE_T viewSize = count + (address - base);
  void* view = nullptr;
  if (mapView(section, GetCurrentProcess(), &view, 0, 0, &offset, &viewSize, 1 /* ViewShare */, 0,
              PAGE_READONLY) >= 0 &&
      view) {
    // The system may start the view lower than asked; it says where in `offset`.
    const uint64_t skip = uint64_t{address} - static_cast<uint64_t>(offset.QuadPart);
    if (static_cast<uint64_t>(offset.QuadPart) <= address && skip + count <= viewSize) {
      out.assign(static_cast<const uint8_t*>(view) + skip, static_cast<const uint8_t*>(view) + skip + count);
      ok = true;
    }
    unmapView(GetCurrentProcess(), view);
  }
  close(section);
  return ok;
}

// The DOS box runs 16-bit programs only in a 32-bit process on 32-bit Windows of the NT family:
// 64-bit Windows has none (and may show an error box for a DOS program).
bool HasDOSBox() { return !RunsOn64BitWindows(); }

// Removes the dump folder and its files on every path.
class DumpFolder {
 public:
  ~DumpFolder() {
    for (const std::string& f : files_) DeleteFileA(f.c_str());
    if (!path_.empty()) RemoveDirectoryA(path_.c_str());
  }
  // Creates a folder "~RomDmpN" of its own in `temp`: CreateDirectory fails on a name that
  // exists, so a folder (or file) someone else placed there is never used. On the NT family the
  // folder is open to the current user only where the security functions exist.
  bool Create(const std::string& temp) {
    for (int n = 1; n < 10000; ++n) {
      const std::string path = temp + "~RomDmp" + std::to_string(n);
      if (CreatePrivateDirectory(path)) {
        path_ = path;
        return true;
      }
      if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
  }
  std::string File(const std::string& name) {
    files_.push_back(path_ + "\\" + name);
    return files_.back();
  }

 private:
  static bool CreatePrivateDirectory(const std::string& path);
  std::string path_;
  std::vector<std::string> files_;
};

bool DumpFolder::CreatePrivateDirectory(const std::string& path) {
  using OpenProcessTokenFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE*);
  using GetTokenInformationFn = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, void*, DWORD, DWORD*);
  using InitializeAclFn = BOOL(WINAPI*)(ACL*, DWORD, DWORD);
  using AddAccessAllowedAceFn = BOOL(WINAPI*)(ACL*, DWORD, DWORD, PSID);
  using GetLengthSidFn = DWORD(WINAPI*)(PSID);
  using InitializeSecurityDescriptorFn = BOOL(WINAPI*)(PSECURITY_DESCRIPTOR, DWORD);
  using SetSecurityDescriptorDaclFn = BOOL(WINAPI*)(PSECURITY_DESCRIPTOR, BOOL, ACL*, BOOL);
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  auto bind = [advapi](const char* n) { return advapi ? reinterpret_cast<void*>(GetProcAddress(advapi, n)) : nullptr; };
  const auto openToken = reinterpret_cast<OpenProcessTokenFn>(bind("OpenProcessToken"));
  const auto tokenInfo = reinterpret_cast<GetTokenInformationFn>(bind("GetTokenInformation"));
  const auto initAcl = reinterpret_cast<InitializeAclFn>(bind("InitializeAcl"));
  const auto addAce = reinterpret_cast<AddAccessAllowedAceFn>(bind("AddAccessAllowedAce"));
  const auto sidLength = reinterpret_cast<GetLengthSidFn>(bind("GetLengthSid"));
  const auto initSd = reinterpret_cast<InitializeSecurityDescriptorFn>(bind("InitializeSecurityDescriptor"));
  const auto setDacl = reinterpret_cast<SetSecurityDescriptorDaclFn>(bind("SetSecurityDescriptorDacl"));

  if (IsNT && openToken && tokenInfo && initAcl && addAce && sidLength && initSd && setDacl) {
    HANDLE raw = nullptr;
    if (openToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) {
      KernelHandle token(raw);
      alignas(8) uint8_t user[256];
      DWORD got = 0;
      if (tokenInfo(token.Get(), TokenUser, user, sizeof user, &got)) {
        PSID sid = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
        alignas(8) uint8_t aclBuffer[512];
        ACL* acl = reinterpret_cast<ACL*>(aclBuffer);
        SECURITY_DESCRIPTOR sd;
        const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sidLength(sid);
        if (aclSize <= sizeof aclBuffer && initAcl(acl, aclSize, ACL_REVISION) &&
            addAce(acl, ACL_REVISION, GENERIC_ALL, sid) && initSd(&sd, SECURITY_DESCRIPTOR_REVISION) &&
            setDacl(&sd, TRUE, acl, FALSE)) {
          SECURITY_ATTRIBUTES sa = {sizeof sa, &sd, FALSE};
          return CreateDirectoryA(path.c_str(), &sa) != FALSE;
        }
      }
    }
  }
  return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
bool ReadFirmwareSMBIOS(TRawSMBIOS& raw) {
  using GetSystemFirmwareTableFn = UINT(WINAPI*)(DWORD, DWORD, void*, DWORD);
  const auto getTable = LoadedProc<GetSystemFirmwareTableFn>("kernel32.dll", "GetSystemFirmwareTable");
  if (!getTable) return false;
  constexpr DWORD kRSMB = 0x52534D42;  // 'RSMB'
  const UINT size = getTable(kRSMB, 0, nullptr, 0);
  if (size == 0 || size > (16u << 20)) return false;
  std::vector<uint8_t> buffer(size);
  const UINT got = getTable(kRSMB, 0, buffer.data(), size);
  if (got == 0 || got > size) return false;
  TRawSMBIOS parsed;
  ParseRawSMBIOS(buffer.data(), got, parsed);
  if (parsed.Table.empty()) return false;
  raw = std::move(parsed);
  return true;
}

bool TDMA::ReadMemory(uint32_t address, uint32_t count) {
  SYSTEM_INFO si;
  std::memset(&si, 0, sizeof si);
  GetSystemInfo(&si);
  if (si.dwPageSize) pageSize_ = si.dwPageSize;
  position_ = address;
  data_.clear();
  if (count == 0 || uint64_t{address} + count > (uint64_t{1} << 32)) return false;

  std::vector<uint8_t> block;
  if (IsNT) {
    if (!ReadPhysicalSection(address, count, pageSize_, block)) {
      // The DOS fallback: one 64 KB segment below 1 MB; only what lies inside it is read.
      if (address >= 0x100000 || !HasDOSBox()) return false;
      std::vector<uint8_t> segment;
      if (!DumpSegment(DumpSegmentOf(address), segment, kDumpTimeoutMs)) return false;
      const uint32_t offset = address & 0xFFFF;
      const uint32_t take = count < 0x10000 - offset ? count : 0x10000 - offset;
      block.assign(segment.begin() + offset, segment.begin() + offset + take);
    }
  } else {
    // The 95 family maps the first megabyte at its physical addresses in every process.
    if (sizeof(void*) != 4 || address >= 0x100000) return false;
    const void* source = reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
    if (IsBadReadPtr(source, count)) return false;
    block.assign(static_cast<const uint8_t*>(source), static_cast<const uint8_t*>(source) + count);
  }
  data_ = std::move(block);
  return true;
}

// ---------------------------------------------------------------------------------------------
bool WriteDumpProgram(uint8_t segment, const std::string& fileName) {
  uint8_t program[DumpProgramSize];
  if (!BuildDumpProgram(segment, program)) return false;
  bool ok = false;
  {
    // A new file only: nothing that already stands under the name is written through.
    FileHandle file(CreateFileA(fileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    ok = WriteFile(file.Get(), program, DumpProgramSize, &written, nullptr) && written == DumpProgramSize;
  }
  if (!ok) DeleteFileA(fileName.c_str());
  return ok;
}

bool RunRedirected(const std::string& program, const std::string& output, uint32_t timeoutMs) {
  // The command interpreter of the system folder; the environment's ComSpec could name any program.
  const std::string folder = GetSystemFolder();
  if (folder.empty()) return false;
  const std::string interpreter = folder + (folder.back() == '\\' ? "" : "\\") + "cmd.exe";
  // cmd strips the outer pair of quotes after /C, which keeps the quoted paths (they may hold blanks).
  std::string commandLine = "\"" + interpreter + "\" /C \"\"" + program + "\" > \"" + output + "\"\"";
  STARTUPINFOA si;
  std::memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi;
  std::memset(&pi, 0, sizeof pi);
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!CreateProcessA(interpreter.c_str(), line.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &si, &pi))
    return false;
  KernelHandle process(pi.hProcess), thread(pi.hThread);
  const bool done = WaitForSingleObject(process.Get(), timeoutMs) == WAIT_OBJECT_0;
  if (!done) TerminateProcess(process.Get(), 1);
  return done;
}

bool DumpSegment(uint8_t segment, std::vector<uint8_t>& dest, uint32_t timeoutMs) {
  char temp[MAX_PATH + 1] = {0};
  const DWORD n = GetTempPathA(MAX_PATH, temp);
  if (n == 0 || n >= MAX_PATH) return false;
  std::string folder(temp, n);
  if (folder.back() != '\\') folder += '\\';

  DumpFolder dump;
  if (!dump.Create(folder)) return false;
  const std::string program = dump.File("RomDump.com");
  const std::string output = dump.File("Rom.dmp");
  if (!WriteDumpProgram(segment, program)) return false;
  if (!RunRedirected(program, output, timeoutMs)) return false;

  FileHandle file(CreateFileA(output.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  std::vector<uint8_t> buffer(0x10000, 0);
  DWORD got = 0;
  if (!ReadFile(file.Get(), buffer.data(), 0x10000, &got, nullptr) || got != 0x10000) return false;
  dest = std::move(buffer);
  return true;
}

}  // namespace hxl
