// Writing and reading a configuration-like record through the XML archive, beside a plain
// parse of the same text by the XML reader the archive uses.
#include <benchmark/benchmark.h>

#include <boost/property_tree/detail/rapidxml.hpp>
#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>

#include <cstdlib>
#include <malloc.h>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "BenchRecords.h"

#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7XmlArchive.h"

using namespace Morv;

namespace {

// One camera channel: scalars of every width, a text, an array and a binary block.
struct Channel : Q7Object {
    bool enabled = true;
    int8_t gain = -6;
    uint8_t quality = 90;
    int16_t tilt = -450;
    uint16_t port = 554;
    int32_t offset = -123456;
    uint32_t bitrate = 4096000;
    // The value is above 2^32 (about 4.29 billion), so it needs the full 64-bit path and would be
    // cut by a 32-bit one.
    int64_t created = 1700000000000LL;
    uint64_t mask = 0xFFFF0000FFFF0000ULL;
    float ratio = 0.75f;
    double scale = 2.5;
    // The & and < may not stand raw in XML text, so this title makes the writer escape and the
    // reader decode.
    Q7String title{u"Camera 12, north entrance & gate <B>"};
    std::vector<int32_t> presets{1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t privacyMask[48] = {};

    // Each item goes out under a numeric key together with an element name. unarchive asks by key
    // alone, so a key changed here must change there too, with the same value type.
    void archive(Q7Archive& a) const override {
        a.write(1, enabled, u"Enabled");
        a.write(2, gain, u"Gain");
        a.write(3, quality, u"Quality");
        a.write(4, tilt, u"Tilt");
        a.write(5, port, u"Port");
        a.write(6, offset, u"Offset");
        a.write(7, bitrate, u"Bitrate");
        a.write(8, created, u"Created");
        a.write(9, mask, u"Mask");
        a.write(10, ratio, u"Ratio");
        a.write(11, scale, u"Scale");
        a.writeObject(12, title, u"Title");
        a.writeArray(13, presets.data(), static_cast<uint32_t>(presets.size()), u"Preset");
        a.writeBinary(14, privacyMask, sizeof privacyMask, u"PrivacyMask");
        // The braces fix the type at uint8_t, matching the variable that unarchive reads key 128
        // into. A bare 2 would be an int and pick the overload for that type.
        a.write(128, uint8_t{2}, u"Version");
    }

    void unarchive(Q7Archive& a) override {
        a.read(1, enabled);
        a.read(2, gain);
        a.read(3, quality);
        a.read(4, tilt);
        a.read(5, port);
        a.read(6, offset);
        a.read(7, bitrate);
        a.read(8, created);
        a.read(9, mask);
        a.read(10, ratio);
        a.read(11, scale);
        a.readObject(12, title);
        // readArray gets only a pointer and no capacity, so the vector must have its final size
        // first. With the default presets the count is 8, and on a reused Channel the resize then
        // allocates nothing.
        presets.resize(a.readArrayCount(13));
        a.readArray(13, presets.data());
        a.readBinary(14, privacyMask, sizeof privacyMask);
        uint8_t version = 0;
        a.read(128, version);
    }
};

// 20 channels of 15 items each, with their arrays' elements about 500 elements in all.
struct Configuration : Q7Object {
    std::vector<Channel> channels = std::vector<Channel>(20);

