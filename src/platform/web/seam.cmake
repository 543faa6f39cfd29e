# SPDX-License-Identifier: GPL-3.0-or-later
# kvotarium_web_seam(<output> <header>...): the page's side of the numbers that cross between
# the web backend's C++ and its JavaScript (web_seam.h). Every enum of the headers that states
# its underlying type (enum [class] TName : int { ... }) becomes KvSeam.Name, an object of its
# members and their values, in the Emscripten library <output>; a member the rule cannot read
# stops the configuration, so that the two sides never disagree in silence. Written at
# configure time, again whenever a header changes, and only when its text changes.
function(kvotarium_web_seam output)
    set(tables "")
    foreach(header ${ARGN})
        file(READ ${header} text)
        string(REGEX REPLACE "//[^\n]*" "" text "${text}")
        string(REGEX MATCHALL "enum (class )?T[A-Za-z0-9]+ : int {[^}]*}" enums "${text}")
        get_filename_component(header_name ${header} NAME)
        foreach(enum ${enums})
            string(REGEX MATCH "enum (class )?T([A-Za-z0-9]+) : int {([^}]*)}" _ "${enum}")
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
// Written by src/platform/web/seam.cmake from the enums of web_seam.h, list_rules.h and
// list_set.h, which are where to change them.
mergeInto(LibraryManager.library, {
    $KvSeam: {
@tables@    },
});
]=])
endfunction()
