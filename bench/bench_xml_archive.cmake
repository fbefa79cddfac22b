# The XML archive beside a plain parse of the same text; run by hand, e.g.
# build/release/bench/bench_xml_archive
add_executable(bench_xml_archive ${CMAKE_CURRENT_LIST_DIR}/bench_xml_archive.cpp)
target_link_libraries(bench_xml_archive PRIVATE Q7Foundation benchmark::benchmark benchmark::benchmark_main)
