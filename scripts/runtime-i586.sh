#!/usr/bin/env bash
# Rebuilds, for the Pentium (-march=i586: no CMOV, no MMX/SSE), the parts of the i686 mingw-w64
# runtime that a static link pulls into our binaries: libgcc.a/libgcc_eh.a and crtbegin/crtend,
# libstdc++.a/libsupc++.a, and from the mingw-w64 CRT crt2.o, dllcrt2.o, libmingw32.a,
# libmingwex.a and libmsvcrt.a (its static helpers such as mbrtowc).
#
# Sources are Debian's own, in the versions that built the installed cross compiler:
#   - gcc: the gcc-12-source package (the gcc tarball plus Debian's patches);
#   - mingw-w64: `apt-get source` of the version of the installed mingw-w64-i686-dev.
# Everything is compiled by the installed i686-w64-mingw32-gcc-win32 against the installed
# headers and the compiler's own configuration (its plugin headers stand in for a gcc build
# tree), so the ABI is the installed one; the script checks that the libstdc++ configuration
# header it generates equals the installed one and that no symbol of the prebuilt archives is
# missing from the rebuilt ones, and links a probe DLL and EXE that must be CMOV-free.
#
# Result: build/runtime-i586/. Link with `-B<abs path>/build/runtime-i586/` (cmake/runtime-i586.cmake
# does it): the driver then takes crt2.o/dllcrt2.o/crtbegin.o/crtend.o and the libraries from
# there before its own. Run as root (or with sudo) on a Debian machine; idempotent: a stamp with
# the inputs' versions makes a repeated run return at once.
# Environment: RUNTIME_I586_JOBS (default 2, the jobs in flight), RUNTIME_I586_KEEP=1 keeps the
# work tree (sources, build dirs, logs) in build/runtime-i586.work.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/build/runtime-i586"
work="$here/build/runtime-i586.work"
triplet=i686-w64-mingw32
cc=$triplet-gcc-win32
cxx=$triplet-g++-win32
gcclib=/usr/lib/gcc/$triplet/12-win32
crtlib=/usr/$triplet/lib
cflags="-g0 -O2 -march=i586 -mtune=generic"
jobs=${RUNTIME_I586_JOBS:-2}
say() { echo "runtime-i586: $*"; }
die() { echo "runtime-i586: $*" >&2; exit 1; }

# apt helpers (as_root, apt_update, ensure_deb_src) are shared with setup.sh.
eval "$(sed -n -e '/^as_root() /p' -e '/^apt_updated=/p' -e '/^apt_update() /p' \
  -e '/^ensure_deb_src() {/,/^}/p' "$here/scripts/setup.sh")"
declare -F ensure_deb_src apt_update as_root >/dev/null || die "scripts/setup.sh lacks its apt helpers"

