// What the viewer does where the system lacks a function that later versions have: the monitor
// functions answer for the primary screen and its work area (one screen is all there is then),
// mouse-leave tracking is not offered, the ancestor of a window is found by walking its parents,
// accessibility events are not raised, translucent drawing is drawn opaque. The run-time binding
// of the 32-bit program (ViewerImports.c) calls these when a function is missing; they are plain
// functions, so the tests call them on any system.
#pragma once
#include <windows.h>
#include <commctrl.h>

#ifdef __cplusplus
extern "C" {
#endif

// The handle that stands for the primary screen.
#define HXL_PRIMARY_MONITOR ((HMONITOR)(LONG_PTR)0x12340042)

HMONITOR WINAPI HXL_MonitorFromWindowFallback(HWND window, DWORD flags);
HMONITOR WINAPI HXL_MonitorFromPointFallback(POINT point, DWORD flags);
HMONITOR WINAPI HXL_MonitorFromRectFallback(LPCRECT rect, DWORD flags);
// MONITORINFO or MONITORINFOEXA (by cbSize) of the primary screen; FALSE for another handle.
BOOL WINAPI HXL_GetMonitorInfoAFallback(HMONITOR monitor, LPMONITORINFO info);
// No hover or leave tracking: FALSE.
BOOL WINAPI HXL_TrackMouseEventFallback(LPTRACKMOUSEEVENT request);
HWND WINAPI HXL_GetAncestorFallback(HWND window, UINT flags);
void WINAPI HXL_NotifyWinEventFallback(DWORD event, HWND window, LONG object, LONG child);
// The source copied (stretched) without blending.
BOOL WINAPI HXL_AlphaBlendFallback(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                                   int sWidth, int sHeight, BLENDFUNCTION blend);
// FALSE after InitCommonControls: the classes every version registers are there.
BOOL WINAPI HXL_InitCommonControlsExFallback(const INITCOMMONCONTROLSEX* request);

#ifdef __cplusplus
}
#endif
