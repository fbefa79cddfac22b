# Tests of the processes, services, installer, firewall and shell modules of the stand-in.
# They start the stand-in tools, so those are built first. (Kept in a folder of their own:
# the platform tests take every .cpp beside them.)
if(TARGET platform_testkit)
  malvo_add_test(platform_programs_tests LIBS platform_testkit platform SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/process_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/services_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/msi_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/firewall_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fail_closed_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/suite_test.cpp
  )
  add_dependencies(platform_programs_tests wsi-tools)
endif()
