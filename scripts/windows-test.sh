#!/usr/bin/env bash
# Builds the Windows batch tool and the test suites with mingw-w64 and runs the tests under Wine.
# Installs the cross compiler and Wine first when they are missing (64-bit Wine only: the
# programs are 64-bit, so no i386 architecture is needed).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64-posix wine wine64 cmake ninja-build libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

jobs=$(nproc)
echo "== windows build ==" >&2
cmake --preset windows -DTEMBROLA_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build --preset windows -j "$jobs"
status=0
ctest --preset windows -j "$jobs" || status=$?
# Let this build's Wine server finish before returning, so nothing of the run lingers.
WINEPREFIX="$PWD/build/windows/wine/prefix" wineserver -w || true
exit "$status"
