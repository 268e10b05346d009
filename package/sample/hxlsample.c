/* A host program of HXLC.DLL in C: writes a report of the chosen areas and says whether it was
   written.

     hxlsample <report file> [flags]        flags as a number, 0x3FFFF (all areas) when left out

   Two ways to build it (see GUIDE.txt):
     with the binding, which finds HXLC.DLL at run time and copes with its absence:
       i686-w64-mingw32-gcc -o hxlsample.exe hxlsample.c HXLC_Intf.c
     with an import library, which needs HXLC.DLL to start at all:
       i686-w64-mingw32-gcc -DHXLC_IMPORT_LIBRARY -o hxlsample.exe hxlsample.c -L. -lhxlc
       cl /DHXLC_IMPORT_LIBRARY hxlsample.c HXLC.lib */
#include <stdio.h>
#include <stdlib.h>

#include "HXLC_Intf.h"

/* The last-write time of a file; zero when there is none. FindFirstFileA exists on every version
   of Windows the library runs on. */
static ULONGLONG WriteTime(const char* file) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(file, &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  return ((ULONGLONG)found.ftLastWriteTime.dwHighDateTime << 32) | found.ftLastWriteTime.dwLowDateTime;
}

int main(int argc, char** argv) {
  const char* file;
  int flags = HXLC_ALL;
  ULONGLONG before;
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: hxlsample <report file> [flags]\n");
    return 2;
  }
  file = argv[1];
  if (argc == 3) {
    char* end = NULL;
    flags = (int)strtoul(argv[2], &end, 0);
    if (!*argv[2] || *end) {
      fprintf(stderr, "hxlsample: '%s' is no number\n", argv[2]);
      return 2;
    }
  }
#ifndef HXLC_IMPORT_LIBRARY
  if (!HXLC_Bind() || !GenerateXMLReport) {
    fprintf(stderr, "hxlsample: HXLC.DLL could not be loaded (error %lu)\n", (unsigned long)GetLastError());
    HXLC_Unbind();
    return 1;
  }
#endif
  /* The library writes the report to a temporary file beside the target and puts it in place only
     when it is complete: a failed call leaves an older report as it was. It raises nothing into
     the host and gives no result, so the host looks at the file. */
  before = WriteTime(file);
  GenerateXMLReport(flags, file);
#ifndef HXLC_IMPORT_LIBRARY
  HXLC_Unbind();
#endif
  if (WriteTime(file) == 0 || WriteTime(file) == before) {
    fprintf(stderr, "hxlsample: no report was written to %s\n", file);
    return 1;
  }
  printf("report written to %s (flags 0x%X)\n", file, (unsigned)flags);
  return 0;
}
