#!/usr/bin/env bash
# Checks that a 32-bit image runs on a Pentium (i586): no instruction that processor lacks (CMOV,
# FCMOV, FCOMI/FUCOMI, MMX, SSE and later) outside the functions listed below, which test the
# processor's feature bits before they use what they need.
#   check-i586.sh <image> <objdump>
set -euo pipefail
image=$1 objdump=$2

# Functions allowed to hold newer instructions because they check the feature first (patterns).
checked_first=(
  '_x86_rdrand'    # the runtime's random_device: compiled for RDRAND, called only when CPUID reports it
  'RunContained'   # saves and restores MXCSR only when CPUID and the system report SSE
  'TFloatingPointShield'  # the same, where the compiler keeps RunContained's shield out of line
)

"$objdump" -d --no-show-raw-insn "$image" | awk -v allowed="${checked_first[*]:-}" '
  BEGIN { n = split(allowed, a, " ") }
  /^[0-9a-f]+ <.*>:$/ { fn = substr($2, 2, length($2) - 3); next }
  fn ~ /^\.gcc_except_table/ { next }  # exception tables the linker placed in the code section: data
  {
    line = $0
    sub(/^[ \t]*[0-9a-f]+:[ \t]*/, "", line)
    split(line, parts, /[ \t]+/); op = parts[1]
    newer = op ~ /^f?cmov/ || op ~ /^f(u)?comip?$/ || line ~ /%x?mm[0-9]/ || op ~ /^(ld|st)mxcsr$/ || op ~ /^(sfence|lfence|mfence|prefetch|movnti|clflush)/
    if (!newer) next
    checked = 0
    for (i = 1; i <= n; i++) if (index(fn, a[i])) checked = 1
    if (checked) { allowedHits++; next }
    count[fn]++; total++
  }
  END {
    for (f in count) printf "FAIL i586: %s: %d instruction(s) a Pentium lacks\n", f, count[f] | "sort"
    close("sort")
    printf "i586 baseline: %d instruction(s) a Pentium lacks outside checked code, %d in checked code\n", total + 0, allowedHits + 0
    exit total > 0
  }' && exit 0
exit 1
