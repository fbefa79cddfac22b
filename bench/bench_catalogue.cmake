# Stored product informations rebuilt as their catalogue classes against the bare keyed
# archive reading the same identities; run by hand, e.g. build/release/bench/bench_catalogue.
add_executable(bench_catalogue ${CMAKE_CURRENT_LIST_DIR}/bench_catalogue.cpp)
target_link_libraries(bench_catalogue PRIVATE Q7Catalogue benchmark::benchmark)
