#!/usr/bin/env bash
# The machine collector against BIOS texts and computer devices that the tests write into the
# registry, in a Wine prefix of their own (so that no other test sees them).
#
#   tests/wine/machine.sh path/to/hxl_wintests.exe
# HXL_MACHINE_WINEPREFIX names the prefix (default: wineprefix-machine beside the test program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(dirname "$tests")
export HXL_WINEPREFIX=${HXL_MACHINE_WINEPREFIX:-$dir/wineprefix-machine}
source "$here/../../scripts/wine-env.sh"
hxl_wine_ready
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
log=$dir/machine.log
if (cd "$dir" && HXL_MACHINE_FIXTURES=1 wine "$tests" --gtest_filter='MachineFixture.*' >"$log" 2>&1 </dev/null); then
  grep -E '^\[  PASSED  \]' "$log"
else
  cat "$log"
  exit 1
fi
# The collector as the 95 family and NT 4.0 run it: copies of the test program that the prefix
# answers as those versions.
for v in win98 nt40; do
  copy=$dir/hxl_wintests_machine_$v.exe
  cp "$tests" "$copy"
  hxl_wine_app_version "$(basename "$copy")" "$v"
  if (cd "$dir" && wine "$copy" --gtest_filter='MachineWin.*' >"$log" 2>&1 </dev/null); then
    echo "$v: $(grep -E '^\[  PASSED  \]' "$log")"
  else
    cat "$log"
    exit 1
  fi
done
