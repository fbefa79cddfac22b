# Tests of the stand-in's user interface: window model, dialogs, controls, GDI, presenter.
file(GLOB PLATFORM_UI_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/ui/*.cpp)
if(PLATFORM_UI_TEST_SOURCES)
  malvo_add_test(platform_ui_tests LIBS platform platform_testkit SOURCES ${PLATFORM_UI_TEST_SOURCES})
endif()
