# The uninstaller's removal of 10,000 files in 500 folders and 1,000 registry values against
# "rm -rf" and std::filesystem::remove_all of the same tree and an unlink of the same hive file;
# run by hand, e.g. build/release/bench/bench_uninstall_removal
add_executable(bench_uninstall_removal ${CMAKE_CURRENT_LIST_DIR}/bench_uninstall_removal.cpp)
target_link_libraries(bench_uninstall_removal PRIVATE Uninstall platform_testkit benchmark::benchmark)
