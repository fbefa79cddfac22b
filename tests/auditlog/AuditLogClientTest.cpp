/*
 * Checks client records, the static text helpers of AuditLogClient, and the factories that turn a
 * path into a record of the right class. In the factory tests a record goes out as archive bytes
 * or a stream and comes back through AuditLog alone, so the stored path has to select the class.
 * Results are then compared by dynamic type and by displayed text. The name resolver is a
 * singleton, so the text tests set it to a known state before they rely on it.
 */
#include <gtest/gtest.h>

#include "AuditLogTestSupport.h"
#include "auditlog/AuditLogAccessRight.h"
#include "auditlog/AuditLogAction.h"
#include "auditlog/AuditLogClient.h"
#include "auditlog/AuditLogGeneral.h"
#include "ui/DateFormatPresets.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// The event action stores nothing of its own beyond the base items, yet its archive still gets a
// group for each of its three levels.
TEST(AuditLogClientForms, EventActionHasThreeEmptyGroups) {
    AuditLogClientEventAction record(202100);
    record.setTime(recordTestTime());
    EXPECT_EQ(record.path(), (std::vector<uint32_t>{200000, 202000, 202100}));
    EXPECT_EQ(record.leafCode(), 202100u);
    const Bytes expected = archiveBytes([](Q7Archive& a) {
        writeBaseItems(a, {200000, 202000, 202100}, 202100);
        // The empty groups must stay, because client classes enter them when reading and fail if
        // one is missing.
        a.createGroup(6);
        a.createGroup(7);
        a.createGroup(8);
    });
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { record.archive(a); }), expected);
    // The levels add nothing to the stream.
    EXPECT_EQ(streamOf([&](Q7Stream& s) { record.write(s); }),
              streamOf([](Q7Stream& s) { writeBaseStream(s, {200000, 202000, 202100}, 202100); }));
    expectRoundTrips<AuditLogClientEventAction>(record, [](const auto& a, const auto& b) {
        EXPECT_EQ(a.path(), b.path());
        EXPECT_EQ(a.leafCode(), b.leafCode());
        EXPECT_EQ(a.recordTime().toString(), b.recordTime().toString());
    });
    expectTruncatedStreamsRefused(record, [] { return std::make_unique<AuditLogClientEventAction>(0); });
}

// Layout follows the class and not the code: a plain AuditLog with an event's code 202001 writes
// no client groups, so an event cannot be read from it.
TEST(AuditLogClientForms, AClientRecordNeedsItsGroups) {
    AuditLog plain(202001);
    const Bytes bytes = archiveBytes([&](Q7Archive& a) { plain.archive(a); });
    AuditLogClientEvent event(0);
    expectFailure([&] { readArchive(bytes, [&](Q7Archive& a) { event.unarchive(a); }); }, Q7Archive::PathNotFound,
                  u"Q7Archive::pathInto");
    // The same one level further down. The client group exists now, but the group of the event
    // level does not.
    AuditLogClient client(200001);
    AuditLogClientEvent fromClient(0);
    const Bytes clientBytes = archiveBytes([&](Q7Archive& a) { client.archive(a); });
    expectFailure([&] { readArchive(clientBytes, [&](Q7Archive& a) { fromClient.unarchive(a); }); },
                  Q7Archive::PathNotFound, u"Q7Archive::pathInto");
}

class AuditLogClientTexts : public AuditLogTextTest {};

TEST_F(AuditLogClientTexts, DetailOfEventAndEventAction) {
    AuditLogClientEvent event(202001);
    event.setDetail(u"opened");
    EXPECT_EQ(event.detailText(), Q7String(u"opened"));
    EXPECT_EQ(event.categoryText(), Q7String(u"Event"));
    AuditLogClient client(200001);
    client.setDetail(u"c");
    EXPECT_EQ(client.detailText(), Q7String(u"c"));
    AuditLogClientEventAction action(202101);
    // The event action accepts a detail but does not show it, unlike the two classes above.
    action.setDetail(u"opened");
    EXPECT_TRUE(action.detailText().isEmpty());
    EXPECT_TRUE(action.targetText().isEmpty());
    EXPECT_EQ(action.typeText(), Q7String(u"Event Action"));
    EXPECT_EQ(action.targetGuid(), MORVGUID::nullGuid());
    EXPECT_FALSE(action.isRepeatable());
    useGerman();
    EXPECT_EQ(action.categoryText(), german(4147));
    EXPECT_EQ(action.typeText(), german(4148));
}

