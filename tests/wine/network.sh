#!/usr/bin/env bash
# The network collector under Wine, in a prefix of its own:
#  1. the report against what Linux says of this machine (interfaces, hardware and IPv4
#     addresses, host name, DNS servers);
#  2. network cards, protocol/service/client classes and the DNS search list written into the
#     prefix's registry, read as Windows XP, NT 4.0 and 98.
#
#   tests/wine/network.sh path/to/hxl_wintests.exe
# HXL_NETWORK_WINEPREFIX names the prefix (default: wineprefix-network beside the test program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tests=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(dirname "$tests")
export HXL_WINEPREFIX=${HXL_NETWORK_WINEPREFIX:-$dir/wineprefix-network}
source "$here/../../scripts/wine-env.sh"
hxl_wine_ready
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

# What Linux says: "host NAME", "dns ADDRESS", "mac IFACE ADDRESS", "inet IFACE ADDRESS/PREFIX".
facts=$dir/network-linux.txt
{
  echo "host $(hostname)"
  awk '$1 == "nameserver" && $2 ~ /^[0-9.]+$/ { print "dns " $2 }' /etc/resolv.conf
  for f in /sys/class/net/*/address; do
    i=$(basename "$(dirname "$f")")
    echo "mac $i $(cat "$f")"
  done
  ip -o -4 addr show | awk '{ print "inet " $2 " " $4 }'
} >"$facts"

run() { # log-name filter [env...]
  local name=$1 log=$dir/$1.log filter=$2
  shift 2
  if (cd "$dir" && env "$@" wine "$tests" --gtest_filter="$filter" >"$log" 2>&1 </dev/null); then
    echo "$name: $(grep -E '^\[  PASSED  \]' "$log")"
  else
    cat "$log"
    exit 1
  fi
}

set_version() {
  wine reg add 'HKCU\Software\Wine' /v Version /d "$1" /f >/dev/null 2>&1 </dev/null
}

set_version winxp
run network-linux 'NetworkLinux.*' "HXL_NETWORK_LINUX=$(winepath -w "$facts" 2>/dev/null)"
for v in winxp nt40 win98; do
  set_version "$v"
  run "network-$v" 'NetworkFixture.*' HXL_NETWORK_FIXTURES=1
done
set_version winxp
