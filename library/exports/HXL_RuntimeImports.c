/* The compiler's static runtime asks the system for a few wide-character functions that the 95
   family exports only as stubs that fail (the frame registration looks for a shared runtime
   module by a wide name; the runtime's locks are semaphores created through a wide name).
   Linked into the images, these definitions take the place of the import-table entries and
   route the calls to the ANSI functions every Windows version has (the names are always plain
   ASCII module names or none). The runtime never closes its lock semaphores and never frees the
   thread-local storage index of its emulated thread-local variables (one per load); both are
   recorded here so that the library can give them back when it is unloaded: the 95 family has
   only 64 to 80 such indexes per process, and a host that loads and frees the library again and
   again would run out. Its multibyte conversion asks for the lead bytes of a code page through a
   function NT 3.51 does not have: bound by name here, with the code page's lead-byte ranges as the
   answer where it is missing. */
#ifdef _WIN32
#include <windows.h>

#include "HXL_RuntimeImports.h"

#define HXL_RECORDED_SEMAPHORES 64
static HANDLE recorded[HXL_RECORDED_SEMAPHORES];
static LONG recordedCount;
static LONG recordLock; /* a spin flag: InterlockedExchange returns the old value on every version */

static void Record(HANDLE semaphore) {
  while (InterlockedExchange(&recordLock, 1)) Sleep(0);
  if (recordedCount < HXL_RECORDED_SEMAPHORES) recorded[recordedCount++] = semaphore;
  InterlockedExchange(&recordLock, 0);
}

void HXL_CloseRuntimeSemaphores(void) {
  LONG i;
  while (InterlockedExchange(&recordLock, 1)) Sleep(0);
  for (i = 0; i < recordedCount; ++i) CloseHandle(recorded[i]);
  recordedCount = 0;
  InterlockedExchange(&recordLock, 0);
}

/* Indexes allocated through the import and not freed yet. */
#define HXL_RECORDED_INDEXES 16
static DWORD recordedIndexes[HXL_RECORDED_INDEXES];
static LONG recordedIndexCount;

/* The system's own functions: in this file the plain names would call the definitions below. */
typedef DWORD(WINAPI* TlsAllocFn)(void);
typedef BOOL(WINAPI* TlsFreeFn)(DWORD);
/* As the plain function type that matches every other, so the casts below say what was meant. */
typedef void (*AnyFn)(void);
static AnyFn KernelFunction(const char* name) {
  return (AnyFn)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}

static DWORD WINAPI AllocIndex(void) {
  const TlsAllocFn alloc = (TlsAllocFn)KernelFunction("TlsAlloc");
  const DWORD index = alloc ? alloc() : TLS_OUT_OF_INDEXES;
  if (index == TLS_OUT_OF_INDEXES) return index;
  while (InterlockedExchange(&recordLock, 1)) Sleep(0);
  if (recordedIndexCount < HXL_RECORDED_INDEXES) recordedIndexes[recordedIndexCount++] = index;
  InterlockedExchange(&recordLock, 0);
  return index;
}

static BOOL WINAPI FreeIndex(DWORD index) {
  const TlsFreeFn release = (TlsFreeFn)KernelFunction("TlsFree");
  LONG i;
  while (InterlockedExchange(&recordLock, 1)) Sleep(0);
  for (i = 0; i < recordedIndexCount; ++i)
    if (recordedIndexes[i] == index) {
      recordedIndexes[i] = recordedIndexes[--recordedIndexCount];
      break;
    }
  InterlockedExchange(&recordLock, 0);
  return release && release(index);
}

void HXL_FreeRuntimeTlsIndexes(void) {
  const TlsFreeFn release = (TlsFreeFn)KernelFunction("TlsFree");
  LONG i;
  while (InterlockedExchange(&recordLock, 1)) Sleep(0);
  for (i = 0; i < recordedIndexCount && release; ++i) release(recordedIndexes[i]);
  recordedIndexCount = 0;
  InterlockedExchange(&recordLock, 0);
}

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
  if (!name) {
    HANDLE semaphore = CreateSemaphoreA(sa, initial, maximum, NULL);
    if (semaphore) Record(semaphore);
    return semaphore;
  }
  if (!ToAnsi(name, ansi, sizeof ansi)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  return CreateSemaphoreA(sa, initial, maximum, ansi);
}

/* The lead-byte ranges of a code page (pairs of first and last byte, ended by a zero pair). */
BOOL HXL_LeadByteOfCodePage(UINT codePage, BYTE c) {
  CPINFO info;
  int i;
  if (!GetCPInfo(codePage, &info)) return FALSE;
  for (i = 0; i + 1 < MAX_LEADBYTES && (info.LeadByte[i] || info.LeadByte[i + 1]); i += 2)
    if (c >= info.LeadByte[i] && c <= info.LeadByte[i + 1]) return TRUE;
  return FALSE;
}

#if defined(__i386__)
typedef BOOL(WINAPI* LeadByteExFn)(UINT, BYTE);

static BOOL WINAPI LeadByteEx(UINT codePage, BYTE c) {
  /* Every caller finds the same address: a race between two first calls stores it twice. */
  static LeadByteExFn volatile system;
  static LONG volatile looked;
  if (!looked) {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    system = kernel ? (LeadByteExFn)(void*)GetProcAddress(kernel, "IsDBCSLeadByteEx") : NULL;
    looked = 1;
  }
  if (system) return system(codePage, c);
  if (codePage == CP_ACP) return IsDBCSLeadByte(c);
  return HXL_LeadByteOfCodePage(codePage, c);
}

BOOL(WINAPI* hxl_imp_IsDBCSLeadByteEx)(UINT, BYTE) __asm__("__imp__IsDBCSLeadByteEx@8") = LeadByteEx;
HMODULE(WINAPI* hxl_imp_GetModuleHandleW)(LPCWSTR) __asm__("__imp__GetModuleHandleW@4") = ModuleHandleW;
HMODULE(WINAPI* hxl_imp_LoadLibraryW)(LPCWSTR) __asm__("__imp__LoadLibraryW@4") = LoadLibraryWide;
HANDLE(WINAPI* hxl_imp_CreateSemaphoreW)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR)
    __asm__("__imp__CreateSemaphoreW@16") = SemaphoreW;
DWORD(WINAPI* hxl_imp_TlsAlloc)(void) __asm__("__imp__TlsAlloc@0") = AllocIndex;
BOOL(WINAPI* hxl_imp_TlsFree)(DWORD) __asm__("__imp__TlsFree@4") = FreeIndex;
#else
DWORD(WINAPI* hxl_imp_TlsAlloc)(void) __asm__("__imp_TlsAlloc") = AllocIndex;
BOOL(WINAPI* hxl_imp_TlsFree)(DWORD) __asm__("__imp_TlsFree") = FreeIndex;
HANDLE(WINAPI* hxl_imp_CreateSemaphoreW)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR)
    __asm__("__imp_CreateSemaphoreW") = SemaphoreW;
/* Only the 32-bit images need these two. */
static HMODULE(WINAPI* const unusedModuleHandleW)(LPCWSTR) __attribute__((unused)) = ModuleHandleW;
static HMODULE(WINAPI* const unusedLoadLibraryW)(LPCWSTR) __attribute__((unused)) = LoadLibraryWide;
#endif
#endif
