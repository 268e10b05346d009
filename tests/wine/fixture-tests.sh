#!/usr/bin/env bash
# Runs the Windows tests that write fixture keys into the registry, in a Wine prefix of their own
# (so that no other test sees the keys). Used by the area scripts beside it:
#
#   tests/wine/fixture-tests.sh NAME FILTER FLAG path/to/hxl_wintests.exe
# NAME names the prefix (wineprefix-NAME beside the test program, unless HXL_<NAME>_WINEPREFIX
# is set) and the log (NAME.log); FILTER is the gtest filter; FLAG the variable that lets the
# tests write the registry.
set -euo pipefail
name=$1 filter=$2 flag=$3
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")
dir=$(dirname "$tests")
prefixVar=HXL_${name^^}_WINEPREFIX
export HXL_WINEPREFIX=${!prefixVar:-$dir/wineprefix-$name}
source "$here/../../scripts/wine-env.sh"
hxl_wine_ready
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
log=$dir/$name.log
if (cd "$dir" && env "$flag=1" wine "$tests" --gtest_filter="$filter" >"$log" 2>&1 </dev/null); then
  grep -E '^\[  PASSED  \]' "$log"
else
  cat "$log"
  exit 1
fi
