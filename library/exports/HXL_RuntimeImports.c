/* The compiler's static runtime asks the system for a few wide-character functions that the 95
   family exports only as stubs that fail (the frame registration looks for a shared runtime
   module by a wide name; the runtime's locks are semaphores created through a wide name).
   Linked into the 32-bit images, these definitions take the place of the import-table entries
   and route the calls to the ANSI functions every Windows version has. The names are always
   plain ASCII module names or none. */
#if defined(__i386__) && defined(_WIN32)
#include <windows.h>

static BOOL ToAnsi(LPCWSTR wide, char* out, int size) {
  return WideCharToMultiByte(CP_ACP, 0, wide, -1, out, size, NULL, NULL) > 0;
}

static HMODULE WINAPI ModuleHandleW(LPCWSTR name) {
  char ansi[MAX_PATH];
  if (!name) return GetModuleHandleA(NULL);
  return ToAnsi(name, ansi, sizeof ansi) ? GetModuleHandleA(ansi) : NULL;
}

static HMODULE WINAPI LoadLibraryWide(LPCWSTR name) {
  char ansi[MAX_PATH];
  if (!name || !ToAnsi(name, ansi, sizeof ansi)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  return LoadLibraryA(ansi);
}

static HANDLE WINAPI SemaphoreW(LPSECURITY_ATTRIBUTES sa, LONG initial, LONG maximum, LPCWSTR name) {
  char ansi[MAX_PATH];
  if (!name) return CreateSemaphoreA(sa, initial, maximum, NULL);
  if (!ToAnsi(name, ansi, sizeof ansi)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  return CreateSemaphoreA(sa, initial, maximum, ansi);
}

HMODULE(WINAPI* hxl_imp_GetModuleHandleW)(LPCWSTR) __asm__("__imp__GetModuleHandleW@4") = ModuleHandleW;
HMODULE(WINAPI* hxl_imp_LoadLibraryW)(LPCWSTR) __asm__("__imp__LoadLibraryW@4") = LoadLibraryWide;
HANDLE(WINAPI* hxl_imp_CreateSemaphoreW)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR)
    __asm__("__imp__CreateSemaphoreW@16") = SemaphoreW;
#endif
