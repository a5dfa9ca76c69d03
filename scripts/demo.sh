#!/usr/bin/env bash
# Builds the program and runs its jobs on the bundled examples, in a copy under build/demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tembrola-cli
cli=build/default/cli/tembrola-cli

demo=build/demo
rm -rf "$demo"
mkdir -p "$demo"
cp -r examples/Drums "$demo/"

echo "== A drum kit from the folder $demo/Drums =="
kit=$("$cli" kit "$demo/Drums")
"$cli" inspect "$kit"
