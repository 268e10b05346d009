#!/usr/bin/env bash
# The command-line host: help, argument errors, areas by name and by number, timing.
set -euo pipefail
host=$1
source "$(dirname "$0")/../../scripts/wine-env.sh"
hxl_wine_ready
cd "$(dirname "$host")"
exe=$(basename "$host")
fail() { echo "FAILED: $*"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
wout=$(winepath -w "$out" 2>/dev/null)

help=$(wine "$exe" --help)
for area in cpu machine devices display network media memory storage usb engines apm disk os printers software startup processes monitor; do
  echo "$help" | grep -Eq "^  $area +bit" || fail "--help does not list $area"
done
echo "$help" | grep -Eq '^  monitor +bit 17 +0x20000' || fail "--help: monitor flag"

expect_error() { # message-pattern args...
  local pattern=$1; shift
  local rc=0 text
  text=$(wine "$exe" "$@" 2>&1) || rc=$?
  [ $rc != 0 ] || fail "'$*' succeeded"
  echo "$text" | grep -q "$pattern" || fail "'$*' said: $text"
}
expect_error "unknown area 'bogus'" --areas cpu,bogus "$wout\\x.xml"
expect_error "wants a number" --flags 12abc "$wout\\x.xml"
expect_error "needs a value" --flags
expect_error "no output file" --flags 0
expect_error "unknown option" --frobnicate "$wout\\x.xml"
expect_error "either --areas or --flags" --areas cpu --flags 1 "$wout\\x.xml"
expect_error "no report was written" --flags 0 "$wout\\missing-folder\\x.xml"

# A process whose first use of the desktop comes from two areas at once finishes.
timeout 120 wine "$exe" --areas display,printers "$wout\\d.xml" >/dev/null || fail "display and printers together did not finish"
wine "$exe" --areas cpu,memory,os "$wout\\a.xml" >/dev/null
wine "$exe" --flags 0x1041 "$wout\\b.xml" >/dev/null
for f in a b; do
  head -c 5 "$out/$f.xml" | grep -q '<?xml' || fail "$f.xml is no report"
  tail -c 12 "$out/$f.xml" | grep -q '</classes>' || fail "$f.xml is not complete"
done
time=$(wine "$exe" --time --flags 0 "$wout\\c.xml")
echo "$time" | grep -Eq '^GenerateXMLReport: [0-9]+\.[0-9]{3} ms' || fail "--time printed: $time"
# Each report parses as XML in its declared encoding, with this machine's header.
for f in a b c; do
  HXL_VERSION_REPORT="$wout\\$f.xml" wine hxl_wintests.exe --gtest_brief=1 --gtest_filter='UnderVersion.ReportHeader' \
    >/dev/null || fail "$f.xml does not parse"
done
# SMBIOS: the machine area holds the SMBIOS element (empty, or the table Wine builds from the
# host's DMI values), and recorded tables replay into the element of the machine they come from.
# The machine element comes first, then the SMBIOS and BIOS elements; the BIOS name is the
# registry's identifier.
wine "$exe" --areas machine "$wout\\m.xml" >/dev/null
grep -q '<SMBIOS classname="TSMBIOS">' "$out/m.xml" || fail "the machine area has no SMBIOS element"
order=$(grep -oE '^<(Machine|SMBIOS|BIOS) classname' "$out/m.xml" | tr -d '<' | cut -d' ' -f1 | tr '\n' ' ')
[ "$order" = "Machine SMBIOS BIOS " ] || fail "machine area elements: $order"
identifier=$(wine reg query 'HKLM\HARDWARE\DESCRIPTION\System' /v Identifier 2>/dev/null | tr -d '\r' |
  sed -n 's/.*REG_SZ *//p')
grep -qF "<data name=\"Name\" type=\"string\">$identifier</data>" "$out/m.xml" || fail "BIOS name is not '$identifier'"
fixtures=$(cd "$(dirname "$0")/../fixtures/smbios" && pwd)
wfix=$(winepath -w "$fixtures" 2>/dev/null)
wine "$exe" --smbios-dump "$wfix\\HP-Z600.bin" "$wout\\s.xml" >/dev/null
grep -q '<data name="Vendor" type="string">Hewlett-Packard</data>' "$out/s.xml" || fail "--smbios-dump: no BIOS vendor"
grep -q '<data name="TableCount" type="integer">98</data>' "$out/s.xml" || fail "--smbios-dump: not 98 structures"
grep -q '<Machine classname="TMachine">' "$out/s.xml" || fail "--smbios-dump: no machine element"
grep -q '<data name="Copyright" type="string">Hewlett-Packard</data>' "$out/s.xml" || fail "--smbios-dump: no BIOS texts"
expect_error "no SMBIOS entry point" --smbios-dump "$wfix\\README.md" "$wout\\x.xml"
expect_error "cannot read the dump" --smbios-dump "$wout\\missing.bin" "$wout\\x.xml"
expect_error "other areas and dumps do not apply" --smbios-dump "$wfix\\HP-Z600.bin" --areas cpu "$wout\\x.xml"
# EDID: a monitor's block from a file, binary or as the hex text a tool printed of it.
edid=$(cd "$(dirname "$0")/../fixtures/edid" && pwd)
wedid=$(winepath -w "$edid" 2>/dev/null)
for form in lcd.dell-U2410 lcd.dell-U2410.edid-decode.txt; do
  wine "$exe" --edid "$wedid\\$form" "$wout\\e.xml" >/dev/null
  grep -q '<section name="DELL U2410">' "$out/e.xml" || fail "--edid $form: no monitor section"
  grep -q '<data name="ProductNumber" type="string">F525M1AGAP6L</data>' "$out/e.xml" || fail "--edid $form: serial text"
  grep -q '<data name="Modul" type="string">DELF015</data>' "$out/e.xml" || fail "--edid $form: model"
  grep -q '<data name="Year" type="integer">2011</data>' "$out/e.xml" || fail "--edid $form: year"
done
expect_error "no EDID block" --edid "$wedid\\README.md" "$wout\\x.xml"
expect_error "cannot read the dump" --edid "$wout\\missing.bin" "$wout\\x.xml"
expect_error "other areas and dumps do not apply" --edid "$wedid\\lcd.dell-U2410" --areas cpu "$wout\\x.xml"
# --to FOLDER: <machine>_<yyyymmdd-hhmmss>.xml, complete, no temporary file left, and a name
# that exists is never overwritten: with every name of the coming minute taken, the report
# takes a suffix and the files that were there keep their bytes.
expect_error "is not a folder" --to "$wout\\missing-folder" --flags 0
expect_error "either --to FOLDER or an output file" --to "$wout" --flags 0 "$wout\\x.xml"
expect_error "dumps and --repeat do not apply" --to "$wout" --edid "$wedid\\lcd.dell-U2410"
mkdir "$out/to"
first=$(wine "$exe" --to "$wout\\to" --flags 0 | tr -d '\r')
name=${first##*\\}
[[ $name =~ ^([A-Za-z0-9_-]+)_([0-9]{8}-[0-9]{6})\.xml$ ]] || fail "--to wrote '$first'"
machine=${BASH_REMATCH[1]}
tail -c 12 "$out/to/$name" | grep -q '</classes>' || fail "--to: $name is not complete"
now=$(date -u +%s)
for s in $(seq -2 60); do
  echo keep >"$out/to/${machine}_$(date -u -d "@$((now + s))" +%Y%m%d-%H%M%S).xml"
done
second=$(wine "$exe" --to "$wout\\to" --flags 0 | tr -d '\r')
[[ ${second##*\\} =~ ^${machine}_[0-9]{8}-[0-9]{6}-2\.xml$ ]] || fail "--to over a taken name wrote '$second'"
tail -c 12 "$out/to/${second##*\\}" | grep -q '</classes>' || fail "--to: ${second##*\\} is not complete"
[ "$(cat "$out"/to/*.xml | grep -c '^keep$')" = 63 ] || fail "--to overwrote a report that was there"
grep -qi '\.tmp$' <<<"$(ls "$out/to")" && fail "--to left a temporary file: $(ls "$out/to")"
echo "host ok"
