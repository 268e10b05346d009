// Times the overview window against the report on this machine: from the call of
// ShowSystemOverviewModal by a host's user-interface thread to a usable window (shown, enabled
// and answering messages), and a GenerateXMLReport call with every area, each the first call of
// the process and the median of several calls.
//   hxl_overview_bench.exe [overview|report] [calls]   (the area timed first in this process)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "HXLC_Intf.h"

namespace {

double NowMs() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double TimeReport(const std::string& file) {
  const double start = NowMs();
  GenerateXMLReport(HXLC_ALL, file.c_str());
  return NowMs() - start;
}

// The host: a thread with a window of its own and a message loop, as a program's user-interface
// thread has, which calls the export when its window is told to. (A thread that has never had a
// window pays the system's set-up of windowing for that thread on its first window, which under
// Wine includes a display connection of its own.)
constexpr UINT kShowOverview = WM_APP + 1;
HWND g_host = nullptr;
HANDLE g_hostReady = nullptr;

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kShowOverview) {
    ShowSystemOverviewModal();
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

DWORD WINAPI HostThread(void*) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &HostProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "HxlBenchHost";
  RegisterClassA(&wc);
  g_host = CreateWindowExA(0, wc.lpszClassName, "Bench host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                           wc.hInstance, nullptr);
  SetEvent(g_hostReady);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

// The time until the overview window is usable; the window is closed afterwards. Negative when
// it did not appear within a minute.
double TimeOverview() {
  const double start = NowMs();
  PostMessageA(g_host, kShowOverview, 0, 0);
  double usable = -1;
  HWND hwnd = nullptr;
  while (NowMs() - start < 60000) {
    hwnd = FindWindowA("TfrmHXL_Overview", nullptr);
    DWORD_PTR answer = 0;
    if (hwnd && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) &&
        SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer)) {
      usable = NowMs() - start;
      break;
    }
    Sleep(2);
  }
  if (hwnd) PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  // Closed once the host's window is enabled again.
  for (const double closing = NowMs(); NowMs() - closing < 60000 && (FindWindowA("TfrmHXL_Overview", nullptr) ||
                                                                   !IsWindowEnabled(g_host));)
    Sleep(5);
  return usable;
}

}  // namespace

int main(int argc, char** argv) {
  const bool overviewFirst = argc > 1 && std::strcmp(argv[1], "overview") == 0;
  const int calls = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (!HXLC_Bind() || !GenerateXMLReport || !ShowSystemOverviewModal) {
    std::fprintf(stderr, "HXLC.DLL or its exports not found\n");
    return 1;
  }
  g_hostReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD hostId = 0;
  HANDLE host = CreateThread(nullptr, 0, &HostThread, nullptr, 0, &hostId);
  if (!host || WaitForSingleObject(g_hostReady, 10000) != WAIT_OBJECT_0 || !g_host) {
    std::fprintf(stderr, "no host window\n");
    return 1;
  }
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  const std::string file = std::string(dir) + "hxl_overview_bench.xml";
  std::vector<double> reports, overviews;
  if (overviewFirst) {
    overviews.push_back(TimeOverview());
    std::printf("first call in this process: overview %.0f ms\n", overviews.back());
  } else {
    reports.push_back(TimeReport(file));
    std::printf("first call in this process: report %.0f ms\n", reports.back());
  }
  while (static_cast<int>(reports.size()) < calls) reports.push_back(TimeReport(file));
  while (static_cast<int>(overviews.size()) < calls) overviews.push_back(TimeOverview());
  const double r = Median(reports), o = Median(overviews);
  std::printf("GenerateXMLReport, every area: median of %d calls %.0f ms\n", calls, r);
  std::printf("ShowSystemOverviewModal to a usable window: median of %d calls %.0f ms\n", calls, o);
  std::printf("ratio: %.2f (goal: 1.3 or less)\n", r > 0 ? o / r : 0.0);
  DeleteFileA(file.c_str());
  PostMessageA(g_host, WM_CLOSE, 0, 0);
  PostThreadMessageA(hostId, WM_QUIT, 0, 0);
  WaitForSingleObject(host, 10000);
  CloseHandle(host);
  HXLC_Unbind();
  return o < 0 ? 1 : 0;
}
