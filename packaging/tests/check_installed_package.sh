#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user meets it, in a throw-away Debian 12 root made with debootstrap:
#
#   1. `apt install ./kvotarium_*.deb` (recommended packages included, as apt does by default);
#   2. the desktop's application menu (the freedesktop menu of gnome-menus, read with pyxdg)
#      lists Kvotarium under Education, with its icon found in the hicolor theme, its
#      Norwegian name and comment, and the keywords "regning", "forholdstall" and "kvotient";
#   3. the menu's command, run as a user, starts the program in ~/Kvotarium (no documents
#      folder configured), which gets the four lists; it ends in order on SIGTERM;
#   4. `apt remove kvotarium` leaves none of the package's files, and after
#      `apt autoremove --purge` (which takes away what it pulled in, configuration included)
#      the root holds exactly the files it held before the installation.
#
# It downloads a minimal Debian 12 and Qt 6 (a few hundred MB) and takes several minutes, so CI
# runs the cheaper check_deb.sh (a scratch dpkg root) instead; run this one by hand, as root:
#
#   sudo bash packaging/tests/check_installed_package.sh build/release/kvotarium_1.0.0_amd64.deb
#
# KV_DEBIAN_MIRROR picks the mirror (default http://deb.debian.org/debian); KV_KEEP_ROOT=1 keeps
# the root for a look afterwards.
set -euo pipefail
deb=$(realpath "$1")
mirror=${KV_DEBIAN_MIRROR:-http://deb.debian.org/debian}
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }
say() { printf '== %s\n' "$*" >&2; }
[ "$(id -u)" -eq 0 ] || fail "debootstrap and chroot need root"
command -v debootstrap >/dev/null || fail "debootstrap is not installed (apt-get install debootstrap)"

work=$(mktemp -d /var/tmp/kv-installed.XXXXXX)
root=$work/root
cleanup() {
    mountpoint -q "$root/proc" && umount "$root/proc"
    if [ "${KV_KEEP_ROOT:-0}" = 1 ]; then say "root kept in $root"; else rm -rf "$work"; fi
}
trap cleanup EXIT
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"; }

say "debootstrap bookworm (minbase) from $mirror"
start=$(date +%s)
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log" >&2; fail "debootstrap"; }
mount -t proc proc "$root/proc"
# What every desktop brings along: a menu definition, the hicolor theme, the desktop database,
# the shared MIME database and xdg-user-dirs (GLib recommends both: apt would keep them after
# an autoremove, as they are, rightly, on any desktop), systemd with the user's D-Bus session;
# and a reader of the menu for this test.
in_root apt-get install -y -q --no-install-recommends gnome-menus hicolor-icon-theme \
    desktop-file-utils shared-mime-info xdg-user-dirs systemd dbus-user-session python3-xdg \
    locales >"$work/apt-desktop.log" 2>&1 ||
    { tail -n 30 "$work/apt-desktop.log" >&2; fail "installing the desktop bits"; }
echo "nb_NO.UTF-8 UTF-8" >>"$root/etc/locale.gen"
in_root locale-gen >/dev/null
in_root apt-get clean
# The user who runs the program later (useradd leaves backups of its files in /etc).
in_root useradd --create-home --shell /bin/sh kari

# Every path in the root but the ones that change as a matter of course (apt's and dpkg's own
# state, logs, caches the triggers rebuild and the kernel's).
snapshot() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./var/lib/apt \
        -o -path ./var/cache -o -path ./var/log -o -path ./var/lib/dpkg -o -path ./root \
        -o -path ./home \) -prune -o -print | sort)
}
snapshot >"$work/before.txt"

say "apt install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
(chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive sh -c "cd /tmp && apt-get install -y -q ./$(basename "$deb")") \
    >"$work/apt-install.log" 2>&1 || { tail -n 30 "$work/apt-install.log" >&2; fail "apt install"; }
grep -E '^(Setting up (kvotarium|fonts-wine|qt6-wayland|xdg-user-dirs)|Processing triggers)' \
    "$work/apt-install.log" | sed 's/^/   /' >&2 || true

say "the application menu"
cat >"$root/tmp/menu.py" <<'EOF'
import os
import sys

import xdg.IconTheme
import xdg.Locale
import xdg.Menu

