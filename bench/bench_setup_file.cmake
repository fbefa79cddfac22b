# A configuration set of every category with 64 cameras saved and opened as a binary setup file
# against the bare keyed archive on a memory stream, and the setup files' Adler-32 against
# zlib's; run by hand, e.g. build/release/bench/bench_setup_file
find_package(ZLIB REQUIRED)
add_executable(bench_setup_file ${CMAKE_CURRENT_LIST_DIR}/bench_setup_file.cpp)
target_link_libraries(bench_setup_file PRIVATE Q7Setup platform_testkit ZLIB::ZLIB benchmark::benchmark)
