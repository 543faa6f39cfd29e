# SPDX-License-Identifier: GPL-3.0-or-later
# Shared part of the cross toolchains: Debian's cross compiler for KVOTARIUM_CROSS_TRIPLET, the
# target's libraries from Debian multiarch (/usr/lib/<triplet>, installed beside the build
# machine's own), and the target's programs run under qemu user mode.
#
# The including file sets KVOTARIUM_CROSS_TRIPLET (aarch64-linux-gnu), KVOTARIUM_CROSS_PROCESSOR
# (aarch64) and KVOTARIUM_CROSS_QEMU (qemu-aarch64-static), and KVOTARIUM_CROSS_QEMU_PREFIX where
# the target's loader and C library are the cross compiler's, not multiarch packages.
# scripts/cross.sh installs all of it.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${KVOTARIUM_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${KVOTARIUM_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KVOTARIUM_CROSS_TRIPLET}-g++)
# CMake derives it from the compiler too; set here so that find_package looks in
# /usr/lib/<triplet>/cmake from the first try.
set(CMAKE_LIBRARY_ARCHITECTURE ${KVOTARIUM_CROSS_TRIPLET})
set(PKG_CONFIG_EXECUTABLE ${KVOTARIUM_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "")

# Multiarch keeps the target's libraries and headers under the normal prefix /usr, so there is
# no separate root to search: programs (moc, rcc, rsvg-convert, python3) are the build
# machine's, libraries and packages the target's, found through CMAKE_LIBRARY_ARCHITECTURE.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# Qt's build tools (moc, rcc, uic) run on the build machine: Debian's qt6-base-dev-tools.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake CACHE PATH "")

# CTest and add_test run the target's programs through the emulator. With multiarch the target's
# loader and libraries lie where its own loader looks by default (/lib/ld-linux-aarch64.so.1,
# /usr/lib/<triplet>), and qemu needs no -L prefix; with KVOTARIUM_CROSS_QEMU_PREFIX it looks
# there first.
find_program(KVOTARIUM_CROSS_QEMU_PATH ${KVOTARIUM_CROSS_QEMU} REQUIRED)
if(KVOTARIUM_CROSS_QEMU_PREFIX)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KVOTARIUM_CROSS_QEMU_PATH} -L ${KVOTARIUM_CROSS_QEMU_PREFIX}
        CACHE STRING "")
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KVOTARIUM_CROSS_QEMU_PATH} CACHE STRING "")
endif()
