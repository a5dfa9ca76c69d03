#!/usr/bin/env bash
# Builds the Windows programs and the test suites with mingw-w64 and runs the tests under Wine.
# Installs the cross compiler, Wine, dpkg-dev, make and python3 first when they are missing (64-bit
# Wine only: the programs are 64-bit, so no i386 architecture is needed), and builds wxWidgets,
# libsndfile with its codecs, and the preview's libsamplerate and PortAudio for Windows once
# (scripts/wx-windows.sh, scripts/sndfile-windows.sh, scripts/preview-windows.sh; later runs take
# them from the cache folder). TEMBROLA_JOBS caps the parallel jobs (default: every
# core).
set -euo pipefail
# The run has mounts of its own (see the read-only view below), in a mount namespace that ends
# with it; where the kernel allows none, the tests that need the view skip, saying so.
if [ -z "${TEMBROLA_OWN_MOUNTS:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
  exec env TEMBROLA_OWN_MOUNTS=1 unshare --mount --propagation private bash "$(readlink -f "$0")" "$@"
fi
cd "$(dirname "$0")/.."

# A folder seen through a read-only view, for the tests of inputs beside which nothing can be
# written: under Wine no attribute or access list stops root, a read-only mount does. The tests
# write into the folder and hand the view to the programs (tests/support/read_only_view.h).
if [ -n "${TEMBROLA_OWN_MOUNTS:-}" ]; then
  read_only_folder="$PWD/build/windows/read-only-folder"
  read_only_view="$PWD/build/windows/read-only-view"
  mkdir -p "$read_only_folder" "$read_only_view"
  if mount --bind "$read_only_folder" "$read_only_view" && mount -o remount,bind,ro "$read_only_view"; then
    TEMBROLA_READ_ONLY_FOLDER="Z:$(printf '%s' "$read_only_folder" | tr / '\\')"
    TEMBROLA_READ_ONLY_VIEW="Z:$(printf '%s' "$read_only_view" | tr / '\\')"
    export TEMBROLA_READ_ONLY_FOLDER TEMBROLA_READ_ONLY_VIEW
  fi
fi

bash scripts/setup.sh g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev make python3

jobs=${TEMBROLA_JOBS:-$(nproc)}
export TEMBROLA_JOBS=$jobs
wine_prefix="$PWD/build/windows/wine/prefix"
if [ -x /usr/lib/wine/wineserver64 ]; then wineserver=/usr/lib/wine/wineserver64; else wineserver=wineserver; fi

echo "== wxWidgets for windows ==" >&2
wx_prefix=$(bash scripts/wx-windows.sh)
pugixml_ROOT=$(bash scripts/pugixml-windows.sh); export pugixml_ROOT  # found by cmake/windows/Findpugixml.cmake
echo "== libsndfile for windows ==" >&2
sndfile_prefix=$(bash scripts/sndfile-windows.sh)
echo "== libsamplerate and PortAudio for windows ==" >&2
preview_prefix=$(bash scripts/preview-windows.sh)

# One display for the whole run, there before Wine's first program: the Wine server's desktop
# lives on it, and every program of the run shows its windows there (the GUI tests take turns).
display_folder=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_folder/display" 2>"$display_folder/xvfb.log" &
xvfb_pid=$!
wine_server_started=false
cleanup() {
  if $wine_server_started; then WINEPREFIX="$wine_prefix" "$wineserver" -k 2>/dev/null || true; fi
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$display_folder"
}
trap cleanup EXIT
while [ ! -s "$display_folder/display" ]; do
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$display_folder/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(head -n 1 "$display_folder/display")"

echo "== windows build ==" >&2
cmake --preset windows -DTEMBROLA_WARNINGS_AS_ERRORS=ON -DwxWidgets_CONFIG_EXECUTABLE="$wx_prefix/bin/wx-config" \
  -DTEMBROLA_SNDFILE_PREFIX="$sndfile_prefix" -DTEMBROLA_SAMPLERATE_PREFIX="$preview_prefix" \
  -DTEMBROLA_PORTAUDIO_PREFIX="$preview_prefix" >/dev/null  # also makes the Wine prefix
# One Wine server for the whole run, ended at the end: a test program started while a server
# shuts down after a quiet moment can fail to start. The server that made the prefix goes first.
# Wine's background services start with the first program and keep its output open while the
# server lives: they start here, on /dev/null, or ctest would wait for them to close it.
WINEPREFIX="$wine_prefix" "$wineserver" -w
WINEPREFIX="$wine_prefix" "$wineserver" -p
wine_server_started=true
cmake/wine-run.sh "$PWD/build/windows/wine" wineboot </dev/null >/dev/null 2>&1
cmake --build --preset windows -j "$jobs"
if ! ctest --preset windows -j "$jobs"; then
  # Rarely, one test among the hundreds started under Wine fails on one run and passes on the
  # next, while the same code passes every Linux run (Wine that failed to start a program was one
  # such cause, until cmake/wine-run.sh turned address randomisation off). What failed runs once
  # more, one at a time, and must pass then; the first run's output stays above for a look.
  echo "== windows tests that failed, run once more ==" >&2
  ctest --preset windows --rerun-failed -j 1
fi

echo "== windows console ==" >&2
# A console takes text through the wide console call: a name outside ASCII must reach it as that
# name, not as its UTF-8 bytes read in the console's code page. Wine gives a program whose output
# is a terminal a console, so script(1) makes one; the terminal then receives UTF-8.
console_folder=$(mktemp -d)
accented=$(printf 'Clap\303\250')
mkdir "$console_folder/$accented"
printf 'not read' > "$console_folder/$accented/kick.wav"
console_kit="Z:$(printf '%s' "$console_folder/$accented" | tr / '\\')"
shown=$(script -qec "cmake/wine-run.sh '$PWD/build/windows/wine' '$PWD/build/windows/cli/tembrola-cli.exe' kit '$console_kit'" /dev/null)
rm -rf "$console_folder"
case "$shown" in
  *"$accented\\$accented.s3p"*) ;;
  *) echo "the console showed: $shown" >&2; exit 1 ;;
