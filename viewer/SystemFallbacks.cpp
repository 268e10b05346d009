#include "SystemFallbacks.h"

#include <commctrl.h>

#include <cstring>

namespace {

RECT ScreenRect() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

HMONITOR PrimaryOrNull(bool onScreen, DWORD flags) {
  // A miss still gives the primary handle when the flags ask for the primary or the nearest
  // monitor; with neither flag set, a miss gives null.
  return onScreen || (flags & (MONITOR_DEFAULTTOPRIMARY | MONITOR_DEFAULTTONEAREST)) ? HXL_PRIMARY_MONITOR : nullptr;
}

}  // namespace

extern "C" {

HMONITOR WINAPI HXL_MonitorFromWindowFallback(HWND window, DWORD flags) {
  RECT rc{};
  // A minimized window's rectangle is tested by its restored placement; if GetWindowPlacement
  // fails, the empty rectangle intersects nothing and the flags alone decide.
  if (window && IsIconic(window)) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (GetWindowPlacement(window, &wp)) rc = wp.rcNormalPosition;
  } else if (!window || !GetWindowRect(window, &rc)) {
    return PrimaryOrNull(false, flags);
  }
  return HXL_MonitorFromRectFallback(&rc, flags);
}

HMONITOR WINAPI HXL_MonitorFromPointFallback(POINT point, DWORD flags) {
  RECT screen = ScreenRect();
  return PrimaryOrNull(PtInRect(&screen, point) != FALSE, flags);
}

HMONITOR WINAPI HXL_MonitorFromRectFallback(LPCRECT rect, DWORD flags) {
  RECT screen = ScreenRect(), common{};
  return PrimaryOrNull(rect && IntersectRect(&common, rect, &screen), flags);
}

BOOL WINAPI HXL_GetMonitorInfoAFallback(HMONITOR monitor, LPMONITORINFO info) {
  // cbSize must cover at least MONITORINFO; the device name is written only when cbSize also
  // covers MONITORINFOEXA.
  if (monitor != HXL_PRIMARY_MONITOR || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
  RECT work{};
  // Without a work area, the whole screen serves as one.
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) work = ScreenRect();
  info->rcMonitor = ScreenRect();
  info->rcWork = work;
  info->dwFlags = MONITORINFOF_PRIMARY;
  if (info->cbSize >= sizeof(MONITORINFOEXA)) lstrcpynA(reinterpret_cast<MONITORINFOEXA*>(info)->szDevice, "DISPLAY", CCHDEVICENAME);
  return TRUE;
}

BOOL WINAPI HXL_TrackMouseEventFallback(LPTRACKMOUSEEVENT) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

HWND WINAPI HXL_GetAncestorFallback(HWND window, UINT flags) {
  if (!window || !IsWindow(window)) return nullptr;
  auto isChild = [](HWND h) { return (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) != 0; };
  switch (flags) {
    case GA_PARENT:  // GetParent gives the owner of a top-level window: its parent is the desktop
      return isChild(window) ? GetParent(window) : GetDesktopWindow();
    case GA_ROOT: {
      HWND h = window;
      // Stops at the first window without WS_CHILD, so owners of pop-up windows are not followed,
      // unlike GA_ROOTOWNER.
      while (isChild(h)) {
        HWND parent = GetParent(h);
        if (!parent) break;
        h = parent;
      }
      return h;
    }
    case GA_ROOTOWNER: {  // the chain GetParent walks: parents, then owners of pop-up windows
      HWND h = window;
      for (HWND up = GetParent(h); up; up = GetParent(h)) h = up;
      return h;
    }
  }
  return nullptr;
}

void WINAPI HXL_NotifyWinEventFallback(DWORD, HWND, LONG, LONG) {}

BOOL WINAPI HXL_AlphaBlendFallback(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                                   int sWidth, int sHeight, BLENDFUNCTION) {
  // The blend function is ignored: equal sizes copy directly, different sizes stretch.
  if (width == sWidth && height == sHeight) return BitBlt(dest, x, y, width, height, source, sx, sy, SRCCOPY);
  return StretchBlt(dest, x, y, width, height, source, sx, sy, sWidth, sHeight, SRCCOPY);
}

BOOL WINAPI HXL_InitCommonControlsExFallback(const INITCOMMONCONTROLSEX*) {
  InitCommonControls();
  return FALSE;
}

}  // extern "C"
