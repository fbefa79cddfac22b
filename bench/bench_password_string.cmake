# Stored passwords set and read back against the same cipher calls made directly; run by hand,
# e.g. build/release/bench/bench_password_string
find_package(OpenSSL REQUIRED)
add_executable(bench_password_string ${CMAKE_CURRENT_LIST_DIR}/bench_password_string.cpp)
target_link_libraries(bench_password_string PRIVATE admin OpenSSL::Crypto benchmark::benchmark)
