# The include check's floor plan rules checked on a small tree of its own: each case
# plants one include and says whether the check must refuse it, and with which words.
#   cmake -DCHECK=<cmake/XeIncludeCheck.cmake> -DWORK=<scratch folder> -P this file
cmake_minimum_required(VERSION 3.25)

# name | file that includes | what it includes | refused, or "" when the check passes
set(cases
    "across a rule|lib/Comm/reader.cpp|../Form/form_private.h|lib/Comm never includes lib/Form"
    "own private header|lib/Form/form.cpp|form_private.h|"
    "ground floor|lib/Comm/reader.cpp|../shared.h|"
    "a folder sharing the rule's prefix|lib/CommExtra/more.cpp|../Form/form_private.h|"
    "through the library's header folder|lib/Global/start.cpp|Form/form_private.h|lib/Global never includes lib/Form"
    "deeper below the folder|lib/Comm/deep/part.cpp|../../Form/form_private.h|lib/Comm never includes lib/Form")

set(failed "")
foreach(entry ${cases})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 from)
    list(GET fields 2 include)
    list(LENGTH fields n)
    set(expect "")
    if(n GREATER 3)
        list(GET fields 3 expect)
    endif()

    string(MAKE_C_IDENTIFIER "${name}" id)
    set(root "${WORK}/${id}")
    file(REMOVE_RECURSE "${root}")
    file(WRITE "${root}/lib/shared.h" "#pragma once\n")
    file(WRITE "${root}/lib/Form/form_private.h" "#pragma once\n")
    file(WRITE "${root}/lib/Form/form.cpp" "#include \"form_private.h\"\n")
    file(WRITE "${root}/${from}" "#include \"${include}\"\n")
    set(sources "Form/form.cpp")
    string(REGEX REPLACE "^lib/" "" planted "${from}")
    list(APPEND sources "${planted}")
    list(REMOVE_DUPLICATES sources)
    file(WRITE "${root}/manifest.cmake"
        "set(XE_ROOT \"${root}\")\n"
        "set(XE_AREAS \"lib=Lib\")\n"
        "set(XE_NEVER \"lib/Comm>lib/Form;lib/Global>lib/Form;lib/Form>lib/Comm\")\n"
        "list(APPEND XE_TARGETS Lib)\n"
        "set(XE_LINKS_Lib \"\")\n"
        "set(XE_SRCDIR_Lib \"${root}/lib\")\n"
        "set(XE_DIRS_Lib \"${root}/lib\")\n"
        "set(XE_SRCS_Lib \"${sources}\")\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${root}/manifest.cmake -P ${CHECK}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(said "${out}${err}")
    if(expect STREQUAL "")
        if(NOT rc EQUAL 0)
            list(APPEND failed "${name}: refused a kept plan:\n${said}")
        endif()
    elseif(rc EQUAL 0)
        list(APPEND failed "${name}: passed an include that breaks a rule")
    elseif(NOT said MATCHES "${from} includes [^\n]*form_private.h: ${expect}")
        list(APPEND failed "${name}: refused without naming the include and the rule:\n${said}")
    endif()
endforeach()

if(failed)
    list(JOIN failed "\n" text)
    message(FATAL_ERROR "${text}")
endif()
list(LENGTH cases n)
message(STATUS "include check rules: ${n} cases as expected")
