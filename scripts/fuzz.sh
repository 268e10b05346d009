#!/usr/bin/env bash
# Runs the libFuzzer targets of the fuzz tree (built here with scripts/build.sh fuzz), one after
# the other, and prints per target: executions, coverage edges (cov) and features (ft) reached,
# corpus size, and every finding with the input that caused it.
#
#   scripts/fuzz.sh [-t SECONDS] [--seeds] [TARGET...]
#     -t SECONDS  fuzzing time per target (default 60)
#     --seeds     start from the seed corpus alone, in a fresh working corpus (what CI does)
#     TARGET      e.g. cpu_dump or viewer_report_load (default: every build/fuzz/fuzz_* program)
#
# Seeds: tests/fuzz/corpus/<target> (real data and kept findings), plus tests/fixtures/viewer for
# the report loader; dictionary: tests/fuzz/<target>.dict where the format has keywords. The
# working corpus build/fuzz/corpus/<target> grows across runs; findings are written to
# build/fuzz/findings/<target>/ and each run's output to build/fuzz/logs/<target>.log.
# Exit status 1 when any target found something (or did not run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
fresh=0
names=()
while [ $# -gt 0 ]; do
  case $1 in
    -t) seconds=${2:?-t needs a number of seconds}; shift 2 ;;
    --seeds) fresh=1; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option '$1'" >&2; exit 2 ;;
    *) names+=("$1"); shift ;;
  esac
done
[[ $seconds =~ ^[0-9]+$ ]] || { echo "fuzz.sh: -t needs a whole number of seconds" >&2; exit 2; }

"$root/scripts/build.sh" fuzz >/dev/null
tree=$root/build/fuzz
if [ ${#names[@]} -eq 0 ]; then
  for exe in "$tree"/fuzz_*; do [ -x "$exe" ] && names+=("${exe##*/fuzz_}"); done
fi

# Seed folders beyond tests/fuzz/corpus/<target>.
declare -A extra_seeds=([viewer_report_load]="$root/tests/fixtures/viewer")

# Field `key` ("cov:", "ft:", "corp:") of a libFuzzer status line.
field() { awk -v k="$2" '{for (i = 1; i < NF; ++i) if ($i == k) print $(i + 1)}' <<<"$1"; }

status=0
summary=()
for name in "${names[@]}"; do
  exe=$tree/fuzz_$name
  if [ ! -x "$exe" ]; then
    echo "fuzz.sh: no target '$name' in $tree" >&2
    status=1
    continue
  fi
  seeds=()
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds+=("$root/tests/fuzz/corpus/$name")
  for d in ${extra_seeds[$name]:-}; do seeds+=("$d"); done
  [ ${#seeds[@]} -gt 0 ] || echo "fuzz.sh: warning: $name has no seed corpus (tests/fuzz/corpus/$name)" >&2
  dict=()
  [ -f "$root/tests/fuzz/$name.dict" ] && dict=(-dict="$root/tests/fuzz/$name.dict")
  if [ $fresh = 1 ]; then
    work=$(mktemp -d "$tree/corpus-$name.XXXXXX")
  else
    work=$tree/corpus/$name
    mkdir -p "$work"
  fi
  findings=$tree/findings/$name
  log=$tree/logs/$name.log
  mkdir -p "$findings" "$(dirname "$log")"
  marker=$(mktemp "$tree/.fuzz-start.XXXXXX")

  echo "== fuzzing $name for ${seconds}s"
  rc=0
  "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" "${dict[@]}" "$work" "${seeds[@]}" >"$log" 2>&1 || rc=$?

  inited=$(grep -E '^#[0-9]+[[:space:]]+INITED' "$log" | tail -n1 || true)
  last=$(grep -E '^#[0-9]+[[:space:]]+(INITED|NEW|REDUCE|pulse|DONE|RELOAD)' "$log" | tail -n1 || true)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  [ -n "$execs" ] || execs=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(field "$last" corp:)
  line=$(printf '%-20s %12s execs  cov %6s  ft %7s  corpus %-12s (seeds alone: cov %s, ft %s)' "$name" \
    "${execs:-?}" "$(field "$last" cov:)" "$(field "$last" ft:)" "${corpus:-?}" \
    "$(field "$inited" cov:)" "$(field "$inited" ft:)")

  found=()
  while IFS= read -r f; do found+=("$f"); done < <(find "$findings" -type f -newer "$marker" \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
  rm -f "$marker"
  [ $fresh = 1 ] && rm -rf "$work"
  if [ $rc != 0 ] || [ ${#found[@]} -gt 0 ]; then
    status=1
    summary+=("$line  FINDING")
    echo "-- $name: FINDING (exit status $rc); log: $log"
    grep -E '^==[0-9]+==ERROR|runtime error|^SUMMARY|deadly signal|ALARM|out-of-memory|^ +#[0-9]+ ' "$log" |
      grep -vE 'fuzzer::|__libc_start|in _start |in main ' | head -n 25 || true
    for f in "${found[@]}"; do
      echo "-- input: $f ($(stat -c %s "$f") bytes)"
      od -A x -t x1z -v "$f" | head -n 64
      [ "$(stat -c %s "$f")" -gt 1024 ] && echo "   (hexdump cut after 1024 bytes)"
      echo "-- base64:"
      base64 -w 76 "$f" | head -n 60
    done
  else
    summary+=("$line  ok")
  fi
done

echo "== fuzzing summary (${seconds}s per target)"
for s in "${summary[@]}"; do echo "$s"; done
exit $status
