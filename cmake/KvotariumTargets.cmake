# SPDX-License-Identifier: GPL-3.0-or-later
# Shared settings for every target of the project: warnings, sanitizers and
# the one way a test is registered with CTest.

set(KVOTARIUM_WARNINGS -Wall -Wextra -Wconversion -Wshadow -Wpedantic)

# kvotarium_warnings(<target>): the project's warning set, errors when
# KVOTARIUM_WERROR is on (CI turns it on; a local build may not).
function(kvotarium_warnings target)
    target_compile_options(${target} PRIVATE ${KVOTARIUM_WARNINGS})
    if(KVOTARIUM_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# kvotarium_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...]
#                    [ARGS ...] [TIMEOUT seconds] [NO_GTEST_MAIN])
# One test program, linked against the same libraries as the program, run as one CTest test
# (with ARGS on its command line).
function(kvotarium_add_test name)
    cmake_parse_arguments(T "NO_GTEST_MAIN" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;ARGS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
    if(NOT T_NO_GTEST_MAIN)
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    kvotarium_warnings(${name})
    add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
    if(T_ENVIRONMENT)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
    endif()
endfunction()

# kvotarium_render_svg(<png> <svg> <size> [COMMENT text]): the rule that renders an SVG to a
# square PNG of <size> pixels at build time, with rsvg-convert, making the PNG's folder first.
# Every icon the build makes (the program's, the site's, the desktop's) is drawn this way.
function(kvotarium_render_svg png svg size)
    cmake_parse_arguments(R "" "COMMENT" "" ${ARGN})
    find_program(KVOTARIUM_RSVG_CONVERT rsvg-convert REQUIRED)
    if(NOT R_COMMENT)
        get_filename_component(name ${png} NAME)
        set(R_COMMENT "Rendering ${name}")
    endif()
    get_filename_component(folder ${png} DIRECTORY)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${KVOTARIUM_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
        DEPENDS ${svg}
        COMMENT "${R_COMMENT}"
        VERBATIM)
endfunction()
