#!/usr/bin/env bash
# hxlfleet as a whole program against one store (sqlite, or postgresql on a server this script
# starts): import counts and reasons, idempotence, the questions, late reports, --move-done,
# faults (an import killed at random points, a full disk, the server stopped mid-import) and
# importers running at once.
set -euo pipefail
fleet=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
mode=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(dirname "$fleet")/fleet-test-$mode
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAILED ($mode): $*"; exit 1; }

if [ "$mode" = postgresql ]; then
  source "$here/pg.sh"
  trap 'hxl_pg_stop' EXIT
  hxl_pg_start "$work/pg"
fi
n=0
newdb() { # a new empty store in $db
  n=$((n + 1))
  if [ "$mode" = postgresql ]; then db=$(hxl_pg_newdb "fleet$n"); else db=$work/store$n.db; fi
}
hf() { "$fleet" --db "$db" "$@"; }
q() { hf --format csv sql "$1" | tail -n +2 | tr -d '\r'; }
gen() { python3 "$here/genfleet.py" "$@"; }

# A fleet: 30 machines, 3 snapshots each; every 7th with the board makers' junk serial and UUID,
# every 11th without a machine area.
gen "$work/fleet" --machines 30 --snapshots 3 --junk-serial-every 7 --no-smbios-every 11
files=$(ls "$work/fleet" | wc -l)

echo "== import, idempotence"
newdb
out=$(hf import "$work/fleet")
grep -q '^new 30, changed [0-9]*, unchanged [0-9]*, duplicate 0, unreadable 0$' <<<"$out" || fail "import said: $out"
changed=$(echo "$out" | sed 's/.*, changed \([0-9]*\),.*/\1/')
unchanged=$(echo "$out" | sed 's/.*unchanged \([0-9]*\),.*/\1/')
[ $((changed + unchanged)) = 60 ] || fail "changed + unchanged is not 60: $out"
[ "$changed" -gt 0 ] || fail "no snapshot with changes: $out"
out=$(hf import "$work/fleet")
[ "$out" = "new 0, changed 0, unchanged 0, duplicate 90, unreadable 0" ] || fail "second import said: $out"
[ "$(q 'SELECT count(*) FROM machine')" = 30 ] || fail "not 30 machines"
[ "$(q 'SELECT count(*) FROM report')" = 90 ] || fail "not 90 snapshots"
hf check >/dev/null || fail "check: $(hf check)"
# Junk serials and UUIDs never identify: machines 7, 14, 21, 28 share them and stay four.
[ "$(q "SELECT count(*) FROM machine_identity WHERE kind IN ('serial', 'uuid') AND value LIKE '%FILLED%'")" = 0 ] ||
  fail "a junk serial became an identity"
[ "$(hf --format csv find --name PC-0000 | tail -n +2 | wc -l)" = 9 ] || fail "find --name"

echo "== questions"
total=30
for filter in "--memory-below 256" "--has Mozilla*" "--lacks Mozilla*" "--free-below 10%" "--free-below 2GB" \
  "--os 'Windows 98'" "--cpu Athlon" "--not-seen 0" "--not-seen 100000"; do
  eval "hf find $filter" >/dev/null || fail "find $filter"
done
below=$(hf --format csv find --memory-below 256 | tail -n +2 | wc -l)
[ "$below" = "$(q 'SELECT count(*) FROM machine WHERE memory_mb < 256')" ] || fail "find --memory-below 256"
has=$(hf --format csv find --has 'Mozilla Firefox' | tail -n +2 | wc -l)
lacks=$(hf --format csv find --lacks 'Mozilla Firefox' | tail -n +2 | wc -l)
[ $((has + lacks)) = $total ] && [ "$has" -gt 0 ] || fail "has ($has) and lacks ($lacks) Firefox"
[ "$(hf --format csv find --not-seen 0 | tail -n +2 | wc -l)" = $total ] || fail "find --not-seen 0"
[ "$(hf --format csv find --not-seen 100000 | tail -n +2 | wc -l)" = 0 ] || fail "find --not-seen 100000"
# Free space is kept to the byte (ten digits), now and at a point in time.
latest=$(ls "$work/fleet"/PC-00001_* | tail -1)
free=$(sed -n 's/.*<data name="FreeSpace" type="integer" unit="B">\([0-9]*\)<.*/\1/p' "$latest" | head -1)
[ "${#free}" -ge 10 ] || fail "the fixed volume's free space of $latest has fewer than ten digits: $free"
for question in find "asof 2030-01-01"; do
  [ "$(hf --format csv $question --name PC-00001 --free-below "${free}B" | tail -n +2 | wc -l)" = 0 ] &&
    [ "$(hf --format csv $question --name PC-00001 --free-below "$((free + 1))B" | tail -n +2 | wc -l)" = 1 ] ||
    fail "$question --free-below: $free bytes free are not kept to the byte"
