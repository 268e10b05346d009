/* Closing what the compiler's static runtime leaves open (HXL_RuntimeImports.c). */
#pragma once
#ifdef __cplusplus
extern "C" {
#endif
/* Closes the lock semaphores the runtime created; only when nothing of the runtime runs again. */
void HXL_CloseRuntimeSemaphores(void);
/* Frees the thread-local storage indexes the runtime allocated and never freed; likewise. */
void HXL_FreeRuntimeTlsIndexes(void);
#ifdef __cplusplus
}
#endif
