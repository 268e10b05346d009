// Forced into every Scintilla source file when the compiler's runtime has no thread support
// (the win32 thread model, chosen so the viewer loads on old Windows versions). Scintilla asks
// for a mutex around its position cache and lays lines out through std::async; the viewer never
// raises Scintilla's layout thread count above one, so both run on the calling thread here:
// the lock is a spin flag that is never contended and async runs its work at once.
#pragma once

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#ifndef _GLIBCXX_HAS_GTHREADS
namespace std {

class mutex {
 public:
  constexpr mutex() noexcept = default;
  mutex(const mutex&) = delete;
  mutex& operator=(const mutex&) = delete;
  void lock() noexcept {
    while (flag_.test_and_set(std::memory_order_acquire)) {
    }
  }
  bool try_lock() noexcept { return !flag_.test_and_set(std::memory_order_acquire); }
  void unlock() noexcept { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

// A future whose work has already run.
template <>
class future<void> {
 public:
  future() noexcept = default;
  future(future&&) noexcept = default;
  future& operator=(future&&) noexcept = default;
  bool valid() const noexcept { return true; }
  void wait() const noexcept {}
  void get() {}
};

template <typename _Fn, typename... _Args>
future<__async_result_of<_Fn, _Args...>> async(launch, _Fn&& __fn, _Args&&... __args) {
  static_assert(is_void<__async_result_of<_Fn, _Args...>>::value, "only work without a result");
  std::forward<_Fn>(__fn)(std::forward<_Args>(__args)...);
  return future<void>();
}

}  // namespace std
#endif
