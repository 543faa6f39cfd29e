# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by run.sh, test.sh, soak.sh and cross.sh: finding the project, installing what is
# missing, building, and the settings of the cross builds. Source it; it defines functions
# (and kv_root) only.

kv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

kv_say() { printf 'kvotarium: %s\n' "$*" >&2; }

# kv_not_installed [package[:arch]...]: those of the named packages that dpkg does not report as
# installed; a plain name means this machine's architecture (or "all"). One query of dpkg for
# them all: one each takes seconds on a loaded machine.
kv_not_installed() {
    [ $# -gt 0 ] || return 0
    local native
    native=$(dpkg --print-architecture)
    dpkg-query -W -f='${Package} ${Architecture} ${db:Status-Abbrev}\n' 2>/dev/null |
        awk -v native="$native" -v wanted="$*" '
            $3 == "ii" { installed[$1 ":" $2] = 1 }
            END {
                n = split(wanted, names, " ")
                for (i = 1; i <= n; i++) {
                    name = names[i]
                    if (index(name, ":")) {
                        split(name, part, ":")
                        if (!installed[name] && !installed[part[1] ":all"]) print name
                    } else if (!installed[name ":" native] && !installed[name ":all"]) {
                        print name
                    }
                }
            }'
}

# The packages in scripts/packages.txt that dpkg does not report as installed.
kv_missing_packages() {
    # shellcheck disable=SC2046
    kv_not_installed $(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$kv_root/scripts/packages.txt" |
        grep -v '^$')
}

kv_as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get as root, waiting up to ten minutes for another package manager to finish (a fresh
# machine's unattended upgrades, a software centre, a second script) instead of failing at once.
# apt-get update has no such wait for its lists' lock, so it is asked again while that is held.
kv_apt_get() {
    if [ "$1" != update ]; then
        kv_as_root apt-get -o DPkg::Lock::Timeout=600 "$@"
        return
    fi
    local tries=60 log
    log=$(mktemp)
    until kv_as_root apt-get "$@" 2>"$log"; do
        if ! grep -q 'Could not get lock' "$log" || [ $((tries -= 1)) -eq 0 ]; then
            cat "$log" >&2
            rm -f "$log"
            return 1
        fi
        kv_say "another package manager holds apt's lists; waiting"
        sleep 10
    done
    cat "$log" >&2
    rm -f "$log"
}

# kv_ensure_packages [arch...]: what is missing of scripts/packages.txt and of each named cross
# target (kv_cross_select), in one apt run: one update and one dpkg run, which is most of a fresh
# machine's set-up time when done per target. A target's architecture is added to dpkg first, so
# that the update fetches its package lists too. The selected target, if any, stays selected.
kv_ensure_packages() {
    local missing arch selected=${kv_cross_arch:-} architectures=()
    missing=$(kv_missing_packages | tr '\n' ' ')
    for arch in "$@"; do
        kv_cross_select "$arch" || return
        local target_missing
        target_missing=$(kv_cross_missing_packages | tr '\n' ' ')
        missing+=" $target_missing"
        if [[ $target_missing == *":$arch "* ]] &&
            ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
            architectures+=("$arch")
        fi
    done
    [ -z "$selected" ] || kv_cross_select "$selected"
    [ -n "${missing// /}" ] || return 0
    for arch in "${architectures[@]}"; do
        kv_say "adding the architecture $arch to dpkg"
        kv_as_root dpkg --add-architecture "$arch"
    done
    kv_say "installing: $missing"
    kv_apt_get update -q
    # A target's libc6 must be the same version as this machine's, so apt may update that.
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive kv_apt_get install -y -q --no-install-recommends $missing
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

# kv_build <build dir> [cmake options...]: configure (once) and build. A build yields the
# processor to tests that run beside it (scripts/test.sh runs stages side by side), whose waits
# are timed: a build only wants throughput.
kv_build() {
    local dir=$1
    shift
    cmake -S "$kv_root" -B "$dir" -G Ninja "$@" >/dev/null
    nice -n 10 cmake --build "$dir" -j "$(nproc)"
}

# --- Cross builds (scripts/cross.sh and the emulated stage of scripts/test.sh) ---------------
#
# The target's compiler is Debian's cross compiler; its libraries (Qt, GoogleTest, libc) are
# the target's Debian packages installed through multiarch beside this machine's own; its
# programs run under qemu user mode. The toolchain files live in cmake/toolchains/.

# kv_cross_select <arch>: the settings of one target machine, as kv_cross_* variables (the
# toolchain file is cmake/toolchains/<kv_cross_toolchain>.cmake, the triplet's name unless set;
# the build type is kv_cross_build_type):
# kv_cross_host_packages are the build machine's (compiler, emulator), kv_cross_target_packages
# the target's own, installed through multiarch.
kv_cross_select() {
    kv_cross_arch=$1
    kv_cross_dir="$kv_root/build/$1"
    kv_cross_toolchain=
    kv_cross_big_endian=0
    kv_cross_windows=0
    kv_cross_build_type=RelWithDebInfo
    case "$1" in
    arm64)
        kv_cross_triplet=aarch64-linux-gnu
        kv_cross_qemu=qemu-aarch64-static
        kv_cross_host_packages="g++-$kv_cross_triplet qemu-user-static"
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
        kv_cross_host_packages="g++-$kv_cross_triplet qemu-user-static"
        kv_cross_gui=OFF
        kv_cross_big_endian=1
        kv_cross_target_packages="libgtest-dev libgmock-dev"
        ;;
    windows)
        # 64-bit Windows: mingw-w64's compiler (POSIX threads, static run-time), the programs
        # run under Wine (64-bit only; no wine32). No Qt: the window is the Win32 backend, whose
        # tests run on an X display of their own (Xvfb and openbox, from scripts/packages.txt).
        # GoogleTest comes as sources (googletest) built for the target. Everything is the
        # build machine's: Windows has no Debian packages. fonts-wine has Wine's Tahoma,
        # which kv_wine_prepare copies into each prefix (wine neither pulls it in nor finds it
        # where it lies); fonts-liberation is the sans that Wine puts in Tahoma's place in the
        # window test's prefix without it, a face whose text height differs from Tahoma's, on
        # every machine alike; nsis makes the installer; librsvg2-bin and python3 (from
        # scripts/packages.txt) render the icon.
        kv_cross_triplet=x86_64-w64-mingw32
        kv_cross_qemu=wine64
        kv_cross_gui=ON # the Win32 window and the program (KVOTARIUM_BACKEND win32, its default)
        kv_cross_windows=1
        kv_cross_host_packages="g++-mingw-w64-x86-64-posix wine wine64 fonts-wine fonts-liberation nsis googletest"
        kv_cross_target_packages=""
        ;;
    web)
        # The browser: WebAssembly from Debian's Emscripten, the programs run under node. The
        # window is the web backend (KVOTARIUM_BACKEND web, its default under Emscripten);
        # packaging/web makes the site and its zip. GoogleTest comes as sources (googletest)
        # built for the target, as for Windows; Emscripten brings its own C and C++ libraries.
        # The site's font is fonts-wine's Tahoma, cut into faces as WOFF2 by fonttools'
        # pyftsubset (fonttools, python3-fonttools, python3-brotli); its icons are rendered with
        # rsvg-convert (librsvg2-bin), in 256 colours by pngquant, packed by zopflipng (zopfli);
        # its scripts are minified by terser (node-terser), its WebAssembly by wasm-opt
        # (binaryen); the lists' dialog draws its QR code with node-qrcode-generator's encoder,
        # and the browser tests read that code back with zbarimg (zbar-tools). The smallest
        # build, for the page comes over the network: MinSizeRel (-Os, no -g; the site's .wasm
        # is stripped of debugging information all the same).
        kv_cross_triplet=wasm32-unknown-emscripten
        kv_cross_toolchain=emscripten
        kv_cross_qemu="node --no-experimental-fetch"
        kv_cross_gui=ON
        kv_cross_build_type=MinSizeRel
        kv_cross_host_packages="emscripten nodejs fonts-wine librsvg2-bin googletest"
        kv_cross_host_packages+=" fonttools python3-fonttools python3-brotli binaryen node-terser pngquant zopfli"
        kv_cross_host_packages+=" node-qrcode-generator zbar-tools"
        # The browser tests in the same build folder (tests/web; Xvfb comes with
        # scripts/packages.txt). npm only where node came without it: a node from elsewhere
        # that brings its own conflicts with Debian's package.
        kv_cross_host_packages+=" chromium firefox-esr webkit2gtk-driver"
        command -v npm >/dev/null || kv_cross_host_packages+=" npm"
        kv_cross_target_packages=""
        ;;
    *)
        kv_say "unknown machine '$1': arm64, s390x, windows or web"
        return 2
        ;;
    esac
    kv_cross_toolchain=${kv_cross_toolchain:-$kv_cross_triplet}
}

