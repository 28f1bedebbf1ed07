# Runs scripts/run-main on a build's binary folder without a display and checks that
# it succeeds, prints the demo's steps in the order they happen and saves the screen.
#   cmake -DRUN_MAIN=<script> -DBIN=<folder> -DRUN_FOLDER=<folder> -P check_run_main.cmake
file(REMOVE_RECURSE "${RUN_FOLDER}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
        KESTROVA_RUN_FOLDER=${RUN_FOLDER} ${RUN_MAIN} ${BIN}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 150)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run-main ended with ${rc}\n${out}\n${err}")
endif()

# Each list holds lines that come in that order; the server prints from its own
# thread, so its lines are checked apart from the driver's steps.
function(expect_in_order)
    set(rest "${out}")
    foreach(step IN LISTS ARGN)
        string(REGEX MATCH "${step}" found "${rest}")
        if(found STREQUAL "")
            message(FATAL_ERROR "step not printed (in this order): ${step}\n--- output\n${out}")
        endif()
        string(FIND "${rest}" "${found}" at)
        string(LENGTH "${found}" length)
        math(EXPR at "${at} + ${length}")
        string(SUBSTRING "${rest}" ${at} -1 rest)
    endforeach()
endfunction()

expect_in_order(
    "step: main window \"Kestrova demo\" shown"
    "step: trace \"main shown\""
    "step: trace \"svc1 answered\""
    "step: trace \"second opened\""
    "step: click btnRun of main.xml"
    "step: trace \"group SUCC\""
    "screen: ${RUN_FOLDER}/screen.png"
    "the program ended with exit status 0"
    "\ndone\n"
    "The screen of the run: ${RUN_FOLDER}/screen.png")
expect_in_order(
    "server: GET /start.xml -> 200"
    "server: GET /main.xml -> 200"
    "server: POST /svc/order -> 200"
    # The group's two requests may travel at once.
    "server: POST /svc/(items|stock) -> 200"
    "server: POST /svc/(items|stock) -> 200")
if(NOT EXISTS "${RUN_FOLDER}/screen.png")
    message(FATAL_ERROR "no screen.png in ${RUN_FOLDER}\n--- output\n${out}")
endif()
