#!/usr/bin/env bash
# Builds libsndfile for 64-bit Windows as a DLL (libsndfile-1.dll) that reads and writes FLAC, Ogg
# Vorbis and Opus, from Debian's own source packages, once: libogg, libvorbis, flac and opus are
# built static and linked into the DLL. The result stays in a cache folder keyed by the versions
# and the options, and later runs only print where it is. Prints the folder holding
# bin/libsndfile-1.dll, its import library lib/libsndfile.dll.a, include/sndfile.h and licenses/.
#   sndfile-windows.sh [CACHE_FOLDER]   (default: $TEMBROLA_CACHE, else ~/.cache/tembrola)
# The sources come as scripts/wx-windows.sh takes them: through a source list of this script's own,
# with a deb-src entry for each suite and mirror the machine's apt already uses. The builds use the
# project's own mingw-w64 toolchain and download nothing.
set -euo pipefail

project=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-${TEMBROLA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tembrola}}
jobs=${TEMBROLA_JOBS:-$(nproc)}

# The codecs static, without their programs, tests, documents and the stack protection that would
# need libssp beside the DLL; libsndfile shared, without MPEG (not among the sounds the programs
# read), under the name libsndfile's own Windows builds give their DLL.
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF)
ogg_options=(-DINSTALL_DOCS=OFF)
vorbis_options=()
flac_options=(-DWITH_OGG=ON -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF
  -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF)
# opus's release lacks a file its CMake build includes: it builds with autotools, as Debian builds it.
# Its configure adds _FORTIFY_SOURCE unless it is set already: mingw's checked string functions
# would need libssp.
opus_options=(--host=x86_64-w64-mingw32 --build=x86_64-linux-gnu --disable-shared --enable-static
  --disable-doc --disable-extra-programs --disable-stack-protector
  CC=x86_64-w64-mingw32-gcc-posix "CFLAGS=-O2 -D_FORTIFY_SOURCE=0")
# Its own find module for FLAC does not say the library is static: FLAC__NO_DLL does.
sndfile_options=(-DBUILD_SHARED_LIBS=ON -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF
  -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF -DENABLE_EXPERIMENTAL=OFF
  -DENABLE_CPACK=OFF -DENABLE_COMPATIBLE_LIBSNDFILE_NAME=ON -DINSTALL_MANPAGES=OFF -DCMAKE_C_FLAGS=-DFLAC__NO_DLL)
packages=(libogg libvorbis flac opus libsndfile)

mkdir -p "$cache"
. "$(dirname "$0")/debian-sources.sh"
debian_sources "$cache"
declare -A version
for package in "${packages[@]}"; do
  version[$package]=$(source_version "$package")
done

toolchain="$project/cmake/mingw-w64-x86_64.cmake"
key=$(for package in "${packages[@]}"; do echo "$package=${version[$package]}"; done |
  cat - <(printf '%s\n' "${common[@]}" "${ogg_options[@]}" "${vorbis_options[@]}" "${flac_options[@]}" \
            "${opus_options[@]}" "${sndfile_options[@]}") "$toolchain" | sha256sum | cut -c1-12)
