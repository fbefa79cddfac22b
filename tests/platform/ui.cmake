# Tests of the stand-in's user interface: window model, dialogs, controls, GDI, presenter.
file(GLOB PLATFORM_UI_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/ui/*.cpp)
if(PLATFORM_UI_TEST_SOURCES)
  malvo_add_test(platform_ui_tests LIBS platform platform_testkit SOURCES ${PLATFORM_UI_TEST_SOURCES})
endif()
if(TARGET platform_ui_tests)
  wsi_add_resources(platform_ui_tests ${CMAKE_CURRENT_LIST_DIR}/ui/ui_resources.rc)
endif()

# A program that shows the presenter's dialogs, for trying the terminal presenter by hand.
add_executable(wsi-ui-demo ${CMAKE_CURRENT_LIST_DIR}/ui/demo/main.cpp)
target_link_libraries(wsi-ui-demo PRIVATE platform)
wsi_add_resources(wsi-ui-demo ${CMAKE_CURRENT_LIST_DIR}/ui/ui_resources.rc)
