/* Closing what the compiler's static runtime leaves open (HXL_RuntimeImports.c). */
#pragma once
#ifdef __cplusplus
extern "C" {
#endif
/* Closes the lock semaphores the runtime created; only when nothing of the runtime runs again. */
void HXL_CloseRuntimeSemaphores(void);
/* Frees the thread-local storage indexes the runtime allocated and never freed; likewise. */
void HXL_FreeRuntimeTlsIndexes(void);
/* Whether a byte leads a two-byte character in a code page, from the code page's lead-byte
   ranges: the answer where the system has no IsDBCSLeadByteEx (NT 3.51). */
int HXL_LeadByteOfCodePage(unsigned codePage, unsigned char c);
#ifdef __cplusplus
}
#endif