prefix="$cache/sndfile-${version[libsndfile]//[^A-Za-z0-9.+-]/_}-$key"
if [ -e "$prefix/ready" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "sndfile-windows.sh: building libsndfile ${version[libsndfile]} and its codecs for Windows in $prefix" >&2
codecs="$work/codecs"  # the static codecs, linked into the DLL and then dropped
stage="$work/stage"
# The project's toolchain, looking also into the codecs' folder; the DLL carries the C runtime
# support it needs (libgcc, winpthread) instead of needing their DLLs beside it.
# (Its if(IN_LIST) needs a newer policy than some of the sources ask for.)
cat >"$work/toolchain.cmake" <<EOF
cmake_policy(SET CMP0057 NEW)
include("$toolchain")
list(APPEND CMAKE_FIND_ROOT_PATH "$codecs")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc")
EOF
# pkg-config (which the find modules ask first) sees the codecs' .pc files only, never the host's.
export PKG_CONFIG_LIBDIR="$codecs/lib/pkgconfig" PKG_CONFIG_PATH=

unpack() {  # unpack PACKAGE: its source, with Debian's patches, in $work/src-PACKAGE
  echo "sndfile-windows.sh: $1 ${version[$1]}" >&2
  (cd "$work" && apt-get "${apt_options[@]}" source --download-only -qq "$1=${version[$1]}" >&2) ||
    { echo "sndfile-windows.sh: could not download the source package $1 ${version[$1]}" >&2; exit 1; }
  dpkg-source -x "$work/${1}_${version[$1]#*:}.dsc" "$work/src-$1" >"$work/$1-unpack.log" 2>&1 ||
    { cat "$work/$1-unpack.log" >&2; exit 1; }
}
fail() { tail -n 30 "$1" >&2; exit 1; }
build_cmake() {  # build_cmake PACKAGE INSTALL_PREFIX CMAKE_OPTIONS...
  local package=$1 install_prefix=$2
  shift 2
  local log="$work/$package.log"
  unpack "$package"
  cmake -S "$work/src-$package" -B "$work/build-$package" "${common[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$install_prefix" "$@" >"$log" 2>&1 ||
    fail "$log"
  cmake --build "$work/build-$package" -j "$jobs" >>"$log" 2>&1 || fail "$log"
}
build_autotools() {  # build_autotools PACKAGE INSTALL_PREFIX CONFIGURE_OPTIONS...
  local package=$1 install_prefix=$2
  shift 2
  local log="$work/$package.log"
  unpack "$package"
  mkdir "$work/build-$package"
  (cd "$work/build-$package" && "$work/src-$package/configure" --prefix="$install_prefix" "$@") >"$log" 2>&1 ||
    fail "$log"
  make -C "$work/build-$package" -j "$jobs" >>"$log" 2>&1 || fail "$log"
  make -C "$work/build-$package" install >>"$log" 2>&1 || fail "$log"
}

# One after another, each with all the jobs: libvorbis and flac need libogg installed.
for package in libogg libvorbis flac; do
  options_of=${package#lib}_options[@]
  build_cmake "$package" "$codecs" "${!options_of}"
  cmake --install "$work/build-$package" >>"$work/$package.log" 2>&1
done
build_autotools opus "$codecs" "${opus_options[@]}"

build_cmake libsndfile "$prefix" "${sndfile_options[@]}"
# libsndfile leaves the codecs out, or half out, without a word when one is missing: each must be
# found among those just built, and its configuration must say they are in.
log="$work/libsndfile.log"
for codec in Ogg Vorbis FLAC Opus; do
  grep -q -F -e "-- Found $codec: $codecs/" "$log" ||
    { grep -E -e '-- (Found|Could NOT find)' "$log" >&2; echo "sndfile-windows.sh: libsndfile did not find $codec" >&2; exit 1; }
done
grep -q -x '#define HAVE_EXTERNAL_XIPH_LIBS 1' "$work/build-libsndfile/src/config.h" ||
  { echo "sndfile-windows.sh: libsndfile was configured without FLAC, Vorbis and Opus" >&2; exit 1; }
DESTDIR="$stage" cmake --install "$work/build-libsndfile" --strip >>"$log" 2>&1
rm -rf "$stage$prefix/share"  # libsndfile's documents, which the programs' users do not read

# The licence of each library in the DLL, as its source package carries it (the upstream text and
# Debian's copyright file), and where each source package comes from.
licenses="$stage$prefix/licenses"
mkdir -p "$licenses"
declare -A upstream_licence=([libsndfile]=COPYING [libogg]=COPYING [libvorbis]=COPYING [flac]=COPYING.Xiph [opus]=COPYING)
for package in "${packages[@]}"; do
  mkdir "$licenses/$package"
  cp "$work/src-$package/${upstream_licence[$package]}" "$licenses/$package/${upstream_licence[$package]}.txt"
  cp "$work/src-$package/debian/copyright" "$licenses/$package/copyright.txt"
  {
    echo "$package ${version[$package]}, built from the source package:"
    apt-get "${apt_options[@]}" source --print-uris -qq "$package=${version[$package]}" | awk -F"'" '{ print "  " $2 }'
    echo
  } >>"$licenses/SOURCES.txt"
done
# libsndfile's ALAC code comes under the Apache License, whose text Debian's copyright file only
# points to.
cp /usr/share/common-licenses/Apache-2.0 "$licenses/libsndfile/Apache-2.0.txt"

rm -rf "$prefix"
mv "$stage$prefix" "$prefix"
touch "$prefix/ready"
echo "$prefix"
