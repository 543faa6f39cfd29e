# SPDX-License-Identifier: GPL-3.0-or-later
# kvotarium_windows_resources(<target>): gives a Windows program Kvotarium's resources: the
# application manifest (common controls 6, asInvoker, no uiAccess, no DPI awareness), the icon
# MAINICON rendered at build time from MAINICON.svg, and the version record from
# PROJECT_VERSION. The program target (src/app) calls it; so does the resources' own test.
#
# The icon: rsvg-convert renders the SVG at each size, make_ico.py packs the PNGs into one
# .ico. The .rc and the manifest are configured once per build folder.

set(KVOTARIUM_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})

function(kvotarium_windows_resources target)
    set(out ${PROJECT_BINARY_DIR}/windows-resources)
    if(NOT TARGET kvotarium_mainicon_ico)
        find_package(Python3 REQUIRED COMPONENTS Interpreter)
        set(svg ${KVOTARIUM_RESOURCES_DIR}/MAINICON.svg)
        set(pngs)
        foreach(size 16 24 32 48 64 128 256)
            set(png ${out}/MAINICON-${size}.png)
            kvotarium_render_svg(${png} ${svg} ${size}
                                 COMMENT "Rendering MAINICON at ${size}x${size}")
            list(APPEND pngs ${png})
        endforeach()
        add_custom_command(OUTPUT ${out}/MAINICON.ico
            COMMAND Python3::Interpreter ${KVOTARIUM_RESOURCES_DIR}/make_ico.py
                    ${out}/MAINICON.ico ${pngs}
            DEPENDS ${pngs} ${KVOTARIUM_RESOURCES_DIR}/make_ico.py
            COMMENT "Packing MAINICON.ico"
            VERBATIM)
        add_custom_target(kvotarium_mainicon_ico DEPENDS ${out}/MAINICON.ico)

        set(KVOTARIUM_VERSION_QUAD
            "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
        set(KVOTARIUM_VERSION_COMMAS
            "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
        set(KVOTARIUM_MANIFEST ${out}/kvotarium.manifest)
        set(KVOTARIUM_MAINICON_ICO ${out}/MAINICON.ico)
        configure_file(${KVOTARIUM_RESOURCES_DIR}/kvotarium.manifest.in ${KVOTARIUM_MANIFEST} @ONLY)
        configure_file(${KVOTARIUM_RESOURCES_DIR}/kvotarium.rc.in ${out}/kvotarium.rc @ONLY)
    endif()
    target_sources(${target} PRIVATE ${out}/kvotarium.rc)
    # Recompiled when the icon or the manifest changes (a property of the target's folder).
    set_source_files_properties(${out}/kvotarium.rc TARGET_DIRECTORY ${target} PROPERTIES
        OBJECT_DEPENDS "${out}/MAINICON.ico;${out}/kvotarium.manifest")
    add_dependencies(${target} kvotarium_mainicon_ico)
endfunction()