done
# The first snapshots were collected from 5 January: on the 4th no machine was known.
[ "$(hf --format csv asof 2026-01-04 | tail -n +2 | wc -l)" = 0 ] || fail "asof before the first report"
[ "$(hf --format csv asof 2026-01-09 | tail -n +2 | wc -l)" = $total ] || fail "asof after the first reports"
hf --format csv asof 2026-01-09 --has 'Mozilla Firefox' >/dev/null
[ "$(hf --format csv changes --since 2026-01-13 | tail -n +2 | cut -d, -f1 | sort | head -1)" \> "2026-01-13" ] ||
  fail "changes --since"
[ -z "$(hf --format csv changes --area disks | tail -n +2 | grep -v ',disks,')" ] || fail "changes --area"
grep -q '^snapshot ' <<<"$(hf show PC-00001)" || fail "show lists no snapshots"
grep -q '^identity *mac *00:1A:4B:00:00:07' <<<"$(hf show PC-00007)" || fail "show lists no MAC identity"
hf diff PC-00001 >/dev/null || fail "diff"
first=$(ls "$work/fleet"/PC-00002_* | head -1)
hf report PC-00002 --at "$(basename "$first" .xml | sed 's/.*_\(....\)\(..\)\(..\)-\(..\)\(..\)\(..\)/\1-\2-\3T\4:\5:\6Z/')" >"$work/back.xml"
cmp -s "$first" "$work/back.xml" || fail "report --at does not give the file back"
hf report PC-00002 >"$work/back.xml"
cmp -s "$work/back.xml" "$(ls "$work/fleet"/PC-00002_* | tail -1)" || fail "report gives not the latest file"
hf export --format json machines | python3 -c 'import json,sys; d=json.load(sys.stdin); assert len(d)==30 and "memory_mb" in d[0]' ||
  fail "export json"
[ "$(hf export --format csv changes | head -1 | tr -d '\r')" = "collected,machine_id,machine,area,item,change,field,old,new" ] ||
  fail "export csv header"
# Long answers: a terminal table stops at the limit and says so; csv and json hold every row unless
# a limit is asked for, which standard error then tells; the rows shown are the first in order.
out=$(hf --limit 5 machines)
grep -q '^(the first 5 rows; more match' <<<"$out" && [ "$(grep -c '^[0-9]' <<<"$out")" = 5 ] ||
  fail "machines --limit 5 said: $out"
grep -q '^(30 rows)$' <<<"$(hf machines)" || fail "machines lists not 30 rows in a table"
grep -q '^(30 rows)$' <<<"$(hf --limit 30 machines)" || fail "a limit the rows fit in is told as a cut"
[ "$(hf --format csv --limit 5 changes 2>/dev/null | tail -n +2)" = "$(hf --format csv changes | tail -n +2 | head -5)" ] ||
  fail "changes --limit 5 are not the first five changes"
grep -q 'only the first 3 rows' <<<"$(hf export --format csv --limit 3 find --os Windows 2>&1 >/dev/null)" ||
  fail "a cut export is not told"
[ "$(hf export --format json find --os Windows | python3 -c 'import json,sys; print(len(json.load(sys.stdin)))')" = 30 ] ||
  fail "export json is cut"
if hf sql "DELETE FROM machine" >/dev/null 2>&1; then fail "sql wrote to the store"; fi
[ "$(q 'SELECT count(*) FROM machine')" = 30 ] || fail "sql changed the store"
if hf show NO-SUCH-PC >/dev/null 2>&1; then fail "show of an unknown machine succeeded"; fi

echo "== identity review"
hf identity conflicts >/dev/null
out=$(hf identity merge PC-00001 PC-00002)
merge=$(echo "$out" | sed -n 's/^merge \([0-9]*\):.*/\1/p')
[ -n "$merge" ] || fail "merge said: $out"
[ "$(hf --format csv machines | tail -n +2 | wc -l)" = 29 ] || fail "after a merge: not 29 machines"
[ "$(q "SELECT count(*) FROM report r JOIN machine m ON m.id = r.machine_id WHERE m.name = 'PC-00002'")" = 6 ] ||
  fail "the merged machine does not hold both machines' snapshots"
