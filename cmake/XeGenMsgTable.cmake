# Generates one language table of the message catalogue from its data file.
#   cmake -DIN=messages-xx.txt -DOUT=Xe_MsgTable_xx.cpp -DSYMBOL=g_msgTableXx [-DQUIET=1]
#         -P XeGenMsgTable.cmake
# Data file: UTF-8; lines starting with '#' are comments; every other non-empty line
# is "0xCODE<TAB>template" or "0xCODE NAME<TAB>template" (the name is for
# XeGenMsgCodes.cmake), where "\n" in a template is a line feed and everything else is
# literal. Rows keep their order (a lookup takes the first row of a code).
# A missing file gives an empty table and malformed lines are skipped with a
# warning (a status line with QUIET), so a translation still being written never
# breaks the build.
cmake_minimum_required(VERSION 3.25)

foreach(_var IN ITEMS IN OUT SYMBOL)
    if(NOT DEFINED ${_var})
        message(FATAL_ERROR "XeGenMsgTable: ${_var} is not set")
    endif()
endforeach()

set(_content "")
if(EXISTS "${IN}")
    file(READ "${IN}" _content)
    file(READ "${IN}" _bom LIMIT 3 HEX)
    if(_bom STREQUAL "efbbbf")
        string(SUBSTRING "${_content}" 3 -1 _content)
    endif()
else()
    message(STATUS "XeGenMsgTable: ${IN} does not exist yet; ${SYMBOL} is empty")
endif()

# CMake lists split at ";", take a backslash as an escape and treat brackets
# specially: hide those behind control characters while the text travels as a list.
string(ASCII 1 _semi)
string(ASCII 2 _open)
string(ASCII 3 _close)
string(ASCII 4 _newline)
string(ASCII 5 _backslash)
string(ASCII 9 _tab)
string(REPLACE "\\" "${_backslash}" _content "${_content}")
string(REPLACE ";" "${_semi}" _content "${_content}")
string(REPLACE "[" "${_open}" _content "${_content}")
string(REPLACE "]" "${_close}" _content "${_content}")
string(REPLACE "\r" "" _content "${_content}")
string(REPLACE "\n" ";" _lines "${_content}")

set(_level WARNING)
if(QUIET)
    set(_level STATUS)
endif()

set(_rows "")
set(_count 0)
set(_lineNo 0)
foreach(_line IN LISTS _lines)
    math(EXPR _lineNo "${_lineNo} + 1")
    if(_line STREQUAL "" OR _line MATCHES "^#")
        continue()
    endif()
    if(NOT _line MATCHES "^0[xX]([0-9A-Fa-f]+)( [A-Z][A-Z0-9_]*)?${_tab}(.*)$")
        message(${_level} "XeGenMsgTable: ${IN}:${_lineNo}: not a \"0xCODE<TAB>template\" row; skipped")
        continue()
    endif()
    set(_hex "${CMAKE_MATCH_1}")
    set(_text "${CMAKE_MATCH_3}")
    string(LENGTH "${_hex}" _hexLength)
    if(_hexLength GREATER 8)
        message(${_level} "XeGenMsgTable: ${IN}:${_lineNo}: code 0x${_hex} exceeds 32 bits; skipped")
        continue()
    endif()
    string(REPLACE "${_backslash}n" "${_newline}" _text "${_text}")
    string(REPLACE "${_backslash}" "\\\\" _text "${_text}")
    string(REPLACE "\"" "\\\"" _text "${_text}")
    string(REPLACE "${_newline}" "\\n" _text "${_text}")
    string(REPLACE "${_tab}" "\\t" _text "${_text}")
    # A "?" pair could read as a trigraph to older compilers.
    string(REPLACE "?" "\\?" _text "${_text}")
    string(REPLACE "${_semi}" ";" _text "${_text}")
    string(REPLACE "${_open}" "[" _text "${_text}")
    string(REPLACE "${_close}" "]" _text "${_text}")
    string(TOUPPER "${_hex}" _hex)
    string(APPEND _rows "    {(int)0x${_hex}u, u\"${_text}\"},\n")
    math(EXPR _count "${_count} + 1")
endforeach()

get_filename_component(_inName "${IN}" NAME)
set(_source "// Generated from ${_inName} at build time; do not edit.
#include \"classlib/values/Xe_MsgTables.h\"

namespace xe_class {

// ${_count} rows.
extern const Xe_ErrorMsgRow ${SYMBOL}[];
const Xe_ErrorMsgRow ${SYMBOL}[] = {
${_rows}    {-99999, nullptr},
};

} // namespace xe_class
")

# Rewrite only on change, so an untouched data file recompiles nothing.
file(WRITE "${OUT}.tmp" "${_source}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
