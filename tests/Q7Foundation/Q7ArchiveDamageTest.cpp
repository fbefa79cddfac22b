// Damaged and hostile archives end in the archive's own exceptions: no crash, no endless walk,
// no allocation beyond what the input holds.
#include <random>

#include "Q7ArchiveTestSupport.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

const char16_t* const corruptWhere = u"Q7Archive::findItem(), the archive may be corrupt";

// Opens the bytes for reading and runs f on the archive.
void onArchive(const Bytes& bytes, const std::function<void(Q7Archive&)>& f) {
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    f(archive);
}

void expectCorrupt(const Bytes& bytes, const std::function<void(Q7Archive&)>& f) {
    expectFailure([&] { onArchive(bytes, f); }, Q7Archive::Corrupt, corruptWhere);
}

// A record that reads every kind of item, as any record's unarchive would.
struct Everything : Q7Object {
    void unarchive(Q7Archive& a) override {
        uint32_t u = 0;
        a.read(1, u);
        bool b = false;
        a.read(2, b);
        Q7String text;
        a.readObject(3, text);
        if (a.itemInfo(4)) {
            const uint32_t n = a.readArrayCount(4);
            std::vector<int32_t> values(n);
            a.readArray(4, values.data());
        }
        Q7MemoryStream blob;
        initGrowable(blob, 16);
        a.readObject(5, blob);
        Everything inner;
        a.readObject(6, inner);
        a.toString();
    }
};

Bytes sampleArchive() {
    Q7MemoryStream stream;
    initGrowable(stream);
    Q7Archive archive;
    archive.open(stream, true);
    archive.write(1, uint32_t{5});
    archive.write(2, true);
    archive.writeObject(3, Q7String(u"text"));
    const int32_t values[] = {1, 2, 3};
    archive.writeArray(4, values, 3);
    Q7MemoryStream blob;
    initGrowable(blob);
    blob.writeInt32(0x01020304);
    archive.writeObject(5, blob);
    archive.createGroup(6);
    archive.pathInto(6);
    archive.write(1, uint32_t{6});
    return bytesOf(stream);
}

}  // namespace

TEST(Q7ArchiveDamage, CyclicChains) {
    // A member whose next field leads back to itself.
    Bytes selfLoop = archiveHeader(30);
    appendHeader(selfLoop, 1, 3, 30, 1);
    selfLoop.push_back(0);
    expectCorrupt(selfLoop, [](Q7Archive& a) { a.itemInfo(2); });
    expectCorrupt(selfLoop, [](Q7Archive& a) { a.toString(); });
    expectCorrupt(selfLoop, [](Q7Archive& a) { a.createGroup(2); });  // linking walks to the last member
    expectCorrupt(selfLoop, [](Q7Archive& a) { a.pathInto(2); });

    // A group whose first member is the group itself: the key is found, the walk never ends.
    Bytes ownChild = archiveHeader(30);
    appendHeader(ownChild, 1, 0, 0, 30);
    expectCorrupt(ownChild, [](Q7Archive& a) { a.toString(); });

    // Two groups sharing their members: every walk visits more items than the stream holds.
    Bytes shared = archiveHeader(30);
    appendHeader(shared, 1, 0, 40, 50);
    appendHeader(shared, 2, 0, 0, 50);
    appendHeader(shared, 3, 0, 0, 30);
    expectCorrupt(shared, [](Q7Archive& a) { a.toString(); });
}

TEST(Q7ArchiveDamage, LinksOutsideTheArchive) {
    struct Case {
        const char* what;
        uint32_t link;
    };
    for (const Case& c : {Case{"past the end", 1000}, Case{"into the last 9 bytes", 35}, Case{"into the header", 10},
                          Case{"at the root", 20}, Case{"far past the end", 0xFFFFFFF8u}}) {
        SCOPED_TRACE(c.what);
        Bytes bytes = archiveHeader(30);
        appendHeader(bytes, 1, 3, c.link, 1);
        bytes.push_back(7);
        appendHeader(bytes, 2, 3, 0, 1);
        bytes.push_back(8);
        bytes.resize(c.link == 35 ? 44 : bytes.size());
        expectCorrupt(bytes, [](Q7Archive& a) { a.itemInfo(9); });
        expectCorrupt(bytes, [](Q7Archive& a) { a.toString(); });
    }
    Bytes rootPastEnd = archiveHeader(31);
    expectCorrupt(rootPastEnd, [](Q7Archive& a) { a.itemInfo(1); });
}

