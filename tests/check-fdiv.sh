#!/usr/bin/env bash
# The FDIV test must divide at run time in the x87 unit: the compiled TestFDIVBug has to contain
# an fdiv instruction (a folded constant would hide a flawed processor).
#   check-fdiv.sh ARCHIVE-OR-OBJECT OBJDUMP
set -euo pipefail
file=$1
objdump=$2
body=$("$objdump" -d --no-show-raw-insn "$file" |
  awk '/^[0-9a-f]+ <_*_ZN3hxl11TestFDIVBugEv>:$/ {on=1; next} on && /^$/ {on=0} on {print}')
[ -n "$body" ] || { echo "FAILED: no TestFDIVBug in $file"; exit 1; }
op=$(grep -Eom1 '\bfdivr?p?\b' <<<"$body" || true)
[ -n "$op" ] || { echo "FAILED: TestFDIVBug has no fdiv:"; echo "$body"; exit 1; }
echo "TestFDIVBug divides at run time ($op)"
