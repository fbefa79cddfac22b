/*
 * Checks the event catalogue: that its constant tables hold the expected rows, read back from
 * either key, and agree with the lookup functions. The table tests read the shared section through
 * catalogue() and compare it with the row arrays in Event::tables, while the fill tests build
 * tables of their own. The expected counts depend on one another: the 173 protocol rows feed the
 * 208 legacy rows, and 67 range pairs with 111 listed ones make 176 level-3 pairs, so one new row
 * can change several numbers. The test of first use runs in a fresh process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <latch>
#include <set>
#include <thread>
#include <vector>

#include "Brisen/EventStaticSection.h"
#include "Brisen/EventTableData.h"
#include "Brisen/NetworkEventType.h"
#include "Brisen/Q7EventCodes.h"
#include "../Q7Foundation/DumpFiles.h"
#include "../Q7Foundation/Q7TreedArchiveTestSupport.h"
#include "wsi/testkit.h"

using namespace Morv;
using Morv::testing::AssertionRecorder;
using Section = Event::StaticSection;

namespace {

// The section is shared by the tests of this process, so they may read it but not change it.
const Section& catalogue() {
    return *Section::get();
}

template <typename Bimap>
typename Bimap::left_map::data_type rightOf(const Bimap& bimap, typename Bimap::left_map::key_type left) {
    const auto found = bimap.left.find(left);
    // A missing key is a failure that does not stop the test; the default value returned below
    // keeps the end iterator from being read and lets the remaining rows be checked.
    EXPECT_NE(found, bimap.left.end()) << "no row with left key " << left;
    return found == bimap.left.end() ? typename Bimap::left_map::data_type() : found->second;
}

template <typename Bimap>
typename Bimap::right_map::data_type leftOf(const Bimap& bimap, typename Bimap::right_map::key_type right) {
    const auto found = bimap.right.find(right);
    EXPECT_NE(found, bimap.right.end()) << "no row with right key " << right;
    return found == bimap.right.end() ? typename Bimap::right_map::data_type() : found->second;
}

// Every row of a constant table reads back from both sides.
template <typename Bimap, typename Row, size_t N>
void expectEveryRowBothWays(const Bimap& bimap, const Row (&rows)[N]) {
    // This proves that the listed rows are present, not that there are no others; the callers
    // compare the table's size for that.
    for (const Row& row : rows) {
        EXPECT_EQ(rightOf(bimap, row.left), row.right) << row.leftText << " (line " << row.line << ")";
        EXPECT_EQ(leftOf(bimap, row.right), row.left) << row.rightText << " (line " << row.line << ")";
    }
}

}  // namespace

// ---- device-protocol event table ----

TEST(DeviceProtocolTable, HoldsEveryRowAndReadsBothWays) {
    const Section::DroskEventBimap& table = catalogue().droskEvents();
    // The size follows from the numbers: 0 to 188 are 189, less 25 without a pair, plus the nine
    // from 1001 to 1016, makes 173.
    ASSERT_EQ(table.size(), 173u);
    expectEveryRowBothWays(table, Event::tables::protocolRows);

    // Smallest and largest number, then rows whose pairing does not follow from the names.
    EXPECT_EQ(table.left.begin()->first, 0);
    // The upper half of a type holds level 1 and the lower half level 2: 0x31388 is 0x30000 for
    // the device level plus 5000.
    EXPECT_EQ(table.left.begin()->second, 0x31388u);
    EXPECT_EQ(table.left.rbegin()->first, 1016);
    EXPECT_EQ(table.left.rbegin()->second, 0x309C9u);
    // Neighbouring types need not have neighbouring numbers: 3100 and 3101 belong to 3 and 29, and
    // 3104 and 3105 to 4 and 28.
    EXPECT_EQ(rightOf(table, 3), 0x30C1Cu);
    EXPECT_EQ(rightOf(table, 29), 0x30C1Du);
    EXPECT_EQ(rightOf(table, 4), 0x30C20u);
    EXPECT_EQ(rightOf(table, 28), 0x30C21u);
    EXPECT_EQ(rightOf(table, 40), Event::L1_DEVICE | Event::L2_DVR_DISK_DISCONNECTED_OFF);
    EXPECT_EQ(rightOf(table, 41), Event::L1_DEVICE | Event::L2_DVR_DISK_DISCONNECTED_ON);
    EXPECT_EQ(rightOf(table, 77), 0x313A8u);
    EXPECT_EQ(rightOf(table, 179), 0x31396u);
    EXPECT_EQ(rightOf(table, 112), 0x31F40u);
    EXPECT_EQ(leftOf(table, 0x207D0u), 1001);
    EXPECT_EQ(leftOf(table, 0x309C4u), 1011);
    EXPECT_EQ(leftOf(table, 0x31F41u), 113);
    // The level is part of the key: 2000 is known under the system level as 0x207D0, but not under
    // the device level as 0x307D0.
    EXPECT_EQ(table.right.find(0x307D0u), table.right.end());
    // The right side is ordered by type, not by number, so its ends are other rows than those of
    // the left side: the system level 0x20000 sorts first, and number 113 comes last.
    EXPECT_EQ(table.right.begin()->first, 0x207D0u);
    EXPECT_EQ(table.right.rbegin()->first, 0x31F41u);
}

TEST(DeviceProtocolTable, NumbersAscendWithTheGapsOfTheProtocol) {
    std::vector<int32_t> expected;
    // Numbers up to 188 that the protocol table leaves out. Some still have a legacy code, such as
    // 49 and 80 in the test of the legacy codes.
    const std::set<int32_t> unpaired = {6, 7, 31, 32, 33, 49, 78, 79, 80, 89, 90, 91, 92, 141, 142, 153, 154,
                                        157, 158, 173, 174, 175, 176, 177, 178};
    for (int32_t number = 0; number <= 188; ++number)
        if (unpaired.count(number) == 0) expected.push_back(number);
    for (int32_t number : {1001, 1002, 1003, 1011, 1012, 1013, 1014, 1015, 1016}) expected.push_back(number);
    std::vector<int32_t> numbers;
    size_t systemRows = 0;
    for (const auto& row : catalogue().droskEvents().left) {
        numbers.push_back(row.first);
        // Adds 1 for each row of the system level, since the comparison counts as 0 or 1.
        systemRows += Event::levelNumberOf(row.second) == 2;
    }
    // Comparing the whole list also fixes the ascending order and shows any extra number.
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(systemRows, 3u);
}

TEST(DeviceProtocolTable, ProtocolEventFromType) {
    struct Case {
        uint32_t level1;
        int32_t level2;
        int32_t number;
    };
    // Both levels must match, and -1 means that no number belongs to the pair. Motion detection
    // gives 3 under the device level but -1 under the system level. The login-failed type gives 77
    // with and without _ON, while its OFF type has no number. The last rows try level-1 values
    // that no row uses.
    const Case cases[] = {
        {Event::L1_SYSTEM, Event::L2_SERVICE_ADDED, 1001},
        {Event::L1_SYSTEM, Event::L2_SERVICE_DISCONNECTED, 1003},
        {Event::L1_DEVICE, Event::L2_SERVICE_ADDED, -1},  // services are system events only
        {Event::L1_DEVICE, Event::L2_CAMERA_MOTION_DETECTION_ON, 3},
        {Event::L1_SYSTEM, Event::L2_CAMERA_MOTION_DETECTION_ON, -1},
        {Event::L1_DEVICE, Event::L2_DVR_FANDOR_ALMOST_FULL_ON, 0},
        {Event::L1_DEVICE, Event::L2_DEVICE_REMOVED, 1016},
        {Event::L1_DEVICE, Event::L2_DVR_LOGIN_FAILED_SEVERAL_TIMES, 77},
        {Event::L1_DEVICE, Event::L2_DVR_LOGIN_FAILED_SEVERAL_TIMES_ON, 77},
        {Event::L1_DEVICE, Event::L2_DVR_LOGIN_FAILED_SEVERAL_TIMES_OFF, -1},
        {Event::L1_DEVICE, Event::L2_INTERCOM_MISSED_CALL, 188},
        {Event::L1_DEVICE, Event::L2_VA_ABANDONED_OBJECT_DETECTION_ON, -1},
        {Event::L1_DEVICE, 3117, -1},
        {0, Event::L2_ALARMIN_ON, -1},
        {65536, 1002, -1},
        {262144, 4005, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Event::protocolEventFromType(c.level1, c.level2), c.number) << c.level1 << " | " << c.level2;
}

TEST(DeviceProtocolTable, LegacyCodesOfProtocolNumbers) {
    struct Case {
        int32_t number;
        int32_t code;
    };
    // Codes exist for numbers from 0 to 207, so the cases include both neighbours of that range,
    // -1 and 208, and the far values 1001 and 2147483647.
    const Case cases[] = {
        {0, 100002},       {1, 1},           {3, 100},          {8, 100000},       {16, 1200000000},
        {17, 1200000001},  {27, 1210000002}, {49, 200},         {77, 300011},      {80, 300014},
        {141, Q7_EVENT_UNKNOWN}, {143, 900000}, {182, 1100000}, {190, 1100008},    {193, 800056},
        {199, 800057},     {203, 800058},    {207, 800062},     {208, Q7_EVENT_UNKNOWN},
        {-1, Q7_EVENT_UNKNOWN}, {1001, Q7_EVENT_UNKNOWN}, {2147483647, Q7_EVENT_UNKNOWN},
    };
    for (const Case& c : cases) EXPECT_EQ(Event::q7EventCodeOfIndex(c.number), c.code) << c.number;
    // The thirteen numbers inside the range that have no code. Together with the count below, 208
    // - 13 = 195, this shows that they are the only ones.
    for (int32_t number : {5, 6, 7, 31, 32, 33, 69, 141, 142, 173, 174, 175, 176})
        EXPECT_EQ(Event::q7EventCodeOfIndex(number), Q7_EVENT_UNKNOWN) << number;
    int coded = 0;
    for (int32_t number = 0; number < 208; ++number) coded += Event::q7EventCodeOfIndex(number) != Q7_EVENT_UNKNOWN;
    EXPECT_EQ(coded, 195);
}

// ---- legacy event code table ----

TEST(LegacyCodeTable, HoldsNamedAndDerivedRows) {
    const Section::Q7EventBimap& table = Section::q7EventBimap();
    // The static accessor and the section must hand out the same table, not two equal ones.
    EXPECT_EQ(&table, &catalogue().q7Events());
    ASSERT_EQ(table.size(), 208u);
    // Covers only the rows listed by name; the rows derived from the protocol table are compared
    // in the next test.
    expectEveryRowBothWays(table, Event::tables::legacyNamedRows);

    EXPECT_EQ(table.left.begin()->first, 1);
    EXPECT_EQ(table.left.begin()->second, Event::L2_ALARMIN_ON);
    EXPECT_EQ(table.left.rbegin()->first, 1290000000);
    EXPECT_EQ(table.left.rbegin()->second, Event::L2_BOSCH_ALARM_PANEL);
    EXPECT_EQ(table.right.begin()->first, Event::L2_NETWORK_CAMERA_CONNECTED);
    EXPECT_EQ(table.right.rbegin()->first, Event::L2_BOSCH_ALARM_PANEL);
    EXPECT_EQ(rightOf(table, 300011), Event::L2_DVR_LOGIN_FAILED_SEVERAL_TIMES);
    EXPECT_EQ(rightOf(table, 1100008), Event::L2_INTERCOM_CALL_TO_SERVER_OFF);
    // The unknown code stands for a missing code and must not become a key, or looking it up would
    // yield some type.
    EXPECT_EQ(table.left.find(Q7_EVENT_UNKNOWN), table.left.end());
}

// Every device row of the protocol table with a code is in the table; the nine whose codes the
// named rows already hold were not added a second time.
TEST(LegacyCodeTable, DerivedRowsFollowTheProtocolTable) {
    const Section::Q7EventBimap& table = Section::q7EventBimap();
    std::set<int32_t> namedCodes;
    for (const Event::tables::LegacyRow& row : Event::tables::legacyNamedRows) namedCodes.insert(row.left);
    std::vector<int32_t> metNamedRow;
    size_t derived = 0;
    for (const auto& row : catalogue().droskEvents().left) {
        const int32_t code = Event::q7EventCodeOfIndex(row.first);
        // Rows such as 5 and 69, and those from 1001 up, have no legacy code and so leave nothing
        // to compare.
        if (code == Q7_EVENT_UNKNOWN) continue;
        // The legacy table keeps only level 2, so the level-1 part of the protocol type is cut off
        // before comparing.
        EXPECT_EQ(rightOf(table, code), Event::level2Of(row.second)) << row.first;
        if (namedCodes.count(code) != 0) metNamedRow.push_back(row.first);
        else ++derived;
    }
    EXPECT_EQ(metNamedRow, (std::vector<int32_t>{180, 181, 182, 183, 184, 185, 186, 187, 188}));
    // Of the 173 protocol rows, the nine from 1001 up and the numbers 5 and 69 have no code. That
    // leaves 162, and without the nine met above 153.
    EXPECT_EQ(derived, 153u);
    // Leaves no room for rows from another source: 55 named codes and 153 derived ones make 208.
    EXPECT_EQ(namedCodes.size() + derived, table.size());
}

// Level 1 plays no part in this lookup, unlike in protocolEventFromType(): the 17 types are each
// tried with five level-1 values, 85 checks, and must give the same code each time. A type without
// a row, and 0, give the unknown code.
TEST(LegacyCodeTable, Q7EventFromType) {
    struct Case {
        int32_t level2;
        int32_t code;
    };
    const Case cases[] = {
        {Event::L2_NETWORK_CAMERA_CONNECTED, 1000010},
        {Event::L2_RUVEK_DOOR_LOCK, 1240000000},
        {Event::L2_CAMERA_TAMPERING_SWITCH_OFF, 208},
        {Event::L2_INTERCOM_MISSED_CALL, 1100006},
        {Event::L2_CAMERA_FACE_DETECTION_WHITE_LIST_OFF, 404},
        {Event::L2_CAMERA_MOTION_DETECTION_ON, 100},
        {Event::L2_ALARMIN_ON, 1},
        {Event::L2_DVR_FANDOR_ALMOST_FULL_ON, 100002},
        {Event::L2_SIPASS_RECORD_ON, 1200000000},
        {Event::L2_DVR_DISK_BAD_OFF, 200014},
        {Event::L2_DVR_LOGIN_FAILED_SEVERAL_TIMES_ON, 300011},
        {Event::L2_DEVICE_CONNECTED, Q7_EVENT_UNKNOWN},
        {Event::L2_CAMERA_IGNORED_VIDEO_ANALYTICS_ON, Q7_EVENT_UNKNOWN},
        {Event::L2_ALARM_RESET_IN, Q7_EVENT_UNKNOWN},
        {Event::L2_SERVICE_ADDED, Q7_EVENT_UNKNOWN},
        {Event::L2_IOT_PIR_ON, Q7_EVENT_UNKNOWN},
        {0, Q7_EVENT_UNKNOWN},
    };
    for (const Case& c : cases)
        for (uint32_t level1 : {0u, 65536u, uint32_t(Event::L1_SYSTEM), uint32_t(Event::L1_DEVICE), 262144u})
            EXPECT_EQ(Event::q7EventFromType(level1, c.level2), c.code) << level1 << " | " << c.level2;
}

// ---- on/off and ignored pairs ----

TEST(OnOffAndIgnoredPairs, HoldEveryRowAndReadBothWays) {
    // In the on/off table the left key is the start of an event and the right key its end; in the
    // ignored table the left key is the ignored form and the right key the plain type.
    const Section::OnOffBimap& onOff = catalogue().onOffEvents();
    const Section::IgnoreBimap& ignored = catalogue().ignoredEvents();
    ASSERT_EQ(onOff.size(), 88u);
    ASSERT_EQ(ignored.size(), 20u);
    expectEveryRowBothWays(onOff, Event::tables::onOffRows);
    expectEveryRowBothWays(ignored, Event::tables::ignoreRows);

    EXPECT_EQ(onOff.left.begin()->first, Event::L2_CAMERA_MOTION_DETECTION_ON);
    EXPECT_EQ(onOff.left.rbegin()->first, Event::L2_IOT_WATER_LEVEL_LOW_ON);
    EXPECT_EQ(rightOf(onOff, Event::L2_CAMERA_MOTION_DETECTION_ON), Event::L2_CAMERA_MOTION_DETECTION_OFF);
    // The pairs are explicit rows and cannot be worked out from name endings: a cover pairs open
    // with close, and a call ends with its OFF type, not with the DONE type.
    EXPECT_EQ(leftOf(onOff, Event::L2_DVR_COVER_CLOSE), Event::L2_DVR_COVER_OPEN);
    EXPECT_EQ(rightOf(onOff, Event::L2_INTERCOM_CALL), Event::L2_INTERCOM_CALL_OFF);
    EXPECT_EQ(onOff.right.find(Event::L2_INTERCOM_CALL_DONE), onOff.right.end());
    EXPECT_EQ(rightOf(onOff, Event::L2_DVR_DISK_DISCONNECTED_ON), Event::L2_DVR_DISK_DISCONNECTED_OFF);
    EXPECT_EQ(rightOf(onOff, Event::L2_DVR_LOGIN_FAILED_SEVERAL_TIMES), Event::L2_DVR_LOGIN_FAILED_SEVERAL_TIMES_OFF);
    EXPECT_EQ(rightOf(onOff, Event::L2_ALARMIN_BAD), Event::L2_ALARMIN_BAD_OFF);
    EXPECT_EQ(leftOf(onOff, Event::L2_IOT_DOOR_CLOSE), Event::L2_IOT_DOOR_OPEN);
    // A type may end in _ON and still have no partner, so it must be missing on both sides.
    EXPECT_EQ(onOff.left.find(Event::L2_DVR_SYSTEM_LOG_ON), onOff.left.end());
    EXPECT_EQ(onOff.right.find(Event::L2_DVR_SYSTEM_LOG_ON), onOff.right.end());

    EXPECT_EQ(ignored.left.begin()->first, Event::L2_CAMERA_IGNORED_MOTION_ON);
    EXPECT_EQ(ignored.left.rbegin()->first, Event::L2_PIR_IGNORED_PIR_ON);
    EXPECT_EQ(rightOf(ignored, Event::L2_CAMERA_IGNORED_MOTION_ON), Event::L2_CAMERA_MOTION_DETECTION_ON);
    EXPECT_EQ(rightOf(ignored, Event::L2_AUDIO_IGNORED_AUDIO_ON), Event::L2_AUDIO_ON);
    EXPECT_EQ(leftOf(ignored, Event::L2_CAMERA_MOTION_DETECTION_ON), Event::L2_CAMERA_IGNORED_MOTION_ON);
    EXPECT_EQ(leftOf(ignored, Event::L2_VA_VIOLENCE_DETECTION_ON), Event::L2_VA_IGNORED_VIOLENCE_DETECTION_ON);
    EXPECT_EQ(ignored.right.find(Event::L2_CAMERA_TAMPER_ON), ignored.right.end());
}

TEST(OnOffAndIgnoredPairs, PropertiesOfTheRows) {
    const Section::OnOffBimap& onOff = catalogue().onOffEvents();
    const Section::IgnoreBimap& ignored = catalogue().ignoredEvents();
    int endBelowStart = 0;
    for (const auto& row : onOff.left) {
        // No type may be both a start and an end; otherwise finding it on one side would not tell
        // which of the two it is.
        EXPECT_EQ(onOff.right.find(row.first), onOff.right.end()) << row.first;
        endBelowStart += row.second < row.first;
    }
    EXPECT_EQ(endBelowStart, 1);  // the disk-disconnected pair
    // An ignored type leads to a plain start type, which in turn has an end type in the on/off
    // table. The ignored type itself has no end there, so code that needs one must go through the
    // plain type.
    for (const auto& row : ignored.left) {
        EXPECT_NE(onOff.left.find(row.second), onOff.left.end()) << row.second;
        EXPECT_EQ(onOff.left.find(row.first), onOff.left.end()) << row.first;
        EXPECT_EQ(onOff.right.find(row.first), onOff.right.end()) << row.first;
    }
}

// ---- level-3 kinds and type sets ----

TEST(Level3Kinds, RelateKindsAndTypesBothWays) {
    const Section::GuidLevel3Multibimap& kinds = catalogue().guidLevel3Events();
    // count() gives the number of pairs, not of kinds: the sets of the 20 kinds below add up to
    // the same 176.
    EXPECT_EQ(kinds.count(), 176);
    std::vector<int32_t> kindList;
    size_t pairs = 0;
    for (const auto& entry : kinds.forward()) {
        kindList.push_back(entry.first);
        pairs += entry.second.size();
    }
    EXPECT_EQ(kindList, (std::vector<int32_t>{10, 11, 12, 13, 21, 22, 23, 31, 41, 44, 46, 48, 80, 90, 91, 92, 93, 94,
                                              96, 98}));
    EXPECT_EQ(pairs, 176u);

    const auto& kind10 = kinds.forward().at(MORVGUID::GUIDLEVEL3(10));
    EXPECT_EQ(kind10.size(), 87u);
    // These seven types are looked at one by one as a run of neighbouring values. 3117, the first
    // of them, has no protocol number, so a kind may hold types that the device protocol lacks.
    for (int32_t value = 3117; value <= 3123; ++value) EXPECT_EQ(kind10.count(Event::TYPE_LEVEL2(value)), 1u) << value;
    EXPECT_EQ(*kind10.begin(), Event::L2_CAMERA_MOTION_DETECTION_ON);
    EXPECT_EQ(*kind10.rbegin(), Event::L2_RUVEK_DOOR_LOCK);
    EXPECT_EQ(kinds.forward().at(MORVGUID::GUIDLEVEL3(11)).size(), 27u);
    EXPECT_EQ(kinds.forward().at(MORVGUID::GUIDLEVEL3(98)),
              (std::set<Event::TYPE_LEVEL2>{Event::L2_IOT_WATER_LEVEL_HIGH_ON, Event::L2_IOT_WATER_LEVEL_HIGH_OFF,
                                            Event::L2_IOT_WATER_LEVEL_LOW_ON, Event::L2_IOT_WATER_LEVEL_LOW_OFF}));

    // Reads the relation from the type's side. A type without any kind gives an empty list, not a
    // failure, which the last two checks below rely on.
    const auto kindsOf = [&](Event::TYPE_LEVEL2 type) {
        std::vector<int32_t> result;
        const auto found = kinds.backward().find(type);
        if (found != kinds.backward().end())
            for (MORVGUID::GUIDLEVEL3 kind : found->second) result.push_back(kind);
        return result;
    };
    // One type can belong to several kinds, which is why this relation is a multimap and not a
    // two-way table like the others.
    EXPECT_EQ(kindsOf(Event::L2_DEVICE_BATTERY_LOW), (std::vector<int32_t>{92, 93, 96}));
    EXPECT_EQ(kindsOf(Event::L2_ANPR_ON), (std::vector<int32_t>{46, 48}));
    EXPECT_EQ(kindsOf(Event::L2_ANPR_WHITE_LIST_OFF), (std::vector<int32_t>{46, 48}));
    EXPECT_EQ(kindsOf(Event::L2_TEXT_IN_OFF), (std::vector<int32_t>{41, 44}));
    EXPECT_EQ(kindsOf(Event::L2_IOT_EMERGENCY_ON), (std::vector<int32_t>{90, 91}));
    EXPECT_EQ(kindsOf(Event::L2_ALARMIN_ON), (std::vector<int32_t>{21}));
    EXPECT_EQ(kindsOf(Event::L2_CAMERA_TAMPERING_SWITCH_ON), (std::vector<int32_t>{10}));
    EXPECT_EQ(kindsOf(Event::L2_IOT_BOSCH_EVENT_ON), (std::vector<int32_t>{}));
    EXPECT_EQ(kindsOf(Event::L2_SERVICE_ADDED), (std::vector<int32_t>{}));
}

// The ranges give 67 pairs; of the 111 listed pairs exactly the two tampering-switch pairs of
// kind 10 were held already and add nothing.
TEST(Level3Kinds, RepeatedPairsAddNothing) {
    MultiBimap<MORVGUID::GUIDLEVEL3, Event::TYPE_LEVEL2> relation;
    for (const Event::tables::Level3Range& range : Event::tables::level3Ranges)
        for (int32_t value = range.first; value <= range.last; ++value)
            relation.insert(MORVGUID::GUIDLEVEL3(range.kind), Event::TYPE_LEVEL2(value));
    EXPECT_EQ(relation.count(), 67);
    std::vector<size_t> repeated;
    for (size_t i = 0; i < std::size(Event::tables::level3Pairs); ++i) {
        const auto& [kind, type] = Event::tables::level3Pairs[i];
        const auto found = relation.forward().find(kind);
        // Positions are counted from 1, so the expected 44 and 45 are the elements 43 and 44 of
        // the array. The relation does not change inside this loop, so it finds only pairs that
        // the ranges gave.
        if (found != relation.forward().end() && found->second.count(type) != 0) repeated.push_back(i + 1);
    }
    EXPECT_EQ(repeated, (std::vector<size_t>{44, 45}));
    relation.insert(std::begin(Event::tables::level3Pairs), std::end(Event::tables::level3Pairs));
    // 67 + 111 - 2 = 176. A pair listed twice within the array itself would make this count
    // smaller, although the loop above would not see it.
    EXPECT_EQ(relation.count(), 176);
}

TEST(TypeSets, SizesMembersAndOverlaps) {
    const Section& s = catalogue();
    EXPECT_EQ(s.typeSetA().size(), 24u);
    EXPECT_EQ(s.typeSetB().size(), 36u);
    EXPECT_EQ(s.typeSetC().size(), 15u);
    EXPECT_EQ(s.typeSetD().size(), 15u);
    // With the sizes above, the first and last members show a shift at either end of a set; the
    // sets are ordered by type value.
    EXPECT_EQ(*s.typeSetA().begin(), Event::L2_CAMERA_MOTION_DETECTION_ON);
    EXPECT_EQ(*s.typeSetA().rbegin(), Event::L2_INTERCOM_CALL_TO_SERVER);
    EXPECT_EQ(*s.typeSetB().begin(), Event::L2_DEVICE_CONNECTED);
    EXPECT_EQ(*s.typeSetB().rbegin(), Event::L2_INTERCOM_CALL_TO_SERVER);
    EXPECT_EQ(*s.typeSetC().begin(), Event::L2_VA_INTRUSION_ON);
    EXPECT_EQ(*s.typeSetC().rbegin(), Event::L2_INTERCOM_MISSED_CALL);
    EXPECT_EQ(*s.typeSetD().begin(), Event::L2_CAMERA_VIDEO_ANALYTICS_ON);
    EXPECT_EQ(*s.typeSetD().rbegin(), Event::L2_VA_CROWD_DETECTION_CAMERA_ON);

    const auto holds = [](const Section::TypeSet& set, Event::TYPE_LEVEL2 type) { return set.count(type) != 0; };
    // std::includes needs both ranges sorted alike, which the sets guarantee. As sets A and D with
    // 24 and 15 members both lie within the 36 of set B, they share at least three types.
    EXPECT_TRUE(std::includes(s.typeSetB().begin(), s.typeSetB().end(), s.typeSetA().begin(), s.typeSetA().end()));
    EXPECT_TRUE(std::includes(s.typeSetB().begin(), s.typeSetB().end(), s.typeSetD().begin(), s.typeSetD().end()));
    EXPECT_TRUE(holds(s.typeSetB(), Event::L2_DEVICE_CONNECTED));
    EXPECT_FALSE(holds(s.typeSetA(), Event::L2_DEVICE_CONNECTED));
    EXPECT_FALSE(holds(s.typeSetC(), Event::L2_DEVICE_CONNECTED));
    EXPECT_FALSE(holds(s.typeSetD(), Event::L2_DEVICE_CONNECTED));
    // This type is in set C alone, so set C, unlike A and D, is not a part of set B.
    EXPECT_TRUE(holds(s.typeSetC(), Event::L2_INTERCOM_CALL_DONE));
    EXPECT_FALSE(holds(s.typeSetA(), Event::L2_INTERCOM_CALL_DONE));
    EXPECT_FALSE(holds(s.typeSetB(), Event::L2_INTERCOM_CALL_DONE));
    EXPECT_FALSE(holds(s.typeSetD(), Event::L2_INTERCOM_CALL_DONE));
    // The generator without a letter in its name builds set B.
    EXPECT_EQ(Section::genTypeSet(), s.typeSetB());
}

// ---- building the tables ----

// A row with one key present is refused silently; a row with both keys present is reported
// with its own constants and line, and refused too.
TEST(TwoWayTableFill, DuplicateRowsAreRefusedAndBothKeysDuplicatedIsReported) {
    // While the recorder lives, a failed assertion is noted instead of ending the process, so the
    // test can go on after a reported row.
    AssertionRecorder recorder;
    // The second row repeats the left key of the first, and the third repeats its right key. Each
    // has one new key, so both are dropped without a report, and the first and fourth rows remain.
    const Event::tables::ProtocolRow rows[] = {
        EVENT_TABLE_ROW(NetworkEventType::EVENT_TYPE_SERVICE_ADDED, Event::L1_SYSTEM | Event::L2_SERVICE_ADDED),
        EVENT_TABLE_ROW(NetworkEventType::EVENT_TYPE_SERVICE_ADDED, Event::L1_DEVICE | Event::L2_ALARMIN_ON),
        EVENT_TABLE_ROW(NetworkEventType::EVENT_TYPE_ALARM_IN, Event::L1_SYSTEM | Event::L2_SERVICE_ADDED),
        EVENT_TABLE_ROW(NetworkEventType::EVENT_TYPE_MOTION, Event::L1_DEVICE | Event::L2_CAMERA_MOTION_DETECTION_ON),
    };
    Section::DroskEventBimap table;
    Event::fillTwoWayTable(table, std::span<const Event::tables::ProtocolRow>(rows, 4), u"Morv::Event::Test::fill");
    EXPECT_EQ(AssertionRecorder::last().calls, 0);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(rightOf(table, 1001), 0x207D0u);
    // A refused row must leave nothing behind, so its new key may not appear either: number 1 from
    // the third row and type 0x30C80 from the second.
    EXPECT_EQ(table.left.find(1), table.left.end());
    EXPECT_EQ(table.right.find(0x30C80u), table.right.end());

    // Its two keys are held by two different rows, the number by the motion row and the type by
    // the service row. That is enough for a report; the pair itself need not have been there.
    const Event::tables::ProtocolRow duplicate[] = {
        EVENT_TABLE_ROW(NetworkEventType::EVENT_TYPE_MOTION, Event::L1_SYSTEM | Event::L2_SERVICE_ADDED),
    };
    Event::fillTwoWayTable(table, std::span<const Event::tables::ProtocolRow>(duplicate, 1), u"Morv::Event::Test::fill");
    const auto& report = AssertionRecorder::last();
    EXPECT_EQ(report.calls, 1);
    // The condition quotes the constants as this row spells them, although one loop fills all
    // rows, because EVENT_TABLE_ROW keeps the text of both keys.
    EXPECT_EQ(Q7String(report.condition).toStdString(),
              "bimap.left.find(NetworkEventType::EVENT_TYPE_MOTION) == bimap.left.end() || "
              "bimap.right.find(Event::L1_SYSTEM | Event::L2_SERVICE_ADDED) == bimap.right.end()");
    EXPECT_EQ(Q7String(report.message).toStdString(), "duplicated event");
    EXPECT_EQ(Q7String(report.function).toStdString(), "Morv::Event::Test::fill");
    EXPECT_EQ(Q7String(report.file).toStdString(), __FILE__);
    // The reported line is the row's own, so a report leads to the entry in the table and not to
    // the filling code.
    EXPECT_EQ(report.line, duplicate[0].line);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(rightOf(table, 3), 0x30C1Cu);
}

// The catalogue's own rows never report, and a row's text names its constants as written.
TEST(TwoWayTableFill, TheCatalogueTablesBuildWithoutReports) {
    AssertionRecorder recorder;
    // The generators build new tables here, under the recorder. Reading the shared section would
    // prove nothing, since it may have been built before the recorder existed.
    EXPECT_EQ(Section::genDroskEventBimap().size(), 173u);
    EXPECT_EQ(Section::genQ7EventBimap().size(), 208u);
    EXPECT_EQ(Section::genOnOffBimap().size(), 88u);
    EXPECT_EQ(Section::genIgnoreBimap().size(), 20u);
    EXPECT_EQ(AssertionRecorder::last().calls, 0);
    const Event::tables::ProtocolRow& first = Event::tables::protocolRows[0];
    EXPECT_STREQ(first.leftText, "NetworkEventType::EVENT_TYPE_SERVICE_ADDED");
    EXPECT_STREQ(first.rightText, "Event::L1_SYSTEM | Event::L2_SERVICE_ADDED");
    EXPECT_STREQ(Event::tables::legacyNamedRows[0].leftText, "Q7_EVENT_NETWORK_CAMERA_CONNECTED");
    EXPECT_STREQ(Event::tables::onOffRows[0].rightText, "Event::L2_CAMERA_MOTION_DETECTION_OFF");
    EXPECT_STREQ(Event::tables::ignoreRows[0].leftText, "Event::L2_CAMERA_IGNORED_MOTION_ON");
}

// With the program's own handler a row whose two keys are both present ends the process.
TEST(TwoWayTableFill, ADuplicatedRowEndsTheProcess) {
    const std::string tag = "ADuplicatedRowEndsTheProcess";
    const std::unique_ptr<wsi::testkit::TestMachine> machine = wsi::testkit::MachineBuilder().build();
    // Clears dump files left by an earlier run; the call at the end removes those of this run.
    testing_dumps::removeDumpFiles(tag);
    const Event::tables::PairRow rows[] = {
        EVENT_TABLE_ROW(Event::L2_PIR_ON, Event::L2_PIR_OFF),
        EVENT_TABLE_ROW(Event::L2_PIR_ON, Event::L2_PIR_OFF),
    };
    Section::OnOffBimap table;
    // The filling runs in a child process, so the table of this process stays empty. What the
    // child reported is read afterwards from the test machine's debug output.
    EXPECT_DEATH(Event::fillTwoWayTable(table, std::span<const Event::tables::PairRow>(rows, 2),
                                        u"ADuplicatedRowEndsTheProcess"),
                 "");
    // The text sought ends after the file name, before the line number, so moving the rows within
    // the file does not break the test.
    EXPECT_NE(machine->debugOutput().find("Q7ASSERT(bimap.left.find(Event::L2_PIR_ON) == bimap.left.end() || "
                                          "bimap.right.find(Event::L2_PIR_OFF) == bimap.right.end(), duplicated "
                                          "event) - ADuplicatedRowEndsTheProcess (EventStaticSectionTest.cpp,"),
              std::string::npos)
        << machine->debugOutput();
    testing_dumps::removeDumpFiles(tag);
}

// ---- first use ----

// In a fresh process, threads that ask at the same moment all get the one complete section.
TEST(StaticSectionFirstUse, RacingThreadsShareOneCompleteSection) {
    // The threadsafe style starts the test program anew for the child, so the section has not yet
    // been built there by earlier tests. A forked copy could already contain it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child answers through its exit code: 0 if all eight threads saw the same complete
    // section and instance() returns it too, else 1.
    EXPECT_EXIT(
        {
            constexpr int threads = 8;
            std::latch start(threads);
            std::vector<const Section*> seen(threads, nullptr);
            std::vector<char> complete(threads, 0);
            std::vector<std::thread> workers;
            for (int i = 0; i < threads; ++i)
                workers.emplace_back([&, i] {
                    // Holds each thread until all eight have arrived, so that their first calls
                    // fall together as closely as possible.
                    start.arrive_and_wait();
                    // Half the threads come in through the legacy table's accessor.
                    const size_t legacyRows = i % 2 == 0 ? Section::get()->q7Events().size() : Section::q7EventBimap().size();
                    seen[i] = Section::get();
                    // The four sizes would expose a section handed out half built. Each thread
                    // writes only its own elements, which vector<char> allows without a lock;
                    // vector<bool> would pack neighbouring flags into shared words.
                    complete[i] = legacyRows == 208 && seen[i]->droskEvents().size() == 173 &&
                                  seen[i]->guidLevel3Events().count() == 176 && seen[i]->typeSetD().size() == 15;
                });
            for (std::thread& worker : workers) worker.join();
            bool same = true;
            for (int i = 0; i < threads; ++i) same = same && seen[i] == seen[0] && complete[i];
            std::exit(same && seen[0] == Section::instance() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
