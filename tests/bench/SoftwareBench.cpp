// Times the gathering of the engines area (with its DirectX and ASPI parts on their own), the
// installed software and the printers on this machine: median and worst of the runs.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "HXL_ComObject.h"
#include "HXL_Engines.h"
#include "HXL_Printers.h"
#include "HXL_Software.h"
#include "Qorvex_Routines.h"

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void Time(const char* name, int runs, const std::function<void()>& gather) {
  LARGE_INTEGER freq, t0, t1;
  QueryPerformanceFrequency(&freq);
  gather();  // warm-up: first loads of the system libraries and registry pages
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    QueryPerformanceCounter(&t0);
    gather();
    QueryPerformanceCounter(&t1);
    ms.push_back(1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart));
  }
  std::printf("%-28s median %8.2f ms   worst %8.2f ms   (target 100 ms)\n", name, Median(ms),
              *std::max_element(ms.begin(), ms.end()));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  hxl::InitRoutines();
  hxl::TEngines engines;
  hxl::TSoftware software;
  hxl::TPrinters printers;
  Time("Engines (whole area)", runs, [&] { engines.GetInfo(); });
  Time("  DirectX", runs, [&] { engines.DirectX()->GetInfo(); });
  Time("  ASPI32 (scan included)", runs, [&] { engines.ASPI32()->GetInfo(); });
  Time("  DAO object", runs, [] {
    hxl::ComObjectVersion({"DAO.DBEngine.36", "DAO.DBEngine.35", "DAO.DBEngine"}, hxl::TEngines::kComTimeoutMs);
  });
  Time("  ADO object", runs, [] { hxl::ComObjectVersion({"adodb.connection"}, hxl::TEngines::kComTimeoutMs); });
  Time("Software", runs, [&] { software.GetInfo(); });
  Time("Printers", runs, [&] { printers.GetInfo(); });
  std::printf("programs %d, printers %d, DAO \"%s\", ADO \"%s\"\n", software.Products().Count(),
              printers.Names().Count(), engines.DAO().c_str(), engines.ADO().c_str());
  return 0;
}
