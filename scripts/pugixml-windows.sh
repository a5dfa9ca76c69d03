#!/usr/bin/env bash
# Builds pugixml for 64-bit Windows (a static library) from Debian's own source package, once: the
# result stays in the cache folder of scripts/wx-windows.sh, keyed by the version and the flags,
# and later runs only print where it is. Prints the folder holding include/ and lib/ (the Windows
# build finds it as pugixml_ROOT, through cmake/windows/Findpugixml.cmake).
#   pugixml-windows.sh [CACHE_FOLDER]   (default: $TEMBROLA_CACHE, else ~/.cache/tembrola)
# The source comes through the same source list of the project's own as wx-windows.sh uses.
set -euo pipefail

cache=${1:-${TEMBROLA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tembrola}}
host=x86_64-w64-mingw32
# pugixml is one source file; it is compiled as Debian compiles it, with its own configuration.
flags=(-O2 -std=c++11)

mkdir -p "$cache"
. "$(dirname "$0")/debian-sources.sh"
debian_sources "$cache"
version=$(source_version pugixml)

key=$(printf '%s\n' "$version" "$host" "${flags[@]}" | sha256sum | cut -c1-12)
prefix="$cache/pugixml-${version//[^A-Za-z0-9.+-]/_}-$key"
if [ -e "$prefix/ready" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "pugixml-windows.sh: building pugixml $version for Windows in $prefix" >&2
(
  cd "$work"
  apt-get "${apt_options[@]}" source --download-only -qq "pugixml=$version" >&2
  dpkg-source -x ./*.dsc source >/dev/null 2>&1
  mkdir -p stage/include stage/lib
  $host-g++-posix "${flags[@]}" -c source/src/pugixml.cpp -o pugixml.o
  $host-ar rcs stage/lib/libpugixml.a pugixml.o
  cp source/src/pugixml.hpp source/src/pugiconfig.hpp stage/include/
)
# Moved into place whole, so that a stopped build leaves no folder that looks ready.
rm -rf "$prefix"
mv "$work/stage" "$prefix"
touch "$prefix/ready"
echo "$prefix"
