// Writing and reading a record of a few hundred mixed items through the keyed binary archive,
// and lists of small records beside Boost.Serialization's binary archive, with the ratios.
#include <benchmark/benchmark.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "BenchRecords.h"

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

    // Writes 15 items: keys 1 to 14 and key 128. The keys are the only link to unarchive, so both
    // methods must name the same key with the same type for each item.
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
        // The braces fix the type of the constant and with it the width written; a bare 1 would be
        // an int. unarchive reads keys 13 and 14 into variables of just these types.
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
        // readArray is given a pointer and no length, so the vector must first be sized from the
        // count in the archive. A Part starts with 8 channels, so reading back 8 needs no new
        // storage.
        channels.resize(a.readArrayCount(11));
        a.readArray(11, channels.data());
        a.readBinary(12, blob, sizeof blob);
        // Keys 13, 14 and 128 have no member behind them. They are read into locals so that
        // reading covers the same 15 items as writing.
        uint8_t u8 = 0;
        int16_t i16 = 0;
        a.read(13, u8);
        a.read(14, i16);
        a.read(128, u8);
    }
};

struct Record : Q7Object {
    std::vector<Part> parts = std::vector<Part>(20);

    // Each part is a group of its own under key index + 1: parts[0] is key 1 and parts[19] is key
    // 20. The key is a uint8_t, so more than 255 parts would wrap round to key 0.
    void archive(Q7Archive& a) const override {
        for (size_t i = 0; i < parts.size(); ++i) a.writeObject(static_cast<uint8_t>(i + 1), parts[i]);
    }
    // The number of parts is not stored; the loop runs over the parts this record already has.
    // Writer and reader agree because a Record starts with 20.
    void unarchive(Q7Archive& a) override {
        for (size_t i = 0; i < parts.size(); ++i) a.readObject(static_cast<uint8_t>(i + 1), parts[i]);
    }
};

// Sets the stream up anew and writes the record under key 1, the key the read and rewrite
// benchmarks use. The archive is local, so it is gone before the caller looks at the stream's size
// or data; callers that go on to read must seek back to 0 themselves.
void writeRecord(Q7MemoryStream& stream, const Record& record, bool appendOnly) {
    stream.init(4096, true, 0, false, 0);
    Q7Archive archive;
    if (appendOnly)
        archive.openWithOptions(stream, Q7Archive::defaultOptions());
    else
        archive.open(stream, true);
    archive.writeObject(1, record);
}

