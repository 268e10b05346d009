#!/usr/bin/env bash
# Prints what the shipped images weigh and what HXLC.DLL costs a host:
#   - the size of HXLC.DLL, hxlreport.exe and HXLXMLRV.exe of both builds, as built (with debug
#     information) and stripped as they ship, against the budget (stripped i686 HXLC.DLL at most
#     1.2 MB) and the figures measured before the release work;
#   - the largest symbols and the sections of the stripped i686 HXLC.DLL (where its size goes);
#   - under Wine (64-bit build), the committed memory (peak page-file usage) of a host with only
#     the system libraries HXLC.DLL imports, with the DLL loaded, and after one call of every area,
#     for the DLL as built and stripped; the budget is 4 MB added by the call.
#   scripts/bench-size.sh [top symbols, default 25]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
top=${1:-25}
for t in win64 win32; do
  [ -f "$root/build/$t/build.ninja" ] || "$root/scripts/build.sh" $t
done
cmake --build "$root/build/win64" --target HXLC hxlreport HXLXMLRV hxl_memory_bench >/dev/null
cmake --build "$root/build/win32" --target HXLC hxlreport HXLXMLRV >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1048576 }'; }

echo "== image sizes (as built -> stripped)"
declare -A before=(
  [win32/HXLC.DLL]="31.6 MB -> 1.56 MB" [win64/HXLC.DLL]="33.1 MB -> 1.41 MB"
  [win64/HXLXMLRV.exe]="29.2 MB -> 2.7 MB"
)
for t in win32 win64; do
  case $t in win32) triplet=i686-w64-mingw32 ;; win64) triplet=x86_64-w64-mingw32 ;; esac
  mkdir -p "$work/$t"
  for image in HXLC.DLL hxlreport.exe viewer/HXLXMLRV.exe; do
    name=$(basename "$image")
    "$triplet-strip" --strip-all -o "$work/$t/$name" "$root/build/$t/$image"
    line=$(printf "%-22s %10s -> %s" "$t/$name" "$(mb "$(stat -c %s "$root/build/$t/$image")")" \
      "$(mb "$(stat -c %s "$work/$t/$name")")")
    if [ -n "${before[$t/$name]:-}" ]; then line="$line   (before: ${before[$t/$name]})"; fi
    echo "$line"
  done
done
size=$(stat -c %s "$work/win32/HXLC.DLL")
echo "budget: stripped i686 HXLC.DLL at most 1.20 MB: $(mb "$size") ($([ "$size" -le 1258291 ] && echo within || echo OVER))"

echo
# Hexadecimal to decimal in any awk (mawk has no strtonum).
hex='function hex(s,  i, n) { n = 0; s = tolower(s); for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1; return n }'
echo "== sections of the stripped i686 HXLC.DLL"
i686-w64-mingw32-objdump -h "$work/win32/HXLC.DLL" |
  awk "$hex"' /^ *[0-9]+ \./ { printf "  %-10s %8d bytes\n", $2, hex($3) }'
# PE symbols carry no size: each function or object reaches to the next symbol of the image.
echo "== the $top largest functions and objects of the i686 HXLC.DLL"
i686-w64-mingw32-nm -n --defined-only "$root/build/win32/HXLC.DLL" |
  awk "$hex"' $2 ~ /^[TtRrDdBb]$/ { a = hex($1); if (name != "") print a - at, name; at = a; name = $3 }' |
  sort -rn | sed -n "1,${top}p" | i686-w64-mingw32-c++filt -_ |
  awk '{ size = $1; $1 = ""; printf "  %8d %s\n", size, substr(substr($0, 2), 1, 110) }'
echo
echo "== committed memory of a host (64-bit, under Wine)"
source "$root/scripts/wine-env.sh"
hxl_wine_ready
bench="$root/build/win64/hxl_memory_bench.exe"
# The system libraries HXLC.DLL imports, loaded alone first: the figure the DLL adds is measured
# above them.
libs=$(x86_64-w64-mingw32-objdump -p "$root/build/win64/HXLC.DLL" | awk '/DLL Name:/ {print $3}' | sort -u)
cp "$root/build/win64/HXLC.DLL" "$work/HXLC-built.DLL"
cp "$work/win64/HXLC.DLL" "$work/HXLC-stripped.DLL"
declare -A previous=([built]="28.8 MB loaded, 32.3 MB after the call" [stripped]="1.4 MB loaded, 4.8 MB after the call")
for kind in built stripped; do
  out=$(cd "$work" && wine "$bench" "HXLC-$kind.DLL" "report-$kind.xml" 0x3FFFF $libs 2>/dev/null | tr -d '\r')
  base=$(sed -n 's/^system libraries: //p' <<<"$out")
  loaded=$(sed -n 's/^library loaded: //p' <<<"$out")
  call=$(sed -n 's/^call: //p' <<<"$out")
  [ -n "$base" ] && [ -n "$call" ] || { echo "$kind: no figures ($out)"; continue; }
  printf "%-9s system libraries %s, loaded %s, after an all-area call %s: the DLL adds %s loaded, %s with the call\n" \
    "$kind" "$(mb "$base")" "$(mb "$loaded")" "$(mb "$call")" "$(mb $((loaded - base)))" "$(mb $((call - base)))"
  echo "          (before: ${previous[$kind]}; budget: at most 4 MB with the call)"
done
