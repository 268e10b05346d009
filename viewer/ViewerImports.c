/* Run-time binding of the 32-bit viewer's system functions that the oldest systems it runs on
   lack (Windows 95 and NT 4.0): functions of later versions, the wide-character functions that
   the 95 family exports only as failing stubs or not at all, and the libraries that a system may
   not have (imm32.dll without an input method, msimg32.dll before 98 and 2000). The viewer and
   the source editor it links call them through import-table entries; each entry is defined here
   and points at a small stub that looks the function up by name on its first call (loading its
   library when needed, kept for the life of the process) and jumps to it, or, where the system
   has none, to the stand-in of SystemFallbacks.h or to an answer of failure (zero, with
   ERROR_CALL_NOT_IMPLEMENTED). The 64-bit program runs only where all of them exist. */
#if defined(_WIN32) && defined(__i386__)
#include <windows.h>
#include <commctrl.h>

#include "SystemFallbacks.h"

/* One bound function: its address once known (first: the stubs read it at offset 0), library,
   name and stand-in. */
typedef struct {
  FARPROC volatile address;
  const char* module;
  const char* name;
  FARPROC fallback;
} HXL_Bound;

/* Two first calls at once find and store the same address. */
FARPROC WINAPI HXL_ResolveBound(HXL_Bound* bound) __asm__("hxl_resolve_bound");
FARPROC WINAPI HXL_ResolveBound(HXL_Bound* bound) {
  HMODULE module = GetModuleHandleA(bound->module);
  FARPROC found;
  if (!module) module = LoadLibraryA(bound->module);
  found = module ? GetProcAddress(module, bound->name) : NULL;
  if (!found) found = bound->fallback;
  bound->address = found;
  return found;
}

#define HXL_STR(x) #x

/* HXL_BIND(library, function, decoration ("@" and the bytes of arguments, or nothing for the C
   runtime's), bytes of arguments popped, stand-in or 0). Both names a caller may use are defined:
   the import-table entry and the direct name (headers that do not declare a function imported
   make the compiler call that one). */
#define HXL_BIND(module, name, decoration, bytes, fallback)                                          \
  HXL_Bound hxl_bound_##name __asm__("hxl_bound_" #name) __attribute__((used)) = {                 \
      NULL, module, #name, (FARPROC)(void (*)(void))(fallback)};                                   \
  __asm__(".text\n\t.p2align 4\n"                                                                  \
          "hxl_fail_" #name ":\n\t"                                                               \
          "pushl $120\n\t" /* ERROR_CALL_NOT_IMPLEMENTED */                                        \
          "call *__imp__SetLastError@4\n\t"                                                        \
          "xorl %eax, %eax\n\t"                                                                    \
          "ret $" HXL_STR(bytes) "\n"                                                              \
          "hxl_stub_" #name ":\n\t"                                                               \
          "movl hxl_bound_" #name ", %eax\n\t"                                                     \
          "testl %eax, %eax\n\t"                                                                   \
          "jz 1f\n\t"                                                                              \
          "jmp *%eax\n"                                                                            \
          "1:\tcmpl $0, hxl_bound_" #name "+12\n\t"                                                \
          "jnz 2f\n\t"                                                                             \
          "movl $hxl_fail_" #name ", hxl_bound_" #name "+12\n"                                     \
          "2:\tpushl $hxl_bound_" #name "\n\t"                                                     \
          "call hxl_resolve_bound\n\t"                                                             \
          "jmp *%eax\n"                                                                            \
          "\t.globl _" #name decoration "\n"                                                     \
          "_" #name decoration " = hxl_stub_" #name "\n"                                           \
          ".data\n\t.p2align 2\n\t.globl __imp__" #name decoration "\n"                             \
          "__imp__" #name decoration ":\n\t.long hxl_stub_" #name "\n"                                \
          ".text\n");

/* Later versions: a stand-in where they are missing. */
HXL_BIND("user32.dll", MonitorFromWindow, "@8", 8, HXL_MonitorFromWindowFallback)
HXL_BIND("user32.dll", MonitorFromPoint, "@12", 12, HXL_MonitorFromPointFallback)
HXL_BIND("user32.dll", MonitorFromRect, "@8", 8, HXL_MonitorFromRectFallback)
HXL_BIND("user32.dll", GetMonitorInfoA, "@8", 8, HXL_GetMonitorInfoAFallback)
HXL_BIND("user32.dll", TrackMouseEvent, "@4", 4, HXL_TrackMouseEventFallback)
HXL_BIND("user32.dll", GetAncestor, "@8", 8, HXL_GetAncestorFallback)
HXL_BIND("user32.dll", NotifyWinEvent, "@16", 16, HXL_NotifyWinEventFallback)
HXL_BIND("msimg32.dll", AlphaBlend, "@44", 44, HXL_AlphaBlendFallback)
HXL_BIND("comctl32.dll", InitCommonControlsEx, "@4", 4, HXL_InitCommonControlsExFallback)

/* The input method functions: none without an input method (the editor then takes plain keys). */
HXL_BIND("imm32.dll", ImmGetContext, "@4", 4, 0)
HXL_BIND("imm32.dll", ImmReleaseContext, "@8", 8, 0)
HXL_BIND("imm32.dll", ImmNotifyIME, "@16", 16, 0)
HXL_BIND("imm32.dll", ImmSetCandidateWindow, "@8", 8, 0)
HXL_BIND("imm32.dll", ImmSetCompositionWindow, "@8", 8, 0)
HXL_BIND("imm32.dll", ImmEscapeW, "@16", 16, 0)
HXL_BIND("imm32.dll", ImmGetCompositionStringW, "@16", 16, 0)
HXL_BIND("imm32.dll", ImmSetCompositionFontW, "@8", 8, 0)
HXL_BIND("imm32.dll", ImmSetCompositionStringW, "@24", 24, 0)

/* Wide-character functions: real on the NT family, failing on the 95 family, whose windows are
   of the 8-bit kind. */
HXL_BIND("user32.dll", CreateWindowExW, "@48", 48, 0)
HXL_BIND("user32.dll", RegisterClassExW, "@4", 4, 0)
HXL_BIND("user32.dll", CallWindowProcW, "@20", 20, 0)
HXL_BIND("user32.dll", GetWindowLongW, "@8", 8, 0)
HXL_BIND("user32.dll", SetWindowLongW, "@12", 12, 0)
HXL_BIND("user32.dll", SendMessageW, "@16", 16, 0)
HXL_BIND("user32.dll", PostMessageW, "@16", 16, 0)
HXL_BIND("user32.dll", SetWindowTextW, "@8", 8, 0)
HXL_BIND("user32.dll", DrawTextW, "@20", 20, 0)
HXL_BIND("gdi32.dll", CreateFontIndirectW, "@4", 4, 0)
HXL_BIND("gdi32.dll", GetObjectW, "@12", 12, 0)
HXL_BIND("kernel32.dll", CompareStringW, "@24", 24, 0)
HXL_BIND("kernel32.dll", LCMapStringW, "@24", 24, 0)
HXL_BIND("kernel32.dll", GetDateFormatW, "@24", 24, 0)
HXL_BIND("kernel32.dll", GetTimeFormatW, "@24", 24, 0)
HXL_BIND("kernel32.dll", LoadLibraryExW, "@12", 12, 0)
/* The C runtime's (the caller removes the arguments). */
HXL_BIND("msvcrt.dll", _wfopen, "", 0, 0)
#endif
