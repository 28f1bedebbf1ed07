# The named codes of the message catalogue as constants: every row written
# "0xCODE NAME<TAB>template" gives XE_MSG_NAME, so that product code names a code
# instead of writing its number. Included while configuring (xe_gen_msg_codes); the
# header is written only when its text changes, and the catalogue is a configure
# dependency, so a new name reaches the build at once.
function(xe_gen_msg_codes catalogue header)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${catalogue}")
    file(STRINGS "${catalogue}" lines ENCODING UTF-8 REGEX "^0[xX][0-9A-Fa-f]+ [A-Z][A-Z0-9_]*\t")
    set(body "")
    set(seen "")
    foreach(line ${lines})
        string(REGEX MATCH "^0[xX]([0-9A-Fa-f]+) ([A-Z][A-Z0-9_]*)\t" _ "${line}")
        set(hex "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        if(name IN_LIST seen)
            message(FATAL_ERROR "xe_gen_msg_codes: ${catalogue}: ${name} names two codes")
        endif()
        list(APPEND seen ${name})
        string(TOUPPER "${hex}" hex)
        string(APPEND body "inline constexpr int32_t XE_MSG_${name} = (int32_t)0x${hex}u;\n")
    endforeach()
    # The catalogue by its path in the tree, so that every build folder writes the same text.
    file(RELATIVE_PATH shown "${CMAKE_SOURCE_DIR}" "${catalogue}")
    set(text "// Generated from ${shown} by cmake/XeGenMsgCodes.cmake: do not edit.\n")
    string(APPEND text "// The codes of the message catalogue that the product names.\n")
    string(APPEND text "#pragma once\n\n#include <cstdint>\n\n${body}")
    set(old "")
    if(EXISTS "${header}")
        file(READ "${header}" old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE "${header}" "${text}")
    endif()
endfunction()
