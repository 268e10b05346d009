/* Binding of HXLC.DLL for host programs (C and C++): compile HXLC_Intf.c into the host.
 *
 *   HXLC_Bind();                         binds the library by its file name "HXLC.DLL"
 *   if (GenerateXMLReport) GenerateXMLReport(0x3FFFF, "report.xml");
 *   HXLC_Unbind();                       releases the module handle
 *
 * Either procedure may stay unresolved (null) when the library or the function is missing.
 *
 * A host linked against an import library instead (libhxlc.a for MinGW, HXLC.lib for Microsoft's
 * linker) defines HXLC_IMPORT_LIBRARY before including this header and calls the two functions
 * directly; it then does not start at all where HXLC.DLL is missing, and needs no HXLC_Intf.c. */
#ifndef HXLC_INTF_H
#define HXLC_INTF_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Flag bits of GenerateXMLReport. */
#define HXLC_CPU        0x00001
#define HXLC_MACHINE    0x00002
#define HXLC_DEVICES    0x00004
#define HXLC_DISPLAY    0x00008
#define HXLC_NETWORK    0x00010
#define HXLC_MEDIA      0x00020
#define HXLC_MEMORY     0x00040
#define HXLC_STORAGE    0x00080
#define HXLC_USB        0x00100
#define HXLC_ENGINES    0x00200
#define HXLC_APM        0x00400
#define HXLC_DISK       0x00800
#define HXLC_OS         0x01000
#define HXLC_PRINTERS   0x02000
#define HXLC_SOFTWARE   0x04000
#define HXLC_STARTUP    0x08000
#define HXLC_PROCESSES  0x10000
#define HXLC_MONITOR    0x20000
#define HXLC_ALL        0x3FFFF

#ifdef HXLC_IMPORT_LIBRARY

__declspec(dllimport) void __stdcall ShowSystemOverviewModal(void);
__declspec(dllimport) void __stdcall GenerateXMLReport(int flags, const char* filename);

#else

typedef void(__stdcall* THXLC_ShowSystemOverviewModal)(void);
typedef void(__stdcall* THXLC_GenerateXMLReport)(int flags, const char* filename);

extern THXLC_ShowSystemOverviewModal ShowSystemOverviewModal;
extern THXLC_GenerateXMLReport GenerateXMLReport;

/* Takes the handle of an already loaded "HXLC.DLL", else loads it, and resolves both procedures
 * by name. Returns the module handle (null when the library could not be loaded). */
HMODULE HXLC_Bind(void);
/* Releases the module handle and clears both procedures. */
void HXLC_Unbind(void);

#endif

#ifdef __cplusplus
}
#endif

#endif
