#!/usr/bin/env bash
# Prints how long a report takes with and without the network area (under Wine): the network area
# waits on the host name lookup and NetBIOS only within fixed limits, so the difference stays
# within a few seconds whatever the network does.
#   scripts/bench-network.sh [BUILD_DIR] [RUNS]     (default build/win64, 5 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/win64}
runs=${2:-5}
[ -f "$build/build.ninja" ] || "$root/scripts/build.sh" win64
cmake --build "$build" --target hxlreport >/dev/null
source "$root/scripts/wine-env.sh"
hxl_wine_ready
cd "$build"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for areas in cpu cpu,network; do
  times=()
  for i in $(seq "$runs"); do
    start=$(date +%s%N)
    wine hxlreport.exe --areas "$areas" "$(winepath -w "$out/r.xml" 2>/dev/null)" >/dev/null 2>&1 </dev/null
    times+=($(( ($(date +%s%N) - start) / 1000000 )))
  done
  printf '%-12s runs (ms): %s  median %s ms\n' "$areas" "${times[*]}" "$(printf '%s\n' "${times[@]}" | median)"
done
