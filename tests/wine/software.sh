#!/usr/bin/env bash
# Installed programs, engine keys, DirectX drivers and component-object classes that the tests
# write into the registry, in a Wine prefix of their own (so that no other test sees them).
#
#   tests/wine/software.sh path/to/hxl_wintests.exe
# HXL_SOFTWARE_WINEPREFIX names the prefix (default: wineprefix-software beside the test program).
set -euo pipefail
exec bash "$(dirname "$0")/fixture-tests.sh" software 'SoftwareFixture.*:EnginesFixture.*' HXL_SOFTWARE_FIXTURES "$1"
