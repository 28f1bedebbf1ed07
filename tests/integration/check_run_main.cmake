# Runs scripts/run-main on a build's binary folder and checks that it succeeds and
# prints the demo's steps in the order they happen.
#   cmake -DRUN_MAIN=<script> -DBIN=<folder> -P check_run_main.cmake
execute_process(COMMAND ${RUN_MAIN} ${BIN} OUTPUT_VARIABLE out ERROR_VARIABLE err
    RESULT_VARIABLE rc TIMEOUT 100)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run-main ended with ${rc}\n${out}\n${err}")
endif()
set(steps
    "== cold start"
    "start document: http://127.0.0.1:[0-9]+/start.xml"
    "server: GET /start.xml -> 200"
    "application started: "
    "form opened: app::main.xml \\(http://127.0.0.1:[0-9]+/main.xml\\)"
    "server: POST /svc/order -> 200"
    "transaction svc1 answered: code 0, message \"order accepted\""
    "ds_out row: "
    # The second form is opened while the first answer is being printed, so its
    # narration may come before or after the answer's lines (checked below).
    "second form shows: Thank you"
    # The group's two requests may travel at once: only their callbacks keep the order.
    "server: POST /svc/(items|stock) -> 200"
    "server: POST /svc/(items|stock) -> 200"
    # (a list element cannot hold the semicolons themselves)
    "callbacks in order: items:0.stock:0."
    "ds_items row: pencils, 3"
    "ds_stock row: "
    "group result: code 0, SUCC"
    "== warm start"
    "cache hit: GET /start.xml is unchanged \\(304\\)"
    "cache hit: GET /main.xml is unchanged \\(304\\)"
    "form opened: app::main.xml"
    "form opened: app::second.xml"
    "\ndone\n")
foreach(both "server: POST /svc/items -> 200" "server: POST /svc/stock -> 200")
    string(FIND "${out}" "${both}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "step not printed: ${both}\n--- output\n${out}")
    endif()
endforeach()
string(FIND "${out}" "server: POST /svc/order -> 200" order_at)
string(FIND "${out}" "form opened: app::second.xml" second_at)
string(FIND "${out}" "second form shows: Thank you" shows_at)
if(second_at LESS order_at OR NOT second_at LESS shows_at)
    message(FATAL_ERROR "the second form did not open between the order's answer and its "
        "greeting\n--- output\n${out}")
endif()
# The application's traces, in the order its script wrote them.
set(rest "${out}")
foreach(step "trace: main shown\n" "trace: svc1 answered\n" "trace: second opened\n"
        "trace: group SUCC\n")
    string(FIND "${rest}" "${step}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "trace not printed (in this order): ${step}\n--- output\n${out}")
    endif()
    string(LENGTH "${step}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()
set(rest "${out}")
foreach(step IN LISTS steps)
    string(REGEX MATCH "${step}" found "${rest}")
    if(found STREQUAL "")
        message(FATAL_ERROR "step not printed (in this order): ${step}\n--- output\n${out}")
    endif()
    string(FIND "${rest}" "${found}" at)
    string(LENGTH "${found}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()
