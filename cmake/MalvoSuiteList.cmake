# Run after a test program is linked (cmake -P): lists its test suites and writes the ctest file
# that registers one ctest test per suite (why: malvo_add_suites in MalvoTest.cmake).
# Variables: EXECUTABLE, WORKING_DIRECTORY, CTEST_FILE, TIMEOUT, FILTER (a GoogleTest filter:
# "-patterns" leaves tests out, anything else picks them), PROPERTIES (extra name/value pairs,
# joined by "|").
if(FILTER STREQUAL "")
  set(FILTER "*")
endif()
execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests "--gtest_filter=${FILTER}"
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE listed
  TIMEOUT 60)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${listed}):\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ .#]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set("tests_${suite}" "")
  elseif(suite AND line MATCHES "^  ([^ ]+)")
    list(APPEND "tests_${suite}" "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()

string(REPLACE "|" ";" properties "${PROPERTIES}")
set(content "")
foreach(suite IN LISTS suites)
  if(FILTER STREQUAL "*")
    set(selection "${suite}.*")
  elseif(FILTER MATCHES "^-")
    set(selection "${suite}.*${FILTER}")
  else()
    # A picking filter may take only some tests of a suite: they are named one by one.
    list(JOIN "tests_${suite}" ":" selection)
  endif()
  string(APPEND content
         "add_test([==[${suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${selection}]==])\n"
         "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
         " TIMEOUT ${TIMEOUT}")
  foreach(item IN LISTS properties)
    string(APPEND content " [==[${item}]==]")
  endforeach()
  string(APPEND content ")\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
