#!/usr/bin/env bash
# Runs the viewer's GUI test program under Wine on an X display, answering its screenshot
# requests with ImageMagick: the program writes <dir>/<name>.req, this script saves
# <dir>/<name>.png of the whole screen and removes the request.
#   run-gui.sh <test program> <program or library under test> <screenshot folder> [gtest arguments...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
driver=$1 viewer=$2 shots=$3
shift 3
if [ -z "${DISPLAY:-}" ]; then
  echo "run-gui.sh: no X display (DISPLAY is empty); start an Xvfb first" >&2
  exit 1
fi
source "$here/../../scripts/wine-env.sh"
hxl_wine_ready
# HXL_GUI_AS_WIN98=1: the program under test runs as a renamed copy that answers as Windows 98
# (per-program version setting), with its 95-family paths forced: 8-bit windows and the rich edit
# source page.
if [ "${HXL_GUI_AS_WIN98:-}" = 1 ]; then
  copy="$shots/program/$(basename "${viewer%.*}")98.${viewer##*.}"
  mkdir -p "$(dirname "$copy")"
  cp "$viewer" "$copy"
  viewer=$copy
  hxl_wine_app_version "$(basename "$viewer")" win98
  export HXL_VIEWER_ANSI_WINDOWS=1
fi
# The test program and the viewer run in a Wine desktop window of their own (per-program
# setting), so that the screenshots show window frames like a real desktop.
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v hxlgui /d 1024x768 /f >/dev/null 2>&1 </dev/null
for exe in "$(basename "$driver")" "$(basename "$viewer")"; do
  wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$exe\\Explorer" /v Desktop /d hxlgui /f >/dev/null 2>&1 </dev/null
done
mkdir -p "$shots"
rm -f "$shots"/*.req

watch_shots() {
  while :; do
    for req in "$shots"/*.req "$shots"/*/*.req; do
      [ -e "$req" ] || continue
      name=${req%.req}
      import -window root "$name.png" >/dev/null 2>&1 || echo "run-gui.sh: screenshot $name failed" >&2
      rm -f "$req"
    done
    sleep 0.2
  done
}
watch_shots &
watcher=$!
trap 'kill $watcher 2>/dev/null; wait $watcher 2>/dev/null' EXIT

# The screen's DPI as Wine reads it when a program starts (user and machine settings).
set_dpi() {
  local hex
  hex=$(printf '0x%x' "$1")
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$hex" /f >/dev/null 2>&1 </dev/null
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d "$hex" /f >/dev/null 2>&1 </dev/null
}

set_dpi 96
HXL_VIEWER_EXE=$viewer HXL_SHOT_DIR=$shots timeout 900 wine "$driver" "$@"
status=$?
# Further passes at other DPI settings (HXL_GUI_DPI_PASSES="120 ..."), screenshots in <dpi>dpi/.
for dpi in ${HXL_GUI_DPI_PASSES:-}; do
  mkdir -p "$shots/${dpi}dpi"
  set_dpi "$dpi"
  HXL_VIEWER_EXE=$viewer HXL_SHOT_DIR=$shots/${dpi}dpi timeout 900 wine "$driver" "$@" || status=1
  set_dpi 96
done
exit $status
