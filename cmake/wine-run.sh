#!/bin/sh
# Runs a Windows program under Wine: wine-run.sh FOLDER [PROGRAM.exe ARGUMENTS...]
# FOLDER holds the Wine prefix and a home of its own, made on first use; the user's ~/.wine and
# home stay untouched. Without a program, only makes the prefix.
set -eu

folder=$1
shift

if [ -x /usr/lib/wine/wine64 ]; then
    wine=/usr/lib/wine/wine64  # Debian's 64-bit loader; /usr/bin/wine would look for wine32 first
else
    wine=$(command -v wine64 || command -v wine) || { echo "wine-run.sh: Wine is not installed" >&2; exit 127; }
fi

export WINEPREFIX="$folder/prefix"
export HOME="$folder/home"
# Windows show on DISPLAY, the one display of the run (scripts/windows-test.sh starts it before
# the Wine server, whose desktop lives on it); without one, programs run without windows.
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME WAYLAND_DISPLAY
export WINEDEBUG=-all
# Wine stores names in the locale's character set: UTF-8 whatever the caller's locale, or names
# outside ASCII cannot be made.
export LC_ALL=C.UTF-8
# No Mono or Gecko installers, no menu entries or file associations written.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Wine runs without address randomisation (setarch -R): it maps its shared user data at a fixed
# address, and now and then (about one start in 3,000 here) a mapping placed at random is already
# there, so the program ends before it starts ("failed to map the shared user data: c0000018").
machine=$(uname -m)

# Wine's sound driver plays through ALSA: its default is the null device in Wine's home, so that a
# program playing sound finds one device whatever the machine has, and sounds nowhere.
mkdir -p "$HOME"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc.$$"
mv -f "$HOME/.asoundrc.$$" "$HOME/.asoundrc"

if [ ! -e "$folder/ready" ]; then
    # Test programs start in parallel: only one of them makes the prefix.
    (
        flock 9
        if [ ! -e "$folder/ready" ]; then
            setarch "$machine" -R "$wine" wineboot --init >/dev/null 2>&1
            touch "$folder/ready"
        fi
    ) 9>"$folder/lock"
fi

[ $# -eq 0 ] && exit 0
exec setarch "$machine" -R "$wine" "$@"
