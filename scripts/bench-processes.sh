#!/usr/bin/env bash
# Prints how long the process list's GetInfo takes on this machine (under Wine, in the process
# tests' prefix, as Windows XP): per run and the median, with what was found.
#   scripts/bench-processes.sh [BUILD_DIR] [RUNS]     (default build/win64, 10 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/win64}
runs=${2:-10}
[ -f "$build/build.ninja" ] || "$root/scripts/build.sh" win64
cmake --build "$build" --target hxl_wintests >/dev/null
export HXL_WINEPREFIX=${HXL_PROCESSES_WINEPREFIX:-$build/wineprefix-processes}
source "$root/scripts/wine-env.sh"
hxl_wine_ready
hxl_xvfb_start 160
trap 'wineserver -k >/dev/null 2>&1 || true; hxl_xvfb_stop' EXIT
cd "$build"
HXL_PROCESS_BENCH=$runs wine hxl_wintests.exe --gtest_filter='ProcessBench.*' 2>&1 </dev/null | grep -E '^(run|processes area)'
