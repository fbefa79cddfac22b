/*
 * Checks the records of the general family: a general entry, a session entry and a login entry,
 * each adding its data to that of its base. The form tests build the expected archive and stream
 * by hand, item by item, and compare them with what the record writes, then read records back and
 * feed in damaged archives. The text tests set codes, reasons and counters and compare the wording
 * in English and German. One failed login, filled at all levels, is shared by the byte comparisons
 * and the German test.
 */
#include <gtest/gtest.h>

#include "AuditLogTestSupport.h"
#include "auditlog/AuditLogGeneral.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// The root, session and login codes in the order in which a login record stores them.
const std::vector<uint32_t> loginPath{100000, 101000, 101100};

// Fills the general, session and login levels with different values, so an item written at the
// wrong level or in the wrong order changes the bytes. The count of 7 is also above the limit of 5
// at which the detail text changes.
AuditLogGeneralSessionLogin failedLogin() {
    AuditLogGeneralSessionLogin record(101102);
    record.setTime(recordTestTime());
    record.setGeneralDetail(u"g");
    record.setSessionText(u"desk 3");
    record.setUserName(u"admin");
    record.setDisconnectReason(4);
    record.setLoginFailure(12);
    record.setFailureCount(7);
    return record;
}

// The failed login, laid out item by item.
Bytes failedLoginBytes() {
    // Spells out the expected layout with plain archive calls instead of the record's own code. A
    // change to the stored format therefore has to be repeated here on purpose.
    return archiveBytes([](Q7Archive& a) {
        // The user name goes in with the base items and again in group 8 below, so the login
        // stores it twice.
        writeBaseItems(a, loginPath, 101102, u"admin");
        // Group 6 belongs to the general level, 7 to the session and 8 to the login. Each group is
        // left before the next is created, which makes them neighbours and not nested.
        a.createGroup(6);
        a.pathInto(6);
        a.writeObject(1, Q7String(u"g"));
        a.pathOut();
        a.createGroup(7);
        a.pathInto(7);
        a.writeObject(1, Q7String(u"desk 3"));
        a.pathOut();
        a.createGroup(8);
        a.pathInto(8);
        a.writeObject(1, Q7String(u"admin"));
        // The three counters are stored as uint32_t. The exact type matters, because reading
        // refuses a number of another type or width.
        a.write<uint32_t>(2, 4);
        a.write<uint32_t>(3, 12);
        a.write<uint32_t>(4, 7);
        a.pathOut();
    });
}

TEST(AuditLogGeneralForms, LoginArchiveByteForByteAndBack) {
    const AuditLogGeneralSessionLogin record = failedLogin();
    EXPECT_EQ(record.path(), loginPath);
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { record.archive(a); }), failedLoginBytes());
    // Besides the general comparison, names two members of the login level, so a loss there is
    // reported by its value.
    expectRoundTrips<AuditLogGeneralSessionLogin>(record, [](const auto& back, const auto&) {
        EXPECT_EQ(back.recordUserName(), Q7String(u"admin"));
        EXPECT_EQ(back.recordFailureCount(), 7u);
    });
}

// The stream form holds the same data without keys or groups, so the order alone gives a value its
// meaning: base, general, session, login.
TEST(AuditLogGeneralForms, LoginStreamByteForByte) {
    const AuditLogGeneralSessionLogin record = failedLogin();
    const Bytes expected = streamOf([](Q7Stream& s) {
        writeBaseStream(s, loginPath, 101102, u"admin");
        Q7String(u"g").write(s);
        Q7String(u"desk 3").write(s);
        // This is the login level's own copy of the user name, after the one already written with
        // the base.
        Q7String(u"admin").write(s);
        s.writeInt32(4);
        s.writeInt32(12);
        s.writeInt32(7);
    });
    EXPECT_EQ(streamOf([&](Q7Stream& s) { record.write(s); }), expected);
    // Supplies empty logins with code 0 as targets for the shortened streams.
    expectTruncatedStreamsRefused(record, [] { return std::make_unique<AuditLogGeneralSessionLogin>(0); });
}

TEST(AuditLogGeneralForms, EveryLevelWritesItsGroup) {
    AuditLogGeneral general(100001);
    general.setGeneralDetail(u"d");
    EXPECT_EQ(general.path(), (std::vector<uint32_t>{100000}));
    const Bytes bytes = archiveBytes([](Q7Archive& a) {
        const uint32_t path[] = {100000};
        a.writeArray(1, path, 1);
        a.write<uint32_t>(2, 100001);
        // This record had only its general detail set, so 256 and -1 are what the base stores for
        // items 3 and 4 when nobody sets them.
        a.write<uint16_t>(3, 256);
        a.write<int64_t>(4, -1);
        // Group 5 is created even though it stays empty. The groups mark the levels and are not
        // left out for lack of content.
        a.createGroup(5);
        a.createGroup(6);
        a.pathInto(6);
        a.writeObject(1, Q7String(u"d"));
        a.pathOut();
    });
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { general.archive(a); }), bytes);

    AuditLogGeneralSession session(101001);
    session.setGeneralDetail(u"x");
    session.setSessionText(u"s");
    expectRoundTrips<AuditLogGeneralSession>(session, [](const AuditLogGeneralSession& a, const AuditLogGeneralSession& b) {
        EXPECT_EQ(a.path(), (std::vector<uint32_t>{100000, 101000}));
        EXPECT_EQ(a.recordGeneralDetail(), b.recordGeneralDetail());
        EXPECT_EQ(a.recordSessionText(), b.recordSessionText());
    });
}

