#!/usr/bin/env bash
# Writes tests/golden: the report lines of every recorded fixture (see
# tests/native/GoldenReportTest.cpp), from the native tree. Run it only on a tree whose report
# code is known good; the test compares every later tree with what it wrote.
#
#   scripts/golden.sh            build the native tree and write the files
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" native >/dev/null
mkdir -p "$root/tests/golden"
HXL_SOURCE_DIR=$root HXL_GOLDEN_WRITE=$root/tests/golden "$root/build/native/hxl_tests" --gtest_filter='GoldenReport.*' >/dev/null
ls -l "$root/tests/golden"