// The record is built once, outside the loop, but the stream is new in each pass, so setting up
// and releasing its memory counts in the time.
void BM_WriteRecord(benchmark::State& state) {
    const Record record;
    const bool appendOnly = state.range(0) != 0;
    uint32_t bytes = 0;
    for (auto _ : state) {
        Q7MemoryStream stream;
        writeRecord(stream, record, appendOnly);
        // Each pass writes the same record, so the size kept from the last one serves for the
        // counter and for the byte rate below.
        bytes = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.counters["archiveBytes"] = bytes;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
// Runs once through open and once through openWithOptions, reported as appendOnly:0 and
// appendOnly:1.
BENCHMARK(BM_WriteRecord)->Arg(0)->Arg(1)->ArgNames({"appendOnly"});

// The archive is written once, before the timing. The same Record is read into in each pass, so
// its vector of parts is built only once and the loop times opening and reading.
void BM_ReadRecord(benchmark::State& state) {
    Q7MemoryStream stream;
    writeRecord(stream, Record(), false);
    Record record;
    for (auto _ : state) {
        // The stream is shared by the passes and the last user left its position further on, so it
        // goes back to the start before a new archive is opened over it.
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
    // Taken before the first rewrite, as the size that the check after the loop compares with.
    const uint32_t size = stream.size();
    for (auto _ : state) {
        stream.seek(0);
        Q7Archive archive;
        // Opened with false, as for reading, although it is written to: the items already in the
        // stream have to be kept for the rewrite to land on them.
        archive.open(stream, false);
        archive.writeObject(1, record);
    }
    // One check after the loop is enough, as the passes all work on the same stream and growth in
    // one of them would still show here. SkipWithError marks the run as failed in the report.
    if (stream.size() != size) state.SkipWithError("the rewrite grew the archive");
}
BENCHMARK(BM_RewriteRecord);

// Writing and opening happen once before the loop, so only toString is timed, called again and
// again on the same open archive.
void BM_Dump(benchmark::State& state) {
    Q7MemoryStream stream;
    writeRecord(stream, Record(), false);
    stream.seek(0);
    Q7Archive archive;
    archive.open(stream, false);
    for (auto _ : state) benchmark::DoNotOptimize(archive.toString());
}
BENCHMARK(BM_Dump);

// ---------------------------------------------------------------------------------------
// Lists of small records beside Boost.Serialization

using bench_records::Small;

// The same record for Boost, its text in UTF-8.
struct SmallPeer {
    int32_t id = 0;
    int32_t channel = 0;
    uint32_t flags = 0;
    std::string name;
    double value = 0;

    // Boost calls this one function for both directions: & writes on an output archive and reads
    // on an input archive. The order of the fields is therefore the stored format. The unnamed
    // parameter is the class version.
    template <class Archive>
    void serialize(Archive& archive, unsigned) {
        archive & id & channel & flags & name & value;
    }
};

// The values depend on the index alone, so each run measures the same data. Record 100 gets id
// 100, channel 36, flags 0x10, the name "Camera W north" (100 % 26 is 22) and the value 50.
std::vector<Small> smallRecords(size_t n) {
    std::vector<Small> records(n);
    for (size_t i = 0; i < n; ++i) {
        records[i].id = static_cast<int32_t>(i);
        records[i].channel = static_cast<int32_t>(i % 64);
        records[i].flags = 0x10u | static_cast<uint32_t>(i & 3);
        // The letter is made into a string of one character first; adding the bare number to the
        // literal would move a pointer instead of joining text.
        records[i].name = Q7String(u"Camera " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u" north");
        records[i].value = 0.5 * static_cast<double>(i);
    }
    return records;
}

// Must give the same values as smallRecords, index by index, or the ratios would compare different
// work. Change the two together.
std::vector<SmallPeer> smallPeers(size_t n) {
    std::vector<SmallPeer> records(n);
    for (size_t i = 0; i < n; ++i) {
        records[i].id = static_cast<int32_t>(i);
        records[i].channel = static_cast<int32_t>(i % 64);
        records[i].flags = 0x10u | static_cast<uint32_t>(i & 3);
        records[i].name = std::string("Camera ") + static_cast<char>('A' + i % 26) + " north";
        records[i].value = 0.5 * static_cast<double>(i);
    }
    return records;
}

// Sized for the archive up front, as Boost's stream is left to grow by doubling: the stream's
// own growth is not what is measured.
void writeSmall(Q7MemoryStream& stream, const std::vector<Small>& records) {
    // Allows 64 bytes a record and 4096 more: 68,096 bytes for 1,000 records and 6,404,096 for
    // 100,000.
    stream.init(static_cast<uint32_t>(64 * records.size() + 4096), true, 0, false, 0);
    Q7Archive archive;
    archive.openWithOptions(stream, Q7Archive::defaultOptions());
    // The count is passed beside the iterators and must equal the distance between them.
    archive.writeObjects(1, records.begin(), records.end(), static_cast<uint32_t>(records.size()));
}

void BM_KeyedWriteSmall(benchmark::State& state) {
    const auto records = smallRecords(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        Q7MemoryStream stream;
        writeSmall(stream, records);
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// main finds these runs by name and count, such as BM_KeyedWriteSmall/100000. If a name or count
// changes here but not there, the pair silently drops out of the table.
BENCHMARK(BM_KeyedWriteSmall)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_KeyedReadSmall(benchmark::State& state) {
    Q7MemoryStream stream;
    writeSmall(stream, smallRecords(static_cast<size_t>(state.range(0))));
    std::vector<Small> records;
    for (auto _ : state) {
        stream.seek(0);
        Q7Archive archive;
        archive.open(stream, false);
        archive.readVector(1, records);
        benchmark::DoNotOptimize(records.data());
    }
    // Looks at the vector after the last pass; too few records and records piled up over the
    // passes both fail the run.
    if (records.size() != static_cast<size_t>(state.range(0))) state.SkipWithError("records lost");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_KeyedReadSmall)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BoostWriteSmall(benchmark::State& state) {
    const auto records = smallPeers(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // A new stream in each pass, so its growth and the archive's own header count in the
        // peer's time.
        std::ostringstream out;
        boost::archive::binary_oarchive archive(out);
        archive << records;
        benchmark::DoNotOptimize(out.tellp());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BoostWriteSmall)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BoostReadSmall(benchmark::State& state) {
    std::ostringstream out;
    {
        // The block ends the archive before the bytes are taken from the stream, so that whatever
        // it writes on closing is included.
        boost::archive::binary_oarchive archive(out);
        archive << smallPeers(static_cast<size_t>(state.range(0)));
    }
    const std::string bytes = out.str();
    std::vector<SmallPeer> records;
    for (auto _ : state) {
        // The string stream takes its own copy of the bytes, so that copy is part of each timed
        // pass.
        std::istringstream in(bytes);
        boost::archive::binary_iarchive archive(in);
        archive >> records;
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BoostReadSmall)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One group of n int32 members per record, as many records as make about 100,000 members:
// the cost per member must not grow with the group.
struct Wide : Q7Object {
    // A default Wide has no values, and unarchive reads only as many as there are, so a target for
    // reading must be built with the member count.
    explicit Wide(uint32_t members = 0) : values(members) {}
    std::vector<int32_t> values;
    void archive(Q7Archive& a) const override {
        // Keys run from 1, so 254 members take keys 1 to 254. The uint8_t would wrap to 0 at the
        // 256th member.
        for (size_t i = 0; i < values.size(); ++i) a.write(static_cast<uint8_t>(i + 1), values[i]);
    }
    void unarchive(Q7Archive& a) override {
        for (size_t i = 0; i < values.size(); ++i) a.read(static_cast<uint8_t>(i + 1), values[i]);
    }
};

void BM_KeyedGroupWrite(benchmark::State& state) {
    const uint32_t members = static_cast<uint32_t>(state.range(0));
    // Gives 6,350 records of 16 or 400 of 254, both exactly 101,600 members. Another group size
    // should divide 101,600 too, or the item count set below is wrong.
    const std::vector<Wide> records(101600 / members, Wide(members));
    for (auto _ : state) {
        Q7MemoryStream stream;
        stream.init(1 << 20, true, 0, false, 0);
        Q7Archive archive;
        archive.openWithOptions(stream, Q7Archive::defaultOptions());
        archive.writeObjects(1, records.begin(), records.end(), static_cast<uint32_t>(records.size()));
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 101600);
}
BENCHMARK(BM_KeyedGroupWrite)->Arg(16)->Arg(254)->Unit(benchmark::kMillisecond);

void BM_KeyedGroupRead(benchmark::State& state) {
    const uint32_t members = static_cast<uint32_t>(state.range(0));
    const std::vector<Wide> records(101600 / members, Wide(members));
    Q7MemoryStream stream;
    stream.init(1 << 20, true, 0, false, 0);
    {
        Q7Archive archive;
        archive.openWithOptions(stream, Q7Archive::defaultOptions());
        archive.writeObjects(1, records.begin(), records.end(), static_cast<uint32_t>(records.size()));
    }
    // Built to full size beforehand, because readObjects is given a bare pointer and each Wide
    // must already know its member count.
    std::vector<Wide> read(records.size(), Wide(members));
    for (auto _ : state) {
        stream.seek(0);
        Q7Archive archive;
        archive.open(stream, false);
        archive.readObjects(1, read.data(), 0, static_cast<uint32_t>(read.size()));
        benchmark::DoNotOptimize(read.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 101600);
}
BENCHMARK(BM_KeyedGroupRead)->Arg(16)->Arg(254)->Unit(benchmark::kMillisecond);

}  // namespace

// A pair with a target gets "over" beside it when its ratio is larger; a target of 0 prints the
// ratio alone. The exit code is 0 either way, so the table has to be read.
int main(int argc, char** argv) {
    return bench_ratios::run(
        argc, argv,
        {
            {"BM_KeyedWriteSmall/100000", "BM_BoostWriteSmall/100000", 1.0},
            {"BM_KeyedReadSmall/100000", "BM_BoostReadSmall/100000", 1.0},
            // Linear in the count: 10 per tenfold.
            {"BM_KeyedWriteSmall/10000", "BM_KeyedWriteSmall/1000", 0},
            {"BM_KeyedWriteSmall/100000", "BM_KeyedWriteSmall/10000", 0},
            {"BM_KeyedReadSmall/10000", "BM_KeyedReadSmall/1000", 0},
            {"BM_KeyedReadSmall/100000", "BM_KeyedReadSmall/10000", 0},
            // The peer over the same counts: what leaving the processor's caches costs anyone.
            {"BM_BoostWriteSmall/10000", "BM_BoostWriteSmall/1000", 0},
            {"BM_BoostWriteSmall/100000", "BM_BoostWriteSmall/10000", 0},
            {"BM_BoostReadSmall/100000", "BM_BoostReadSmall/10000", 0},
            // The same 101,600 members in groups of 254 and of 16.
            {"BM_KeyedGroupWrite/254", "BM_KeyedGroupWrite/16", 1.5},
            {"BM_KeyedGroupRead/254", "BM_KeyedGroupRead/16", 1.5},
        });
}
