/*
 * Checks service action records and their acknowledgement form, first as stored bytes and then as
 * display texts. One record is described twice, through its setters and as hand-written archive
 * and stream calls, so a change of layout shows up as a byte difference. The text tests share a
 * fixture, and the language and the guid names are state that a test switches midway. The order of
 * steps within such a test therefore decides what is expected.
 */
#include <gtest/gtest.h>

#include "AuditLogTestSupport.h"
#include "Brisen/EventStaticSection.h"
#include "Brisen/EventTypes.h"
#include "auditlog/AuditLogAction.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// The path stops at the class level. The leaf code 305103 is passed separately and is not an
// element of it.
const std::vector<uint32_t> ackPath{300000, 305000, 305100};

AuditLogServiceActionAck ackRecord() {
    AuditLogServiceActionAck record(305103);
    // writeBaseItems is given no time, so the record must carry this one for the bytes to agree.
    record.setTime(recordTestTime());
    // Each guid is different, so two swapped fields change the bytes instead of cancelling out.
    record.setActionGuid(guid(7, 0x1));
    record.setEventSource(guid(2, 0x2));
    record.setFrom(guid(1, 0x3));
    record.setTo(guid(1, 0x4));
    record.setEvent(static_cast<int32_t>(Event::L1_DEVICE), 3100);
    return record;
}

// The counterpart of ackRecord, spelled out item by item. Group 6 is present but empty, group 7
// holds the action guid, and group 8 holds what the acknowledgement adds.
Bytes ackRecordBytes() {
    return archiveBytes([](Q7Archive& a) {
        writeBaseItems(a, ackPath, 305103);
        a.createGroup(6);
        a.createGroup(7);
        a.pathInto(7);
        a.writeObject(1, guid(7, 0x1));
        a.pathOut();
        a.createGroup(8);
        a.pathInto(8);
        a.writeObject(1, guid(2, 0x2));
        a.writeObject(2, guid(1, 0x3));
        a.writeObject(3, guid(1, 0x4));
        // A literal instead of Event::L1_DEVICE, so renumbering the enum fails here. The signed
        // type is part of the stored form too.
        a.write<int32_t>(4, 196608);
        a.write<int32_t>(5, 3100);
        a.pathOut();
    });
}

TEST(AuditLogActionForms, AcknowledgementArchiveAndStreamByteForByte) {
    const AuditLogServiceActionAck record = ackRecord();
    EXPECT_EQ(record.path(), ackPath);
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { record.archive(a); }), ackRecordBytes());
    expectRoundTrips<AuditLogServiceActionAck>(record, [](const auto& back, const auto&) {
        EXPECT_EQ(back.to(), guid(1, 0x4));
        EXPECT_EQ(back.level1(), 196608);
    });

    const Bytes stream = streamOf([](Q7Stream& s) {
        writeBaseStream(s, ackPath, 305103);
        // The stream carries no item numbers, so position alone tells the four guids apart and
        // their order must not change.
        for (const MORVGUID& g : {guid(7, 0x1), guid(2, 0x2), guid(1, 0x3), guid(1, 0x4)}) g.write(s);
        s.writeInt32(196608);
        s.writeInt32(3100);
    });
    EXPECT_EQ(streamOf([&](Q7Stream& s) { record.write(s); }), stream);
    expectTruncatedStreamsRefused(record, [] { return std::make_unique<AuditLogServiceActionAck>(0); });
}

