// Writing and reading a configuration-like record through the XML archive, beside a plain
// parse of the same text by the XML reader the archive uses.
#include <benchmark/benchmark.h>

#include <boost/property_tree/detail/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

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
    int64_t created = 1700000000000LL;
    uint64_t mask = 0xFFFF0000FFFF0000ULL;
    float ratio = 0.75f;
    double scale = 2.5;
    Q7String title{u"Camera 12, north entrance & gate <B>"};
    std::vector<int32_t> presets{1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t privacyMask[48] = {};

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
        for (size_t i = 0; i < channels.size(); ++i) a.writeObject(static_cast<uint8_t>(i + 1), channels[i], u"Channel");
    }
    void unarchive(Q7Archive& a) override {
        for (size_t i = 0; i < channels.size(); ++i) a.readObject(static_cast<uint8_t>(i + 1), channels[i]);
    }
};

void writeXml(Q7MemoryStream& stream, const Configuration& configuration) {
    stream.reset();
    Q7XmlArchive archive;
    archive.openWithOptions(stream, Q7Archive::defaultOptions());
    archive.writeObject(1, configuration, u"Configuration");
    archive.close();
}

std::string xmlText() {
    Q7MemoryStream stream;
    stream.init(64 * 1024, true, 0, false, 0);
    writeXml(stream, Configuration());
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stream.size());
}
BENCHMARK(BM_XmlArchiveWrite);

// Parsing into the tree and reading the record back.
void BM_XmlArchiveRead(benchmark::State& state) {
    const std::string text = xmlText();
    Q7MemoryStream stream;
    stream.initWithBuffer(reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), static_cast<uint32_t>(text.size()),
                          static_cast<uint32_t>(text.size()));
    Configuration configuration;
    for (auto _ : state) {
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
    std::vector<char> buffer(text.size() + 1);
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    for (auto _ : state) {
        std::copy(text.begin(), text.end(), buffer.begin());
        buffer.back() = 0;
        document->clear();
        document->parse<rapidxml::parse_trim_whitespace>(buffer.data());
        benchmark::DoNotOptimize(document->first_node());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RapidxmlParse);

}  // namespace
