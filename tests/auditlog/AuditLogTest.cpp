/*
 * Checks audit records byte by byte, by round trip and by the texts they show. Expected bytes are
 * built with the archive's and stream's own primitives, so a layout change shows even when writer
 * and reader change together. The family tests push each listed setup class through keyed archive,
 * XML, stream and clone, comparing with shared helpers that add checks for classes with extra
 * members. The text tests depend on process-wide state (name resolver, product type, current
 * string table), which their fixture puts back after each test. The factory tests cover how a
 * stored path picks the class to build and what a reader returns when the path is unknown or the
 * read fails.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "AuditLogTestSupport.h"
#include "auditlog/AuditLogService.h"
#include "ui/ProductIdentity.h"
#include "ui/StringTable.h"

using namespace Morv;
using Morv::testing::Bytes;
using Morv::testing::bytesOf;
using Morv::testing::initGrowable;
using Morv::testing::archiveBytes;
using Morv::testing::readArchive;
using Morv::testing::streamOf;
using Morv::testing::guid;

namespace {

const Q7Time someTime(2025, 3, 7, 13, 45, 10, 250);
const Q7Time otherTime(2024, 12, 31, 23, 59, 59, 999);

// Every base member changed, so a reader that skips one shows it.
void fillBase(AuditLog& record) {
    // A fresh record holds number -1, null GUIDs and invalid times, so each value here must differ
    // from those defaults. A new base field needs a non-default value here and a check in
    // expectSameBase, or the round trips would pass without it.
    record.setNumber(77);
    record.setPrimaryGuid(guid(21, 0x11));
    record.setUserGuid(guid(31, 0x22));
    record.setTime(someTime);
    record.setSecondTime(otherTime);
    record.setComment(u"why");
    record.setNote(u"note");
    record.setUserName(u"admin");
    record.setUserAddress(u"10.0.0.5");
    record.setDetail(u"detail \u00e9");
}

// Uses EXPECT throughout, so one run lists all differing fields instead of stopping at the first.
// Callers wrap it in SCOPED_TRACE where the failing class would otherwise be unclear.
void expectSameBase(const AuditLog& a, const AuditLog& b) {
    EXPECT_EQ(a.path(), b.path());
    EXPECT_EQ(a.leafCode(), b.leafCode());
    EXPECT_EQ(a.recordRevision(), b.recordRevision());
    EXPECT_EQ(a.number(), b.number());
    EXPECT_EQ(a.primary(), b.primary());
    EXPECT_EQ(a.user(), b.user());
    EXPECT_EQ(a.recordTime().isValid(), b.recordTime().isValid());
    // Validity is compared first, and the text form only for a valid time, so two unset times
    // count as equal without being formatted.
    if (a.recordTime().isValid()) {
        EXPECT_EQ(a.recordTime().toString(), b.recordTime().toString());
    }
    EXPECT_EQ(a.recordSecondTime().isValid(), b.recordSecondTime().isValid());
    EXPECT_EQ(a.recordComment(), b.recordComment());
    EXPECT_EQ(a.recordNote(), b.recordNote());
    EXPECT_EQ(a.recordUserName(), b.recordUserName());
    EXPECT_EQ(a.recordUserAddress(), b.recordUserAddress());
    EXPECT_EQ(a.recordDetail(), b.recordDetail());
}

// Declared early because the first test needs these bytes, while the definition stands next to the
// test that explains the layout.
Bytes removalRecordBytes();

// ---- The base record's stored forms ----

TEST(AuditLogForms, FreshRecordArchivesItsFixedItemsAndAnEmptyGroup) {
    const AuditLog record(5);
    // An empty path leaves out item 1 altogether, but group 5 is created even with nothing in it.
    // Readers enter that group unconditionally, so dropping it would turn a valid record into a
    // failed read.
    const Bytes expected = archiveBytes([](Q7Archive& a) {
        a.write<uint32_t>(2, 5);
        a.write<uint16_t>(3, 256);
        a.write<int64_t>(4, -1);
        a.createGroup(5);
    });
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { record.archive(a); }), expected);

    // Reading it resets everything group 5 holds and empties the path.
    AuditLog target(306308);
    // The removal record is read first only to give the target a three-element path, and fillBase
    // then sets the other fields. The second read has no item 1 and an empty group 5, so path,
    // texts, GUIDs and times must all fall back to their defaults, and the number goes from 77 to
    // -1.
    readArchive(removalRecordBytes(), [&](Q7Archive& a) { target.unarchive(a); });
    ASSERT_EQ(target.path().size(), 3u);
    fillBase(target);
    readArchive(expected, [&](Q7Archive& a) { target.unarchive(a); });
    expectSameBase(target, record);
}

TEST(AuditLogForms, FreshRecordStreamForm) {
    const AuditLog record(5);
    // The stream has no keys, so every field is written in a fixed order even when unset. A fresh
    // record takes 42 bytes: 4 for the path count, 4 code, 2 revision, 8 number, 2 for the GUID
    // flags, 12 for two times and 10 for five text lengths.
    const Bytes expected = streamOf([](Q7Stream& s) {
        s.writeInt32(0);
        s.writeInt32(5);
        s.writeInt16(256);
        s.writeInt64(-1);
        s.writeInt8(0);  // a null GUID is its flag byte alone
        s.writeInt8(0);
        for (int i = 0; i < 2; ++i) {  // two invalid times
            s.writeInt32(static_cast<int32_t>(Q7Time::invalidValue));
            s.writeInt16(static_cast<int16_t>(Q7Time::invalidAddedValue));
        }
        for (int i = 0; i < 5; ++i) s.writeInt16(0);  // five empty texts
    });
    EXPECT_EQ(streamOf([&](Q7Stream& s) { record.write(s); }), expected);
}

TEST(AuditLogForms, GroupFiveHoldsOnlyWhatIsSet) {
    AuditLog record(7);
    record.setSecondTime(otherTime);  // time stays invalid
    record.setUserAddress(u"1.2.3.4");
    record.setDetail(u"d");
    // Only the second time (4), the address (8) and the detail (200) get items. The unset time,
    // comment, note and user name leave no trace, so a reader has to treat a missing key in group
    // 5 as "default", not as "unchanged".
    const Bytes expected = archiveBytes([](Q7Archive& a) {
        a.write<uint32_t>(2, 7);
        a.write<uint16_t>(3, 256);
        a.write<int64_t>(4, -1);
        a.createGroup(5);
        a.pathInto(5);
        a.writeObject(4, otherTime);
        a.writeObject(8, Q7String(u"1.2.3.4"));
        a.writeObject(200, Q7String(u"d"));
        a.pathOut();
    });
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { record.archive(a); }), expected);

    // A name cleared before the record was stored is cleared in the reader too.
    AuditLog reader(1);
    reader.setUserName(u"old");
    readArchive(expected, [&](Q7Archive& a) { reader.unarchive(a); });
    EXPECT_TRUE(reader.recordUserName().isEmpty());
    EXPECT_EQ(reader.recordUserAddress(), Q7String(u"1.2.3.4"));
    EXPECT_FALSE(reader.recordTime().isValid());
    EXPECT_TRUE(reader.recordSecondTime().isValid());
}

// The uninstaller's record, laid out item by item.
Bytes removalRecordBytes() {
    return archiveBytes([](Q7Archive& a) {
        const uint32_t path[] = {300000, 301000, 306300};
        a.writeArray(1, path, 3);
        a.write<uint32_t>(2, 306308);
        a.write<uint16_t>(3, 256);
        a.write<int64_t>(4, -1);
        a.createGroup(5);
        a.pathInto(5);
        a.writeObject(3, someTime);
        a.pathOut();
        // Groups 6 and 8 hold nothing for this class but must still be there, since a reader
        // enters its groups by number and fails when one is missing. Group 7 carries the setup
        // GUID and name.
        a.createGroup(6);
        a.createGroup(7);
        a.pathInto(7);
        a.writeObject(1, MORVGUID::nullGuid());  // written even when null or empty
        a.writeObject(2, Q7String());
        a.pathOut();
        a.createGroup(8);
    });
}

TEST(AuditLogForms, RemovalRecordArchiveByteForByte) {
    AuditLogServiceSetupSystem record(auditCodeSuiteRemoved);
    record.setTime(someTime);
    // The path comes from the class's constructor and ends in the class code 306300. The leaf code
    // 306308 is kept apart from it as item 2 and is not part of the path.
    EXPECT_EQ(record.path(), (std::vector<uint32_t>{300000, 301000, 306300}));
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { record.archive(a); }), removalRecordBytes());

    // Starts with leaf code 1, so the comparison passes only if the code was really read from the
    // bytes.
    AuditLogServiceSetupSystem back(1);
    readArchive(removalRecordBytes(), [&](Q7Archive& a) { back.unarchive(a); });
    expectSameBase(back, record);
}

// ---- Every class of the family through all three forms ----

struct ClassCase {
    // One row per class: a label for failure traces, a maker that takes the leaf code, and the
    // class code expected as the last path element.
    const char* name;
    std::function<std::unique_ptr<AuditLogServiceSetup>(uint32_t)> make;
    uint32_t classCode;
};

template <typename T>
ClassCase classCase(const char* name) {
    // The lambda captures nothing and returns a pointer to T, which std::function converts to the
    // base pointer. T must therefore derive from AuditLogServiceSetup, take a leaf code in its
    // constructor and have a static classCode.
    return {name, [](uint32_t code) { return std::make_unique<T>(code); }, T::classCode};
}

// Adding a class here is enough to run it through the family test. If it has members of its own,
// fillAll must set them too, and expectSameSetup must compare them unless targetText already shows
// them.
const std::vector<ClassCase>& setupClasses() {
    static const std::vector<ClassCase> cases = {
        classCase<AuditLogServiceSetup>("Setup"),
        classCase<AuditLogServiceSetupDevice>("Device"),
        classCase<AuditLogServiceSetupDeviceGroup>("DeviceGroup"),
        classCase<AuditLogServiceSetupLayout>("Layout"),
        classCase<AuditLogServiceSetupLayoutSeq>("LayoutSeq"),
        classCase<AuditLogServiceSetupCameraSeq>("CameraSeq"),
        classCase<AuditLogServiceSetupMap>("Map"),
        classCase<AuditLogServiceSetupBrowser>("Browser"),
        classCase<AuditLogServiceSetupUserGroup>("UserGroup"),
        classCase<AuditLogServiceSetupUser>("User"),
        classCase<AuditLogServiceSetupBackup>("Backup"),
        classCase<AuditLogServiceSetupStorage>("Storage"),
        classCase<AuditLogServiceSetupSystem>("System"),
    };
    return cases;
}

void fillAll(AuditLogServiceSetup& record) {
    fillBase(record);
    record.setSetupGuid(guid(11, 0x33));
    record.setSetupName(u"Lobby");
    // The casts find the classes with extra members, and other classes get the common fields only.
    // Each value is distinct, so first and second, or their names, cannot be swapped unnoticed.
    if (auto* device = dynamic_cast<AuditLogServiceSetupDevice*>(&record)) device->setQualifier(u"cam 1");
    if (auto* user = dynamic_cast<AuditLogServiceSetupUser*>(&record)) user->setQualifier(u"ops");
    if (auto* group = dynamic_cast<AuditLogServiceSetupDeviceGroup*>(&record)) {
        group->setFirst(guid(12, 0x44), u"first");
        group->setSecond(guid(13, 0x55), u"second");
    }
}

void expectSameSetup(const AuditLogServiceSetup& a, const AuditLogServiceSetup& b) {
    expectSameBase(a, b);
    EXPECT_EQ(a.setup(), b.setup());
    EXPECT_EQ(a.name(), b.name());
    // This also covers the device qualifier, which appears in the target text as in "Lobby(cam
    // 1)". The user's qualifier does not appear there, so it gets its own check below.
    EXPECT_EQ(a.targetText(), b.targetText());
    if (auto* x = dynamic_cast<const AuditLogServiceSetupDeviceGroup*>(&a)) {
        auto* y = dynamic_cast<const AuditLogServiceSetupDeviceGroup*>(&b);
        // ASSERT leaves only this helper, not the calling test. It keeps y from being dereferenced
        // when the two records are of different classes. The reference cast for users throws
        // std::bad_cast in the same situation.
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(x->first(), y->first());
        EXPECT_EQ(x->recordFirstName(), y->recordFirstName());
        EXPECT_EQ(x->second(), y->second());
        EXPECT_EQ(x->recordSecondName(), y->recordSecondName());
    }
    if (auto* x = dynamic_cast<const AuditLogServiceSetupUser*>(&a)) {
        EXPECT_EQ(x->recordQualifier(), dynamic_cast<const AuditLogServiceSetupUser&>(b).recordQualifier());
    }
}

TEST(AuditLogServiceSetupFamily, EveryClassThroughArchiveXmlStreamCopyAndClone) {
    for (const ClassCase& c : setupClasses()) {
        SCOPED_TRACE(c.name);
        // The leaf code is the class code plus one, for example 306301 for class 306300, so mixing
        // up the last path element and the leaf code shows. Each copy below starts from code 0 and
        // has to take the real one from the data.
        auto original = c.make(c.classCode + 1);
        fillAll(*original);
        ASSERT_EQ(original->path().back(), c.classCode);
        EXPECT_EQ(original->path().front(), 300000u);

        auto fromArchive = c.make(0);
        readArchive(archiveBytes([&](Q7Archive& a) { original->archive(a); }),
                    [&](Q7Archive& a) { fromArchive->unarchive(a); });
        expectSameSetup(*fromArchive, *original);

        const std::string xml = Morv::testing::writeXml([&](Q7XmlArchive& a) { original->archive(a); });
        Morv::testing::XmlReader reader(xml);
        auto fromXml = c.make(0);
        fromXml->unarchive(reader.archive);
        expectSameSetup(*fromXml, *original);

        Q7MemoryStream stream;
        initGrowable(stream);
        original->write(stream);
        // The stream form has no end mark, so a reader must stop exactly where the writer did.
        // Reading a byte too few or too many would shift whatever follows the record.
        const uint32_t length = stream.position();
        stream.seek(0);
        auto fromStream = c.make(0);
        fromStream->read(stream);
        EXPECT_EQ(stream.position(), length);
        expectSameSetup(*fromStream, *original);

        // clone() hands over a raw pointer that the caller owns. The typeid check is needed
        // besides the cast, because a copy cut down to a base class would still pass the
        // dynamic_cast.
        const auto copy = std::unique_ptr<Q7Object>(original->clone());
        const auto* cloned = dynamic_cast<const AuditLogServiceSetup*>(copy.get());
        ASSERT_NE(cloned, nullptr);
        EXPECT_EQ(typeid(*cloned), typeid(*original));
        expectSameSetup(*cloned, *original);
        // The derived classes share the base's two reader functions. Those pick the class from the
        // stored path, so no class needs a reader of its own.
        EXPECT_EQ(cloned->shared_archive_reader(), &AuditLog::readShared);
        EXPECT_EQ(cloned->shared_stream_reader(), &AuditLog::readSharedFromStream);
    }
}

TEST(AuditLogServiceSetupFamily, MissingGroupIsAPathErrorAndMissingMembersKeepTheirValues) {
    // A plain setup record stops at group 7, while the layout class also enters a group of its
    // own. Reading the plain bytes as a layout must therefore fail in pathInto and not yield a
    // half-filled record.
    AuditLogServiceSetup plain(301000);
    const Bytes bytes = archiveBytes([&](Q7Archive& a) { plain.archive(a); });
    AuditLogServiceSetupLayout layout(0);
    Morv::testing::expectFailure([&] { readArchive(bytes, [&](Q7Archive& a) { layout.unarchive(a); }); },
                                 Q7Archive::PathNotFound, u"Q7Archive::pathInto");

    // A group 7 without its members leaves the setup fields as they are.
    const Bytes sparse = archiveBytes([](Q7Archive& a) {
        a.write<uint32_t>(2, 301101);
        a.createGroup(5);
        a.createGroup(6);
        a.createGroup(7);
    });
    // Group 7 behaves unlike group 5: a missing member here keeps its old value, where in group 5
    // it is reset. The name set beforehand makes the difference visible.
    AuditLogServiceSetup reader(0);
    reader.setSetupName(u"kept");
    readArchive(sparse, [&](Q7Archive& a) { reader.unarchive(a); });
    EXPECT_EQ(reader.name(), Q7String(u"kept"));
    EXPECT_EQ(reader.leafCode(), 301101u);
}

TEST(AuditLogServiceSetupFamily, DamagedStreamsAreRefused) {
    AuditLogServiceSetupDeviceGroup record(301201);
    fillAll(record);
    const Bytes whole = streamOf([&](Q7Stream& s) { record.write(s); });
    // The path takes 16 bytes, a 4-byte count and three 4-byte elements. Cut 2 ends inside the
    // count, cut 12 inside the elements, and the last two cuts fall halfway and one byte short of
    // the end.
    for (size_t cut : {size_t{2}, size_t{12}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        // Exactly the cut bytes: a memory stream reads up to its capacity.
        Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
        Q7MemoryStream stream;
        stream.initWithBuffer(part.data(), static_cast<uint32_t>(part.size()), static_cast<uint32_t>(part.size()));
        AuditLogServiceSetupDeviceGroup back(0);
        EXPECT_THROW(back.read(stream), Q7Exception);
    }
    // A path count that the stream cannot hold is refused before anything is allocated.
    Bytes hostile = whole;
    // The first four bytes are the path count, which becomes 4294967295 when read as unsigned,
    // while the rest of the record stays intact. The test asks for Q7RangeException itself, so a
    // failure further on in the read would not satisfy it.
    hostile[0] = hostile[1] = hostile[2] = hostile[3] = 0xff;
    Q7MemoryStream stream;
    Morv::testing::load(stream, hostile);
    AuditLogServiceSetupDeviceGroup back(0);
    EXPECT_THROW(back.read(stream), Q7RangeException);
}

// ---- Texts ----

class AuditLogTexts : public ::testing::Test {
protected:
    // Resolver, product type and string table are globals shared by the whole test process.
    // Anything left changed would alter the texts that later tests expect, which are those of
    // table 17.
    void TearDown() override {
        AuditLogNameResolver& resolver = AuditLogNameResolver::instance();
        resolver.primary = nullptr;
        resolver.secondary = nullptr;
        productIdentity.productType = savedType;
        currentStringTable = stringTables[17];
    }
    // gtest builds a new fixture for each test, so this initializer runs before the test body can
    // change the product type.
    uint32_t savedType = productIdentity.productType;
};

TEST_F(AuditLogTexts, CategoryAndTypeByPathElement) {
    struct Case {
        std::vector<uint32_t> path;
        const char16_t* category;
        const char16_t* type;
    };
    const Case cases[] = {
        {{300000, 301000, 306300}, u"Setup", u"System"},
        {{300000}, u"", u""},
        {{100000, 101000, 101100}, u"Session", u"Login"},
        {{200000, 204000, 204100, 204101}, u"Export", u"Export Image"},
        {{300000, 306000, 306100}, u"Setup", u"Backup"},
        {{300000, 399000, 399900}, u"", u""},
    };
    // The root element alone is not enough for a text: {300000} gives none, and neither does
    // 300000 followed by the unknown 399000, though 300000 followed by 301000 or 306000 gives
    // "Setup".
    for (const Case& c : cases) {
        AuditLog record(0);
        // Build the path through a stream, the only way a plain record takes one.
        Q7MemoryStream stream;
        initGrowable(stream);
        stream.writeInt32(static_cast<int32_t>(c.path.size()));
        for (uint32_t e : c.path) stream.writeInt32(static_cast<int32_t>(e));
        AuditLog(0).write(stream);  // the rest of a record after the path
        Bytes bytes = bytesOf(stream);
        // The plain record wrote its own zero path count right after the hand-written path, and
        // those four bytes have to go. With three elements the path ends at byte 16, so bytes 16
        // to 19 are erased and the leaf code follows the path directly.
        bytes.erase(bytes.begin() + 4 + 4 * static_cast<long>(c.path.size()), bytes.begin() + 8 + 4 * static_cast<long>(c.path.size()));
        Q7MemoryStream in;
        Morv::testing::load(in, bytes);
        record.read(in);
        ASSERT_EQ(record.path(), c.path);
        EXPECT_EQ(record.categoryText(), Q7String(c.category));
        EXPECT_EQ(record.typeText(), Q7String(c.type));
    }
}

TEST_F(AuditLogTexts, NameWithAndWithoutResolver) {
    AuditLog record(0);
    record.setUserName(u"admin");
    record.setUserAddress(u"10.0.0.5");
    EXPECT_EQ(record.nameText(), Q7String(u"admin(10.0.0.5)"));
    // Product type 7 leaves the address out of the name. With no resolver callback set, the
    // resolved name is empty and the stored name stands alone.
    productIdentity.productType = 7;
    EXPECT_EQ(record.nameText(), Q7String(u"admin"));
    EXPECT_TRUE(record.resolvedNameText().isEmpty());

    productIdentity.productType = savedType;
    // With no address, the resolved name takes the place in the brackets. It is not repeated when
    // it equals the stored name, and it stands alone when the stored name is empty.
    record.setUserAddress(u"");
    AuditLogNameResolver::instance().primary = [](const MORVGUID&) { return Q7String(u"Administrator"); };
    EXPECT_EQ(record.nameText(), Q7String(u"admin(Administrator)"));
    record.setUserName(u"Administrator");
    EXPECT_EQ(record.nameText(), Q7String(u"Administrator"));
    record.setUserName(u"");
    EXPECT_EQ(record.nameText(), Q7String(u"Administrator"));
    EXPECT_EQ(record.resolvedNameText(), Q7String(u"Administrator"));

    // A callback that returns an empty text counts as no name, so no empty brackets appear.
    AuditLogNameResolver::instance().primary = [](const MORVGUID&) { return Q7String(); };
    record.setUserName(u"admin");
    EXPECT_EQ(record.nameText(), Q7String(u"admin"));
}

TEST_F(AuditLogTexts, PreferredNameNeedsACallback) {
    // With neither callback set, the preferred lookup ends up calling an empty std::function,
    // which throws std::bad_function_call, while guidName returns an empty text. Code that may run
    // without a resolver has to use guidName.
    EXPECT_THROW(AuditLog::guidNamePreferred(MORVGUID::nullGuid()), std::bad_function_call);
    EXPECT_TRUE(AuditLog::guidName(MORVGUID::nullGuid()).isEmpty());
    AuditLogNameResolver::instance().primary = [](const MORVGUID&) { return Q7String(u"p"); };
    EXPECT_EQ(AuditLog::guidNamePreferred(MORVGUID::nullGuid()), Q7String(u"p"));
    // Once both callbacks are set, the preferred lookup takes the secondary and guidName stays
    // with the primary.
    AuditLogNameResolver::instance().secondary = [](const MORVGUID&) { return Q7String(u"s"); };
    EXPECT_EQ(AuditLog::guidNamePreferred(MORVGUID::nullGuid()), Q7String(u"s"));
    EXPECT_EQ(AuditLog::guidName(MORVGUID::nullGuid()), Q7String(u"p"));
}

TEST_F(AuditLogTexts, DetailTextsByLeafCodeWithTheCommentTail) {
    struct Case {
        std::function<std::unique_ptr<AuditLog>(uint32_t)> make;
        uint32_t code;
        const char16_t* comment;
        const char16_t* detail;
    };
    auto system = [](uint32_t c) { return std::make_unique<AuditLogServiceSetupSystem>(c); };
    auto backup = [](uint32_t c) { return std::make_unique<AuditLogServiceSetupBackup>(c); };
    auto storage = [](uint32_t c) { return std::make_unique<AuditLogServiceSetupStorage>(c); };
    auto user = [](uint32_t c) { return std::make_unique<AuditLogServiceSetupUser>(c); };
    auto map = [](uint32_t c) { return std::make_unique<AuditLogServiceSetupMap>(c); };
    auto service = [](uint32_t c) { return std::make_unique<AuditLogService>(c); };
    // A comment is joined with " - " only to a text that exists: code 306309 has none, so its
    // comment "x" gives an empty result, not " - x". Some codes ignore the comment even with a
    // text, as 301101 does.
    const Case cases[] = {
        {system, 306308, u"", u"Remove"},
        {system, 306308, u"by hand", u"Remove - by hand"},
        {system, 306301, u"", u"Boot Up"},
        {system, 306309, u"x", u""},
        {backup, 306100, u"x", u""},
        {backup, 306102, u"x", u"Restore - x"},
        {storage, 306202, u"", u"Recording Storage Cleared"},
        {user, 301904, u"x", u"Succeed - x"},
        {user, 301901, u"", u"User Added"},
        {map, 301101, u"ignored", u"Device Added"},  // the leaf code chooses, not the class
        {map, 301803, u"", u"User Group Deleted"},
        {map, 301900, u"", u""},
        {service, 306308, u"", u""},  // the base's: a copy of the stored detail
    };
    for (const Case& c : cases) {
        auto record = c.make(c.code);
        record->setComment(c.comment);
        EXPECT_EQ(record->detailText(), Q7String(c.detail)) << c.code;
    }
}

TEST_F(AuditLogTexts, TargetTexts) {
    // Codes 301904 and 301905 concern the whole user list, so a fixed text replaces the stored
    // name "u". Other user codes show the name.
    AuditLogServiceSetupUser exported(301904);
    exported.setSetupName(u"u");
    EXPECT_EQ(exported.targetText(), Q7String(u"User List Export"));
    AuditLogServiceSetupUser imported(301905);
    EXPECT_EQ(imported.targetText(), Q7String(u"User List Import"));
    AuditLogServiceSetupUser other(301901);
    other.setSetupName(u"u");
    EXPECT_EQ(other.targetText(), Q7String(u"u"));

    AuditLogServiceSetupDevice device(301101);
    device.setSetupName(u"Lobby");
    // The device text keeps its brackets even when the qualifier is empty.
    EXPECT_EQ(device.targetText(), Q7String(u"Lobby()"));
    AuditLogServiceSetupSystem system(306301);
    system.setSetupName(u"Server");
    EXPECT_EQ(system.targetText(), Q7String(u"Server"));
    EXPECT_TRUE(AuditLogService(300000).targetText().isEmpty());

    AuditLogServiceSetupDeviceGroup group(301204);
    group.setSetupName(u"Group");
    EXPECT_EQ(group.targetText(), Q7String(u"Group"));
    // The first name goes in the brackets and the second in front of them, so the order in the
    // text is the reverse of the setters'. With neither set, the dash and the brackets are dropped
    // as well.
    group.setFirst(guid(1, 1), u"cam");
    EXPECT_EQ(group.targetText(), Q7String(u"Group-(cam)"));
    group.setSecond(guid(1, 2), u"floor");
    EXPECT_EQ(group.targetText(), Q7String(u"Group-floor(cam)"));
    // Current names from the resolver win over the stored ones.
    AuditLogNameResolver::instance().primary = [](const MORVGUID& g) {
        // Only the second GUID, whose first word is 2, gets a current name. The first one resolves
        // to an empty text and so falls back to the stored "cam".
        return g.guid().guid().Data1 == 2 ? Q7String(u"Floor 2") : Q7String();
    };
    EXPECT_EQ(group.targetText(), Q7String(u"Group-Floor 2(cam)"));
}

TEST_F(AuditLogTexts, SystemRecordsNameTheLocalMachineWithoutAnAddress) {
    struct Case {
        uint32_t code;
        const char16_t* userName;
        const char16_t* address;
        const char16_t* name;
    };
    const Case cases[] = {
        {306308, u"", u"", u"127.0.0.1"},
        {306308, u"admin", u"", u"admin(127.0.0.1)"},
        {306308, u"admin", u"10.0.0.5", u"admin(10.0.0.5)"},
        {306302, u"", u"", u"127.0.0.1"},
        {306304, u"", u"", u""},
        {306301, u"admin", u"", u"admin"},
        {306303, u"admin", u"", u"admin"},
    };
    for (const Case& c : cases) {
        AuditLogServiceSetupSystem record(c.code);
        record.setUserName(c.userName);
        record.setUserAddress(c.address);
        EXPECT_EQ(record.nameText(), Q7String(c.name)) << c.code << " " << Q7String(c.userName).toStdString();
    }
}

TEST_F(AuditLogTexts, RemovalTextsInEveryLanguage) {
    AuditLogServiceSetupSystem record(auditCodeSuiteRemoved);
    currentStringTable = stringTables[1];
    EXPECT_EQ(record.detailText(), Q7String(u"Entfernen"));
    EXPECT_EQ(record.typeText(), Q7String(stringTables[1][5799]));
    currentStringTable = stringTables[5];
    EXPECT_EQ(record.detailText(), Q7String(u"\uc81c\uac70"));
    for (uint32_t slot = 0; slot < stringTableLanguageCount; ++slot) {
        // Not every language slot has a table, and a null one must not become the current table,
        // since the text calls look their strings up in it.
        if (!stringTables[slot]) continue;
        currentStringTable = stringTables[slot];
        for (const Q7String& text : {record.detailText(), record.categoryText(), record.typeText()}) {
            EXPECT_FALSE(text.isEmpty()) << slot;
            EXPECT_NE(text.at(0), u'[') << slot;
        }
    }
}

// ---- Factories and reader hooks ----

TEST(AuditLogFactories, MostSpecificKnownClassOfThePath) {
    struct Case {
        std::vector<uint32_t> path;
        const std::type_info* type;
        std::vector<uint32_t> builtPath;
    };
    // An unknown last element falls back to the nearest known class, as 301999 does to the plain
    // setup class. The built path is that class's own, not the one asked for: {300000, 306000}
    // yields {300000, 301000}. A reader therefore has to load the stored path afterwards.
    const Case cases[] = {
        {{300000, 301000, 306300}, &typeid(AuditLogServiceSetupSystem), {300000, 301000, 306300}},
        {{300000, 306000}, &typeid(AuditLogServiceSetup), {300000, 301000}},
        {{300000, 301000, 301999}, &typeid(AuditLogServiceSetup), {300000, 301000}},
        {{300000}, &typeid(AuditLogService), {300000}},
        {{300000, 301000, 301200}, &typeid(AuditLogServiceSetupDeviceGroup), {300000, 301000, 301200}},
    };
    for (const Case& c : cases) {
        const auto record = AuditLog::alService(c.path);
        ASSERT_TRUE(record);
        EXPECT_EQ(typeid(*record), *c.type);
        EXPECT_EQ(record->path(), c.builtPath);
    }
    // An unknown root has no class in this factory, so it returns null and the caller must check
    // for that.
    EXPECT_FALSE(AuditLog::alService({100000, 101000}));
}

TEST(AuditLogFactories, ArchiveHookRebuildsTheRecordOfItsClass) {
    AuditLogServiceSetupSystem stored(auditCodeSuiteRemoved);
    stored.setTime(someTime);
    stored.setSetupName(u"Server");
    const Bytes bytes = archiveBytes([&](Q7Archive& a) { a.writeObject(9, stored); });
    readArchive(bytes, [&](Q7Archive& a) {
        // The caller passes only the key. The class comes from the path stored inside the object,
        // and the target text below proves that the derived members were read as well.
        const auto record = AuditLog::readShared(a, 9);
        ASSERT_TRUE(record);
        EXPECT_EQ(typeid(*record), typeid(AuditLogServiceSetupSystem));
        expectSameBase(*record, stored);
        EXPECT_EQ(record->targetText(), Q7String(u"Server"));
    });
}

TEST(AuditLogFactories, ArchiveHookMarksARecordThatFailsToRead) {
    // A service record without its group 5.
    const Bytes bytes = archiveBytes([](Q7Archive& a) {
        a.createGroup(3);
        a.pathInto(3);
        const uint32_t path[] = {300000};
        a.writeArray(1, path, 1);
        a.write<uint32_t>(2, 300001);
        a.pathOut();
    });
    // The missing group 5 does not reach the caller as an exception. The record comes back with
    // its class and the leaf code read before the failure, and its comment is replaced by a marker
    // that ends in the path.
    readArchive(bytes, [&](Q7Archive& a) {
        const auto record = AuditLog::readShared(a, 3);
        ASSERT_TRUE(record);
        EXPECT_EQ(typeid(*record), typeid(AuditLogService));
        EXPECT_EQ(record->recordComment(), Q7String(u"read:failed.lines=300000"));
        EXPECT_EQ(record->leafCode(), 300001u);
    });
}

TEST(AuditLogFactories, UnknownOrMissingFamilyGivesAPlainRecord) {
    for (const std::vector<uint32_t>& path : {std::vector<uint32_t>{400000, 401000}, std::vector<uint32_t>{}}) {
        const Bytes bytes = archiveBytes([&](Q7Archive& a) {
            a.createGroup(3);
            a.pathInto(3);
            if (!path.empty()) a.writeArray(1, path.data(), static_cast<uint32_t>(path.size()));
            a.write<uint32_t>(2, 401234);
            a.write<uint16_t>(3, 7);
            // Group 5 is present, so this read succeeds and the comment stays empty, unlike the
            // marked record above. The missing number, item 4, is no error.
            a.createGroup(5);
            a.pathOut();
        });
        readArchive(bytes, [&](Q7Archive& a) {
            const auto record = AuditLog::readShared(a, 3);
            ASSERT_TRUE(record);
            EXPECT_EQ(typeid(*record), typeid(AuditLog));
            EXPECT_EQ(record->leafCode(), 401234u);
            EXPECT_EQ(record->recordRevision(), 7);
            EXPECT_EQ(record->path(), path);
            EXPECT_TRUE(record->recordComment().isEmpty());
        });
    }
}

TEST(AuditLogFactories, StreamHookReadsTheWholeRecordOfItsClass) {
    AuditLogServiceSetupDevice stored(301102);
    fillAll(stored);
    Q7MemoryStream stream;
    initGrowable(stream);
    stream.writeInt32(0x5a5a5a5a);  // something before the record
    stored.write(stream);
    const uint32_t end = stream.position();
    stream.writeInt32(1);  // and after it
    // Starts the read at byte 4, behind the leading integer, so a hook that assumed the record
    // begins at position 0 would fail. The trailing integer shows in the same way that it stops at
    // the record's end.
    stream.seek(4);
    const auto record = AuditLog::readSharedFromStream(stream);
    ASSERT_TRUE(record);
    EXPECT_EQ(typeid(*record), typeid(AuditLogServiceSetupDevice));
    EXPECT_EQ(stream.position(), end);
    EXPECT_EQ(record->targetText(), Q7String(u"Lobby(cam 1)"));
    expectSameBase(*record, stored);
}

}  // namespace
