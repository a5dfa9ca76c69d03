#!/usr/bin/env bash
# Builds the two libraries of the preview for 64-bit Windows as DLLs, from Debian's own source
# packages, once: libsamplerate (libsamplerate-0.dll, the resampler of the render command and of the
# key-map window's keys) and PortAudio (libportaudio-2.dll, the desktop's sound output, with its
# WASAPI and WinMM backends). The result stays in a cache folder keyed by the versions, the
# options and this script (which adapts a source), and later runs only print where it is. Prints
# the folder holding bin/ with both DLLs, lib/ with their import libraries, include/ and licenses/.
#   preview-windows.sh [CACHE_FOLDER]   (default: $TEMBROLA_CACHE, else ~/.cache/tembrola)
# The sources come as for scripts/sndfile-windows.sh, through the project's own source list; the
# builds use the mingw-w64 cross compiler and download nothing.
set -euo pipefail

project=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-${TEMBROLA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tembrola}}
jobs=${TEMBROLA_JOBS:-$(nproc)}

# The C runtime support goes into the DLLs (no libgcc DLL beside them), without the stack
# protection and checked string functions that would need libssp. libsamplerate's source comes
# without its configure script and builds with CMake, alone (its examples and tests would want
# libsndfile and FFTW); PortAudio builds with autotools, whose libtool names its DLL.
toolchain="$project/cmake/mingw-w64-x86_64.cmake"
samplerate_options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF
  -DLIBSAMPLERATE_EXAMPLES=OFF -DCMAKE_SHARED_LINKER_FLAGS=-static-libgcc)
portaudio_options=(--host=x86_64-w64-mingw32 --build=x86_64-linux-gnu --enable-shared --disable-static
  "CC=x86_64-w64-mingw32-gcc-posix -static-libgcc" "CFLAGS=-O2 -D_FORTIFY_SOURCE=0" --with-winapi=wmme,wasapi)
packages=(libsamplerate portaudio19)

mkdir -p "$cache"
. "$(dirname "$0")/debian-sources.sh"
debian_sources "$cache"
declare -A version
for package in "${packages[@]}"; do
  version[$package]=$(source_version "$package")
done

key=$(for package in "${packages[@]}"; do echo "$package=${version[$package]}"; done |
  cat - <(printf '%s\n' "${samplerate_options[@]}" "${portaudio_options[@]}") "$toolchain" "$0" |
  sha256sum | cut -c1-12)
