#!/usr/bin/env bash
# Builds the program and runs its jobs on the bundled examples, in a copy under build/demo, and on
# a SoundFont bank and a Hydrogen kit that Debian installs (scripts/setup.sh installs them).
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

echo
echo "== An SFZ instrument of the examples, as a dry run and then converted =="
cp -r examples/sfz "$demo/"
"$cli" sfz --dry-run "$demo/sfz/Hits.sfz"
echo
"$cli" sfz "$demo/sfz/Hits.sfz"
"$cli" inspect "$demo/sfz/Hits/Hits.s3p"

echo
echo "== The examples' kit as an SFZ drum kit: what its program leaves out, summed up, and its report file =="
"$cli" sfz "$demo/sfz/Kit.sfz"
cat "$demo/sfz/Kit/REPORT.txt"

echo
echo "== A SoundFont bank that Debian installs: one preset of TimGM6mb =="
"$cli" soundfont /usr/share/sounds/sf2/TimGM6mb.sf2 -o "$demo/sf2" --preset 0:73

echo
echo "== Debian's FluidR3_GS bank whole: the summary of what its programs leave out (the paths written counted) =="
"$cli" soundfont /usr/share/sounds/sf2/FluidR3_GS.sf2 -o "$demo/sf2" | wc -l

echo
echo "== A Hydrogen kit that Debian installs =="
"$cli" hydrogen /usr/share/hydrogen/data/drumkits/Millo_MultiLayered3 -o "$demo/kits"

echo
echo "== The example kit played into a preview wave =="
"$cli" render "$kit" -o "$demo/Drums-preview.wav"
