# Bulk inserts through the SQLite agent against raw engine calls, and encrypted against plain
# files; run by hand, e.g. build/release/bench/bench_sqlite_agent
add_executable(bench_sqlite_agent ${CMAKE_CURRENT_LIST_DIR}/bench_sqlite_agent.cpp)
target_link_libraries(bench_sqlite_agent PRIVATE Quarnel platform_testkit benchmark::benchmark)

# A write that cannot fit on a full database, on tables of growing size; run by hand, e.g.
# build/release/bench/bench_sqlite_trim
add_executable(bench_sqlite_trim ${CMAKE_CURRENT_LIST_DIR}/bench_sqlite_trim.cpp)
target_link_libraries(bench_sqlite_trim PRIVATE Quarnel platform_testkit benchmark::benchmark)
