# GoogleTest, built from its sources for the build's own platform; a warning in its code is not
# ours to fail on.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's package googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
include(GoogleTest)

# CTest finds the cases itself, each an entry of its own named "<program>.<suite>.<case>"
# ("unit.", "run.", "e2e.", "resources."): a suite added to a program runs without being listed
# here. The list is read from each program under Wine when ctest starts, and again only after
# the program was rebuilt (under Wine in the Windows build, its cross-compiling emulator).
# Each call's list of names goes into a variable of its own, listed in the global property
# OSTREL_GTEST_LISTS, for tests/test-limits.cmake to give every case its time limit.
function(discover_gtests program prefix)
    get_property(lists GLOBAL PROPERTY OSTREL_GTEST_LISTS)
    list(LENGTH lists count)
    set_property(GLOBAL APPEND PROPERTY OSTREL_GTEST_LISTS ostrel_gtests_${count})
    gtest_discover_tests(${program} TEST_PREFIX ${prefix}. NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         TEST_LIST ostrel_gtests_${count} ${ARGN})
endfunction()
