// The per-thread random engine: each thread that draws random numbers owns one Mersenne
// twister, seeded once from the operating system's random source on the thread's first use.
#pragma once

#include <random>

namespace Morv {

// The calling thread's engine; the first call on a thread seeds it. When the random source
// fails, std::out_of_range ("invalid random_device value") is thrown and the next call tries
// again.
std::mt19937& threadRandomEngine();

namespace random_source {
// Draws one seed value; 0 on success, as the run time's rand_s.
using Draw = int (*)(unsigned int* value);
// Replaces the source of seeds (rand_s unless replaced) and returns the previous one. Tests
// use it to see when and how often seeds are drawn.
Draw exchange(Draw draw);
}  // namespace random_source

}  // namespace Morv
