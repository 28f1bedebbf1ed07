# Helpers shared by every folder: tests, fuzz targets and benchmarks.
include(GoogleTest)

# Sanitizer options come from the programs themselves (tests/support/xe_sanitizer_options.cpp);
# the environment only names the leak suppressions, as one entry, since test
# properties travel as a flat list.
set(XE_TEST_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")

# xe_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
# One GoogleTest program; each case becomes a ctest test, discovered at test time.
function(xe_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 60)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE XeTestMain ${T_LIBS})
    target_precompile_headers(${name} REUSE_FROM XeTestMain)
    set(props TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${XE_TEST_ENV}")
    if(T_LABELS)
        list(APPEND props LABELS "${T_LABELS}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        PROPERTIES ${props})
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
        add_executable(replay_${name} ${F_SOURCE} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp
            ${CMAKE_SOURCE_DIR}/tests/support/xe_sanitizer_options.cpp)
        target_link_libraries(replay_${name} PRIVATE ${F_LIBS})
        add_test(NAME fuzz_replay.${name} COMMAND replay_${name} ${corpus})
        set_tests_properties(fuzz_replay.${name} PROPERTIES
            TIMEOUT 120 LABELS fuzz ENVIRONMENT "${XE_TEST_ENV}")
    endif()
endfunction()

# xe_add_bench(<name> SOURCES ... [LIBS ...])
# Google Benchmark programs: built by every preset so they never rot, run by make bench.
function(xe_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main ${B_LIBS})
endfunction()
