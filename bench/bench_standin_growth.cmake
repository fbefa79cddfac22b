# The stand-in's calls before and after thousands of cycles of what they might keep (ended
# programs, temporary long names, keys made and removed, named mutexes); run by hand, e.g.
# build/release/bench/bench_standin_growth
add_executable(bench_standin_growth ${CMAKE_CURRENT_LIST_DIR}/bench_standin_growth.cpp)
target_link_libraries(bench_standin_growth PRIVATE platform platform_testkit benchmark::benchmark)
