// createFromArchive over 10,000 stored product informations of mixed codes (every code the
// catalogue builds, in turn), against reading the same stored items into a plain identity with
// the keyed archive alone. The ratio is what rebuilding the classes costs: the factory's walk,
// the constructor's profile and the second read of the capability records.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchRatios.h"
#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7ProductInfo/catalogue/Q7CatalogueFactory.h"

using namespace Morv;

namespace {

constexpr size_t kProducts = 10000;

std::vector<uint8_t> archived(const Q7ProductInfo& product) {
    Q7MemoryStream stream;
    stream.init(1024, true, 0, false, 0);
    {
        Q7Archive archive;
        archive.open(stream, true);
        archive.writeObject(1, product);
    }
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

// The stored forms of kProducts products, the built codes taken in turn.
const std::vector<std::vector<uint8_t>>& storedProducts() {
    static const std::vector<std::vector<uint8_t>> stored = [] {
        std::vector<std::vector<uint8_t>> out;
        const auto entries = catalogue::entries();
        const Q7String name(u"bench");
        for (size_t i = 0; out.size() < kProducts; ++i) {
            const auto& entry = entries[i % entries.size()];
            const std::unique_ptr<Q7ProductInfo> product(entry.build(entry, catalogue::Input(1, 0, name)));
            out.push_back(archived(*product));
        }
        return out;
    }();
    return stored;
}

template <typename Read>
void readAll(benchmark::State& state, Read read) {
    const auto& stored = storedProducts();
    for (auto _ : state) {
        for (const auto& bytes : stored) {
            Q7MemoryStream stream;
            stream.initWithBuffer(const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                                  static_cast<uint32_t>(bytes.size()));
            Q7Archive archive;
            archive.open(stream, false);
            read(archive);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * stored.size()));
}

void createFromArchive(benchmark::State& state) {
    readAll(state, [](Q7Archive& archive) {
        auto made = Q7ProductInfo::createFromArchive(archive, 1);
        benchmark::DoNotOptimize(made);
    });
}

void bareIdentity(benchmark::State& state) {
    readAll(state, [](Q7Archive& archive) {
        Q7ProductInfo plain(Q7ProductInfo::TYPE_GENERIC, 0, 0, 0, Q7String());
        benchmark::DoNotOptimize(archive.readObject(1, plain));
    });
}

}  // namespace

BENCHMARK(createFromArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(bareIdentity)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench_ratios::run(argc, argv, {{"createFromArchive", "bareIdentity"}}); }