TEST(Q7ArchiveDamage, SizesBeyondTheStream) {
    // A BINARY item that claims more bytes than follow it.
    Bytes binary = archiveHeader(30);
    appendHeader(binary, 1, 12, 0, 0xFFFFFFF0u);
    binary.insert(binary.end(), {1, 2, 3});
    expectCorrupt(binary, [](Q7Archive& a) { a.readDataSize(1); });
    expectCorrupt(binary, [](Q7Archive& a) {
        std::vector<uint8_t> buffer(16);
        a.readBinary(1, buffer.data(), 0xFFFFFFF0u);
    });

    // A scalar cut off by the end of the stream.
    Bytes scalar = archiveHeader(30);
    appendHeader(scalar, 1, 7, 0, 4);
    scalar.insert(scalar.end(), {1, 2});
    expectCorrupt(scalar, [](Q7Archive& a) {
        uint32_t v;
        a.read(1, v);
    });
    expectCorrupt(scalar, [](Q7Archive& a) { a.toString(); });

    // An array count far beyond what the stream could hold.
    Bytes count = archiveHeader(30);
    appendHeader(count, 4, 0, 0, 40);
    appendHeader(count, 1, 7, 54, 4);
    append32(count, 0x40000000u);
    appendHeader(count, 2, 12, 0, 0);
    expectCorrupt(count, [](Q7Archive& a) { a.readArrayCount(4); });
    // 0x40000000 four-byte elements wrap to 0 bytes in 32 bits; the data must not pass for them.
    expectFailure([&] { onArchive(count, [](Q7Archive& a) { int32_t v[1]; a.readArray(4, v); }); },
                  Q7Archive::WrongSize, u"Q7Archive::findItem()");
}

// Strings and memory streams size their buffers from the archive: damage must not make them
// allocate more than the input holds.
TEST(Q7ArchiveDamage, ObjectFormsSizedByDamagedItems) {
    // A string whose second part claims four gigabytes.
    Bytes text = archiveHeader(30);
    appendHeader(text, 3, 0, 0, 40);
    appendHeader(text, 1, 5, 52, 2);
    text.insert(text.end(), {0x00, 0x10});  // 4,096 bytes in the first part
    appendHeader(text, 2, 12, 0x1000 + 62, 0x1000);
    text.resize(text.size() + 0x1000, 'a');
    appendHeader(text, 3, 12, 0, 0xFFFFFF00u);
    expectCorrupt(text, [](Q7Archive& a) {
        Q7String s;
        a.readObject(3, s);
    });

    // A string count without its bytes reads as empty.
    Bytes countOnly = archiveHeader(30);
    appendHeader(countOnly, 3, 0, 0, 40);
    appendHeader(countOnly, 1, 5, 0, 2);
    countOnly.insert(countOnly.end(), {5, 0});
    onArchive(countOnly, [](Q7Archive& a) {
        Q7String s(u"old");
        EXPECT_TRUE(a.readObject(3, s));
        EXPECT_TRUE(s.isEmpty());
    });

    // A memory stream whose length says four gigabytes while four bytes are stored.
    Bytes blob = archiveHeader(30);
    appendHeader(blob, 5, 0, 0, 40);
    appendHeader(blob, 1, 7, 54, 4);
    append32(blob, 0xFFFFFFF0u);
    appendHeader(blob, 2, 12, 0, 4);
    append32(blob, 0x01020304);
    expectFailure(
        [&] {
            onArchive(blob, [](Q7Archive& a) {
                Q7MemoryStream s;
                s.init(8, true, 0, false, 0);
                a.readObject(5, s);
            });
        },
        Q7Archive::WrongSize, u"Q7Archive::findItem()");
}

// Every prefix of a valid archive, and many single-byte changes to it, either read or fail with
// an exception of the family.
TEST(Q7ArchiveDamage, TruncationsAndByteFlips) {
    const Bytes sample = sampleArchive();
    onArchive(sample, [](Q7Archive& a) {
        Everything e;
        e.unarchive(a);
    });
    const auto readAll = [](const Bytes& bytes) {
        try {
            onArchive(bytes, [](Q7Archive& a) {
                Everything e;
                e.unarchive(a);
            });
        } catch (const Q7Exception&) {
        }
    };
    for (size_t n = 0; n < sample.size(); ++n) readAll(Bytes(sample.begin(), sample.begin() + n));

    std::mt19937 random(20261214);
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = sample;
        const int changes = 1 + round % 4;
        for (int i = 0; i < changes; ++i) {
            const size_t at = 20 + random() % (bytes.size() - 20);
            bytes[at] = static_cast<uint8_t>(random());
        }
        readAll(bytes);
    }
}

// Nesting as deep as the input allows ends as damage at the nesting limit, without
// exhausting the stack of the walk; up to the limit every level is visited.
TEST(Q7ArchiveDamage, DeepNesting) {
    for (const uint32_t depth : {Q7Archive::maxNesting, 100000u}) {
        Bytes bytes = archiveHeader(30);
        for (uint32_t i = 0; i < depth; ++i) appendHeader(bytes, 1, 0, 0, i + 1 < depth ? 40 + 10 * i : 0);
        onArchive(bytes, [depth](Q7Archive& a) {
            struct Deepest : Q7Archive::Scanner {
                uint32_t most = 0;
                void visitItem(uint8_t, uint8_t, const void*) override { most = std::max(most, depth); }
            } scanner;
            if (depth > Q7Archive::maxNesting) {
                expectFailure([&] { a.scan(scanner); }, Q7Archive::Corrupt, corruptWhere);
                return;
            }
            a.scan(scanner);
            EXPECT_EQ(scanner.most, depth - 1);
        });
    }
}
