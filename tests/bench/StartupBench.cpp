// Times TStartup::GetInfo on this machine: each run and the median, with the entries found.
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "HXL_Startup.h"

namespace {

double Milliseconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b, const LARGE_INTEGER& freq) {
  return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(freq.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  LARGE_INTEGER freq, t0, t1;
  QueryPerformanceFrequency(&freq);
  std::vector<double> gather;
  hxl::TStartup startup;
  QueryPerformanceCounter(&t0);
  startup.GetInfo();  // first run: the shell and the link object are loaded
  QueryPerformanceCounter(&t1);
  std::printf("first run: GetInfo %8.3f ms, %d entries\n", Milliseconds(t0, t1, freq),
              static_cast<int>(startup.RunsCount()));
  for (int i = 0; i < runs; ++i) {
    QueryPerformanceCounter(&t0);
    startup.GetInfo();
    QueryPerformanceCounter(&t1);
    gather.push_back(Milliseconds(t0, t1, freq));
    std::printf("run %2d: GetInfo %8.3f ms, %d entries\n", i + 1, gather.back(), static_cast<int>(startup.RunsCount()));
  }
  std::vector<double> sorted = gather;
  std::sort(sorted.begin(), sorted.end());
  const double median = runs % 2 ? sorted[runs / 2] : (sorted[runs / 2 - 1] + sorted[runs / 2]) / 2;
  std::printf("startup GetInfo median %.3f ms (min %.3f, max %.3f) over %d runs; target 100 ms\n", median,
              sorted.front(), sorted.back(), runs);
  return 0;
}