# The packages of the selected target that dpkg does not report as installed, as name:arch for
# the target's own and plain names for the build machine's cross compiler and emulator.
kv_cross_missing_packages() {
    local pkg targets=()
    for pkg in $kv_cross_target_packages; do targets+=("$pkg:$kv_cross_arch"); done
    # shellcheck disable=SC2086
    kv_not_installed $kv_cross_host_packages "${targets[@]}"
}

# kv_cross_configure [cmake options...]: configures the selected target's build folder. The
# benchmarks stay off: they measure this machine, never an emulated one.
kv_cross_configure() {
    local toolchain="$kv_root/cmake/toolchains/$kv_cross_toolchain.cmake"
    cmake -S "$kv_root" -B "$kv_cross_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE="$kv_cross_build_type" -DKVOTARIUM_WERROR=ON -DKVOTARIUM_BENCH=OFF \
        -DKVOTARIUM_GUI="$kv_cross_gui" "$@" >/dev/null
}

# kv_cross_test_env: what the selected target's tests need in their environment. The locales
# that the tests switch to are compiled files in the byte order of the machine that reads them:
# this machine's locale archive is little-endian, so a big-endian target gets its own copies,
# found through LOCPATH.
kv_cross_test_env() {
    if [ "$kv_cross_windows" -eq 1 ]; then
        # A Norwegian Windows (code page 1252, decimal ","), as most of Kvotarium's users have;
        # the tests that need another locale set their own.
        export LANG=nb_NO.UTF-8 LC_ALL=nb_NO.UTF-8
        kv_wine_prepare "$kv_cross_dir/wine"
        return 0
    fi
    [ "$kv_cross_big_endian" -eq 1 ] || return 0
    local locales="$kv_cross_dir/locale" want
    mkdir -p "$locales"
    for want in nb_NO en_US; do
        [ -d "$locales/$want.UTF-8" ] ||
            localedef --big-endian -i "$want" -f UTF-8 "$locales/$want.UTF-8"
    done
    export LOCPATH="$locales"
}

