#!/usr/bin/env bash
# The Debian package of a build: cpack makes it, lintian finds no error in it, apt would accept it,
# it unpacks into a scratch root whose batch tool runs, and its manual pages read cleanly with man
# and name every option the tool takes.
#
#   deb_package_test.sh BUILD_FOLDER VERSION DEBIAN_BUILD_FLAGS   (the last ON or OFF: built with
#   Debian's build flags)
set -euo pipefail
build=$1 version=$2 debian_flags=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tembrola-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; fail "cpack -G DEB"; exit 1; }
deb="$scratch/out/tembrola_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$scratch/out"; fail "no $deb"; exit 1; }

# What it holds: both programs, the menu entry and icons, the manual pages, the README, the
# copyright file and the changelog.
[ "$(dpkg-deb -f "$deb" Package)" = tembrola ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libwxgtk3.2-1 libsamplerate0 libportaudio2; do  # read from the programs by dpkg-shlibdeps
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/tembrola ./usr/bin/tembrola-cli ./usr/share/applications/tembrola.desktop \
            ./usr/share/icons/hicolor/scalable/apps/tembrola.svg ./usr/share/icons/hicolor/32x32/apps/tembrola.xpm \
            ./usr/share/man/man1/tembrola.1.gz ./usr/share/man/man1/tembrola-cli.1.gz ./usr/share/doc/tembrola/README.md \
            ./usr/share/doc/tembrola/copyright ./usr/share/doc/tembrola/changelog.gz; do
    grep -qx -- "$file" <<<"$contents" || fail "the package lacks $file"
done

# lintian, informational tags included, reports no error. A build with Debian's flags also leaves
# no program without hardening and none with a section that Debian's stripping removes. Its
# other findings are shown.
report=$(lintian --display-info --fail-on none "$deb" 2>"$scratch/lintian.log") || { cat "$scratch/lintian.log"; fail "lintian $(basename "$deb")"; }
grep -q '^E: ' <<<"$report" && fail "lintian reports errors:"$'\n'"$(grep '^E: ' <<<"$report")"
if [ "$debian_flags" = ON ]; then
    built=$(grep -E ': (hardening-[a-z-]+|binary-has-unneeded-section) ' <<<"$report") && fail "lintian on the programs:"$'\n'"$built"
fi
[ -z "$report" ] || { echo "lintian:"; echo "$report"; }

# apt would install it: its dependencies are known to apt.
if ! apt-get install --simulate "$deb" >"$scratch/apt.log" 2>&1 || ! grep -q '^Inst tembrola ' "$scratch/apt.log"; then
    cat "$scratch/apt.log"
    fail "apt-get install --simulate"
fi

# Unpacked into a scratch root, its batch tool runs.
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
as_user=()
[ "$(id -u)" -eq 0 ] || as_user=(--force-not-root)
dpkg --root="$root" --force-depends "${as_user[@]}" --log=/dev/null -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg -i"; }
shown=$("$root/usr/bin/tembrola-cli" --version 2>&1) || fail "tembrola-cli --version failed: $shown"
[ "$shown" = "tembrola-cli $version" ] || fail "tembrola-cli --version printed '$shown'"

# The copyright file is in Debian's machine-readable format, and the changelog's latest entry is
# this version.
dpkg-deb -x "$deb" "$scratch/files"
head -n 1 "$scratch/files/usr/share/doc/tembrola/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "the copyright file is not in Debian's machine-readable format"
zcat "$scratch/files/usr/share/doc/tembrola/changelog.gz" >"$scratch/changelog"
logged=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version 2>&1) || fail "dpkg-parsechangelog: $logged"
[ "$logged" = "$version" ] || fail "the changelog's latest version is '$logged', not $version"

# The manual pages read without a warning, from man and from groff with every warning on, each
# with its name, synopsis and examples. They are taken from the package itself (a system may keep
# dpkg from unpacking manual pages), with wide lines, so that no option is broken at a line's end.
read_page() { MANWIDTH=1000 man --warnings -l "$scratch/files/usr/share/man/man1/$1.1.gz" 2>"$scratch/$1.warnings" | sed 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g'; }
for page in tembrola tembrola-cli; do
    text=$(read_page "$page")
    [ ! -s "$scratch/$page.warnings" ] || fail "man -l $page: $(cat "$scratch/$page.warnings")"
    groffed=$(zcat "$scratch/files/usr/share/man/man1/$page.1.gz" | groff -man -ww -z 2>&1) || fail "groff $page: $groffed"
    [ -z "$groffed" ] || fail "groff -ww $page: $groffed"
    for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES "SEE ALSO"; do
        grep -q "^$heading" <<<"$text" || fail "$page(1) has no $heading"
    done
    grep -q "^ *$page - " <<<"$text" || fail "$page(1) does not name itself"
done

# tembrola(1) describes the question the desktop program asks when sounds of a kit share names.
grep -q '^SHARED SAMPLE NAMES' <<<"$(read_page tembrola)" || fail "tembrola(1) has no SHARED SAMPLE NAMES"

# tembrola-cli(1) describes every command, and every option of each in the command's own entry;
# its examples run every command.
page=$(read_page tembrola-cli)
examples=$(sed -n '/^EXAMPLES/,/^SEE ALSO/p' <<<"$page")
commands=$("$root/usr/bin/tembrola-cli" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF {print $1}')
[ -n "$commands" ] || fail "no commands in tembrola-cli --help"
for command in $commands; do
    # The entry: from the command's tag in COMMANDS to the next tag at that indent or heading.
    entry=$(awk -v tag="$command" '/^COMMANDS/ {inside = 1; next} inside && /^[^ ]/ {exit}
        inside && /^       [^ ]/ {current = ($1 == tag)} inside && current' <<<"$page")
    [ -n "$entry" ] || fail "tembrola-cli(1) does not describe $command"
    grep -q -- "\$ tembrola-cli $command " <<<"$examples" || fail "tembrola-cli(1) has no example of $command"
    for option in $("$root/usr/bin/tembrola-cli" "$command" --help | grep -oE '(^|[ ,])--?[a-z][a-z0-9-]*' | tr -d ' ,' | sort -u); do
        case "$option" in -h | --help) continue ;; esac
        grep -qE -- "(^|[ ,])$option([ ,]|$)" <<<"$entry" || fail "tembrola-cli(1) does not name $option under $command"
    done
done

echo "deb package: $failures failure(s)"
[ "$failures" -eq 0 ]
