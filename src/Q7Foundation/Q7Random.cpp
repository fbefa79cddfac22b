#include "Q7Foundation/Q7Random.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

namespace Morv {

namespace {

std::atomic<random_source::Draw>& source() {
    static std::atomic<random_source::Draw> draw{&rand_s};
    return draw;
}

// The one value std::random_device gives on Windows: a draw of the cryptographic generator
// behind rand_s.
unsigned int drawSeed() {
    unsigned int value = 0;
    if (source().load()(&value) != 0) throw std::out_of_range("invalid random_device value");
    return value;
}

}  // namespace

random_source::Draw random_source::exchange(Draw draw) { return source().exchange(draw ? draw : &rand_s); }

std::mt19937& threadRandomEngine() {
    thread_local std::mt19937 engine;
    thread_local bool seeded = false;
    if (!seeded) {
        // The flag is set only once a seed was drawn, so a failed draw is tried again.
        engine.seed(drawSeed());
        seeded = true;
    }
    return engine;
}

}  // namespace Morv