TEST(AuditLogActionForms, ActionLevelAndDamagedArchives) {
    AuditLogServiceAction action(305001);
    action.setActionGuid(guid(7, 9));
    action.setDetail(u"d");
    expectRoundTrips<AuditLogServiceAction>(action, [](const auto& a, const auto& b) {
        EXPECT_EQ(a.path(), (std::vector<uint32_t>{300000, 305000}));
        EXPECT_EQ(a.action(), b.action());
        EXPECT_EQ(a.detailText(), Q7String(u"d"));
        // An action guid is set, yet it adds nothing to the target text.
        EXPECT_TRUE(a.targetText().isEmpty());
    });
    const Bytes actionBytes = archiveBytes([&](Q7Archive& a) { action.archive(a); });
    AuditLogServiceActionAck ack(0);
    // The action's archive ends with group 7, so the acknowledgement fails when it tries to enter
    // group 8.
    expectFailure([&] { readArchive(actionBytes, [&](Q7Archive& a) { ack.unarchive(a); }); }, Q7Archive::PathNotFound,
                  u"Q7Archive::pathInto");

    // A level stored unsigned is another type; absent items keep their members.
    const Bytes wrong = archiveBytes([](Q7Archive& a) {
        a.createGroup(5);
        a.createGroup(6);
        a.createGroup(7);
        a.createGroup(8);
        a.pathInto(8);
        a.write<uint32_t>(5, 3100);
        a.pathOut();
    });
    AuditLogServiceActionAck back(0);
    // These values are set beforehand to show what reading changes. Item 4 is absent, so level 1
    // stays 4, and the failure comes from item 5, which is stored unsigned.
    back.setEvent(4, 5);
    expectFailure([&] { readArchive(wrong, [&](Q7Archive& a) { back.unarchive(a); }); }, Q7Archive::WrongType,
                  u"Q7Archive::findItem()");
    EXPECT_EQ(back.level1(), 4);
}

class AuditLogActionTexts : public AuditLogTextTest {};

