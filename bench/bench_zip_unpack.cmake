# The unpacking of a component archive of 3,000 small files against writing the same files
# directly, each through the machine's file functions; run by hand, e.g.
# build/release/bench/bench_zip_unpack
add_executable(bench_zip_unpack ${CMAKE_CURRENT_LIST_DIR}/bench_zip_unpack.cpp)
# The archive is made as the tests make theirs.
target_include_directories(bench_zip_unpack PRIVATE ${PROJECT_SOURCE_DIR}/tests/Uninstall)
target_link_libraries(bench_zip_unpack PRIVATE Uninstall platform_testkit benchmark::benchmark)