// A side takes its name from the resolver, or else from its fallback. Two different names give
// "primary (secondary)", and a single or repeated name is shown once. With no name at all, a guid
// that is not null gives the dashes and two null guids give an empty text.
TEST_F(AuditLogClientTexts, TwoNameSummary) {
    const MORVGUID none = MORVGUID::nullGuid();
    const MORVGUID a = guid(1, 0xa);
    const MORVGUID b = guid(1, 0xb);
    struct Case {
        bool resolver;
        MORVGUID primary;
        const char16_t* primaryFallback;
        MORVGUID secondary;
        const char16_t* secondaryFallback;
        const char16_t* summary;
    };
    const Case cases[] = {
        {true, none, u"", b, u"", u"nb"},                  // only the secondary has a name
        {true, a, u"", b, u"", u"na (nb)"},
        {true, a, u"", a, u"", u"na"},                     // equal names once
        {true, none, u"", none, u"", u""},
        {false, none, u"", none, u"", u""},
        {false, a, u"", none, u"", u"- - - - - - - -"},    // named, but not by this machine
        {false, none, u"", b, u"", u"- - - - - - - -"},
        {false, a, u"cam", b, u"site", u"cam (site)"},
        {false, a, u"cam", b, u"cam", u"cam"},
        {false, none, u"", b, u"site", u"site"},
        {true, none, u"cam", b, u"site", u"cam (nb)"},
    };
    for (const Case& c : cases) {
        // Both branches set the resolver, since it is shared and would otherwise keep its state
        // from the previous row.
        if (c.resolver) nameGuidsByNumber();
        else AuditLogNameResolver::instance().primary = nullptr;
        EXPECT_EQ(AuditLogClient::twoNameSummary(c.primary, c.primaryFallback, c.secondary, c.secondaryFallback),
                  Q7String(c.summary))
            << Q7String(c.summary).toStdString();
    }
}

TEST_F(AuditLogClientTexts, DateTimeAndDetailLines) {
    // Starts from a valid time, so that setInvalid alone accounts for the empty text.
    Q7Time invalid = recordTestTime();
    invalid.setInvalid();
    EXPECT_TRUE(AuditLogClient::dateTimeText(invalid).isEmpty());
    // The expected text is built from the same presets instead of fixed digits, so it follows
    // whatever format they hold.
    const DateFormatPresets& presets = DateFormatPresets::instance();
    const Q7String date = presets.date.formatTime(recordTestTime());
    const Q7String time = presets.time.formatTime(recordTestTime());
    // With an empty date or time the comparison below would prove little, so the test stops here.
    ASSERT_FALSE(date.isEmpty());
    ASSERT_FALSE(time.isEmpty());
    EXPECT_EQ(AuditLogClient::dateTimeText(recordTestTime()), Q7String(date).append(u" ").append(time));

    Q7String detail(u"first");
    AuditLogClient::appendDetailLine(detail, u"second");
    EXPECT_EQ(detail, Q7String(u"first\n    second"));
    Q7String labelled;
    // The line break comes first even when the text was empty, so the result begins with a
    // newline. Text id 523 supplies the label "Unknown".
    AuditLogClient::appendLabelledLine(labelled, 523, u"x");
    EXPECT_EQ(labelled, Q7String(u"\n    Unknown : x"));
}

// ---- The factories reach every class built here ----

TEST(AuditLogFamilyFactories, PathsBuildTheirClasses) {
    // The first path is the one requested, and builtPath is the one the finished record reports.
    struct Case {
        std::vector<uint32_t> path;
        const std::type_info* type;
        std::vector<uint32_t> builtPath;
    };
    // An unknown last number falls back to the parent class, and the record then reports the
    // shorter path: {200000, 202000, 299999} builds an AuditLogClientEvent with {200000, 202000}.
    const Case cases[] = {
        {{100000, 101000, 101100}, &typeid(AuditLogGeneralSessionLogin), {100000, 101000, 101100}},
        {{100000, 101000, 199999}, &typeid(AuditLogGeneralSession), {100000, 101000}},
        {{100000}, &typeid(AuditLogGeneral), {100000}},
        {{200000, 202000, 202100}, &typeid(AuditLogClientEventAction), {200000, 202000, 202100}},
        {{200000, 202000, 299999}, &typeid(AuditLogClientEvent), {200000, 202000}},
        {{200000}, &typeid(AuditLogClient), {200000}},
        {{300000, 302000, 302100}, &typeid(AuditLogServiceAccessRightDevice), {300000, 302000, 302100}},
        {{300000, 302000, 302200}, &typeid(AuditLogServiceAccessRightAuth), {300000, 302000, 302200}},
        {{300000, 302000, 302300}, &typeid(AuditLogServiceAccessRightAddress), {300000, 302000, 302300}},
        {{300000, 302000}, &typeid(AuditLogServiceAccessRight), {300000, 302000}},
        {{300000, 305000, 305100}, &typeid(AuditLogServiceActionAck), {300000, 305000, 305100}},
        {{300000, 305000, 399999}, &typeid(AuditLogServiceAction), {300000, 305000}},
    };
    for (const Case& c : cases) {
        const uint32_t family = c.path.front();
        // The first number of the path picks the factory, as each one serves a single family.
        const auto record = family == 100000   ? AuditLog::alGenernal(c.path)
                            : family == 200000 ? AuditLog::alClient(c.path)
                                               : AuditLog::alService(c.path);
        ASSERT_TRUE(record) << c.path.back();
        // Applied to the dereferenced pointer, typeid gives the class actually built and not the
        // declared base.
        EXPECT_EQ(typeid(*record), *c.type) << c.path.back();
        EXPECT_EQ(record->path(), c.builtPath);
        // No leaf code is passed in, so the record takes the last number of its own path.
        EXPECT_EQ(record->leafCode(), c.builtPath.back());
    }
    // A path of another family yields an empty pointer, not a general record.
    EXPECT_FALSE(AuditLog::alGenernal({200000, 202000}));
    EXPECT_FALSE(AuditLog::alClient({100000, 101000}));
}

