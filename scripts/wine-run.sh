#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's test prefix (CMake's emulator for tests).
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
hxl_wine_ready
exec wine "$@"
