# Helpers shared by every folder: tests, fuzz targets and benchmarks.

# Sanitizer options come from the programs themselves (tests/support/xe_sanitizer_options.cpp);
# the environment only names the leak suppressions, as one entry, since test
# properties travel as a flat list.
set(XE_TEST_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")

# xe_test_code(<target>)
# Code that only tests, replays or measures: in the debug configuration it is
# compiled without optimisation, under the same sanitizers. Most of a debug build's
# time is the optimiser working through the test programs' assertions and tables;
# the libraries they test keep the configuration's own flags.
function(xe_test_code target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
endfunction()

# Cases of a program that run together in one ctest entry; larger suites are split.
set(XE_PART_CASES 40 CACHE STRING "At most this many cases of a suite share a test process")
set(_XE_DISCOVERY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/XeTestDiscovery.cmake)

# xe_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [ALONE pattern...])
# One GoogleTest program. Its cases are listed when ctest starts (not during the build)
# and run a suite per process (cmake/XeTestDiscovery.cmake); TIMEOUT is per case. ALONE
# names the cases (GoogleTest wildcards) that change process-wide state and so run in a
# process of their own.
function(xe_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ALONE" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 60)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE XeTestMain ${T_LIBS})
    _xe_link_closure(${name} closure)
    if(XeBaseLib330U IN_LIST closure)
        target_link_libraries(${name} PRIVATE XeTestTextSettings)
    endif()
    # GoogleTest, with the platform library's main headers where it is linked.
    if(XePlatformLib330U IN_LIST closure)
        target_precompile_headers(${name} REUSE_FROM XeTestPlatformPch)
    else()
        target_precompile_headers(${name} REUSE_FROM XeTestMain)
    endif()
    xe_test_code(${name})

    # The libraries it links directly are labels, as for the fuzz replays of their
    # readers (-L XeClassLib330U runs the class library's programs and corpora), and
    # so is the folder's name: ctest matches labels as regular expressions, so
    # -L platform selects every program of tests/platform_*.
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" area "${rel}")
    _xe_library_labels(libraries ${T_LIBS})
    set(labels ${area} ${libraries} ${T_LABELS})
    list(REMOVE_DUPLICATES labels)

    set(base ${CMAKE_CURRENT_BINARY_DIR}/${name})
    set(include_file ${base}_include.cmake)
    set_property(GLOBAL APPEND PROPERTY XE_TEST_PROGRAMS
        "$<TARGET_FILE:${name}>|${CMAKE_CURRENT_SOURCE_DIR}|${base}")
    string(CONCAT content
        "if(EXISTS [==[$<TARGET_FILE:${name}>]==])\n"
        "  include([==[${_XE_DISCOVERY_SCRIPT}]==])\n"
        "  xe_test_entries(EXE [==[$<TARGET_FILE:${name}>]==]\n"
        "    WORKDIR [==[${CMAKE_CURRENT_SOURCE_DIR}]==] TIMEOUT ${T_TIMEOUT}\n"
        "    PART_CASES ${XE_PART_CASES}\n"
        "    LABELS [==[${labels}]==] ENV [==[${XE_TEST_ENV}]==] ALONE [==[${T_ALONE}]==]\n"
        "    LISTING [==[${base}_list.txt]==]\n"
        "    SUITES_FILE [==[${base}_suites.cmake]==] CASES_FILE [==[${base}_cases.cmake]==]\n"
        "    INCLUDER \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
        "else()\n"
        "  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\n"
        "endif()\n")
    file(GENERATE OUTPUT ${include_file} CONTENT "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# xe_add_test_listing()
# Called once every test program exists: when ctest starts, the programs whose
# listing is older than the program list their cases all at once, before the
# directories read them one by one (cmake/XeTestDiscovery.cmake).
function(xe_add_test_listing)
    get_property(programs GLOBAL PROPERTY XE_TEST_PROGRAMS)
    set(file ${CMAKE_BINARY_DIR}/xe_test_listing.cmake)
    file(GENERATE OUTPUT ${file} CONTENT
        "include([==[${_XE_DISCOVERY_SCRIPT}]==])\nxe_list_tests_at_once([==[${programs}]==])\n")
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# The test label of a library: the name of the deliverable or library it is (the
# object and static libraries that carry a module's parts to its tests, named
# <Library>Parts or <Library>Core, give the module's name; XE_LIBRARY names it where
# the name does not tell), so that ctest -L <Library> runs its unit tests and its
# fuzz replays. Empty for what no library owns (test helpers, outside libraries).
function(_xe_library_label lib out)
    set(${out} "" PARENT_SCOPE)
    if(NOT TARGET ${lib})
        return()
    endif()
    get_target_property(named ${lib} XE_LIBRARY)
    if(named)
        set(${out} ${named} PARENT_SCOPE)
        return()
    endif()
    if(lib MATCHES "^(.+)(Parts|Core)$")
        set(base ${CMAKE_MATCH_1})
        foreach(candidate ${base} ${base}330U ${base}U)
            if(TARGET ${candidate} AND NOT candidate STREQUAL lib)
                set(${out} ${candidate} PARENT_SCOPE)
                return()
            endif()
        endforeach()
    endif()
    get_property(areas GLOBAL PROPERTY XE_OWNED_AREAS)
    if(";${areas};" MATCHES "=${lib};")
        set(${out} ${lib} PARENT_SCOPE)
    endif()
endfunction()

# The labels of the libraries a test or replay program links directly.
function(_xe_library_labels out)
    set(labels "")
    foreach(lib ${ARGN})
        _xe_library_label(${lib} label)
        if(label)
            list(APPEND labels ${label})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES labels)
    set(${out} "${labels}" PARENT_SCOPE)
endfunction()

# xe_add_fuzz(<name> SOURCE <file> [LIBS ...])
# The target itself (clang, -fsanitize=fuzzer) when XE_FUZZERS is on; otherwise a
# replay program that runs the checked-in corpus fuzz/corpus/<name> as a ctest test.
function(xe_add_fuzz name)
    cmake_parse_arguments(F "" "SOURCE" "LIBS" ${ARGN})
    set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    if(XE_FUZZERS)
        add_executable(fuzz_${name} ${F_SOURCE})
        target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    else()
        if(NOT TARGET XeReplayMain)
            # Compiled once for every replay program.
            add_library(XeReplayMain OBJECT ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp
                ${CMAKE_SOURCE_DIR}/tests/support/xe_sanitizer_options.cpp)
            set_target_properties(XeReplayMain PROPERTIES POSITION_INDEPENDENT_CODE OFF)
            target_compile_options(XeReplayMain PRIVATE -fPIE)
            xe_test_code(XeReplayMain)
        endif()
        add_executable(replay_${name} ${F_SOURCE})
        target_link_libraries(replay_${name} PRIVATE XeReplayMain ${F_LIBS})
        xe_test_code(replay_${name})
        add_test(NAME fuzz_replay.${name} COMMAND replay_${name} ${corpus})
        # Labelled with the libraries whose readers it feeds, as their unit tests are,
        # so that -L XePlatformLib330U replays the platform library's corpora with its
        # tests.
        _xe_library_labels(libraries ${F_LIBS})
        set_tests_properties(fuzz_replay.${name} PROPERTIES
            TIMEOUT 120 LABELS "fuzz;${libraries}" ENVIRONMENT "${XE_TEST_ENV}")
    endif()
endfunction()

# xe_add_bench(<name> SOURCES ... [LIBS ...])
# Google Benchmark programs: built by every preset so they never rot, run by make bench.
function(xe_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main ${B_LIBS})
    # Measured in the release configuration only; the debug build just keeps them
    # compiling.
    xe_test_code(${name})
endfunction()

# xe_owns(<library> <path>...)
# The folders and header files (relative to the source root) that belong to a
# library: its sources, its private headers and its public header folder. The
# include check refuses any other target that includes one of them without
# linking the library.
function(xe_owns library)
    foreach(path ${ARGN})
        set_property(GLOBAL APPEND PROPERTY XE_OWNED_AREAS "${path}=${library}")
    endforeach()
endfunction()

# xe_never_includes(<folder> NEVER <path>... [EXCEPT <header>...] [COUNTED])
# A rule of a floor plan: no file below the folder includes a header that lies below
# one of the paths (all relative to the source root), unless the header is one the
# rule names as an exception (a header, or a folder of them). A public header counts as a file of the area that
# xe_counts_as gives it when it includes; with COUNTED, also when it is included (a
# rule between floors, not one that keeps an area's private headers its own). The
# include check refuses such an include where it is written.
function(xe_never_includes from)
    cmake_parse_arguments(arg "COUNTED" "" "NEVER;EXCEPT" ${ARGN})
    list(JOIN arg_EXCEPT "!" except)
    set(property XE_NEVER_RULES)
    if(arg_COUNTED)
        set(property XE_FLOOR_RULES)
    endif()
    foreach(to ${arg_NEVER})
        if(except)
            set_property(GLOBAL APPEND PROPERTY ${property} "${from}>${to}!${except}")
        else()
            set_property(GLOBAL APPEND PROPERTY ${property} "${from}>${to}")
        endif()
    endforeach()
endfunction()

# xe_private_areas(<root> <area>... [ALLOW <area>:<area>...])
# The areas of a library below its root folder: the headers beside an area's sources
# are its own, and no other area includes them, except where ALLOW names the pair
# (the first area builds on the second). Headers directly in the root are the ground
# floor every area shares.
function(xe_private_areas root)
    cmake_parse_arguments(arg "" "" "ALLOW" ${ARGN})
    foreach(from ${arg_UNPARSED_ARGUMENTS})
        set(others "")
        foreach(to ${arg_UNPARSED_ARGUMENTS})
            if(NOT to STREQUAL from AND NOT "${from}:${to}" IN_LIST arg_ALLOW)
                list(APPEND others ${root}/${to})
            endif()
        endforeach()
        if(others)
            xe_never_includes(${root}/${from} NEVER ${others})
        endif()
    endforeach()
endfunction()

# xe_floor_plan(<root> FLOORS <area>... [REACHES <area>:<header>...])
# Areas of a library listed bottom up: an area never includes a header of an area
# above it. REACHES names the headers above it that an area still includes (an
# upward reach kept on purpose, or not yet taken apart); any other is refused.
# Public headers count as the area that xe_counts_as gives them.
function(xe_floor_plan root)
    cmake_parse_arguments(arg "" "" "FLOORS;REACHES" ${ARGN})
    list(LENGTH arg_FLOORS n)
    math(EXPR last "${n} - 1")
    foreach(i RANGE ${last})
        list(GET arg_FLOORS ${i} from)
        math(EXPR j "${i} + 1")
        if(j GREATER last)
            break()
        endif()
        foreach(k RANGE ${j} ${last})
            list(GET arg_FLOORS ${k} to)
            set(except "")
            foreach(reach ${arg_REACHES})
                if(reach MATCHES "^${from}:(.+)$")
                    set(header ${CMAKE_MATCH_1})
                    string(FIND "${header}" "${to}/" at)
                    get_property(counted GLOBAL PROPERTY XE_COUNTS_${header})
                    if(at EQUAL 0 OR counted STREQUAL "${root}/${to}")
                        list(APPEND except ${header})
                    endif()
                endif()
            endforeach()
            xe_never_includes(${root}/${from} NEVER ${root}/${to} EXCEPT ${except} COUNTED)
        endforeach()
    endforeach()
endfunction()

# xe_counts_as(<folder> <header>...)
# Public headers (paths from the source root) that count as files of the folder for
# the floor plans: an include of one, or from one, is an include of that area.
function(xe_counts_as folder)
    foreach(h ${ARGN})
        set_property(GLOBAL APPEND PROPERTY XE_COUNTS "${h}=${folder}")
        set_property(GLOBAL PROPERTY XE_COUNTS_${h} "${folder}")
    endforeach()
endfunction()

# xe_public(<path>...)
# Headers outside include/ and port/include/ that other libraries may include: the
# interface of a small static library kept beside its sources, the layer's internals
# that its libraries share. Every other header below a library's folders is private
# to it (and to the tests, benchmarks and fuzz targets, which see everything).
function(xe_public)
    set_property(GLOBAL APPEND PROPERTY XE_PUBLIC_AREAS ${ARGN})
endfunction()

# xe_includes_unlinked(<target> <library>...)
# A program that loads the libraries by name at run time and so must not link
# them, yet reads their declarations.
function(xe_includes_unlinked target)
    set_property(TARGET ${target} APPEND PROPERTY XE_INCLUDES_UNLINKED ${ARGN})
endfunction()

function(_xe_all_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        _xe_all_targets(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# What a target links, with the libraries that those bring along publicly.
function(_xe_link_closure target out)
    get_target_property(pending ${target} LINK_LIBRARIES)
    if(NOT pending)
        set(pending "")
    endif()
    set(seen "")
    while(pending)
        list(POP_FRONT pending lib)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(lib MATCHES "^::@" OR lib IN_LIST seen OR NOT TARGET ${lib})
            continue()
        endif()
        list(APPEND seen ${lib})
        get_target_property(next ${lib} INTERFACE_LINK_LIBRARIES)
        if(next)
            list(APPEND pending ${next})
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# xe_add_include_check()
# Called once every target exists: writes what each target links, where it looks
# for headers and which sources it compiles, and registers the ctest test that
# scans those sources (cmake/XeIncludeCheck.cmake).
function(xe_add_include_check)
    _xe_all_targets(${CMAKE_SOURCE_DIR} targets)
    get_property(areas GLOBAL PROPERTY XE_OWNED_AREAS)
    get_property(never GLOBAL PROPERTY XE_NEVER_RULES)
    get_property(floors GLOBAL PROPERTY XE_FLOOR_RULES)
    get_property(counts GLOBAL PROPERTY XE_COUNTS)
    get_property(public GLOBAL PROPERTY XE_PUBLIC_AREAS)
    set(text "set(XE_ROOT \"${CMAKE_SOURCE_DIR}\")\nset(XE_AREAS \"${areas}\")\n")
    string(APPEND text "set(XE_NEVER \"${never}\")\nset(XE_FLOORS \"${floors}\")\nset(XE_COUNTS \"${counts}\")\n"
        "set(XE_PUBLIC \"${public}\")\n")
    foreach(t ${targets})
        get_target_property(type ${t} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        _xe_link_closure(${t} links)
        get_target_property(unlinked ${t} XE_INCLUDES_UNLINKED)
        if(NOT unlinked)
            set(unlinked "")
        endif()
        foreach(l ${t} ${links})
            if(TARGET ${l})
                get_target_property(stands ${l} XE_STANDS_FOR)
                if(stands)
                    list(APPEND unlinked ${stands})
                endif()
            endif()
        endforeach()
        get_target_property(srcdir ${t} SOURCE_DIR)
        string(APPEND text "list(APPEND XE_TARGETS ${t})\n"
            "set(XE_LINKS_${t} \"${links};${unlinked}\")\n"
            "set(XE_SRCDIR_${t} \"${srcdir}\")\n"
            "set(XE_DIRS_${t} \"$<TARGET_PROPERTY:${t},INCLUDE_DIRECTORIES>\")\n"
            "set(XE_SRCS_${t} \"$<TARGET_PROPERTY:${t},SOURCES>\")\n")
    endforeach()
    set(manifest ${CMAKE_BINARY_DIR}/xe_include_manifest.cmake)
    file(GENERATE OUTPUT ${manifest} CONTENT "${text}")
    # In six parts that run side by side (shares of about the same number of
    # sources), the longest tests: started first.
    foreach(part 0 1 2 3 4 5)
        add_test(NAME build.include_check.${part}
            COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DPART=${part} -DPARTS=6
                -P ${CMAKE_SOURCE_DIR}/cmake/XeIncludeCheck.cmake)
        set_tests_properties(build.include_check.${part} PROPERTIES LABELS build TIMEOUT 120
            COST 10000)
    endforeach()
    # The check itself, on planted includes across the rules of a small tree and
    # across the floor plans of this one.
    add_test(NAME build.include_check_rules
        COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_SOURCE_DIR}/cmake/XeIncludeCheck.cmake
            -DWORK=${CMAKE_BINARY_DIR}/include_check_rules -DMANIFEST=${manifest}
            -P ${CMAKE_SOURCE_DIR}/tests/build/include_check_rules.cmake)
    set_tests_properties(build.include_check_rules PROPERTIES LABELS build TIMEOUT 60)
endfunction()

# xe_add_resources(<target> <script.rc>)
# Compiles the resource script (strings, dialog and menu templates, bitmaps, icons,
# files of other types) into the table the target exports as XeResourceTable, where
# FindResourceW, LoadStringW and the loaders of xeport/resource.h find them. One
# script per target.
function(xe_add_resources target script)
    get_filename_component(script ${script} ABSOLUTE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
    add_custom_command(OUTPUT ${out}
        COMMAND xe_rc ${script} ${out} ${out}.d
        DEPENDS xe_rc ${script}
        DEPFILE ${out}.d
        COMMENT "Compiling the resources of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${out})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        # A program's table is found through its own dynamic symbols.
        target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=XeResourceTable)
    endif()
endfunction()

# xe_link_rule(NEVER|REACHES <regular expression> <target>...)
# What the built binaries of the targets may reach through their NEEDED entries,
# followed transitively (a library's file name is matched): the link check
# (cmake/XeLinkCheck.cmake, ctest label build) refuses a binary that reaches a
# library it must NEVER reach, or none that it REACHES.
function(xe_link_rule kind pattern)
    foreach(t ${ARGN})
        set_property(GLOBAL APPEND PROPERTY XE_LINK_RULES "${kind}" "${pattern}" "$<TARGET_FILE:${t}>")
    endforeach()
endfunction()

# xe_add_link_check()
# Called once every rule is made: registers the ctest test build.link_check.
function(xe_add_link_check)
    find_program(XE_READELF NAMES readelf ${CMAKE_READELF})
    get_property(rules GLOBAL PROPERTY XE_LINK_RULES)
    set(manifest ${CMAKE_BINARY_DIR}/xe_link_manifest.cmake)
    file(GENERATE OUTPUT ${manifest} CONTENT "set(XE_LINK_RULES [==[${rules}]==])\n")
    add_test(NAME build.link_check
        COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DREADELF=${XE_READELF}
            -P ${CMAKE_SOURCE_DIR}/cmake/XeLinkCheck.cmake)
    set_tests_properties(build.link_check PROPERTIES LABELS build TIMEOUT 120)
endfunction()

# xe_builds_sources_of(<target> <library>...)
# A static build of the libraries' own sources (the installer's copy): for the include
# check, the target and whatever links it stand for those libraries.
function(xe_builds_sources_of target)
    set_property(TARGET ${target} APPEND PROPERTY XE_STANDS_FOR ${ARGN})
endfunction()

# xe_set_file_version(<target> <major> <minor> <patch> <build>)
# Writes the binary's file and product version as the ELF note ".note.xe.version"
# that the layer's GetFileVersionInfoSizeA reads (xeport/version.h), without loading it.
function(xe_set_file_version target major minor patch build)
    math(EXPR ms "(${major} << 16) | ${minor}" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR ls "(${patch} << 16) | ${build}" OUTPUT_FORMAT HEXADECIMAL)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_note.c)
    file(GENERATE OUTPUT ${out} CONTENT
"/* The file version of ${target}: ${major},${minor},${patch},${build}. */
#include <stdint.h>
__attribute__((section(\".note.xe.version\"), used, aligned(4)))
static const struct {
    uint32_t namesz, descsz, type;
    char name[12];
    uint32_t desc[4];
} xe_version_note = {9, 16, 0x5845, \"Kestrova\", {${ms}u, ${ls}u, ${ms}u, ${ls}u}};
")
    target_sources(${target} PRIVATE ${out})
endfunction()