installed_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
ensure_packages() {
  local p missing=()
  for p in "$@"; do
    if [ "${p#*=}" != "$p" ]; then
      [ "$(installed_version "${p%%=*}")" = "${p#*=}" ] || missing+=("$p")
    else
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing ${missing[*]}"
  apt_update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

ensure_packages gcc-mingw-w64-i686-win32 g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 mingw-w64-i686-dev

# Inputs: the compiler and CRT packages fix the source versions; the recipe is this script.
gcc_ver=$(installed_version gcc-mingw-w64-i686-win32)
gcc_pack_ver=$(dpkg-query -W -f='${source:Version}' gcc-mingw-w64-i686-win32)
gcc_src_ver=${gcc_ver%+"$gcc_pack_ver"*}        # 12.2.0-14+deb12u1+25.2+b1 -> 12.2.0-14+deb12u1
crt_ver=$(dpkg-query -W -f='${source:Version}' mingw-w64-i686-dev)
stamp_text="recipe $(sha256sum "$0" | cut -d' ' -f1)
gcc-mingw-w64-i686-win32 $gcc_ver
g++-mingw-w64-i686-win32 $(installed_version g++-mingw-w64-i686-win32)
mingw-w64-i686-dev $crt_ver
binutils-mingw-w64-i686 $(installed_version binutils-mingw-w64-i686)
cflags $cflags"
if [ -f "$out/.stamp" ] && [ "$(cat "$out/.stamp")" = "$stamp_text" ]; then
  say "up to date ($out)"
  exit 0
fi

started=$(date +%s)
ensure_packages "gcc-12-source=$gcc_src_ver" dpkg-dev patch make xz-utils bzip2
[ "$(installed_version gcc-12-source)" = "$gcc_src_ver" ] ||
  die "gcc-12-source $(installed_version gcc-12-source) installed, $gcc_src_ver needed"

rm -rf "$work" "$out.tmp"
mkdir -p "$work/dl" "$work/logs" "$out.tmp"
logs="$work/logs"

# --- sources -------------------------------------------------------------------------------------
ensure_deb_src
apt_update
(cd "$work/dl" && apt-get source -qq --download-only "mingw-w64=$crt_ver" >/dev/null 2>&1 ||
   apt-get source --download-only "mingw-w64=$crt_ver")
crt_orig=$(ls "$work/dl"/mingw-w64_*.orig.tar.* | grep -v '\.asc$')
tar -xf "$crt_orig" -C "$work" --wildcards '*/mingw-w64-crt'
crt_src=$(echo "$work"/*/mingw-w64-crt)
[ -f "$crt_src/configure" ] || die "no mingw-w64-crt in $crt_orig"
# Debian builds the CRT with the compiler's default C dialect (its buildflags patch drops -std=gnu99).
sed -i 's/^AM_CFLAGS = -pipe -std=gnu99 /AM_CFLAGS = -pipe /' "$crt_src/Makefile.in"

gcc_tar=$(ls /usr/src/gcc-12/gcc-*.tar.xz)
gcc_top=$(basename "$gcc_tar" .tar.xz); gcc_top=${gcc_top%-dfsg}
tar -xf "$gcc_tar" -C "$work" --no-wildcards-match-slash --wildcards \
  --exclude="$gcc_top/libstdc++-v3/doc" --exclude="$gcc_top/libstdc++-v3/po" \
  --exclude="$gcc_top/libstdc++-v3/testsuite" \
  "$gcc_top/libgcc" "$gcc_top/libstdc++-v3" "$gcc_top/include" "$gcc_top/libdecnumber" \
  "$gcc_top/libiberty/cp-demangle.[ch]" \
  "$gcc_top/gcc/*.h" "$gcc_top/gcc/*.def" "$gcc_top/gcc/config/*.h" "$gcc_top/gcc/config/i386" \
  "$gcc_top/gcc/common" "$gcc_top/gcc/BASE-VER" "$gcc_top/gcc/DATESTAMP" \
  "$gcc_top/config" "$gcc_top/config-ml.in" "$gcc_top/config.guess" "$gcc_top/config.sub" \
  "$gcc_top/config.rpath" "$gcc_top/install-sh" "$gcc_top/ltmain.sh" "$gcc_top/missing" \
  "$gcc_top/mkinstalldirs" "$gcc_top/move-if-change" "$gcc_top/compile" "$gcc_top/depcomp" \
  "$gcc_top/libtool-ldflags" "$gcc_top/*.m4"
gcc_src="$work/$gcc_top"
[ -d "$gcc_src/libstdc++-v3" ] || die "unexpected layout of $gcc_tar"
# Debian's patches that change what libstdc++ or libgcc compile for this target (the others
# concern other targets, the driver, docs or the install layout).
for p in cuda-float128; do
  patch -s -p2 -d "$gcc_src" < "/usr/src/gcc-12/debian/patches/$p.diff"
done
# Directories configure lists but this build never enters.
for f in doc/Makefile.in doc/xsl/customization.xsl.in po/Makefile.in testsuite/Makefile.in; do
  mkdir -p "$(dirname "$gcc_src/libstdc++-v3/$f")"; : > "$gcc_src/libstdc++-v3/$f"
done

# libgcc is built outside a gcc build tree: the compiler's plugin headers are that tree's
# generated headers (tm.h, insn-*.h, options.h, auto-host.h); tconfig.h and libgcc.mvars are
# written the way gcc's configure and Makefile write them for this target.
gccobj="$work/gcc-obj"
mkdir -p "$gccobj"
ln -s "$gcclib"/plugin/include/* "$gccobj/"
cat > "$gccobj/tconfig.h" <<'EOF'
#ifndef GCC_TCONFIG_H
#define GCC_TCONFIG_H
#ifndef USED_FOR_TARGET
# define USED_FOR_TARGET
#endif
#include "auto-host.h"
#ifdef IN_GCC
# include "ansidecl.h"
# include "config/i386/xm-mingw32.h"
#endif
#endif /* GCC_TCONFIG_H */
EOF
cat > "$gccobj/libgcc.mvars" <<EOF
GCC_CFLAGS = $cflags -DIN_GCC -DCROSS_DIRECTORY_STRUCTURE -W -Wall -Wno-narrowing -Wwrite-strings -Wcast-qual -Wstrict-prototypes -Wmissing-prototypes -Wold-style-definition
INHIBIT_LIBC_CFLAGS =
TARGET_SYSTEM_ROOT =
NO_PIE_CFLAGS =
EOF

# --- builds: two lanes, one job each unless RUNTIME_I586_JOBS says more --------------------------
lane_jobs=$(( jobs > 1 ? jobs / 2 : 1 ))
export CONFIG_SHELL=/bin/dash

build_libstdcxx() {
  local b="$work/b-libstdc++"
  mkdir -p "$b" && cd "$b"
  CC="$cc" CXX="$cxx -nostdinc++" CFLAGS="$cflags" CXXFLAGS="$cflags" \
    /bin/dash "$gcc_src/libstdc++-v3/configure" --host=$triplet --build=x86_64-linux-gnu \
    --target=$triplet --prefix=/usr --enable-shared --enable-static \
    --disable-multilib --enable-libstdcxx-time=yes --enable-fully-dynamic-string \
    --enable-libstdcxx-filesystem-ts=yes --enable-version-specific-runtime-libs \
    --disable-libstdcxx-pch --disable-nls --with-cross-host=x86_64-linux-gnu
  # Configured as Debian's build (shared enabled): libstdc++ then compiles every source once, the
  # way the installed libstdc++.a was made (with -D_GLIBCXX_SHARED, which adds compatibility
  # symbols), and symbol versioning shows in c++config.h as in the installed one.
  make -j"$lane_jobs" -C include
  # Same configuration as the installed headers, or the library would not match them.
  cmp "$gcclib/include/c++/$triplet/bits/c++config.h" "include/$triplet/bits/c++config.h"
  make -j"$lane_jobs" -C libsupc++
  make -j"$lane_jobs" -C src
  cp src/.libs/libstdc++.a libsupc++/.libs/libsupc++.a "$out.tmp/"
}

build_crt_and_libgcc() {
  local b="$work/b-crt"
  mkdir -p "$b" && cd "$b"
  CC="$cc" CFLAGS="$cflags" /bin/dash "$crt_src/configure" --host=$triplet \
    --prefix=/usr/$triplet --enable-lib32 --disable-lib64
  mkdir -p lib32
  make -j"$lane_jobs" lib32/crt2.o lib32/dllcrt2.o lib32/libmingw32.a lib32/libmingwex.a \
    lib32/libmsvcrt.a
  cp lib32/crt2.o lib32/dllcrt2.o lib32/libmingw32.a lib32/libmingwex.a lib32/libmsvcrt.a "$out.tmp/"

  b="$work/b-libgcc"
  mkdir -p "$b" && cd "$b"
  CC="$cc" CFLAGS="$cflags" /bin/dash "$gcc_src/libgcc/configure" --host=$triplet \
    --build=x86_64-linux-gnu --prefix=/usr --enable-shared
  make -j"$lane_jobs" gcc_objdir="$gccobj" libgcc.a libgcc_eh.a crtbegin.o crtend.o
  cp libgcc.a libgcc_eh.a crtbegin.o crtend.o "$out.tmp/"
}

say "building libstdc++, libgcc and the mingw-w64 CRT pieces (logs: $logs)"
(set -e; build_libstdcxx) > "$logs/libstdc++.log" 2>&1 & lane1=$!
(set -e; build_crt_and_libgcc) > "$logs/crt-libgcc.log" 2>&1 & lane2=$!
failed=
wait $lane1 || failed="$failed libstdc++"
wait $lane2 || failed="$failed crt-libgcc"
if [ -n "$failed" ]; then
  for l in $failed; do echo "--- $l (last lines of $logs/$l.log)"; tail -n 25 "$logs/$l.log"; done >&2
  die "build failed:$failed"
fi

# --- checks --------------------------------------------------------------------------------------
defined() { $triplet-nm -g --defined-only "$1" 2>/dev/null | awk 'NF == 3 { print $3 }' | sort -u; }
for a in libstdc++.a libsupc++.a libgcc.a libgcc_eh.a libmingw32.a libmingwex.a libmsvcrt.a; do
  if [ -f "$gcclib/$a" ]; then ref="$gcclib/$a"; else ref="$crtlib/$a"; fi
  lost=$(comm -23 <(defined "$ref") <(defined "$out.tmp/$a") | head -n 5)
  [ -z "$lost" ] || die "$a lacks symbols of the installed one: $lost"
done

probe="$work/probe"
mkdir -p "$probe"
cat > "$probe/probe.cpp" <<'EOF'
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>
extern "C" __declspec(dllexport) int __stdcall Probe(const char* in, char* out, int cap)
{
    try {
        std::string s(in ? in : "");
        if (s.empty()) throw std::invalid_argument("empty input");
        std::vector<std::string> parts;
        for (std::size_t i = 0; i < s.size(); i += 3) parts.push_back(s.substr(i, 3));
        std::string joined;
        for (const auto& p : parts) joined += "[" + p + "]";
        return std::snprintf(out, cap, "%s %zu %.3f %lld", joined.c_str(), parts.size(), 1.0 / 3.0, 1LL << 40);
    } catch (const std::exception& e) {
        return std::snprintf(out, cap, "error: %s", e.what());
    }
}
int main(int argc, char** argv)
{
    char buf[128];
    Probe(argc > 1 ? argv[1] : "", buf, sizeof buf);
    std::puts(buf);
    return std::to_string(argc).size() == 1 ? 0 : 1;
}
EOF
link="-O2 -march=i586 -mtune=generic -static -static-libgcc -static-libstdc++ -B$out.tmp/"
$cxx $link -shared -o "$probe/probe.dll" "$probe/probe.cpp"
$cxx $link -o "$probe/probe.exe" "$probe/probe.cpp"
# Counts CMOV/MMX/SSE instructions outside the functions that libstdc++ calls only after cpuid
# has reported RDRAND/RDSEED (std::random_device, pulled in by the string instantiations).
unchecked() {
  $triplet-objdump -d "$1" | awk '/^[0-9a-f]+ <.*>:$/ { gated = ($2 ~ /__x86_rd(rand|seed)/) }
    !gated && /\tcmov|%[xy]?mm[0-9]/ { n++ } END { print n + 0 }'
}
for f in probe.dll probe.exe; do
  n=$(unchecked "$probe/$f")
  [ "$n" = 0 ] || die "$f still has $n CMOV/MMX/SSE instructions outside cpuid-checked code"
done

echo "$stamp_text" > "$out.tmp/.stamp"
rm -rf "$out"
mv "$out.tmp" "$out"
[ "${RUNTIME_I586_KEEP:-0}" = 1 ] || rm -rf "$work"
say "ok in $(( $(date +%s) - started )) s: $out (link with -B$out/)"
