# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end tests of kvotarium.exe under Wine on a virtual X display (windows_scenarios.py,
# through wineharness.py and our probe winprobe.exe). Included by CMakeLists.txt in a Windows
# build, whose CMAKE_CROSSCOMPILING_EMULATOR is the Wine command.
#
# The tests share one Wine desktop: an Xvfb display with openbox and a Norwegian keyboard, a
# persistent wineserver for a prefix of their own (wine-e2e in the build folder, apart from the
# unit tests' prefix, whose desktop has no display), and a keep-alive on that display. The
# fixture wine_desktop starts it before the first test and ends it after the last; the tests
# take turns on it (RESOURCE_LOCK), since every program of the prefix draws through the one
# desktop process.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The probe: a console program of ours that reads the windows of another program.
add_executable(winprobe winprobe.cpp)
target_link_libraries(winprobe PRIVATE psapi gdi32)
kvotarium_warnings(winprobe)

list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " kvotarium_wine_command)
set(kvotarium_wine_state ${CMAKE_CURRENT_BINARY_DIR}/wine-desktop.json)
set(kvotarium_wine_harness ${CMAKE_CURRENT_SOURCE_DIR}/wineharness.py)

add_test(NAME wine_desktop_up
         COMMAND ${Python3_EXECUTABLE} ${kvotarium_wine_harness} up
                 --wine ${kvotarium_wine_command} --probe $<TARGET_FILE:winprobe>
                 --prefix ${CMAKE_BINARY_DIR}/wine-e2e --state ${kvotarium_wine_state})
add_test(NAME wine_desktop_down
         COMMAND ${Python3_EXECUTABLE} ${kvotarium_wine_harness} down
                 --state ${kvotarium_wine_state})
# A fresh prefix takes a minute to make on a loaded machine.
set_tests_properties(wine_desktop_up PROPERTIES FIXTURES_SETUP wine_desktop LABELS e2e
                     TIMEOUT 300 SKIP_RETURN_CODE 77)
set_tests_properties(wine_desktop_down PROPERTIES FIXTURES_CLEANUP wine_desktop LABELS e2e
                     TIMEOUT 120)

# kvotarium_add_wine_test(<name> <script in this folder> [arguments...])
function(kvotarium_add_wine_test name script)
    add_test(NAME ${name}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${ARGN}
                     --program $<TARGET_FILE:kvotarium> --probe $<TARGET_FILE:winprobe>
                     --desktop ${kvotarium_wine_state} --version ${PROJECT_VERSION})
    set_tests_properties(${name} PROPERTIES LABELS e2e TIMEOUT 300 SKIP_RETURN_CODE 77
                         FIXTURES_REQUIRED wine_desktop RESOURCE_LOCK wine_desktop)
endfunction()

foreach(scenario first_start typed_with_completion typed_text_stays_visible zero_time_amount
                 not_a_number_in_english directory_in_place_of_enhet locked_list_file om_box)
    kvotarium_add_wine_test(e2e_windows_${scenario} windows_scenarios.py ${scenario})
endforeach()

# The one-label Win32 window that bench/startup/measure_wine.py measures the program's start-up
# against: a benchmark's baseline, built here with the same compiler, flags and static run-time
# as the program, since a Windows build has no benchmarks of its own.
add_executable(baseline_label_win32 WIN32 ${PROJECT_SOURCE_DIR}/bench/startup/baseline_label_win32.cpp)
kvotarium_warnings(baseline_label_win32)
# The same window with the program's manifest (common controls 6, as the program must load
# them): the part of the program's start-up that is Windows' own, measured beside it.
set(kvotarium_baseline_v6_rc ${CMAKE_CURRENT_BINARY_DIR}/baseline_label_win32_v6.rc)
file(CONFIGURE OUTPUT ${kvotarium_baseline_v6_rc} CONTENT
     "#include <winresrc.h>\nCREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"${PROJECT_BINARY_DIR}/windows-resources/kvotarium.manifest\"\n")
set_source_files_properties(${kvotarium_baseline_v6_rc} PROPERTIES
    OBJECT_DEPENDS ${PROJECT_BINARY_DIR}/windows-resources/kvotarium.manifest)
add_executable(baseline_label_win32_v6 WIN32
               ${PROJECT_SOURCE_DIR}/bench/startup/baseline_label_win32.cpp ${kvotarium_baseline_v6_rc})
kvotarium_warnings(baseline_label_win32_v6)
# The program's twelve standard controls, font and manifest with nothing of ours: what the
# system itself takes for such a window, beside the program.
add_executable(baseline_controls_win32 WIN32
               ${PROJECT_SOURCE_DIR}/bench/startup/baseline_controls_win32.cpp ${kvotarium_baseline_v6_rc})
target_link_libraries(baseline_controls_win32 PRIVATE comctl32)
kvotarium_warnings(baseline_controls_win32)

# Random user sessions (windows_monkey.py, the X-server monkey of monkey.py with every key
# checked through the probe), against the core's own worked solutions through solve_tool, which
# runs under Wine too. A fresh seed each run, printed; a few hundred steps.
add_executable(kvotarium_solve_tool solve_tool.cpp)
target_link_libraries(kvotarium_solve_tool PRIVATE kvotarium_core)
kvotarium_warnings(kvotarium_solve_tool)
kvotarium_add_wine_test(e2e_windows_monkey windows_monkey.py
                        --solver $<TARGET_FILE:kvotarium_solve_tool> --steps 300)
# About five minutes for 300 steps; it holds the shared desktop meanwhile.
# `windows_monkey.py --seed S --steps N ...` (the command above) replays a seed.
set_tests_properties(e2e_windows_monkey PROPERTIES TIMEOUT 900)
