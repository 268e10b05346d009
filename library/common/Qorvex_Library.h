// Optional system libraries bound by file name at run time, safe under calls on several threads.
//
// A TOptionalLibrary takes one counted reference of its own on first use (LoadLibrary, also when
// the process has the module already) and gives it back only when this library is unloaded
// (ReleaseOptionalLibraries). No call can find the module unmapped under it while another call
// runs code in it or keeps pointers from it, whichever call bound it first.
#pragma once
#ifdef _WIN32

#include <windows.h>

#include "Qorvex_Threads.h"

namespace hxl {

class TOptionalLibrary {
 public:
  // Declare at namespace scope: constant-initialised, usable before any constructor runs.
  constexpr explicit TOptionalLibrary(const char* fileName) : fileName_(fileName) {}
  TOptionalLibrary(const TOptionalLibrary&) = delete;
  TOptionalLibrary& operator=(const TOptionalLibrary&) = delete;

  // The module, loaded on the first call; null when the library is missing (asked once).
  HMODULE Module();
  template <typename Fn>
  Fn Proc(const char* name) {
    HMODULE m = Module();
    return m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
  }

 private:
  friend void ReleaseOptionalLibraries();
  const char* fileName_;
  TCriticalSection lock_;
  HMODULE module_ = nullptr;
  bool asked_ = false;
  TOptionalLibrary* next_ = nullptr;  // the list of loaded libraries
};

// Gives back every reference the libraries took (when this library unloads; not at process exit).
// A failed release keeps its handle; unloading goes on.
void ReleaseOptionalLibraries();

// A table of functions bound once for the process: `bind` fills it under a lock, and no caller
// sees it before it is complete.
template <typename Table>
class TBoundTable {
 public:
  constexpr TBoundTable() = default;
  TBoundTable(const TBoundTable&) = delete;
  TBoundTable& operator=(const TBoundTable&) = delete;

  template <typename Bind>
  const Table& Get(Bind bind) {
    TLock lock(lock_);
    if (!bound_) {
      bind(table_);
      bound_ = true;
    }
    return table_;
  }

 private:
  TCriticalSection lock_;
  bool bound_ = false;
  Table table_{};
};

}  // namespace hxl

#endif  // _WIN32
