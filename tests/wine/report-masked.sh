#!/usr/bin/env bash
# Writes the full report of this machine under Wine with the values that change between two calls
# blanked (free amounts, loads, clocks, times) and the process list left out, the same masking the
# gathering tests use. Two trees' outputs compared with diff show whether a change of the report
# code changed any byte of a real report:
#
#   tests/wine/report-masked.sh build/win64 before.txt   (on the old tree)
#   tests/wine/report-masked.sh build/win64 after.txt    (on the new tree), then diff the two
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(cd "$1" && pwd)
out=$2
source "$here/../../scripts/wine-env.sh"
hxl_wine_ready
raw=$(mktemp -d)
trap 'rm -rf "$raw"' EXIT
(cd "$dir" && wine ./hxlreport.exe "$(winepath -w "$raw/report.xml" 2>/dev/null)" </dev/null >/dev/null 2>&1)
tr -d '\r' <"$raw/report.xml" |
  sed -e '/^<ProcessList/,/^<\/ProcessList>/d' \
      -E -e 's/(<data name="[A-Za-z0-9]*(Free|Load|Frequency|Clusters|UpTime|Uptime|LastBoot)[A-Za-z0-9]*"[^>]*>)[^<]*/\1#/g' >"$out"
wc -l "$out"
