# Read by CTest after it has listed the GoogleTest cases: each case's time limit in seconds, the
# first pattern that matches its whole name. run-contained cuts the case then; CTest's timeout, a
# minute later, is the last resort. Each is three times the slowest of its cases measured on two
# cores (taskset -c 0,1 bash .ci/run from a fresh clone, the machine busy with other work, so an
# upper figure), rounded up to ten seconds, and at least a minute; the time is written beside it.
set(limits
    "e2e\\.RefusedRename\\..*" 130  # 41.5 s
    "e2e\\.Delays/KilledRun\\..*" 100  # 33.3 s
    "e2e\\.SlowShare\\..*" 90  # 28.7 s
    "e2e\\.Claim\\..*" 70  # 22.6 s
    "e2e\\.HeldCopy\\..*" 60  # 5.9 s
    ".*" 60  # 17.2 s (run.InterruptedRun), each of the others under 14 s
)

foreach(list IN LISTS gtest_lists)
    foreach(test IN LISTS ${list})
        set(pairs ${limits})
        while(pairs)
            list(POP_FRONT pairs pattern seconds)
            if(test MATCHES "^${pattern}$")
                break()
            endif()
        endwhile()
        math(EXPR backstop "${seconds} + 60")
        set_tests_properties("${test}" PROPERTIES TIMEOUT ${backstop} ENVIRONMENT_MODIFICATION
                             "OSTREL_TEST_LIMIT=set:${seconds}")
    endforeach()
endforeach()
