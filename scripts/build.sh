#!/usr/bin/env bash
# Configures and builds the given trees (default: all four) under build/:
#   native  Linux, clang, pure code + tests under AddressSanitizer/UBSan
#   fuzz    Linux, clang, libFuzzer targets over coverage-instrumented code (scripts/fuzz.sh)
#   win64   mingw x86_64: HXLC.DLL, host, viewer, Windows tests (run under Wine)
#   win32   mingw i686: the shipped 32-bit build (compiled and checked, never run here)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(native fuzz win64 win32)
jobs=$(nproc)
for t in "${trees[@]}"; do
  dir="$root/build/$t"
  case $t in
    native) args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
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
    *) echo "build.sh: unknown tree '$t' (native, fuzz, win64, win32)" >&2; exit 2 ;;
  esac
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
  fi
  echo "== building $t"
  cmake --build "$dir" -j "$jobs"
done
