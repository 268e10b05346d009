#!/usr/bin/env bash
# Prints how long the overview window takes to become usable against a whole report on this
# machine (under Wine and Xvfb, 64-bit build): the first call in a fresh process of each, and the
# median of several calls in one process with their ratio.
#   scripts/bench-overview.sh [BUILD_DIR] [CALLS]     (default build/win64, 5 calls)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/win64}
calls=${2:-5}
[ -f "$build/build.ninja" ] || "$root/scripts/build.sh" win64
cmake --build "$build" --target hxl_overview_bench HXLC >/dev/null
source "$root/scripts/wine-env.sh"
hxl_wine_ready
hxl_xvfb_start 140
trap hxl_xvfb_stop EXIT
cd "$build"
wine hxl_overview_bench.exe overview 1 | grep '^first'
wine hxl_overview_bench.exe report "$calls"
