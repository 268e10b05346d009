#include "Qorvex_Threads.h"

namespace hxl {

TCriticalSection::~TCriticalSection() {
  if (InterlockedCompareExchange(&state_, 0, 2) == 2) DeleteCriticalSection(&section_);
}

void TCriticalSection::Enter() {
  if (InterlockedCompareExchange(&state_, 1, 0) == 0) {
    InitializeCriticalSection(&section_);
    InterlockedExchange(&state_, 2);
  } else {
    while (InterlockedCompareExchange(&state_, 2, 2) != 2) Sleep(0);
  }
  EnterCriticalSection(&section_);
}

namespace {

// The raise in progress; guarded by g_raiseLock, which is held only for short steps, never
// across the measurement itself.
TCriticalSection g_raiseLock;
struct {
  bool busy;
  DWORD owner;       // thread id of the raiser
  DWORD since;       // GetTickCount when it raised
  DWORD savedClass;  // the class before the raise; 0 when it could not be read (nothing changed)
} g_raise;

// A raise lasts about 110 ms at real-time priority; one held much longer has lost its owner.
constexpr DWORD kTakeOverMilliseconds = 2000;
constexpr DWORD kPollMilliseconds = 5;

// Takes the raise when it is free or left over; false when another thread holds it.
bool TryRaise(HANDLE process) {
  TLock lock(g_raiseLock);
  const DWORD now = GetTickCount();
  if (g_raise.busy && now - g_raise.since <= kTakeOverMilliseconds) return false;
  if (!g_raise.busy) g_raise.savedClass = GetPriorityClass(process);
  g_raise.busy = true;
  g_raise.owner = GetCurrentThreadId();
  g_raise.since = now;
  if (g_raise.savedClass != 0) SetPriorityClass(process, REALTIME_PRIORITY_CLASS);
  return true;
}

// Ends the raise when the calling thread owns it.
void EndRaise() {
  TLock lock(g_raiseLock);
  if (!g_raise.busy || g_raise.owner != GetCurrentThreadId()) return;
  if (g_raise.savedClass != 0) SetPriorityClass(GetCurrentProcess(), g_raise.savedClass);
  g_raise.busy = false;
}

}  // namespace

TRealTimePriority::TRealTimePriority() {
  while (!TryRaise(GetCurrentProcess())) Sleep(kPollMilliseconds);
  const HANDLE thread = GetCurrentThread();  // pseudo handle: nothing to close
  oldPriority_ = GetThreadPriority(thread);
  if (oldPriority_ != THREAD_PRIORITY_ERROR_RETURN) SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
}

TRealTimePriority::~TRealTimePriority() {
  if (oldPriority_ != THREAD_PRIORITY_ERROR_RETURN) SetThreadPriority(GetCurrentThread(), oldPriority_);
  EndRaise();
}

void EndAbandonedRealTimePriority() { EndRaise(); }

}  // namespace hxl
