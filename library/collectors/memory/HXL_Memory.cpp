#include "HXL_Memory.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "Qorvex_Routines.h"
#include "Qorvex_Threads.h"

namespace hxl {

namespace {

// Unit state, filled lazily and never released.
using GlobalMemoryStatusExProc = BOOL(WINAPI*)(LPMEMORYSTATUSEX);
GlobalMemoryStatusExProc g_globalMemoryStatusEx = nullptr;
void* g_qtThunk = nullptr;

void* KernelProc(const char* name) {
  HMODULE kernel = GetModuleHandleA("kernel32");
  return kernel ? reinterpret_cast<void*>(GetProcAddress(kernel, name)) : nullptr;
}

}  // namespace

void* ModuleExportByOrdinal(void* module, unsigned ordinal) {
  const auto* base = static_cast<const unsigned char*>(module);
  if (!base) return nullptr;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const uint64_t imageSize = nt->OptionalHeader.SizeOfImage;
  if (!dir.VirtualAddress || uint64_t(dir.VirtualAddress) + sizeof(IMAGE_EXPORT_DIRECTORY) > imageSize) return nullptr;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  if (ordinal < exports->Base) return nullptr;
  const uint64_t index = ordinal - exports->Base;
  if (index >= exports->NumberOfFunctions || exports->AddressOfFunctions + 4 * (index + 1) > imageSize) return nullptr;
  const DWORD rva = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions)[index];
  if (!rva || rva >= imageSize) return nullptr;
  // An address inside the export directory names another module's export: not code here.
  if (rva >= dir.VirtualAddress && rva < uint64_t(dir.VirtualAddress) + dir.Size) return nullptr;
  return const_cast<unsigned char*>(base + rva);
}

namespace {

#if defined(__i386__)
// The 16-bit side of the 95 family, reached through the kernel's flat thunk.
uint32_t g_user16 = 0;               // 16-bit module handle of "user.exe"
uint32_t g_getFreeSystemResources = 0;  // its 16:16 procedure address

// The kernel exports the 16-bit module routines by ordinal only, and its GetProcAddress does not
// answer ordinals of its own module on the 95 family: they are read from the export directory.
void* KernelProcByOrdinal(unsigned ordinal) {
  return ModuleExportByOrdinal(GetModuleHandleA("kernel32"), ordinal);
}

// Calls a 16-bit procedure with one 16-bit argument through QT_Thunk (target 16:16 in EDX). The
// thunk uses 0x40 bytes below the caller's frame pointer as scratch; the argument is the last
// thing pushed before the call.
__attribute__((naked, noinline)) uint32_t __cdecl CallThunk16(void* thunk, uint32_t target, uint32_t argument) {
  __asm__(
      "pushl %ebp\n"
      "movl %esp, %ebp\n"
      "subl $0x40, %esp\n"
      "pushl %ebx\n"
      "pushl %esi\n"
      "pushl %edi\n"
      "movl 16(%ebp), %eax\n"
      "pushw %ax\n"
      "movl 12(%ebp), %edx\n"
      "call *8(%ebp)\n"
      "movzwl %ax, %eax\n"
      "leal -0x4c(%ebp), %esp\n"
      "popl %edi\n"
      "popl %esi\n"
      "popl %ebx\n"
      "leave\n"
      "ret\n");
}

using LoadLibrary16Proc = DWORD(WINAPI*)(LPCSTR);
using FreeLibrary16Proc = void(WINAPI*)(DWORD);
using GetProcAddress16Proc = DWORD(WINAPI*)(DWORD, LPCSTR);

TCriticalSection g_user16Lock;  // calls on several threads bind the 16-bit procedure once

uint16_t FreeResources95(uint16_t kind) {
  if (!g_qtThunk) return 90;  // no flat thunk: a system without 16-bit resources
  TLock lock(g_user16Lock);
  if (!g_getFreeSystemResources) {
    auto load16 = reinterpret_cast<LoadLibrary16Proc>(KernelProcByOrdinal(35));
    auto free16 = reinterpret_cast<FreeLibrary16Proc>(KernelProcByOrdinal(36));
    auto proc16 = reinterpret_cast<GetProcAddress16Proc>(KernelProcByOrdinal(37));
    const DWORD user = load16 ? load16("user.exe") : 0;
    if (user < 32) throw std::runtime_error("Can't load USER.EXE!");
    if (free16) free16(user);  // USER stays loaded by the system; its address remains valid
    const DWORD address = proc16 ? proc16(user, "GetFreeSystemResources") : 0;
    if (!address) throw std::runtime_error("Can't get address of GetFreeSystemResources");
    g_user16 = user;
    g_getFreeSystemResources = address;
  }
  return static_cast<uint16_t>(CallThunk16(g_qtThunk, g_getFreeSystemResources, kind));
}
#endif

}  // namespace

