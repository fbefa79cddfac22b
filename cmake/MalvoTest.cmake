# malvo_add_test(<name> LIBS <libraries...> SOURCES <files...> [PCH <headers...>])
# One GoogleTest executable, registered with ctest test by test. Every test file parses the test
# framework and, in the bigger programs, the same support header: one precompiled header per
# program holds them, which saves much of each file's compile time on a small machine. Each
# program keeps its temporary files, and its death tests' children's, in a folder it removes.
function(malvo_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES;PCH" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestTempFolder.cpp)
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> ${ARG_PCH})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
