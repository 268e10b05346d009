// Benchmark of the report window:
//   hxl_viewer_bench generate <file> <megabytes>   writes a report of about that size
//   hxl_viewer_bench open <file>                   opens it in a report window and prints the time
//                                                  until the window is usable and the peak memory
//   hxl_viewer_bench show <file> <page> <seconds>  keeps the window with that page on screen
//   hxl_viewer_bench parse <file>                  times the parser alone
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ReportModel.h"
#include "TestHost.h"
#include "Viewer.h"

namespace {

// Processor time of the process so far (all threads), in milliseconds: less sensitive to other
// load on the machine than the wall clock.
double CpuNow() {
  FILETIME c, e, k, u;
  if (!GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u)) return 0;
  auto ms = [](const FILETIME& f) {
    return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e4;
  };
  return ms(k) + ms(u);
}

// Processor time of the calling thread so far, in milliseconds.
double ThreadCpuNow() {
  FILETIME c, e, k, u;
  if (!GetThreadTimes(GetCurrentThread(), &c, &e, &k, &u)) return 0;
  auto ms = [](const FILETIME& f) {
    return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e4;
  };
  return ms(k) + ms(u);
}

double Now() {
  static LARGE_INTEGER freq{};
  if (!freq.QuadPart) QueryPerformanceFrequency(&freq);
  LARGE_INTEGER t{};
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

int Generate(const char* path, double megabytes) {
  std::string text = GenerateReport(0x0409, static_cast<size_t>(megabytes * 1024 * 1024));
  FILE* f = std::fopen(path, "wb");
  if (!f) return 1;
  size_t ok = std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  std::printf("generated %s: %zu bytes\n", path, text.size());
  return ok == text.size() ? 0 : 1;
}

void ShowPage(Tmdi_rv_Viewer* w, int page) {
  HWND tabs = GetDlgItem(w->Handle(), Tmdi_rv_Viewer::idTabs);
  SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
  NMHDR nm{tabs, Tmdi_rv_Viewer::idTabs, static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageW(w->Handle(), WM_NOTIFY, Tmdi_rv_Viewer::idTabs, reinterpret_cast<LPARAM>(&nm));
}

// Keeps a report window on the screen for a while (screenshots, looking at it by hand).
int Show(const char* path, int page, int seconds) {
  TTestHost host;
  if (!host.Create(true)) return 1;
  std::string error;
  bool loaded = false;
  Tmdi_rv_Viewer* w = host.Open(path, error, loaded);
  if (!loaded) std::printf("load failed: %s\n", error.c_str());
  if (w) ShowPage(w, page);
  if (w && page == 1) {
    HWND tree = GetDlgItem(w->Handle(), Tmdi_rv_Viewer::idTree);
    HTREEITEM root = TreeView_GetRoot(tree);
    HTREEITEM child = TreeView_GetChild(tree, root);
    if (child) TreeView_SelectItem(tree, child);
  }
  DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  while (GetTickCount() < end) {
    host.Pump();
    Sleep(20);
  }
  return 0;
}

// The parser alone over the file's text, a few times: the floor under the window's load time.
int Parse(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return 1;
  std::string text;
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  for (int i = 0; i < 3; ++i) {
    hxl::viewer::TReportDocument doc;
    std::string error;
    double t0 = Now(), c0 = CpuNow();
    bool ok = doc.Load(text.data(), text.size(), error);
    std::printf("parse_ms=%.0f (cpu %.0f) %s\n", Now() - t0, CpuNow() - c0, ok ? "ok" : error.c_str());
  }
  return 0;
}

int Open(const char* path) {
  TTestHost host;
  if (!host.Create(true)) {
    std::printf("cannot create the frame\n");
    return 1;
  }
  // Warm up the display connection before timing.
  host.Pump();
  PROCESS_MEMORY_COUNTERS before{};
  before.cb = sizeof(before);
  GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before));

  double t0 = Now();
  double c0 = CpuNow();
  double u0 = ThreadCpuNow();
  std::string error;
  bool loaded = false;
  Tmdi_rv_Viewer* w = host.Open(path, error, loaded, false);
  host.Pump();
  double usable = Now() - t0;
  double usableCpu = CpuNow() - c0;
  double usableUiCpu = ThreadCpuNow() - u0;
  if (!w || !loaded) {
    std::printf("load failed: %s\n", error.c_str());
    return 1;
  }
  // The source page: the editor shows the top of the whole text.
  double t1 = Now();
  w->WaitForSource();
  double sourceReady = Now() - t0;
  ShowPage(w, 2);
  host.Pump();
  double raw = Now() - t1;

  // Expanding every collector of the tree: their sections are added when they first open.
  ShowPage(w, 1);
  host.Pump();
  HWND tree = GetDlgItem(w->Handle(), Tmdi_rv_Viewer::idTree);
  double t2 = Now();
  for (HTREEITEM c = TreeView_GetChild(tree, TreeView_GetRoot(tree)); c; c = TreeView_GetNextSibling(tree, c))
    TreeView_Expand(tree, c, TVE_EXPAND);
  host.Pump();
  double expand = Now() - t2;
  unsigned items = static_cast<unsigned>(TreeView_GetCount(tree));

  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof(pmc);
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
  WIN32_FILE_ATTRIBUTE_DATA fa{};
  GetFileAttributesExA(path, GetFileExInfoStandard, &fa);
  double mb = (static_cast<double>(fa.nFileSizeHigh) * 4294967296.0 + fa.nFileSizeLow) / 1048576.0;
  double peak = static_cast<double>(pmc.PeakPagefileUsage) / 1048576.0;
  double base = static_cast<double>(before.PagefileUsage) / 1048576.0;
  std::printf("file_mb=%.1f usable_ms=%.0f (cpu %.0f, window thread %.0f) source_ready_ms=%.0f raw_page_ms=%.0f peak_private_mb=%.1f (%.2fx file, above start %.1f) "
              "peak_working_set_mb=%.1f expand_all_collectors_ms=%.0f (%u tree items)\n",
              mb, usable, usableCpu, usableUiCpu, sourceReady, raw, peak, mb > 0 ? (peak - base) / mb : 0.0, base,
              static_cast<double>(pmc.PeakWorkingSetSize) / 1048576.0, expand, items);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "generate") return Generate(argv[2], std::atof(argv[3]));
  if (argc == 3 && std::string(argv[1]) == "open") return Open(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "parse") return Parse(argv[2]);
  if (argc == 5 && std::string(argv[1]) == "show") return Show(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  std::fprintf(stderr, "usage: hxl_viewer_bench generate <file> <MB> | open <file>\n");
  return 2;
}
