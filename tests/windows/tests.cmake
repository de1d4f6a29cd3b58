# The Windows build's tests, run under Wine (the `windows` test preset; CI runs
# tests/windows/run_wine_tests.sh): the unit tests, the end-to-end cases and
# the examples with the same expected bytes as on Linux, the Windows-only
# cases of windows/cases/ and the script windows/system.sh. The cases that
# cannot hold on Windows are named, with the reason, in windows/skipped.txt.

# GoogleTest built from Debian's source package (googletest, in /usr/src),
# since libgtest-dev holds Linux libraries only.
set(VANTORELL_GTEST_SOURCE /usr/src/googletest/googletest CACHE PATH "GoogleTest's sources")
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${VANTORELL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The unit tests but those of the Linux system itself (descriptors, rlimits).
file(GLOB_RECURSE UNIT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
list(FILTER UNIT_TEST_SOURCES EXCLUDE REGEX "/hardening/system_files_test\\.cpp$")
add_executable(unit_tests ${UNIT_TEST_SOURCES})
target_link_libraries(unit_tests PRIVATE vantorell_driver gtest gtest_main)
target_link_options(unit_tests PRIVATE -static)

# The program as the Linux scripts run it: Wine, with a UTF-8 locale so that
# Wine hands on names with accents as they are written.
set(VANTORELL_UNDER_WINE ${CMAKE_BINARY_DIR}/vantorell-under-wine)
file(GENERATE OUTPUT ${VANTORELL_UNDER_WINE} CONTENT "#!/bin/sh
export WINEDEBUG=\${WINEDEBUG:--all} WINEPREFIX=\${WINEPREFIX:-${CMAKE_BINARY_DIR}/wineprefix} LC_ALL=C.UTF-8
exec '${CMAKE_CROSSCOMPILING_EMULATOR}' '$<TARGET_FILE:vantorell>' \"$@\"
" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# Skipped cases, one a line: the case's name (unit_tests/ and the name of a
# unit test for one of those), a colon and why it cannot hold.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/windows/skipped.txt SKIPPED_LINES REGEX "^[^#]")
set(VANTORELL_SKIPPED_TESTS "")
foreach(line ${SKIPPED_LINES})
  string(REGEX REPLACE ":.*" "" skipped ${line})
  list(APPEND VANTORELL_SKIPPED_TESTS ${skipped})
endforeach()

# One Wine process runs the unit tests, but those skipped: a process per test
# would start Wine 300 times.
set(SKIPPED_UNIT_TESTS ${VANTORELL_SKIPPED_TESTS})
list(FILTER SKIPPED_UNIT_TESTS INCLUDE REGEX "^unit_tests/")
list(TRANSFORM SKIPPED_UNIT_TESTS REPLACE "^unit_tests/" "")
list(JOIN SKIPPED_UNIT_TESTS ":" SKIPPED_UNIT_FILTER)
add_test(NAME unit_tests COMMAND unit_tests --gtest_filter=-${SKIPPED_UNIT_FILTER})

include(${CMAKE_CURRENT_SOURCE_DIR}/e2e/cases.cmake)
vantorell_add_cases(${VANTORELL_UNDER_WINE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/cases e2e)
vantorell_add_cases(${VANTORELL_UNDER_WINE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/cases windows)
vantorell_add_examples(${VANTORELL_UNDER_WINE})

# The Linux build, beside which the code pages are compared.
set(VANTORELL_LINUX_PROGRAM ${CMAKE_SOURCE_DIR}/build/release/vantorell
    CACHE FILEPATH "The Linux build of the program (the release preset's)")
# What needs the system itself: Ctrl-C, two runs at once, the code pages of
# both builds side by side, the spooler where Wine has one.
add_test(NAME windows/system
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/system.sh ${VANTORELL_UNDER_WINE}
                 ${VANTORELL_LINUX_PROGRAM})

# The zip that `cpack --preset windows` makes.
add_test(NAME windows/package
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/package_test.sh ${CMAKE_CPACK_COMMAND}
                 ${CMAKE_BINARY_DIR} ${CMAKE_CROSSCOMPILING_EMULATOR} ${PROJECT_VERSION})

# The DLLs the program needs, all of them part of every Windows.
add_test(NAME windows/dlls COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/dll_test.sh
                                   ${CMAKE_OBJDUMP} $<TARGET_FILE:vantorell>)
