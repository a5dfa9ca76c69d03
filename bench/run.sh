#!/usr/bin/env bash
# Measures each job of the batch tool against the fastest thing this machine does with the same
# bytes, and prints the ratios as a table. Run by hand; see bench/README.md.
#
# The inputs are generated into a temporary folder on a disk file system (not tmpfs), which is
# removed at the end. Sizes can be changed through the environment; BENCH_QUICK=1 makes every
# input small for a quick check.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ "${BENCH_QUICK:-0}" = 1 ]; then
  sizes=($((64 << 20)) $((256 << 20)) 1000 10000 3 10000 5 $((256 << 20)) $((64 << 20)))
else
  sizes=($((1 << 30)) $((2 << 30)) 10000 100000 7 100000 20 $((1 << 30)) $((1 << 30)))
fi
awave_bytes=${BENCH_AWAVE_BYTES:-${sizes[0]}}      # all waves of the listing together
awave_layers=${BENCH_AWAVE_LAYERS:-20}
awave_waves=${BENCH_AWAVE_WAVES:-50}               # per layer
big_wave_bytes=${BENCH_BIG_WAVE_BYTES:-${sizes[1]}}  # the one wave of the memory listing
model_files=${BENCH_MODEL_FILES:-${sizes[2]}}
kit_entries=${BENCH_KIT_ENTRIES:-${sizes[3]}}
kit_wavs=${BENCH_KIT_WAVS:-100}
start_loops=${BENCH_START_LOOPS:-200}              # launches per measured run of the start row
runs=${BENCH_RUNS:-${sizes[4]}}                    # measured runs of each command (median)
case_entries=${BENCH_CASE_ENTRIES:-${sizes[5]}}    # entries of the folder of the letter-case listing
case_layers=${BENCH_CASE_LAYERS:-${sizes[6]}}      # its layers, 99 waves each
zeros_bytes=${BENCH_ZEROS_BYTES:-${sizes[7]}}      # the wave of the empty-chunk listing
holes_bytes=${BENCH_HOLES_BYTES:-$((256 << 20))}  # the wave with holes after its data
xfs_bytes=${BENCH_XFS_BYTES:-${sizes[8]}}          # all waves of the listing on XFS together
soundfont_bank=${BENCH_SOUNDFONT_BANK:-/usr/share/sounds/sf2/FluidR3_GM.sf2}  # a General MIDI bank
sound_seconds=${BENCH_SOUND_SECONDS:-$([ "${BENCH_QUICK:-0}" = 1 ] && echo 1 || echo 10)}  # of each sound of the sound kits
sound_files=${BENCH_SOUND_FILES:-60}              # sounds of each sound kit (a kit holds 61 at most)
parent=${BENCH_DIR:-/var/tmp}                      # where the temporary folder goes
sf3_small_bank=${BENCH_SF3_SMALL_BANK:-/usr/share/sounds/sf2/TimGM6mb.sf2}  # a small bank, compressed for the memory row
rows=" ${BENCH_ROWS:-awave cases zeros holes xfs model kit soundfont over sf3 flac wavs render start} "  # which rows to measure

die() { echo "bench: $*" >&2; exit 1; }

# GNU time gives the peak memory.
if [ ! -x /usr/bin/time ]; then
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends time >/dev/null
fi

# A Release build of what is measured.
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEMBROLA_BUILD_GUI=OFF -DTEMBROLA_BUILD_TESTS=OFF >/dev/null
grep -q '^benchmark_DIR:PATH=.*NOTFOUND' "$build/CMakeCache.txt" &&
  die "Google Benchmark is missing: install libbenchmark-dev (bash scripts/setup.sh does)"
cmake --build "$build" --target tembrola-cli tembrola_microbench bench_floor_writer bench_floor_copy bench_floor_decode bench_floor_resample bench_no_fsync >/dev/null
cli=$root/$build/cli/tembrola-cli
floor_writer=$root/$build/bench/bench_floor_writer
floor_copy=$root/$build/bench/bench_floor_copy
floor_decode=$root/$build/bench/bench_floor_decode
floor_resample=$root/$build/bench/bench_floor_resample
no_fsync=$root/$build/bench/libbench_no_fsync.so
[ -x "$cli" ] && [ -x "$floor_writer" ] && [ -x "$floor_copy" ] && [ -x "$floor_decode" ] && [ -f "$no_fsync" ] || die "the build did not make the benchmark programs"

work=$(mktemp -d "$parent/tembrola-bench.XXXXXX")
xfs_mount=""
cleanup() {
  if [ -n "$xfs_mount" ]; then umount "$xfs_mount" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fs_type=$(df --output=fstype "$work" | tail -n 1)
case "$fs_type" in
  tmpfs | ramfs) [ "${BENCH_ALLOW_TMPFS:-0}" = 1 ] || die "$parent is in memory ($fs_type); set BENCH_DIR to a folder on a disk" ;;
