// The records of the process list and the pure decoding behind it: SID text, window style names,
// the native process, driver and handle tables read from buffers the kernel filled (in the layout
// of either pointer size), service configuration texts and the report lines.
//
// Addresses are kept in 64 bits so that a 64-bit library holds them whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HXL_Common.h"

namespace hxl {

struct TModuleInfo {
  std::string Name;
  std::string Path;
  uint32_t ImageSize = 0;
  uint64_t EntryPoint = 0;
  uint64_t BaseAddress = 0;
};

// The native thread record (SYSTEM_THREAD_INFORMATION).
struct TThreadInfo {
  int64_t KernelTime = 0, UserTime = 0, CreateTime = 0;
  uint32_t WaitTime = 0;
  uint64_t StartAddress = 0;
  uint64_t ClientProcess = 0, ClientThread = 0;  // ClientId
  int32_t Priority = 0, BasePriority = 0;
  uint32_t ContextSwitchCount = 0, ThreadState = 0, WaitReason = 0;
};

struct TPrivilegeInfo {
  std::string Name, DisplayName;
  uint32_t Attributes = 0;
};

struct TTokenGroupInfo {
  std::string SID, Domain, Name;
  uint32_t Attributes = 0;
};

struct TVMCounters {
  uint64_t PeakVirtualSize = 0, VirtualSize = 0, PageFaultCount = 0, PeakWorkingSetSize = 0, WorkingSetSize = 0,
           QuotaPeakPagedPoolUsage = 0, QuotaPagedPoolUsage = 0, QuotaPeakNonPagedPoolUsage = 0,
           QuotaNonPagedPoolUsage = 0, PagefileUsage = 0, PeakPagefileUsage = 0;
};

struct TIOCounters {
  uint64_t ReadOperationCount = 0, WriteOperationCount = 0, OtherOperationCount = 0, ReadTransferCount = 0,
           WriteTransferCount = 0, OtherTransferCount = 0;
};

struct TProcessInfo {
  uint32_t PID = 0;
  std::string Name, ImageName, UserName;
  int32_t Priority = 0;
  uint32_t Usage = 0;
  uint32_t ParentPID = 0;
  uint32_t HandleCount = 0;
  uint32_t ThreadCount = 0;
  uint64_t DefaultHeapID = 0;
  uint32_t ModuleID = 0;
  int64_t CreateTime = 0, UserTime = 0, KernelTime = 0;
  TVMCounters VMCounters;
  TIOCounters IOCounters;
  std::vector<TModuleInfo> Modules;
  std::vector<TThreadInfo> Threads;
  std::vector<TPrivilegeInfo> Privileges;
  std::vector<TTokenGroupInfo> Groups;
};

struct TDriverInfo {
  std::string ImageName;
  uint32_t Index = 0;  // module index and rank words
  uint32_t ImageSize = 0;
  uint64_t MappedBase = 0, ImageBase = 0;
};

struct THandleInfo {
  uint32_t ProcessID = 0;
  uint16_t Handle = 0;
  uint16_t ObjectType = 0;  // type number (low byte) and flags (high byte), or the index of the queried type name
  uint32_t GrantedAccess = 0;
  uint64_t Object = 0;
  std::string Name, TypeName;
};

struct TServiceInfo {
  std::string Dependencies, DisplayName, KeyName, ImagePath, StartName, Group;
  uint32_t StartType = 0, TagID = 0, ErrorControl = 0;
  int32_t Status = -1;
  uint32_t ServiceType = 0;
};

struct TRectangle {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TWindowInfo {
  std::string ClassName, Text;
  uint64_t Handle = 0;
  uint32_t ProcessID = 0, ThreadID = 0;
  uint64_t ParentWindow = 0, WndProc = 0, Instance = 0, ID = 0, UserData = 0;
  uint32_t Style = 0, ExStyle = 0;
  TRectangle WindowRect, ClientRect;
  uint32_t Atom = 0, ClassExtraBytes = 0, WindowExtraBytes = 0;
  uint64_t ClassWndProc = 0, ClassInstance = 0, Background = 0, Cursor = 0, Icon = 0;
  uint32_t ClassStyle = 0;
  TStringList StyleNames, ExStyleNames, ClassStyleNames;
  bool Visible = false;
};

// ---------------------------------------------------------------------------------------------
// "S-1-", the identifier authority in decimal, then "-" and each sub-authority in decimal. `sid` is the SID's bytes (revision, count, authority, sub-authorities); empty
// when they are shorter than the count says.
std::string GetSidText(const unsigned char* sid, size_t size);

// The names of the flags set in a window's style, extended style and class style.
void StyleNamesOf(uint32_t style, TStringList& names);
void ExStyleNamesOf(uint32_t exStyle, TStringList& names);  // none at all for 0 (or a negative value)
void ClassStyleNamesOf(uint32_t classStyle, TStringList& names);

// The service type code of a platform service type (0 kernel driver ... 6 interactive process;
// anything else 0).
uint32_t ServiceTypeCode(uint32_t platformType);
// A binary path with every double quote removed.
std::string WithoutQuotes(const std::string& text);
// The dependency list of a service configuration (names ended by NUL, the list by a second NUL;
// at most `size` bytes are read): every name followed by one blank, trimmed.
std::string DependenciesText(const char* list, size_t size);

// ---------------------------------------------------------------------------------------------
// Tables the kernel fills (NtQuerySystemInformation), read from a buffer of `size` bytes in the
// layout of a `pointerBits` (32 or 64) system. Entries that do not lie wholly within the buffer
// are not read.

struct TNativeLayout {
  unsigned pointerBits = sizeof(void*) * 8;
  bool nt4 = false;  // NT 4.0: no I/O counters, threads follow the VM counters
};

// The process table (class 5). `bufferAddress` is where the buffer lies in memory: the image
// name points into it. Each entry is applied to the record `find(pid)` gives.
struct TNativeProcess {
  uint32_t PID = 0, ParentPID = 0, HandleCount = 0, ThreadCount = 0;
  int32_t Priority = 0;
  std::u16string ImageName;  // as the kernel names it (the caller converts it to the code page)
  int64_t CreateTime = 0, UserTime = 0, KernelTime = 0;
  TVMCounters VMCounters;
  TIOCounters IOCounters;
  bool HasIOCounters = false;
  std::vector<TThreadInfo> Threads;
};
// Walks the entries by their next-entry offsets; a loop or an offset past the end stops the walk.
std::vector<TNativeProcess> ReadNativeProcesses(const unsigned char* buffer, size_t size, uint64_t bufferAddress,
                                                const TNativeLayout& layout);
// Copies a native entry into a process record, with `name` the converted image name (threads
// only when none are known).
void ApplyNativeProcess(const TNativeProcess& entry, const std::string& name, TProcessInfo& process);

// The kernel module table (class 11): a 32-bit count, then fixed entries.
std::vector<TDriverInfo> ReadDrivers(const unsigned char* buffer, size_t size, unsigned pointerBits);

// The handle table (class 16): a count, then fixed entries (16 bytes on 32-bit systems, 24 on
// 64-bit ones). Entries with handle 0 and, on NT 4, those of process 2 with type word 16 are
// skipped. At most `limit` handles are returned.
struct THandleWalk {
  uint32_t Declared = 0;  // the count the table states
  uint32_t Walked = 0;    // entries that lay within the buffer and were looked at
  uint32_t Skipped = 0;
  bool Truncated = false;  // the table stated more entries than the buffer or the limit held
  std::vector<THandleInfo> Handles;
};
THandleWalk ReadHandles(const unsigned char* buffer, size_t size, const TNativeLayout& layout, size_t limit);
// The type name of a handle's type word: the kernel object type table within its bounds, else
// "Unknown type %d".
std::string HandleTypeName(uint16_t typeWord);
// The index of a queried type name in the kernel object type table (any letter case), or -1.
int ObjectTypeIndex(const std::string& typeName);

// ---------------------------------------------------------------------------------------------
// The loader's module list in a process's memory (NT family), in the layout of a `pointerBits`
// (32 or 64) process: where the environment block keeps the loader data, where that keeps the
// head of the load-order list, and the bytes of one list entry up to the module's base name.
struct TLoaderOffsets {
  size_t PebLoaderData = 0;   // pointer to the loader data within the environment block
  size_t LoadOrderHead = 0;   // list head within the loader data
  size_t EntryBytes = 0;      // bytes read of each entry (its load-order link comes first)
};
TLoaderOffsets LoaderOffsets(unsigned pointerBits);

struct TLoaderEntry {
  uint64_t Next = 0;  // the next entry's load-order link (the list head after the last)
  uint64_t DllBase = 0, EntryPoint = 0;
  uint32_t SizeOfImage = 0;
  uint16_t FullNameBytes = 0, BaseNameBytes = 0;  // lengths of the UTF-16 texts
  uint64_t FullNameAddress = 0, BaseNameAddress = 0;
};
// Decodes one entry from `size` bytes (false, `entry` untouched, when fewer than EntryBytes).
bool ReadLoaderEntry(const unsigned char* bytes, size_t size, unsigned pointerBits, TLoaderEntry& entry);
// The loader points the base name into the full name's text: the index of its first character
// there, or -1 when it lies elsewhere (then it is read on its own).
long BaseNameIndexInFullName(const TLoaderEntry& entry);

// ---------------------------------------------------------------------------------------------
// Report: the ProcessList element. `nt` picks the times and counters, else the usage count.
void WriteProcessLines(const std::vector<TProcessInfo>& processes, bool nt, TStringList& report);

}  // namespace hxl
