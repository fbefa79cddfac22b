# Lines through the daily file log against spdlog's synchronous logger; run by hand, e.g.
# build/release/bench/bench_log. spdlog serves the comparison only.
find_package(spdlog REQUIRED)
add_executable(bench_log ${CMAKE_CURRENT_LIST_DIR}/bench_log.cpp)
target_link_libraries(bench_log PRIVATE Q7Foundation platform_testkit spdlog::spdlog benchmark::benchmark
                                        benchmark::benchmark_main)
