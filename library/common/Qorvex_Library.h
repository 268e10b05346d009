// An optional system library bound by file name: the handle of the module the process already
// has, else a fresh load; released at unload only when it was loaded here.
#pragma once
#ifdef _WIN32

#include <windows.h>

namespace hxl {

class TOptionalLibrary {
 public:
  explicit TOptionalLibrary(const char* fileName) : fileName_(fileName) {}
  // The module, bound on the first call; null when the library is missing.
  HMODULE Module() {
    if (!module_) {
      module_ = GetModuleHandleA(fileName_);
      if (!module_) {
        module_ = LoadLibraryA(fileName_);
        loaded_ = module_ != nullptr;
      }
    }
    return module_;
  }
  template <typename Fn>
  Fn Proc(const char* name) {
    HMODULE m = Module();
    return m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
  }
  // A failed release keeps the handle; unloading goes on.
  void Release() {
    if (module_ && loaded_ && !FreeLibrary(module_)) return;
    module_ = nullptr;
    loaded_ = false;
  }

 private:
  const char* fileName_;
  HMODULE module_ = nullptr;
  bool loaded_ = false;
};

}  // namespace hxl

#endif  // _WIN32
