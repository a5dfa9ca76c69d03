#!/usr/bin/env bash
# Builds the program and runs its jobs on the bundled examples, in a copy under build/demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tembrola-cli tembrola
cli=build/default/cli/tembrola-cli

demo=build/demo
rm -rf "$demo"
mkdir -p "$demo"
cp -r examples/Drums "$demo/"

echo "== What the kit of the folder $demo/Drums would be (a dry run writes nothing) =="
"$cli" kit --dry-run "$demo/Drums"

echo
echo "== A drum kit from the folder $demo/Drums =="
kit=$("$cli" kit "$demo/Drums")
"$cli" inspect "$kit"

echo
echo "== Moog Bass programs beside two of the sounds =="
"$cli" model --model moog-bass "$demo/Drums/Kick.wav" "$demo/Drums/Snare.wav"

echo
echo "== An Awave listing, as a dry run and then converted: wave copies with their root keys, one program per layer =="
cp -r examples/awave "$demo/"
"$cli" awave --dry-run "$demo/awave/piano.txt"
echo
mapfile -t written < <("$cli" awave "$demo/awave/piano.txt")
printf '%s\n' "${written[@]}"
for file in "${written[@]}"; do
  case "$file" in *.s3p) echo; "$cli" inspect "$file" ;; esac
done
