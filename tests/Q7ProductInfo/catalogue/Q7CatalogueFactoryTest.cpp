// The factories' walk, createFromArchive and createService, and what bad stored identities do.
#include <gtest/gtest.h>

#include <cstring>

#include "CatalogueTestKit.h"
#include "Q7Foundation/Q7Exception.h"
#include "ItemTable.h"

namespace Morv {
namespace {

using namespace Morv::testing;

bool sameIdentity(const Q7ProductInfo& a, const Q7ProductInfo& b) {
    return record::equalFields(a, b, Q7ProductInfo::fields) && a.type == b.type;
}

Q7ProductInfo storedInfo(uint32_t type, std::vector<uint32_t> line, uint32_t oem = 22) {
    Q7ProductInfo info(type, 7, 0, oem, Q7String(u"Stored"));
    info.modelLine = std::move(line);
    info.firmwareType = 3;
    info.hwVersion = u"H1";
    info.swVersion = u"2.0";
    info.swBuild = u"b7";
    info.languageSet = 16;
    info.languages = {9, 3};
    return info;
}

Bytes archived(const Q7ProductInfo& info) {
    return archiveBytes([&](Q7Archive& a) { a.writeObject(1, info); });
}

std::unique_ptr<Q7ProductInfo> rebuilt(const Bytes& bytes) {
    std::unique_ptr<Q7ProductInfo> made;
    readArchive(bytes, [&](Q7Archive& a) { made = Q7ProductInfo::createFromArchive(a, 1); });
    return made;
}

std::string classOrNull(const std::unique_ptr<Q7ProductInfo>& p) { return p ? classNameOf(*p) : "null"; }

TEST(Q7CatalogueFactoryTest, StoredRecordsComeBackAsTheClassOfTheirTypeAndLine) {
    struct Case {
        uint32_t type;
        std::vector<uint32_t> line;
        const char* expected;
    };
    const Case cases[] = {
        // The last known code wins; the order of the line decides, not the size of the codes.
        {2, {3000, 1000}, "Q7ProductInfo_DVR"},
        {2, {1000, 3000}, "Q7ProductInfo_NVR"},
        {2, {1000, 2000, 3000, 3999999}, "Q7ProductInfo_NVR"},
        {2, {4000, 59999}, "Q7ProductInfo_IpCamera"},
        {2, {5000}, "Q7ProductInfo_VideoEncoder"},
        {2, {3100}, "Q7ProductInfo_Gateway"},
        {2, {4000, 1030001, 1970000}, "Q7ProductInfo_MORVLite_CAMERA"},
        // A code of another type's table is not taken.
        {2, {9300}, "Q7ProductInfo"},
        {6, {9300}, "Q7ProductInfo_AccessControl"},
        {4, {9999}, "Q7ProductInfo"},
        {10000, {30000, 30091}, "Q7ProductInfo_Zelbo_StreamingService"},
        {10000, {30000, 39999}, "Q7ProductInfo_Zelbo_Service"},
        {10000, {39999}, "Q7ProductInfo"},
        {10000, {30000, 30021, 32021, 32221}, "Q7ProductInfo_Vesnar2_RecordingService"},
        // Components whatever their line holds; no factory for other types.
        {100003, {}, "Q7ProductInfo_AlarmIn"},
        {100000, {1000}, "Q7ProductInfo_Camera"},
        {12, {1000}, "Q7ProductInfo"},
        {0, {1000}, "Q7ProductInfo"},
    };
    for (const auto& c : cases) {
        const Q7ProductInfo stored = storedInfo(c.type, c.line);
        for (bool xml : {false, true}) {
            std::unique_ptr<Q7ProductInfo> made;
            const auto read = [&](Q7Archive& a) {
                made = Q7ProductInfo::createFromArchive(a, 1);
                EXPECT_EQ(Q7ProductInfo::createFromArchive(a, 2), nullptr);
            };
            if (xml) readXml(writeXml([&](Q7XmlArchive& a) { a.writeObject(1, stored, u"productInfo"); }), read);
            else readArchive(archived(stored), read);
            ASSERT_TRUE(made) << c.type;
            EXPECT_EQ(classNameOf(*made), c.expected) << c.type << " " << c.line.size();
            // The stored identity replaces the constructor's, the alias's line included.
            EXPECT_TRUE(sameIdentity(*made, stored)) << c.expected;
        }
    }
}

TEST(Q7CatalogueFactoryTest, OnlyTheObjectsOfAFactoryAreReadTwice) {
    using Type = Q7Archive::Type;
    // The stored version shows whether the result was read again: a clone has version 1.
    const auto storedWithVersion5 = [](uint32_t type, std::vector<int64_t> line) {
        return handArchiveOf({object(1, "", {scalar(128, "version", Type::UINT8, 5), scalar(1, "type", Type::UINT32, type),
                                             array(3, "modelLine", Type::UINT32, std::move(line))})});
    };
    struct Case {
        uint32_t type;
        std::vector<int64_t> line;
        const char* expected;
        uint8_t version;
    };
    const Case cases[] = {
        {2, {}, "Q7ProductInfo", 1},              // no code: the plain identity as read once
        {4, {9999}, "Q7ProductInfo", 1},          // no keyboard code
        {12, {1000}, "Q7ProductInfo", 5},         // no factory: read into the clone again
        {2, {1000}, "Q7ProductInfo_DVR", 5},      // built, then read
        {100001, {}, "Q7ProductInfo_AudioIn", 5}, // components too
    };
    for (const auto& c : cases) {
        const auto made = rebuilt(storedWithVersion5(c.type, c.line));
        ASSERT_TRUE(made);
        EXPECT_EQ(classNameOf(*made), c.expected) << c.type;
        EXPECT_EQ(made->version, c.version) << c.type;
    }
}

TEST(Q7CatalogueFactoryTest, ConstructorValuesComeBeforeTheStoredOnes) {
    const Q7String name(u"n");
    // The generic ONVIF camera is made with OEM 1000, the partner variants with 1010.
    EXPECT_EQ(Q7ProductInfo::createVideoServer(9, {1030001}, 22, name)->oem, 1000u);
    EXPECT_EQ(Q7ProductInfo::createVideoServer(9, {1031002}, 22, name)->oem, 1010u);
    EXPECT_EQ(rebuilt(archived(storedInfo(2, {4000, 1030001, 1031002}, 22)))->oem, 22u);
    // A bare category holds its own codes until the stored line is read over them.
    EXPECT_EQ(Q7ProductInfo::createVideoServer(9, {1000, 2000, 3000}, 0, name)->modelLine,
              (std::vector<uint32_t>{1000, 2000, 3000, 3000}));
    EXPECT_EQ(Q7ProductInfo::createVideoServer(9, {3000, 1000}, 0, name)->modelLine,
              (std::vector<uint32_t>{1000, 1000}));
    EXPECT_EQ(Q7ProductInfo::createAccessControl(9, {9300}, 0, name)->modelLine,
              (std::vector<uint32_t>{9300, 9300}));
    EXPECT_EQ(Q7ProductInfo::createVideoServer(9, {1000}, 0, name)->vendor, 9u);
    // Services and editions: the line's constructor with the edition code.
    const auto vesnar2 = Q7ProductInfo::createService({30000, 30021, 32021, 32221}, 0, name);
    EXPECT_EQ(vesnar2->modelLine, (std::vector<uint32_t>{30000, 30021, 32021, 32221}));
    const auto line = Q7ProductInfo::createService({32021}, 0, name);
    EXPECT_EQ(line->modelLine, (std::vector<uint32_t>{30000, 30021, 32021}));
    EXPECT_EQ(Q7ProductInfo::createService({31051}, 0, name)->modelLine,
              (std::vector<uint32_t>{30000, 30001, 31051}));
    EXPECT_EQ(Q7ProductInfo::createService({30091}, 0, name)->modelLine, (std::vector<uint32_t>{30000, 30041}));
    EXPECT_EQ(Q7ProductInfo::createService({30000}, 0, name)->modelLine, std::vector<uint32_t>{30000});
    // Every walking factory gives null for an empty line.
    EXPECT_EQ(Q7ProductInfo::createVideoServer(0, {}, 0, name), nullptr);
    EXPECT_EQ(Q7ProductInfo::createService({}, 0, name), nullptr);
    EXPECT_EQ(Q7ProductInfo::createKeyboard({}, 0, name), nullptr);
    EXPECT_EQ(Q7ProductInfo::createProgram({}, 0, name), nullptr);
}

TEST(Q7CatalogueFactoryTest, BadStoredIdentitiesGiveTheirResultAndNeverCrash) {
    // A line of 100,000 codes none of which is known, and one whose first code is known.
    std::vector<uint32_t> longLine(100000, 3999999);
    EXPECT_EQ(classOrNull(rebuilt(archived(storedInfo(2, longLine)))), "Q7ProductInfo");
    longLine.front() = 1000;
    const auto fromLong = rebuilt(archived(storedInfo(2, longLine)));
    EXPECT_EQ(classOrNull(fromLong), "Q7ProductInfo_DVR");
    EXPECT_EQ(fromLong->modelLine.size(), 100000u);
    // Type and line that do not match: another type's codes are unknown to the factory.
    EXPECT_EQ(classOrNull(rebuilt(archived(storedInfo(3, {1000, 461001})))), "Q7ProductInfo");
    EXPECT_EQ(classOrNull(rebuilt(archived(storedInfo(10000, {1000})))), "Q7ProductInfo");
    EXPECT_EQ(classOrNull(rebuilt(archived(storedInfo(2, {30021})))), "Q7ProductInfo");

    // Damaged and truncated archives of a recorder: a result or the archive's exception.
    const Bytes good = archived(storedInfo(2, {1000, 2000, 3000}));
    int results = 0, failures = 0;
    for (size_t cut = 0; cut < good.size(); ++cut) {
        Bytes bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        try {
            rebuilt(bytes);
            ++results;
        } catch (const Q7Exception&) {
            ++failures;
        }
    }
    for (size_t at = 0; at < good.size(); ++at) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes bytes = good;
            bytes[at] ^= flip;
            try {
                rebuilt(bytes);
                ++results;
            } catch (const Q7Exception&) {
                ++failures;
            }
        }
    }
    EXPECT_GT(failures, 0);
    EXPECT_GT(results, 0);
}

}  // namespace
}  // namespace Morv