esac

echo "== windows package ==" >&2
cpack --preset windows >/dev/null
package=$(ls build/windows/tembrola-*-win64.zip)
echo "$package:"
cmake -E tar tvf "$package"
# The zip's README is for Windows users: Windows line ends, Windows programs, no Debian package.
readme_folder="$PWD/build/windows/zip-readme"
rm -rf "$readme_folder" && mkdir "$readme_folder"
(cd "$readme_folder" && cmake -E tar xf "$OLDPWD/$package" README.txt)
readme="$readme_folder/README.txt"
lines=$(wc -l <"$readme")
crlf_lines=$(grep -c $'\r$' "$readme" || true)
if [ "$lines" -eq 0 ] || [ "$crlf_lines" -ne "$lines" ] || [ -n "$(tail -c 1 "$readme" | tr -d '\n')" ]; then
  echo "FAIL: README.txt in $package: $crlf_lines of $lines lines end in CR LF" >&2
  exit 1
fi
# Every text file of the zip (the README, the licences) ends its lines in CR LF.
texts_folder="$PWD/build/windows/zip-texts"
rm -rf "$texts_folder" && mkdir "$texts_folder"
(cd "$texts_folder" && cmake -E tar xf "$OLDPWD/$package")
while IFS= read -r -d '' text; do
  if grep -q -v $'\r$' "$text" || [ -n "$(tail -c 1 "$text" | tr -d '\n')" ]; then
    echo "FAIL: ${text#"$texts_folder"/} in $package has a line that does not end in CR LF" >&2
    exit 1
  fi
done < <(find "$texts_folder" -name '*.txt' -print0)
rm -rf "$texts_folder"
if grep -n -i -E 'debian|\bapt(-get)?\b|\.deb\b|dpkg|sudo' "$readme" >&2; then
  echo "FAIL: README.txt in $package speaks of Debian" >&2
  exit 1
fi
for file in tembrola.exe tembrola-cli.exe libsndfile-1.dll libsamplerate-0.dll libportaudio-2.dll; do
  grep -q "$file" "$readme" || { echo "FAIL: README.txt in $package does not name $file" >&2; exit 1; }
done
grep -q 'GNU Lesser General' "$readme" && grep -q 'SOURCES.txt' "$readme" ||
  { echo "FAIL: README.txt in $package does not say under which licence libsndfile comes and where its source is" >&2; exit 1; }
# libsndfile goes beside the programs, with its licence and those of the codecs built into it, and
# so do libsamplerate and PortAudio with theirs; the notices of the libraries built into the
# programs come with them, and SOURCES.txt names the source of each DLL's libraries.
listing=$(cmake -E tar tf "$package")
for file in bin/libsndfile-1.dll licenses/SOURCES.txt licenses/libsndfile/COPYING.txt licenses/libogg/COPYING.txt \
            licenses/libvorbis/COPYING.txt licenses/flac/COPYING.Xiph.txt licenses/opus/COPYING.txt \
            licenses/libsndfile/Apache-2.0.txt bin/libsamplerate-0.dll licenses/libsamplerate/COPYING.txt \
            licenses/libsamplerate/copyright.txt bin/libportaudio-2.dll licenses/portaudio19/LICENSE.txt \
            licenses/portaudio19/copyright.txt licenses/mingw-w64/copyright.txt licenses/wxWidgets/copyright.txt \
            licenses/pugixml/copyright.txt licenses/CLI11/copyright.txt licenses/nlohmann-json/copyright.txt; do
  grep -q -x -F "$file" <<<"$listing" || { echo "FAIL: $package lacks $file" >&2; exit 1; }
done
sources_folder="$PWD/build/windows/zip-sources"
rm -rf "$sources_folder" && mkdir "$sources_folder"
(cd "$sources_folder" && cmake -E tar xf "$OLDPWD/$package" licenses/SOURCES.txt)
for library in libsndfile libogg libvorbis flac opus libsamplerate portaudio19; do
  grep -q "^$library .*, built from the source package:" "$sources_folder/licenses/SOURCES.txt" ||
    { echo "FAIL: licenses/SOURCES.txt in $package does not name the source of $library" >&2; exit 1; }
done
