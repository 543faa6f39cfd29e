# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for arm64 (aarch64) Linux on Debian; see debian-multiarch.cmake.
set(KVOTARIUM_CROSS_TRIPLET aarch64-linux-gnu)
set(KVOTARIUM_CROSS_PROCESSOR aarch64)
set(KVOTARIUM_CROSS_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
