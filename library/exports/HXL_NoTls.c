/* HXLC.DLL carries no thread-local storage directory: the 95 family refuses to load such a DLL
   through LoadLibrary, and NT before Vista loads it without setting its storage up. The C
   runtime's start-up code calls the dynamic TLS initializer only when there is one; defining the
   pointer here, empty, keeps the runtime's TLS support (and the directory it brings) out of the
   image. The runtime's per-thread key destructors, normally run from that directory's callback,
   are run from DllMain instead (HXL_RuntimeThreadEvent). */
#ifdef _WIN32
#include <windows.h>

const PIMAGE_TLS_CALLBACK __dyn_tls_init_callback = NULL;

/* The runtime defines it with the C calling convention. */
BOOL __mingw_TLScallback(HANDLE module, DWORD reason, LPVOID reserved);

/* Process attach sets the destructor list up, thread and process detach run the destructors of
   the leaving thread. Thread attach is not passed on: there the callback would reset the new
   thread's floating-point state, which is the host's. */
void HXL_RuntimeThreadEvent(HINSTANCE module, DWORD reason) {
  if (reason != DLL_THREAD_ATTACH) __mingw_TLScallback(module, reason, NULL);
}
#endif
