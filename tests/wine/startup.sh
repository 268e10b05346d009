#!/usr/bin/env bash
# The startup collector against run keys, logon values, shortcut files and initialisation files that
# the tests write, in a Wine prefix of their own (so that no other test sees them).
#
#   tests/wine/startup.sh path/to/hxl_wintests.exe
# HXL_STARTUP_WINEPREFIX names the prefix (default: wineprefix-startup beside the test program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(dirname "$tests")
export HXL_WINEPREFIX=${HXL_STARTUP_WINEPREFIX:-$dir/wineprefix-startup}
source "$here/../../scripts/wine-env.sh"
hxl_wine_ready
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
log=$dir/startup.log
if (cd "$dir" && HXL_STARTUP_FIXTURES=1 wine "$tests" --gtest_filter='StartupFixture.*' >"$log" 2>&1 </dev/null); then
  grep -E '^\[  PASSED  \]' "$log"
else
  cat "$log"
  exit 1
fi