hf check >/dev/null || fail "check after a merge: $(hf check)"
hf identity split PC-00002 >/dev/null
[ "$(hf --format csv machines | tail -n +2 | wc -l)" = 30 ] || fail "after a split: not 30 machines"
hf check >/dev/null || fail "check after a split: $(hf check)"
if hf identity split "$merge" >/dev/null 2>&1; then fail "a merge was undone twice"; fi
# Another machine under PC-00001's name (its own UUID and serial): a machine of its own, listed for
# review; kept apart, recorded, and open again when that is undone.
mkdir -p "$work/twin"
sed -e 's/<data name="UUID" type="string">[0-9A-F]*</<data name="UUID" type="string">0123456789ABCDEF0123456789ABCDEF</' \
  -e '0,/<data name="Serial" type="string">[^<]*</s//<data name="Serial" type="string">TWIN-0001</' \
  "$(ls "$work/fleet"/PC-00001_* | tail -1)" >"$work/twin/PC-00001_20260201-080000.xml"
grep -q '^new 1,' <<<"$(hf import "$work/twin")" || fail "the twin is not a machine of its own"
conflict=$(hf --format csv identity conflicts | tr -d '\r' | grep 'twin' | cut -d, -f1)
[ -n "$conflict" ] || fail "the twin is not listed for review: $(hf identity conflicts)"
grep -q "^conflict $conflict kept apart (decision [0-9]*;" <<<"$(hf identity keep-apart "$conflict")" || fail "keep-apart"
[ -z "$(hf --format csv identity conflicts | tail -n +2)" ] || fail "a conflict kept apart is still open"
grep -q ",kept apart [0-9]*$" <<<"$(hf --format csv identity conflicts --all | tr -d '\r')" || fail "the decision is not listed"
if hf identity keep-apart "$conflict" >/dev/null 2>&1; then fail "a conflict was kept apart twice"; fi
hf identity reopen "$conflict" >/dev/null || fail "reopen"
[ "$(hf --format csv identity conflicts | tail -n +2 | cut -d, -f1)" = "$conflict" ] || fail "reopen: not open again"
[ "$(hf --format csv machines | tail -n +2 | wc -l)" = 31 ] || fail "keep-apart and reopen changed the machines"
hf check >/dev/null || fail "check after keep-apart: $(hf check)"
# A serial a new batch of boards shares, added to the junk table by hand: no longer an identity.
hf identity junk add serial "$(q "SELECT value FROM machine_identity WHERE kind = 'serial' LIMIT 1")" "batch of boards" >/dev/null
grep -q 'batch of boards' <<<"$(hf identity junk)" || fail "identity junk does not list the value added"
[ "$(q "SELECT count(*) FROM machine_identity i JOIN junk j ON j.kind = i.kind AND j.value = i.value")" = 0 ] ||
  fail "a junk value still identifies a machine"

echo "== bad input, duplicates, --move-done"
newdb
mkdir -p "$work/bad/sub" "$work/done"
good=$(ls "$work/fleet"/PC-00003_* | head -1)
cp "$good" "$work/bad/a.xml"
cp "$good" "$work/bad/sub/a-copy.xml"
head -c 5000 "$good" >"$work/bad/truncated.xml"
: >"$work/bad/empty.xml"
cp "$here/../fixtures/viewer/not-a-report.xml" "$work/bad/other.xml"
head -c 3000 /bin/ls >"$work/bad/binary.xml"
cp "$here/../fixtures/viewer/report-shift_jis.xml" "$work/bad/sub/sjis.xml"
rc=0
out=$(hf import --move-done "$work/done" "$work/bad" "$work/missing.xml") || rc=$?
[ $rc = 3 ] || fail "import with unreadable files ended with $rc"
grep -q '^new 2, changed 0, unchanged 0, duplicate 1, unreadable 5$' <<<"$out" || fail "bad input: $out"
for f in truncated empty other binary; do
  grep -q "^unreadable: .*$f.xml: ." <<<"$out" || fail "no reason for $f.xml: $out"
done
grep -q "^unreadable: .*missing.xml: cannot read" <<<"$out" || fail "missing file: $out"
[ "$(ls "$work/done" | wc -l)" = 3 ] || fail "--move-done moved $(ls "$work/done")"
[ -f "$work/bad/truncated.xml" ] || fail "--move-done moved an unreadable file"

