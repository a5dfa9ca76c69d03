#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs them side by side, one process each, for a bounded time from their seed corpora. Fails
# on any finding (crash, hang, leak, broken property); the input that caused it is left in
# build/fuzz/findings/<target>/.
#   FUZZ_SECONDS  time of the run, which every target gets (default 60)
# The seed is fixed, so a run can be repeated; replay one input with
#   build/fuzz/fuzz/fuzz_<target> build/fuzz/findings/<target>/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=build/fuzz
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTEMBROLA_FUZZ=ON -DTEMBROLA_BUILD_GUI=OFF -DTEMBROLA_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" --target tembrola_fuzzers -j "$(nproc)"

# The targets run side by side, one process (one core) each, for the same time.
targets=()
pids=()
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  # New inputs go to a scratch corpus in the build folder, emptied first so that every run starts
  # from the seeds alone; the seeds in the tree stay as they are.
  work="$build/corpus/$target"
  findings="$build/findings/$target"
  rm -rf "$work" "$findings"
  mkdir -p "$work" "$findings"
  "$build/fuzz/fuzz_$target" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$corpus" 2>"$build/fuzz-$target.log" &
  targets+=("$target")
  pids+=($!)
done
echo "== fuzzing ${targets[*]} side by side for ${seconds}s ==" >&2

failed=()
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if ! wait "${pids[$i]}"; then
    tail -n 40 "$build/fuzz-$target.log" >&2
    failed+=("$target")
  else
    echo "$target: $(grep -E '^stat::number_of_executed_units' "$build/fuzz-$target.log" || true)" >&2
  fi
done

if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
echo "fuzzing found nothing in $(ls -d fuzz/corpus/*/ | wc -l) targets" >&2
