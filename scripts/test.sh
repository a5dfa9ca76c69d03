#!/usr/bin/env bash
# Builds every configuration and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Every package the tests read is installed now: a test of Debian's banks and kits that finds its
# package missing fails, as in CI, instead of skipping.
export CI=${CI:-true}

jobs=$(nproc)
# tsan builds and runs only the suites that write on several threads (label threads).
for preset in default asan tsan; do
  echo "== $preset build ==" >&2
  cmake --preset "$preset" -DTEMBROLA_WARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

echo "== windows build, tests under Wine ==" >&2
bash scripts/windows-test.sh

echo "== fuzzing, every target side by side for ${FUZZ_SECONDS:-60} s ==" >&2
bash scripts/fuzz.sh
