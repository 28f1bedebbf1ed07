# The test discovery checked on a planted program: each case of a small program that
# answers as a GoogleTest program does ends as the table says, and ctest must report
# its entry as the table says; listings and entries older than the discovery script
# are made again, newer ones are kept.
#   cmake -DSCRIPT=<cmake/XeTestDiscovery.cmake> -DWORK=<scratch folder>
#         -DCTEST=<ctest> -P this file
cmake_minimum_required(VERSION 3.25)

# case | what it prints ({S} for "[  SKIPPED ]") | its exit ("skip": as the test main
# ends a skipped case) | ctest's verdict
set(cases
    "Cases.Passes|[       OK ] Cases.Passes|0|passed"
    "Cases.Fails|[  FAILED  ] Cases.Fails|1|failed"
    "Cases.Skips|{S} Cases.Skips|skip|skipped"
    "Cases.SkipsThenLeaks|{S} Cases.SkipsThenLeaks\nERROR: LeakSanitizer: detected memory leaks|23|failed"
    "Cases.FailsQuotingASkip|the log should say {S}\n[  FAILED  ] Cases.FailsQuotingASkip|1|failed"
    "Values/Param.Case/0|[  FAILED  ] Values/Param.Case/0|1|failed"
    "Values/Param.Case/1|{S} Values/Param.Case/1|skip|skipped"
    "Typed/0.Works|[       OK ] Typed/0.Works|0|passed"
    "Death.Dies|Actual msg: {S} Death.Dies\n[  FAILED  ] Death.Dies|1|failed")

set(listing "Cases.\n  Passes\n  Fails\n  Skips\n  SkipsThenLeaks\n  FailsQuotingASkip\n"
    "Values/Param.\n  Case/0  # GetParam() = 1\n  Case/1  # GetParam() = 2\n"
    "Typed/0.  # TypeParam = int\n  Works\nDeath.\n  Dies\n")
string(CONCAT listing ${listing})

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(prog "${WORK}/planted")
set(text "#!/bin/sh\nif [ \"$1\" = --gtest_list_tests ]; then\ncat <<'LIST'\n${listing}LIST\nexit 0\nfi\ncase \"$1\" in\n")
foreach(entry ${cases})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 says)
    list(GET fields 2 rc)
    string(REPLACE "{S}" "[  SKIPPED ]" says "${says}")
    if(rc STREQUAL "skip")
        set(rc "\"\${XE_TEST_SKIPPED_EXIT:-0}\"")
    endif()
    string(APPEND text "--gtest_filter=${name}) printf '%s\\n' '${says}'\nexit ${rc} ;;\n")
endforeach()
string(APPEND text "esac\nexit 0\n")
file(WRITE "${prog}" "${text}")
file(CHMOD "${prog}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# The script as the build tree has it, in a copy whose time the check can move.
file(COPY_FILE "${SCRIPT}" "${WORK}/XeTestDiscovery.cmake")
set(base "${WORK}/planted")
file(WRITE "${WORK}/CTestTestfile.cmake"
    "include([==[${WORK}/XeTestDiscovery.cmake]==])\n"
    "xe_list_tests_at_once([==[${prog}|${WORK}|${base}]==])\n"
    "xe_test_entries(EXE [==[${prog}]==] WORKDIR [==[${WORK}]==] TIMEOUT 20 PART_CASES 50\n"
    "    LABELS planted LISTING [==[${base}_list.txt]==]\n"
    "    SUITES_FILE [==[${base}_suites.cmake]==] CASES_FILE [==[${base}_cases.cmake]==]\n"
    "    INCLUDER \"\${CMAKE_CURRENT_LIST_FILE}\")\n")

set(failed "")

# Every case alone, as ctest reports it.
execute_process(COMMAND ${CMAKE_COMMAND} -E env XE_TEST_CASES=1
        ${CTEST} --test-dir "${WORK}" --output-junit "${WORK}/result.xml"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ "${WORK}/result.xml" junit)
foreach(entry ${cases})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 3 expect)
    string(REGEX REPLACE "([][.+*^$()|?\\\\])" "\\\\\\1" quoted "${name}")
    if(NOT junit MATCHES "<testcase name=\"${quoted}\"[^>]* status=\"([a-z]+)\"")
        list(APPEND failed "${name}: no entry\n${out}${err}")
        continue()
    endif()
    set(status "${CMAKE_MATCH_1}")
    if(status STREQUAL "run")
        set(verdict passed)
    elseif(status STREQUAL "fail")
        set(verdict failed)
    else()
        set(verdict skipped)
    endif()
    if(NOT verdict STREQUAL expect)
        list(APPEND failed "${name}: ${verdict}, where ${expect} is due")
    endif()
endforeach()

# Listings and entries of an older script are made again; those written after it stay.
function(stamp file seconds)
    execute_process(COMMAND touch -d "@${seconds}" "${file}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "touch refused ${file}")
    endif()
endfunction()
string(TIMESTAMP now "%s" UTC)
math(EXPR t0 "${now} - 1000")
math(EXPR stale "${t0} + 100")
math(EXPR edited "${t0} + 200")
math(EXPR later "${t0} + 300")
foreach(round "${stale}|listed again" "${later}|kept")
    string(REPLACE "|" ";" fields "${round}")
    list(GET fields 0 when)
    list(GET fields 1 want)
    file(WRITE "${base}_list.txt" "Stale.\n  Entry\n")
    foreach(kind suites cases)
        file(WRITE "${base}_${kind}.cmake" "add_test([==[Stale.Entry]==] [==[${prog}]==])\n")
    endforeach()
    stamp("${prog}" ${t0})
    stamp("${WORK}/CTestTestfile.cmake" ${t0})
    stamp("${WORK}/XeTestDiscovery.cmake" ${edited})
    foreach(file "${base}_list.txt" "${base}_suites.cmake" "${base}_cases.cmake")
        stamp("${file}" ${when})
    endforeach()
    foreach(cases_mode 0 1)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env XE_TEST_CASES=${cases_mode}
                ${CTEST} --test-dir "${WORK}" -N
            OUTPUT_VARIABLE out ERROR_VARIABLE err)
        set(listed "${out}${err}")
        if(want STREQUAL "kept" AND NOT listed MATCHES "Stale\\.Entry")
            list(APPEND failed "entries newer than the script were made again (${cases_mode})")
        elseif(want STREQUAL "listed again" AND
               (listed MATCHES "Stale\\.Entry" OR NOT listed MATCHES "Cases\\.Passes|Cases\n"))
            list(APPEND failed "entries older than the script were kept (${cases_mode}):\n${listed}")
        endif()
        if(want STREQUAL "listed again")
            # The first run made them anew: the second starts from stale ones again.
            file(WRITE "${base}_list.txt" "Stale.\n  Entry\n")
            foreach(kind suites cases)
                file(WRITE "${base}_${kind}.cmake" "add_test([==[Stale.Entry]==] [==[${prog}]==])\n")
            endforeach()
            foreach(file "${base}_list.txt" "${base}_suites.cmake" "${base}_cases.cmake")
                stamp("${file}" ${when})
            endforeach()
        endif()
    endforeach()
endforeach()

if(failed)
    list(JOIN failed "\n" text)
    message(FATAL_ERROR "${text}")
endif()
list(LENGTH cases n)
message(STATUS "test discovery: ${n} cases and the stale entries as expected")
