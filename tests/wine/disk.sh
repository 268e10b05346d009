#!/usr/bin/env bash
# Logical disks and storage devices in a Wine prefix of their own: a drive letter mapped to a
# temporary folder and one mapped to a missing folder (a drive without media) through the
# prefix's dosdevices links; capacity and free space are compared with what Linux says of the
# same folders (statvfs).
#
#   tests/wine/disk.sh path/to/hxl_wintests.exe
# HXL_DISK_WINEPREFIX names the prefix (default: wineprefix-disk beside the test program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(dirname "$tests")
export HXL_WINEPREFIX=${HXL_DISK_WINEPREFIX:-$dir/wineprefix-disk}
source "$here/../../scripts/wine-env.sh"
hxl_wine_ready
tmp=$(mktemp -d "${TMPDIR:-/tmp}/hxl-disk.XXXXXX")
trap 'wineserver -k >/dev/null 2>&1 || true; rm -f "$WINEPREFIX/dosdevices/t:" "$WINEPREFIX/dosdevices/m:"; rm -rf "$tmp"' EXIT
ln -sfn "$tmp" "$WINEPREFIX/dosdevices/t:"
ln -sfn "$tmp/missing" "$WINEPREFIX/dosdevices/m:"
# Wine's mount manager reads the links when it starts: start the prefix's programs again.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
hxl_wine_ready
# Bytes in all and bytes free for an ordinary user, as statvfs gives them.
figures() { python3 -c 'import os,sys; s=os.statvfs(sys.argv[1]); print(s.f_blocks*s.f_frsize, s.f_bavail*s.f_frsize)' "$1"; }
read -r c_total c_free < <(figures "$WINEPREFIX/drive_c")
read -r t_total t_free < <(figures "$tmp")
export HXL_DISK_FIXTURES=1 HXL_DISK_TEMP_LETTER=T HXL_DISK_MISSING_LETTER=M
export HXL_DISK_C_TOTAL=$c_total HXL_DISK_C_FREE=$c_free HXL_DISK_TEMP_TOTAL=$t_total HXL_DISK_TEMP_FREE=$t_free
log=$dir/disk.log
if (cd "$dir" && timeout 120 wine "$tests" --gtest_filter='DiskWine.*:StorageWine.*' >"$log" 2>&1 </dev/null); then
  grep -E '^\[  PASSED  \]' "$log"
else
  cat "$log"
  exit 1
fi
