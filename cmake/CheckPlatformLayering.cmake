# The two layers: code above the stand-in (every folder of src/ but src/platform) reaches it
# only through its Windows-named headers, and those headers never include the stand-in's
# internals (src/platform/internal). Run with -DSOURCE_ROOT=<project folder>; fails listing
# every offending include.
file(GLOB INTERNAL_HEADERS RELATIVE ${SOURCE_ROOT}/src/platform/internal ${SOURCE_ROOT}/src/platform/internal/wsi/*.h)
file(GLOB_RECURSE ABOVE ${SOURCE_ROOT}/src/*.h ${SOURCE_ROOT}/src/*.hpp ${SOURCE_ROOT}/src/*.cpp)
list(FILTER ABOVE EXCLUDE REGEX "^${SOURCE_ROOT}/src/platform/")
file(GLOB_RECURSE FACE ${SOURCE_ROOT}/src/platform/include/*.h)
set(offences "")
foreach(file IN LISTS ABOVE FACE)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" header "${line}")
    list(FIND INTERNAL_HEADERS "${header}" internal)
    if(NOT internal EQUAL -1)
      list(APPEND offences "${file}: ${header}")
    endif()
  endforeach()
endforeach()
if(offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "Stand-in internals included above the Windows layer:\n  ${text}")
endif()
