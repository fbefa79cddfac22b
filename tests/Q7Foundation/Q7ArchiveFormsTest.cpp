// The archive forms of the string, the exception family and the memory stream.
#include "Q7ArchiveTestSupport.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// Writes the object at key 1 of a new archive and returns the stream's bytes.
Bytes archived(const Q7Object& object) {
    Q7MemoryStream stream;
    initGrowable(stream);
    Q7Archive archive;
    archive.open(stream, true);
    archive.writeObject(1, object);
    return bytesOf(stream);
}

// Reads key 1 of the bytes into the object.
bool unarchived(const Bytes& bytes, Q7Object& object) {
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    return archive.readObject(1, object);
}

}  // namespace

TEST(Q7ArchiveForms, StringLayout) {
    Bytes expected = archiveHeader(30);
    appendHeader(expected, 1, 0, 0, 40);
    appendHeader(expected, 1, 5, 52, 2);
    expected.insert(expected.end(), {3, 0});
    appendHeader(expected, 2, 12, 0, 3);
    expected.insert(expected.end(), {'a', 0xC3, 0xA9});  // "aé" in UTF-8
    EXPECT_EQ(archived(Q7String(u"a\u00E9")), expected);

    Bytes empty = archiveHeader(30);
    appendHeader(empty, 1, 0, 0, 40);
    appendHeader(empty, 1, 5, 0, 2);
    empty.insert(empty.end(), {0, 0});
    EXPECT_EQ(archived(Q7String()), empty);
    Q7String back(u"old");
    EXPECT_TRUE(unarchived(empty, back));
    EXPECT_TRUE(back.isEmpty());
}

// The first part holds at most 65,535 bytes; the rest goes to key 3.
TEST(Q7ArchiveForms, StringParts) {
    struct Case {
        uint32_t units;
        uint16_t count;
        uint32_t rest;  // 0: no key 3
    };
    for (const Case& c : {Case{5, 5, 0}, Case{2048, 2048, 0}, Case{2049, 2049, 0}, Case{65535, 65535, 0},
                          Case{65536, 65535, 1}, Case{200000, 65535, 200000 - 65535}}) {
        SCOPED_TRACE(c.units);
        Q7String text;
        for (uint32_t i = 0; i < c.units; ++i) text.str().push_back(static_cast<char16_t>(u'a' + i % 26));
        Q7MemoryStream stream;
        initGrowable(stream);
        Q7Archive archive;
        archive.open(stream, true);
        archive.writeObject(1, text);
        archive.pathInto(1);
        uint16_t count = 0;
        EXPECT_TRUE(archive.read(1, count));
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(archive.readDataSize(2), c.count);
        EXPECT_EQ(archive.itemInfo(3), c.rest != 0);
        if (c.rest != 0) {
            EXPECT_EQ(archive.readDataSize(3), c.rest);
        }
        archive.pathOut();
        Q7String back;
        EXPECT_TRUE(archive.readObject(1, back));
        EXPECT_EQ(back, text);
    }
}

TEST(Q7ArchiveForms, StringOutsideTheBasicPlane) {
    const Q7String text(u"x\U0001F600y");
    Q7String back;
    const Bytes bytes = archived(text);
    EXPECT_EQ(bytes[50], 8);  // each surrogate unit takes three bytes
    EXPECT_TRUE(unarchived(bytes, back));
    EXPECT_EQ(back, text);
}

TEST(Q7ArchiveForms, ExceptionLayoutAndKinds) {
    Bytes expected = archiveHeader(30);
    appendHeader(expected, 1, 0, 0, 40);   // 30: the exception
    appendHeader(expected, 1, 0, 73, 50);  // 40: its where-text, an object of its own
    appendHeader(expected, 1, 5, 62, 2);   // 50: the string's byte count
    expected.insert(expected.end(), {1, 0});
    appendHeader(expected, 2, 12, 0, 1);   // 62: the string's bytes
    expected.push_back('w');
    appendHeader(expected, 2, 6, 0, 4);    // 73: the code
    append32(expected, 0xFFFFFFFAu);
    EXPECT_EQ(archived(Q7Exception(u"w", -6)), expected);

    // The kind's own record is not stored: a range exception reads back as a plain one.
    Q7Exception back;
    EXPECT_TRUE(unarchived(archived(Q7RangeException(u"Q7String::at()", {0, 4, 5})), back));
    EXPECT_EQ(back.where().str(), u"Q7String::at()");
    EXPECT_EQ(back.code(), 0);
    EXPECT_TRUE(unarchived(archived(Q7Exception(u"Q7Archive::pathInto", 4)), back));
    EXPECT_EQ(back.code(), 4);
}

TEST(Q7ArchiveForms, MemoryStream) {
    Q7MemoryStream source;
    initGrowable(source, 4);
    source.writeInt32(0x0A0B0C0D);
    source.writeInt8(1);
    Bytes expected = archiveHeader(30);
    appendHeader(expected, 1, 0, 0, 40);
    appendHeader(expected, 1, 7, 54, 4);
    append32(expected, 5);
    appendHeader(expected, 2, 12, 0, 5);
    expected.insert(expected.end(), {0x0D, 0x0C, 0x0B, 0x0A, 1});
    EXPECT_EQ(archived(source), expected);

    Q7MemoryStream target;
    initGrowable(target, 2);
    target.writeInt16(7);
    EXPECT_TRUE(unarchived(expected, target));
    EXPECT_EQ(target.position(), 0u);
    EXPECT_EQ(bytesOf(target), (Bytes{0x0D, 0x0C, 0x0B, 0x0A, 1}));

    // A buffer that cannot grow refuses more bytes than it holds.
    uint8_t small[3];
    Q7MemoryStream fixed;
    fixed.initWithBuffer(small, sizeof small, 0);
    EXPECT_THROW(unarchived(expected, fixed), Q7RangeException);

    // An empty stream archives as length 0 and an empty BINARY item.
    Q7MemoryStream empty;
    Q7MemoryStream emptyBack;
    EXPECT_TRUE(unarchived(archived(empty), emptyBack));
    EXPECT_EQ(emptyBack.size(), 0u);
}

// A tree archive answers the tree test, and a string then goes through its value hooks.
TEST(Q7ArchiveForms, StringUsesTheTreeHooks) {
    struct TreeLike : Q7Archive {
        Q7String value;
        bool isTreeArchive() const override { return true; }
        void writeStringValue(const Q7String& text) override { value = text; }
        Q7String readStringValue() override { return value; }
    } tree;
    Q7String(u"element text").archive(tree);
    EXPECT_EQ(tree.value.str(), u"element text");
    Q7String back;
    back.unarchive(tree);
    EXPECT_EQ(back.str(), u"element text");
}
