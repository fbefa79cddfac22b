// Recording, service and video-analytics records of the service family.
#include <gtest/gtest.h>

#include "AuditLogTestSupport.h"
#include "auditlog/AuditLogRecording.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// Checks three records against hand-built archives and streams, then reads them back. The paths
// are spelled out in the table here, so a changed class code fails the test as well.
TEST(AuditLogRecordingForms, ArchiveAndStreamByteForByte) {
    AuditLogServiceRecordingInstant instant(303101);
    instant.setTime(recordTestTime());
    instant.setRecording(guid(4, 0x1), guid(5, 0x2), u"rec");
    AuditLogServiceServiceRegister service(304101);
    service.setTime(recordTestTime());
    // 0x0c00 is 12 << 8, the level that the text tests treat as a backup service, in keeping with
    // the name given here.
    service.setService(guid(0x0c00, 0x3), u"Backup A");
    AuditLogServiceVideoAnalyticsEngine engine(307102);
    engine.setTime(recordTestTime());
    engine.setAnalyticsGuid(guid(6, 0x4));
    engine.setEngines(u"v1", u"v2 \u00e9");
    // The two group functions write only the contents of groups 7 and 8, and the loop creates and
    // enters the groups. The stream function writes everything that follows the base part.
    struct Case {
        const AuditLog* record;
        std::vector<uint32_t> path;
        std::function<void(Q7Archive&)> group7;
        std::function<void(Q7Archive&)> group8;
        std::function<void(Q7Stream&)> stream;
    };
    const Case cases[] = {
        {&instant, {300000, 303000, 303100},
         [](Q7Archive& a) {
             a.writeObject(1, guid(4, 0x1));
             a.writeObject(2, guid(5, 0x2));
             a.writeObject(3, Q7String(u"rec"));
         },
         [](Q7Archive&) {},
         [](Q7Stream& s) {
             guid(4, 0x1).write(s);
             guid(5, 0x2).write(s);
             Q7String(u"rec").write(s);
         }},
        {&service, {300000, 304000, 304100},
         [](Q7Archive& a) {
             a.writeObject(1, guid(0x0c00, 0x3));
             a.writeObject(2, Q7String(u"Backup A"));
         },
         [](Q7Archive&) {},
         [](Q7Stream& s) {
             guid(0x0c00, 0x3).write(s);
             Q7String(u"Backup A").write(s);
         }},
        {&engine, {300000, 307000, 307100}, [](Q7Archive& a) { a.writeObject(1, guid(6, 0x4)); },
         [](Q7Archive& a) {
             // The engine record is the only one of the three with items in group 8: the analytics
             // GUID belongs to group 7 and the two engine names come here.
             a.writeObject(1, Q7String(u"v1"));
             a.writeObject(2, Q7String(u"v2 \u00e9"));
         },
         [](Q7Stream& s) {
             guid(6, 0x4).write(s);
             Q7String(u"v1").write(s);
             Q7String(u"v2 \u00e9").write(s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.back());
        EXPECT_EQ(c.record->path(), c.path);
        const Bytes expected = archiveBytes([&](Q7Archive& a) {
            writeBaseItems(a, c.path, c.record->leafCode());
            a.createGroup(6);
            a.createGroup(7);
            a.pathInto(7);
            c.group7(a);
            a.pathOut();
            // Group 8 is written even when a record puts nothing in it. Reading enters the group
            // and fails if it does not exist, as the status record in the next test shows.
            a.createGroup(8);
            a.pathInto(8);
            c.group8(a);
            a.pathOut();
        });
        EXPECT_EQ(archiveBytes([&](Q7Archive& a) { c.record->archive(a); }), expected);
        // The stream has no trace of the groups, empty or not; the fields simply follow one
        // another after the base part.
        EXPECT_EQ(streamOf([&](Q7Stream& s) { c.record->write(s); }), streamOf([&](Q7Stream& s) {
                      writeBaseStream(s, c.path, c.record->leafCode());
                      c.stream(s);
                  }));
    }
    expectRoundTrips<AuditLogServiceRecordingInstant>(instant, [](const auto& back, const auto&) {
        // Checks the second GUID, which differs from the first, so a reader that mixed up the two
        // would be noticed.
        EXPECT_EQ(back.recording2(), guid(5, 0x2));
        EXPECT_EQ(back.recordRecordingText(), Q7String(u"rec"));
    });
    expectRoundTrips<AuditLogServiceServiceRegister>(service, [](const auto& back, const auto&) {
        EXPECT_EQ(back.service(), guid(0x0c00, 0x3));
        EXPECT_EQ(back.recordServiceName(), Q7String(u"Backup A"));
    });
    expectRoundTrips<AuditLogServiceVideoAnalyticsEngine>(engine, [](const auto& back, const auto&) {
        EXPECT_EQ(back.analytics(), guid(6, 0x4));
        EXPECT_EQ(back.recordNewEngine(), Q7String(u"v2 \u00e9"));
    });
    expectTruncatedStreamsRefused(engine, [] { return std::make_unique<AuditLogServiceVideoAnalyticsEngine>(0); });
}

TEST(AuditLogRecordingForms, MissingGroupsFailAndAbsentItemsKeepTheirValues) {
    // A service-level record lacks group 8 of the status record.
    AuditLogServiceService plain(304000);
    plain.setService(guid(1, 1), u"kept?");
    const Bytes bytes = archiveBytes([&](Q7Archive& a) { plain.archive(a); });
    AuditLogServiceServiceStatus status(0);
    expectFailure([&] { readArchive(bytes, [&](Q7Archive& a) { status.unarchive(a); }); }, Q7Archive::PathNotFound,
                  u"Q7Archive::pathInto");
    // Group 7 without items leaves the members as they were.
    const Bytes empty = archiveBytes([](Q7Archive& a) {
        // All three groups exist but hold nothing. Creating group 8 is necessary, because without
        // it the read would fail as in the first half of this test.
        writeBaseItems(a, {300000, 307000, 307100}, 307101);
        a.createGroup(6);
        a.createGroup(7);
        a.createGroup(8);
    });
    AuditLogServiceVideoAnalyticsEngine engine(0);
    // These values are set first to show that missing items do not reset them. Only the code,
    // which belongs to the base items, is replaced: 0 becomes 307101.
    engine.setAnalyticsGuid(guid(9, 9));
    engine.setEngines(u"a", u"b");
    readArchive(empty, [&](Q7Archive& a) { engine.unarchive(a); });
    EXPECT_EQ(engine.analytics(), guid(9, 9));
    EXPECT_EQ(engine.recordOldEngine(), Q7String(u"a"));
    EXPECT_EQ(engine.leafCode(), 307101u);
}

class AuditLogRecordingTexts : public AuditLogTextTest {};

TEST_F(AuditLogRecordingTexts, RecordingTargetsAndDetails) {
    AuditLogServiceRecordingInstant instant(303101);
    EXPECT_EQ(instant.targetText(), Q7String(u"()-()"));  // the bare punctuation
    EXPECT_EQ(instant.detailText(), Q7String(u"Instant Recording Started"));
    EXPECT_EQ(instant.typeText(), Q7String(u"Instant Recording"));
    EXPECT_EQ(instant.categoryText(), Q7String(u"Recording"));
    // From here on a GUID is named "n" plus its number in hex, so guid(1, 0xa) reads "na". The
    // checks above need to run before this call, while the GUIDs still have no names.
    nameGuidsByNumber();
    instant.setRecording(guid(1, 0xa), guid(1, 0xb), u"t");
    EXPECT_EQ(instant.targetText(), Q7String(u"na(nb)-(t)"));
    AuditLogServiceRecording recording(303102);
    // The comment must not show up in this class's text. Only schedule records append it, as " -
    // weekend" below.
    recording.setComment(u"no tail here");
    EXPECT_EQ(recording.detailText(), Q7String(u"Instant Recording Stopped"));
    EXPECT_TRUE(AuditLogServiceRecording(303103).detailText().isEmpty());

    AuditLogServiceRecordingSchedule schedule(303202);
    schedule.setRecording(guid(1, 0xa), guid(1, 0xb), u"t");
    schedule.setComment(u"weekend");
    // A schedule shows no target even though its recording GUIDs and text are set and can be
    // named.
    EXPECT_TRUE(schedule.targetText().isEmpty());
    EXPECT_EQ(schedule.detailText(), Q7String(u"Delete Schedule - weekend"));
    EXPECT_EQ(AuditLogServiceRecordingSchedule(303201).detailText(), Q7String(u"Recording Schedule"));
    // For a code without a title the comment is not shown on its own either, so the whole text is
    // empty.
    AuditLogServiceRecordingSchedule other(303299);
    other.setComment(u"weekend");
    EXPECT_TRUE(other.detailText().isEmpty());
    useGerman();
    EXPECT_EQ(schedule.detailText(), german(3886).append(u" - weekend"));
}

TEST_F(AuditLogRecordingTexts, ServiceRegisterByKindOfService) {
    struct Case {
        uint32_t code;
        uint32_t kind;
        const char16_t* text;
    };
    // Kinds 11 to 14 have their own texts for both codes, and the others (0, 15 and 255 here)
    // share a general one. 304103 gives nothing even for the known kind 11, so the code is
    // decisive before the kind is.
    const Case cases[] = {
        {304101, 11, u"Recording Service Registered"}, {304101, 12, u"Backup Service Registered"},
        {304101, 13, u"Streaming Service Registered"}, {304101, 14, u"Monitoring Service Registered"},
        {304101, 0, u"Service Registered"},            {304101, 15, u"Service Registered"},
        {304102, 11, u"Recording Service Unregistered"}, {304102, 12, u"Backup Service Unregistered"},
        {304102, 13, u"Streaming Service Unregistered"}, {304102, 14, u"Monitoring Service Unregistered"},
        {304102, 255, u"Service Unregistered"},          {304103, 11, u""},
    };
    for (const Case& c : cases) {
        AuditLogServiceServiceRegister record(c.code);
        // Only bits 8 to 15 of the level tell the kind.
        record.setService(guid(0xff0000ffu | (c.kind << 8), 1), u"");
        EXPECT_EQ(record.detailText(), Q7String(c.text)) << c.code << " " << c.kind;
    }
    // The kinds without texts of their own read the same in every language.
    useGerman();
    AuditLogServiceServiceRegister unknown(304101);
    EXPECT_EQ(unknown.detailText(), Q7String(u"Service Registered"));
    AuditLogServiceServiceRegister backup(304101);
    backup.setService(guid(12 << 8, 1), u"");
    EXPECT_EQ(backup.detailText(), german(1504));
}

TEST_F(AuditLogRecordingTexts, ServiceStatusAndTargets) {
    AuditLogServiceServiceStatus status(304201);
    status.setService(guid(1, 0xc), u"Main");
    EXPECT_EQ(status.detailText(), Q7String(u"ONLINE"));
    EXPECT_EQ(AuditLogServiceServiceStatus(304202).detailText(), Q7String(u"OFFLINE"));
    EXPECT_TRUE(AuditLogServiceServiceStatus(304203).detailText().isEmpty());
    EXPECT_EQ(status.typeText(), Q7String(u"Status"));
    EXPECT_EQ(status.targetText(), Q7String(u"(Main)"));  // after an empty GUID name
    nameGuidsByNumber();
    EXPECT_EQ(status.targetText(), Q7String(u"nc(Main)"));
    // The product type is global state that the text depends on: a client shows only the GUID's
    // name and drops the service name in parentheses.
    productIdentity.productType = productTypeClient;
    EXPECT_EQ(status.targetText(), Q7String(u"nc"));
    // Restored before the next check, which expects "nc" too. Otherwise that result would come
    // from the product type and not from the empty service name, which must leave no "()" behind.
    productIdentity = savedIdentity;
    status.setService(guid(1, 0xc), u"");
    EXPECT_EQ(status.targetText(), Q7String(u"nc"));
    AuditLogServiceService plain(304001);
    // The plain service class shows the detail it was given, while its status and register
    // subclasses derive their text from the code.
    plain.setDetail(u"base detail");
    EXPECT_EQ(plain.detailText(), Q7String(u"base detail"));
}

TEST_F(AuditLogRecordingTexts, VideoAnalyticsEngine) {
    AuditLogServiceVideoAnalyticsEngine engine(307101);
    // The brackets stay when no engine names are set, so the sentence keeps its shape.
    EXPECT_EQ(engine.detailText(), Q7String(u"Engine has been changed. [] -> []"));
    engine.setEngines(u"old", u"new");
    EXPECT_EQ(AuditLogServiceVideoAnalyticsEngine(307102).detailText(), Q7String(u"Engine has been updated. [] -> []"));
    EXPECT_EQ(engine.detailText(), Q7String(u"Engine has been changed. [old] -> [new]"));
    EXPECT_TRUE(AuditLogServiceVideoAnalyticsEngine(307103).detailText().isEmpty());
    EXPECT_EQ(engine.categoryText(), Q7String(u"Video Analytics Service"));
    EXPECT_EQ(engine.typeText(), Q7String(u"Video Analytics Engine"));
    nameGuidsByNumber();
    engine.setAnalyticsGuid(guid(1, 0xd));
    EXPECT_EQ(engine.targetText(), Q7String(u"nd"));
    AuditLogServiceVideoAnalytics analytics(307001);
    analytics.setDetail(u"d");
    EXPECT_EQ(analytics.detailText(), Q7String(u"d"));
    useGerman();
    // Only the sentence is translated. The engine names and the arrow between them are the same in
    // every language.
    EXPECT_EQ(engine.detailText(), german(5939).append(u" [old] -> [new]"));
}

}  // namespace
