#!/usr/bin/env bash
# The process list against a probe program and Wine's own processes, services and windows, in a
# Wine prefix of its own, once per Windows version (a copy of the test program per version with
# the per-program Version setting; the probe keeps the prefix's own).
#
#   tests/wine/processes.sh path/to/hxl_wintests.exe
# HXL_PROCESSES_WINEPREFIX names the prefix (default: wineprefix-processes beside the test program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(dirname "$tests")
export HXL_WINEPREFIX=${HXL_PROCESSES_WINEPREFIX:-$dir/wineprefix-processes}
source "$here/../../scripts/wine-env.sh"
hxl_wine_ready
hxl_xvfb_start 150
trap 'wineserver -k >/dev/null 2>&1 || true; hxl_xvfb_stop' EXIT

status=0
for personality in nt40 win2k winxp win98; do
  exe=hxl_wintests_processes_$personality.exe
  log=$dir/processes_$personality.log
  cp "$tests" "$dir/$exe"
  hxl_wine_app_version "$exe" "$personality"
  if (cd "$dir" && HXL_PROCESS_TESTS=1 wine "./$exe" --gtest_filter='ProcessCollector.*' >"$log" 2>&1 </dev/null); then
    echo "$personality: $(grep -E '^\[  PASSED  \]' "$log") $(grep -m1 -E '^processes area:' "$log" || true)"
  else
    echo "$personality: FAILED"
    grep -vE '^\[ (RUN|      OK) ' "$log" || true
    status=1
  fi
  rm -f "$dir/$exe"
done
exit $status
