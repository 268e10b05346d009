#!/usr/bin/env bash
# The operating-system tests that write fixture values into the registry, run in a Wine prefix of
# their own (so that no other test sees the fixtures), once per Windows version: a copy of the
# test program per version with the per-program Version setting. The global setting of the
# prefix is never changed.
#
#   tests/wine/os.sh path/to/hxl_wintests.exe
# HXL_OS_WINEPREFIX names the prefix (default: wineprefix-os beside the test program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(dirname "$tests")
export HXL_WINEPREFIX=${HXL_OS_WINEPREFIX:-$dir/wineprefix-os}
source "$here/../../scripts/wine-env.sh"
hxl_wine_ready
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

status=0
# Version setting | what GetVersionEx answers (major.minor.build) | edition name of TNTSpecific
while IFS='|' read -r personality version edition; do
  exe=hxl_wintests_os_$personality.exe
  log=$dir/os_$personality.log
  cp "$tests" "$dir/$exe"
  hxl_wine_app_version "$exe" "$personality"
  if (cd "$dir" && HXL_OS_FIXTURES=1 HXL_EXPECT_VERSION=$version HXL_EXPECT_EDITION=$edition \
        wine "./$exe" --gtest_filter='OSCollector.*' >"$log" 2>&1 </dev/null); then
    echo "$personality: $(grep -E '^\[  PASSED  \]' "$log")"
  else
    echo "$personality: FAILED"
    grep -vE '^\[ (RUN|      OK|  SKIPPED) ' "$log" || true
    status=1
  fi
  rm -f "$dir/$exe"
done <<'VERSIONS'
nt40|4.0.1381|Workstation
win2k|5.0.2195|Professional
winxp|5.1.2600|Professional
win2003|5.2.3790|Standard Edition
win95|4.0.950|Unknown
win98|4.10.2222|Unknown
winme|4.90.3000|Unknown
VERSIONS
exit $status
