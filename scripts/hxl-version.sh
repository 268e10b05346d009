# Sourced by the scripts that name or check what ships: the product's version and file names from
# library/common/HXL_Version.h, the one place they are kept.
#   hxl_define NAME      the value of "#define NAME ..." (quotes removed; escapes as written)
#   hxl_version          "major.minor.release", as the report header writes it
#   hxl_package_stem     "<package>-<version>", the stem of the package names
hxl_version_header="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/library/common/HXL_Version.h"
hxl_define() {
  local v
  v=$(sed -n "s/^#define $1 \(.*\)\$/\1/p" "$hxl_version_header")
  [ -n "$v" ] || { echo "hxl_define: $1 is not defined in $hxl_version_header" >&2; return 1; }
  v=${v#\"}
  printf '%s\n' "${v%\"}"
}
hxl_version() { hxl_define HXL_VERSION_TEXT; }
hxl_package_stem() { echo "$(hxl_define HXL_PACKAGE_NAME)-$(hxl_version)"; }
