#!/usr/bin/env bash
# Registry values of processor 0 of a wrong type, in a Wine prefix of its own (no other test sees
# them): a wrongly typed ProcessorNameString or ~MHz is passed over, a wrongly typed
# VendorIdentifier fails the gathering (and so the export, which writes no report).
#
#   tests/wine/cpu_registry.sh path/to/hxl_wintests.exe
# HXL_CPU_WINEPREFIX names the prefix (default: wineprefix-cpu beside the test program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(dirname "$tests")
export HXL_WINEPREFIX=${HXL_CPU_WINEPREFIX:-$dir/wineprefix-cpu}
source "$here/../../scripts/wine-env.sh"
hxl_wine_ready
# The processor keys are volatile: ending this prefix's session brings the real ones back.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
key='HKLM\HARDWARE\DESCRIPTION\System\CentralProcessor\0'
set_value() { wine reg add "$key" /v "$1" /t "$2" /d "$3" /f >/dev/null 2>&1 </dev/null; }

status=0
run() { # case
  local log=$dir/cpu_registry_$1.log
  if (cd "$dir" && HXL_CPU_REGISTRY_CASE=$1 wine "$tests" --gtest_filter='CPURegistry.*' >"$log" 2>&1 </dev/null); then
    echo "$1: $(grep -E '^\[  PASSED  \]' "$log")"
  else
    echo "$1: FAILED"
    cat "$log"
    status=1
  fi
}
set_value ProcessorNameString REG_DWORD 7
set_value '~MHz' REG_SZ fast
run optional
set_value VendorIdentifier REG_DWORD 7
run vendor
exit $status
