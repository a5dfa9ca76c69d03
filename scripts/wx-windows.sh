#!/usr/bin/env bash
# Builds wxWidgets 3.2 for 64-bit Windows (static, MSW port, base and core) from Debian's own
# source package, once: the result stays in a cache folder keyed by the version and the options,
# and later runs only print where it is. Prints the folder holding bin/wx-config.
#   wx-windows.sh [CACHE_FOLDER]   (default: $TEMBROLA_CACHE, else ~/.cache/tembrola)
# The source comes through a source list of this script's own, with a deb-src entry for each
# suite and mirror the machine's apt already uses: the system's apt sources stay untouched.
set -euo pipefail

cache=${1:-${TEMBROLA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tembrola}}
host=x86_64-w64-mingw32

# Only what the programs use: the image formats, XML, regular expressions and SVG go (the source
# package lacks the bundled libraries anyway), and so do most libraries beyond base and core; the
# programs link base and core only.
options=(
  --host=$host --build=x86_64-linux-gnu
  --disable-shared --enable-unicode --with-msw
  --without-libpng --without-libjpeg --without-libtiff --without-expat --without-zlib
  --without-regex --without-liblzma --without-opengl --disable-svg
  --disable-xrc --disable-html --disable-webview --disable-mediactrl --disable-aui --disable-stc
  --disable-ribbon --disable-propgrid --disable-richtext --disable-sockets
  CC=$host-gcc-posix CXX=$host-g++-posix
)

mkdir -p "$cache"
. "$(dirname "$0")/debian-sources.sh"
debian_sources "$cache"
version=$(source_version wxwidgets3.2)

key=$(printf '%s\n' "$version" "${options[@]}" | sha256sum | cut -c1-12)
prefix="$cache/wxmsw-${version//[^A-Za-z0-9.+-]/_}-$key"
if [ -e "$prefix/ready" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "wx-windows.sh: building wxWidgets $version for Windows in $prefix" >&2
(
  cd "$work"
  apt-get "${apt_options[@]}" source --download-only -qq "wxwidgets3.2=$version" >&2
  dpkg-source -x ./*.dsc source >/dev/null 2>&1
  mkdir build
  cd build
  ../source/configure --prefix="$prefix" "${options[@]}" >configure.log 2>&1 ||
    { tail -n 30 configure.log >&2; exit 1; }
  make -j "${TEMBROLA_JOBS:-$(nproc)}" >make.log 2>&1 || { tail -n 30 make.log >&2; exit 1; }
  make install DESTDIR="$work/stage" >/dev/null
)
# Installed under its final name (wx-config names its prefix), then moved there whole.
rm -rf "$prefix"
mv "$work/stage$prefix" "$prefix"
touch "$prefix/ready"
echo "$prefix"
