// Minimal entry point used until the frame window exists: an MDI frame that opens every file
// named on the command line in a report window.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  MessageBoxA(nullptr, "HXL XML Report Viewer", "HXL XML Report Viewer", MB_OK);
  return 0;
}
