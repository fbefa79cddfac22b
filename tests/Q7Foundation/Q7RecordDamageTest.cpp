// Damaged stored forms of the value records: every mutation of a valid archive or stream ends
// in the library's exception or a record, never in a crash or an oversized allocation.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "Q7Foundation/Q7ChannelSet.h"
#include "Q7Foundation/Q7Mask.h"
#include "Q7Foundation/Q7NetworkInfo.h"
#include "Q7Foundation/Q7Shape.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace testing;

Q7NetworkInfo sampleInfo() {
    Q7NetworkInfo info;
    info.Address = u"192.0.2.1";
    info.OnvifExtraServicePath = {u"/a"};
    // Two groups of one entry each, the second with empty strings, so the damage can also hit
    // nested counts and zero lengths.
    info.UriGroups = {{Q7NetworkInfo::Uri(u"r", u"h", u"t")}, {Q7NetworkInfo::Uri(u"s", u"", u"")}};
    return info;
}

Q7Polygon samplePolygon() {
    Q7Polygon polygon;
    for (int32_t i = 0; i < 5; ++i) polygon.Points.emplace_back(i, i * i);
    return polygon;
}

Q7ChannelSet sampleChannels() {
    Q7ChannelSet set;
    // The values are unsorted and include a negative one and one beyond 16 bits.
    for (int32_t c : {1, 40, -3, 70000}) set.insert(c);
    return set;
}

// Reads every mutation of the bytes; failures must be the library's own.
void mutate(const Bytes& original, const std::function<void(const Bytes&)>& read, uint32_t seed) {
    // A fixed seed and plain modulo, with no library distribution, give the same mutations on each
    // run, so a failure can be repeated.
    std::mt19937 random(seed);
    for (int round = 0; round < 400; ++round) {
        // Starts from the intact bytes each round, so damage does not pile up.
        Bytes bytes = original;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) {
            // The original must not be empty, or this would be a modulo by zero. Two writes may
            // hit the same place.
            const size_t at = random() % bytes.size();
            // About a third of the writes use 0xFF, which pushes a length or count byte to its
            // maximum.
            bytes[at] = (random() % 3 == 0) ? 0xFF : static_cast<uint8_t>(random());
        }
        // About one round in eight also cuts the data to between 0 and size - 1 bytes.
        if (random() % 8 == 0) bytes.resize(random() % bytes.size());
        try {
            // A record that reads without an exception is accepted as it is; an exception of
            // another type leaves the loop and fails the test.
            read(bytes);
        } catch (const Q7Exception&) {
        }
    }
}

template <typename T>
void mutateArchive(const T& sample, uint32_t seed) {
    // The key 1 must match the one used in the read below.
    mutate(archiveBytes([&](Q7Archive& a) { a.writeObject(1, sample); }),
           [](const Bytes& bytes) {
               readArchive(bytes, [](Q7Archive& a) {
                   T record;
                   a.readObject(1, record);
               });
           },
           seed);
}

template <typename T>
void mutateStream(const T& sample, uint32_t seed) {
    mutate(streamBytes(sample),
           [](const Bytes& bytes) {
               T record;
               readStream(bytes, record);
           },
           seed);
}

TEST(Q7RecordDamage, ArchivesOfEveryRecord) {
    mutateArchive(sampleInfo(), 1);
    mutateArchive(samplePolygon(), 2);
    mutateArchive(Q7PolygonF32(std::vector<Q7PointF32>{Q7PointF32(1, 2)}), 3);
    mutateArchive(sampleChannels(), 4);
    mutateArchive(Q7Scope(), 5);
    mutateArchive(Q7Rectangle(Q7Point(1, 2), Q7Point(3, 4)), 6);
    // Masks are read through unarchiveMask, which returns a pointer, so mutateArchive does not
    // fit; the unique_ptr frees each result at once.
    Q7RectangleMask64 mask;
    mask.Name = u"m";
    mutate(archiveBytes([&](Q7Archive& a) { a.writeObject(1, mask); }),
           [](const Bytes& bytes) {
               readArchive(bytes, [](Q7Archive& a) { std::unique_ptr<Q7Mask>(Q7Mask::unarchiveMask(a, 1)); });
           },
           7);
}

TEST(Q7RecordDamage, StreamsOfEveryRecord) {
    // Unlike the archive form, a stream has no key, and the record type must be known beforehand.
    mutateStream(sampleInfo(), 11);
    mutateStream(samplePolygon(), 12);
    mutateStream(sampleChannels(), 13);
    mutateStream(Q7Scope(), 14);
    mutateStream(Q7RectangleMask(), 15);
    mutateStream(Q7LineF32(), 16);
}

}  // namespace
}  // namespace Morv
