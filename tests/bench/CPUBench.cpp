// Times TCPU::GetInfo on this machine: each run, the clock measurement inside it (10 ms settle
// and 100 ms window at real-time priority), and what the rest of the gathering adds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "HXL_CPU.h"

namespace {

double Milliseconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b, const LARGE_INTEGER& freq) {
  return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(freq.QuadPart);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  LARGE_INTEGER freq, t0, t1;
  QueryPerformanceFrequency(&freq);
  std::vector<double> gather, measure;
  hxl::TCPU cpu;
  cpu.GetInfo(true, true);  // warm-up: first registry and page touches
  for (int i = 0; i < runs; ++i) {
    QueryPerformanceCounter(&t0);
    hxl::MeasureTSCFrequency();
    QueryPerformanceCounter(&t1);
    measure.push_back(Milliseconds(t0, t1, freq));
    QueryPerformanceCounter(&t0);
    cpu.GetInfo(true, true);
    QueryPerformanceCounter(&t1);
    gather.push_back(Milliseconds(t0, t1, freq));
    std::printf("run %2d: GetInfo %8.3f ms   clock measurement alone %8.3f ms\n", i + 1, gather.back(),
                measure.back());
  }
  const double g = Median(gather), m = Median(measure);
  std::printf("GetInfo median %.3f ms (min %.3f, max %.3f) over %d runs; %d MHz\n", g,
              *std::min_element(gather.begin(), gather.end()), *std::max_element(gather.begin(), gather.end()), runs,
              cpu.Frequency());
  std::printf("clock measurement median %.3f ms; GetInfo minus measurement %.3f ms; GetInfo minus 110 ms %.3f ms\n",
              m, g - m, g - 110.0);
  return 0;
}
