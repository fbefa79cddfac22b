# The catalogue's two-way tables beside a sorted vector of the same pairs searched by halves;
# run by hand, e.g. build/release/bench/bench_event_catalogue
add_executable(bench_event_catalogue ${CMAKE_CURRENT_LIST_DIR}/bench_event_catalogue.cpp)
target_link_libraries(bench_event_catalogue PRIVATE Brisen benchmark::benchmark)
