#include "HXL_Boundary.h"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>

#include "HXL_CPU.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Threads.h"

namespace hxl {

namespace {

// __builtin_setjmp/__builtin_longjmp restore only the registers: no unwinding runs, which is
// what a jump out of a fault handler needs.
struct Guard {
  void* jump[5];
  volatile DWORD fault;  // the code of the fault that jumped back, if one did
};

DWORD g_tls = TLS_OUT_OF_INDEXES;

// A reason copied without letting a failure to copy it escape.
void StoreReason(std::string& reason, const char* text) {
  try {
    reason = text && *text ? text : "exception";
  } catch (...) {
    reason.clear();
  }
}

// "access violation (C0000005)", or the code alone for a fault without a name here.
void StoreFaultReason(std::string& reason, DWORD code) {
  const char* name = "processor fault";
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: name = "access violation"; break;
    case EXCEPTION_ILLEGAL_INSTRUCTION: name = "illegal instruction"; break;
    case EXCEPTION_PRIV_INSTRUCTION: name = "privileged instruction"; break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO: name = "integer division by zero"; break;
    case EXCEPTION_IN_PAGE_ERROR: name = "in-page error"; break;
    default: break;
  }
  char text[64] = {0};
  size_t n = 0;
  for (const char* p = name; *p && n < 40; ++p) text[n++] = *p;
  text[n++] = ' ';
  text[n++] = '(';
  for (int shift = 28; shift >= 0; shift -= 4) text[n++] = "0123456789ABCDEF"[(code >> shift) & 0xF];
  text[n++] = ')';
  StoreReason(reason, text);
}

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
  guard->fault = info->ExceptionRecord->ExceptionCode;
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
  guard->fault = record->ExceptionCode;
  __builtin_longjmp(guard->jump, 1);
}
#endif

// Runs the work inside the guard; returns true when it returned normally. The message of what
// it threw goes to `reason`, where one is asked for.
__attribute__((noinline)) bool Guarded(void (*work)(void*), void* context, Guard& guard, std::string* reason) {
  bool ok = false;
  try {
    work(context);
    ok = true;
  } catch (const std::exception& e) {
    ok = false;
    if (reason) StoreReason(*reason, e.what());
  } catch (...) {
    ok = false;
    if (reason) StoreReason(*reason, "unknown exception");
  }
  (void)guard;
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Floating-point state. The host's x87 control word and SSE control register may unmask
// exceptions or change rounding and precision; our code runs with the defaults (everything
// masked, round to nearest, the x87 unit at full precision) and the host gets its own settings
// back exactly, with no exception of ours left pending in the x87 status word.

// The x87 environment as FNSTENV stores it (32-bit layout, also in 64-bit mode).
struct X87Environment {
  uint16_t control, reserved0, status, reserved1, tag, reserved2;
  uint32_t instruction;
  uint16_t selector, opcode;
  uint32_t operand;
  uint16_t operandSelector, reserved3;
};
static_assert(sizeof(X87Environment) == 28, "FNSTENV layout");

constexpr uint16_t kOwnX87Control = 0x037F;  // all masked, 64-bit precision, round to nearest
constexpr uint32_t kOwnMXCSR = 0x1F80;       // all masked, round to nearest, no flush to zero
constexpr uint16_t kX87ExceptionFlags = 0x003F, kX87StackFault = 0x0040, kX87Summary = 0x0080,
                   kX87Busy = 0x8000;

// Whether the SSE control register exists: always on x86-64; on 32-bit x86 the processor must
// have SSE and the system must save its state (Windows 95 and NT 4 do not), otherwise touching
// it is an invalid instruction.
bool ProbeSSEControl() {
#if defined(__x86_64__)
  return true;
#else
  if (!CPUIDAvailable() || !RegisterBit(ExecuteCPUID(CPUIDLeaf.Signature).EDX, 25)) return false;
  using TIsProcessorFeaturePresent = BOOL(WINAPI*)(DWORD);
  const auto isPresent = LoadedProc<TIsProcessorFeaturePresent>("kernel32.dll", "IsProcessorFeaturePresent");
  return isPresent && isPresent(PF_XMMI_INSTRUCTIONS_AVAILABLE);
#endif
}

LONG g_sseControl = -1;  // -1 not probed yet, else 0 or 1

bool HaveSSEControl() {
  if (g_sseControl < 0) InterlockedExchange(&g_sseControl, ProbeSSEControl() ? 1 : 0);
  return g_sseControl == 1;
}

// The host's floating-point state for the time of a call.
class TFloatingPointShield {
 public:
  TFloatingPointShield() : sse_(HaveSSEControl()) {
    __asm__ __volatile__("fnstenv %0" : "=m"(host_));  // stores without waiting; masks everything
    __asm__ __volatile__("fnclex");
    __asm__ __volatile__("fldcw %0" : : "m"(kOwnX87Control));
    if (sse_) {
      __asm__ __volatile__("stmxcsr %0" : "=m"(hostMXCSR_));
      __asm__ __volatile__("ldmxcsr %0" : : "m"(kOwnMXCSR));
    }
  }
  ~TFloatingPointShield() {
    if (sse_) __asm__ __volatile__("ldmxcsr %0" : : "m"(hostMXCSR_));
    // The host's sticky flags come back as they were, except those its control word unmasks:
    // those would raise an exception at the host's next x87 instruction.
    X87Environment env = host_;
    const uint16_t pending = env.status & kX87ExceptionFlags & ~env.control;
    if (pending) env.status &= static_cast<uint16_t>(~(pending | kX87StackFault));
    env.status &= static_cast<uint16_t>(~(kX87Summary | kX87Busy));
    __asm__ __volatile__("fnclex");
    __asm__ __volatile__("fldenv %0" : : "m"(env));
  }
  TFloatingPointShield(const TFloatingPointShield&) = delete;
  TFloatingPointShield& operator=(const TFloatingPointShield&) = delete;

 private:
  const bool sse_;
  X87Environment host_{};
  uint32_t hostMXCSR_ = 0;
};

}  // namespace

void InitBoundary() {
  if (g_tls == TLS_OUT_OF_INDEXES) g_tls = TlsAlloc();
  HaveSSEControl();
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

bool RunContained(void (*work)(void* context), void* context, std::string* reason) {
  if (g_tls == TLS_OUT_OF_INDEXES) InitBoundary();
  TFloatingPointShield floatingPoint;
  // The thread priority is this thread's own; the process priority class is shared with the
  // host's other threads and is put back only by the raise that changed it.
  const HANDLE thread = GetCurrentThread();
  const int threadPriority = GetThreadPriority(thread);

  Guard guard;
  guard.fault = 0;
  std::string* volatile reasonOut = reason;  // kept in memory across the jump back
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
    ok = Guarded(work, context, guard, reasonOut);
  } else {
    ok = false;  // a fault jumped back here
    if (reasonOut) StoreFaultReason(*reasonOut, guard.fault);
  }
#if defined(__i386__)
  SetChainHead(savedHead);
#endif
  if (g_tls != TLS_OUT_OF_INDEXES) TlsSetValue(g_tls, outer);
  if (!ok) {
    // The work's own restorers may not have run.
    if (threadPriority != THREAD_PRIORITY_ERROR_RETURN) SetThreadPriority(thread, threadPriority);
    EndAbandonedRealTimePriority();
  }
  return ok;
}

}  // namespace hxl
