#include "Qorvex_Library.h"

namespace hxl {

namespace {
TCriticalSection g_listLock;
TOptionalLibrary* g_loaded = nullptr;  // every library that holds a reference, newest first
}  // namespace

HMODULE TOptionalLibrary::Module() {
  TLock lock(lock_);
  if (!asked_) {
    asked_ = true;
    module_ = LoadLibraryA(fileName_);
    if (module_) {
      TLock list(g_listLock);
      next_ = g_loaded;
      g_loaded = this;
    }
  }
  return module_;
}

// Runs when no call is under way any more (the library unloads), so only the list is locked:
// taking each library's own lock here would invert the order Module() takes them in.
void ReleaseOptionalLibraries() {
  TLock list(g_listLock);
  TOptionalLibrary** link = &g_loaded;
  while (TOptionalLibrary* library = *link) {
    if (library->module_ && !FreeLibrary(library->module_)) {
      link = &library->next_;  // kept, with its handle
      continue;
    }
    library->module_ = nullptr;
    library->asked_ = false;
    *link = library->next_;
    library->next_ = nullptr;
  }
}

}  // namespace hxl