uint16_t GetFreeSystemResources16(uint16_t kind) {
  if (IsNT) return 90;
#if defined(__i386__)
  return FreeResources95(kind);
#else
  return 90;  // no 16-bit subsystem in this build
#endif
}

bool CallGlobalMemoryStatusEx(MEMORYSTATUSEX& status) {
  return g_globalMemoryStatusEx && g_globalMemoryStatusEx(&status);
}

// ---------------------------------------------------------------------------------------------
TResources::TResources() {
  SetExceptionModes(ModeSet(emExceptionStack));
  g_qtThunk = KernelProc("QT_Thunk");
}

void TResources::GetInfo() {
  system_ = ResourcePercent(GetFreeSystemResources16(0));
  user_ = ResourcePercent(GetFreeSystemResources16(2));
  gdi_ = ResourcePercent(GetFreeSystemResources16(1));
}

void TResources::Report(TStringList&, bool) {}

// ---------------------------------------------------------------------------------------------
TMemory::TMemory() {
  g_globalMemoryStatusEx = reinterpret_cast<GlobalMemoryStatusExProc>(KernelProc("GlobalMemoryStatusEx"));
  resources_.reset(new TResources);
  AddSubCollector(resources_.get());
  SetExceptionModes(ModeSet(emExceptionStack));
}

TMemory::~TMemory() = default;

void TMemory::GetInfo() {
  resources_->GetInfo();
  if (!UseExtendedMemoryStatus(OSVersionKind, IsNT, OSMajorVersion)) {
    MEMORYSTATUS ms;
    ZeroMemory(&ms, sizeof ms);
    ms.dwLength = sizeof ms;
    GlobalMemoryStatus(&ms);
    TMemoryStatusBasic s;
    s.MemoryLoad = ms.dwMemoryLoad;
    s.TotalPhys = ms.dwTotalPhys;
    s.AvailPhys = ms.dwAvailPhys;
    s.TotalPageFile = ms.dwTotalPageFile;
    s.AvailPageFile = ms.dwAvailPageFile;
    s.TotalVirtual = ms.dwTotalVirtual;
    s.AvailVirtual = ms.dwAvailVirtual;
    ApplyMemoryStatus(s, values_);
  } else {
    MEMORYSTATUSEX ms;
    ZeroMemory(&ms, sizeof ms);
    ms.dwLength = sizeof ms;
    CallGlobalMemoryStatusEx(ms);  // without the function the record stays zero
    TMemoryStatusExtended s;
    s.MemoryLoad = ms.dwMemoryLoad;
    s.TotalPhys = ms.ullTotalPhys;
    s.AvailPhys = ms.ullAvailPhys;
    s.TotalPageFile = ms.ullTotalPageFile;
    s.AvailPageFile = ms.ullAvailPageFile;
    s.TotalVirtual = ms.ullTotalVirtual;
    s.AvailVirtual = ms.ullAvailVirtual;
    s.AvailExtendedVirtual = ms.ullAvailExtendedVirtual;
    ApplyMemoryStatus(s, values_);
  }
  SYSTEM_INFO si;
  ZeroMemory(&si, sizeof si);
  GetSystemInfo(&si);
  TAddressSpaceInfo a;
  a.PageSize = si.dwPageSize;
  a.MinimumApplicationAddress = reinterpret_cast<uintptr_t>(si.lpMinimumApplicationAddress);
  a.MaximumApplicationAddress = reinterpret_cast<uintptr_t>(si.lpMaximumApplicationAddress);
  a.AllocationGranularity = si.dwAllocationGranularity;
  a.PointerBits = sizeof(void*) * 8;
  ApplyAddressSpace(a, values_);
}

void TMemory::Report(TStringList& report, bool Standalone) {
  if (Standalone) WriteXMLHeader(report);
  WriteMemoryLines(values_, report);
  if (Standalone) WriteXMLFooter(report);
}

}  // namespace hxl
