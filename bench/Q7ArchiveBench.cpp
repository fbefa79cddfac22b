// Writing and reading a record of a few hundred mixed items through the keyed binary archive.
#include <benchmark/benchmark.h>

#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Stream.h"

using namespace Morv;

namespace {

// 20 sub-records of 15 items each (scalars of every width, a string, an array, a binary block),
// 16 groups with their sub-records' own items: 320 items and groups in all, plus the strings'.
struct Part : Q7Object {
    bool flag = true;
    int8_t small = -3;
    uint16_t port = 8080;
    int32_t offset = -123456;
    uint32_t id = 42;
    int64_t stamp = 1700000000000LL;
    uint64_t mask = 0xFFFF0000FFFF0000ULL;
    float ratio = 0.75f;
    double scale = 2.5;
    Q7String name{u"Camera 12, north entrance"};
    std::vector<int32_t> channels{1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t blob[32] = {};

    void archive(Q7Archive& a) const override {
        a.write(1, flag);
        a.write(2, small);
        a.write(3, port);
        a.write(4, offset);
        a.write(5, id);
        a.write(6, stamp);
        a.write(7, mask);
        a.write(8, ratio);
        a.write(9, scale);
        a.writeObject(10, name);
        a.writeArray(11, channels.data(), static_cast<uint32_t>(channels.size()));
        a.writeBinary(12, blob, sizeof blob);
        a.write(13, uint8_t{1});
        a.write(14, int16_t{-2});
        a.write(128, uint8_t{1});  // the record's format version
    }

    void unarchive(Q7Archive& a) override {
        a.read(1, flag);
        a.read(2, small);
        a.read(3, port);
        a.read(4, offset);
        a.read(5, id);
        a.read(6, stamp);
        a.read(7, mask);
        a.read(8, ratio);
        a.read(9, scale);
        a.readObject(10, name);
        channels.resize(a.readArrayCount(11));
        a.readArray(11, channels.data());
        a.readBinary(12, blob, sizeof blob);
        uint8_t u8 = 0;
        int16_t i16 = 0;
        a.read(13, u8);
        a.read(14, i16);
        a.read(128, u8);
    }
};

struct Record : Q7Object {
    std::vector<Part> parts = std::vector<Part>(20);

    void archive(Q7Archive& a) const override {
        for (size_t i = 0; i < parts.size(); ++i) a.writeObject(static_cast<uint8_t>(i + 1), parts[i]);
    }
    void unarchive(Q7Archive& a) override {
        for (size_t i = 0; i < parts.size(); ++i) a.readObject(static_cast<uint8_t>(i + 1), parts[i]);
    }
};

void writeRecord(Q7MemoryStream& stream, const Record& record, bool appendOnly) {
    stream.init(4096, true, 0, false, 0);
    Q7Archive archive;
    if (appendOnly)
        archive.openWithOptions(stream, Q7Archive::defaultOptions());
    else
        archive.open(stream, true);
    archive.writeObject(1, record);
}

void BM_WriteRecord(benchmark::State& state) {
    const Record record;
    const bool appendOnly = state.range(0) != 0;
    uint32_t bytes = 0;
    for (auto _ : state) {
        Q7MemoryStream stream;
        writeRecord(stream, record, appendOnly);
        bytes = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.counters["archiveBytes"] = bytes;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_WriteRecord)->Arg(0)->Arg(1)->ArgNames({"appendOnly"});

void BM_ReadRecord(benchmark::State& state) {
    Q7MemoryStream stream;
    writeRecord(stream, Record(), false);
    Record record;
    for (auto _ : state) {
        stream.seek(0);
        Q7Archive archive;
        archive.open(stream, false);
        archive.readObject(1, record);
        benchmark::DoNotOptimize(record.parts.back().id);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stream.size());
}
BENCHMARK(BM_ReadRecord);

// Writing the record again into its own archive overwrites every item in place.
void BM_RewriteRecord(benchmark::State& state) {
    Q7MemoryStream stream;
    const Record record;
    writeRecord(stream, record, false);
    const uint32_t size = stream.size();
    for (auto _ : state) {
        stream.seek(0);
        Q7Archive archive;
        archive.open(stream, false);
        archive.writeObject(1, record);
    }
    if (stream.size() != size) state.SkipWithError("the rewrite grew the archive");
}
BENCHMARK(BM_RewriteRecord);

void BM_Dump(benchmark::State& state) {
    Q7MemoryStream stream;
    writeRecord(stream, Record(), false);
    stream.seek(0);
    Q7Archive archive;
    archive.open(stream, false);
    for (auto _ : state) benchmark::DoNotOptimize(archive.toString());
}
BENCHMARK(BM_Dump);

}  // namespace
