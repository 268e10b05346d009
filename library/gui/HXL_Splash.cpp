/*
 * Shows a fixed-size splash window centred on the screen while work goes on. The constructor
 * registers the window class under this module if it is not there yet, creates a topmost popup and
 * shows and paints it without taking focus; the destructor destroys it. On each WM_PAINT, Paint
 * draws the black frame, grey panel, product texts and bottom band, all placed from the size
 * constants.
 */
#include "HXL_Splash.h"

#include "HXL_Common.h"

namespace hxl {

const char* const TscrHXL_Splash::ClassName = "TscrHXL_Splash";
const char* const TscrHXL_Splash::InfoText = "Collecting information...please wait";

namespace {

// Window size, black frame width and height of the bottom status band, in pixels. The panel is
// what remains, {3, 3, 365, 120}, and the band sits at {3, 120, 365, 141}.
constexpr int kWidth = 368, kHeight = 144, kFrame = 3, kBand = 21;


// The allocation base of its own code, so the class is registered under the module that contains
// it. Falls back to the program's handle when VirtualQuery fails.
HINSTANCE ModuleInstance() {
  HMODULE module = nullptr;
  // The module holding this code (the library, or a test program linking it statically).
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<const void*>(&ModuleInstance), &info, sizeof info))
    module = static_cast<HMODULE>(info.AllocationBase);
  return module ? module : GetModuleHandleA(nullptr);
}

void DrawText(HDC dc, const char* face, int height, bool bold, COLORREF color, RECT r, const char* text,
              UINT format) {
  // A negative height asks for that character height in pixels. The font is made and deleted on
  // each call, after the previous one is selected back.
  HFONT font = CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                           DEFAULT_PITCH, face);
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, color);
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text, -1, &r, format | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT all = {0, 0, kWidth, kHeight};
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  FillRect(dc, &all, black);
  RECT panel = {kFrame, kFrame, kWidth - kFrame, kHeight - kFrame - kBand};
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  FillRect(dc, &panel, grey);
  DeleteObject(grey);
  RECT title = {panel.left + 16, panel.top + 12, panel.right - 16, panel.top + 52};
  DrawText(dc, "Tahoma", 30, true, RGB(255, 255, 255), title, "Hexlume", DT_LEFT | DT_SINGLELINE);
  RECT version = {panel.left + 16, panel.top + 50, panel.right - 16, panel.top + 92};
  DrawText(dc, "Tahoma", 33, true, RGB(192, 192, 192), version, ComponentVersion, DT_LEFT | DT_SINGLELINE);
  RECT copy = {panel.left + 16, panel.bottom - 22, panel.right - 16, panel.bottom - 4};
  DrawText(dc, "Tahoma", 11, true, RGB(0, 0, 0), copy, ComponentCopyright, DT_LEFT | DT_SINGLELINE);
  RECT band = {kFrame, kHeight - kFrame - kBand, kWidth - kFrame, kHeight - kFrame};
  DrawText(dc, "Tahoma", 11, true, RGB(255, 255, 255), band, TscrHXL_Splash::InfoText,
           DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK SplashProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Paint covers the whole client area, so skipping the erase avoids a flash of background.
      return 1;
    case WM_GETTEXT:
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

TscrHXL_Splash::TscrHXL_Splash() {
  HINSTANCE instance = ModuleInstance();
  WNDCLASSA existing{};
  if (!GetClassInfoA(instance, ClassName, &existing)) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &SplashProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_WAIT);
    wc.lpszClassName = ClassName;
    RegisterClassA(&wc);
  }
  const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  hwnd_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ClassName, InfoText, WS_POPUP, x, y, kWidth, kHeight,
                          nullptr, nullptr, instance, nullptr);
  if (!hwnd_) return;
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  // Sends WM_PAINT at once, so the window is drawn before control returns to the caller.
  UpdateWindow(hwnd_);
}

TscrHXL_Splash::~TscrHXL_Splash() {
  if (hwnd_) DestroyWindow(hwnd_);
}

}  // namespace hxl
