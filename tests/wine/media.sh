#!/usr/bin/env bash
# The multimedia collector against media device nodes that the tests write into the registry, in
# a Wine prefix of their own (so that no other test sees them).
#
#   tests/wine/media.sh path/to/hxl_wintests.exe
# HXL_MEDIA_WINEPREFIX names the prefix (default: wineprefix-media beside the test program).
set -euo pipefail
exec bash "$(dirname "$0")/fixture-tests.sh" media 'MediaFixture.*' HXL_MEDIA_FIXTURES "$1"
