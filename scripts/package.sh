#!/usr/bin/env bash
# Builds the default configuration and packs it as a Debian package:
# build/default/tembrola_<version>_<architecture>.deb, with both programs, the menu entry, the
# icon, the manual pages, the copyright file and the changelog, and shows what lintian finds in it
# (an error fails). Install it with `sudo apt install ./build/default/tembrola_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
cd build/default
cpack -G DEB >/dev/null
lintian --display-info --fail-on error tembrola_*.deb
ls "$PWD"/tembrola_*.deb
