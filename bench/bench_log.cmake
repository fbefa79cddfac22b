# Lines per second through the daily file log; run by hand, e.g. build/release/bench/bench_log
add_executable(bench_log ${CMAKE_CURRENT_LIST_DIR}/bench_log.cpp)
target_link_libraries(bench_log PRIVATE Q7Foundation platform_testkit benchmark::benchmark benchmark::benchmark_main)
