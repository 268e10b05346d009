#!/usr/bin/env bash
# Opens generated reports of 1, 10 and 50 MB (written with the report writer's templates) in a
# report window under Wine and prints, for each, the time until the window is usable (created,
# parsed, overview and tree filled, painted; cpu = processor time of all threads), the time until
# the source editor holds the whole text (it fills in the background), the time to show the XML
# source page, and the peak memory of the process (private bytes, and relative to the file).
#   scripts/bench-viewer.sh [build-dir]    (default: build/win64; sizes from HXL_BENCH_SIZES)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
bench="$build/viewer/hxl_viewer_bench.exe"
[ -f "$bench" ] || { echo "bench-viewer: $bench not built (scripts/build.sh win64)" >&2; exit 2; }

source "$root/scripts/wine-env.sh"
hxl_wine_ready

hxl_xvfb_start 80
work=$(mktemp -d)
cleanup() {
  rm -rf "$work"
  hxl_xvfb_stop
}
trap cleanup EXIT

cd "$work"
# Warm-up: the first window after an idle Wine starts its desktop process.
wine "$bench" generate warm.xml 0.1 >/dev/null
wine "$bench" open warm.xml >/dev/null
for mb in ${HXL_BENCH_SIZES:-1 10 50}; do
  wine "$bench" generate "r$mb.xml" "$mb" >/dev/null
  echo "== report of $mb MB"
  wine "$bench" open "r$mb.xml"
  rm -f "r$mb.xml"
done
