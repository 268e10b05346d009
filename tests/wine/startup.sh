#!/usr/bin/env bash
# The startup collector against run keys, logon values, shortcut files and initialisation files that
# the tests write, in a Wine prefix of their own (so that no other test sees them).
#
#   tests/wine/startup.sh path/to/hxl_wintests.exe
# HXL_STARTUP_WINEPREFIX names the prefix (default: wineprefix-startup beside the test program).
set -euo pipefail
exec bash "$(dirname "$0")/fixture-tests.sh" startup 'StartupFixture.*' HXL_STARTUP_FIXTURES "$1"
