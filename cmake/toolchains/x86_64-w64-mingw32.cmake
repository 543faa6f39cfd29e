# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit Windows on Debian: mingw-w64's compiler with POSIX threads
# (g++-mingw-w64-x86-64-posix), its Windows headers and import libraries, and the programs run
# under Wine. scripts/cross.sh windows installs all of it and prepares the Wine prefix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(KVOTARIUM_CROSS_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KVOTARIUM_CROSS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KVOTARIUM_CROSS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KVOTARIUM_CROSS_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KVOTARIUM_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: the C++ run-time, winpthreads and libgcc go into each .exe, so that a program needs no
# DLL beyond Windows' own (the cross stage checks the imports with objdump -p).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian packages GoogleTest for the build machine only; its sources are built for the target
# inside our own build (see the top-level CMakeLists.txt).
set(KVOTARIUM_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build")

# CTest runs the tests through Wine's 64-bit loader directly (the `wine` wrapper only adds a
# warning about the 32-bit half, which Kvotarium does not need), in the build folder's own
# prefix and without Mono or Gecko prompts, so that a plain `ctest` works too. The persistent
# server, the keep-alive process, the crash debugger that a reliable run needs and the
# program's font (Wine's Tahoma, copied into the prefix) come from scripts/common.sh
# (kv_wine_prepare), which scripts/cross.sh windows calls.
find_program(KVOTARIUM_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(KVOTARIUM_WINE64 NAMES wine64 wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEARCH=win64
    WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= ${KVOTARIUM_WINE64} CACHE STRING "")
