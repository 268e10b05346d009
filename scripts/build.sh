#!/usr/bin/env bash
# Configures and builds the given trees (default: all four) under build/:
#   native  Linux, clang, pure code + tests under AddressSanitizer/UBSan
#   fuzz    Linux, clang, libFuzzer targets over coverage-instrumented code (scripts/fuzz.sh)
#   win64   mingw x86_64: HXLC.DLL, host, viewer, Windows tests (run under Wine)
#   win32   mingw i686: the shipped 32-bit build (compiled and checked, never run here)
#   fleet   Linux, clang, optimised without sanitizers: hxlfleet for scripts/bench-fleet.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(native fuzz win64 win32)
jobs=$(nproc)
# A compiler cache, where the machine has one, shared by every checkout of the project: paths
# are taken relative to the build folder so two checkouts hit the same entries.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")} CCACHE_NOHASHDIR=1
fi
for t in "${trees[@]}"; do
  dir="$root/build/$t"
  case $t in
    native) args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
    fleet) args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHXL_NO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Release) ;;
    fuzz) args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHXL_FUZZ=ON) ;;
    win64) args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake") ;;
    win32)
      args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake")
      # The 32-bit images link a runtime rebuilt for the Pentium; a tree configured before it
      # existed links the prebuilt one and is configured again.
      "$root/scripts/runtime-i586.sh"
      if [ -f "$dir/CMakeCache.txt" ] && ! grep -q -- "-B$root/build/runtime-i586/" "$dir/CMakeCache.txt"; then
        rm -rf "$dir"
      fi
      ;;
    *) echo "build.sh: unknown tree '$t' (native, fuzz, win64, win32, fleet)" >&2; exit 2 ;;
  esac
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" "${launcher[@]}" >/dev/null
  fi
  echo "== building $t"
  # HXL_BUILD_TARGETS (space-separated) builds only those targets, as scripts/package.sh does; the
  # fleet tree builds the fleet store alone.
  targets=()
  [ "$t" = fleet ] && targets=(--target hxlfleet)
  [ -n "${HXL_BUILD_TARGETS:-}" ] && targets=(--target $HXL_BUILD_TARGETS)
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
done
