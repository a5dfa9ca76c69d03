#!/usr/bin/env bash
# Installs, only when missing, every Debian package that the build, the tests and the demo need,
# and any further packages named as arguments.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  libwxgtk3.2-dev wx-common librsvg2-common libgtk-3-dev
  librsvg2-bin libxml2-utils w3c-sgml-lib
  dpkg-dev file man-db lintian
  libsndfile1-dev sndfile-programs libinstpatch-dev flac sox vorbis-tools
  fluid-soundfont-gm fluid-soundfont-gs timgm6mb-soundfont sf3convert fluidsynth python3-numpy
  libsamplerate0-dev portaudio19-dev
  libpugixml-dev hydrogen-drumkits
  xvfb xauth xdotool strace openbox
  clang-14 libclang-rt-14-dev
  "$@"
)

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
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
