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

}  // namespace hxl

#endif
