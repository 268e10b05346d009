#!/usr/bin/env bash
# The device catalogue against device instances, class keys, services and resource lists that the
# tests write into the registry, in a Wine prefix of their own (so that no other test sees them).
#
#   tests/wine/devices.sh path/to/hxl_wintests.exe
# HXL_DEVICES_WINEPREFIX names the prefix (default: wineprefix-devices beside the test program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/fixture-tests.sh" devices 'DevicesFixture.*' HXL_DEVICES_FIXTURES "$1"
# The 95 family's walk: a copy of the test program that the prefix answers as Windows 98.
tests=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(dirname "$tests")
export HXL_WINEPREFIX=${HXL_DEVICES_WINEPREFIX:-$dir/wineprefix-devices}
source "$here/../../scripts/wine-env.sh"
hxl_wine_ready
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
copy=$dir/hxl_wintests_devices98.exe
cp "$tests" "$copy"
hxl_wine_app_version "$(basename "$copy")" win98
log95=$dir/devices95.log
if (cd "$dir" && HXL_DEVICES_FIXTURES_95=1 wine "$copy" --gtest_filter='DevicesFixture95.*' >"$log95" 2>&1 </dev/null); then
  grep -E '^\[  PASSED  \]' "$log95"
else
  cat "$log95"
  exit 1
fi
