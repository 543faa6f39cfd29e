# Shared by run.sh and test.sh: finding the project and installing what is missing.
# Source it; it defines functions only.

kv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

kv_say() { printf 'kvotarium: %s\n' "$*" >&2; }

# The packages in scripts/packages.txt that dpkg does not report as installed.
kv_missing_packages() {
    local pkg
    sed -e 's/#.*//' -e 's/[[:space:]]//g' "$kv_root/scripts/packages.txt" | grep -v '^$' |
        while read -r pkg; do
            dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
                printf '%s\n' "$pkg"
        done
}

kv_as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

kv_ensure_packages() {
    local missing
    missing=$(kv_missing_packages | tr '\n' ' ')
    if [ -n "${missing// /}" ]; then
        kv_say "installing: $missing"
        kv_as_root apt-get update -q
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive kv_as_root apt-get install -y -q --no-install-recommends $missing
    fi
}

# The locales that the number-format tests switch between.
kv_ensure_locales() {
    local want missing=0
    for want in nb_NO.UTF-8 en_US.UTF-8; do
        locale -a 2>/dev/null | grep -qi "^${want%%.*}\.utf-\?8$" || missing=1
    done
    if [ "$missing" -eq 1 ]; then
        kv_say "generating the locales nb_NO.UTF-8 and en_US.UTF-8"
        for want in nb_NO.UTF-8 en_US.UTF-8; do
            grep -q "^$want UTF-8" /etc/locale.gen 2>/dev/null ||
                echo "$want UTF-8" | kv_as_root tee -a /etc/locale.gen >/dev/null
        done
        kv_as_root locale-gen >/dev/null
    fi
}

# kv_build <build dir> [cmake options...]: configure (once) and build.
kv_build() {
    local dir=$1
    shift
    cmake -S "$kv_root" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}
