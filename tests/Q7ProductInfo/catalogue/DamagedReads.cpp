/*
 * Runs one stored product through many damaged reads and counts how they end. readDamagedForms
 * builds the product by its code and hands it to the archive pass, then to the stream pass. The
 * archive pass uses itemPositions to find every item header, so its damage lands on known fields;
 * the stream pass damages every offset instead. Both send each damaged copy through readDamaged,
 * which adds to the one DamageCounts the caller gets back.
 */
#include "DamagedReads.h"

#include <gtest/gtest.h>

#include "AllocationGuard.h"
#include "CatalogueTestKit.h"
#include "RecordTestSupport.h"

namespace Morv::testing {

namespace {

std::unique_ptr<Q7ProductInfo> product(uint32_t code) {
    BuildArguments arguments;
    arguments.code = code;
    return buildProduct(arguments);
}

// Where every item header of a binary archive lies, walking the groups from the root.
std::vector<uint32_t> itemPositions(const Bytes& bytes) {
    const auto at32 = [&](uint32_t p) {
        return uint32_t(bytes[p]) | uint32_t(bytes[p + 1]) << 8 | uint32_t(bytes[p + 2]) << 16 |
               uint32_t(bytes[p + 3]) << 24;
    };
    std::vector<uint32_t> out;
    std::vector<uint32_t> groups{Q7Archive::headerSize};
    while (!groups.empty()) {
        const uint32_t group = groups.back();
        groups.pop_back();
        // Offset 6 of a group's header holds the position of its first member and offset 2 of an
        // item the position of the next one; 0 ends either chain.
        for (uint32_t p = at32(group + 6); p != 0; p = at32(p + 2)) {
            // No archive holds more items than bytes, so the second test ends a walk whose links
            // run in a circle.
            if (p + Q7Archive::itemHeaderSize > bytes.size() || out.size() > bytes.size()) {
                ADD_FAILURE() << "not an archive this walk knows";
                return out;
            }
            out.push_back(p);
            if (bytes[p + 1] == Q7Archive::Type::PATH) groups.push_back(p);
        }
    }
    return out;
}

// Reads bytes under the large-allocation guard; a result, or the library's own exception.
template <typename Read>
void readDamaged(const Bytes& bytes, Read read, DamageCounts& counts) {
    // Only Q7Exception is caught: any other exception leaves here and fails the calling test.
    try {
        const LargeAllocationGuard guard;
        read(bytes);
        ++counts.results;
    } catch (const Q7Exception&) {
        ++counts.failures;
    }
}

void put32(Bytes& bytes, size_t at, uint32_t value) {
    // Low byte first, as at32 reads it: 0x7FFFFFF0 is written as F0 FF FF 7F. Bytes past the end
    // are dropped, so the size never changes.
    for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void readDamagedArchives(const Q7ProductInfo& stored, DamageCounts& counts) {
    const Bytes archived = archiveBytes([&](Q7Archive& a) { a.writeObject(1, stored); });
    const auto fromArchive = [](const Bytes& bytes) {
        readArchive(bytes, [](Q7Archive& a) {
            // What was read stores again.
            if (const auto back = Q7ProductInfo::createFromArchive(a, 1))
                archiveBytes([&](Q7Archive& out) { out.writeObject(1, *back); });
        });
    };
    const auto items = itemPositions(archived);
    // Without this a walk that found next to nothing would leave the loop below with no damage to
    // do, and the test would pass.
    EXPECT_GT(items.size(), 100u);
    for (const uint32_t p : items) {
        // Cut before the item and after its header.
        readDamaged(Bytes(archived.begin(), archived.begin() + p), fromArchive, counts);
        readDamaged(Bytes(archived.begin(), archived.begin() + p + Q7Archive::itemHeaderSize), fromArchive, counts);
        // An item of the wrong type: a group where a value was, a value where a group was.
        for (uint8_t type : {uint8_t(Q7Archive::Type::PATH), uint8_t(Q7Archive::Type::BINARY)}) {
            // An item that already has the type gets UINT32 instead, so that each copy really
            // differs: a group is read once as UINT32 and once as BINARY.
            if (archived[p + 1] == type) type = Q7Archive::Type::UINT32;
            Bytes bytes = archived;
            bytes[p + 1] = type;
            readDamaged(bytes, fromArchive, counts);
        }
        // A size, or a group's first member, beyond the data.
        for (uint32_t size : {uint32_t(archived.size()), 0x7FFFFFF0u}) {
            Bytes bytes = archived;
            put32(bytes, p + 6, size);
            readDamaged(bytes, fromArchive, counts);
        }
    }
}

void readDamagedStreams(uint32_t code, const Q7ProductInfo& stored, DamageCounts& counts) {
    const Bytes streamed = streamBytes(stored);
    const auto fromStream = [code](const Bytes& bytes) {
        // Each read gets a new product, so nothing a failed read left behind reaches the next one.
        const auto into = product(code);
        readStream(bytes, *into);
    };
    for (size_t n = 0; n < streamed.size(); ++n)
        readDamaged(Bytes(streamed.begin(), streamed.begin() + static_cast<std::ptrdiff_t>(n)), fromStream, counts);
    for (size_t at = 0; at + 4 <= streamed.size(); ++at) {
        Bytes bytes = streamed;
        put32(bytes, at, 0x7FFFFFF0u);
        readDamaged(bytes, fromStream, counts);
    }
}

}  // namespace

DamageCounts readDamagedForms(uint32_t code) {
    const auto stored = product(code);
    DamageCounts counts;
    if (!stored) {
        ADD_FAILURE() << "no product of code " << code;
        return counts;
    }
    readDamagedArchives(*stored, counts);
    readDamagedStreams(code, *stored, counts);
    return counts;
}

}  // namespace Morv::testing
