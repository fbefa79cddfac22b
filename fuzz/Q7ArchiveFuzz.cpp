// Reads arbitrary bytes as a keyed binary archive the way records do, and writes into it.
// Every failure must be an exception of the Q7Exception family: anything else, a crash, a
// hang or a large allocation is a fault.
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"

using namespace Morv;

namespace {

// Reads whatever each key holds with the operation that fits its type.
class AnyRecord : public Q7Object {
public:
    explicit AnyRecord(uint32_t depth) : m_depth(depth) {}

    void unarchive(Q7Archive& archive) override {
        for (uint32_t key = 1; key <= 12; ++key) readKey(archive, static_cast<uint8_t>(key));
    }

private:
    template <typename T>
    static void readScalar(Q7Archive& archive, uint8_t key) {
        T value{};
        archive.read(key, value);
    }

    // Sized by the stored count, as records do.
    template <typename T>
    static void readArray(Q7Archive& archive, uint8_t key) {
        const uint32_t n = archive.readArrayCount(key);
        std::unique_ptr<T[]> values(new T[n + 1]());
        archive.readArray(key, values.get());
        if (n > 2) archive.readArray(key, values.get(), 1, n - 2);
        archive.readArrayDataPosition(key);
    }

    void readKey(Q7Archive& archive, uint8_t key) {
        uint8_t type = 0;
        uint32_t size = 0;
        if (!archive.itemInfo(key, &type, &size)) return;
        switch (type) {
        case Q7Archive::Type::PATH:
            if (m_depth < 16) {
                AnyRecord inner(m_depth + 1);
                archive.readObject(key, inner);
            }
            switch (key % 6) {
            case 0: readArray<bool>(archive, key); break;
            case 1: readArray<uint8_t>(archive, key); break;
            case 2: readArray<int16_t>(archive, key); break;
            case 3: readArray<uint32_t>(archive, key); break;
            case 4: readArray<double>(archive, key); break;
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
        case Q7Archive::Type::BOOL: readScalar<bool>(archive, key); break;
        case Q7Archive::Type::INT8: readScalar<int8_t>(archive, key); break;
        case Q7Archive::Type::UINT8: readScalar<uint8_t>(archive, key); break;
        case Q7Archive::Type::INT16: readScalar<int16_t>(archive, key); break;
        case Q7Archive::Type::UINT16: readScalar<uint16_t>(archive, key); break;
        case Q7Archive::Type::INT32: readScalar<int32_t>(archive, key); break;
        case Q7Archive::Type::UINT32: readScalar<uint32_t>(archive, key); break;
        case Q7Archive::Type::INT64: readScalar<int64_t>(archive, key); break;
        case Q7Archive::Type::UINT64: readScalar<uint64_t>(archive, key); break;
        case Q7Archive::Type::FLOAT32: readScalar<float>(archive, key); break;
        case Q7Archive::Type::FLOAT64: readScalar<double>(archive, key); break;
        case Q7Archive::Type::BINARY: {
            std::vector<uint8_t> bytes(archive.readDataSize(key) + 1);
            archive.readBinary(key, bytes.data(), static_cast<uint32_t>(bytes.size() - 1));
            archive.readDataPosition(key);
            break;
        }
        default: break;
        }
    }

    uint32_t m_depth;
};

// Writes into the damaged archive: overwrites, appends, groups and arrays, which walk and
// rewrite its chains.
void writeInto(Q7Archive& archive) {
    archive.write(1, uint32_t{7});
    archive.write(13, true);
    archive.createGroup(14);
    archive.pathInto(14);
    const int32_t values[] = {1, 2, 3};
    archive.writeArray(2, values, 3);
    archive.reserveArray<uint16_t>(3, 4);
    const uint16_t update[] = {9};
    archive.updateArray(3, update, 1, 2);
    archive.writeObject(4, Q7String(u"text"));
    archive.pathOut();
    archive.pathFromRoot(14, 0);
}

// The archive checks every link and size against the stream before reading: a read that the
// memory stream itself has to refuse means a check is missing.
void expected(const Q7Exception& e) {
    if (e.where().str().starts_with(u"MemoryStream")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    // The first byte chooses the byte order and how far into the stream the archive starts.
    const uint8_t order = data[0] & 1 ? Q7Stream::BigEndian : Q7Stream::LittleEndian;
    const uint32_t base = (data[0] >> 1) & 7;
    Q7MemoryStream stream(order);
    stream.init(static_cast<uint32_t>(size) + 64, true, 0, false, 0);
    stream.fill(0xEE, base);
    stream.writeBytes(data + 1, static_cast<uint32_t>(size - 1));
    stream.seek(base);

    Q7Archive archive;
    try {
        archive.open(stream, false);
    } catch (const Q7Exception& e) {
        expected(e);
        return 0;
    }
    try {
        archive.toString();
    } catch (const Q7Exception& e) {
        expected(e);
    }
    try {
        archive.pathFromRoot({});
        AnyRecord record(0);
        record.unarchive(archive);
    } catch (const Q7Exception& e) {
        expected(e);
    }
    try {
        archive.pathFromRoot({});
        writeInto(archive);
        archive.pathFromRoot({});
        AnyRecord record(0);
        record.unarchive(archive);
        archive.toString();
    } catch (const Q7Exception& e) {
        expected(e);
    }
    return 0;
}
