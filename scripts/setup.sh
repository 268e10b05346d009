#!/usr/bin/env bash
# Installs what the build needs (Debian packages only) and unpacks the third-party sources the
# viewer and the tests compile (pugixml, Scintilla + Lexilla). Idempotent: quick when nothing is missing.
# llvm, lld, zip, unzip, libxml2-utils: the packages (scripts/package.sh: llvm-dlltool makes the
# import library in Microsoft's format) and their test (lld-link, llvm-nm, xmllint).
# hxlfleet: SQLite, libpq and the PostgreSQL server its tests start, CLI11, zstd (stored reports;
# zlib reads those of older stores), nettle (content hashes); python3 builds the test and benchmark fleets.
# fonts-wine: Wine's own fonts (Marlett draws the caption buttons, Tahoma the dialogs); without
# them screenshots show window frames unlike a real desktop.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
third="$here/build/third_party"

packages=(
  cmake ninja-build g++ clang
  g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine64 wine fonts-wine xvfb xauth imagemagick x11-utils x11-xserver-utils
  dpkg-dev libpugixml-dev googletest
  xz-utils file
  llvm lld zip unzip libxml2-utils
  libsqlite3-dev libpq-dev postgresql libcli11-dev zlib1g-dev libzstd-dev nettle-dev python3 pkgconf
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

apt_updated=0
apt_update() { [ $apt_updated = 1 ] || { as_root apt-get update -qq; apt_updated=1; }; }

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt_update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Source packages: derive a deb-src entry from the machine's own apt sources.
ensure_deb_src() {
  local src=/etc/apt/sources.list.d/hexlume-deb-src.sources
  [ -f "$src" ] && return 0
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    [ "$f" = "$src" ] && continue
    sed -e 's/^Types:.*deb\b.*/Types: deb-src/' "$f"
    echo
  done | as_root tee "$src" >/dev/null
  if [ ! -s "$src" ] && [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | as_root tee /etc/apt/sources.list.d/hexlume-deb-src.list >/dev/null
    as_root rm -f "$src"
  fi
  apt_updated=0
}

fetch_source() { # package, marker file inside the unpacked tree, target dir name
  local pkg=$1 marker=$2 dir=$3
  [ -e "$third/$dir/$marker" ] && return 0
  ensure_deb_src
  apt_update
  mkdir -p "$third/download"
  (cd "$third/download" && rm -rf ./* && apt-get source -qq --download-only "$pkg" >/dev/null 2>&1 ||
     apt-get source --download-only "$pkg")
  local dsc
  dsc=$(ls "$third/download"/*.dsc | head -n 1)
  rm -rf "${third:?}/$dir"
  (cd "$third/download" && dpkg-source --no-check -x "$dsc" "$third/$dir" >/dev/null)
  [ -e "$third/$dir/$marker" ] || { echo "setup: $pkg unpacked without $marker" >&2; exit 1; }
}

mkdir -p "$third"
fetch_source pugixml src/pugixml.cpp pugixml
fetch_source scite scintilla/win32/ScintillaWin.cxx scite
echo "setup: ok"
