# Sourced by the scripts that run Windows programs: one Wine prefix inside the build tree, booted
# once, with its server started before any test output is piped (the server keeps the standard
# output of whatever starts it first).
hxl_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${HXL_WINEPREFIX:-$hxl_root/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64

hxl_wine_ready() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 </dev/null 9>&- || true
      wineserver -w >/dev/null 2>&1 </dev/null 9>&- || true
    fi
    wineserver -p >/dev/null 2>&1 </dev/null 9>&- || true
    # Wine's own background programs (services, devices) start with the first program and keep its
    # standard output: start them here, with output going nowhere, so that a test's pipe can end.
    wineboot >/dev/null 2>&1 </dev/null 9>&- || true
    # The library knows Windows up to Server 2003: the prefix answers as XP unless told otherwise
    # (tests that need another version use a per-program setting).
    if [ ! -f "$WINEPREFIX/.hxl-version-set" ]; then
      wine reg add 'HKCU\Software\Wine' /v Version /d "${HXL_WINE_VERSION:-winxp}" /f >/dev/null 2>&1 </dev/null 9>&- &&
        touch "$WINEPREFIX/.hxl-version-set"
    fi
    # Wine's own fonts (Debian's fonts-wine, from scripts/setup.sh: Marlett for the caption
    # buttons, Tahoma, MS Sans Serif): this Wine does not read them from its data folder, so the
    # prefix's Fonts folder links them.
    if [ -d /usr/share/wine/fonts ] && [ ! -f "$WINEPREFIX/.hxl-wine-fonts" ]; then
      mkdir -p "$WINEPREFIX/drive_c/windows/Fonts" &&
        ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" &&
        touch "$WINEPREFIX/.hxl-wine-fonts"
    fi
    # A program that crashes under test prints its backtrace and ends, instead of waiting for
    # someone to close Wine's crash dialog (which would hold the test until its timeout).
    if [ ! -f "$WINEPREFIX/.hxl-crash-dialog-off" ]; then
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null 9>&- &&
        touch "$WINEPREFIX/.hxl-crash-dialog-off"
    fi
  ) 9>"$WINEPREFIX.lock"
}

# Per-program Windows version (HKCU\Software\Wine\AppDefaults\<exe>\Version): lets tests run a
# copy of a program under nt40, win95, ... while other tests run beside it.
hxl_wine_app_version() { # exe-name version
  wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$1" /v Version /d "$2" /f >/dev/null 2>&1 </dev/null
}

# A private Xvfb for window tests unless a display is given: sets DISPLAY and hxl_xvfb_pid (empty
# when an existing display is used); hxl_xvfb_stop ends it. Argument: the first display number to try.
hxl_xvfb_pid=
hxl_xvfb_start() {
  [ -z "${DISPLAY:-}" ] || return 0
  local n disp=
  for n in $(seq "${1:-90}" "$(( ${1:-90} + 9 ))"); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { disp=:$n; break; }
  done
  [ -n "$disp" ] || { echo "no free X display number" >&2; return 1; }
  Xvfb "$disp" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  hxl_xvfb_pid=$!
  export DISPLAY=$disp
  sleep 1
}
hxl_xvfb_stop() { [ -z "$hxl_xvfb_pid" ] || kill "$hxl_xvfb_pid" 2>/dev/null || true; }
