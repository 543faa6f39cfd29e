# SPDX-License-Identifier: GPL-3.0-or-later
# Build-time steps of the site (cmake -P, from packaging/web/CMakeLists.txt):
#   -DSTEP=maskable -DICON=<MAINICON.svg> -DOUTPUT=<svg>
#       the icon on a full square of its own blue, within the middle 80 % that a maskable icon
#       keeps whatever shape the system cuts it to
#   -DSTEP=assemble -DFILES=<site_files.cmake> -DTEMPLATE=<sw.js.in> -DVERSION=<version>
#       -DSITE=<folder> -DSTAMP=<file> -DMINIFY=<command minifying a script: input, output>
#       copies the site's files into SITE, writes sw.js with the cached files and their hash,
#       and removes whatever an earlier build left there that is no longer part of the site

cmake_minimum_required(VERSION 3.25)

if(STEP STREQUAL "maskable")
    file(READ ${ICON} svg)
    # The icon's own drawing, without its XML declaration and its outer <svg> element; its
    # coordinates are the 128 × 128 of that element's viewBox.
    string(REGEX REPLACE "<\\?xml[^>]*>" "" svg "${svg}")
    string(REGEX REPLACE "^.*<svg[^>]*>" "" svg "${svg}")
    string(REGEX REPLACE "</svg>[ \t\r\n]*$" "" svg "${svg}")
    file(CONFIGURE OUTPUT ${OUTPUT} @ONLY CONTENT [=[<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
  <rect width="128" height="128" fill="#1f4f94"/>
  <g transform="translate(64 64) scale(0.72) translate(-64 -64)">@svg@</g>
</svg>
]=])
    return()
endif()

if(NOT STEP STREQUAL "assemble")
    message(FATAL_ERROR "site.cmake: unknown STEP '${STEP}'")
endif()

# kv_site_files: pairs of source file and name in the site; kv_site_uncached: the names that
# the service worker leaves to the network (texts to read, the home screen's icons);
# kv_site_later: those it keeps only once asked for; kv_list_files: the lists' names (JSON);
# kv_list_cache: the texts before and after the worker's scope's path in the lists' cache's
# name (JavaScript strings).
include(${FILES})

# A subresource integrity ("sha256-<base64>") of a file: SHA-256 is as sure a check of a
# copy as SHA-384, and its 44 characters a file in the worker, which every first visit
# fetches, are 20 fewer than SHA-384's.
function(kv_integrity file out)
    file(SHA256 ${file} hex)
    set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
    set(base64 "")
    # 32 bytes: ten groups of three, then two bytes, which give three digits and one "=".
    string(APPEND hex "00")
    foreach(at RANGE 0 60 6)
        string(SUBSTRING ${hex} ${at} 6 group)
        math(EXPR value "0x${group}")
        foreach(shift 18 12 6 0)
            math(EXPR index "(${value} >> ${shift}) & 63")
            string(SUBSTRING ${alphabet} ${index} 1 digit)
            string(APPEND base64 ${digit})
        endforeach()
    endforeach()
    string(SUBSTRING ${base64} 0 43 base64)
    set(${out} "sha256-${base64}=" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${SITE})
set(names)
set(cached)
set(hash_input)
list(LENGTH kv_site_files length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET kv_site_files ${i} source)
    list(GET kv_site_files ${j} name)
    get_filename_component(folder ${SITE}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    if(name MATCHES "\\.(css|html)$")
        # The page and its stylesheet without their comments, but for the licence's line at
        # the top: they are for the reader of the sources, and a first visit fetches the page
        # twice (the worker's install cannot have the browser's copy of a page it navigated to).
        file(READ ${source} text)
        string(REGEX MATCH "^[^\n]*\n([^\n]*SPDX[^\n]*\n)?" first "${text}")
        string(LENGTH "${first}" skip)
        string(SUBSTRING "${text}" ${skip} -1 rest)
        string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" rest "${rest}")
        string(REGEX REPLACE "<!--([^-]|-[^-])*-->" "" rest "${rest}")
        string(REGEX REPLACE "\n[ \n]*\n" "\n" rest "${rest}")
        # A rule's indentation too: whitespace after a line break says nothing in CSS (the
        # stylesheet has no string that runs on over a line), and it is a twentieth of the
        # stylesheet's bytes gzipped.
        if(name MATCHES "\\.css$")
            string(REGEX REPLACE "\n[ \t]+" "\n" rest "${rest}")
        endif()
        file(WRITE ${SITE}/${name} "${first}${rest}")
    else()
        file(COPY_FILE ${source} ${SITE}/${name} ONLY_IF_DIFFERENT)
    endif()
    list(APPEND names ${name})
    if(NOT name IN_LIST kv_site_uncached)
        list(APPEND cached ${name})
    endif()
endforeach()

# The hash stands for the cached files' names and contents together, in a fixed order.
list(SORT cached)
foreach(name ${cached})
    file(SHA256 ${SITE}/${name} digest)
    string(APPEND hash_input "${name} ${digest}\n")
endforeach()
string(SHA256 hash "${hash_input}")
string(SUBSTRING ${hash} 0 16 KVOTARIUM_SW_HASH)
set(KVOTARIUM_SW_VERSION ${VERSION})
set(KVOTARIUM_SW_FILES "{")
set(KVOTARIUM_SW_LATER_FILES "{")
foreach(name ${cached})
    kv_integrity(${SITE}/${name} integrity)
    if(name IN_LIST kv_site_later)
        set(table KVOTARIUM_SW_LATER_FILES)
    else()
        set(table KVOTARIUM_SW_FILES)
    endif()
    if(NOT ${table} STREQUAL "{")
        string(APPEND ${table} ",")
    endif()
    string(APPEND ${table} "\n    \"${name}\": \"${integrity}\"")
endforeach()
string(APPEND KVOTARIUM_SW_FILES "\n}")
string(APPEND KVOTARIUM_SW_LATER_FILES "\n}")
set(KVOTARIUM_LIST_FILES "${kv_list_files}")
list(GET kv_list_cache 0 KVOTARIUM_LIST_CACHE_BEFORE)
list(GET kv_list_cache 1 KVOTARIUM_LIST_CACHE_AFTER)
# The worker with its tables, minified as the page's scripts are (MINIFY: the command, which
# takes its input and output files): every first visit fetches it.
file(READ ${TEMPLATE} worker)
file(CONFIGURE OUTPUT ${SITE}/sw.full.js CONTENT "${worker}" @ONLY)
execute_process(COMMAND ${MINIFY} ${SITE}/sw.full.js ${SITE}/sw.js COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${SITE}/sw.full.js)
list(APPEND names sw.js)

file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
foreach(name ${present})
    if(NOT name IN_LIST names)
        message(STATUS "Removing ${name}, no longer part of the site")
        file(REMOVE ${SITE}/${name})
    endif()
endforeach()
file(TOUCH ${STAMP})
