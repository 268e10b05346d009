// Native NT functions bound by name from NTDLL.DLL, and the names of kernel object types.
#pragma once

#include <cstddef>

namespace hxl {

// Kernel object type names, indexed by type number.
constexpr int ObjectTypeNameCount = 27;
extern const char* const ObjectTypeNames[ObjectTypeNameCount];
// The name of a type number; out-of-range numbers read as "Unknown".
const char* ObjectTypeName(int type);

#ifdef _WIN32
// The native function table. Every address may be absent (null).
struct TNativeAPI {
  void* Module = nullptr;  // HMODULE of NTDLL.DLL
  void* NtQueryInformationToken = nullptr;
  void* NtOpenProcessToken = nullptr;
  void* NtOpenSection = nullptr;
  void* NtClose = nullptr;
  void* NtOpenProcess = nullptr;
  void* NtQuerySystemInformation = nullptr;
  void* NtCreateSection = nullptr;
  void* NtMapViewOfSection = nullptr;
  void* NtUnmapViewOfSection = nullptr;
  void* NtOpenFile = nullptr;
  void* NtCreateFile = nullptr;
  void* NtQueryObject = nullptr;
  void* NtQueryInformationProcess = nullptr;
  void* NtQueryInformationThread = nullptr;
  void* NtQueryInformationFile = nullptr;
  void* NtDuplicateObject = nullptr;
};
extern TNativeAPI NativeAPI;

// Binds the table (NT platform only); true when the module is present and NtQueryObject was found.
// Calling it again binds again.
bool InitNativeAPI();
// Releases the module when the library unloads.
void DoneNativeAPI();
#endif

}  // namespace hxl
