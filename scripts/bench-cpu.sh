#!/usr/bin/env bash
# Prints how long the processor collector's GetInfo takes on this machine (under Wine): per run
# and as medians, with the share of the 110 ms clock measurement (10 ms settle + 100 ms window).
#   scripts/bench-cpu.sh [BUILD_DIR] [RUNS]     (default build/win64, 10 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/win64}
runs=${2:-10}
[ -f "$build/build.ninja" ] || "$root/scripts/build.sh" win64
cmake --build "$build" --target hxl_cpu_bench >/dev/null
source "$root/scripts/wine-env.sh"
hxl_wine_ready
cd "$build"
wine hxl_cpu_bench.exe "$runs"
