#!/usr/bin/env bash
# Runs the report window's tests once more with the test program answering as Windows 98 (a
# per-program version setting on a renamed copy): the windows are then of the 8-bit kind and the
# XML Source page is the rich edit control. HXL_VIEWER_ANSI_WINDOWS=1 forces the same paths
# whatever the version says, so they run even where the version setting is not honoured.
set -euo pipefail
wintests=$1
shift
source "$(dirname "$0")/../../scripts/wine-env.sh"
hxl_wine_ready
work="$(dirname "$wintests")/viewer98"
rm -rf "$work"; mkdir -p "$work"
copy="$work/hxl_viewer_wintests_win98.exe"
cp "$wintests" "$copy"
hxl_wine_app_version "$(basename "$copy")" win98
cd "$work"
HXL_EXPECT_WINDOW_KIND=ansi HXL_VIEWER_ANSI_WINDOWS=1 wine "$(basename "$copy")" "$@"
