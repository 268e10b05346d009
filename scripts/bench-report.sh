#!/usr/bin/env bash
# Prints what a whole report costs on this machine (under Wine, 64-bit build): for flags 0 and for
# every area, the first call in a fresh process, the median of ten calls in one process and its
# ratio to the processor's 110 ms clock window, each area's time in the last call, and the peak
# private memory of the host against the report's size.
#   scripts/bench-report.sh [BUILD_DIR] [CALLS]     (default build/win64, 10 calls)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/win64}
calls=${2:-10}
[ -f "$build/build.ninja" ] || "$root/scripts/build.sh" win64
cmake --build "$build" --target hxlreport HXLC >/dev/null
source "$root/scripts/wine-env.sh"
hxl_wine_ready
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$build"
window=110
for what in "flags 0:--flags 0" "all areas:--areas all"; do
  label=${what%%:*}
  args=${what#*:}
  echo "== $label"
  for i in 1 2 3; do
    first=$(wine hxlreport.exe $args --time "$out/first.xml" 2>/dev/null | sed -n 's/^GenerateXMLReport: //p')
    echo "first call in a fresh process: $first"
  done
  wine hxlreport.exe $args --time --repeat "$calls" "$out/report.xml" >"$out/stdout" 2>"$out/stderr"
  median=$(sed -n 's/^median of [0-9]* calls: \([0-9.]*\) ms/\1/p' "$out/stdout")
  echo "median of $calls calls: $median ms ($(awk -v m="$median" -v w=$window 'BEGIN{printf "%.2f", m/w}') x the clock window)"
  echo "each area in the last call:"
  n=$(grep -c '(save)' "$out/stderr" || true)
  awk -v n="$n" '/\(save\)/{k++; if (k==n) {print; exit}; next} k==n-1{print}' "$out/stderr" | tr -d '\r'
  grep '^peak private memory' "$out/stdout"
  size=$(stat -c %s "$out/report.xml")
  echo "report size: $(awk -v s="$size" 'BEGIN{printf "%.1f MB", s/1048576}') (memory goal: 2 x size + 16 MB = $(awk -v s="$size" 'BEGIN{printf "%.1f MB", 2*s/1048576+16}'))"
done
