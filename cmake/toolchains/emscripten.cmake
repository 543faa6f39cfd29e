# SPDX-License-Identifier: GPL-3.0-or-later
# Build for the browser on Debian: WebAssembly with Debian's Emscripten (3.1.6: clang 14 and
# libc++ 13), and the programs run under node. scripts/cross.sh web installs both. The window
# is the web backend (KVOTARIUM_BACKEND=web, src/platform/web); the program kvotarium.js and
# .wasm goes into the site of packaging/web. The tests of the core, the word lists and the combo
# box's rules run under node.
#
# libc++ 13 lacks std::bit_cast, the ranges algorithms and views, std::format, <source_location>
# and floating-point to_chars/from_chars: code built here does without them. size_t and long
# are 32 bits wide here, unlike on every other machine we build for.

# Node runs the tests (CTest's emulator), and Emscripten's own module would take whichever node
# comes first without the flag: from node 18 on, node has a fetch of its own, which Emscripten
# 3.1.6 then uses to load the .wasm beside the program, and fetch knows no plain file paths.
find_program(KVOTARIUM_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KVOTARIUM_NODE} --no-experimental-fetch CACHE STRING "")

# Emscripten's own toolchain file: the compilers (em++, emar), the sysroot, the .js suffix of
# programs, and EMSCRIPTEN set for the project's CMake files.
set(KVOTARIUM_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Emscripten's installation")
include(${KVOTARIUM_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Exceptions, at compile and link: by default em++ compiles every throw as the end of the
# program. WebAssembly's own (-fwasm-exceptions), which every engine the page supports has
# (Chrome 95, Firefox 100, Safari 15.2), rather than Emscripten's emulation in JavaScript, whose
# wrapper around every call that may throw cost the site's first visit 3.4 KB gzipped (2.1 KB of
# WebAssembly, 1.3 KB of script). These are initial flags: a build folder configured before
# them keeps its own until it is configured afresh. Memory grows on demand: the tests' tables
# need more than the first 16 MiB. The run time of a test ends when main returns, so that C's
# output is flushed and the exit code is main's; the program itself keeps it
# (src/app/CMakeLists.txt), for main returns into the browser's event loop.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions")
# The site's build (MinSizeRel) at the smallest, and optimised across the libraries at its link
# (link-time optimisation): 3.6 KB less WebAssembly gzipped than -Os alone, on a first visit
# that may not pass 100 KiB. The tests of that build are the same code, built the same way.
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Oz -DNDEBUG -flto")
set(CMAKE_C_FLAGS_MINSIZEREL_INIT "-Oz -DNDEBUG -flto")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-Oz -flto")
set(CMAKE_C_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1")

# The link runs Emscripten's JavaScript optimiser under node, which needs the module acorn:
# Debian puts it in /usr/share/nodejs, where Debian's own node looks and another node does not.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# Debian packages GoogleTest for the build machine only; its sources are built for the target
# inside our own build (see the top-level CMakeLists.txt), without threads, which this build
# has not.
set(KVOTARIUM_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build")
set(gtest_disable_pthreads ON CACHE BOOL "")
