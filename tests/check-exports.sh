#!/usr/bin/env bash
# Checks HXLC.DLL's export table: ShowSystemOverviewModal at ordinal 1 and GenerateXMLReport at
# ordinal 2, both undecorated, and nothing else.
set -euo pipefail
dll=$1 objdump=$2
dump=$("$objdump" -p "$dll")
table=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump")
echo "$table"
rows=$(echo "$table" | grep -E '^\s*\[' | grep -v 'Ordinal/Name Pointer' || true)
[ "$(echo "$rows" | grep -c .)" = 2 ] || { echo "expected exactly two exports"; exit 1; }
# The ordinal column of the export address table: ordinal base + index.
base=$(awk '/^Ordinal Base/ {print $3}' <<<"$dump")
echo "ordinal base $base"
status=0
for pair in ShowSystemOverviewModal:1 GenerateXMLReport:2; do
  name=${pair%%:*} want=${pair##*:}
  if ! echo "$rows" | grep -Eq "\[\s*[0-9]+\] $name\$"; then
    echo "$name missing or decorated"; status=1; continue
  fi
  index=$(echo "$rows" | grep -E "\] $name\$" | sed -E 's/.*\[\s*([0-9]+)\].*/\1/')
  [ "$((index + base))" = "$want" ] || { echo "$name is ordinal $((index + base)), not $want"; status=1; }
done
[ $status = 0 ] && echo "exports ok"
exit $status
