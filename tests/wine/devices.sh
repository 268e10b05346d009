#!/usr/bin/env bash
# The device catalogue against device instances, class keys, services and resource lists that the
# tests write into the registry, in a Wine prefix of their own (so that no other test sees them).
#
#   tests/wine/devices.sh path/to/hxl_wintests.exe
# HXL_DEVICES_WINEPREFIX names the prefix (default: wineprefix-devices beside the test program).
set -euo pipefail
exec bash "$(dirname "$0")/fixture-tests.sh" devices 'DevicesFixture.*' HXL_DEVICES_FIXTURES "$1"
