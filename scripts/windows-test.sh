#!/usr/bin/env bash
# Builds the Windows batch tool and the test suites with mingw-w64 and runs the tests under Wine.
# Installs the cross compiler and Wine first when they are missing (64-bit Wine only: the
# programs are 64-bit, so no i386 architecture is needed).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh g++-mingw-w64-x86-64-posix wine wine64

jobs=$(nproc)
wine_prefix="$PWD/build/windows/wine/prefix"
if [ -x /usr/lib/wine/wineserver64 ]; then wineserver=/usr/lib/wine/wineserver64; else wineserver=wineserver; fi

echo "== windows build ==" >&2
cmake --preset windows -DTEMBROLA_WARNINGS_AS_ERRORS=ON >/dev/null  # also makes the Wine prefix
# One Wine server for the whole run, ended at the end: a test program started while a server
# shuts down after a quiet moment can fail to start. The server that made the prefix goes first.
# Wine's background services start with the first program and keep its output open while the
# server lives: they start here, on /dev/null, or ctest would wait for them to close it.
WINEPREFIX="$wine_prefix" "$wineserver" -w
WINEPREFIX="$wine_prefix" "$wineserver" -p
trap 'WINEPREFIX="$wine_prefix" "$wineserver" -k 2>/dev/null || true' EXIT
cmake/wine-run.sh "$PWD/build/windows/wine" wineboot </dev/null >/dev/null 2>&1
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"

echo "== windows package ==" >&2
cpack --preset windows >/dev/null
package=$(ls build/windows/tembrola-cli-*-win64.zip)
echo "$package:"
cmake -E tar tvf "$package"
