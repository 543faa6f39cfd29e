# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by run.sh, test.sh, soak.sh and cross.sh: finding the project, installing what is
# missing, building, and the settings of the cross builds. Source it; it defines functions
# (and kv_root) only.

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

# --- Cross builds (scripts/cross.sh and the emulated stage of scripts/test.sh) ---------------
#
# The target's compiler is Debian's cross compiler; its libraries (Qt, GoogleTest, libc) are
# the target's Debian packages installed through multiarch beside this machine's own; its
# programs run under qemu user mode. The toolchain files live in cmake/toolchains/.

# kv_cross_select <arch>: the settings of one target machine, as kv_cross_* variables.
kv_cross_select() {
    kv_cross_arch=$1
    kv_cross_dir="$kv_root/build/$1"
    kv_cross_big_endian=0
    case "$1" in
    arm64)
        kv_cross_triplet=aarch64-linux-gnu
        kv_cross_qemu=qemu-aarch64-static
        kv_cross_gui=ON
        # Qt's development package (its CMake package asks for the OpenGL headers of libgl-dev)
        # and its platform plug-ins (xcb for the program, offscreen for the window's tests;
        # qt6-base-dev depends on both, they are named for what needs them), and Qt's Wayland
        # plug-in for the end-to-end tests under weston. GoogleTest's CMake
        # package names gmock's libraries too. Fonts are the same packages for every machine
        # and come with scripts/packages.txt.
        kv_cross_target_packages="libgtest-dev libgmock-dev qt6-base-dev libgl-dev qt6-qpa-plugins qt6-wayland"
        ;;
    s390x)
        # A big-endian machine: the core and the word lists only, the toolkit-free part. Its C
        # and C++ run-time libraries are the cross compiler's own (see s390x-linux-gnu.cmake).
        kv_cross_triplet=s390x-linux-gnu
        kv_cross_qemu=qemu-s390x-static
        kv_cross_gui=OFF
        kv_cross_big_endian=1
        kv_cross_target_packages="libgtest-dev libgmock-dev"
        ;;
    *)
        kv_say "unknown machine '$1': arm64 or s390x"
        return 2
        ;;
    esac
}

# The packages of the selected target that dpkg does not report as installed, as name:arch for
# the target's own and plain names for the build machine's cross compiler and emulator.
kv_cross_missing_packages() {
    local pkg
    for pkg in "g++-$kv_cross_triplet" qemu-user-static; do
        dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            printf '%s\n' "$pkg"
    done
    for pkg in $kv_cross_target_packages; do
        dpkg-query -W -f='${Status}\n' "$pkg:$kv_cross_arch" 2>/dev/null |
            grep -q 'install ok installed' || printf '%s\n' "$pkg:$kv_cross_arch"
    done
}

kv_cross_ensure_packages() {
    local missing
    missing=$(kv_cross_missing_packages | tr '\n' ' ')
    [ -n "${missing// /}" ] || return 0
    if ! dpkg --print-foreign-architectures | grep -qx "$kv_cross_arch"; then
        kv_say "adding the architecture $kv_cross_arch to dpkg"
        kv_as_root dpkg --add-architecture "$kv_cross_arch"
    fi
    kv_say "installing for $kv_cross_arch: $missing"
    kv_as_root apt-get update -q
    # The target's libc6 must be the same version as this machine's, so apt may update that.
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive kv_as_root apt-get install -y -q --no-install-recommends \
        $missing
}

# kv_cross_configure [cmake options...]: configures the selected target's build folder. The
# benchmarks stay off: they measure this machine, never an emulated one.
kv_cross_configure() {
    local toolchain="$kv_root/cmake/toolchains/$kv_cross_triplet.cmake"
    cmake -S "$kv_root" -B "$kv_cross_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVOTARIUM_WERROR=ON -DKVOTARIUM_BENCH=OFF \
        -DKVOTARIUM_GUI="$kv_cross_gui" "$@" >/dev/null
}

# kv_cross_test_env: what the selected target's tests need in their environment. The locales
# that the tests switch to are compiled files in the byte order of the machine that reads them:
# this machine's locale archive is little-endian, so a big-endian target gets its own copies,
# found through LOCPATH.
kv_cross_test_env() {
    [ "$kv_cross_big_endian" -eq 1 ] || return 0
    local locales="$kv_cross_dir/locale" want
    mkdir -p "$locales"
    for want in nb_NO en_US; do
        [ -d "$locales/$want.UTF-8" ] ||
            localedef --big-endian -i "$want" -f UTF-8 "$locales/$want.UTF-8"
    done
    export LOCPATH="$locales"
}
