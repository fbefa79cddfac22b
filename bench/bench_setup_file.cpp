// Saving and opening a configuration set of every category with 64 cameras as a binary setup
// file (the file, its header, its checksum, the product information and the version) against
// writing and reading the same set through the bare keyed archive on a memory stream; and the
// setup files' Adler-32 against zlib's over 64 MB. Each pair is measured in the same run.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "Q7ProductInfo/Q7VideoServer.h"
#include "Q7Setup/ConfigurationSet.h"
#include "Q7Setup/Q7SetupFile.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

constexpr uint8_t kCameras = 64;

// A server of 64 cameras; its clone keeps the identity only, as a stored server's does.
const Q7ProductInfo_VideoServer& server() {
    static const Q7ProductInfo_VideoServer info = [] {
        Q7ProductInfo_VideoServer made(1, 1000, 0, Q7String(u"bench"));
        made.deviceCaps.cameraCount = kCameras;
        return made;
    }();
    return info;
}

// Every category with a record, with every sub-category its probe looks for.
void bindEveryCategory(ConfigurationSet& set) {
    ConfigurationCategory table;
    for (const ConfigurationSet::CategoryRow& row : ConfigurationSet::categoryTable) {
        ConfigurationCategory::Category entry(row.id);
        for (uint32_t s = 1; s < row.probeBound; ++s)
            entry.subCategories.push_back(std::make_shared<ConfigurationCategory::Category>(static_cast<uint8_t>(s)));
        table.categories.push_back(entry);
    }
    set.setCategory(table);
}

std::unique_ptr<ConfigurationSet> benchSet() {
    auto set = std::make_unique<ConfigurationSet>(&server());
    bindEveryCategory(*set);
    return set;
}

// The file lives on a simulated machine, as every file of the suite does.
const Q7String& filePath() {
    static const auto machine = wsi::testkit::MachineBuilder().folder(u"C:\\setup").build();
    static const Q7String path(u"C:\\setup\\bench.cfg");
    return path;
}

void setupFile(benchmark::State& state) {
    const auto set = benchSet();
    const Q7String& path = filePath();
    for (auto _ : state) {
        {
            Q7SetupFile file(Q7SetupFile::FORMAT_BINARY);
            file.setProductInfo(server());
            if (!file.create(path, 1) || !file.save(*set)) {
                state.SkipWithError("save failed");
                break;
            }
        }
        Q7SetupFile file(Q7SetupFile::FORMAT_BINARY);
        if (!file.backEnd().openFile(path, true)) {
            state.SkipWithError("open failed");
            break;
        }
        ConfigurationSet back(file.backEnd().productInfo().get());
        back.unarchive(file.backEnd().archive());
        benchmark::DoNotOptimize(back.Product);
    }
}

void bareArchive(benchmark::State& state) {
    const auto set = benchSet();
    for (auto _ : state) {
        Q7MemoryStream stream;
        stream.init(256, true, 0, false, 0);
        {
            Q7Archive archive;
            archive.open(stream, true);
            set->saveToSetupFile(archive, set->categories);
        }
        stream.seek(0);
        Q7Archive archive;
        archive.open(stream, false);
        ConfigurationSet back(&server());
        back.unarchive(archive);
        benchmark::DoNotOptimize(back.Product);
    }
}

const std::vector<uint8_t>& data64MB() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> bytes(64u << 20);
        std::mt19937 random(64);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        return bytes;
    }();
    return data;
}

void streamAdler32(benchmark::State& state) {
    auto& data = const_cast<std::vector<uint8_t>&>(data64MB());
    const auto size = static_cast<uint32_t>(data.size());
    for (auto _ : state) {
        Q7MemoryStream stream;
        stream.initWithBuffer(data.data(), size, size);
        benchmark::DoNotOptimize(computeStreamAdler32(stream, size));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

void zlibAdler32(benchmark::State& state) {
    const auto& data = data64MB();
    for (auto _ : state)
        benchmark::DoNotOptimize(::adler32(::adler32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

}  // namespace

BENCHMARK(setupFile)->Unit(benchmark::kMillisecond);
BENCHMARK(bareArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(streamAdler32)->Unit(benchmark::kMillisecond);
BENCHMARK(zlibAdler32)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench_ratios::run(argc, argv, {{"setupFile", "bareArchive"}, {"streamAdler32", "zlibAdler32"}});
}
