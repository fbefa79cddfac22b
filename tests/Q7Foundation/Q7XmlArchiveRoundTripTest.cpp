// Records written to XML and read back, and the same records in the binary archive.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Q7TreedArchiveTestSupport.h"

namespace Morv {
namespace {

using namespace testing;

// A record with a member of every kind an archive stores.
struct Sample : Q7Object {
    bool flag = false;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f32 = 0;
    double f64 = 0;
    Q7String text;
    std::vector<uint8_t> blob;
    Point origin;
    std::vector<int32_t> channels;
    std::vector<Point> corners;
    Q7Exception failure;

    // The key numbers 1 to 17 tie this method to unarchive(), which asks for the same keys and
    // passes no names. A member added here needs the same key there and a term in operator==, or
    // the round-trip tests won't notice its loss.
    void archive(Q7Archive& archive) const override {
        archive.write(1, flag, u"Flag");
        archive.write(2, i8, u"I8");
        archive.write(3, u8, u"U8");
        archive.write(4, i16, u"I16");
        archive.write(5, u16, u"U16");
        archive.write(6, i32, u"I32");
        archive.write(7, u32, u"U32");
        archive.write(8, i64, u"I64");
        archive.write(9, u64, u"U64");
        archive.write(10, f32, u"F32");
        archive.write(11, f64, u"F64");
        archive.writeObject(12, text, u"Text");
        archive.writeBinary(13, blob.data(), static_cast<uint32_t>(blob.size()), u"Blob");
        archive.writeObject(14, origin, u"Origin");
        archive.writeArray(15, channels.data(), static_cast<uint32_t>(channels.size()), u"Channels");
        // A tree archive gets an explicit empty array element for an empty list, which the first
        // test looks for in the text. In the binary archive writeObjects() handles the count of
        // zero itself.
        if (corners.empty() && archive.isTreeArchive())
            archive.writeEmptyArray(16, u"Corner");
        else
            archive.writeObjects(16, corners.data(), static_cast<uint32_t>(corners.size()), u"Corner");
        archive.writeObject(17, failure, u"Failure");
    }

    void unarchive(Q7Archive& archive) override {
        archive.read(1, flag);
        archive.read(2, i8);
        archive.read(3, u8);
        archive.read(4, i16);
        archive.read(5, u16);
        archive.read(6, i32);
        archive.read(7, u32);
        archive.read(8, i64);
        archive.read(9, u64);
        archive.read(10, f32);
        archive.read(11, f64);
        archive.readObject(12, text);
        // The stored size is asked for first because readBinary() fills memory the caller
        // provides. Using assign() also drops whatever the record held before.
        blob.assign(archive.readDataSize(13), 0);
        archive.readBinary(13, blob.data(), static_cast<uint32_t>(blob.size()));
        archive.readObject(14, origin);
        // readArray() is given only a pointer and no capacity, so the vector must already have the
        // stored count of elements when it is called.
        channels.assign(archive.readArrayCount(15), 0);
        archive.readArray(15, channels.data());
        archive.readVector(16, corners);
        archive.readObject(17, failure);
    }

