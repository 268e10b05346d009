/* A host linked by Microsoft's linker format alone: compiled by clang for the MSVC target and
   linked by lld-link against HXLC.lib from the package, with no C runtime and no other library.
   It binds both exports through the import library and writes a report of flags 0 to
   "msvc-probe.xml" in the current folder (tests/package/test-package.sh). */
__declspec(dllimport) void __stdcall ShowSystemOverviewModal(void);
__declspec(dllimport) void __stdcall GenerateXMLReport(int flags, const char* filename);

void (__stdcall* volatile hxlKeepOverview)(void);

int ProbeEntry(void) {
  hxlKeepOverview = ShowSystemOverviewModal;  /* bound, not called: it would show a window */
  GenerateXMLReport(0, "msvc-probe.xml");
  return 0;
}
