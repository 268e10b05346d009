#!/usr/bin/env bash
# Builds everything and runs every test: native (ASan/UBSan), each fuzz target briefly on its seed
# corpus, Windows under Wine (unit, version, export, GUI), the i686 export check, and the packages
# (scripts/package.sh, tests/package/test-package.sh). Exit status 0 only when all pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" native fuzz win64 win32

source "$root/scripts/wine-env.sh"
hxl_wine_ready

# GUI tests need an X display: a private Xvfb unless one is given.
hxl_xvfb_start 90
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  hxl_xvfb_stop
}
trap cleanup EXIT

status=0
for t in native win64 win32; do
  echo "== testing $t"
  (cd "$root/build/$t" && ctest --output-on-failure -j "$(nproc)") || status=1
done
# The packages as a user gets them: built from the trees above, unpacked, a host compiled
# against them and run.
echo "== packaging"
("$root/scripts/package.sh" --no-build && bash "$root/tests/package/test-package.sh") || status=1
# A few seconds per fuzz target from its seeds: the harnesses still run and the seeds and kept
# findings still pass. Longer runs by hand (scripts/fuzz.sh -t 600).
echo "== fuzzing (seeds, 5 s per target)"
"$root/scripts/fuzz.sh" --seeds -t 5 || status=1
[ $status = 0 ] && echo "ALL TESTS PASSED" || echo "SOME TESTS FAILED"
exit $status