echo "== a late report is fitted in"
newdb
hf import "$work/fleet" >/dev/null
inorder=$(q "SELECT m.name, c.collected, c.area, c.item_key, c.kind, c.field, c.old_value, c.new_value FROM change_log c JOIN machine m ON m.id = c.machine_id ORDER BY 1, 2, 3, 4, 5, 6")
newdb
mkdir -p "$work/late"
for m in $(ls "$work/fleet" | cut -d_ -f1 | sort -u); do ls "$work/fleet"/${m}_* | sed -n 2p; done | xargs -I{} mv {} "$work/late/"
hf import "$work/fleet" >/dev/null
hf import "$work/late" >/dev/null
mv "$work/late"/* "$work/fleet/"
late=$(q "SELECT m.name, c.collected, c.area, c.item_key, c.kind, c.field, c.old_value, c.new_value FROM change_log c JOIN machine m ON m.id = c.machine_id ORDER BY 1, 2, 3, 4, 5, 6")
[ "$late" = "$inorder" ] || fail "late reports give another history: $(diff <(echo "$inorder") <(echo "$late") | head)"
hf check >/dev/null || fail "check after late reports: $(hf check)"

echo "== an import killed at random points"
newdb
for i in 1 2 3 4 5; do
  hf import --quiet "$work/fleet" >/dev/null 2>&1 &
  pid=$!
  sleep "0.$((RANDOM % 9 + 1))"
  kill -9 $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  hf check >/dev/null || fail "store inconsistent after kill $i: $(hf check)"
done
hf import "$work/fleet" >/dev/null
[ "$(q 'SELECT count(*) FROM report')" = 90 ] || fail "after kills and a rerun: not 90 snapshots"
[ "$(q 'SELECT count(*) FROM machine')" = 30 ] || fail "after kills and a rerun: not 30 machines"
killed=$(q "SELECT m.name, c.collected, c.area, c.item_key, c.kind, c.field, c.old_value, c.new_value FROM change_log c JOIN machine m ON m.id = c.machine_id ORDER BY 1, 2, 3, 4, 5, 6")
[ "$killed" = "$inorder" ] || fail "after kills the history differs"

if [ "$mode" = sqlite ]; then
  echo "== a full disk"
  newdb
  hf import "$(ls "$work/fleet"/* | head -1)" >/dev/null
  rc=0
  err=$( (ulimit -f 600; trap '' XFSZ; "$fleet" --db "$db" import --quiet "$work/fleet") 2>&1 >/dev/null) || rc=$?
  [ $rc = 1 ] || fail "import onto a full disk ended with $rc: $err"
  grep -qi 'the store failed' <<<"$err" || fail "full disk said: $err"
  hf check >/dev/null || fail "store inconsistent after a full disk: $(hf check)"
  hf import "$work/fleet" >/dev/null
  [ "$(q 'SELECT count(*) FROM report')" = 90 ] || fail "after a full disk and a rerun: not 90 snapshots"
else
  echo "== importers at once"
  newdb
  pids=()
  for i in 1 2 3; do
    hf import --quiet "$work/fleet" >"$work/conc$i.out" 2>&1 &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || fail "a concurrent importer failed: $(cat "$work"/conc*.out)"; done
  [ "$(q 'SELECT count(*) FROM report')" = 90 ] || fail "concurrent: not 90 snapshots"
  [ "$(q 'SELECT count(*) FROM machine')" = 30 ] || fail "concurrent: machines created twice"
  sum=$(cat "$work"/conc*.out | sed -n 's/^new \([0-9]*\), changed \([0-9]*\), unchanged \([0-9]*\), duplicate \([0-9]*\).*/\1 \2 \3 \4/p' |
    awk '{n+=$1; l+=$1+$2+$3; d+=$4} END {print n, l, d}')
  [ "$sum" = "30 90 180" ] || fail "concurrent counts (new, loaded, duplicate): $sum"
  conc=$(q "SELECT m.name, c.collected, c.area, c.item_key, c.kind, c.field, c.old_value, c.new_value FROM change_log c JOIN machine m ON m.id = c.machine_id ORDER BY 1, 2, 3, 4, 5, 6")
  [ "$conc" = "$inorder" ] || fail "concurrent importers give another history"
  hf check >/dev/null || fail "check after concurrent imports: $(hf check)"

  echo "== the server stopped mid-import"
  # A fleet large enough that the import is still running when its first batch has been kept:
  # the server stops then, not after a fixed time (which a fast machine outruns).
  gen "$work/stopfleet" --machines 200 --snapshots 3
  newdb
  hf import --quiet "$work/stopfleet" >"$work/stop.out" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    kept=$(q 'SELECT count(*) FROM report' 2>/dev/null || echo 0)
    [ "${kept:-0}" -gt 0 ] && break
    sleep 0.1
  done
  hxl_pg_run stop immediate
  rc=0
  wait $pid || rc=$?
  [ $rc = 1 ] || fail "import with the server gone ended with $rc: $(cat "$work/stop.out")"
  grep -q 'PostgreSQL server closed the connection\|the store failed' "$work/stop.out" || fail "server stop said: $(cat "$work/stop.out")"
  hxl_pg_run start
  hf check >/dev/null || fail "store inconsistent after the server stopped: $(hf check)"
  hf import "$work/stopfleet" >/dev/null
  [ "$(q 'SELECT count(*) FROM report')" = 600 ] || fail "after the server stopped and a rerun: not 600 snapshots"
fi
echo "fleet $mode ok"
