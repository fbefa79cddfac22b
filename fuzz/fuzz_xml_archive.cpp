// Reads arbitrary bytes as the XML form of a tree archive, reads what it holds the way records
// do, writes into it, and checks that the text it writes reads back to the same text. Every
// failure must be an exception of the Q7Exception family: anything else, a crash, a hang, a
// large allocation or a written text that does not read back is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7XmlArchive.h"

using namespace Morv;

namespace {

constexpr uint8_t lastKey = 20;

// Reads whatever each key holds with the operation that fits its type.
class AnyRecord : public Q7Object {
public:
    explicit AnyRecord(uint32_t depth) : m_depth(depth) {}

    void unarchive(Q7Archive& archive) override {
        for (uint32_t key = 0; key <= lastKey; ++key) readKey(archive, static_cast<uint8_t>(key));
    }

private:
    // Sized by the stored count, as records do.
    template <typename T>
    static void readArray(Q7Archive& archive, uint8_t key) {
        const uint32_t n = archive.readArrayCount(key);
        std::unique_ptr<T[]> values(new T[n + 1]());
        archive.readArray(key, values.get());
        if (n > 2) archive.readArray(key, values.get(), 1, n - 2);
    }

    // A list of records, regrouped first when it is long; at most 600 of them.
    void readList(Q7Archive& archive, uint8_t key) {
        if (m_depth >= 8) return;
        const uint32_t n = std::min<uint32_t>(archive.readArrayCount(key), 600);
        if (n == 0) return;
        std::vector<AnyRecord> elements(n, AnyRecord(m_depth + 1));
        archive.readObjects(key, elements.data(), 0, n);
    }

    void readKey(Q7Archive& archive, uint8_t key) {
        uint8_t type = 0;
        uint32_t size = 0;
        if (!archive.itemInfo(key, &type, &size)) return;
        switch (type) {
        case Q7Archive::Type::PATH:
            if (m_depth < 8) {
                AnyRecord inner(m_depth + 1);
                archive.readObject(key, inner);
            }
            switch (key % 5) {
            case 0: readArray<bool>(archive, key); break;
            case 1: readArray<int16_t>(archive, key); break;
            case 2: readArray<double>(archive, key); break;
            case 3: readList(archive, key); break;
            default: {
                Q7String text;
                archive.readObject(key, text);
                Q7Exception exception;
                archive.readObject(key, exception);
                Q7MemoryStream stream;
                stream.init(16, true, 0, false, 0);
                archive.readObject(key, stream);
            }
            }
            break;
        case Q7Archive::Type::BINARY: {
            std::vector<uint8_t> bytes(archive.readDataSize(key) + 1);
            archive.readBinary(key, bytes.data(), static_cast<uint32_t>(bytes.size()));
            break;
        }
        default: {
            // Every scalar type through the one operation the typed reads forward to.
            uint64_t value = 0;
            archive.readValue(key, type, &value, {});
        }
        }
    }

    uint32_t m_depth;
};

// Writes into the parsed tree: overwrites, groups, arrays, binary data and a list.
void writeInto(Q7Archive& archive) {
    archive.write(1, uint32_t{7}, u"Seven");
    archive.write(13, true, u"Flag");
    archive.createGroup(14);
    archive.pathInto(uint8_t{14});
    const int32_t values[] = {1, 2, 3};
    archive.writeArray(2, values, 3, u"Values");
    const uint8_t bytes[] = {0, 1, 2, 3, 4};
    archive.writeBinary(3, bytes, 5, u"Bytes");
    archive.writeObject(4, Q7String(u"te<x>t"), u"Text");
    archive.writeEmptyArray(5, u"Nothing");
    archive.pathOut();
    archive.pathFromRoot(14, 15, 0);
}

// Loads bytes into a stream of their own and opens an archive on them.
void open(Q7XmlArchive& archive, Q7MemoryStream& stream, const void* data, size_t size) {
    stream.init(static_cast<uint32_t>(size) + 1, true, 0, false, 0);
    if (size != 0) stream.writeBytes(data, static_cast<uint32_t>(size));
    stream.seek(0);
    archive.open(stream, false);
}

// Once the archive's own text is read back, its text no longer changes.
void checkRereads(const Q7String& written) {
    const std::string bytes = written.encode(*utf8Locale);
    Q7MemoryStream stream;
    Q7XmlArchive again;
    Q7String rewritten;
    try {
        open(again, stream, bytes.data(), bytes.size());
        rewritten = again.toString();
    } catch (const Q7Exception&) {
        std::abort();
    }
    const std::string rewrittenBytes = rewritten.encode(*utf8Locale);
    Q7MemoryStream thirdStream;
    Q7XmlArchive third;
    try {
        open(third, thirdStream, rewrittenBytes.data(), rewrittenBytes.size());
        if (third.toString() != rewritten) std::abort();
    } catch (const Q7Exception&) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    Q7MemoryStream stream;
    Q7XmlArchive archive;
    try {
        open(archive, stream, data, size);
    } catch (const Q7Exception&) {
        return 0;
    }
    try {
        checkRereads(archive.toString());
    } catch (const Q7Exception&) {
        // A name the writer refuses.
    }
    try {
        AnyRecord record(0);
        record.unarchive(archive);
    } catch (const Q7Exception&) {
    }
    try {
        archive.pathFromRoot({});
        writeInto(archive);
        archive.pathFromRoot({});
        AnyRecord record(0);
        record.unarchive(archive);
        archive.toString();
    } catch (const Q7Exception&) {
    }
    return 0;
}