// The rows follow the lookup in order: the table for the level pair, then the catalogue's protocol
// number, then the legacy code. A pair that none of them names reads Unknown.
TEST_F(AuditLogActionTexts, EventTextsThroughTheTablesAndTheCatalogue) {
    const int32_t device = static_cast<int32_t>(Event::L1_DEVICE);
    const int32_t system = static_cast<int32_t>(Event::L1_SYSTEM);
    struct Case {
        int32_t level1;
        int32_t level2;
        const char16_t* event;
    };
    const Case cases[] = {
        {device, 0, u"Unknown"},
        {12345, 0, u"Unknown"},
        {device, 3100, u"Motion Detection"},                 // the first table
        {device, 3549, u"Crowd Detection"},                  // a row sharing another's text
        {device, 3102, u"Object Detection"},                 // the catalogue's protocol number 18
        {system, 2000, u"Service Addition"},                 // no system rows: protocol number 1001
        {0x10000, 1002, u"Scheduled Time"},
        {0x40000, 4005, u"Check Recorded Data"},
        {0x40000, 1002, u"Unknown"},
        {device, 9000, u"VELMOR Start"},
        {system, 9001, u"VELMOR Stop"},                      // only the legacy code names it
        {device, 11000, u"BOSCH Alarm Panel"},
        {device, 7777, u"Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level2);
        AuditLogServiceActionAck record(305101);
        record.setEvent(c.level1, c.level2);
        // No event source is set, so nothing stands before the dash: device 3100 gives "-Motion
        // Detection".
        EXPECT_EQ(record.targetText(), Q7String(u"-").append(c.event));
    }
    // The legacy path on its own: a level-2 type that neither table names.
    EXPECT_EQ(eventTextId(Event::L1_SYSTEM, 9001), -1);
    EXPECT_EQ(Event::protocolEventFromType(Event::L1_SYSTEM, 9001), -1);
    // The other two lookups return -1 for 9001, so the "VELMOR Stop" row above depends on this
    // legacy code.
    EXPECT_EQ(Event::q7EventFromType(Event::L1_SYSTEM, 9001), 1260000001);
    EXPECT_EQ(Event::protocolEventFromType(Event::L1_DEVICE, 3102), 18);

    // From here on guids have names made from their second argument, so 0x5c reads n5c.
    nameGuidsByNumber();
    AuditLogServiceActionAck record(305101);
    record.setEventSource(guid(2, 0x5c));
    record.setEvent(device, 3101);
    EXPECT_EQ(record.targetText(), Q7String(u"n5c-Motion Detection Off"));
    // Switching the language changes the event part of the text but leaves the guid's name alone.
    useGerman();
    record.setEvent(device, 3100);
    EXPECT_EQ(record.targetText(), Q7String(u"n5c-Bewegungserkennung"));
    record.setEvent(device, 0);
    EXPECT_EQ(record.targetText(), Q7String(u"n5c-Unbekannt"));
}

TEST_F(AuditLogActionTexts, TablesHoldTheirRowsAndKnownIds) {
    struct Case {
        int32_t number;
        int32_t id;
    };
    // The last four rows are numbers without a text, including a negative one, and -1 is the
    // answer for them.
    const Case protocol[] = {{0, 541}, {3, 249}, {4, 461}, {37, 492}, {1001, 2866}, {1011, 2869}, {1016, 2874},
                             {31, -1}, {74, -1}, {180, -1}, {-1, -1}};
    for (const Case& c : protocol) EXPECT_EQ(protocolEventTextId(c.number), c.id) << c.number;
    int32_t protocolRows = 0;
    // Samples cannot notice an added or lost row, so the sweep counts them. It starts below zero
    // and runs past the highest number sampled above.
    for (int32_t n = -5; n < 2000; ++n) {
        const int32_t id = protocolEventTextId(n);
        if (id < 0) continue;
        ++protocolRows;
        // Negative ids were skipped above, so the cast cannot turn -1 into a huge number. The
        // bound keeps the id inside the string table.
        EXPECT_LT(static_cast<uint32_t>(id), stringTableTextCount);
    }
    EXPECT_EQ(protocolRows, 168);

    int32_t deviceRows = 0;
    for (int32_t level2 = 0; level2 < 12000; ++level2) {
        const int32_t id = eventTextId(Event::L1_DEVICE, level2);
        if (id < 0) continue;
        ++deviceRows;
        EXPECT_LT(static_cast<uint32_t>(id), stringTableTextCount);
        // A level 2 number with a device row has no system row, which shows that level 1 is part
        // of the key.
        EXPECT_EQ(eventTextId(Event::L1_SYSTEM, level2), -1);
    }
    EXPECT_EQ(deviceRows, 125);
    EXPECT_EQ(eventTextId(Event::L1_DEVICE, 2506), 4049);
    EXPECT_EQ(eventTextId(Event::L1_DEVICE, 10021), 6793);
    // This gap is what sends 3102 on to the catalogue in the test above.
    EXPECT_EQ(eventTextId(Event::L1_DEVICE, 3102), -1);
    EXPECT_EQ(eventTextId(0x10000, 1002), 3669);
    EXPECT_EQ(eventTextId(0x10000, 1003), -1);
}

TEST_F(AuditLogActionTexts, CategoryTypeNameAndDetail) {
    struct Case {
        uint32_t code;
        const char16_t* type;
    };
    // The category comes with the class, but the type depends on the code: 305101 to 305104 have a
    // text, while the neighbours 305100 and 305105 give an empty one.
    const Case cases[] = {
        {305101, u"Confirmation Request"}, {305102, u"Confirmation Completed"}, {305103, u"Forwarding Request"},
        {305104, u"Forwarding Confirmed"}, {305100, u""},                        {305105, u""},
    };
    for (const Case& c : cases) {
        AuditLogServiceActionAck record(c.code);
        EXPECT_EQ(record.categoryText(), Q7String(u"Acknowledge")) << c.code;
        EXPECT_EQ(record.typeText(), Q7String(c.type)) << c.code;
    }

    AuditLogServiceActionAck record(305103);
    record.setUserName(u"admin");
    record.setNote(u"the note");
    record.setDetail(u"the detail");
    // Both a note and a detail are set, and the note is the one shown.
    EXPECT_EQ(record.detailText(), Q7String(u"the note"));
    EXPECT_TRUE(record.nameText().isEmpty());  // the user's name plays no part

    nameGuidsByNumber();
    struct NameCase {
        MORVGUID from;
        MORVGUID to;
        const char16_t* name;
    };
    // A null side is left out together with the arrow, so the arrow appears when both sides have
    // names.
    const NameCase names[] = {
        {MORVGUID::nullGuid(), guid(1, 0xb), u"nb"},
        {MORVGUID::nullGuid(), MORVGUID::nullGuid(), u""},
        {guid(1, 0xa), MORVGUID::nullGuid(), u"na"},
        {guid(1, 0xa), guid(1, 0xb), u"na=>nb"},
    };
    for (const NameCase& c : names) {
        // One record serves all rows, so both sides are set again each time, null ones included.
        record.setFrom(c.from);
        record.setTo(c.to);
        EXPECT_EQ(record.nameText(), Q7String(c.name));
    }
    useGerman();
    // The record was made before the switch, so texts are looked up when asked for and not kept.
    EXPECT_EQ(record.categoryText(), Q7String(u"Quittieren"));
    EXPECT_EQ(AuditLogServiceActionAck(305101).typeText(), Q7String(u"Bestätigungsanforderung"));
}

}  // namespace
