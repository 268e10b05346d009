#!/usr/bin/env bash
# Prints how long the engines (DirectX and ASPI parts also alone), installed-software and printer
# collectors take to gather on this machine (under Wine): median and worst of the runs.
#   scripts/bench-software.sh [BUILD_DIR] [RUNS]     (default build/win64, 10 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/win64}
runs=${2:-10}
[ -f "$build/build.ninja" ] || "$root/scripts/build.sh" win64
cmake --build "$build" --target hxl_software_bench >/dev/null
source "$root/scripts/wine-env.sh"
hxl_wine_ready
cd "$build"
wine hxl_software_bench.exe "$runs"
