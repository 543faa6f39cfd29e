#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kvotarium-launcher, the desktop entry's command, against a stand-in for the program that
# records the folder it was started in: the documents folder's Kvotarium, created when missing;
# the home folder's when there is no documents folder; folder names with odd characters; and a
# clear refusal, without starting the program, when the folder cannot be used.
# Usage: check_launcher.sh <kvotarium-launcher>
set -euo pipefail
launcher=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

# bin/: the launcher next to a stand-in kvotarium; tools/: a stand-in xdg-user-dir and zenity.
mkdir -p "$work/bin" "$work/tools"
cp "$launcher" "$work/bin/kvotarium-launcher"
cat >"$work/bin/kvotarium" <<'STUB'
#!/bin/sh
printf '%s' "$#" >"$KV_RECORD.args"
pwd >"$KV_RECORD"
STUB
cat >"$work/tools/xdg-user-dir" <<'STUB'
#!/bin/sh
[ "$1" = DOCUMENTS ] || exit 1
[ -n "${KV_DOCUMENTS+set}" ] || exit 1
printf '%s\n' "$KV_DOCUMENTS"
STUB
cat >"$work/tools/zenity" <<'STUB'
#!/bin/sh
printf '%s\n' "$@" >"$KV_DIALOG"
STUB
chmod +x "$work/bin/"* "$work/tools/"*

# launch <home> [documents]: runs the launcher as the menu does (from /, by its full path);
# sets $status, $record (the stand-in's folder, or empty), $dialog and $stderr.
launch() {
    local home=$1
    rm -f "$work/record" "$work/record.args" "$work/dialog"
    status=0
    (
        cd /
        export HOME=$home KV_RECORD=$work/record KV_DIALOG=$work/dialog
        export PATH="$work/tools:/usr/bin:/bin"
        if [ $# -ge 2 ]; then export KV_DOCUMENTS=$2; else unset KV_DOCUMENTS; fi
        "$work/bin/kvotarium-launcher"
    ) 2>"$work/stderr" || status=$?
    record=$(cat "$work/record" 2>/dev/null || true)
    dialog=$(cat "$work/dialog" 2>/dev/null || true)
    stderr=$(cat "$work/stderr")
}

expect_started_in() {
    [ "$status" -eq 0 ] || fail "$1: exit status $status: $stderr"
    [ "$record" = "$2" ] || fail "$1: started in '$record', expected '$2'"
    [ "$(cat "$work/record.args")" = 0 ] || fail "$1: the program was given arguments"
    [ -z "$stderr" ] || fail "$1: said something: $stderr"
}

expect_refused() {
    [ "$status" -ne 0 ] || fail "$1: exit status 0"
    [ -z "$record" ] || fail "$1: the program was started (in $record)"
    grep -qF -- "$2" <<<"$stderr" || fail "$1: stderr lacks '$2': $stderr"
    grep -qF -- "$2" <<<"$dialog" || fail "$1: the dialog lacks '$2': $dialog"
}

home=$work/home
mkdir -p "$home/Dokumenter"

# The documents folder exists; Kvotarium is created in it.
launch "$home" "$home/Dokumenter"
expect_started_in "documents folder" "$home/Dokumenter/Kvotarium"
[ -d "$home/Dokumenter/Kvotarium" ] || fail "the folder was not created"

# Once made, the folder and the lists in it are used as they are.
printf '7\r\n' >"$home/Dokumenter/Kvotarium/mengde.txt"
launch "$home" "$home/Dokumenter"
expect_started_in "existing folder" "$home/Dokumenter/Kvotarium"
[ "$(cat "$home/Dokumenter/Kvotarium/mengde.txt")" = $'7\r' ] || fail "a list was changed"

# No documents folder configured, or xdg-user-dir says the home folder, or a relative path.
launch "$home"
expect_started_in "no documents folder" "$home/Kvotarium"
launch "$home" "$home/"
expect_started_in "documents folder is the home folder" "$home/Kvotarium"
launch "$home" "Dokumenter"
expect_started_in "relative documents folder" "$home/Kvotarium"

# A documents folder that does not exist yet is created along with Kvotarium.
launch "$home" "$home/Nye dokumenter"
expect_started_in "missing documents folder" "$home/Nye dokumenter/Kvotarium"

# Odd characters in the names: spaces, quotes, $, backquotes, a leading dash, a newline inside,
# non-ASCII.
odd_home="$work/-h ome \"'\$(false)\`"
mkdir -p "$odd_home"
odd_docs="$odd_home/Mine  dokumenter"$'\n'"ærlig * ?"
launch "$odd_home" "$odd_docs"
expect_started_in "odd characters" "$odd_docs/Kvotarium"

# A file in the folder's place: a clear message, in a dialog too, and the program not started.
printf 'mine notater\n' >"$home/Dokumenter/Kvotarium.tmp"
mv "$home/Dokumenter/Kvotarium" "$home/Dokumenter/Kvotarium.dir"
mv "$home/Dokumenter/Kvotarium.tmp" "$home/Dokumenter/Kvotarium"
launch "$home" "$home/Dokumenter"
expect_refused "file in the folder's place" "\"$home/Dokumenter/Kvotarium\""
grep -qF "a file of that name is in the way" <<<"$stderr" || fail "the reason is not given: $stderr"
[ "$(cat "$home/Dokumenter/Kvotarium")" = "mine notater" ] || fail "the file was changed"

# A link to nothing in the folder's place.
mkdir -p "$home/dangling"
ln -s "$work/nowhere" "$home/dangling/Kvotarium"
launch "$home" "$home/dangling"
expect_refused "dangling link in the folder's place" "link to something that does not exist"

# A folder that cannot be created (no rights in the documents folder). Root may write anyway.
if [ "$(id -u)" -ne 0 ]; then
    mkdir -p "$home/locked"
    chmod a-w "$home/locked"
    launch "$home" "$home/locked"
    expect_refused "read-only documents folder" "Permission denied"
else
    printf 'note: running as root; the read-only documents folder case is skipped\n' >&2
fi

# No HOME at all.
rm -f "$work/record"
status=0
(cd / && env -i PATH="$work/tools:/usr/bin:/bin" KV_RECORD="$work/record" \
    KV_DIALOG="$work/dialog" "$work/bin/kvotarium-launcher") 2>"$work/stderr" || status=$?
[ "$status" -ne 0 ] && [ ! -e "$work/record" ] || fail "no HOME: not refused"
grep -qF "HOME is not set" "$work/stderr" || fail "no HOME: $(cat "$work/stderr")"

echo "launcher ok"
