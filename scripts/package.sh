#!/usr/bin/env bash
# Builds the packages users take home, from the checkout as it is (a clean one included):
#   dist/<package>-<version>-win32.zip    32-bit build
#   dist/<package>-<version>-win64.zip    64-bit build
#   dist/<package>-<version>-symbols.zip  the images' debug information, per build
# Each build's zip holds the stripped HXLC.DLL, hxlreport.exe and HXLXMLRV.exe, the binding
# (HXLC_Intf.h, HXLC_Intf.c), HXLC.def, the import libraries libhxlc.a (MinGW) and HXLC.lib
# (Microsoft's format, made by llvm-dlltool), GUIDE.txt, README.txt, LICENSE.txt and
# sample/hxlsample.c. Version and names come from library/common/HXL_Version.h. The build trees
# keep their debug information; only the copies here are stripped.
#   scripts/package.sh [--no-build]     --no-build: package the trees as they are built
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/hxl-version.sh"
build=1
if [ "${1:-}" = --no-build ]; then build=0; fi

if [ $build = 1 ]; then
  "$root/scripts/setup.sh"
  HXL_BUILD_TARGETS="HXLC hxlreport HXLXMLRV" "$root/scripts/build.sh" win64 win32
fi

stem=$(hxl_package_stem)
version=$(hxl_version)
build_number=$(hxl_define HXL_VERSION_BUILD)
images=("$(hxl_define HXL_LIBRARY_FILE)" "$(hxl_define HXL_HOST_FILE)" "viewer/$(hxl_define HXL_VIEWER_FILE)")
dist="$root/dist"
stage="$dist/stage"
rm -rf "$stage" "$dist/$stem"-*.zip
mkdir -p "$stage/$stem-symbols"
# Every file of the packages carries the time of the last commit (or of now outside a checkout),
# so that packing the same sources again gives the same zips.
stamp=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)

# Text for Windows: CR LF line ends, and the version put in.
text() { # source target build-name
  sed -e "s/@VERSION@/$version/g" -e "s/@BUILD@/$build_number/g" -e "s/@BUILDNAME@/$3/g" -e 's/\r$//' -e 's/$/\r/' \
    "$1" >"$2"
}

for arch in win32 win64; do
  tree="$root/build/$arch"
  case $arch in
    win32) triplet=i686-w64-mingw32 machine=i386 def="$root/library/exports/HXLC32.def" kill=-k name="32-bit" ;;
    win64) triplet=x86_64-w64-mingw32 machine=i386:x86-64 def="$root/library/exports/HXLC64.def" kill= name="64-bit" ;;
  esac
  out="$stage/$stem-$arch"
  symbols="$stage/$stem-symbols/$arch"
  mkdir -p "$out/sample" "$symbols"
  for image in "${images[@]}"; do
    file=$(basename "$image")
    [ -f "$tree/$image" ] || { echo "package: $tree/$image is not built" >&2; exit 1; }
    "$triplet-objcopy" --only-keep-debug "$tree/$image" "$symbols/$file.debug"
    "$triplet-objcopy" --strip-all --add-gnu-debuglink="$symbols/$file.debug" "$tree/$image" "$out/$file"
  done
  # The exports as an import library sees them: in the 32-bit build the decorated stdcall names
  # (GenerateXMLReport@8), which -k maps onto the undecorated names the DLL exports.
  sed -E 's/^( *)[A-Za-z_]+ = ([A-Za-z_]+@[0-9]+)/\1\2/' "$def" | sed 's/\r$//; s/$/\r/' >"$out/HXLC.def"
  "$triplet-dlltool" $kill -d "$out/HXLC.def" -D "$(hxl_define HXL_LIBRARY_FILE)" -l "$out/libhxlc.a"
  llvm-dlltool $kill -m $machine -d "$out/HXLC.def" -D "$(hxl_define HXL_LIBRARY_FILE)" -l "$out/HXLC.lib"
  cp "$root/library/exports/HXLC_Intf.h" "$root/library/exports/HXLC_Intf.c" "$out/"
  cp "$root/package/sample/hxlsample.c" "$out/sample/"
  text "$root/package/GUIDE.txt" "$out/GUIDE.txt" "$name"
  text "$root/package/README.txt" "$out/README.txt" "$name"
  {
    cat "$root/package/LICENSE.txt"
    # The notices of what the viewer links, from the sources it was built from.
    for notice in scite/scintilla/License.txt pugixml/LICENSE.md; do
      echo
      echo "--- ${notice%%/*} ---"
      echo
      cat "$root/build/third_party/$notice"
    done
  } >"$stage/license.tmp"
  text "$stage/license.tmp" "$out/LICENSE.txt" "$name"
  rm "$stage/license.tmp"
done

find "$stage" -exec touch -h -d "@$stamp" {} +
for dir in "$stem-win32" "$stem-win64" "$stem-symbols"; do
  # Sorted names, no extra attributes (-X): the same files give the same zip.
  (cd "$stage" && find "$dir" -type f | LC_ALL=C sort | TZ=UTC zip -X -q -9 "$dist/$dir.zip" -@)
  echo "package: dist/$dir.zip ($(stat -c %s "$dist/$dir.zip") bytes)"
done
rm -rf "$stage"
