#include "HXLC_Intf.h"

THXLC_ShowSystemOverviewModal ShowSystemOverviewModal = 0;
THXLC_GenerateXMLReport GenerateXMLReport = 0;

static HMODULE hxlcModule = 0;
static int hxlcLoadedHere = 0;

HMODULE HXLC_Bind(void) {
  if (hxlcModule) return hxlcModule;
  hxlcModule = GetModuleHandleA("HXLC.DLL");
  hxlcLoadedHere = 0;
  if (!hxlcModule) {
    hxlcModule = LoadLibraryA("HXLC.DLL");
    hxlcLoadedHere = hxlcModule != 0;
  }
  if (hxlcModule) {
    ShowSystemOverviewModal = (THXLC_ShowSystemOverviewModal)(void*)GetProcAddress(hxlcModule, "ShowSystemOverviewModal");
    GenerateXMLReport = (THXLC_GenerateXMLReport)(void*)GetProcAddress(hxlcModule, "GenerateXMLReport");
  }
  return hxlcModule;
}

void HXLC_Unbind(void) {
  if (hxlcModule && hxlcLoadedHere) FreeLibrary(hxlcModule);
  hxlcModule = 0;
  hxlcLoadedHere = 0;
  ShowSystemOverviewModal = 0;
  GenerateXMLReport = 0;
}
