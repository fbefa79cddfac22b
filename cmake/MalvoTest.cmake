# malvo_add_test(<name> LIBS <libraries...> SOURCES <files...> [PCH <headers...>])
# One GoogleTest executable, registered with ctest suite by suite (malvo_add_suites). Every test
# file parses the test framework and, in the bigger programs, the same support header: one
# precompiled header per program holds them, which saves much of each file's compile time on a
# small machine. Each program keeps its temporary files, and its death tests' children's, in a
# folder it removes.
function(malvo_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES;PCH" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestTempFolder.cpp)
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> ${ARG_PCH})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  malvo_add_suites(${name})
endfunction()

# malvo_add_suites(<program> [FILTER <gtest filter>] [PROPERTIES <name> <value>...])
# Registers one ctest test a test suite of the program, named as the suite, listed each time the
# program is linked. Under the sanitizers a process's start and exit cost more than most tests
# take: with a process for every test, they were more than half of the run's time. Suite names
# must differ across programs.
# The longest a suite may run. ThreadSanitizer makes the process-heavy suites several times
# slower than the other builds, so its preset allows more.
set(MALVO_SUITE_TIMEOUT 900 CACHE STRING "Seconds a test suite may run before ctest stops it")

function(malvo_add_suites program)
  cmake_parse_arguments(ARG "" "FILTER" "PROPERTIES" ${ARGN})
  set(key "${program}")
  if(ARG_FILTER)
    string(MD5 digest "${ARG_FILTER}")
    string(SUBSTRING "${digest}" 0 8 digest)
    string(APPEND key "_${digest}")
  endif()
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${key}_suites.cmake")
  list(JOIN ARG_PROPERTIES "|" properties)
  add_custom_command(
    TARGET ${program} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "EXECUTABLE=$<TARGET_FILE:${program}>"
            -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}" -D "CTEST_FILE=${ctest_file}"
            -D "TIMEOUT=${MALVO_SUITE_TIMEOUT}" -D "FILTER=${ARG_FILTER}" -D "PROPERTIES=${properties}"
            -P ${PROJECT_SOURCE_DIR}/cmake/MalvoSuiteList.cmake
    VERBATIM)
  # Before the program's first link the file is not there yet.
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${key}_include.cmake"
       "if(EXISTS [==[${ctest_file}]==])\n  include([==[${ctest_file}]==])\nelse()\n"
       "  add_test([==[${key}_NOT_BUILT]==] [==[${key}_NOT_BUILT]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${key}_include.cmake")
endfunction()
