#!/usr/bin/env bash
# The display adapter and monitors under Wine, in a prefix of their own on an X server of their
# own: the registry readers and monitors against keys the tests write (recorded EDID blocks of
# real monitors among them), then the screen in the report against what the X server says of
# itself (xdpyinfo, xrandr), as the NT family and as the 95 family (refresh rate 0).
#
#   tests/wine/display.sh path/to/hxl_wintests.exe path/to/hxlreport.exe
# HXL_DISPLAY_WINEPREFIX names the prefix (default: wineprefix-display beside the test program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
tests=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
host=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
dir=$(dirname "$tests")
export HXL_WINEPREFIX=${HXL_DISPLAY_WINEPREFIX:-$dir/wineprefix-display}
source "$src/scripts/wine-env.sh"
fail() { echo "FAILED: $*"; exit 1; }
for tool in xdpyinfo xrandr Xvfb; do command -v $tool >/dev/null || fail "$tool is missing (scripts/setup.sh)"; done
unset DISPLAY
hxl_xvfb_start 130
work=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; hxl_xvfb_stop; rm -rf "$work"' EXIT
hxl_wine_ready

# What the X server says: the screen's size, the bits per pixel of the root window's depth, the
# sizes RandR offers and the current refresh rate.
info=$(xdpyinfo)
read -r width height < <(echo "$info" | sed -n 's/^  dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
depth=$(echo "$info" | sed -n 's/^  depth of root window: *\([0-9]*\) planes.*/\1/p')
bpp=$(echo "$info" | sed -n "s/^ *depth $depth, bits_per_pixel \([0-9]*\),.*/\1/p")
randr=$(xrandr -q)
sizes=$(echo "$randr" | sed -n 's/^ \{3\}\([0-9]*x[0-9]*\) .*/\1/p' | sort -u | tr '\n' ' ')
refresh=$(echo "$randr" | sed -n 's/^ \{3\}[0-9]*x[0-9]* .* \([0-9.]*\)\*.*/\1/p' | head -1)
refresh=$(printf '%.0f' "${refresh:-0}")
[ -n "$width" ] && [ -n "$bpp" ] && [ -n "$sizes" ] || fail "cannot read the X server's figures"
echo "X server: ${width}x${height}, depth $depth at $bpp bits per pixel, ${refresh} Hz, sizes: $sizes"

run_tests() { # label filter [environment...]
  local label=$1 filter=$2 log=$dir/display-$1.log
  shift 2
  if (cd "$dir" && env "$@" HXL_SOURCE_DIR="$src" wine "$tests" --gtest_filter="$filter" >"$log" 2>&1 </dev/null); then
    grep -E '^\[  PASSED  \]' "$log" | sed "s/^/$label: /"
  else
    cat "$log"
    fail "$label"
  fi
}
run_tests registry 'DisplayFixture.*:MonitorFixture.*' HXL_DISPLAY_FIXTURES=1 HXL_MONITOR_FIXTURES=1
x_env=(HXL_X_WIDTH="$width" HXL_X_HEIGHT="$height" HXL_X_BPP="$bpp" HXL_X_REFRESH="$refresh" HXL_X_SIZES="$sizes")
run_tests screen 'DisplayScreen.*' "${x_env[@]}"

# The report of the host, as an NT-family and as a 95-family system (a copy of the host under a
# name of its own carries that setting).
cp "$host" "$work/hxlreport.exe"
cp "$host" "$work/hxlrep95.exe"
cp "$(dirname "$host")/HXLC.DLL" "$work/"
hxl_wine_app_version hxlrep95.exe win95
wwork=$(winepath -w "$work" 2>/dev/null)
value() { # file name
  sed -n "s|.*<data name=\"$2\" type=\"[a-z]*\"[^>]*>\(.*\)</data>.*|\1|p" "$1" | head -1
}
check_report() { # exe expected-refresh os-name
  local exe=$1 expect_refresh=$2 out=$work/$1.xml
  (cd "$work" && wine "$exe" --areas display,monitor "$wwork\\$exe.xml" >/dev/null 2>&1 </dev/null) || fail "$exe wrote no report"
  grep -q " os=\"$3 " "$out" || fail "$exe: the report is not one of $3"
  grep -q '<Display classname="TDisplay">' "$out" || fail "$exe: no Display element"
  grep -q '<Monitor classname="TMonitor">' "$out" || fail "$exe: no Monitor element"
  [ "$(value "$out" HorizontalResolution)" = "$width" ] || fail "$exe: width $(value "$out" HorizontalResolution), X says $width"
  [ "$(value "$out" VerticalResolution)" = "$height" ] || fail "$exe: height $(value "$out" VerticalResolution), X says $height"
  [ "$(value "$out" ColorDepth)" = "$bpp" ] || fail "$exe: colour depth $(value "$out" ColorDepth), X says $bpp"
  [ "$(value "$out" VerticalRefreshRate)" = "$expect_refresh" ] ||
    fail "$exe: refresh rate $(value "$out" VerticalRefreshRate), expected $expect_refresh"
  local modes section
  section=$work/$exe.modes
  sed -n '/<section name="VideoModes">/,/<\/section>/p' "$out" >"$section"
  modes=$(sed -n 's|.*<data name="Mode\[[0-9]*\]" type="string">\(.*\)</data>.*|\1|p' "$section")
  [ "$(value "$section" Count)" = "$(echo "$modes" | grep -c .)" ] || fail "$exe: the mode count is not the number of modes"
  [ "$(echo "$modes" | sort | uniq -d)" = "" ] || fail "$exe: a mode is listed twice"
  for size in $sizes; do
    echo "$modes" | grep -qx "${size/x/ x } - $bpp bit" || fail "$exe: X offers $size at $bpp bits, the report does not"
  done
  while read -r mode; do
    [[ " $sizes " == *" $(echo "$mode" | sed 's/ x /x/; s/ - .*//') "* ]] || fail "$exe: mode '$mode' is not one X offers"
  done <<<"$modes"
  echo "$exe: ${width}x${height} at $bpp bits, $expect_refresh Hz, $(echo "$modes" | grep -c .) modes"
}
check_report hxlreport.exe "$refresh" "Windows XP"
check_report hxlrep95.exe 0 "Windows 95"
# The collector itself as the 95 family.
cp "$tests" "$work/hxltst95.exe"
hxl_wine_app_version hxltst95.exe win95
tests=$work/hxltst95.exe
run_tests screen-95 'DisplayScreen.*' "${x_env[@]}"
echo "display ok"
