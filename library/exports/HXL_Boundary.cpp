#include "HXL_Boundary.h"

#include <float.h>
#include <windows.h>

#include <cstdint>

namespace hxl {

namespace {

// __builtin_setjmp/__builtin_longjmp restore only the registers: no unwinding runs, which is
// what a jump out of a fault handler needs.
struct Guard {
  void* jump[5];
};

DWORD g_tls = TLS_OUT_OF_INDEXES;

bool IsFatal(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
      return true;
    default:
      return false;
  }
}

Guard* CurrentGuard() {
  return g_tls == TLS_OUT_OF_INDEXES ? nullptr : static_cast<Guard*>(TlsGetValue(g_tls));
}

#if defined(__x86_64__)
// 64-bit: a vectored handler sees every fault first, also those that system code raises and
// handles itself, so it takes only faults whose address lies in this module's image.
uintptr_t g_imageBase = 0, g_imageEnd = 0;
void* g_vectoredHandler = nullptr;

void FindOwnImage() {
  MEMORY_BASIC_INFORMATION mbi;
  if (!VirtualQuery(reinterpret_cast<void*>(&FindOwnImage), &mbi, sizeof mbi)) return;
  const auto* dos = static_cast<const IMAGE_DOS_HEADER*>(mbi.AllocationBase);
  if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(dos) + dos->e_lfanew);
  g_imageBase = reinterpret_cast<uintptr_t>(dos);
  g_imageEnd = g_imageBase + nt->OptionalHeader.SizeOfImage;
}

LONG CALLBACK VectoredFaultHandler(EXCEPTION_POINTERS* info) {
  Guard* guard = CurrentGuard();
  if (!guard || !IsFatal(info->ExceptionRecord->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
  const auto at = reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress);
  if (at < g_imageBase || at >= g_imageEnd) return EXCEPTION_CONTINUE_SEARCH;
  __builtin_longjmp(guard->jump, 1);
}
#elif defined(__i386__)
// 32-bit: a frame handler registered on the thread's exception chain (works on every Windows
// version; vectored handlers only came with XP). It is asked only when nothing inside the work
// handled the fault, so every fatal fault there is ours to contain.
struct Registration {
  Registration* previous;
  void* handler;
};

Registration* ChainHead() {
  Registration* head;
  __asm__ __volatile__("movl %%fs:0, %0" : "=r"(head));
  return head;
}
void SetChainHead(Registration* head) { __asm__ __volatile__("movl %0, %%fs:0" : : "r"(head) : "memory"); }

extern "C" EXCEPTION_DISPOSITION __cdecl BoundaryFrameHandler(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
  Guard* guard = CurrentGuard();
  if (!guard || !IsFatal(record->ExceptionCode)) return ExceptionContinueSearch;
  __builtin_longjmp(guard->jump, 1);
}
#endif

// Runs the work inside the guard; returns true when it returned normally.
__attribute__((noinline)) bool Guarded(void (*work)(void*), void* context, Guard& guard) {
  bool ok = false;
  try {
    work(context);
    ok = true;
  } catch (...) {
    ok = false;
  }
  (void)guard;
  return ok;
}

}  // namespace

void InitBoundary() {
  if (g_tls == TLS_OUT_OF_INDEXES) g_tls = TlsAlloc();
#if defined(__x86_64__)
  FindOwnImage();
  if (!g_vectoredHandler) g_vectoredHandler = AddVectoredExceptionHandler(1, VectoredFaultHandler);
#endif
}

void DoneBoundary() {
#if defined(__x86_64__)
  if (g_vectoredHandler) RemoveVectoredExceptionHandler(g_vectoredHandler);
  g_vectoredHandler = nullptr;
#endif
  if (g_tls != TLS_OUT_OF_INDEXES) TlsFree(g_tls);
  g_tls = TLS_OUT_OF_INDEXES;
}

bool RunContained(void (*work)(void* context), void* context) {
  if (g_tls == TLS_OUT_OF_INDEXES) InitBoundary();
  // The host's floating-point settings: our code runs with every exception masked.
  const unsigned int hostFpu = _controlfp(0, 0);
  _controlfp(_MCW_EM, _MCW_EM);
  HANDLE process = GetCurrentProcess(), thread = GetCurrentThread();
  const DWORD priorityClass = GetPriorityClass(process);
  const int threadPriority = GetThreadPriority(thread);

  Guard guard;
  Guard* outer = CurrentGuard();
  volatile bool ok = false;
#if defined(__i386__)
  Registration* volatile savedHead = ChainHead();
  Registration registration = {savedHead, reinterpret_cast<void*>(&BoundaryFrameHandler)};
#endif
  if (__builtin_setjmp(guard.jump) == 0) {
    if (g_tls != TLS_OUT_OF_INDEXES) TlsSetValue(g_tls, &guard);
#if defined(__i386__)
    SetChainHead(&registration);
#endif
    ok = Guarded(work, context, guard);
  } else {
    ok = false;  // a fault jumped back here
  }
#if defined(__i386__)
  SetChainHead(savedHead);
#endif
  if (g_tls != TLS_OUT_OF_INDEXES) TlsSetValue(g_tls, outer);
  if (!ok) {
    // The work's own restorers may not have run.
    if (priorityClass) SetPriorityClass(process, priorityClass);
    if (threadPriority != THREAD_PRIORITY_ERROR_RETURN) SetThreadPriority(thread, threadPriority);
  }
  _clearfp();
#if defined(__i386__)
  _controlfp(hostFpu, _MCW_EM | _MCW_RC | _MCW_PC);
#else
  _controlfp(hostFpu, _MCW_EM | _MCW_RC);  // no precision control on x64
#endif
  return ok;
}

}  // namespace hxl
