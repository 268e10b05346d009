#!/usr/bin/env bash
# Sets up, builds HXLC.DLL and the host, and writes a full report of this machine under Wine
# (every area flag). Prints the report's path; extra arguments go to the host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" win64
source "$root/scripts/wine-env.sh"
hxl_wine_ready
mkdir -p "$root/build/report"
out="$root/build/report/$(hostname)-report.xml"
cd "$root/build/win64"
wine hxlreport.exe --flags 0x3FFFF --time "$@" "$(winepath -w "$out" 2>/dev/null)"
wineserver -k >/dev/null 2>&1 || true
echo "report: $out"