TEST(AuditLogFamilyFactories, HooksRebuildStoredRecords) {
    AuditLogGeneralSessionLogin login(101102);
    login.setUserName(u"admin");
    login.setLoginFailure(12);
    AuditLogServiceAccessRightAddress address(302301);
    address.setRanges({true}, {u"a"}, {u"b"});
    AuditLogServiceActionAck ack(305102);
    ack.setEvent(static_cast<int32_t>(0x30000), 3100);
    AuditLogClientEventAction action(202100);
    // Base pointers make the loop depend on virtual calls, just as code that handles mixed records
    // does.
    const AuditLog* stored[] = {&login, &address, &ack, &action};
    for (const AuditLog* record : stored) {
        SCOPED_TRACE(record->leafCode());
        const Bytes bytes = archiveBytes([&](Q7Archive& a) { a.writeObject(3, *record); });
        readArchive(bytes, [&](Q7Archive& a) {
            const auto back = AuditLog::readShared(a, 3);
            ASSERT_TRUE(back);
            EXPECT_EQ(typeid(*back), typeid(*record));
            // A failed read leaves its mark in the comment, so an empty one means the record was
            // read whole.
            EXPECT_TRUE(back->recordComment().isEmpty());
            EXPECT_EQ(back->detailText(), record->detailText());
            EXPECT_EQ(back->targetText(), record->targetText());
        });
        Q7MemoryStream stream;
        initGrowable(stream);
        record->write(stream);
        // The reader must stop exactly where the writer did, or whatever follows in the stream
        // would be misread.
        const uint32_t end = stream.position();
        stream.seek(0);
        const auto back = AuditLog::readSharedFromStream(stream);
        ASSERT_TRUE(back);
        EXPECT_EQ(typeid(*back), typeid(*record));
        EXPECT_EQ(stream.position(), end);
        EXPECT_EQ(back->detailText(), record->detailText());
    }
}

// A record that breaks off is not dropped. The class is still chosen by the path, the values read
// before the gap are kept, and the comment names the path at which reading failed.
TEST(AuditLogFamilyFactories, ALoginWithoutItsGroupComesBackMarked) {
    // The stored login ends after its session group.
    const Bytes bytes = archiveBytes([&](Q7Archive& a) {
        a.createGroup(3);
        a.pathInto(3);
        const uint32_t path[] = {100000, 101000, 101100};
        a.writeArray(1, path, 3);
        // The leaf code 101101 differs from the last path number 101100, and the comment expected
        // below is built from the path.
        a.write<uint32_t>(2, 101101);
        a.createGroup(5);
        a.createGroup(6);
        a.createGroup(7);
        // Group 7 is the last one written, so the login finds its session text but no group of its
        // own.
        a.pathInto(7);
        a.writeObject(1, Q7String(u"s"));
        a.pathOut();
        a.pathOut();
    });
    readArchive(bytes, [&](Q7Archive& a) {
        const auto back = AuditLog::readShared(a, 3);
        ASSERT_TRUE(back);
        EXPECT_EQ(typeid(*back), typeid(AuditLogGeneralSessionLogin));
        EXPECT_EQ(back->recordComment(), Q7String(u"read:failed.lines=100000/101000/101100"));
        // The cast to a reference throws if the class is wrong. The session text was read before
        // the failure and survives it.
        EXPECT_EQ(dynamic_cast<const AuditLogGeneralSession&>(*back).recordSessionText(), Q7String(u"s"));
    });
}

}  // namespace