    void archive(Q7Archive& a) const override {
        // Keys start at 1, so channel 0 has key 1 and channel 19 has key 20. The cast to uint8_t
        // allows at most 255 channels: index 255 would give 256, which wraps to 0.
        for (size_t i = 0; i < channels.size(); ++i) a.writeObject(static_cast<uint8_t>(i + 1), channels[i], u"Channel");
    }
    void unarchive(Q7Archive& a) override {
        // The loop runs over the channels this object already has and takes no count from the
        // archive, so reader and writer must be built with the same number of channels.
        for (size_t i = 0; i < channels.size(); ++i) a.readObject(static_cast<uint8_t>(i + 1), channels[i]);
    }
};

void writeXml(Q7MemoryStream& stream, const Configuration& configuration) {
    // Callers pass the same stream again and again. The reset makes the text start anew, so that
    // data and size afterwards describe one document and not a growing series.
    stream.reset();
    Q7XmlArchive archive;
    archive.openWithOptions(stream, Q7Archive::defaultOptions());
    archive.writeObject(1, configuration, u"Configuration");
    // The archive is closed before the function returns, because callers take the stream's data
    // and size straight afterwards.
    archive.close();
}

std::string xmlText() {
    Q7MemoryStream stream;
    stream.init(64 * 1024, true, 0, false, 0);
    writeXml(stream, Configuration());
    // The length comes from the stream, so the text needs no terminator, and the copy lets it
    // outlive the local stream.
    return std::string(reinterpret_cast<const char*>(stream.data()), stream.size());
}

void BM_XmlArchiveWrite(benchmark::State& state) {
    const Configuration configuration;
    Q7MemoryStream stream;
    stream.init(64 * 1024, true, 0, false, 0);
    for (auto _ : state) {
        writeXml(stream, configuration);
        benchmark::DoNotOptimize(stream.data());
    }
    // The record never changes between iterations, so the size of the last text written holds for
    // each of them.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stream.size());
}
BENCHMARK(BM_XmlArchiveWrite);

// Parsing into the tree and reading the record back.
void BM_XmlArchiveRead(benchmark::State& state) {
    const std::string text = xmlText();
    Q7MemoryStream stream;
    // The cast is there because initWithBuffer takes a pointer to mutable bytes. The same bytes
    // are parsed in each iteration, so the text must stay unchanged and alive until the loop ends.
    stream.initWithBuffer(reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), static_cast<uint32_t>(text.size()),
                          static_cast<uint32_t>(text.size()));
    // Kept outside the loop so that its channels and preset arrays are reused. After the first
    // pass the presets already have their size, and the time is that of parsing and reading rather
    // than of building the record.
    Configuration configuration;
    for (auto _ : state) {
        // The previous iteration has moved the stream's position, so it is set back before the
        // text is parsed again.
        stream.seek(0);
        Q7XmlArchive archive;
        archive.open(stream, false);
        archive.readObject(1, configuration);
        archive.close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_XmlArchiveRead);

// Parsing into the tree alone.
void BM_XmlArchiveParse(benchmark::State& state) {
    const std::string text = xmlText();
    Q7MemoryStream stream;
    stream.initWithBuffer(reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), static_cast<uint32_t>(text.size()),
                          static_cast<uint32_t>(text.size()));
    for (auto _ : state) {
        stream.seek(0);
        // A new archive in each iteration puts the building and the destruction of the tree inside
        // the measured time, as in BM_XmlArchiveRead. The difference between the two is roughly
        // the cost of reading the record out of the tree.
        Q7XmlArchive archive;
        archive.open(stream, false);
        benchmark::DoNotOptimize(archive.root().children().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_XmlArchiveParse);

// The reader alone on a copy of the same text, with the same option, as the archive runs it.
void BM_RapidxmlParse(benchmark::State& state) {
    namespace rapidxml = boost::property_tree::detail::rapidxml;
    const std::string text = xmlText();
    // One byte more than the text, for the terminating zero that rapidxml uses to find the end of
    // its input.
    std::vector<char> buffer(text.size() + 1);
    // The document carries its first memory pool inside itself, which makes it a large object, so
    // it is placed on the heap.
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    for (auto _ : state) {
        // rapidxml parses in place, writing terminators and decoded characters into the buffer. A
        // second parse of the same buffer would meet changed text, so each iteration starts from a
        // fresh copy, and the copying is part of the time.
        std::copy(text.begin(), text.end(), buffer.begin());
        buffer.back() = 0;
        // Gives back the nodes of the previous parse. Without it the pool would grow with each
        // iteration.
        document->clear();
        document->parse<rapidxml::parse_trim_whitespace>(buffer.data());
        benchmark::DoNotOptimize(document->first_node());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RapidxmlParse);

// ---------------------------------------------------------------------------------------
// 100,000 elements beside rapidxml

using bench_records::Small;

// A record counts as six elements, itself and its five fields, so 100000 / 6 gives 16,666 records
// and 99,996 elements.
constexpr uint32_t smallCount = 100000 / 6;

std::string smallText() {
    std::vector<Small> records(smallCount);
    for (uint32_t i = 0; i < smallCount; ++i) {
        records[i].id = static_cast<int32_t>(i);
        records[i].channel = static_cast<int32_t>(i % 64);
        // Cycles through 16, 17, 18 and 19, since the low two bits of i are added to the fixed bit
        // 0x10.
        records[i].flags = 0x10u | (i & 3);
        records[i].name = Q7String(u"Camera north gate");
        // Multiples of a quarter are exact in binary, so their decimal text stays short: record 3
        // holds 0.75, and the last, 16,665, holds 4166.25.
        records[i].value = 0.25 * i;
    }
    Q7MemoryStream stream;
    stream.init(1 << 20, true, 0, false, 0);
    Q7XmlArchive archive;
    archive.openWithOptions(stream, Q7Archive::defaultOptions());
    archive.writeObjectRange(1, records.begin(), records.end(), u"Record");
    archive.close();
    return std::string(reinterpret_cast<const char*>(stream.data()), stream.size());
}

const std::string& largeText() {
    // Built on the first call and kept for the rest of the run. The benchmarks fetch it before
    // their loops, so building it is not timed, and all of them work on identical bytes.
    static const std::string text = smallText();
    return text;
}

void initReading(Q7MemoryStream& stream, const std::string& text) {
    // The sizes are passed as 32-bit values, so the text must be shorter than 4 GiB.
    stream.initWithBuffer(reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), static_cast<uint32_t>(text.size()),
                          static_cast<uint32_t>(text.size()));
}

// Parsing the text into the tree and reading every record from it.
void BM_XmlParseLoad(benchmark::State& state) {
    const std::string& text = largeText();
    Q7MemoryStream stream;
    initReading(stream, text);
    // Declared outside the loop, so later iterations can reuse the memory of the records already
    // there.
    std::vector<Small> records;
    for (auto _ : state) {
        stream.seek(0);
        Q7XmlArchive archive;
        archive.open(stream, false);
        archive.readVector(1, records);
        benchmark::DoNotOptimize(records.data());
    }
    // The vector has been through all the iterations, so the count matches only if readVector
    // replaces the old records instead of appending to them.
    if (records.size() != smallCount) state.SkipWithError("records lost");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_XmlParseLoad)->Unit(benchmark::kMillisecond);

// rapidxml's node pool takes its blocks from here, reused from one parse to the next, so that
// the peer pays no page faults for memory it frees and takes again.
struct Arena {
    // 160 MiB, filled with zeros by the vector's constructor, which touches the pages before any
    // parse is timed.
    std::vector<char> bytes = std::vector<char>(size_t{160} << 20);
    size_t used = 0;
    static void* allocate(std::size_t size) {
        Arena& arena = instance();
        // Rounds the offset up to a multiple of 16 so that blocks start aligned: a used of 20
        // becomes 32, and 32 stays 32.
        const size_t at = (arena.used + 15) & ~size_t{15};
        // rapidxml does not expect a null pointer from its allocator, so a full arena ends the
        // program.
        if (at + size > arena.bytes.size()) std::abort();
        arena.used = at + size;
        return arena.bytes.data() + at;
    }
    // Single blocks are not given back. The space returns all at once when used is set to 0.
    static void release(void*) {}
    // rapidxml takes plain function pointers with no context argument, so the arena has to be
    // reachable through a static. It therefore serves one live document at a time.
    static Arena& instance() {
        static Arena arena;
        return arena;
    }
};

std::unique_ptr<rapidxml::xml_document<char>> peerDocument() {
    // Creates the arena now, so that filling its 160 MiB does not fall into the first timed parse.
    Arena::instance();
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    // The allocator must be set before the document allocates anything, since rapidxml does not
    // allow a change once its pool is in use.
    document->set_allocator(&Arena::allocate, &Arena::release);
    return document;
}

// The peer's parse of a fresh copy of the text, in the arena.
void peerParse(rapidxml::xml_document<char>& document, std::vector<char>& buffer, const std::string& text) {
    // The buffer must be exactly one byte longer than the text, so that back() is the place of the
    // terminator.
    std::memcpy(buffer.data(), text.data(), text.size());
    buffer.back() = 0;
    // The document must let go of its old blocks before the arena is rewound and parsed into
    // again. Otherwise new nodes would be laid over blocks the document still counts as its own.
    document.clear();
    Arena::instance().used = 0;
    document.parse<rapidxml::parse_trim_whitespace>(buffer.data());
}

// The peer: rapidxml's parse of a copy, then a walk that reads every key and every value
// in the form its type names.
void BM_RapidxmlParseWalk(benchmark::State& state) {
    const std::string& text = largeText();
    std::vector<char> buffer(text.size() + 1);
    auto document = peerDocument();
    for (auto _ : state) {
        peerParse(*document, buffer, text);
        int64_t sum = 0;
        double real = 0;
        // An explicit stack replaces recursion. Siblings come off in reverse order, which does not
        // matter because the walk only adds up.
        std::vector<const rapidxml::xml_node<char>*> pending{document->first_node()};
        while (!pending.empty()) {
            const rapidxml::xml_node<char>* node = pending.back();
            pending.pop_back();
            const auto* type = node->first_attribute("type", 4);
            // The numbers are read straight from the buffer. This works because the parse, with
            // the option used, puts a zero after names and values.
            if (const auto* key = node->first_attribute("key", 3)) sum += std::strtol(key->value(), nullptr, 10);
            // "int" and "uint" are compared as prefixes, so one branch serves all widths, and
            // "uint32" cannot fall into the "int" branch because it begins with u. Strings add
            // their length, and elements of other types add only their key.
            if (type && std::strcmp(type->value(), "float64") == 0) real += std::strtod(node->value(), nullptr);
            else if (type && std::strncmp(type->value(), "int", 3) == 0) sum += std::strtoll(node->value(), nullptr, 10);
            else if (type && std::strncmp(type->value(), "uint", 4) == 0) sum += std::strtoull(node->value(), nullptr, 10);
            else if (type && std::strcmp(type->value(), "string") == 0) sum += static_cast<int64_t>(node->value_size());
            // Text inside an element is a child node of its own. Only element children are
            // followed, since the element's value already gives its text.
            for (const auto* child = node->first_node(); child; child = child->next_sibling())
                if (child->type() == rapidxml::node_element) pending.push_back(child);
        }
        // Both sums are handed to the benchmark library so that the compiler cannot drop the
        // conversions behind them.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(real);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RapidxmlParseWalk)->Unit(benchmark::kMillisecond);

// The peer's parse alone.
void BM_RapidxmlParseOnly(benchmark::State& state) {
    const std::string& text = largeText();
    std::vector<char> buffer(text.size() + 1);
    // Buffer, arena and parse are the same as in BM_RapidxmlParseWalk, so the difference between
    // the two is the cost of the walk.
    auto document = peerDocument();
    for (auto _ : state) {
        peerParse(*document, buffer, text);
        benchmark::DoNotOptimize(document->first_node());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RapidxmlParseOnly)->Unit(benchmark::kMillisecond);

// Writing the text of a tree already built.
void BM_XmlSave(benchmark::State& state) {
    const std::string& text = largeText();
    Q7MemoryStream input;
    initReading(input, text);
    // Must stay alive through the loop, because the writer saves from the tree this archive owns.
    Q7XmlArchive archive;
    archive.open(input, false);
    Q7XmlArchiveParser writer;
    Q7MemoryStream output;
    output.init(static_cast<uint32_t>(text.size()) + 4096, true, 0, false, 0);
    for (auto _ : state) {
        output.reset();
        writer.save(output, archive.root());
        benchmark::DoNotOptimize(output.data());
    }
    // Saving the parsed tree must give a text as long as the one it came from. Since output is
    // reset before each save, its size is that of the last save alone.
    if (output.size() != text.size()) state.SkipWithError("the text changed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_XmlSave)->Unit(benchmark::kMillisecond);

// The peer: rapidxml's printer on the parsed text.
void BM_RapidxmlPrint(benchmark::State& state) {
    const std::string& text = largeText();
    // The nodes point into this buffer, so it has to outlive the printing as well as the parse.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    auto document = peerDocument();
    // peerParse is not used here, so the arena is rewound by hand. The document is new and holds
    // no blocks yet, so it needs no clear.
    Arena::instance().used = 0;
    document->parse<rapidxml::parse_trim_whitespace>(buffer.data());
    std::string out;
    out.reserve(text.size() + 4096);
    for (auto _ : state) {
        // Clearing keeps the reserved capacity, so later iterations append without growing the
        // string.
        out.clear();
        rapidxml::print(std::back_inserter(out), *document);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RapidxmlPrint)->Unit(benchmark::kMillisecond);

// Bytes the parsed tree holds per byte of its text, measured through the allocator.
void BM_XmlParseMemory(benchmark::State& state) {
    const std::string& text = largeText();
    Q7MemoryStream stream;
    initReading(stream, text);
    for (auto _ : state) {
        const auto before = mallinfo2();
        stream.seek(0);
        Q7XmlArchive archive;
        archive.open(stream, false);
        // Taken while the archive is still alive, so the difference in allocated bytes includes
        // its tree.
        const auto after = mallinfo2();
        state.counters["treeBytesPerTextByte"] =
            static_cast<double>(after.uordblks - before.uordblks) / static_cast<double>(text.size());
    }
}
// The counter is overwritten in each iteration and describes memory, not time, so a single one is
// enough.
BENCHMARK(BM_XmlParseMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------
// One element with many attributes: the document element "xml", which takes any attribute,
// with names the writer's form (lower-case ASCII) and one with names that need lowering.
// The time per attribute stays the same from a thousand to a hundred thousand.

std::string manyAttributesText(int64_t count, bool upperCase) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<xml";
    for (int64_t i = 0; i < count; ++i) {
        text += upperCase ? " A" : " a";
        // The index keeps the names distinct, as XML requires within one element. A count of 2 in
        // upper case gives the attributes A0 and A1, each with the value v.
        text += std::to_string(i);
        text += "=\"v\"";
    }
    text += "></xml>\n";
    return text;
}

void readManyAttributes(benchmark::State& state, bool upperCase) {
    const int64_t count = state.range(0);
    const std::string text = manyAttributesText(count, upperCase);
    Q7MemoryStream stream;
    initReading(stream, text);
    for (auto _ : state) {
        stream.seek(0);
        Q7XmlArchive archive;
        archive.open(stream, false);
        benchmark::DoNotOptimize(archive.root().name());
    }
    // The rate flag multiplies the count by the iterations and divides by the time, and the invert
    // flag turns that into seconds per attribute. At 1,000 attributes and 2 ms per iteration it
    // shows 2 microseconds.
    state.counters["perAttribute"] = benchmark::Counter(static_cast<double>(count),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

void BM_XmlManyAttributes(benchmark::State& state) {
    readManyAttributes(state, false);
}
// With steps of ten, linear work shows as an unchanged perAttribute, while quadratic work would
// raise it about tenfold each step.
BENCHMARK(BM_XmlManyAttributes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_XmlManyUpperCaseAttributes(benchmark::State& state) {
    readManyAttributes(state, true);
}
BENCHMARK(BM_XmlManyUpperCaseAttributes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The pairs find their benchmarks by registered name, which is the function name, so renaming
    // a function above means changing it here too.
    return bench_ratios::run(argc, argv,
                             {
                                 {"BM_XmlParseLoad", "BM_RapidxmlParseWalk", 3},
                                 {"BM_XmlParseLoad", "BM_RapidxmlParseOnly", 0},
                                 {"BM_XmlSave", "BM_RapidxmlPrint", 1.3},
                             });
}
