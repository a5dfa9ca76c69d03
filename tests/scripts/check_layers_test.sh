#!/usr/bin/env bash
# The layer check on small trees: it passes a tree that keeps the layers and names what breaks them.
set -euo pipefail
checker="$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# tree NAME FILE=TEXT...: a tree with the given files.
tree() {
  local root="$scratch/$1"; shift
  for spec in "$@"; do
    mkdir -p "$root/$(dirname "${spec%%=*}")"
    printf '%b\n' "${spec#*=}" >"$root/${spec%%=*}"
  done
  echo "$root"
}

expect() {  # expect pass|fail PATTERN ROOT
  local want=$1 pattern=$2 root=$3 out status=0
  out=$(python3 "$checker" "$root" 2>&1) || status=$?
  if [ "$want" = pass ] && [ $status -ne 0 ]; then echo "FAIL: $root should pass: $out"; exit 1; fi
  if [ "$want" = fail ] && { [ $status -ne 1 ] || ! grep -q -- "$pattern" <<<"$out"; }; then
    echo "FAIL: $root should fail with '$pattern', got $status: $out"; exit 1
  fi
}

list='folders.txt=0 | file services | files\n1 | formats | programfile\n1 | formats | wave\n1 | formats | jobui\n1.5 | instruments | instrument\n2 | jobs | awave\n2 | jobs | keymap\n2 | jobs | automakit\n3 | clients | app\n3 | clients | cli\ntest | tests | tests/faults'
good=("$list" files/io.h=// 'programfile/a.h=#include "files/io.h"' 'wave/w.h=#include "files/io.h"' jobui/seam.h=// 'awave/job.h=#include "jobui/seam.h"\n#include "programfile/a.h"'
      'keymap/map.h=#include "programfile/a.h"'
      'cli/tool.cpp=#include "awave/job.h"\n#include "keymap/map.h"' 'app/window.cpp=#include <wx/dialog.h>\n#include "awave/job.h"'
      'tests/awave/t.cpp=#include "cli/tool.cpp"' 'tests/faults/f.cpp=#include "cli/tool.cpp"')
expect pass '' "$(tree good "${good[@]}")"
expect fail 'awave/job.h: includes "app/window.h"' "$(tree up "${good[@]}" 'awave/job.h=#include "app/window.h"' app/window.h=//)"
expect fail 'includes "automakit/kit.h"' "$(tree sideways "${good[@]}" automakit/kit.h=// 'awave/job.h=#include "automakit/kit.h"')"
expect fail 'keymap/map.h: includes "awave/job.h"' "$(tree view "${good[@]}" 'keymap/map.h=#include "awave/job.h"')"
expect fail 'files/io.h: includes "programfile/a.h"' "$(tree services "${good[@]}" 'files/io.h=#include "programfile/a.h"')"
expect fail 'wave/w.h: includes "programfile/a.h"' "$(tree formats "${good[@]}" 'wave/w.h=#include "programfile/a.h"')"
expect fail 'programfile/a.h: includes "instrument/plan.h"' \
  "$(tree instruments "${good[@]}" instrument/plan.h=// 'programfile/a.h=#include "instrument/plan.h"')"
expect fail 'topmodel/m.cpp: includes <wx/dialog.h>' "$(tree wx "${good[@]}" 'topmodel/m.cpp=#include <wx/dialog.h>')"
expect fail 'files include each other: awave/a.h -> awave/b.h -> awave/a.h' \
  "$(tree loop "${good[@]}" 'awave/a.h=#include "awave/b.h"' 'awave/b.h=#include "awave/a.h"')"
# A folder the list does not know is refused, and an include from it that points up is named too;
# so is a folder under tests/ that mirrors nothing listed.
expect fail 'plugin/: a folder of sources that folders.txt does not list' "$(tree unknown "${good[@]}" 'plugin/p.cpp=#include "files/io.h"')"
expect fail 'plugin/p.cpp: includes "cli/tool.cpp"' "$(tree unknownup "${good[@]}" 'plugin/p.cpp=#include "cli/tool.cpp"')"
expect fail 'tests/plugin/: a folder of sources that folders.txt does not list' "$(tree unknowntest "${good[@]}" 'tests/plugin/t.cpp=//')"
# The layers are the list's: a folder moved up in it may include what it could not before.
expect pass '' "$(tree moved "$list\n2.5 | above | topmodel" "${good[@]:1}" 'topmodel/m.cpp=#include "awave/job.h"')"
echo "check_layers: 13 trees checked"
