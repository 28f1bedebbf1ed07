# Run by ctest (not by the build): lists a GoogleTest program's cases and writes the
# ctest entries for them.
#
# Each test process pays for the sanitizers' start and LeakSanitizer's exit scan, so a
# program's cases run together: one entry per test suite, split into parts of at most
# XE_PART_CASES cases when a suite is large. The cases named ALONE change process-wide
# state and keep a process of their own. A second file holds one entry per case, for
# running a single case by name (XE_TEST_CASES=1, or `ctest --preset dev-cases`).

cmake_policy(VERSION 3.25)

# A case that GoogleTest skipped ends its program with this code when the entry asks for
# it (XE_TEST_SKIPPED_EXIT, tests/support/xe_test_main.cpp), and the entry counts as
# skipped only then: a program that fails after the skip (a leak found at exit, a crash
# in a destructor) ends with its own code and fails, and no text a failing case prints
# can pass for a skip.

# _xe_fresh(<out> <file> <exe>): whether <file> was written after the program and
# after this script, so that listings and entries of an older program or made by an
# older script are made again.
function(_xe_fresh out file exe)
    set(fresh FALSE)
    if(EXISTS "${file}" AND "${file}" IS_NEWER_THAN "${exe}" AND
       "${file}" IS_NEWER_THAN "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
        set(fresh TRUE)
    endif()
    set(${out} ${fresh} PARENT_SCOPE)
endfunction()

function(_xe_quote out text)
    # Bracket arguments cannot hold their own closing bracket; names never hold "]==]".
    set(${out} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

function(_xe_write_entry file name exe filter props)
    _xe_quote(qn "${name}")
    _xe_quote(qe "${exe}")
    _xe_quote(qf "--gtest_filter=${filter}")
    file(APPEND "${file}" "add_test(${qn} ${qe} ${qf})\n")
    file(APPEND "${file}" "set_tests_properties(${qn} PROPERTIES ${props})\n")
endfunction()

# _xe_alone(<out> <case> <patterns>): whether a case matches one of the ALONE patterns
# (GoogleTest wildcards: "*" any text, "?" one character).
function(_xe_alone out case patterns)
    set(hit FALSE)
    foreach(p ${patterns})
        string(REGEX REPLACE "([][.+^$(){}|\\\\])" "\\\\\\1" rx "${p}")
        string(REPLACE "*" ".*" rx "${rx}")
        string(REPLACE "?" "." rx "${rx}")
        if(case MATCHES "^${rx}$")
            set(hit TRUE)
            break()
        endif()
    endforeach()
    set(${out} ${hit} PARENT_SCOPE)
endfunction()

# xe_list_tests_at_once(<exe|workdir|base>...): lists the cases of every program whose
# listing (<base>_list.txt) is missing or older than the program or this script, all
# programs at once: one pipeline of independent commands, each writing its own file.
function(xe_list_tests_at_once programs)
    set(commands "")
    foreach(entry ${programs})
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 exe)
        list(GET parts 1 workdir)
        list(GET parts 2 base)
        if(NOT EXISTS "${exe}")
            continue()
        endif()
        _xe_fresh(fresh "${base}_list.txt" "${exe}")
        if(fresh)
            continue()
        endif()
        file(REMOVE "${base}_list.txt")
        # Listing needs no leak scan, which is most of a listing's time. (No ";" in the
        # command: it would split the list of commands.)
        list(APPEND commands COMMAND sh -c
            "cd \"$1\" && ASAN_OPTIONS=detect_leaks=0 \"$2\" --gtest_list_tests >\"$3.tmp\" 2>/dev/null && mv \"$3.tmp\" \"$3\""
            sh "${workdir}" "${exe}" "${base}_list.txt")
    endforeach()
    if(commands)
        execute_process(${commands} TIMEOUT 300)
    endif()
endfunction()

# xe_test_entries(<xe_discover_tests arguments> INCLUDER <file>): the ctest entries of
# a program, discovered again when they are older than the program, than this script
# or than the file that asks for them (written anew when the build's settings change).
function(xe_test_entries)
    cmake_parse_arguments(E "" "EXE;SUITES_FILE;CASES_FILE;INCLUDER" "" ${ARGN})
    _xe_fresh(fresh "${E_SUITES_FILE}" "${E_EXE}")
    if(NOT fresh OR NOT "${E_SUITES_FILE}" IS_NEWER_THAN "${E_INCLUDER}")
        xe_discover_tests(EXE "${E_EXE}" SUITES_FILE "${E_SUITES_FILE}"
            CASES_FILE "${E_CASES_FILE}" ${E_UNPARSED_ARGUMENTS})
    endif()
    if("$ENV{XE_TEST_CASES}" STREQUAL "" OR "$ENV{XE_TEST_CASES}" STREQUAL "0")
        include("${E_SUITES_FILE}")
    else()
        include("${E_CASES_FILE}")
    endif()
endfunction()

function(xe_discover_tests)
    cmake_parse_arguments(D "" "EXE;WORKDIR;TIMEOUT;PART_CASES;SUITES_FILE;CASES_FILE;LISTING"
        "LABELS;ENV;ALONE" ${ARGN})

    set(fresh FALSE)
    if(D_LISTING)
        _xe_fresh(fresh "${D_LISTING}" "${D_EXE}")
    endif()
    if(fresh)
        file(READ "${D_LISTING}" listing)
        set(rc 0)
    else()
        # Not listed at once (or it failed there): listed here, with its errors kept.
        set(ENV{ASAN_OPTIONS} "detect_leaks=0")
        execute_process(COMMAND "${D_EXE}" --gtest_list_tests
            WORKING_DIRECTORY "${D_WORKDIR}"
            OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 120)
        unset(ENV{ASAN_OPTIONS})
    endif()
    get_filename_component(prog "${D_EXE}" NAME)
    if(NOT rc EQUAL 0)
        # An entry that fails and shows why, rather than a program whose cases vanish.
        string(REPLACE "\n" " " errors "${errors}")
        file(WRITE "${D_SUITES_FILE}" "add_test([==[${prog}.LIST_FAILED]==] ${CMAKE_COMMAND} -E echo [==[${errors}]==])\n"
            "set_tests_properties([==[${prog}.LIST_FAILED]==] PROPERTIES WILL_FAIL FALSE PASS_REGULAR_EXPRESSION [==[^$]==])\n")
        file(COPY_FILE "${D_SUITES_FILE}" "${D_CASES_FILE}")
        return()
    endif()

    # The listing: "Suite." lines, then "  Case" lines; parameterised ones carry a
    # "  # GetParam() = ..." comment after the name.
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites "")
    set(suite "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "  #.*$" "" line "${line}")
        if(line MATCHES "^([^ ].*)\\.$")
            set(suite "${CMAKE_MATCH_1}")
            string(MAKE_C_IDENTIFIER "${suite}" key)
            set(cases_${key} "")
            list(APPEND suites "${suite}")
        elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
            set(case "${CMAKE_MATCH_1}")
            if(case MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_")
                continue()
            endif()
            list(APPEND cases_${key} "${case}")
        endif()
    endforeach()

    string(JOIN ";" labels ${D_LABELS})
    set(common "WORKING_DIRECTORY [==[${D_WORKDIR}]==]")
    if(labels)
        string(APPEND common " LABELS [==[${labels}]==]")
    endif()
    if(D_ENV)
        string(APPEND common " ENVIRONMENT [==[${D_ENV}]==]")
    endif()

    # One case alone may skip: its program tells by its exit code.
    set(skipped_exit 77)
    set(single "WORKING_DIRECTORY [==[${D_WORKDIR}]==]")
    if(labels)
        string(APPEND single " LABELS [==[${labels}]==]")
    endif()
    set(env ${D_ENV} "XE_TEST_SKIPPED_EXIT=${skipped_exit}")
    string(APPEND single " ENVIRONMENT [==[${env}]==] SKIP_RETURN_CODE ${skipped_exit}")

    file(WRITE "${D_SUITES_FILE}" "")
    file(WRITE "${D_CASES_FILE}" "")
    foreach(suite IN LISTS suites)
        string(MAKE_C_IDENTIFIER "${suite}" key)
        set(together "")
        foreach(case IN LISTS cases_${key})
            set(full "${suite}.${case}")
            # One entry per case: a skipped case reports as skipped.
            _xe_write_entry("${D_CASES_FILE}" "${full}" "${D_EXE}" "${full}"
                "${single} TIMEOUT ${D_TIMEOUT}")
            _xe_alone(alone "${full}" "${D_ALONE}")
            if(alone)
                _xe_write_entry("${D_SUITES_FILE}" "${full}" "${D_EXE}" "${full}"
                    "${single} TIMEOUT ${D_TIMEOUT} COST 1")
            else()
                list(APPEND together "${case}")
            endif()
        endforeach()
        list(LENGTH together n)
        if(n EQUAL 0)
            continue()
        endif()
        # Parts of a large suite; an entry whose every case was skipped reports as
        # skipped, one with any case run as passed or failed.
        math(EXPR parts "(${n} + ${D_PART_CASES} - 1) / ${D_PART_CASES}")
        math(EXPR per "(${n} + ${parts} - 1) / ${parts}")
        set(index 0)
        set(part 1)
        while(index LESS n)
            math(EXPR last "${index} + ${per} - 1")
            if(last GREATER_EQUAL n)
                math(EXPR last "${n} - 1")
            endif()
            set(filter "")
            if(parts EQUAL 1)
                set(filter "${suite}.*")
                set(name "${suite}")
            else()
                foreach(i RANGE ${index} ${last})
                    list(GET together ${i} case)
                    list(APPEND filter "${suite}.${case}")
                endforeach()
                string(JOIN ":" filter ${filter})
                set(name "${suite}[${part}/${parts}]")
            endif()
            math(EXPR count "${last} - ${index} + 1")
            if(parts EQUAL 1)
                # Alone cases of this suite are left out of the whole-suite filter.
                foreach(case IN LISTS cases_${key})
                    if(NOT case IN_LIST together)
                        if(filter MATCHES "-")
                            string(APPEND filter ":${suite}.${case}")
                        else()
                            string(APPEND filter "-${suite}.${case}")
                        endif()
                    endif()
                endforeach()
            endif()
            math(EXPR timeout "${D_TIMEOUT} * ${count}")
            if(timeout GREATER 1500)
                set(timeout 1500)
            endif()
            # No skip rule here: a suite whose every case failed prints "PASSED 0 tests"
            # too, so a suite entry only passes or fails.
            _xe_write_entry("${D_SUITES_FILE}" "${name}" "${D_EXE}" "${filter}"
                "${common} TIMEOUT ${timeout} COST ${count}")
            math(EXPR index "${last} + 1")
            math(EXPR part "${part} + 1")
        endwhile()
    endforeach()
endfunction()
