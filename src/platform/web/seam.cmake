# SPDX-License-Identifier: GPL-3.0-or-later
# kvotarium_web_seam(<output> <header>...): the page's side of the numbers that cross between
# the web backend's C++ and its JavaScript (web_seam.h). A seam enum is one that crosses to the
# page: the line before it says so ("// seam"), and it is written
# "enum [class] TName : int { ... }". Each becomes KvSeam.Name, an object of its members and
# their values, in the Emscripten library <output>. A seam enum written otherwise, or a member
# of one that the rule cannot read, stops the configuration, so that the two sides never
# disagree in silence; an enum without the mark stays C++'s. Written at configure time, again
# whenever a header changes, and only when its text changes.
function(kvotarium_web_seam output)
    set(tables "")
    foreach(header ${ARGN})
        file(READ ${header} text)
        string(REGEX MATCHALL "//[ \t]*seam[ \t]*\n[ \t]*enum[^{;]*{[^}]*}" marked "${text}")
        get_filename_component(header_name ${header} NAME)
        foreach(enum ${marked})
            string(REGEX REPLACE "//[^\n]*" "" enum "${enum}")
            string(STRIP "${enum}" enum)
            if(NOT enum MATCHES "^enum (class )?T([A-Za-z0-9]+) : int {([^}]*)}$")
                message(FATAL_ERROR "${header_name}: a seam enum is written "
                        "\"enum [class] TName : int {\", not \"${enum}\"")
            endif()
            set(name ${CMAKE_MATCH_2})
            string(REPLACE "," ";" members "${CMAKE_MATCH_3}")
            set(value -1)
            set(entries "")
            foreach(member ${members})
                string(STRIP "${member}" member)
                if(member STREQUAL "")
                    continue()
                elseif(member MATCHES "^([A-Za-z][A-Za-z0-9]*)[ \t\r\n]*=[ \t\r\n]*([0-9]+)$")
                    set(value ${CMAKE_MATCH_2})
                    set(member ${CMAKE_MATCH_1})
                elseif(member MATCHES "^[A-Za-z][A-Za-z0-9]*$")
                    math(EXPR value "${value} + 1")
                else()
                    message(FATAL_ERROR "${header_name}: T${name}: cannot read \"${member}\"")
                endif()
                string(APPEND entries " ${member}: ${value},")
            endforeach()
            string(APPEND tables "        // T${name}, ${header_name}\n")
            string(APPEND tables "        ${name}: {${entries} },\n")
        endforeach()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
    endforeach()
    file(CONFIGURE OUTPUT ${output} @ONLY CONTENT [=[
// Written by src/platform/web/seam.cmake from the seam enums of web_seam.h, list_rules.h and
// list_set.h, which are where to change them.
mergeInto(LibraryManager.library, {
    $KvSeam: {
@tables@    },
});
]=])
endfunction()
