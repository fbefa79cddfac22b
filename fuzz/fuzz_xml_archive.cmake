# The XML reader of the tree archive; run by hand, e.g.
# build/fuzz/fuzz/fuzz_xml_archive -max_total_time=300 -dict=fuzz/fuzz_xml_archive.dict fuzz/corpus/fuzz_xml_archive
add_executable(fuzz_xml_archive ${CMAKE_CURRENT_LIST_DIR}/fuzz_xml_archive.cpp)
target_link_libraries(fuzz_xml_archive PRIVATE Q7Foundation)
target_link_options(fuzz_xml_archive PRIVATE -fsanitize=fuzzer,address,undefined)
