#!/usr/bin/env bash
# Runs the library under every Windows version the Wine prefix can answer as (a per-program
# version setting on renamed copies), checking the version globals and the report header.
set -euo pipefail
wintests=$1 host=$2
source "$(dirname "$0")/../../scripts/wine-env.sh"
hxl_wine_ready
bin=$(dirname "$host")
work="$bin/versions"
rm -rf "$work"; mkdir -p "$work"
cp "$bin/HXLC.DLL" "$work/"
status=0
for v in nt40 win2k winxp win2003 win95 win98 winme; do
  cp "$wintests" "$work/hxl_wintests_$v.exe"
  cp "$host" "$work/hxlreport_$v.exe"
  hxl_wine_app_version "hxl_wintests_$v.exe" "$v"
  hxl_wine_app_version "hxlreport_$v.exe" "$v"
  echo "== $v"
  if ! (cd "$work" && wine "hxlreport_$v.exe" --flags 0 "report_$v.xml"); then
    echo "FAILED: no report under $v"; status=1; continue
  fi
  sed -n 2p "$work/report_$v.xml" | grep -o 'os="[^"]*"' || true
  if ! (cd "$work" && HXL_EXPECT_VERSION=$v HXL_VERSION_REPORT="report_$v.xml" \
        wine "hxl_wintests_$v.exe" --gtest_brief=1 \
        --gtest_filter='UnderVersion.*:Routines.VersionGlobalsMatchTheSystem:Routines.NativeTableOnNT'); then
    echo "FAILED under $v"; status=1
  fi
done
exit $status
