#!/usr/bin/env bash
# Installed programs, engine keys, DirectX drivers and component-object classes that the tests
# write into the registry, in a Wine prefix of their own (so that no other test sees them).
#
#   tests/wine/software.sh path/to/hxl_wintests.exe
# HXL_SOFTWARE_WINEPREFIX names the prefix (default: wineprefix-software beside the test program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(dirname "$tests")
export HXL_WINEPREFIX=${HXL_SOFTWARE_WINEPREFIX:-$dir/wineprefix-software}
source "$here/../../scripts/wine-env.sh"
hxl_wine_ready
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
log=$dir/software.log
if (cd "$dir" && HXL_SOFTWARE_FIXTURES=1 wine "$tests" --gtest_filter='SoftwareFixture.*:EnginesFixture.*' >"$log" 2>&1 </dev/null); then
  grep -E '^\[  PASSED  \]' "$log"
else
  cat "$log"
  exit 1
fi
