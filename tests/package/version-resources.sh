#!/usr/bin/env bash
# Reads the version resource of each shipped image back through the Windows version API (under
# Wine, with hxl_versioninfo) and checks it against library/common/HXL_Version.h: fixed file and
# product version, the same as text and as the report header's version, company, product, file
# description, original file name, copyright and the U.S. English / Windows ANSI language block.
#   version-resources.sh <hxl_versioninfo.exe> <image>...
set -euo pipefail
reader=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/wine-env.sh"
source "$here/../../scripts/hxl-version.sh"
hxl_wine_ready

major=$(hxl_define HXL_VERSION_MAJOR) minor=$(hxl_define HXL_VERSION_MINOR)
release=$(hxl_define HXL_VERSION_RELEASE) build=$(hxl_define HXL_VERSION_BUILD)
text=$(hxl_version)
[ "$text" = "$major.$minor.$release" ] || { echo "FAIL HXL_Version.h: text $text, numbers $major.$minor.$release"; exit 1; }
company=$(hxl_define HXL_COMPANY_NAME) product=$(hxl_define HXL_PRODUCT_NAME)
copyright=$(printf "$(hxl_define HXL_COPYRIGHT)")  # the octal escape as the byte it stands for

status=0
for image in "$@"; do
  name=$(basename "$image")
  out=$(wine "$reader" "$(winepath -w "$image" 2>/dev/null)" 2>/dev/null | tr -d '\r') || true
  value() { sed -n "s/^$1=//p" <<<"$out"; }
  check() { # field expected
    local got
    got=$(value "$1")
    if [ "$got" != "$2" ]; then
      echo "FAIL $name: $1 is '$got', expected '$2'"
      status=1
    fi
  }
  nonempty() {
    [ -n "$(value "$1")" ] || { echo "FAIL $name: no $1"; status=1; }
  }
  if grep -q '^error=' <<<"$out" || [ -z "$out" ]; then
    echo "FAIL $name: $(value error)"
    status=1
    continue
  fi
  case ${name,,} in *.dll) type=dll ;; *) type=app ;; esac
  case $name in
    "$(hxl_define HXL_VIEWER_FILE)") expected_product="HXL XML Report Viewer" ;;
    *) expected_product=$product ;;
  esac
  check signature FEEF04BD
  check fixed.FileVersion "$major.$minor.$release.$build"
  check fixed.ProductVersion "$major.$minor.$release.$build"
  check fixed.FileType $type
  check fixed.FileOS 00000004  # VOS__WINDOWS32: the 95 family and NT alike
  check translation 040904E4
  check FileVersion "$text"
  check ProductVersion "$text"
  check CompanyName "$company"
  check ProductName "$expected_product"
  check OriginalFilename "$name"
  check LegalCopyright "$copyright"
  nonempty FileDescription
  nonempty InternalName
  if [ $status = 0 ]; then echo "ok $name: $(value fixed.FileVersion), $(value FileDescription)"; fi
done
exit $status
