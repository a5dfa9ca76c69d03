#!/usr/bin/env bash
# Builds the default configuration and packs it as a Debian package:
# build/default/tembrola_<version>_<architecture>.deb, with both programs, the menu entry, the
# icon and the manual pages. Install it with `sudo apt install ./build/default/tembrola_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
cd build/default
cpack -G DEB >/dev/null
ls "$PWD"/tembrola_*.deb
