#!/usr/bin/env bash
# Prints how long the startup collector's GetInfo takes on this machine (under Wine): the first
# run (the shell's link object loaded), each further run and the median. With HXL_BENCH_FIXTURES=1
# the shortcuts, run keys and initialisation lines of the startup test are written first into a
# prefix of the benchmark's own, so that every source has entries to read.
#   scripts/bench-startup.sh [BUILD_DIR] [RUNS]     (default build/win64, 10 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
runs=${2:-10}
cmake --build "$build" --target hxl_startup_bench hxl_wintests >/dev/null
export HXL_WINEPREFIX=${HXL_STARTUP_BENCH_WINEPREFIX:-$build/wineprefix-startup-bench}
source "$root/scripts/wine-env.sh"
hxl_wine_ready
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
cd "$build"
if [ "${HXL_BENCH_FIXTURES:-1}" = 1 ]; then
  # The fixture's set-up fills every source; its checks are not the point here.
  HXL_STARTUP_FIXTURES=1 wine hxl_wintests.exe --gtest_filter='StartupFixture.EverySource*' >/dev/null 2>&1 || true
fi
wine hxl_startup_bench.exe "$runs"