TEST(AuditLogGeneralForms, TheLoginGroupsUserNameWins) {
    // Group 5 names one user, group 8 another: the login's own copy is read last.
    const Bytes bytes = archiveBytes([](Q7Archive& a) {
        a.writeArray(1, loginPath.data(), 3);
        a.write<uint32_t>(2, 101101);
        a.createGroup(5);
        a.pathInto(5);
        a.writeObject(7, Q7String(u"old"));
        a.pathOut();
        // The groups 6 and 7 hold nothing but have to exist, because reading enters the group of a
        // level and fails if it is not there.
        a.createGroup(6);
        a.createGroup(7);
        a.createGroup(8);
        a.pathInto(8);
        a.writeObject(1, Q7String(u"new"));
        a.pathOut();
    });
    AuditLogGeneralSessionLogin back(0);
    // Set before reading and not stored in the archive, to show what becomes of a member whose
    // item is absent.
    back.setDisconnectReason(9);
    readArchive(bytes, [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_EQ(back.recordUserName(), Q7String(u"new"));
    EXPECT_EQ(back.recordDisconnectReason(), 9u);  // absent items leave their members
    EXPECT_EQ(back.leafCode(), 101101u);
}

TEST(AuditLogGeneralForms, DamagedArchivesAreRefused) {
    // A session record has no group 8.
    AuditLogGeneralSession session(101001);
    const Bytes sessionBytes = archiveBytes([&](Q7Archive& a) { session.archive(a); });
    AuditLogGeneralSessionLogin login(0);
    // The session archive has the groups 5, 6 and 7. The login finds those and then fails on
    // entering group 8, so the error comes from pathInto.
    expectFailure([&] { readArchive(sessionBytes, [&](Q7Archive& a) { login.unarchive(a); }); },
                  Q7Archive::PathNotFound, u"Q7Archive::pathInto");

    // A counter stored with another type or width.
    struct Case {
        std::function<void(Q7Archive&)> counter;
        int32_t code;
    };
    // The value is 4 in all three cases but stored as a signed number, as a 16-bit number and as
    // text. No conversion is made, not even where the value would fit.
    const Case cases[] = {
        {[](Q7Archive& a) { a.write<int32_t>(2, 4); }, Q7Archive::WrongType},
        {[](Q7Archive& a) { a.write<uint16_t>(2, 4); }, Q7Archive::WrongType},
        {[](Q7Archive& a) { a.writeObject(2, Q7String(u"4")); }, Q7Archive::WrongType},
    };
    for (const Case& c : cases) {
        const Bytes bytes = archiveBytes([&](Q7Archive& a) {
            a.writeArray(1, loginPath.data(), 3);
            a.createGroup(5);
            a.createGroup(6);
            a.createGroup(7);
            a.createGroup(8);
            a.pathInto(8);
            // Puts the wrongly typed item at key 2 of group 8, where the disconnect reason
            // belongs. The rest of the record is well formed, so the failure can only come from
            // this item.
            c.counter(a);
            a.pathOut();
        });
        AuditLogGeneralSessionLogin back(0);
        expectFailure([&] { readArchive(bytes, [&](Q7Archive& a) { back.unarchive(a); }); }, c.code,
                      u"Q7Archive::findItem()");
    }
}

// Adds nothing to the shared fixture and only gives these tests a suite name of their own.
class AuditLogGeneralTexts : public AuditLogTextTest {};

TEST_F(AuditLogGeneralTexts, LoginDetailByCodeAndReasons) {
    struct Case {
        uint32_t code;
        uint32_t reason;
        uint32_t failure;
        uint32_t count;
        const char16_t* comment;
        const char16_t* detail;
    };
    // For a failed login, code 101102, a count of 5 or more wins over both reasons and the text
    // says 5 even for 7. The count is unsigned, so 0xffffffff is large and not -1. Below that
    // limit the two reasons decide: 4 with 1 gives the first text with the second in brackets,
    // while 4 with 12 gives the first text alone. The comment is added only for 101104 and ignored
    // for 101103.
    const Case cases[] = {
        {101102, 4, 12, 7, u"", u"Login 5 times failed."},
        {101102, 4, 12, 5, u"", u"Login 5 times failed."},
        {101102, 4, 12, 0xffffffffu, u"", u"Login 5 times failed."},
        {101102, 4, 12, 4, u"", u"Invalid User ID or Password."},
        {101102, 0, 1, 0, u"", u"Invalid product version."},
        {101102, 4, 1, 0, u"", u"Invalid User ID or Password. (Invalid product version.)"},
        {101102, 9, 0, 0, u"", u"Disconnected"},
        {101102, 9, 24, 0, u"", u"Disconnected"},
        {101102, 0, 24, 0, u"", u""},
        {101102, 0, 0, 0, u"", u""},
        {101100, 25, 28, 0, u"", u"You do not have authority."},
        {101199, 1, 2, 0, u"", u"Logout (All server channels are being used.)"},
        {101101, 4, 12, 9, u"", u"Succeed"},
        {101103, 0, 0, 0, u"why", u"Succeed"},
        {101104, 0, 0, 0, u"", u"The user was forcibly logged out."},
        {101104, 4, 0, 0, u"by admin", u"The user was forcibly logged out. - by admin"},
        {101105, 0, 0, 0, u"", u"Lock"},
        {101106, 0, 0, 0, u"", u"Auto Logout"},
    };
    for (const Case& c : cases) {
        // Packs code and reason into one label, such as 10110204 for code 101102 with reason 4.
        SCOPED_TRACE(c.code * 100 + c.reason);
        AuditLogGeneralSessionLogin record(c.code);
        record.setDisconnectReason(c.reason);
        record.setLoginFailure(c.failure);
        record.setFailureCount(c.count);
        record.setComment(c.comment);
        EXPECT_EQ(record.detailText(), Q7String(c.detail));
    }
}

TEST_F(AuditLogGeneralTexts, LoginTypeNameAndTarget) {
    struct Case {
        uint32_t code;
        const char16_t* type;
    };
    // The codes 101100 and 101107 have no wording of their own and fall back to "Login".
    const Case cases[] = {
        {101101, u"Login"}, {101102, u"LogIn Failed"}, {101103, u"LogOut"}, {101104, u"LogOut"},
        {101105, u"LogIn Failed"}, {101106, u"LogOut"}, {101100, u"Login"}, {101107, u"Login"},
    };
    for (const Case& c : cases) {
        AuditLogGeneralSessionLogin record(c.code);
        EXPECT_EQ(record.typeText(), Q7String(c.type)) << c.code;
        EXPECT_EQ(record.categoryText(), Q7String(u"Session"));
    }

    AuditLogGeneralSessionLogin record(101101);
    record.setUserName(u"admin");
    record.setUserAddress(u"10.0.0.5");
    nameGuidsByNumber();
    record.setUserGuid(guid(1, 0xab));
    EXPECT_EQ(record.nameText(), Q7String(u"admin"));  // no resolver, no address
    // With no session text the target is the user's address. Once a session text is set, as in the
    // next step, it takes the address's place.
    EXPECT_EQ(record.targetText(), Q7String(u"10.0.0.5"));
    record.setSessionText(u"desk 3");
    EXPECT_EQ(record.targetText(), Q7String(u"desk 3"));
    // For this product type the target stays empty, although both the session text and the address
    // are still set.
    productIdentity.productType = 7;
    EXPECT_TRUE(record.targetText().isEmpty());
}

TEST_F(AuditLogGeneralTexts, GeneralAndSessionShowTheirDetail) {
    AuditLogGeneral general(100001);
    // Both details are set to show which one is displayed: the general level's text hides that of
    // the base.
    general.setDetail(u"base detail");
    general.setGeneralDetail(u"general detail");
    EXPECT_EQ(general.detailText(), Q7String(u"general detail"));
    EXPECT_TRUE(general.targetText().isEmpty());
    AuditLogGeneralSession session(101001);
    session.setGeneralDetail(u"s");
    EXPECT_EQ(session.detailText(), Q7String(u"s"));
    EXPECT_EQ(session.categoryText(), Q7String(u"Session"));
    EXPECT_TRUE(session.typeText().isEmpty());
}

TEST_F(AuditLogGeneralTexts, InGerman) {
    useGerman();
    AuditLogGeneralSessionLogin record = failedLogin();
    EXPECT_EQ(record.detailText(), Q7String(u"Anmeldung 5-mal fehlgeschlagen."));
    EXPECT_EQ(record.typeText(), german(1067));
    // With the count back at 0 the reasons come into play: reason 4 gives the main text and
    // failure 1 the part in brackets, as in the English row with 4, 1 and 0.
    record.setFailureCount(0);
    record.setLoginFailure(1);
    EXPECT_EQ(record.detailText(), Q7String(german(478)).append(u" (").append(german(227)).append(u")"));
    AuditLogGeneralSessionLogin ok(101101);
    EXPECT_EQ(ok.detailText(), Q7String(u"Erfolgreich"));
}

}  // namespace
