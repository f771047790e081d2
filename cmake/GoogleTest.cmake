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
function(discover_gtests program prefix)
    gtest_discover_tests(${program} TEST_PREFIX ${prefix}. NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         ${ARGN})
endfunction()
