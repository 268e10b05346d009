// A thread on plain Win32 for code that must load on every Windows the library ships for: the
// runtime's own thread model has no std::thread (locks: Qorvex_Threads.h).
#pragma once
#ifdef _WIN32

#include <windows.h>
#include <process.h>

#include <functional>
#include <memory>
#include <utility>

namespace hxl {

// A thread running one function; joined (waited for) by Join or by the destructor.
class TThread {
 public:
  TThread() = default;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;
  ~TThread() { Join(); }

  // Starts `fn` on a new thread. False, with nothing started, when the system refuses a thread.
  bool Start(std::function<void()> fn) {
    Join();
    auto work = std::make_unique<std::function<void()>>(std::move(fn));
    unsigned id = 0;
    uintptr_t h = _beginthreadex(nullptr, 0, &Run, work.get(), 0, &id);
    if (h == 0) return false;
    work.release();  // the thread owns it now
    handle_ = reinterpret_cast<HANDLE>(h);
    return true;
  }
  bool Joinable() const { return handle_ != nullptr; }
  HANDLE Handle() const { return handle_; }
  void Join() {
    if (!handle_) return;
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  static unsigned __stdcall Run(void* arg) {
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(arg));
    try {
      (*work)();
    } catch (...) {
      // Nothing raised on a worker may end the process.
    }
    return 0;
  }
  HANDLE handle_ = nullptr;
};

// Starts `fn` on a thread that nobody joins, for work whose caller may stop waiting for it (a
// slow server). The thread holds a reference on the module that contains this code until it has
// ended, so a host may unload the library while the thread still runs. False, with nothing
// started, when the system refuses a thread or the module reference.
inline bool StartDetachedThread(std::function<void()> fn) {
  struct Work {
    std::function<void()> fn;
    HMODULE pinned;
    static DWORD WINAPI Run(void* arg) {
      Work* w = static_cast<Work*>(arg);
      try {
        w->fn();
      } catch (...) {
        // Nothing raised on a worker may end the process.
      }
      const HMODULE module = w->pinned;
      delete w;
      if (module) FreeLibraryAndExitThread(module, 0);
      return 0;
    }
  };
  // The module of this code (the library, or the program that links it statically).
  MEMORY_BASIC_INFORMATION mbi;
  if (!VirtualQuery(reinterpret_cast<void*>(&Work::Run), &mbi, sizeof mbi) || !mbi.AllocationBase) return false;
  HMODULE self = static_cast<HMODULE>(mbi.AllocationBase);
  HMODULE pinned = nullptr;
  if (self != GetModuleHandleA(nullptr)) {
    char path[MAX_PATH + 1] = {0};
    const DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    pinned = LoadLibraryA(path);
    if (pinned != self) {
      if (pinned) FreeLibrary(pinned);
      return false;
    }
  }
  Work* work = new Work{std::move(fn), pinned};
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, 0, &Work::Run, work, 0, &id);
  if (!h) {
    delete work;
    if (pinned) FreeLibrary(pinned);
    return false;
  }
  CloseHandle(h);
  return true;
}

}  // namespace hxl

#endif
