#!/usr/bin/env bash
# Tests the packages as a user gets them (run after scripts/package.sh):
#   - each build's zip holds exactly the files that ship, and no image carries an absolute path
#     of the machine that built it;
#   - the version resources of all six images read back through the Windows version API;
#   - the sample host compiles against the unpacked header and import library alone (MinGW, both
#     builds; the 64-bit one also with the binding), and the 64-bit one writes a well-formed
#     report under Wine from the unpacked folder;
#   - HXLC.lib, in Microsoft's format: its exports listed by llvm-nm and llvm-readobj, and a host
#     without C runtime linked by lld-link against it alone (both builds; the 64-bit one runs
#     and writes a report).
# The 32-bit programs are compiled and linked only: 32-bit Windows programs cannot run here.
#   test-package.sh [dist folder] [win64 build tree]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dist=${1:-$root/dist}
tree=${2:-$root/build/win64}
source "$root/scripts/hxl-version.sh"
source "$root/scripts/wine-env.sh"
hxl_wine_ready

stem=$(hxl_package_stem)
version=$(hxl_version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL $*"; status=1; }

expected_files() {
  printf '%s\n' HXLC.DLL hxlreport.exe HXLXMLRV.exe HXLC_Intf.h HXLC_Intf.c HXLC.def libhxlc.a HXLC.lib \
    GUIDE.txt README.txt LICENSE.txt sample/hxlsample.c | LC_ALL=C sort
}

# A well-formed report of this library's version, complete to its last line.
check_report() { # file what
  [ -s "$1" ] || { fail "$2: no report written"; return; }
  xmllint --noout "$1" 2>"$work/xmllint.txt" || { fail "$2: report not well-formed: $(head -3 "$work/xmllint.txt")"; return; }
  grep -q "^<classes componentname=\"$(hxl_define HXL_PRODUCT_NAME)\" version=\"$version\"" "$1" ||
    fail "$2: report header without version $version"
  tail -c 12 "$1" | grep -q '</classes>' || fail "$2: report not complete"
  grep -q '^<CPU classname="TCPU">' "$1" || fail "$2: report without the processor area"
}

# The functions an image imports from HXLC.DLL, by the names the loader looks up.
hxlc_imports() {
  { "$triplet-objdump" -p "$1" 2>/dev/null || true; } |
    awk '/DLL Name:/ {dll = $3} dll == "HXLC.DLL" && /^\t[0-9a-f]+\t/ {print $3}' | sort | tr '\n' ' '
}

for arch in win32 win64; do
  zip="$dist/$stem-$arch.zip"
  [ -f "$zip" ] || { fail "$zip is missing (run scripts/package.sh)"; continue; }
  case $arch in
    win32) triplet=i686-w64-mingw32 clang_target=i686-pc-windows-msvc machine=x86
      symbols="__imp__GenerateXMLReport@8 __imp__ShowSystemOverviewModal@0" ;;
    win64) triplet=x86_64-w64-mingw32 clang_target=x86_64-pc-windows-msvc machine=x64
      symbols="__imp_GenerateXMLReport __imp_ShowSystemOverviewModal" ;;
  esac
  dir="$work/$arch"
  mkdir -p "$dir"
  unzip -q "$zip" -d "$dir"
  top=$(ls "$dir")
  [ "$top" = "$stem-$arch" ] || fail "$arch: the zip's top folder is '$top', expected $stem-$arch"
  pkg="$dir/$stem-$arch"

  # Nothing else in the zip.
  got=$(cd "$pkg" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  [ "$got" = "$(expected_files)" ] || fail "$arch: the zip holds
$(diff <(expected_files) <(echo "$got") | grep '^[<>]')"

  # No absolute path of the build machine in the images (source files, build trees, the
  # runtime's build folders) and no debug information left in them.
  for image in HXLC.DLL hxlreport.exe HXLXMLRV.exe; do
    [ -f "$pkg/$image" ] || continue
    paths=$("$triplet-strings" -a -n 6 "$pkg/$image" |
      grep -E "$root|/(work|build|home|tmp|usr|root|srv|opt)/|[A-Za-z]:[\\/](msys|mingw|build|src)" | head -5 || true)
    [ -z "$paths" ] || fail "$arch $image: absolute paths in the image: $paths"
    if "$triplet-objdump" -h "$pkg/$image" | grep -q ' \.debug_'; then fail "$arch $image: debug sections left in it"; fi
  done

  # Version resources, through the version API.
  bash "$here/version-resources.sh" "$tree/hxl_versioninfo.exe" "$pkg/HXLC.DLL" "$pkg/hxlreport.exe" \
    "$pkg/HXLXMLRV.exe" | sed "s/^/$arch /" || status=1

  # The sample host against the unpacked header and import library only.
  build="$work/$arch-build"
  mkdir -p "$build"
  "$triplet-gcc" -Wall -Werror -DHXLC_IMPORT_LIBRARY -I"$pkg" -o "$build/hxlsample.exe" "$pkg/sample/hxlsample.c" \
    -L"$pkg" -lhxlc || fail "$arch: the sample does not build against libhxlc.a"
  imports=$(hxlc_imports "$build/hxlsample.exe")
  [ "$imports" = "GenerateXMLReport " ] || fail "$arch: the sample built against libhxlc.a imports '$imports' from HXLC.DLL"
  "$triplet-gcc" -Wall -Werror -I"$pkg" -o "$build/hxlsample-bound.exe" "$pkg/sample/hxlsample.c" "$pkg/HXLC_Intf.c" ||
    fail "$arch: the sample does not build with the binding"

  # HXLC.lib: its exports as a tool of that format lists them, and a host linked by lld-link.
  llvm-nm "$pkg/HXLC.lib" >"$work/nm.txt" || fail "$arch: llvm-nm cannot read HXLC.lib"
  echo "$arch HXLC.lib exports: $(awk 'NF == 3 && $2 == "T" {print $3}' "$work/nm.txt" | tr '\n' ' ')"
  for symbol in $symbols; do
    grep -q " $symbol\$" "$work/nm.txt" || fail "$arch: HXLC.lib lacks $symbol"
  done
  if [ $arch = win32 ]; then
    # The loader must look the names up undecorated, as the DLL exports them.
    llvm-readobj "$pkg/HXLC.lib" | grep -c 'Name type: undecorate' | grep -qx 2 ||
      fail "win32: HXLC.lib does not strip the stdcall decoration of both names"
  fi
  clang --target=$clang_target -c -O1 -ffreestanding -fno-stack-protector "$here/MsvcProbe.c" -o "$build/probe.obj" ||
    fail "$arch: clang cannot compile the probe for the MSVC target"
  lld-link /nologo /nodefaultlib /entry:ProbeEntry /subsystem:console /machine:$machine \
    /out:"$build/msvc-probe.exe" "$build/probe.obj" "$pkg/HXLC.lib" || fail "$arch: lld-link cannot link against HXLC.lib"
  imports=$(hxlc_imports "$build/msvc-probe.exe")
  [ "$imports" = "GenerateXMLReport ShowSystemOverviewModal " ] ||
    fail "$arch: the host linked against HXLC.lib imports '$imports'"

  if [ $arch = win64 ]; then
    # Run from the unpacked folder, as a user would.
    cp "$build/hxlsample.exe" "$build/hxlsample-bound.exe" "$build/msvc-probe.exe" "$pkg/"
    (cd "$pkg" && wine hxlsample.exe sample.xml >"$work/sample.out" 2>&1) || fail "win64: hxlsample failed: $(cat "$work/sample.out")"
    check_report "$pkg/sample.xml" "win64 hxlsample (import library)"
    (cd "$pkg" && wine hxlsample-bound.exe bound.xml 0x1041 >"$work/bound.out" 2>&1) ||
      fail "win64: hxlsample with the binding failed: $(cat "$work/bound.out")"
    check_report "$pkg/bound.xml" "win64 hxlsample (binding)"
    (cd "$pkg" && wine msvc-probe.exe >/dev/null 2>&1) || fail "win64: the lld-link host failed"
    check_report "$pkg/msvc-probe.xml" "win64 host linked against HXLC.lib"
    (cd "$pkg" && wine hxlreport.exe --flags 0 hxlreport.xml >/dev/null 2>&1) || fail "win64: hxlreport failed"
    check_report "$pkg/hxlreport.xml" "win64 hxlreport"
    # Without HXLC.DLL the bound sample says so and fails.
    mkdir "$work/alone" && cp "$build/hxlsample-bound.exe" "$work/alone/"
    if (cd "$work/alone" && wine hxlsample-bound.exe x.xml >"$work/alone.out" 2>&1); then
      fail "win64: hxlsample without HXLC.DLL succeeded"
    else
      grep -q "HXLC.DLL could not be loaded" "$work/alone.out" || fail "win64: hxlsample without HXLC.DLL said: $(cat "$work/alone.out")"
    fi
  fi
  if [ $status = 0 ]; then echo "ok $arch: $(basename "$zip")"; fi
done

# The symbols: one debug file per image and build, each the one its image links to.
symbols="$dist/$stem-symbols.zip"
if [ -f "$symbols" ]; then
  mkdir -p "$work/symbols"
  unzip -q "$symbols" -d "$work/symbols"
  for arch in win32 win64; do
    case $arch in win32) triplet=i686-w64-mingw32 ;; win64) triplet=x86_64-w64-mingw32 ;; esac
    for image in HXLC.DLL hxlreport.exe HXLXMLRV.exe; do
      debug="$work/symbols/$stem-symbols/$arch/$image.debug"
      [ -s "$debug" ] || { fail "symbols: $arch/$image.debug is missing"; continue; }
      "$triplet-objdump" -h "$debug" | grep -q ' \.debug_info' || fail "symbols: $arch/$image.debug holds no debug information"
      # The debug link: the file name, zero-padded, then a checksum; read at the section's offset.
      read -r size offset < <("$triplet-objdump" -h "$work/$arch/$stem-$arch/$image" |
        awk '$2 == ".gnu_debuglink" {print $3, $6}')
      link=$(dd if="$work/$arch/$stem-$arch/$image" bs=1 skip=$((0x${offset:-0})) count=$((0x${size:-0})) 2>/dev/null |
        tr '\0' '\n' | head -n 1)
      [ "$link" = "$image.debug" ] || fail "symbols: $arch/$image links to '$link', not $image.debug"
    done
  done
else
  fail "$symbols is missing"
fi
[ $status = 0 ] && echo "PACKAGE TESTS PASSED" || echo "PACKAGE TESTS FAILED"
exit $status
