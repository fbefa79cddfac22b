/*
 * Pins down how a Q7RgbColor is stored: four 8-bit items under keys 30 to 33 in the archive, four
 * bare bytes in the stream, and named elements in XML. Reading changes only the channels it finds
 * and rejects an item of the wrong type.
 */
#include <gtest/gtest.h>

#include "Q7Foundation/Q7Color.h"
#include "RecordTestSupport.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

TEST(Q7RgbColor, FourNamedItemsInOrder) {
    const Q7RgbColor colour(0x12, 0x34, 0x56, 0x78);
    const Bytes expected = handArchive({scalarItem<uint8_t>(30, 0x12), scalarItem<uint8_t>(31, 0x34),
                                        scalarItem<uint8_t>(32, 0x56), scalarItem<uint8_t>(33, 0x78)});
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { colour.archive(a); }), expected);
    EXPECT_EQ(streamBytes(colour), (Bytes{0x12, 0x34, 0x56, 0x78}));
    expectRoundTrips(colour);
    // In the tree form the item names are the element names.
    const std::string xml = writeXml([&](Q7XmlArchive& a) { colour.archive(a); });
    // The closing bracket is left out of the search, so attributes may follow the element name.
    for (const char* name : {"<Red", "<Green", "<Blue", "<Alpha"}) EXPECT_NE(xml.find(name), std::string::npos) << name;
    EXPECT_LT(xml.find("<Red"), xml.find("<Alpha"));
}

TEST(Q7RgbColor, AMissingChannelStaysAsItWas) {
    Q7RgbColor colour(1, 2, 3, 4);
    // Key 32 is the third channel, so only the 3 is replaced.
    readArchive(handArchive({scalarItem<uint8_t>(32, 0xAB)}), [&](Q7Archive& a) { colour.unarchive(a); });
    EXPECT_TRUE(colour == Q7RgbColor(1, 2, 0xAB, 4));
    // An item of another type is the archive's error, not a silent conversion.
    EXPECT_THROW(readArchive(handArchive({scalarItem<uint16_t>(30, 1)}), [&](Q7Archive& a) { colour.unarchive(a); }),
                 Q7Exception);
}

TEST(Q7RgbColor, IsAColourWithoutACopyOfItsOwn) {
    const Q7RgbColor colour(9, 8, 7, 6);
    EXPECT_NE(dynamic_cast<const Q7Color*>(&colour), nullptr);
    // Code that clones through the base has to expect null here.
    EXPECT_EQ(colour.clone(), nullptr);
}

}  // namespace
