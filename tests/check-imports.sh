#!/usr/bin/env bash
# Checks that an image loads on the oldest Windows versions it claims: every function it imports
# must be in tests/imports/first-versions.tsv and exported, working, by the target versions.
#   check-imports.sh <image> <objdump> <95-family target: 95|98|ME|none> <NT target: 3.51|4.0|5.0|5.2|...>
#                    [--unimported=LIB,LIB...] [MODULE:NT version ...]
# --unimported names libraries the image binds at run time and must not import.
# A MODULE:version pair names a system library that older NT versions get from its redistributable
# (msvcrt.dll on NT 3.51): its functions count as present on the NT target when that NT version's
# copy of the library has them.
# A DLL must also carry no thread-local storage directory (the 95 family refuses to load one
# through LoadLibrary, and NT before Vista does not set its storage up).
set -euo pipefail
image=$1 objdump=$2 target9x=$3 targetNT=$4
shift 4
unimported=
if [[ "${1:-}" == --unimported=* ]]; then
  unimported=${1#--unimported=}
  shift
fi
redist="$*"
table="$(dirname "$0")/imports/first-versions.tsv"
dump=$("$objdump" -p "$image")

status=0
if [[ "${image,,}" == *.dll ]]; then
  tls=$(awk '/Thread Storage Directory/{print $3; exit}' <<<"$dump")
  if [ -n "$tls" ] && [ -n "${tls//0/}" ]; then
    echo "FAIL $(basename "$image"): thread-local storage directory at $tls"
    status=1
  fi
fi

imports=$(awk '/DLL Name:/{dll=toupper($3)}
  /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_?@$]/ && dll!="" {print dll "\t" $3}
  /^\t[0-9a-f]+\t +[0-9]+ *$/ && dll!="" {print dll "\t#" $2}' <<<"$dump" | sort -u)
[ -n "$imports" ] || { echo "FAIL $(basename "$image"): no imports read"; exit 1; }

for lib in ${unimported//,/ }; do
  if grep -qi "DLL Name: $lib\$" <<<"$dump"; then
    echo "FAIL $(basename "$image"): imports $lib, which it binds at run time"
    status=1
  fi
done

report=$(awk -F'\t' -v t9="$target9x" -v tnt="$targetNT" -v img="$(basename "$image")" -v redist="$redist" '
  function rank9x(v) { return v == "95" ? 1 : v == "98" ? 2 : v == "ME" ? 3 : 99 }
  BEGIN { pairCount = split(redist, pairs, " "); for (i = 1; i <= pairCount; ++i) { split(pairs[i], mv, ":"); level[toupper(mv[1])] = mv[2] } }
  FNR == NR { if ($0 !~ /^#/ && NF >= 4) { key = toupper($1) "\t" $2; w[key] = $3; nt[key] = $4; src[key] = $5 } next }
  {
    key = $1 "\t" $2; n++
    if (!(key in nt)) { print "FAIL " img ": " $1 "!" $2 " is not in the table"; bad++; next }
    if (t9 != "none" && rank9x(w[key]) > rank9x(t9)) {
      print "FAIL " img ": " $1 "!" $2 " needs " (w[key] == "-" ? "the NT family" : "Windows " w[key]) " (target " t9 "; " src[key] ")"; bad++
    }
    target = tnt
    if (($1 in level) && level[$1] + 0 > target + 0) target = level[$1]
    if (nt[key] + 0 > target + 0) {
      print "FAIL " img ": " $1 "!" $2 " needs NT " nt[key] " (target " target "; " src[key] ")"; bad++
    }
  }
  END { print "imports " img ": " n " functions, " bad + 0 " above the target (95 family " t9 ", NT " tnt (redist != "" ? " with " redist : "") ")" }
' "$table" - <<<"$imports")
echo "$report"
grep -q '^FAIL' <<<"$report" && status=1
exit $status
