# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DWHAT=<message> -P missing_tool.cmake: the stand-in of a test whose tool is missing,
# which fails with its reason rather than passing or going unseen.
message(FATAL_ERROR "${WHAT}")
