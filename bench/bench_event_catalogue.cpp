// A million look-ups in each direction of the device-protocol table and of the legacy code
// table, through the catalogue's two-way tables and through a sorted vector of the same pairs
// searched by halves. After the runs the time of each table look-up is given as a ratio to
// the vector's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Brisen/EventStaticSection.h"

using namespace Morv;

namespace {

constexpr size_t lookups = 1000000;

// The keys to look up: every key of the side, in a fixed shuffled order, repeated.
template <typename Key>
std::vector<Key> lookupKeys(std::vector<Key> keys) {
    std::vector<Key> order;
    order.reserve(lookups);
    uint32_t state = 12345;
    while (order.size() < lookups) {
        state = state * 1103515245u + 12345u;
        order.push_back(keys[(state >> 8) % keys.size()]);
    }
    return order;
}

template <typename Key, typename Value>
struct SortedPairs {
    std::vector<std::pair<Key, Value>> pairs;

    const Value* find(Key key) const {
        const auto found = std::lower_bound(pairs.begin(), pairs.end(), key,
                                            [](const std::pair<Key, Value>& pair, Key k) { return pair.first < k; });
        return found != pairs.end() && found->first == key ? &found->second : nullptr;
    }
};

// Both directions of one two-way table, as the bimap and as two sorted vectors.
template <typename Bimap>
struct Fixture {
    typedef typename Bimap::left_key_type Left;
    typedef typename Bimap::right_key_type Right;

    explicit Fixture(const Bimap& table) : bimap(table) {
        std::vector<Left> lefts;
        std::vector<Right> rights;
        for (const auto& row : table.left) {
            byLeft.pairs.emplace_back(row.first, row.second);
            byRight.pairs.emplace_back(row.second, row.first);
            lefts.push_back(row.first);
            rights.push_back(row.second);
        }
        std::sort(byLeft.pairs.begin(), byLeft.pairs.end());
        std::sort(byRight.pairs.begin(), byRight.pairs.end());
        leftKeys = lookupKeys(lefts);
        rightKeys = lookupKeys(rights);
    }

    const Bimap& bimap;
    SortedPairs<Left, Right> byLeft;
    SortedPairs<Right, Left> byRight;
    std::vector<Left> leftKeys;
    std::vector<Right> rightKeys;
};

const Fixture<Event::StaticSection::DroskEventBimap>& protocolFixture() {
    static const Fixture<Event::StaticSection::DroskEventBimap> fixture(Event::StaticSection::get()->droskEvents());
    return fixture;
}

const Fixture<Event::StaticSection::Q7EventBimap>& legacyFixture() {
    static const Fixture<Event::StaticSection::Q7EventBimap> fixture(Event::StaticSection::q7EventBimap());
    return fixture;
}

// A million look-ups through find, which gives the value found as a number or 0.
template <typename Key, typename Find>
void lookUp(benchmark::State& state, const std::vector<Key>& keys, Find find) {
    for (auto _ : state) {
        uint64_t sum = 0;
        for (const Key key : keys) sum += find(key);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * lookups);
}

template <typename View, typename Key>
uint32_t inView(const View& view, Key key) {
    const auto found = view.find(key);
    return found == view.end() ? 0 : static_cast<uint32_t>(found->second);
}

template <typename Pairs, typename Key>
uint32_t inVector(const Pairs& pairs, Key key) {
    const auto* value = pairs.find(key);
    return value == nullptr ? 0 : static_cast<uint32_t>(*value);
}

template <typename F>
void registerTable(const std::string& name, const F& (*fixture)()) {
    benchmark::RegisterBenchmark((name + "/bimap/left").c_str(), [fixture](benchmark::State& s) {
        const F& f = fixture();
        lookUp(s, f.leftKeys, [&f](auto key) { return inView(f.bimap.left, key); });
    });
    benchmark::RegisterBenchmark((name + "/vector/left").c_str(), [fixture](benchmark::State& s) {
        const F& f = fixture();
        lookUp(s, f.leftKeys, [&f](auto key) { return inVector(f.byLeft, key); });
    });
    benchmark::RegisterBenchmark((name + "/bimap/right").c_str(), [fixture](benchmark::State& s) {
        const F& f = fixture();
        lookUp(s, f.rightKeys, [&f](auto key) { return inView(f.bimap.right, key); });
    });
    benchmark::RegisterBenchmark((name + "/vector/right").c_str(), [fixture](benchmark::State& s) {
        const F& f = fixture();
        lookUp(s, f.rightKeys, [&f](auto key) { return inVector(f.byRight, key); });
    });
}

// Shows the runs as usual and keeps the processor time of each run, which a loaded machine
// disturbs less than the wall-clock time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerTable("protocol", &protocolFixture);
    registerTable("legacy", &legacyFixture);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nProcessor time of a million look-ups, two-way table : sorted vector\n");
    for (const char* table : {"protocol", "legacy"})
        for (const char* side : {"left", "right"}) {
            const std::string bimap = std::string(table) + "/bimap/" + side;
            const std::string vector = std::string(table) + "/vector/" + side;
            if (reporter.times.count(bimap) == 0 || reporter.times.count(vector) == 0) continue;
            std::printf("%-9s %-6s %10.3f ms : %10.3f ms = %.2f\n", table, side, reporter.times[bimap] / 1e6,
                        reporter.times[vector] / 1e6, reporter.times[bimap] / reporter.times[vector]);
        }
    benchmark::Shutdown();
    return 0;
}
