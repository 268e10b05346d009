#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's test prefix (CMake's emulator for tests). A
# program that Wine reports as crashed fails the test even when its exit code says otherwise (an
# unhandled fault with the crash dialog off can end the process with status 0).
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
hxl_wine_ready
log=$(mktemp)
trap 'rm -f "$log"' EXIT
set +e
wine "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
if grep -q "^wine: Unhandled\|^Unhandled exception:" "$log"; then
  echo "wine-run: $(basename "$1") crashed" >&2
  [ "$status" != 0 ] || status=1
fi
exit "$status"
