// The stand-ins the 32-bit viewer uses where the system lacks a function, compared with the
// system's own functions on this system (one screen under Wine).
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "SystemFallbacks.h"

namespace {

// RECT has no equality operator, so the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Each case holds the system's answer and the fallback's answer for the same input, so both sides
// see the same screen layout.
TEST(SystemFallbacks, MonitorsAnswerForThePrimaryScreenAndItsWorkArea) {
  POINT origin{0, 0}, away{-30000, -30000};
  RECT inside{10, 10, 50, 50}, outside{-30000, -30000, -29000, -29000};
  struct Case {
    const char* what;
    HMONITOR real, fallback;
  } const cases[] = {
      {"point on the screen", MonitorFromPoint(origin, MONITOR_DEFAULTTONULL),
       HXL_MonitorFromPointFallback(origin, MONITOR_DEFAULTTONULL)},
      {"point off the screen", MonitorFromPoint(away, MONITOR_DEFAULTTONULL),
       HXL_MonitorFromPointFallback(away, MONITOR_DEFAULTTONULL)},
      {"point off the screen, nearest", MonitorFromPoint(away, MONITOR_DEFAULTTONEAREST),
       HXL_MonitorFromPointFallback(away, MONITOR_DEFAULTTONEAREST)},
      {"rectangle on the screen", MonitorFromRect(&inside, MONITOR_DEFAULTTONULL),
       HXL_MonitorFromRectFallback(&inside, MONITOR_DEFAULTTONULL)},
      {"rectangle off the screen", MonitorFromRect(&outside, MONITOR_DEFAULTTONULL),
       HXL_MonitorFromRectFallback(&outside, MONITOR_DEFAULTTONULL)},
      {"rectangle off the screen, primary", MonitorFromRect(&outside, MONITOR_DEFAULTTOPRIMARY),
       HXL_MonitorFromRectFallback(&outside, MONITOR_DEFAULTTOPRIMARY)},
      {"desktop window", MonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTONULL),
       HXL_MonitorFromWindowFallback(GetDesktopWindow(), MONITOR_DEFAULTTONULL)},
  };
  // Either both find a monitor or neither does; when one is null there are no details to compare,
  // so the loop moves on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.real != nullptr, c.fallback != nullptr);
    if (!c.real || !c.fallback) continue;
    // Whichever screen the system found, the fallback hands out the fixed HXL_PRIMARY_MONITOR
    // handle.
    EXPECT_EQ(c.fallback, HXL_PRIMARY_MONITOR);
    MONITORINFOEXA real{}, stand{};
    // Both structures use the extended size, so each function is asked for the same fields.
    real.cbSize = stand.cbSize = sizeof(MONITORINFOEXA);
    ASSERT_TRUE(GetMonitorInfoA(c.real, &real));
    ASSERT_TRUE(HXL_GetMonitorInfoAFallback(c.fallback, &stand));
    EXPECT_TRUE(SameRect(real.rcMonitor, stand.rcMonitor));
    EXPECT_TRUE(SameRect(real.rcWork, stand.rcWork));
    // The fallback flags its only monitor as the primary one.
    EXPECT_EQ(stand.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
  }
  // A cbSize one byte short of MONITORINFO must be refused even for the fallback's own handle.
  MONITORINFO small{};
  small.cbSize = sizeof(small) - 1;
  EXPECT_FALSE(HXL_GetMonitorInfoAFallback(HXL_PRIMARY_MONITOR, &small));
  small.cbSize = sizeof(small);
  // With a correct size, an arbitrary handle value is refused too.
  EXPECT_FALSE(HXL_GetMonitorInfoAFallback(reinterpret_cast<HMONITOR>(1), &small));
}

// The windows form an owner chain (owner, top, popup) and a parent chain (top, child, grandchild),
// so GA_PARENT, GA_ROOT and GA_ROOTOWNER give different answers. The loop checks all 15 window and
// flag pairs.
TEST(SystemFallbacks, AncestorsAreFoundAsTheSystemFindsThem) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, instance,
                               nullptr);
  HWND top = CreateWindowExA(0, "STATIC", "top", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, owner, nullptr, instance, nullptr);
  HWND popup = CreateWindowExA(0, "STATIC", "popup", WS_POPUP, 0, 0, 100, 100, top, nullptr, instance, nullptr);
  HWND child = CreateWindowExA(0, "STATIC", "child", WS_CHILD, 0, 0, 10, 10, top, nullptr, instance, nullptr);
  HWND grandchild = CreateWindowExA(0, "STATIC", "grandchild", WS_CHILD, 0, 0, 5, 5, child, nullptr, instance, nullptr);
  ASSERT_TRUE(owner && top && popup && child && grandchild);
  for (HWND w : {owner, top, popup, child, grandchild})
    for (UINT flags : {static_cast<UINT>(GA_PARENT), static_cast<UINT>(GA_ROOT), static_cast<UINT>(GA_ROOTOWNER)}) {
      SCOPED_TRACE(testing::Message() << "flags " << flags);
      EXPECT_EQ(HXL_GetAncestorFallback(w, flags), GetAncestor(w, flags));
    }
  // A null window has no ancestor.
  EXPECT_EQ(HXL_GetAncestorFallback(nullptr, GA_ROOT), nullptr);
  // Destroying the owner also destroys the windows it owns and their children, so this one call
  // cleans up all five.
  DestroyWindow(owner);
}

// The fallback ignores the blend and copies the source as if it were opaque.
TEST(SystemFallbacks, TranslucentDrawingIsDrawnOpaque) {
  HDC screen = GetDC(nullptr);
  HDC source = CreateCompatibleDC(screen), dest = CreateCompatibleDC(screen);
  HBITMAP sb = CreateCompatibleBitmap(screen, 8, 8), db = CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ oldS = SelectObject(source, sb), oldD = SelectObject(dest, db);
  RECT all{0, 0, 8, 8};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(source, &all, red);
  FillRect(dest, &all, white);
  // SourceConstantAlpha is 128, about half, and AlphaFormat is 0, so a real blend would give pink
  // rather than red.
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  EXPECT_TRUE(HXL_AlphaBlendFallback(dest, 2, 2, 4, 4, source, 0, 0, 4, 4, half));
  // (3,3) lies inside the 4x4 target at (2,2), so it gets the source's pure red.
  EXPECT_EQ(GetPixel(dest, 3, 3), RGB(255, 0, 0));
  // (0,0) lies outside the target and keeps the white fill.
  EXPECT_EQ(GetPixel(dest, 0, 0), RGB(255, 255, 255));
  // With a null argument, the mouse-tracking fallback returns FALSE.
  EXPECT_FALSE(HXL_TrackMouseEventFallback(nullptr));
  // The original bitmaps go back into the device contexts before the test bitmaps are deleted,
  // because a bitmap still selected into a DC cannot be deleted.
  SelectObject(source, oldS);
  SelectObject(dest, oldD);
  DeleteObject(sb);
  DeleteObject(db);
  DeleteObject(red);
  DeleteObject(white);
  DeleteDC(source);
  DeleteDC(dest);
  ReleaseDC(nullptr, screen);
}

}  // namespace
