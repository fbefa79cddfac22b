/*
 * Pins the version counters of a setup: their starting values, their stored form and the
 * comparison between two sets. The table storedRows drives most of it, since each row ties a key
 * and item name to a member, so the same loop can fill, store and compare counters. distinctItems
 * builds the expected items from that table without using SetupVersion's own archive code. Two
 * counters, EventConfigVersion and OnvifConfigVersion, are not in the table, and the tests check
 * that they are neither stored nor compared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Q7Setup/SetupVersion.h"
#include "SetupTestSupport.h"

namespace Morv::testing {
namespace {

// The stored counters as the item table gives them, in the order written.
struct Row {
    uint8_t key;
    const char16_t* name;
    // A pointer to member lets a loop reach the counter in whichever SetupVersion it is applied
    // to, as in read.*row.member.
    uint32_t SetupVersion::*member;
};
// The order of rows matters, because the binary and XML results are compared whole: key 2 comes
// before key 1, and key 17 before key 16. Keys 5 and 12 have no row. A new stored counter needs
// its row at the position where the record writes it.
const Row storedRows[] = {
    {2, u"CameraConfigVersion", &SetupVersion::CameraConfigVersion},
    {1, u"SystemConfigVersion", &SetupVersion::SystemConfigVersion},
    {3, u"NetworkConfigVersion", &SetupVersion::NetworkConfigVersion},
    {4, u"UserConfigVersion", &SetupVersion::UserConfigVersion},
    {6, u"AccountModifyVersion", &SetupVersion::AccountModifyVersion},
    {7, u"AudioConfigVersion", &SetupVersion::AudioConfigVersion},
    {8, u"AlarmOutConfigVersion", &SetupVersion::AlarmOutConfigVersion},
    {9, u"DisplayConfigVersion", &SetupVersion::DisplayConfigVersion},
    {10, u"RemoteControlConfigVersion", &SetupVersion::RemoteControlConfigVersion},
    {11, u"RecordingConfigVersion", &SetupVersion::RecordingConfigVersion},
    {13, u"VideoConfigVersion", &SetupVersion::VideoConfigVersion},
    {14, u"AudioAlarmConfigVersion", &SetupVersion::AudioAlarmConfigVersion},
    {15, u"OnvifSetupVersion", &SetupVersion::OnvifSetupVersion},
    {17, u"ThirdPartyConfigVersion", &SetupVersion::ThirdPartyConfigVersion},
    {16, u"VAConfigVersion", &SetupVersion::VAConfigVersion},
    {18, u"ExternalDeviceConfigVersion", &SetupVersion::ExternalDeviceConfigVersion},
    {19, u"ClientIndependentConfigVersion", &SetupVersion::ClientIndependentConfigVersion},
    {20, u"AnprConfigVersion", &SetupVersion::AnprConfigVersion},
};

// Every stored counter 100 + its key.
Fill distinctItems() {
    return [](Q7Archive& a) {
        // Key 13 stores 113, for example, so no two counters share a value and an exchanged key or
        // member is noticed.
        for (const Row& row : storedRows) a.write<uint32_t>(row.key, 100u + row.key, row.name);
    };
}

TEST(SetupVersionTest, NewVersionHoldsTheProgramsVersions) {
    const SetupVersion v;
    // The values line up with the literal below by position: the network counter is 17, audio 2,
    // event 2 and video 3, and the others are 1. Raising a version in the program means changing
    // its place there as well.
    const std::vector<uint32_t> all = {v.SystemConfigVersion, v.CameraConfigVersion, v.NetworkConfigVersion,
                                       v.UserConfigVersion, v.AccountModifyVersion, v.AudioConfigVersion,
                                       v.AlarmOutConfigVersion, v.DisplayConfigVersion,
                                       v.RemoteControlConfigVersion, v.EventConfigVersion,
                                       v.RecordingConfigVersion, v.VideoConfigVersion, v.AudioAlarmConfigVersion,
                                       v.OnvifConfigVersion, v.OnvifSetupVersion, v.ThirdPartyConfigVersion,
                                       v.VAConfigVersion, v.ExternalDeviceConfigVersion,
                                       v.ClientIndependentConfigVersion, v.AnprConfigVersion};
    EXPECT_EQ(all, (std::vector<uint32_t>{1, 1, 17, 1, 1, 2, 1, 1, 1, 2, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST(SetupVersionTest, StoredFormsMatchTheItemTableAndReadBack) {
    SetupVersion written;
    for (const Row& row : storedRows) written.*row.member = 100u + row.key;
    // These two values must leave no trace in the stored forms, since distinctItems has no item
    // for them.
    written.EventConfigVersion = 77;
    written.OnvifConfigVersion = 78;
    EXPECT_EQ(binaryOf(written), binaryOf(distinctItems()));
    EXPECT_EQ(xmlOf(written), xmlOf(distinctItems()));
    for (bool xml : {false, true}) {
        SetupVersion read;
        readFrom(xml, distinctItems(), read);
        for (const Row& row : storedRows) EXPECT_EQ(read.*row.member, 100u + row.key);
        // With no item to read, both counters keep what the constructor gave them, 2 and 1.
        EXPECT_EQ(read.EventConfigVersion, 2u);
        EXPECT_EQ(read.OnvifConfigVersion, 1u);
    }
}

TEST(SetupVersionTest, AVersionHoldingOnlyTheNetworkCounter) {
    // 16 is one below the program's 17, so this single item is enough to make the read version the
    // older one.
    const Fill onlyKey3 = [](Q7Archive& a) { a.write<uint32_t>(3, 16u, u"NetworkConfigVersion"); };
    for (bool xml : {false, true}) {
        SetupVersion read;
        readFrom(xml, onlyKey3, read);
        const SetupVersion program;
        for (const Row& row : storedRows)
            EXPECT_EQ(read.*row.member, row.key == 3 ? 16u : program.*row.member);
        // No counter of the read version is above the program's, so the program is not older; the
        // other way round 16 < 17 decides.
        EXPECT_FALSE(program.isOlderThan(read));
        EXPECT_TRUE(read.isOlderThan(program));
    }
}

struct OlderCase {
    const char* what;
    // The one counter that is changed; the rest of the set stays equal to a new SetupVersion.
    uint32_t SetupVersion::*member;
    uint32_t value;
    bool programIsOlder;
    bool otherIsOlder;
};

TEST(SetupVersionTest, IsOlderThanLooksAtTheStoredCountersOnly) {
    // Being older takes one stored counter below the other side's: video 4 against 3 makes the
    // program older, network 16 against 17 the other. The value 0x80000000 needs an unsigned
    // comparison, as a signed one would see a negative number and turn the answer round.
    const OlderCase cases[] = {
        {"event only", &SetupVersion::EventConfigVersion, 9, false, false},
        {"onvif config only", &SetupVersion::OnvifConfigVersion, 9, false, false},
        {"video 4", &SetupVersion::VideoConfigVersion, 4, true, false},
        {"network 16", &SetupVersion::NetworkConfigVersion, 16, false, true},
        {"account 0", &SetupVersion::AccountModifyVersion, 0, false, true},
        {"anpr above 2^31", &SetupVersion::AnprConfigVersion, 0x80000000u, true, false},
        {"equal", &SetupVersion::SystemConfigVersion, 1, false, false},
    };
    for (const OlderCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetupVersion other;
        other.*c.member = c.value;
        EXPECT_EQ(SetupVersion().isOlderThan(other), c.programIsOlder);
        EXPECT_EQ(other.isOlderThan(SetupVersion()), c.otherIsOlder);
    }
    // Newer in one counter and older in another: each is older than the other.
    SetupVersion mixed;
    // Video 4 is above the program's 3 and system 0 is below its 1, so isOlderThan is not a strict
    // ordering and must not be used for sorting.
    mixed.VideoConfigVersion = 4;
    mixed.SystemConfigVersion = 0;
    EXPECT_TRUE(SetupVersion().isOlderThan(mixed));
    EXPECT_TRUE(mixed.isOlderThan(SetupVersion()));
}

TEST(SetupVersionTest, ACounterStoredAsAnotherTypeIsRefused) {
    SetupVersion read;
    // The value 16 would fit, but the item is 16 bits wide where the counter is 32, and the type
    // alone causes the refusal.
    expectFailure([&] { readBinary(binaryOf([](Q7Archive& a) { a.write<uint16_t>(3, 16); }), read); },
                  Q7Archive::WrongType, u"Q7Archive::findItem()");
}

}  // namespace
}  // namespace Morv::testing
