// A small program the process tests start and then look for: a window of a known class, title
// and styles with one child, and one library it loads by name. It sets the event named by its
// first argument when it is ready and ends when the event named by its second is set (or after
// two minutes).
#include <windows.h>

const char kClassName[] = "HexlumeProbeClass";
const char kTitle[] = "Hexlume probe window";

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  if (!LoadLibraryA("mpr.dll")) return 3;
  WNDCLASSA wc = {};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kClassName;
  wc.cbWndExtra = 16;
  if (!RegisterClassA(&wc)) return 4;
  HWND main = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE, kClassName, kTitle, WS_OVERLAPPEDWINDOW | WS_VSCROLL,
                              10, 10, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
  if (!main) return 5;
  if (!CreateWindowExA(0, "BUTTON", "Probe button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 5, 5, 80, 24, main,
                       reinterpret_cast<HMENU>(101), wc.hInstance, nullptr))
    return 6;
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
  HANDLE quit = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
  if (!ready || !quit) return 7;
  SetEvent(ready);  // the handle stays open: the tests look for it in the handle table
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD r = MsgWaitForMultipleObjects(1, &quit, FALSE, 500, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0 || GetTickCount() - start > 120000) break;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  DestroyWindow(main);
  return 0;
}
