/* What HXLC.DLL costs a host in committed memory (the process's peak page-file usage): first with
   only the system libraries the DLL imports loaded, then with the DLL loaded, then after one
   GenerateXMLReport call of every area.
     hxl_memory_bench <HXLC.DLL> <report file> <flags> <system library>...   (scripts/bench-size.sh)
   Prints one "name: bytes" line per stage; flags 0x3FFFF is every area. */
#include <windows.h>
#include <psapi.h>

#include <stdio.h>
#include <stdlib.h>

typedef void(__stdcall* GenerateXMLReportFn)(int flags, const char* filename);

static SIZE_T PeakCommitted(void) {
  PROCESS_MEMORY_COUNTERS counters;
  ZeroMemory(&counters, sizeof counters);
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PeakPagefileUsage : 0;
}

int main(int argc, char** argv) {
  HMODULE library;
  GenerateXMLReportFn generate;
  int i;
  int flags;
  if (argc < 4) {
    fprintf(stderr, "usage: hxl_memory_bench <HXLC.DLL> <report file> <flags> <system library>...\n");
    return 2;
  }
  flags = (int)strtoul(argv[3], NULL, 0);
  printf("start: %lu\n", (unsigned long)PeakCommitted());
  for (i = 4; i < argc; ++i)
    if (!LoadLibraryA(argv[i])) fprintf(stderr, "hxl_memory_bench: %s not loaded\n", argv[i]);
  printf("system libraries: %lu\n", (unsigned long)PeakCommitted());
  library = LoadLibraryA(argv[1]);
  if (!library) {
    fprintf(stderr, "hxl_memory_bench: %s not loaded (%lu)\n", argv[1], (unsigned long)GetLastError());
    return 1;
  }
  printf("library loaded: %lu\n", (unsigned long)PeakCommitted());
  generate = (GenerateXMLReportFn)(void*)GetProcAddress(library, "GenerateXMLReport");
  if (!generate) return 1;
  generate(flags, argv[2]);
  printf("call: %lu\n", (unsigned long)PeakCommitted());
  FreeLibrary(library);
  return 0;
}
