#!/usr/bin/env bash
# Checks HXLC.DLL's export table: GenerateXMLReport, undecorated, at ordinal 2, and nothing else.
set -euo pipefail
dll=$1 objdump=$2
table=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')
echo "$table"
rows=$(echo "$table" | grep -E '^\s*\[' | grep -v 'Ordinal/Name Pointer' || true)
[ "$(echo "$rows" | grep -c .)" = 1 ] || { echo "expected exactly one export"; exit 1; }
echo "$rows" | grep -Eq '\[\s*[0-9]+\] GenerateXMLReport$' || { echo "GenerateXMLReport missing or decorated"; exit 1; }
# The ordinal column of the export address table: ordinal base + index.
base=$("$objdump" -p "$dll" | awk '/^Ordinal Base/ {print $3}')
addr=$("$objdump" -p "$dll" | sed -n '/Export Address Table/,/^$/p' | grep -E '^\s*\[' | head -n 5)
echo "ordinal base $base"; echo "$addr"
ordinal=$(echo "$table" | grep GenerateXMLReport | sed -E 's/.*\[\s*([0-9]+)\].*/\1/')
[ "$((ordinal + base))" = 2 ] || { echo "GenerateXMLReport is not ordinal 2"; exit 1; }
echo "exports ok"
