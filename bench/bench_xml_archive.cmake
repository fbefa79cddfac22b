# The XML archive beside rapidxml (parse, parse and walk, printer), printing the ratios; run by
# hand, e.g.
# build/release/bench/bench_xml_archive
add_executable(bench_xml_archive ${CMAKE_CURRENT_LIST_DIR}/bench_xml_archive.cpp)
target_link_libraries(bench_xml_archive PRIVATE Q7Foundation benchmark::benchmark)
