#include "Qorvex_Native.h"

#include <windows.h>

#include "Qorvex_Routines.h"
#include "Qorvex_Threads.h"

namespace hxl {

TNativeAPI NativeAPI;

namespace {
bool g_loadedByUs = false;  // the module came from LoadLibrary, so unloading releases it
TCriticalSection g_binding;  // areas gathered side by side may bind at the same time
}

bool InitNativeAPI() {
  if (!IsNT) return false;
  TLock lock(g_binding);
  HMODULE module = GetModuleHandleA("NTDLL.DLL");
  if (!module && !NativeAPI.Module) {
    module = LoadLibraryA("NTDLL.DLL");
    g_loadedByUs = module != nullptr;
  } else if (!module) {
    module = static_cast<HMODULE>(NativeAPI.Module);
  }
  NativeAPI.Module = module;
  if (!module) return false;
  auto bind = [module](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
  NativeAPI.NtQueryInformationToken = bind("NtQueryInformationToken");
  NativeAPI.NtOpenProcessToken = bind("NtOpenProcessToken");
  NativeAPI.NtOpenSection = bind("NtOpenSection");
  NativeAPI.NtClose = bind("NtClose");
  NativeAPI.NtOpenProcess = bind("NtOpenProcess");
  NativeAPI.NtQuerySystemInformation = bind("NtQuerySystemInformation");
  NativeAPI.NtCreateSection = bind("NtCreateSection");
  NativeAPI.NtMapViewOfSection = bind("NtMapViewOfSection");
  NativeAPI.NtUnmapViewOfSection = bind("NtUnmapViewOfSection");
  NativeAPI.NtOpenFile = bind("NtOpenFile");
  NativeAPI.NtCreateFile = bind("NtCreateFile");
  NativeAPI.NtQueryObject = bind("NtQueryObject");
  NativeAPI.NtQueryInformationProcess = bind("NtQueryInformationProcess");
  NativeAPI.NtQueryInformationThread = bind("NtQueryInformationThread");
  NativeAPI.NtQueryInformationFile = bind("NtQueryInformationFile");
  NativeAPI.NtDuplicateObject = bind("NtDuplicateObject");
  return NativeAPI.NtQueryObject != nullptr;
}

void DoneNativeAPI() {
  TLock lock(g_binding);
  if (NativeAPI.Module && g_loadedByUs) {
    // A failed release keeps the handle; unloading goes on.
    if (!FreeLibrary(static_cast<HMODULE>(NativeAPI.Module))) return;
  }
  NativeAPI = TNativeAPI();
  g_loadedByUs = false;
}

}  // namespace hxl