esac

# ---- measuring ----------------------------------------------------------------------------

now() { echo "${EPOCHREALTIME/,/.}"; }

# children_cpu VARIABLE: the processor time (user and system) of the script's children that have
# ended, in seconds, into VARIABLE. The shell's own times, not a subshell's, whose children are others.
children_cpu() {
  times >"$work/times"
  printf -v "$1" '%s' "$(tail -n 1 "$work/times" | awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } printf "%.6f", t }')"
}

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# measure ROW PREPARE COMMAND...: runs each COMMAND (a shell function) $runs times, alternating
# between them, each after PREPARE (not timed) has put the disk back as it was. Each round starts
# with the next command, so that none always follows the same one. The median time of command i
# goes to times[ROW.i], the median processor time of the processes it ran to cpu[ROW.i].
declare -A times cpu
measure() {
  local row=$1 prepare=$2
  shift 2
  local -a commands=("$@") samples cpu_samples
  local i k r t0 t1 c0 c1
  for ((i = 0; i < $#; i++)); do samples[i]=""; cpu_samples[i]=""; done
  for ((r = 0; r < runs; r++)); do
    for ((k = 0; k < $#; k++)); do
      i=$(((r + k) % $#))
      "$prepare"
      children_cpu c0
      t0=$(now)
      "${commands[i]}" >/dev/null 2>&1 || die "${commands[i]} failed"
      t1=$(now)
      children_cpu c1
      samples[i]+="$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }') "
      cpu_samples[i]+="$(awk -v a="$c0" -v b="$c1" 'BEGIN { printf "%.6f", b - a }') "
    done
  done
  for ((i = 0; i < $#; i++)); do
    times[$row.$i]=$(median <<<"${samples[i]}")
    cpu[$row.$i]=$(median <<<"${cpu_samples[i]}")
  done
}

# peak_rss COMMAND...: the peak resident size of one run, in KiB.
peak_rss() {
  local out
  out=$(mktemp "$work/rss.XXXXXX")
  /usr/bin/time -f %M -o "$out" "$@" >/dev/null 2>&1 || die "$* failed"
  tail -n 1 "$out"
  rm -f "$out"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
seconds() { awk -v a="$1" 'BEGIN { printf "%.3f s", a }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g) ? "met" : "missed" }'; }

settle() { sync; }  # writes of one run are on the disk before the next starts

wanted() { [[ $rows == *" $1 "* ]]; }

# ---- Awave conversion ---------------------------------------------------------------------

echo "Generating the inputs in $work ($fs_type)..." >&2
if wanted awave; then
awave=$work/awave
python3 bench/make_inputs.py listing "$awave" listing "$awave_layers" "$awave_waves" "$awave_bytes"

awave_prepare() { rm -rf "$awave/listing" "$awave/copy"; settle; }
awave_floor() { mkdir "$awave/copy" && cp "$awave"/waves/*.wav "$awave/copy/"; }
awave_floor_synced() { awave_floor && sync "$awave"/copy/*.wav; }
awave_floor_shaped() { mkdir "$awave/copy" && "$floor_copy" "$awave/copy" "$awave"/waves/*.wav; }
awave_job() { "$cli" awave "$awave/listing.txt"; }
awave_job_unsynced() { LD_PRELOAD=$no_fsync "$cli" awave "$awave/listing.txt"; }

echo "Measuring the Awave conversion ($runs runs each)..." >&2
awave_prepare
awave_job >/dev/null
cmp -s "$awave/waves/L00W00.wav" "$awave/listing/BENCH LI0000.wav" && die "the conversion copied a wave unchanged"
measure awave awave_prepare awave_floor awave_job awave_job_unsynced awave_floor_synced awave_floor_shaped
awave_prepare
awave_rss=$(peak_rss "$cli" awave "$awave/listing.txt")
rm -rf "$awave"
settle

big=$work/big
python3 bench/make_inputs.py listing "$big" big 1 1 "$big_wave_bytes"
big_rss=$(peak_rss "$cli" awave "$big/big.txt")
rm -rf "$big"
settle
fi

# ---- Awave conversion of a listing that names its waves in another letter case ----------------

if wanted cases; then
cases=$work/cases
python3 bench/make_inputs.py cases "$cases" "$case_entries" "$case_layers"
case_names=$((case_layers * 99))

cases_prepare() { rm -rf "$cases/exact" "$cases/cases"; settle; }
cases_exact() { "$cli" awave "$cases/exact.txt"; }
cases_job() { "$cli" awave "$cases/cases.txt"; }

echo "Measuring the letter-case look-ups..." >&2
cases_prepare
cases_exact >/dev/null
cases_job >/dev/null
for copy in "$cases"/exact/*.wav; do
  cmp -s "$copy" "$cases/cases/$(basename "$copy")" || die "the letter-case listing made another $(basename "$copy")"
done
measure cases cases_prepare cases_exact cases_job
cases_prepare
cases_rss=$(peak_rss "$cli" awave "$cases/cases.txt")
rm -rf "$cases"
settle
fi

# ---- Awave conversion of a wave with holes after its data ------------------------------------

if wanted holes; then
holes=$work/holes
python3 bench/make_inputs.py holes "$holes" "$holes_bytes"

holes_prepare() { rm -rf "$holes/holes" "$holes/copy"; settle; }
holes_floor() { mkdir "$holes/copy" && cp "$holes/holes.wav" "$holes/copy/"; }
holes_job() { "$cli" awave "$holes/holes.txt"; }

echo "Measuring the Awave conversion of a wave with holes..." >&2
holes_prepare
holes_job >/dev/null
[ "$(stat -c %s "$holes/holes/BENCH HO0000.wav")" = $((holes_bytes + 44)) ] || die "the wave with holes did not get its sampler chunk"
measure holes holes_prepare holes_floor holes_job
holes_prepare
holes_rss=$(peak_rss "$cli" awave "$holes/holes.txt")
rm -rf "$holes"
fi

# ---- Awave conversion of a wave padded with zeros (empty chunks) -----------------------------

if wanted zeros; then
zeros=$work/zeros
python3 bench/make_inputs.py zeros "$zeros" "$zeros_bytes"

zeros_prepare() { rm -rf "$zeros/zeros" "$zeros/copy"; settle; }
zeros_floor() { mkdir "$zeros/copy" && cp "$zeros/zeros.wav" "$zeros/copy/"; }
zeros_job() { "$cli" awave "$zeros/zeros.txt"; }

echo "Measuring the walk over empty chunks..." >&2
zeros_prepare
zeros_job >/dev/null
[ "$(stat -c %s "$zeros/zeros/BENCH ZE0000.wav")" = $((zeros_bytes + 44)) ] || die "the empty-chunk wave did not get its sampler chunk"
measure zeros zeros_prepare zeros_floor zeros_job
zeros_prepare
zeros_rss=$(peak_rss "$cli" awave "$zeros/zeros.txt")
rm -rf "$zeros"
settle
fi

# ---- Awave conversion on XFS, which shares blocks between files --------------------------------
# Every wave has a sampler chunk, so that a copy may share all its blocks but those of the
# unity-note field. Needs root and a free loop device for the file system image.

xfs_skip=""
if wanted xfs; then
  if [ "$(id -u)" -ne 0 ]; then
    xfs_skip="not run: mounting the XFS image needs root"
  elif ! losetup -f >/dev/null 2>&1; then
    xfs_skip="not run: no free loop device"
  else
    command -v mkfs.xfs >/dev/null || bash scripts/setup.sh xfsprogs
    xfs=$work/xfs
    mkdir "$xfs"
    truncate -s $((2 * xfs_bytes + (1 << 30))) "$work/xfs.img"
    if mkfs.xfs -q -m reflink=1 "$work/xfs.img" && mount -o loop "$work/xfs.img" "$xfs"; then
      xfs_mount=$xfs
    else
      xfs_skip="not run: the XFS image could not be made or mounted"
    fi
  fi
fi
if [ -n "$xfs_mount" ]; then
python3 bench/make_inputs.py listing "$xfs" listing "$awave_layers" "$awave_waves" "$xfs_bytes" all

xfs_prepare() { rm -rf "$xfs/listing" "$xfs/copy"; settle; }
xfs_floor() { mkdir "$xfs/copy" && cp "$xfs"/waves/*.wav "$xfs/copy/"; }
xfs_job() { "$cli" awave "$xfs/listing.txt"; }

echo "Measuring the Awave conversion on XFS..." >&2
xfs_prepare
measure xfs xfs_prepare xfs_floor xfs_job
xfs_rss=$(peak_rss "$cli" awave "$xfs/listing.txt")
xfs_prepare
umount "$xfs"
xfs_mount=""
rm -f "$work/xfs.img"
fi

# ---- Top Model batch ----------------------------------------------------------------------

if wanted model; then
model=$work/model
mkdir -p "$model/waves" "$model/floor"
names=()
for ((i = 0; i < model_files; i++)); do names+=("$model/waves/Sound $i.wav"); done

model_prepare() { rm -rf "$model/waves" "$model/floor"; mkdir "$model/waves" "$model/floor"; settle; }
model_floor() { "$floor_writer" "$model/floor" "$model_files" 805; }
model_floor_synced() { "$floor_writer" "$model/floor" "$model_files" 805 --fsync; }
model_job() { "$cli" model "${names[@]}"; }
model_job_unsynced() { LD_PRELOAD=$no_fsync "$cli" model "${names[@]}"; }

echo "Measuring the Top Model batch..." >&2
model_prepare
model_job >/dev/null
[ "$(stat -c %s "$model/waves/Sound 0.s3p")" = 805 ] || die "a model program is not 805 bytes"
measure model model_prepare model_floor model_job model_job_unsynced model_floor_synced
model_prepare
model_rss=$(peak_rss "$cli" model "${names[@]}")
rm -rf "$model"
fi

# ---- AutomaKit ----------------------------------------------------------------------------

if wanted kit; then
kit=$work/Kit
python3 bench/make_inputs.py folder "$kit" "$kit_entries" "$kit_wavs"

kit_prepare() { rm -f "$kit/Kit.s3p"; settle; }
kit_floor() { ls -f "$kit"; }
kit_job() { "$cli" kit "$kit"; }

echo "Measuring AutomaKit..." >&2
kit_prepare
kit_job >/dev/null 2>&1
measure kit kit_prepare kit_floor kit_job
kit_prepare
kit_rss=$(peak_rss "$cli" kit "$kit")
rm -rf "$kit"
fi

# ---- SoundFont conversion ------------------------------------------------------------------

soundfont_skip=""
if wanted soundfont && [ ! -f "$soundfont_bank" ]; then
  soundfont_skip="not run: no bank at $soundfont_bank (Debian's fluid-soundfont-gm; BENCH_SOUNDFONT_BANK names another)"
elif wanted soundfont; then
sf=$work/soundfont
mkdir -p "$sf"
soundfont_prepare() { rm -rf "$sf/out" "$sf/copies" "$sf/copy.sf2"; settle; }
soundfont_floor() { cp "$soundfont_bank" "$sf/copy.sf2"; }
soundfont_job() { "$cli" soundfont "$soundfont_bank" -o "$sf/out"; }
# The same files as the conversion's, copied one by one with nothing else done: what making that
# many files of those sizes costs here.
soundfont_floor_shaped() { cp -r "$sf/reference" "$sf/copies"; }

echo "Measuring the SoundFont conversion..." >&2
"$cli" soundfont "$soundfont_bank" -o "$sf/reference-parent" >/dev/null 2>&1 || die "the SoundFont conversion failed"
mv "$sf/reference-parent/"* "$sf/reference" && rmdir "$sf/reference-parent"
soundfont_bank_bytes=$(stat -c %s "$soundfont_bank")
soundfont_written_bytes=$(du -sb --apparent-size "$sf/reference" | cut -f1)
soundfont_files=$(find "$sf/reference" -type f | wc -l)
soundfont_prepare
measure soundfont soundfont_prepare soundfont_floor soundfont_job soundfont_floor_shaped
soundfont_prepare
soundfont_rss=$(peak_rss "$cli" soundfont "$soundfont_bank" -o "$sf/out")
soundfont_prepare
# Every velocity layer, stereo pairs as two channels: the most programs and the largest waves.
soundfont_layers_rss=$(peak_rss "$cli" soundfont --all-layers --stereo "$soundfont_bank" -o "$sf/out")
soundfont_layers_programs=$(find "$sf/out" -name '*.s3p' | wc -l)
rm -rf "$sf"
fi

# ---- SoundFont conversion over its earlier output ------------------------------------------
# The same conversion again, its earlier output on the disk (synced, as a user's output of another
# day would be), against deleting that folder and converting into a new one.

over_skip=""
if wanted over && [ ! -f "$soundfont_bank" ]; then
  over_skip="not run: no bank at $soundfont_bank (Debian's fluid-soundfont-gm; BENCH_SOUNDFONT_BANK names another)"
elif wanted over; then
over=$work/over
mkdir -p "$over"
over_prepare() { settle; }  # every command leaves the folder converted
over_floor() { rm -rf "$over/out" && "$cli" soundfont "$soundfont_bank" -o "$over/out"; }
over_job() { "$cli" soundfont "$soundfont_bank" -o "$over/out"; }
over_job_unsynced() { LD_PRELOAD=$no_fsync "$cli" soundfont "$soundfont_bank" -o "$over/out"; }

echo "Measuring the SoundFont conversion over its earlier output..." >&2
"$cli" soundfont "$soundfont_bank" -o "$over/out" >/dev/null 2>&1 || die "the SoundFont conversion failed"
over_files=$(find "$over/out" -type f | wc -l)
measure over over_prepare over_floor over_job over_job_unsynced
rm -rf "$over"
settle
fi

# ---- compressed SoundFont conversion -------------------------------------------------------
# The General MIDI bank compressed by Debian's sf3convert (-S 1: the same streams every run), and a
# small bank compressed the same way, for the memory whatever the bank's size.

sf3_skip=""
if wanted sf3 && { [ ! -f "$soundfont_bank" ] || [ ! -f "$sf3_small_bank" ]; }; then
  sf3_skip="not run: no bank at $soundfont_bank or $sf3_small_bank (Debian's fluid-soundfont-gm, timgm6mb-soundfont)"
elif wanted sf3 && ! command -v sf3convert >/dev/null; then
  sf3_skip="not run: sf3convert is missing (scripts/setup.sh installs it)"
elif wanted sf3; then
sf3=$work/sf3
mkdir -p "$sf3"
echo "Compressing $(basename "$soundfont_bank") and $(basename "$sf3_small_bank") with sf3convert..." >&2
(cd "$sf3" && sf3convert -z -S 1 "$soundfont_bank" big.sf3 && sf3convert -z -S 1 "$sf3_small_bank" small.sf3) >/dev/null 2>&1 ||
  die "sf3convert failed"
sf3_prepare() { rm -rf "$sf3/out"; settle; }
sf3_floor() { "$floor_decode" "$sf3/big.sf3"; }
sf3_job() { "$cli" soundfont "$sf3/big.sf3" -o "$sf3/out"; }
echo "Measuring the compressed SoundFont conversion..." >&2
"$cli" soundfont "$sf3/big.sf3" -o "$sf3/out" >/dev/null 2>&1 || die "the compressed SoundFont conversion failed"
sf3_bank_bytes=$(stat -c %s "$sf3/big.sf3")
sf3_written_bytes=$(du -sb --apparent-size "$sf3/out" | cut -f1)
sf3_files=$(find "$sf3/out" -type f | wc -l)
sf3_small_bytes=$(stat -c %s "$sf3/small.sf3")
sf3_prepare
measure sf3 sf3_prepare sf3_floor sf3_job
sf3_prepare
sf3_rss=$(peak_rss "$cli" soundfont "$sf3/big.sf3" -o "$sf3/out")
sf3_prepare
sf3_small_rss=$(peak_rss "$cli" soundfont "$sf3/small.sf3" -o "$sf3/out")
rm -rf "$sf3"
fi

# ---- kits of sounds to decode (--convert-sounds) -------------------------------------------
# FLAC sounds of 24-bit stereo noise, decoded into 16-bit waves, against libsndfile's own
# sndfile-convert making the same waves one by one; and 16-bit waves copied into the converted
# folder (one FLAC sound makes the kit a converted one), against `cp`.

if wanted flac || wanted wavs; then
  command -v sndfile-convert >/dev/null && command -v sox >/dev/null && command -v flac >/dev/null ||
    die "sndfile-convert, sox and flac are needed: bash scripts/setup.sh installs them"
  sounds=$work/sounds
  mkdir -p "$sounds"
  sox -n -r 44100 -b 24 -c 2 "$sounds/noise.wav" synth "$sound_seconds" whitenoise vol 0.5
  sox -n -r 44100 -b 16 -c 2 "$sounds/noise16.wav" synth "$sound_seconds" whitenoise vol 0.5
  flac -s -f -o "$sounds/noise.flac" "$sounds/noise.wav"
fi

if wanted flac; then
  flacs=$sounds/Flacs
  mkdir -p "$flacs"
  for ((i = 0; i < sound_files; i++)); do cp "$sounds/noise.flac" "$flacs/Sound $i.flac"; done
  flac_prepare() { rm -rf "$flacs/Flacs-converted" "$sounds/floor"; settle; }
  flac_floor() {
    mkdir "$sounds/floor"
    for sound in "$flacs"/*.flac; do sndfile-convert -pcm16 "$sound" "$sounds/floor/$(basename "$sound" .flac).wav" || return 1; done
  }
  flac_job() { "$cli" kit --convert-sounds "$flacs"; }

  echo "Measuring a kit of FLAC sounds..." >&2
  flac_prepare
  flac_job >/dev/null
  flac_floor
  data_bytes=$((sound_seconds * 44100 * 4))
  # sndfile-convert drops the bits below 16 where the kit rounds them: one step apart at most.
  python3 - "$flacs/Flacs-converted/SOUND 0.wav" "$sounds/floor/Sound 0.wav" "$data_bytes" <<'PY' ||
import array, sys
count = int(sys.argv[3])
job, floor = (array.array("h", open(path, "rb").read()[-count:]) for path in sys.argv[1:3])
sys.exit(0 if len(job) == len(floor) == count // 2 and max(abs(a - b) for a, b in zip(job, floor)) <= 1 else 1)
PY
    die "the kit's decoded wave holds other samples than sndfile-convert's"
  measure flac flac_prepare flac_floor flac_job
  flac_prepare
  flac_rss=$(peak_rss "$cli" kit --convert-sounds "$flacs")
  rm -rf "$flacs"
  settle
fi

if wanted wavs; then
  wavs=$sounds/Wavs
  mkdir -p "$wavs"
  for ((i = 0; i < sound_files - 1; i++)); do cp "$sounds/noise16.wav" "$wavs/Sound $i.wav"; done
  cp "$sounds/noise.flac" "$wavs/Sound $((sound_files - 1)).flac"
  wavs_prepare() { rm -rf "$wavs/Wavs-converted" "$sounds/copy"; settle; }
  wavs_floor() {
    mkdir "$sounds/copy" && cp "$wavs"/*.wav "$sounds/copy/" &&
      sndfile-convert -pcm16 "$wavs/Sound $((sound_files - 1)).flac" "$sounds/copy/Sound $((sound_files - 1)).wav"
  }
  wavs_job() { "$cli" kit --convert-sounds "$wavs"; }

  echo "Measuring a converted kit of 16-bit waves..." >&2
  wavs_prepare
  wavs_job >/dev/null
  cmp -s "$wavs/Sound 0.wav" "$wavs/Wavs-converted/SOUND 0.wav" || die "a 16-bit wave was not copied as it is"
  measure wavs wavs_prepare wavs_floor wavs_job
  wavs_prepare
  wavs_rss=$(peak_rss "$cli" kit --convert-sounds "$wavs")
  rm -rf "$wavs"
  settle
fi

# ---- preview of a kit ---------------------------------------------------------------------

if wanted render; then
drums=$work/Drums
# 61 stereo waves of 0.25 s, each played from its key against its unity note 60: every one resampled.
python3 bench/make_inputs.py drums "$drums" 61 44100
"$cli" kit "$drums" >/dev/null 2>&1 || die "the kit of the render row was not made"
render_prepare() { rm -f "$drums/preview.wav"; settle; }
render_floor() { "$floor_resample" "$drums"/*.wav; }
render_job() { "$cli" render "$drums/Drums.s3p" -o "$drums/preview.wav"; }

echo "Measuring the preview..." >&2
measure render render_prepare render_floor render_job
render_prepare
render_rss=$(peak_rss "$cli" render "$drums/Drums.s3p" -o "$drums/preview.wav")
rm -rf "$drums"
fi

# ---- start of the batch tool --------------------------------------------------------------

if wanted start; then
start_floor() { for ((n = 0; n < start_loops; n++)); do /bin/true; done; }
start_job() { for ((n = 0; n < start_loops; n++)); do "$cli" --version; done; }
nothing() { :; }

echo "Measuring the start..." >&2
measure start nothing start_floor start_job
start_rss=$(peak_rss "$cli" --version)
fi

# ---- the table ----------------------------------------------------------------------------

row() {  # job, input, floor, goal, job time, floor time, ratio, peak RSS, verdict
  printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$@"
}

gib() { awk -v b="$1" 'BEGIN { printf (b >= 1073741824) ? "%.0f GiB" : "%.0f MiB", (b >= 1073741824) ? b / 1073741824 : b / 1048576 }'; }

# timed_row ROW GOAL JOB INPUT FLOOR RSS: command 1 of ROW against command 0 (its floor). Where a
# row also ran without syncs (command 2), a miss that the syncs alone cause says so; where it also
# ran a floor that makes the same output (command 4), a miss that the syncs and the output's shape
# explain says so.
timed_row() {
  local key=$1 goal=$2 ratio_value verdict_text unsynced shaped
  ratio_value=$(ratio "${times[$key.1]}" "${times[$key.0]}")
  verdict_text=$(verdict "$ratio_value" "$goal")
  if [ "$verdict_text" = missed ] && [ -n "${times[$key.2]:-}" ]; then
    unsynced=$(ratio "${times[$key.2]}" "${times[$key.0]}")
    if [ "$(verdict "$unsynced" "$goal")" = met ]; then
      verdict_text="missed only through the syncs ($unsynced x without them)"
    elif [ -n "${times[$key.4]:-}" ]; then
      shaped=$(ratio "${times[$key.2]}" "${times[$key.4]}")
      [ "$(verdict "$shaped" "$goal")" = met ] &&
        verdict_text="missed through the syncs and the shape of the copies (without syncs $shaped x the same copies made with nothing else done)"
    fi
  fi
  row "$3" "$4" "$5" "<= $goal x" "$(seconds "${times[$key.1]}")" "$(seconds "${times[$key.0]}")" "$ratio_value x" "$6" "$verdict_text"
}

echo
echo "$(date -u +%Y-%m-%d), $(nproc) cores, ${fs_type}, $(uname -sr); median of $runs alternating runs"
echo
echo "| job | input | floor | goal | job | floor | ratio | peak RSS | |"
echo "|---|---|---|---|---|---|---|---|---|"
if wanted awave; then
  timed_row awave 1.10 "Awave conversion" "$awave_layers x $awave_waves waves, $(gib "$awave_bytes"), half with a sampler chunk" \
    "\`cp\` into a new folder" "$(mib "$awave_rss")"
  peak_mib=$(awk -v a="$awave_rss" -v b="$big_rss" 'BEGIN { print (a > b ? a : b) / 1024 }')
  row "Awave conversion memory" "the same; one $(gib "$big_wave_bytes") wave" "-" "<= 16 MiB" "-" "-" "-" "$(mib "$awave_rss"); $(mib "$big_rss")" \
    "$(verdict "$peak_mib" 16)"
fi
if wanted cases; then
  timed_row cases 2 "Awave, names in another letter case" "$case_names names in upper case, a folder of $case_entries entries" \
    "the same listing with exact names" "$(mib "$cases_rss")"
fi
if wanted zeros; then
  timed_row zeros 2 "Awave, empty chunks" "one $(gib "$zeros_bytes") wave: 64 KiB of data, then zeros inside its RIFF size" \
    "\`cp\` of the wave" "$(mib "$zeros_rss")"
fi
if wanted holes; then
  timed_row holes 2 "Awave, holes" "one $(gib "$holes_bytes") wave: a 16-byte data chunk, then holes inside its RIFF size" \
    "\`cp\` of the wave (keeps the holes)" "$(mib "$holes_rss")"
fi
if [ -n "$xfs_skip" ]; then
  row "Awave conversion on XFS" "$awave_layers x $awave_waves waves, $(gib "$xfs_bytes"), all with a sampler chunk" "\`cp\` there (shares blocks)" "-" \
    "-" "-" "-" "-" "$xfs_skip"
elif wanted xfs; then
  timed_row xfs 1.2 "Awave conversion on XFS" "$awave_layers x $awave_waves waves, $(gib "$xfs_bytes"), all with a sampler chunk" \
    "\`cp\` there (shares blocks)" "$(mib "$xfs_rss")"
fi
if wanted model; then
  timed_row model 1.2 "Top Model batch" "$model_files wave names" "minimal temp-write + rename writer" "$(mib "$model_rss")"
fi
if wanted kit; then
  timed_row kit 2 "AutomaKit" "$kit_entries entries, $kit_wavs \".wav\"" "\`ls -f\`" "$(mib "$kit_rss")"
fi
if [ -n "$soundfont_skip" ]; then
  row "SoundFont conversion" "\`$(basename "$soundfont_bank")\`" "\`cp\` of the bank" "-" "-" "-" "-" "-" "$soundfont_skip"
elif wanted soundfont; then
  timed_row soundfont 1.5 "SoundFont conversion" \
    "\`$(basename "$soundfont_bank")\`, $(gib "$soundfont_bank_bytes"); writes $soundfont_files files, $(gib "$soundfont_written_bytes")" \
    "\`cp\` of the bank" "$(mib "$soundfont_rss")"
  row "SoundFont conversion memory" "the same" "-" "<= 32 MiB" "-" "-" "-" "$(mib "$soundfont_rss")" \
    "$(verdict "$(awk -v k="$soundfont_rss" 'BEGIN { print k / 1024 }')" 32)"
  row "SoundFont conversion memory, every layer" "the same, \`--all-layers --stereo\`: $soundfont_layers_programs programs" "-" "<= 32 MiB" "-" "-" "-" \
    "$(mib "$soundfont_layers_rss")" "$(verdict "$(awk -v k="$soundfont_layers_rss" 'BEGIN { print k / 1024 }')" 32)"
fi
if [ -n "$over_skip" ]; then
  row "SoundFont conversion over its earlier output" "\`$(basename "$soundfont_bank")\`" "deleting the folder, then converting" "-" "-" "-" "-" "-" "$over_skip"
elif wanted over; then
  over_wall=$(ratio "${times[over.1]}" "${times[over.0]}")
  over_cpu=$(ratio "${cpu[over.1]}" "${cpu[over.0]}")
  over_verdict=missed
  [ "$(verdict "$over_wall" 1.3)" = met ] && [ "$(verdict "$over_cpu" 1.5)" = met ] && over_verdict=met
  row "SoundFont conversion over its earlier output" "\`$(basename "$soundfont_bank")\` over the $over_files files of its earlier output, synced" \
    "deleting the folder, then converting into a new one" "<= 1.3 x wall, <= 1.5 x cpu" \
    "$(seconds "${times[over.1]}"), cpu $(seconds "${cpu[over.1]}")" "$(seconds "${times[over.0]}"), cpu $(seconds "${cpu[over.0]}")" \
    "$over_wall x wall, $over_cpu x cpu" "-" "$over_verdict"
fi
if [ -n "$sf3_skip" ]; then
  row "Compressed SoundFont conversion" "\`$(basename "$soundfont_bank" .sf2).sf3\`" "one-thread decode of its streams" "-" "-" "-" "-" "-" "$sf3_skip"
elif wanted sf3; then
  timed_row sf3 1.3 "Compressed SoundFont conversion" \
    "\`$(basename "$soundfont_bank" .sf2).sf3\` (sf3convert -z -S 1), $(gib "$sf3_bank_bytes"); writes $sf3_files files, $(gib "$sf3_written_bytes")" \
    "bench_floor_decode: libsndfile's decode of every stream to 16 bits on one thread" "$(mib "$sf3_rss")"
  sf3_peak=$(awk -v a="$sf3_rss" -v b="$sf3_small_rss" 'BEGIN { print (a > b ? a : b) / 1024 }')
  row "Compressed SoundFont conversion memory" "the same; \`$(basename "$sf3_small_bank" .sf2).sf3\`, $(gib "$sf3_small_bytes")" "-" "<= 32 MiB" "-" "-" "-" \
    "$(mib "$sf3_rss"); $(mib "$sf3_small_rss")" "$(verdict "$sf3_peak" 32)"
fi
if wanted flac; then
  timed_row flac 1.3 "Kit of FLAC sounds" "$sound_files FLAC sounds, ${sound_seconds} s of 24-bit stereo each" \
    "\`sndfile-convert -pcm16\` of each into a folder" "$(mib "$flac_rss")"
fi
if wanted wavs; then
  timed_row wavs 1.10 "Converted kit of 16-bit waves" "$((sound_files - 1)) 16-bit stereo waves of ${sound_seconds} s, one FLAC sound" \
    "\`cp\` of the waves into a new folder, \`sndfile-convert\` of the FLAC sound" "$(mib "$wavs_rss")"
fi
if wanted render; then
  timed_row render 1.5 "Preview of a kit" "the default phrase of a 61-key kit of 0.25 s stereo waves, each resampled" \
    "libsamplerate alone converting the same frames" "$(mib "$render_rss")"
fi
if wanted start; then
  timed_row start 3 "batch tool start" "\`--version\`, $start_loops launches" "\`/bin/true\`" "$(mib "$start_rss")"
fi

if wanted awave || wanted model; then
  echo
  echo "Where the time goes (measured in the same alternation): the sync before each rename, which"
  echo "the floors do not do, and for the Awave copies the inserted sampler chunk, which moves the"
  echo "data of half the waves 44 bytes from where it lies in the original."
  echo
  echo "| job | syncs off vs floor | as shipped vs a floor that syncs too | syncs off vs the same copies made with nothing else done |"
  echo "|---|---|---|---|"
  if wanted awave; then
    printf '| %s | %s | %s | %s |\n' "Awave conversion" "$(ratio "${times[awave.2]}" "${times[awave.0]}") x ($(seconds "${times[awave.2]}"))" \
      "$(ratio "${times[awave.1]}" "${times[awave.3]}") x (\`cp\`, then \`sync\` of each copy: $(seconds "${times[awave.3]}"))" \
      "$(ratio "${times[awave.2]}" "${times[awave.4]}") x (bench_floor_copy: $(seconds "${times[awave.4]}"))"
  fi
  if wanted model; then
    printf '| %s | %s | %s | %s |\n' "Top Model batch" "$(ratio "${times[model.2]}" "${times[model.0]}") x ($(seconds "${times[model.2]}"))" \
      "$(ratio "${times[model.1]}" "${times[model.3]}") x (the writer with fsync: $(seconds "${times[model.3]}"))" "-"
  fi
  echo
  echo "Syncs off: fsync and fdatasync preloaded as no-ops (bench_no_fsync), for this measurement only."
fi

if wanted soundfont && [ -z "$soundfont_skip" ]; then
  echo
  echo "The SoundFont conversion against the same $soundfont_files files copied one by one (\`cp -r\` of its output):" \
    "$(ratio "${times[soundfont.1]}" "${times[soundfont.2]}") x ($(seconds "${times[soundfont.2]}"))."
fi

if wanted over && [ -z "$over_skip" ]; then
  echo
  echo "The SoundFont conversion over its earlier output with syncs off (bench_no_fsync): $(seconds "${times[over.2]}"), cpu" \
    "$(seconds "${cpu[over.2]}") ($(ratio "${times[over.2]}" "${times[over.0]}") x wall, $(ratio "${cpu[over.2]}" "${cpu[over.0]}") x cpu of the floor)."
fi

echo
echo "Hot functions in memory (Google Benchmark):"
echo
"$root/$build/bench/tembrola_microbench" --benchmark_min_time=0.2 2>/dev/null | grep '^BM_'