xdg.Locale.update("nb_NO.UTF-8")
os.environ["XDG_MENU_PREFIX"] = "gnome-"
menu = xdg.Menu.parse()


def walk(submenu, path):
    for entry in submenu.getEntries():
        if isinstance(entry, xdg.Menu.Menu):
            yield from walk(entry, path + [(entry.Name, entry.getName())])
        elif isinstance(entry, xdg.Menu.MenuEntry):
            yield path, entry


found = [(path, entry) for path, entry in walk(menu, [])
         if entry.DesktopFileID == "org.example.Kvotarium.desktop"]
if not found:
    sys.exit("not in the menu")
path, entry = found[0]
desktop = entry.DesktopEntry
icon = xdg.IconTheme.getIconPath(desktop.getIcon(), 48, "hicolor")
print("menu:", " > ".join(name for name, _ in path))
print("menu shown as:", " > ".join(shown for _, shown in path))
print("name:", desktop.getName())
print("comment:", desktop.getComment())
print("keywords:", ";".join(desktop.getKeywords()))
print("icon:", icon)
print("exec:", desktop.getExec())
print("hidden:", desktop.getHidden() or desktop.getNoDisplay())
EOF
menu=$(in_root python3 /tmp/menu.py) || fail "reading the menu: $menu"
printf '%s\n' "$menu" | sed 's/^/   /' >&2
grep -qx 'menu: \(.* > \)\?Education' <<<"$menu" || fail "not in the Education menu"
grep -qx 'name: Kvotarium' <<<"$menu" || fail "name"
grep -qx 'comment: Still opp reguladetri-oppgaver og se dem løst trinn for trinn' <<<"$menu" ||
    fail "the Norwegian comment"
for keyword in regning forholdstall kvotient; do
    grep -q "^keywords: \(.*;\)\?$keyword\(;\|$\)" <<<"$menu" || fail "keyword $keyword"
done
grep -qx 'icon: /usr/share/icons/hicolor/.*/apps/org\.example\.Kvotarium\.\(png\|svg\)' \
    <<<"$menu" || fail "the icon is not found in the hicolor theme"
grep -qx 'exec: kvotarium-launcher' <<<"$menu" || fail "exec"
grep -qx 'hidden: False' <<<"$menu" || fail "hidden from the menu"

say "the menu's command, as a user"
status=0
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/home/kari LANG=nb_NO.UTF-8 \
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp \
    setpriv --reuid=kari --regid=kari --init-groups \
    timeout --signal=TERM 5 kvotarium-launcher >"$work/run.log" 2>&1 || status=$?
# 124: timeout ended it (with SIGTERM, which the program turns into an orderly end).
[ "$status" -eq 124 ] || { cat "$work/run.log" >&2; fail "the launcher ended with $status"; }
lists=$(cd "$root/home/kari/Kvotarium" && ls | tr '\n' ' ')
[ "$lists" = "enhet.txt gjerning.txt mengde.txt tidsenhet.txt " ] ||
    fail "~/Kvotarium holds: $lists"
printf '   ~/Kvotarium: %s\n' "$lists" >&2

say "apt remove kvotarium"
in_root apt-get remove -y -q kvotarium >"$work/apt-remove.log" 2>&1 ||
    { tail -n 30 "$work/apt-remove.log" >&2; fail "apt remove"; }
state=$(in_root dpkg-query -W -f '${db:Status-Abbrev}' kvotarium 2>/dev/null || echo gone)
[ "$state" = gone ] || [ "$state" = "un " ] || fail "dpkg still lists kvotarium: '$state'"
left=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' |
    while read -r f; do [ -e "$root$f" ] || [ -L "$root$f" ] && echo "$f"; done || true)
[ -z "$left" ] || fail "left behind by apt remove: $left"

say "apt autoremove --purge"
in_root apt-get autoremove --purge -y -q >"$work/apt-autoremove.log" 2>&1 ||
    { tail -n 30 "$work/apt-autoremove.log" >&2; fail "apt autoremove"; }
snapshot >"$work/after.txt"
if ! diff -u "$work/before.txt" "$work/after.txt" >"$work/diff.txt"; then
    cat "$work/diff.txt" >&2
    fail "the root differs from before the installation"
fi
echo "installed-package test passed in $(($(date +%s) - start)) s: menu, icon, Norwegian" \
    "name and comment, keywords, launcher, remove and autoremove leave nothing behind"
