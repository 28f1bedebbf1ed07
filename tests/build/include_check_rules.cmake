# The include check's rules checked on planted includes: on a small tree of its own, where
# each case plants one include and says whether the check must refuse it, and with
# which words; and, given the tree's manifest, across the floor plans of this tree.
#   cmake -DCHECK=<cmake/XeIncludeCheck.cmake> -DWORK=<scratch folder> [-DMANIFEST=<manifest>] -P this file
cmake_minimum_required(VERSION 3.25)

# name | file that includes | what it includes | refused, or "" when the check passes
set(cases
    "across a rule|lib/Comm/reader.cpp|lib/Form/form_private.h|lib/Comm never includes lib/Form"
    "own private header|lib/Form/form.cpp|lib/Form/form_private.h|"
    "ground floor|lib/Comm/reader.cpp|lib/shared.h|"
    "a folder sharing the rule's prefix|lib/CommExtra/more.cpp|lib/Form/form_private.h|"
    "deeper below the folder|lib/Comm/deep/part.cpp|lib/Form/form_private.h|lib/Comm never includes lib/Form"
    "an exception of the rule|lib/Global/start.cpp|lib/Form/form_private.h|"
    "a bare include|lib/Form/form.cpp|form_private.h|write it \"lib/Form/form_private.h\""
    "a relative include|lib/Comm/reader.cpp|../Form/form_private.h|write it \"lib/Form/form_private.h\"")

set(failed "")
# What the check said of one planted include against what the case expects: a pass
# when expect is empty, else a refusal naming the include and the expected words.
macro(verdict label rc said include expect)
    if("${expect}" STREQUAL "")
        if(NOT ${rc} EQUAL 0)
            list(APPEND failed "${label}: refused an include the rules allow:\n${said}")
        endif()
    elseif(${rc} EQUAL 0)
        list(APPEND failed "${label}: passed an include that breaks a rule")
    else()
        string(FIND "${said}" "${include}" atInclude)
        string(FIND "${said}" "${expect}" atRule)
        if(atInclude LESS 0 OR atRule LESS 0)
            list(APPEND failed "${label}: refused without naming the include and \"${expect}\":\n${said}")
        endif()
    endif()