    // Floating-point members are compared exactly, so a test record may only hold values that
    // survive the text form. The exception is compared by its place and code alone.
    bool operator==(const Sample& o) const {
        return flag == o.flag && i8 == o.i8 && u8 == o.u8 && i16 == o.i16 && u16 == o.u16 && i32 == o.i32 &&
               u32 == o.u32 && i64 == o.i64 && u64 == o.u64 && f32 == o.f32 && f64 == o.f64 && text == o.text &&
               blob == o.blob && origin == o.origin && channels == o.channels && corners == o.corners &&
               failure.where() == o.failure.where() && failure.code() == o.failure.code();
    }
};

Sample fullSample() {
    Sample s;
    s.flag = true;
    // Each unsigned value below is above the maximum of the signed type of its width, for example
    // 200 against 127 and 60000 against 32767, so a member handled with the wrong signedness comes
    // back different.
    s.i8 = -100;
    s.u8 = 200;
    s.i16 = -30000;
    s.u16 = 60000;
    s.i32 = -2000000000;
    s.u32 = 4000000000u;
    s.i64 = -9000000000000000000LL;
    s.u64 = 18000000000000000000ULL;
    // Values the six-decimal text form holds exactly.
    s.f32 = -1234.5f;
    // The fraction is 1/64, which takes exactly six decimals and has an exact binary form.
    s.f64 = 98765.015625;
    // Mixes markup characters, a letter outside ASCII and an inner tab, so escaping and encoding
    // are both exercised.
    s.text = Q7String(u"<Caf\u00e9 & \"bar\">\tend");
    s.blob = {0, 1, 2, 0xFE, 0xFF};
    s.origin = Point(-7, 7);
    s.channels = {1, -2, 3, INT32_MAX};
    // 260 elements are more than one byte can count; the last one is (259, 518).
    for (int32_t i = 0; i < 260; ++i) s.corners.emplace_back(i, i * 2);
    s.failure = Q7Exception(u"Q7Sample::load()", 5);
    return s;
}

// Writes the record at key 1 and hands back the stream rewound to its start, ready for
// readXmlRecord(). The element is named Sample whatever the record's type, which does no harm
// because readers look it up by key.
Q7MemoryStream writeXmlRecord(const Q7Object& record) {
    Q7MemoryStream stream;
    initGrowable(stream, 1024);
    Q7XmlArchive archive;
    archive.openWithOptions(stream, Q7Archive::defaultOptions());
    archive.writeObject(1, record, u"Sample");
    archive.close();
    stream.seek(0);
    return stream;
}

// Counterpart of writeXmlRecord(): builds a default T and fills it from key 1. It uses EXPECT
// rather than ASSERT because a fatal GoogleTest assertion can't be used in a function that returns
// a value.
template <typename T>
T readXmlRecord(Q7MemoryStream& stream) {
    Q7XmlArchive archive;
    archive.open(stream, false);
    T record;
    EXPECT_TRUE(archive.readObject(1, record));
    archive.close();
    return record;
}

TEST(Q7XmlArchiveRoundTripTest, EveryKindOfMemberComesBackEqual) {
    const Sample original = fullSample();
    Q7MemoryStream stream = writeXmlRecord(original);
    EXPECT_EQ(readXmlRecord<Sample>(stream), original);

    // The vectors stay empty here, which takes archive() through its empty-array branch.
    Sample empty;
    empty.text = Q7String(u"");
    Q7MemoryStream emptyStream = writeXmlRecord(empty);
    const std::string text(reinterpret_cast<const char*>(emptyStream.data()), emptyStream.size());
    // The element name is the given name Corner with Array appended.
    EXPECT_NE(text.find("<CornerArray type=\"array\" key=\"16\"></CornerArray>"), std::string::npos);
    EXPECT_EQ(readXmlRecord<Sample>(emptyStream), empty);
}

// White space at the ends of a text is its own, not layout: it is written as character
// references, which the reader keeps while it trims the blanks around the text; white space
// inside a text and every text without such blanks are written as they are.
TEST(Q7XmlArchiveRoundTripTest, TextsKeepTheWhiteSpaceAtTheirEnds) {
    struct Case {
        std::u16string text;
        std::string written;
    };
    // Only the runs touching an end become references: in the third case the leading tab and blank
    // and the trailing CR and LF are replaced, while the two blanks between a and b stay. A text
    // of blanks alone is replaced whole.
    const Case cases[] = {
        {u"8.8.0 ", "8.8.0&#32;"},
        {u" 8.8.0", "&#32;8.8.0"},
        {u"\t a  b\r\n", "&#9;&#32;a  b&#13;&#10;"},
        {u"   ", "&#32;&#32;&#32;"},
        {u" <&> ", "&#32;&lt;&amp;&gt;&#32;"},
        {u"a b", "a b"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        const std::string xml = writeXml([&](Q7XmlArchive& a) { a.writeObject(1, Q7String(c.text), u"S"); });
        // The whole document is compared, so a change in indentation, attribute order or escaping
        // fails here even if the text still reads back.
        EXPECT_EQ(xml, document("\n\t<S type=\"string\" key=\"1\">" + c.written + "</S>"));
        XmlReader reader(xml);
        Q7String text;
        EXPECT_TRUE(reader.archive.readObject(1, text));
        EXPECT_EQ(text.str(), c.text) << c.written;
    }

    // Blanks around the references are layout, trimmed as before.
    XmlReader laidOut(document("<S type=\"string\" key=\"1\">\n\t &#32;8.8.0&#32; \n</S>"));
    Q7String text;
    EXPECT_TRUE(laidOut.archive.readObject(1, text));
    EXPECT_EQ(text, Q7String(u" 8.8.0 "));
}

// One archive() method feeds both formats, so the two results can be compared with the original
// and with each other.
TEST(Q7XmlArchiveRoundTripTest, BinaryAndTreeArchivesHoldTheSameValues) {
    const Sample original = fullSample();

    Q7MemoryStream binaryStream;
    initGrowable(binaryStream, 1024);
    Q7Archive binary;
    binary.open(binaryStream, true);
    binary.writeObject(1, original);
    binaryStream.seek(0);
    Q7Archive binaryReader;
    binaryReader.open(binaryStream, false);
    Sample fromBinary;
    // A fatal check, so the comparisons below don't run on a record that wasn't read.
    ASSERT_TRUE(binaryReader.readObject(1, fromBinary));

    Q7MemoryStream xmlStream = writeXmlRecord(original);
    const Sample fromXml = readXmlRecord<Sample>(xmlStream);

    EXPECT_EQ(fromBinary, original);
    EXPECT_EQ(fromXml, fromBinary);
}

// The product identity as the installed configuration file holds it.
struct SetupType : Q7Object {
    // These defaults differ from the values the test stores, so a member that was not read shows
    // up.
    int32_t oem = -1;
    int32_t type = -1;
    uint32_t cert = 0;
    void archive(Q7Archive& archive) const override {
        archive.write(1, oem, u"oem");
        archive.write(2, type, u"type");
        archive.write(3, cert, u"cert");
    }
    void unarchive(Q7Archive& archive) override {
        archive.read(1, oem);
        archive.read(2, type);
        archive.read(3, cert);
    }
};

// Reads a file the way the uninstaller does: whole, into a zero-terminated buffer wrapped by
// a memory stream.
SetupType loadSetupConfig(const std::filesystem::path& path) {
    // Binary mode keeps the byte order mark and the CR LF pairs as they are on disk.
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    bytes.push_back(0);
    Q7MemoryStream stream;
    // The pointer is taken after push_back(), which may move the bytes, and the size includes the
    // added zero. The vector is declared before the stream and so outlives it.
    stream.initWithBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()));
    Q7XmlArchive archive;
    archive.open(stream, false);
    SetupType setup;
    EXPECT_TRUE(archive.readObject(1, setup));
    archive.close();
    return setup;
}

TEST(Q7XmlArchiveRoundTripTest, SetupConfigReadsBackFromAFile) {
    const auto path = std::filesystem::temp_directory_path() / "Q7XmlArchiveRoundTripTest.setup.config";
    {
        // The inner scope closes the file, so its contents are on hand before loadSetupConfig()
        // opens it.
        std::ofstream file(path, std::ios::binary);
        file << "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                "<root version=\"1\">\r\n"
                "  <setup type=\"object\" key=\"1\">\r\n"
                "    <oem type=\"int32\" key=\"1\">41</oem>\r\n"
                "    <type type=\"int32\" key=\"2\">3</type>\r\n"
                "    <cert type=\"uint32\" key=\"3\">4294967295</cert>\r\n"
                "  </setup>\r\n"
                "</root>\r\n";
    }
    const SetupType read = loadSetupConfig(path);
    EXPECT_EQ(read.oem, 41);
    EXPECT_EQ(read.type, 3);
    // The largest uint32 value, which a signed 32-bit read could not hold.
    EXPECT_EQ(read.cert, 4294967295u);

    SetupType written;
    written.oem = 1012;
    written.type = 9;
    written.cert = 6;
    // Second half: a file made by the archive itself, whose element is called Sample instead of
    // setup, must load through the same function.
    Q7MemoryStream stream = writeXmlRecord(written);
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(stream.data()), stream.size());
    }
    const SetupType back = loadSetupConfig(path);
    EXPECT_EQ(back.oem, 1012);
    EXPECT_EQ(back.type, 9);
    EXPECT_EQ(back.cert, 6u);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace Morv
