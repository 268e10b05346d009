// Unloading the library gives back what the compiler's static runtime took for itself and never
// returns on its own: the emergency exception-memory pool, the semaphores behind the runtime's
// locks and the thread-local storage index of its emulated thread-local variables. A host that loads, calls and frees the library again and again ends where it started.
#include "HXL_RuntimeImports.h"

#include <cstdlib>

namespace __gnu_cxx {
void __freeres() noexcept;  // the runtime's own release of its pool
}

namespace {

void ReleaseRuntime() {
  __gnu_cxx::__freeres();
  HXL_CloseRuntimeSemaphores();
  HXL_FreeRuntimeTlsIndexes();
}

// Registered before any other constructor of the library runs, so it runs after every other
// exit function and static destructor when the library is unloaded.
__attribute__((constructor(101))) void RegisterRuntimeRelease() { std::atexit(ReleaseRuntime); }

}  // namespace
