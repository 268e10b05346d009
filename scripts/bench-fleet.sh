#!/usr/bin/env bash
# hxlfleet benchmark: fleets generated from the project's real reports (tests/fleet/genfleet.py)
# with varied names, serials, programs, disks, free space and times, three snapshots per machine
# (the first new, the second with upgrades, additions and removals, the third with only free space
# and uptime moved). Prints for SQLite and PostgreSQL the import rates (new, later, unchanged,
# duplicate), the store size per machine and the time of the standard questions (median of five
# runs of the whole command). Figures are printed, not checked.
#
#   scripts/bench-fleet.sh [SIZE...]        (default: 1000 10000 100000)
#   FLEET_BENCH_PG=0 skips PostgreSQL; FLEET_BENCH_PG_MAX=N runs PostgreSQL only up to N machines.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000)
"$root/scripts/setup.sh" >/dev/null
"$root/scripts/build.sh" fleet >/dev/null
fleet=$root/build/fleet/hxlfleet
work=$root/build/fleet/bench
rm -rf "$work"
mkdir -p "$work"
source "$root/tests/fleet/pg.sh"
pg=${FLEET_BENCH_PG:-1}
pgmax=${FLEET_BENCH_PG_MAX:-10000}
if [ "$pg" = 1 ]; then
  trap 'hxl_pg_stop' EXIT
  hxl_pg_start "$work/pg"
fi

# Every figure comes with the processor time the command used (user + system, all its threads;
# for PostgreSQL the client's only): the machine is shared, and wall times move with its load.
timed() { # command...: its wall and processor seconds, "wall cpu"
  local TIMEFORMAT='%R %U %S' t
  t=$( { time "$@" >/dev/null 2>&1; } 2>&1 | tail -1)
  awk '{ printf "%s %.3f", $1, $2 + $3 }' <<<"$t"
}
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", (s > 0 ? n / s : 0) }'; }
median_ms() { # command...: median of five runs of the time the command reports (store opened to
  # answer written, the table written to /dev/null): "wall/cpu" in ms
  local i lines=()
  for i in 1 2 3 4 5; do
    lines+=("$("$@" --time 2>&1 >/dev/null | sed -n 's/^time: \([0-9.]*\) ms, cpu \([0-9.]*\) ms$/\1 \2/p')")
  done
  printf '%s\n' "${lines[@]}" | sort -n | sed -n 3p | awk '{ printf "%.0f/%.0f", $1, $2 }'
}
load() { cut -d' ' -f1 /proc/loadavg; }

printf '%-10s %-8s %5s %12s %12s %12s %12s %8s %9s %9s %9s %9s %9s\n' store machines load "new/s" "later/s" \
  "unchgd/s" "dup/s" "KB/mach" "mem<256" has-prog "free<10%" "chg 30d" diff
for n in "${sizes[@]}"; do
  gen=$work/fleet-$n
  python3 "$root/tests/fleet/genfleet.py" "$gen" --machines "$n" --snapshots 3 --split --static-from 2 \
    --junk-serial-every 50 --no-smbios-every 40
  stores=(sqlite)
  [ "$pg" = 1 ] && [ "$n" -le "$pgmax" ] && stores+=(postgresql)
  for store in "${stores[@]}"; do
    if [ "$store" = sqlite ]; then
      db=$work/fleet-$n.db
      rm -f "$db"*
    else
      db=$(hxl_pg_newdb "bench$n")
    fi
    rates=()
    l0=$(load)
    for k in 0 1 2 2; do  # the last: the same files again (duplicates)
      read -r wall cpu <<<"$(timed "$fleet" --db "$db" import --quiet "$gen/$k")"
      rates+=("$(rate "$n" "$wall")($(rate "$n" "$cpu"))")
    done
    if [ "$store" = sqlite ]; then
      bytes=$(stat -c %s "$db")
    else
      bytes=$("$fleet" --db "$db" --format csv sql "SELECT pg_database_size(current_database())" | tail -1 | tr -d '\r')
    fi
    # The fleet's last reports are from about 14 days after its start; "30 days" counts back from there.
    since=$(date -u -d "2026-01-19 -30 days" +%Y-%m-%d)
    q1=$(median_ms "$fleet" --db "$db" find --memory-below 256)
    q2=$(median_ms "$fleet" --db "$db" find --has "Mozilla Firefox")
    q3=$(median_ms "$fleet" --db "$db" find --free-below 10%)
    q4=$(median_ms "$fleet" --db "$db" changes --since "$since")
    q5=$(median_ms "$fleet" --db "$db" diff PC-00001)
    printf '%-10s %-8s %5s %12s %12s %12s %12s %8.1f %9s %9s %9s %9s %9s\n' "$store" "$n" "$l0" "${rates[0]}" \
      "${rates[1]}" "${rates[2]}" "${rates[3]}" "$(awk -v b="$bytes" -v n="$n" 'BEGIN { print b / n / 1024 }')" \
      "$q1" "$q2" "$q3" "$q4" "$q5"
  done
  rm -rf "$gen"
done
echo "(load: the machine's load average as the store's imports began; rates: reports per second over the whole"
echo " import command, by wall time (by the importer's processor time); questions: wall/processor ms from the"
echo " store opened to the table written (a terminal table: the first 1000 rows), median of 5 runs)"