# --- The browser build's site (scripts/cross.sh web) ---------------------------------------

# kv_web_report: the zip's path and size, and what a first visit transfers: the page, the
# program, the window's font, the page's icon, the manifest and the service worker, each
# gzipped as a web host sends them.
kv_web_report() {
    local site="$kv_cross_dir/site" zip name total=0 size
    zip=$(ls "$kv_cross_dir"/kvotarium-*-web.zip)
    kv_say "package: $zip ($(stat -c %s "$zip") bytes)"
    for name in index.html kvotarium.css boot.js kvotarium.js kvotarium.wasm \
        fonts/tahoma-latin.woff2 icons/kvotarium-32.png manifest.webmanifest sw.js; do
        [ -f "$site/$name" ] || continue
        size=$(gzip -9 -c "$site/$name" | wc -c)
        total=$((total + size))
        kv_say "  $name: $(stat -c %s "$site/$name") bytes, $size gzipped"
    done
    kv_say "the page and the program gzipped: $total bytes ($(((total + 1023) / 1024)) KiB)"
}

# kv_web_serve: serves the site and the four word lists of the current folder on 127.0.0.1
# (packaging/web/serve.py) until Ctrl+C; KVOTARIUM_PORT picks the port, else a free one.
kv_web_serve() {
    kv_say "serving $kv_cross_dir/site with the lists of $PWD (Ctrl+C ends it)"
    exec python3 "$kv_root/packaging/web/serve.py" --site "$kv_cross_dir/site" --lists "$PWD"
}

# --- Wine, the test host of the Windows build ----------------------------------------------
#
# One prefix per build folder (build/windows/wine), made fresh when missing. What the tests
# need of it, each learnt the hard way:
# - no Mono or Gecko prompt (WINEDLLOVERRIDES turns mscoree and mshtml off);
# - a persistent wineserver, started before anything else: without it Wine's services outlive
#   every test program and hold CTest's output pipes, so each test costs three seconds more;
# - one hidden Wine process kept alive for the whole stage, so that a program started right
#   after another has ended does not wait for the prefix to start up again;
# - the crash debugger (AeDebug) pointed at a program that does not exist: with the crash
#   dialog merely switched off, a crashing program can exit with code 0 and pass as a success;
#   with no debugger to start it ends with its exception code.
# - Wine's desktop process started up front, without our output handles: started by the first
#   test program that touches a window or an icon, it would inherit CTest's pipe for that test
#   and hold it open, and CTest would wait for the test until its time-out;
# - no menu builder: Wine would otherwise turn the installer's Start-menu shortcut into a menu
#   entry and icons in this machine's home folder;
# - the user folders (Documents and the like) real folders inside the prefix, not links to
#   this machine's home folder.
# The Windows locale follows LANG/LC_ALL: nb_NO.UTF-8 gives code page 1252, nb-NO and ",".

