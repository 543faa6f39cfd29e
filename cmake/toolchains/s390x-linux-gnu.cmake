# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for s390x Linux, a big-endian machine, on Debian; see debian-multiarch.cmake.
set(KVOTARIUM_CROSS_TRIPLET s390x-linux-gnu)
set(KVOTARIUM_CROSS_PROCESSOR s390x)
set(KVOTARIUM_CROSS_QEMU qemu-s390x-static)
# The loader, libc and libstdc++ of the cross compiler (libc6-s390x-cross and its kin, under
# /usr/s390x-linux-gnu), not libc6:s390x: multiarch needs the same libc6 version for every
# architecture, and Debian's security archive, which may hold a newer amd64 libc6, carries no
# s390x. GoogleTest is a static library, so the tests need nothing else.
set(KVOTARIUM_CROSS_QEMU_PREFIX /usr/${KVOTARIUM_CROSS_TRIPLET})
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