endmacro()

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
    file(WRITE "${root}/lib/Form/form.cpp" "#include \"lib/Form/form_private.h\"\n")
    file(WRITE "${root}/${from}" "#include \"${include}\"\n")
    set(sources "Form/form.cpp")
    string(REGEX REPLACE "^lib/" "" planted "${from}")
    list(APPEND sources "${planted}")
    list(REMOVE_DUPLICATES sources)
    file(WRITE "${root}/manifest.cmake"
        "set(XE_ROOT \"${root}\")\n"
        "set(XE_AREAS \"lib=Lib\")\n"
        "set(XE_NEVER \"lib/Comm>lib/Form;lib/Global>lib/Form!lib/Form/form_private.h;lib/Form>lib/Comm\")\n"
        "list(APPEND XE_TARGETS Lib)\n"
        "set(XE_LINKS_Lib \"\")\n"
        "set(XE_SRCDIR_Lib \"${root}/lib\")\n"
        "set(XE_DIRS_Lib \"${root}\")\n"
        "set(XE_SRCS_Lib \"${sources}\")\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${root}/manifest.cmake -P ${CHECK}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    verdict("${name}" "${rc}" "${out}${err}" "${from} includes " "${expect}")
endforeach()

# The floor plans of this tree: an include planted in each of port/, components/,
# hosts/ and platform/ across a floor or into another library's private header is
# refused with the rule it breaks; the reaches the plans allow pass.
# file that includes | what it includes | refused with, or "" when allowed
set(tree_cases
    "port/gdi/dc.cpp|port/include/xeport/commctrl.h|port/gdi never includes port/controls, a floor above it"
    "port/display/display.cpp|port/include/xeport/user.h|port/display never includes port/user, a floor above it"
    "port/include/xeport/wingdi.h|port/include/xeport/menu.h|port/gdi never includes port/user, a floor above it"
    "port/user/window.cpp|port/gdi/raster.h|port/user never includes port/gdi"
    "port/user/window.cpp|port/include/xeport/wingdi.h|"
    "port/gdi/dc.cpp|port/include/xeport/sysparams.h|"
    "port/sdl/sdl.cpp|port/internal/xeportui/surface.h|"
    "components/XeEdit/Xe_Edit.cpp|components/XeCombo/Xe_Combo.h|components/XeEdit never includes components/XeCombo"
    "components/XeDiv/Xe_DivTables.cpp|components/XePopupDiv/Xe_PopupDiv.h|components/XeDiv never includes components/XePopupDiv"
    "include/XeComCtl/Xe_ComTables.h|components/XeEdit/Xe_Edit.h|components/common never includes components/XeEdit"
    "components/mask/Xe_MENumLogic.cpp|components/XeMaskEdit/Xe_MaskEdit.h|components/mask never includes components/XeMaskEdit"
    "components/XePopupDiv/Xe_PopupDiv.h|components/XeDiv/Xe_Div.h|"
    "components/XeMaskEdit/Xe_MaskEdit.h|components/mask/Xe_MaskNumberFormat.h|"
    "hosts/HostFrame/MainFrameWindow.cpp|hosts/Kestrova330/KestrovaSApp.h|hosts/HostFrame never includes hosts/Kestrova330"
    "include/XeHostFrame/MainFrame.h|hosts/KestrovaX/KestrovaXCtrl.h|hosts/HostFrame never includes hosts/KestrovaX"
    "hosts/KestrovaX/KestrovaXCtrl.cpp|include/XeHostFrame/MainFrame.h|hosts/KestrovaX never includes include/XeHostFrame"
    "hosts/Kestrova330/KestrovaSApp.cpp|hosts/HostFrame/MenuBarShared.h|hosts/HostFrame/MenuBarShared.h, a private header of XeHostFrame"
    "hosts/HostFrame/MainFrameWindow.cpp|hosts/KestrovaX/KestrovaXIds.h|"
    "platform/Service/Global/Xe_PlatformGlobal.cpp|include/XePlatformLib/Xe_DataObject.h|platform/Service/Global never includes platform/Service/DataObject, a floor above it"
    "include/XePlatformLib/Xe_Component.h|include/XePlatformLib/Xe_MainForm.h|platform/Service/Component never includes platform/Service/Form, a floor above it"
    "platform/Service/Comm/Xe_CommJobs.cpp|platform/Service/Form/Xe_ContainerPrivate.h|platform/Service/Comm never includes platform/Service/Form"
    "platform/windows/Xe_PlatformTheme.h|components/common/Xe_ComTheme.h|components/common/Xe_ComTheme.h, a private header of XeComCtl330UParts"
    "platform/Service/Component/Common/Xe_Component.cpp|include/XePlatformLib/Xe_Container.h|"
    "platform/windows/Xe_FormWin32.cpp|include/XePlatformLib/Xe_Form.h|")
if(DEFINED MANIFEST)
    foreach(entry ${tree_cases})
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 0 from)
        list(GET fields 1 to)
        list(LENGTH fields n)
        set(expect "")
        if(n GREATER 2)
            list(GET fields 2 expect)
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${MANIFEST} "-DJUDGE=${from}|${to}"
            -P ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        verdict("${from} -> ${to}" "${rc}" "${out}${err}" "${from} includes ${to}" "${expect}")
    endforeach()
endif()

if(failed)
    list(JOIN failed "\n" text)
    message(FATAL_ERROR "${text}")
endif()
list(LENGTH cases n)
list(LENGTH tree_cases m)
message(STATUS "include check rules: ${n} cases on a small tree and ${m} on this one as expected")