# kv_windows_check_imports: every program of the Windows build imports only DLLs that come
# with Windows itself (the build is static), checked with objdump -p.
kv_windows_check_imports() {
    local allowed=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleacc.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll ws2_32.dll " exe dll bad=0
    while IFS= read -r -d '' exe; do
        for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
            tr 'A-Z' 'a-z'); do
            if [[ $allowed != *" $dll "* ]]; then
                kv_say "${exe#"$kv_root"/} imports $dll, which Windows does not bring along"
                bad=1
            fi
        done
    done < <(find "$kv_cross_dir" -name '*.exe' -not -path '*/drive_c/*' -not -name 'kvotarium-*-setup.exe' -print0)
    [ "$bad" -eq 0 ] || return 1
    kv_say "every .exe imports only Windows' own DLLs"
}

# kv_wine_env <prefix>: the environment of every Wine program of the stage.
kv_wine_env() {
    export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# The 64-bit loader itself: the `wine` wrapper only adds a warning about the 32-bit half.
kv_wine64() {
    if [ -x /usr/lib/wine/wine64 ]; then /usr/lib/wine/wine64 "$@"; else wine64 "$@"; fi
}

# Wine's own Tahoma, the program's font, from fonts-wine. Debian's Wine 8 never looks in the
# folder where that package puts it: a prefix without a copy gives a program that asks for
# Tahoma whatever sans this machine has (DejaVu Sans, or Liberation Sans once fonts-liberation
# is there), and the window is drawn in the wrong font. A copy in the prefix's own font folder
# is found the way Windows finds its fonts, at every start of a program and with no registry
# value to keep in step; it is refreshed whenever the package's file differs from it, so a
# prefix made by an older checkout gets it too.
kv_wine_fonts=/usr/share/wine/fonts
kv_wine_tahoma_files="tahoma.ttf tahomabd.ttf"

# kv_wine_have_tahoma: whether fonts-wine's Tahoma is there to copy; says what is missing.
kv_wine_have_tahoma() {
    local file
    for file in $kv_wine_tahoma_files; do
        if [ ! -f "$kv_wine_fonts/$file" ]; then
            kv_say "$kv_wine_fonts/$file is missing: install fonts-wine, Wine's Tahoma"
            return 1
        fi
    done
}

# kv_wine_give_tahoma <prefix>: copies Wine's Tahoma into the prefix (made already).
kv_wine_give_tahoma() {
    local fonts="$1/drive_c/windows/Fonts" file
    kv_wine_have_tahoma || return 1
    mkdir -p "$fonts"
    for file in $kv_wine_tahoma_files; do
        cmp -s "$kv_wine_fonts/$file" "$fonts/$file" || cp "$kv_wine_fonts/$file" "$fonts/$file"
    done
}

# kv_wine_font_face <probe.exe> <face>: the face that a program of the current prefix gets when
# it asks for <face> at the program's 11 pixels, with its text height first: "13 Tahoma" (the
# probe is tests/e2e/winprobe.exe of the build).
kv_wine_font_face() {
    local answer
    answer=$(printf 'font 11 %s\nquit\n' "$2" | kv_wine64 "$1" 2>/dev/null | tr -d '\r')
    if [[ $answer =~ \"face\":\"([^\"]*)\",\"height\":([0-9]+) ]]; then
        printf '%s %s\n' "${BASH_REMATCH[2]}" "${BASH_REMATCH[1]}"
    else
        kv_say "the probe $1 gave no font face: ${answer:-no answer}"
        return 1
    fi
}

# kv_wine_check_tahoma: stops when the prepared prefix draws Tahoma in another face, for then
# every window test would measure the wrong font.
kv_wine_check_tahoma() {
    local probe="$kv_cross_dir/tests/e2e/winprobe.exe" given
    given=$(kv_wine_font_face "$probe" Tahoma) || return 1
    if [ "${given#* }" != Tahoma ]; then
        kv_say "Wine gives the face '${given#* }' for Tahoma in $WINEPREFIX, not Tahoma: its" \
            "C:\\windows\\Fonts lacks Wine's tahoma.ttf (fonts-wine; kv_wine_give_tahoma)"
        return 1
    fi
    kv_say "Wine draws Tahoma in $WINEPREFIX (text height ${given%% *} pixels)"
}

# kv_wine_prepare <prefix> [without-tahoma]: a ready prefix with its server and keep-alive
# process running, with Wine's Tahoma (or, for the tests that the window keeps its places in
# another font, without it). Once per shell; kv_wine_release ends what it started.
kv_wine_prepare() {
    local prefix=$1 fonts=${2:-}
    kv_wine_env "$prefix"
    [ -z "${kv_wine_keepalive_pid:-}" ] || return 0
    [ "$fonts" = without-tahoma ] || kv_wine_have_tahoma || return 1
    mkdir -p "$prefix"
    # Wine's desktop process takes its graphics driver from the display it starts on: started
    # without one, no program of the prefix can make a window afterwards, even on a display.
    # Without a display of the caller's, the stage has a virtual one for that process (each
    # window test then draws on a display of its own, tests/window/on_x_display.sh).
    if [ -z "${DISPLAY:-}" ]; then
        local fifo
        fifo=$(mktemp -u)
        mkfifo "$fifo"
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
        kv_wine_xvfb_pid=$!
        read -r kv_wine_display <"$fifo"
        rm -f "$fifo"
        export DISPLAY=":$kv_wine_display"
    fi
    wineserver -p
    if [ ! -f "$prefix/system.reg" ]; then
        kv_say "making a fresh Wine prefix in $prefix"
        kv_wine64 wineboot --init >/dev/null 2>&1
    fi
    if [ "$fonts" = without-tahoma ]; then
        local file
        for file in $kv_wine_tahoma_files; do
            rm -f "$prefix/drive_c/windows/Fonts/$file"
        done
    else
        kv_wine_give_tahoma "$prefix" || return 1
    fi
    # Wine links the user's Documents, Desktop and the like to the home folder of this
    # machine; the tests and the installer test write there. Real folders inside the prefix
    # keep them in the build folder.
    local link
    for link in "$prefix"/drive_c/users/*/*; do
        if [ -L "$link" ]; then
            rm -f "$link" && mkdir -p "$link"
        fi
    done
    kv_wine64 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Debugger /t REG_SZ /d 'C:\windows\kvotarium-no-such-debugger.exe %ld %ld' /f \
        >/dev/null 2>&1
    kv_wine64 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Auto /t REG_SZ /d 1 /f >/dev/null 2>&1
    # For every program of the prefix, also those CTest starts without this environment.
    kv_wine64 reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /t REG_SZ \
        /d '' /f >/dev/null 2>&1
    # The keep-alive: a command interpreter without a window that waits for its next line on
    # a FIFO; kv_wine_release sends it "exit".
    rm -f "$prefix/keepalive"
    mkfifo "$prefix/keepalive"
    kv_wine64 cmd.exe /q /k <"$prefix/keepalive" >/dev/null 2>&1 &
    kv_wine_keepalive_pid=$!
    exec {kv_wine_keepalive_fd}>"$prefix/keepalive"
    # The desktop process, started here with no handles of ours (GetDesktopWindow starts it).
    kv_wine64 rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
    trap kv_wine_release EXIT
}

# kv_wine_release: ends the keep-alive process and the prefix's server (which ends with its
# last program), both started by kv_wine_prepare.
kv_wine_release() {
    [ -n "${kv_wine_keepalive_pid:-}" ] || return 0
    echo exit >&"$kv_wine_keepalive_fd" 2>/dev/null || true
    exec {kv_wine_keepalive_fd}>&-
    wait "$kv_wine_keepalive_pid" 2>/dev/null || true
    kv_wine_keepalive_pid=
    wineserver -k 2>/dev/null || true
    if [ -n "${kv_wine_xvfb_pid:-}" ]; then
        kill "$kv_wine_xvfb_pid" 2>/dev/null || true
        wait "$kv_wine_xvfb_pid" 2>/dev/null || true
        kv_wine_xvfb_pid=
    fi
    rm -f "$WINEPREFIX/keepalive"
}
