# The stand-in tools a simulated machine runs: the fake program that fixtures use to describe
# the suite's programs, and the system's sc, msiexec and netsh. All land in one folder that
# "#!<tool>" scripts name (WSI_TOOLS overrides it).
set(WSI_TOOLS_DIR ${CMAKE_BINARY_DIR}/wsi-tools)
target_compile_definitions(platform PRIVATE WSI_DEFAULT_TOOLS_DIR="${WSI_TOOLS_DIR}")
foreach(tool fake sc msiexec netsh)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${tool}/main.cpp)
    add_executable(wsi-${tool} ${CMAKE_CURRENT_LIST_DIR}/${tool}/main.cpp)
    target_link_libraries(wsi-${tool} PRIVATE platform)
    target_include_directories(wsi-${tool} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../internal)
    set_target_properties(wsi-${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WSI_TOOLS_DIR})
    list(APPEND WSI_TOOL_TARGETS wsi-${tool})
  endif()
endforeach()
if(WSI_TOOL_TARGETS)
  add_custom_target(wsi-tools DEPENDS ${WSI_TOOL_TARGETS})
endif()