prefix="$cache/preview-${version[libsamplerate]//[^A-Za-z0-9.+-]/_}-${version[portaudio19]//[^A-Za-z0-9.+-]/_}-$key"
if [ -e "$prefix/ready" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "preview-windows.sh: building libsamplerate ${version[libsamplerate]} and PortAudio ${version[portaudio19]} for Windows in $prefix" >&2
stage="$work/stage"

fail() { tail -n 30 "$1" >&2; exit 1; }
unpack() {  # unpack PACKAGE: its source, with Debian's patches, in $work/src-PACKAGE
  echo "preview-windows.sh: $1 ${version[$1]}" >&2
  (cd "$work" && apt-get "${apt_options[@]}" source --download-only -qq "$1=${version[$1]}" >&2) ||
    { echo "preview-windows.sh: could not download the source package $1 ${version[$1]}" >&2; exit 1; }
  dpkg-source -x "$work/${1}_${version[$1]#*:}.dsc" "$work/src-$1" >"$work/$1.log" 2>&1 || fail "$work/$1.log"
}
# (The project's toolchain has an if(IN_LIST) that needs a newer policy than libsamplerate asks for.)
cat >"$work/toolchain.cmake" <<TOOLCHAIN
cmake_policy(SET CMP0057 NEW)
include("$toolchain")
TOOLCHAIN
unpack libsamplerate
log="$work/libsamplerate.log"
cmake -S "$work/src-libsamplerate" -B "$work/build-libsamplerate" "${samplerate_options[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" >>"$log" 2>&1 || fail "$log"
cmake --build "$work/build-libsamplerate" -j "$jobs" >>"$log" 2>&1 || fail "$log"
DESTDIR="$stage" cmake --install "$work/build-libsamplerate" >>"$log" 2>&1 || fail "$log"

unpack portaudio19
# Its WASAPI backend takes the Windows audio headers from a folder of old copies that today's
# mingw-w64 headers no longer fit, and includes mingw-w64's own only for another compiler: it takes
# mingw-w64's, under their names on a case-sensitive disk, with the device name keys' header.
rm -r "$work/src-portaudio19/src/hostapi/wasapi/mingw-include"
sed -i -e 's/^#if defined(_MSC_VER) && (_MSC_VER >= 1400)$/#if (defined(_MSC_VER) \&\& (_MSC_VER >= 1400)) || defined(__MINGW64_VERSION_MAJOR)/' \
  -e '56,70s/<Avrt.h>/<avrt.h>/; 56,70s/<Audioclient.h>/<audioclient.h>/' \
  -e '56,70s/<functiondiscoverykeys.h>/<functiondiscoverykeys_devpkey.h>/' "$work/src-portaudio19/src/hostapi/wasapi/pa_win_wasapi.c"
grep -q -F '|| defined(__MINGW64_VERSION_MAJOR)' "$work/src-portaudio19/src/hostapi/wasapi/pa_win_wasapi.c" ||
  { echo "preview-windows.sh: PortAudio's WASAPI source is not the one this script adapts" >&2; exit 1; }
log="$work/portaudio19.log"
(cd "$work/src-portaudio19" && ./configure --prefix="$prefix" "${portaudio_options[@]}") >>"$log" 2>&1 || fail "$log"
make -C "$work/src-portaudio19" -j "$jobs" >>"$log" 2>&1 || fail "$log"
make -C "$work/src-portaudio19" install DESTDIR="$stage" >>"$log" 2>&1 || fail "$log"
# Both backends must be in: PortAudio leaves out, without a word, one whose headers it lacks.
for backend in wmme wasapi; do
  grep -q -E "PA_USE_$(tr a-z A-Z <<<"$backend")=1|pa_win_$backend" "$work/portaudio19.log" ||
    { echo "preview-windows.sh: PortAudio was built without its $backend backend" >&2; exit 1; }
done
for dll in libsamplerate-0.dll libportaudio-2.dll; do
  [ -e "$stage$prefix/bin/$dll" ] || { echo "preview-windows.sh: no $dll was built" >&2; exit 1; }
  x86_64-w64-mingw32-strip "$stage$prefix/bin/$dll"
done
rm -rf "$stage$prefix/share" "$stage$prefix/lib/pkgconfig" "$stage$prefix/lib/cmake" "$stage$prefix"/lib/*.la

# The licence of each library, as its source package carries it (the upstream text and Debian's
# copyright file), and where each source package comes from.
licenses="$stage$prefix/licenses"
mkdir -p "$licenses"
declare -A upstream_licence=([libsamplerate]=COPYING [portaudio19]=LICENSE.txt)
for package in "${packages[@]}"; do
  mkdir "$licenses/$package"
  licence=${upstream_licence[$package]}
  # (PortAudio's licence ends without a line end: every text of the zip ends its last line.)
  sed -e '$a\' "$work/src-$package/$licence" >"$licenses/$package/${licence%.txt}.txt"
  cp "$work/src-$package/debian/copyright" "$licenses/$package/copyright.txt"
  {
    echo "$package ${version[$package]}, built from the source package:"
    apt-get "${apt_options[@]}" source --print-uris -qq "$package=${version[$package]}" | awk -F"'" '{ print "  " $2 }'
    echo
  } >>"$licenses/SOURCES.txt"
done

rm -rf "$prefix"
mv "$stage$prefix" "$prefix"
touch "$prefix/ready"
echo "$prefix"
