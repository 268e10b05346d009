#!/usr/bin/env bash
# The time-zone and locale tests that need a prepared prefix, in a Wine prefix of their own (so
# that no other test sees the fixtures): registry time zones, several host time zones with and
# without daylight saving, user overrides of locale items (with markup characters), and a
# non-numeric measurement system that must stop the report without harming the host.
#
#   tests/wine/regional.sh path/to/hxl_wintests.exe
# HXL_REGIONAL_WINEPREFIX names the prefix (default: wineprefix-regional beside the test program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(dirname "$tests")
export HXL_WINEPREFIX=${HXL_REGIONAL_WINEPREFIX:-$dir/wineprefix-regional}
source "$here/../../scripts/wine-env.sh"
hxl_wine_ready
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

intl='HKCU\Control Panel\International'
set_intl() { wine reg add "$intl" /v "$1" /d "$2" /f >/dev/null 2>&1 </dev/null; }
# The prefix's own answers, restored before every run.
defaults() { set_intl iMeasure 1; set_intl sCurrency '$'; set_intl sList ','; }

status=0
run() { # label filter [VAR=value ...]
  local label=$1 filter=$2
  shift 2
  local log=$dir/regional_$label.log
  if (cd "$dir" && env "$@" wine "$tests" --gtest_filter="$filter" >"$log" 2>&1 </dev/null); then
    echo "$label: $(grep -E '^\[  PASSED  \]' "$log")"
    if grep -q '^\[  SKIPPED \]' "$log"; then echo "$label: unexpected skip"; status=1; fi
  else
    echo "$label: FAILED"
    grep -vE '^\[ (RUN|      OK) ' "$log" || true
    status=1
  fi
}

defaults
run zones 'TimeZoneFixtures.*' HXL_REGIONAL_FIXTURES=1

# Host time zones as Wine maps them: with and without daylight saving, a name with "&".
while IFS='|' read -r tz dst display; do
  run "tz_${tz//\//_}" 'TimeZoneCollector.*:DateTimeText.*' TZ="$tz" HXL_EXPECT_TZ_DST="$dst" \
    HXL_EXPECT_TZ_DISPLAY="$display"
done <<'ZONES'
Europe/Berlin|1|
Asia/Tokyo|0|(UTC+09:00) Osaka, Sapporo, Tokyo
America/New_York|1|(UTC-05:00) Eastern Time (US & Canada)
ZONES

# User overrides with markup characters reach the report encoded.
set_intl sCurrency '<&>'
set_intl sList '&;'
run locale_overrides 'LocaleInfoCollector.MatchesWhatWineAnswers' HXL_EXPECT_CURRENCY='<&>' HXL_EXPECT_LIST_SEPARATOR='&;'
defaults

# A measurement system that is not a digit: a conversion error, contained at the export.
set_intl iMeasure x
run broken_locale 'BrokenLocale.*' HXL_BROKEN_LOCALE=1
defaults
exit $status
