// Locking for code that several host threads may run at once, with Win32 primitives only (the
// binaries run on Windows 95 and later), and the process-wide priority raise of the clock
// measurement.
#pragma once

#include <windows.h>

namespace hxl {

// A critical section that needs no set-up call: it initialises itself on first use, whichever
// thread and whichever static constructor comes first, and is deleted when the module unloads.
// Declare it at namespace scope (constant-initialised, so it is usable before any constructor).
class TCriticalSection {
 public:
  constexpr TCriticalSection() = default;
  ~TCriticalSection();
  TCriticalSection(const TCriticalSection&) = delete;
  TCriticalSection& operator=(const TCriticalSection&) = delete;

  void Enter();
  void Leave() { LeaveCriticalSection(&section_); }

 private:
  LONG state_ = 0;  // 0 untouched, 1 being initialised, 2 ready; read and written by Interlocked calls
  CRITICAL_SECTION section_{};
};

// Holds a critical section for its lifetime.
class TLock {
 public:
  explicit TLock(TCriticalSection& section) : section_(section) { section_.Enter(); }
  ~TLock() { section_.Leave(); }
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;

 private:
  TCriticalSection& section_;
};

// Holds the process at real-time priority and the calling thread at time-critical priority for
// its lifetime. One raise at a time in the process: a second thread waits until the first has
// put the class back, so every raise saves and restores the class the host had. A raise left
// over by a thread that ended without restoring it (killed, or its work abandoned) is taken over
// after a bound, keeping the class its first owner saved. The thread priority is restored first,
// then the process priority class.
class TRealTimePriority {
 public:
  TRealTimePriority();
  ~TRealTimePriority();
  TRealTimePriority(const TRealTimePriority&) = delete;
  TRealTimePriority& operator=(const TRealTimePriority&) = delete;

 private:
  int oldPriority_ = THREAD_PRIORITY_ERROR_RETURN;
};

// Puts back the process priority class when the calling thread left a raise without its
// destructor (a fault jumped over it); does nothing otherwise.
void EndAbandonedRealTimePriority();

}  // namespace hxl
