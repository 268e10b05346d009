#!/usr/bin/env bash
# Prints what a whole report costs on this machine (under Wine, 64-bit build): for flags 0 and for
# every area, the first call in a fresh process, the median of ten calls in one process and its
# ratio to the processor's 110 ms clock window, each area's time in the last call, and the peak
# private memory of the host against the report's size; then the one-shot run a logon script
# makes: each area's time in a process's first call beside a later call, and the whole process of
# hxlreport (start, load, one report, end) and of a program that only loads the library, against
# a program that does nothing, as medians; and the processor time those runs take.
#   scripts/bench-report.sh [BUILD_DIR] [CALLS] [RUNS]   (default build/win64, 10 calls, 7 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/win64}
calls=${2:-10}
runs=${3:-7}
[ -f "$build/build.ninja" ] || "$root/scripts/build.sh" win64
cmake --build "$build" --target hxlreport HXLC hxl_empty >/dev/null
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

# ---------------------------------------------------------------------------------------------
# The first call of a process against a later one, area by area.
echo "== first call against the second, every area (ms)"
wine hxlreport.exe --areas all --time --repeat 2 "$out/report.xml" >"$out/stdout" 2>"$out/stderr"
# "from": when the area began in the first call's gathering (the desktop, where one is created,
# comes before every area).
tr -d '\r' <"$out/stderr" | awk '
  /^  / { name=$1; ms=$2; from=($4 == "from") ? $5 : "";
          if (!(name in first)) { first[name]=ms; start[name]=from; order[++n]=name } else second[name]=ms }
  END { printf "  %-14s %9s %9s %9s\n", "", "first", "from", "second";
        for (i=1; i<=n; i++) printf "  %-14s %9s %9s %9s\n", order[i], first[order[i]], start[order[i]], second[order[i]] }'
sed -n 's/^GenerateXMLReport: /call: /p' "$out/stdout"

# The whole process, as a logon script or a scheduled task runs it: its wall time, and the
# processor time of the same runs, the program's own (user and system) and Wine's server's, which
# does the system's side of every call. Two processors give at most twice the wall time.
median_ms() { sort -n | awk '{v[NR]=$1} END{ if (NR%2) print v[(NR+1)/2]; else printf "%.0f\n", (v[NR/2]+v[NR/2+1])/2 }'; }
server=$(pgrep -x wineserver64 || pgrep -x wineserver || true)
server=${server%%$'\n'*}
server_ticks() { if [ -n "$server" ]; then awk '{print $14 + $15}' "/proc/$server/stat"; else echo 0; fi; }
declare -A wall program serverms
whole() { # label, command...: medians of $runs runs into wall[label], program[label], serverms[label]
  local label=$1; shift
  local i t t0 t1 s0 s1 walls=() programs=() servers=()
  for i in $(seq "$runs"); do
    s0=$(server_ticks)
    t0=$(date +%s%N)
    t=$( { TIMEFORMAT='%3U %3S'; time "$@" >/dev/null 2>&1; } 2>&1 | tail -1)
    t1=$(date +%s%N)
    s1=$(server_ticks)
    walls+=($(( (t1 - t0) / 1000000 )))
    programs+=($(awk -v t="$t" 'BEGIN{split(t, a, " "); printf "%d", (a[1] + a[2]) * 1000}'))
    servers+=($(( (s1 - s0) * 1000 / $(getconf CLK_TCK) )))
  done
  wall[$label]=$(printf '%s\n' "${walls[@]}" | median_ms)
  program[$label]=$(printf '%s\n' "${programs[@]}" | median_ms)
  serverms[$label]=$(printf '%s\n' "${servers[@]}" | median_ms)
}
wine hxl_empty.exe >/dev/null 2>&1 || true  # Wine's own first start
whole empty wine hxl_empty.exe
whole loadonly wine hxl_empty.exe HXLC.DLL
whole flags0 wine hxlreport.exe --flags 0 "$out/one.xml"
whole all wine hxlreport.exe --areas all "$out/one.xml"
whole all11 wine hxlreport.exe --areas all --repeat 11 "$out/one.xml"
empty=${wall[empty]} loadonly=${wall[loadonly]} flags0=${wall[flags0]} all=${wall[all]}
echo "== whole process, median of $runs runs"
echo "an empty program: $empty ms"
echo "a program that only loads HXLC.DLL: $loadonly ms, +$((loadonly - empty)) ms"
echo "hxlreport --flags 0: $flags0 ms, +$((flags0 - empty)) ms (target: +$((window + 150)) ms)"
echo "hxlreport --areas all: $all ms, +$((all - empty)) ms (target: +$((window + 200)) ms)"
cpu() { echo "${program[$1]} ms, Wine's server ${serverms[$1]} ms"; }
echo "== processor time of the whole process, median of $runs runs"
echo "an empty program: $(cpu empty)"
echo "a program that only loads HXLC.DLL: $(cpu loadonly)"
echo "hxlreport --flags 0: $(cpu flags0)"
echo "hxlreport --areas all: $(cpu all)"
echo "hxlreport --areas all, 11 calls: $(cpu all11)"
