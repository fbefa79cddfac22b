// Every audit class through the factories and the two reader hooks, against the table of
// classes and codes of the record format.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "AuditLogTestSupport.h"
#include "auditlog/AuditLogAccessRight.h"
#include "auditlog/AuditLogAction.h"
#include "auditlog/AuditLogClient.h"
#include "auditlog/AuditLogExport.h"
#include "auditlog/AuditLogGeneral.h"
#include "auditlog/AuditLogLive.h"
#include "auditlog/AuditLogPlay.h"
#include "auditlog/AuditLogRecording.h"
#include "auditlog/AuditLogService.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// One row of the class table: the class, its code, its base's code (0 for AuditLog), its
// depth below AuditLog, and how a record of it is made.
struct ClassRow {
    // Serves as the SCOPED_TRACE label, so a failure inside a loop over the table names the class
    // it came from.
    const char* name;
    uint32_t classCode;
    // Written out by hand because it can't be worked out from the digits: 306100 has the base
    // 301000, not 306000.
    uint32_t baseCode;
    // Equals the number of codes in the class's path: 1 for 100000, and 4 for 204101 with its path
    // 200000, 204000, 204100, 204101.
    int depth;
    // Points at the static type_info of the class. Such objects live as long as the program, so
    // the pointer can be kept in the table.
    const std::type_info* type;
    // Gives a new record on each call, so a test may change one without touching the next.
    std::function<std::shared_ptr<AuditLog>()> make;
};

// Builds one table row for T. The type and the maker come from T itself, while the codes and the
// depth are passed as literals, so the tests compare the classes with numbers that were not taken
// from them.
template <typename T>
ClassRow row(const char* name, uint32_t classCode, uint32_t baseCode, int depth) {
    return {name, classCode, baseCode, depth, &typeid(T), [] {
                // The branch not taken is discarded at compile time, which lets classes without a
                // uint32_t constructor share this template. Where a code is accepted, the leaf
                // code is one above the class code, 201101 for 201100, so a mix-up of leaf and
                // class code shows.
                if constexpr (std::is_constructible_v<T, uint32_t>) return std::make_shared<T>(T::classCode + 1);
                else return std::make_shared<T>();
            }};
}

// Gives the tests one shared list of expected classes. A new audit class needs a row here, and the
// count of 52 in the first test must change with it. The row for a base must be in the list too,
// because chainOf looks up the codes on the way to the root.
const std::vector<ClassRow>& classTable() {
    // Built on the first call and then kept, so references to rows stay valid for the whole test
    // run.
    static const std::vector<ClassRow> rows = {
        row<AuditLogGeneral>("AuditLogGeneral", 100000, 0, 1),
        row<AuditLogGeneralSession>("AuditLogGeneralSession", 101000, 100000, 2),
        row<AuditLogGeneralSessionLogin>("AuditLogGeneralSessionLogin", 101100, 101000, 3),
        row<AuditLogClient>("AuditLogClient", 200000, 0, 1),
        row<AuditLogClientLive>("AuditLogClientLive", 201000, 200000, 2),
        row<AuditLogClientLivePTZ>("AuditLogClientLivePTZ", 201100, 201000, 3),
        row<AuditLogClientLiveAlarmOut>("AuditLogClientLiveAlarmOut", 201200, 201000, 3),
        row<AuditLogClientLiveColorControl>("AuditLogClientLiveColorControl", 201300, 201000, 3),
        row<AuditLogClientLiveAudio>("AuditLogClientLiveAudio", 201400, 201000, 3),
        row<AuditLogClientLiveConnective>("AuditLogClientLiveConnective", 201500, 201000, 3),
        row<AuditLogClientLiveActionPane>("AuditLogClientLiveActionPane", 201600, 201000, 3),
        row<AuditLogClientEvent>("AuditLogClientEvent", 202000, 200000, 2),
        row<AuditLogClientEventAction>("AuditLogClientEventAction", 202100, 202000, 3),
        row<AuditLogClientPlay>("AuditLogClientPlay", 203000, 200000, 2),
        row<AuditLogClientPlayPlayback>("AuditLogClientPlayPlayback", 203100, 203000, 3),
        row<AuditLogClientPlayEventSearch>("AuditLogClientPlayEventSearch", 203200, 203000, 3),
        row<AuditLogClientPlayExport>("AuditLogClientPlayExport", 203300, 203000, 3),
        row<AuditLogClientPlayBookmark>("AuditLogClientPlayBookmark", 203400, 203000, 3),
        row<AuditLogClientPlayConnective>("AuditLogClientPlayConnective", 203500, 203000, 3),
        row<AuditLogClientExport>("AuditLogClientExport", 204000, 200000, 2),
        row<AuditLogClientExportImage>("AuditLogClientExportImage", 204100, 204000, 3),
        row<AuditLogClientExportImageStill>("AuditLogClientExportImageStill", 204101, 204100, 4),
        row<AuditLogClientExportImageScreen>("AuditLogClientExportImageScreen", 204102, 204100, 4),
        row<AuditLogClientExportLog>("AuditLogClientExportLog", 204200, 204000, 3),
        row<AuditLogService>("AuditLogService", 300000, 0, 1),
        row<AuditLogServiceSetup>("AuditLogServiceSetup", 301000, 300000, 2),
        row<AuditLogServiceSetupDevice>("AuditLogServiceSetupDevice", 301100, 301000, 3),
        row<AuditLogServiceSetupDeviceGroup>("AuditLogServiceSetupDeviceGroup", 301200, 301000, 3),
        row<AuditLogServiceSetupLayout>("AuditLogServiceSetupLayout", 301300, 301000, 3),
        row<AuditLogServiceSetupLayoutSeq>("AuditLogServiceSetupLayoutSeq", 301400, 301000, 3),
        row<AuditLogServiceSetupCameraSeq>("AuditLogServiceSetupCameraSeq", 301500, 301000, 3),
        row<AuditLogServiceSetupMap>("AuditLogServiceSetupMap", 301600, 301000, 3),
        row<AuditLogServiceSetupBrowser>("AuditLogServiceSetupBrowser", 301700, 301000, 3),
        row<AuditLogServiceSetupUserGroup>("AuditLogServiceSetupUserGroup", 301800, 301000, 3),
        row<AuditLogServiceSetupUser>("AuditLogServiceSetupUser", 301900, 301000, 3),
        row<AuditLogServiceAccessRight>("AuditLogServiceAccessRight", 302000, 300000, 2),
        row<AuditLogServiceAccessRightDevice>("AuditLogServiceAccessRightDevice", 302100, 302000, 3),
        row<AuditLogServiceAccessRightAuth>("AuditLogServiceAccessRightAuth", 302200, 302000, 3),
        row<AuditLogServiceAccessRightAddress>("AuditLogServiceAccessRightAddress", 302300, 302000, 3),
        row<AuditLogServiceRecording>("AuditLogServiceRecording", 303000, 300000, 2),
        row<AuditLogServiceRecordingInstant>("AuditLogServiceRecordingInstant", 303100, 303000, 3),
        row<AuditLogServiceRecordingSchedule>("AuditLogServiceRecordingSchedule", 303200, 303000, 3),
        row<AuditLogServiceService>("AuditLogServiceService", 304000, 300000, 2),
        row<AuditLogServiceServiceRegister>("AuditLogServiceServiceRegister", 304100, 304000, 3),
        row<AuditLogServiceServiceStatus>("AuditLogServiceServiceStatus", 304200, 304000, 3),
        row<AuditLogServiceAction>("AuditLogServiceAction", 305000, 300000, 2),
        row<AuditLogServiceActionAck>("AuditLogServiceActionAck", 305100, 305000, 3),
        row<AuditLogServiceSetupBackup>("AuditLogServiceSetupBackup", 306100, 301000, 3),
        row<AuditLogServiceSetupStorage>("AuditLogServiceSetupStorage", 306200, 301000, 3),
        row<AuditLogServiceSetupSystem>("AuditLogServiceSetupSystem", 306300, 301000, 3),
        row<AuditLogServiceVideoAnalytics>("AuditLogServiceVideoAnalytics", 307000, 300000, 2),
        row<AuditLogServiceVideoAnalyticsEngine>("AuditLogServiceVideoAnalyticsEngine", 307100, 307000, 3),
    };
    return rows;
}

// The class codes from the family root down to the row's class, by the table's base codes.
std::vector<uint32_t> chainOf(const ClassRow& r) {
    // Maps a class code to the code of its base, rebuilt from the table on each call. That costs
    // little for 52 rows.
    std::map<uint32_t, uint32_t> baseOf;
    for (const ClassRow& x : classTable()) baseOf[x.classCode] = x.baseCode;
    std::vector<uint32_t> chain;
    // Walks from the class up to the root and puts each code in front, so the root ends up first.
    // For 204101 the walk is 204101, 204100, 204000, 200000, then base 0 ends it, leaving 200000,
    // 204000, 204100, 204101. A base code without a row makes at() throw, which fails the test.
    for (uint32_t c = r.classCode; c != 0; c = baseOf.at(c)) chain.insert(chain.begin(), c);
    return chain;
}

// Picks the factory from the first code of the path, which therefore must not be empty. The tests
// call the factories directly when they want an empty path or one of another family.
std::shared_ptr<AuditLog> familyFactory(const std::vector<uint32_t>& path) {
    // Integer division leaves the family digit: 200000 / 100000 is 2, which selects the client
    // factory. A first digit other than 1 or 2 goes to the service factory.
    switch (path.front() / 100000) {
    case 1: return AuditLog::alGenernal(path);
    case 2: return AuditLog::alClient(path);
    default: return AuditLog::alService(path);
    }
}

// Gives the base members distinct values, so that a lost or swapped member can show up when two
// records are compared after a round trip.
void fillBase(AuditLog& record) {
    record.setNumber(41);
    record.setPrimaryGuid(guid(21, 0x11));
    record.setUserGuid(guid(31, 0x22));
    record.setTime(recordTestTime());
    // The damage tests below show that a failed read puts its marker in the comment. A comment
    // that is still "why" after reading therefore also shows that the record was read without a
    // failure.
    record.setComment(u"why");
    record.setNote(u"note");
    record.setUserName(u"admin");
    record.setUserAddress(u"10.0.0.5");
    // The accented letter lies outside ASCII, so the text forms must carry more than 7-bit
    // characters.
    record.setDetail(u"detail \u00e9");
}

// Compares the classes with the table in both directions: the code and type of a row must be
// unique, and the record made from it must report the path, depth and leaf code that the row
// implies.
TEST(AuditLogClassTable, FiftyTwoClassesWithTheirCodesPathsAndDepths) {
    const auto& rows = classTable();
    ASSERT_EQ(rows.size(), 52u);
    std::set<uint32_t> codes;
    std::set<std::string> names;
    for (const ClassRow& r : rows) {
        SCOPED_TRACE(r.name);
        // insert() reports false in second when the code is already in the set, so a code used by
        // two rows fails here.
        EXPECT_TRUE(codes.insert(r.classCode).second);
        // Uses the run-time type of the made record, not the name written in the row, so two rows
        // built from the same class are caught even under different names.
        EXPECT_TRUE(names.insert(typeid(*r.make()).name()).second);
        const std::shared_ptr<AuditLog> record = r.make();
        EXPECT_EQ(typeid(*record), *r.type);
        const std::vector<uint32_t> chain = chainOf(r);
        // The record's own path must match the one derived from the base codes, which ties the C++
        // class to its place in the table.
        EXPECT_EQ(record->path(), chain);
        EXPECT_EQ(static_cast<int>(chain.size()), r.depth);
        // The three classes without a code argument carry their class code as the leaf code.
        const bool fixed = r.classCode == 204101 || r.classCode == 204102 || r.classCode == 204200;
        EXPECT_EQ(record->leafCode(), fixed ? r.classCode : r.classCode + 1);
        // Family code first; the hundred-thousands digit is the family.
        EXPECT_EQ(chain.front(), r.classCode / 100000 * 100000);
        // Each level keeps a group of its own: 5 + depth is the deepest.
        const Bytes bytes = archiveBytes([&](Q7Archive& a) { record->archive(a); });
        // Looks at the stored keys without unarchiving: the base uses group 5, and each class
        // level below it adds the next key.
        readArchive(bytes, [&](Q7Archive& a) {
            // A record of depth 3 must hold the keys 5, 6, 7 and 8.
            for (int key = 5; key <= 5 + r.depth; ++key) EXPECT_TRUE(a.itemInfo(static_cast<uint8_t>(key))) << key;
            // For the same record key 9 must be absent, so a class that stores one group too many
            // fails as well.
            EXPECT_FALSE(a.itemInfo(static_cast<uint8_t>(6 + r.depth)));
        });
    }
}

// Calls the factories with full paths, with paths one code too long, and with paths of the wrong
// family. The class chosen must be the deepest one that the path leads to.
TEST(AuditLogClassTable, FactoriesBuildTheMostSpecificKnownClass) {
    for (const ClassRow& r : classTable()) {
        SCOPED_TRACE(r.name);
        const std::vector<uint32_t> chain = chainOf(r);
        const auto exact = familyFactory(chain);
        ASSERT_TRUE(exact);
        EXPECT_EQ(typeid(*exact), *r.type);
        EXPECT_EQ(exact->path(), chain);
        // The factory is given a path but no leaf code, so the new record carries its class code
        // there, 201100 and not 201101.
        EXPECT_EQ(exact->leafCode(), r.classCode);
        // A deeper code nobody knows builds the class above it.
        std::vector<uint32_t> deeper = chain;
        // Adds a last code of the right family that has no row: 204101 / 100000 * 100000 + 99999
        // gives 299999. The factory must pass over it and still build the class of 204101.
        deeper.push_back(r.classCode / 100000 * 100000 + 99999);
        const auto above = familyFactory(deeper);
        ASSERT_TRUE(above);
        EXPECT_EQ(typeid(*above), *r.type);
    }
    // The group code of backup, storage and system setup builds the setup record.
    const auto setup = AuditLog::alService({300000, 306000});
    ASSERT_TRUE(setup);
    EXPECT_EQ(typeid(*setup), typeid(AuditLogServiceSetup));
    // The path is that of the class that was built. The requested 306000 is not kept, and 301000
    // stands in its place.
    EXPECT_EQ(setup->path(), (std::vector<uint32_t>{300000, 301000}));
    // Each factory knows its own family only.
    EXPECT_FALSE(AuditLog::alClient({300000, 303000}));
    EXPECT_FALSE(AuditLog::alService({200000, 204000, 204101}));
    // An empty path has no first code to look at, and the result is a null pointer.
    EXPECT_FALSE(AuditLog::alGenernal({}));
    // The examples of the format.
    const auto ptz = AuditLog::alClient({200000, 201000, 201100});
    EXPECT_EQ(typeid(*ptz), typeid(AuditLogClientLivePTZ));
    const auto live = AuditLog::alClient({200000, 201000, 201999});
    // The code 201999 belongs to no class, so the walk ends at 201000.
    EXPECT_EQ(typeid(*live), typeid(AuditLogClientLive));
}

// One record of every class, stored as an item of a container, comes back through the hooks
// as its class with every byte.
TEST(AuditLogClassTable, EveryClassRoundTripsThroughTheHooks) {
    // Takes a filled record of each row through three forms in turn: the binary archive, XML and
    // the plain stream. The hook must find the class from the stored data alone, because it is
    // told only the key or the stream.
    for (const ClassRow& r : classTable()) {
        SCOPED_TRACE(r.name);
        const std::shared_ptr<AuditLog> record = r.make();
        fillBase(*record);
        const Bytes bytes = archiveBytes([&](Q7Archive& a) {
            // The items 1 and 9 surround the record. They make it one member among others, as in a
            // container, and item 9 is read back afterwards.
            a.write<int32_t>(1, 5);
            a.writeObject(7, *record);
            a.write<int32_t>(9, 6);
        });
        readArchive(bytes, [&](Q7Archive& a) {
            const auto back = AuditLog::readShared(a, 7);
            ASSERT_TRUE(back);
            EXPECT_EQ(typeid(*back), *r.type);
            // A record whose reading failed would have the right class but a marker in its
            // comment, so the type check alone is not enough.
            EXPECT_TRUE(back->recordComment() == Q7String(u"why"));
            expectSameForms(*back, *record);
            int32_t after = 0;
            // Reading item 9 works only if the hook has left the record's group and returned to
            // the level where it started.
            EXPECT_TRUE(a.read<int32_t>(9, after));
            EXPECT_EQ(after, 6);
        });
        // Writes the same record under the same key as XML, so both archive kinds go through one
        // hook.
        const std::string xml = writeXml([&](Q7XmlArchive& a) { a.writeObject(7, *record); });
        XmlReader reader(xml);
        const auto fromXml = AuditLog::readShared(reader.archive, 7);
        ASSERT_TRUE(fromXml);
        EXPECT_EQ(typeid(*fromXml), *r.type);
        expectSameForms(*fromXml, *record);

        Q7MemoryStream stream;
        initGrowable(stream);
        record->write(stream);
        // Notes where the record stops, to compare with the position after reading.
        const uint32_t end = stream.position();
        // Puts four more bytes behind the record. A reader that takes too much then finds data and
        // ends at a wrong position instead of just hitting the end.
        stream.writeInt32(-1);
        stream.seek(0);
        const auto fromStream = AuditLog::readSharedFromStream(stream);
        ASSERT_TRUE(fromStream);
        EXPECT_EQ(typeid(*fromStream), *r.type);
        // The stream form has no keys to skip by, so the reader must consume exactly the bytes
        // that were written, or whatever follows would be read from the wrong place.
        EXPECT_EQ(stream.position(), end);
        expectSameForms(*fromStream, *record);
    }
}

// No text of any class shows a bare text id ("[1234]") in any language, whatever its code.
TEST(AuditLogClassTable, TextsAreWordedInEveryLanguage) {
    // The string table and the product identity are globals that the text methods depend on. Both
    // are saved here and put back after the loops.
    const StringTable saved = currentStringTable;
    const ProductIdentity identity = productIdentity;
    // With this flag the begin and end of a PTZ control also show their outcome, so those extra
    // words are checked too.
    productIdentity.certFlags = 0x40;
    // Finds an opening bracket, runs over the digits after it and reports a hit if a closing
    // bracket follows. In "a [4582] b" the run covers 4582 and stops at the bracket, so the text
    // counts as unworded.
    const auto hasBareId = [](const Q7String& text) {
        const std::u16string& s = text.str();
        // Goes on one character after the last bracket, so an early "[Start]" does not hide a bare
        // id further on.
        for (size_t open = s.find(u'['); open != std::u16string::npos; open = s.find(u'[', open + 1)) {
            size_t end = open + 1;
            while (end < s.size() && s[end] >= u'0' && s[end] <= u'9') ++end;
            // At least one digit is required, which keeps "[]" from counting. The size check comes
            // before s[end] is read, for text that ends in the digits.
            if (end > open + 1 && end < s.size() && s[end] == u']') return true;
        }
        return false;
    };
    // Tries the detector on a text with an id and one without first, since a detector that found
    // nothing would let the whole test pass.
    ASSERT_TRUE(hasBareId(Q7String(u"a [4582] b")));
    ASSERT_FALSE(hasBareId(Q7String(u"[Start] [] [v2]")));
    for (uint32_t language = 0; language < stringTableLanguageCount; ++language) {
        currentStringTable = stringTables[language];
        for (const ClassRow& r : classTable()) {
            std::vector<uint32_t> codes;
            // Covers the class code and the 19 codes above it, for instance 201100 to 201119,
            // which takes in codes that the class has no wording for.
            for (uint32_t n = 0; n < 20; ++n) codes.push_back(r.classCode + n);
            // Adds 230401 to 230403 for all classes, although they lie outside the range of any
            // row.
            for (uint32_t n = 1; n < 4; ++n) codes.push_back(230400 + n);
            for (uint32_t code : codes) {
                const std::shared_ptr<AuditLog> record = r.make();
                // The code is changed in the written bytes because some classes have no
                // constructor that takes one. Reading the bytes back gives the record the new
                // code.
                Bytes bytes = streamOf([&](Q7Stream& s) { record->write(s); });
                // The leaf code follows the path in the stream form.
                const size_t at = 4 + 4 * record->path().size();
                // For a path of three codes the offset is 4 + 4 * 3 = 16, just behind the count
                // and the codes. Only these four bytes change, so the path still names the class
                // of the row.
                std::memcpy(&bytes[at], &code, 4);
                Q7MemoryStream stream;
                loadExactly(stream, bytes);
                record->read(stream);
                for (const Q7String& text : {record->categoryText(), record->typeText(), record->targetText(),
                                             record->detailText(), record->nameText()})
                    EXPECT_FALSE(hasBareId(text)) << r.name << " " << code << " " << language << ": "
                                                  << text.toStdString();
            }
        }
    }
    currentStringTable = saved;
    productIdentity = identity;
}

// ---- Damaged stored records ----

Bytes storedUnder3(const std::function<void(Q7Archive&)>& fill) {
    // Puts whatever fill writes into group 3, followed by an intact item 4 next to the group. The
    // tests read item 4 to see where the hook left the archive.
    return archiveBytes([&](Q7Archive& a) {
        a.createGroup(3);
        a.pathInto(3);
        fill(a);
        a.pathOut();
        a.write<int32_t>(4, 44);
    });
}

// Separates two kinds of failure. If the path can't be read, the result is a plain AuditLog marked
// "read:failed". If the path was read and a later part fails, the class is still built from it and
// the marker lists the path's codes.
TEST(AuditLogHooks, DamagedOrUnknownPathsGiveAMarkedRecordNeverAnException) {
    struct Case {
        const char* what;
        std::function<void(Q7Archive&)> fill;
        const std::type_info* type;
        const char16_t* comment;
    };
    // Shared by several cases, whose lambdas capture it by reference, so it must stay in scope
    // until the loop below has run.
    const uint32_t livePath[] = {200000, 201000, 201500};
    const Case cases[] = {
        {"path of another item type",
         [](Q7Archive& a) {
             // Key 1 normally holds an array of codes. A single INT32 there leaves nothing to
             // choose a class by.
             a.write<int32_t>(1, 200000);
             a.write<uint32_t>(2, 201501);
             a.createGroup(5);
         },
         &typeid(AuditLog), u"read:failed"},
        {"path counting more elements than it holds",
         [](Q7Archive& a) {
             a.createGroup(1);
             a.pathInto(1);
             // Claims 1000 codes, while the binary item below holds two codes, or 8 bytes. The
             // count must not be believed without comparing it with the data.
             a.write<uint32_t>(1, 1000);
             const uint32_t two[] = {200000, 201000};
             a.writeBinary(2, two, sizeof two);
             a.pathOut();
             a.write<uint32_t>(2, 201001);
             a.createGroup(5);
         },
         &typeid(AuditLog), u"read:failed"},
        {"code of another type",
         [&](Q7Archive& a) {
             a.writeArray(1, livePath, 3);
             // The leaf code is stored as a 16-bit number where the record writes a uint32_t. The
             // path before it is intact, so the class is still found.
             a.write<int16_t>(2, 3);
             a.createGroup(5);
         },
         &typeid(AuditLogClientLiveConnective), u"read:failed.lines=200000/201000/201500"},
        {"live connection without its groups",
         [&](Q7Archive& a) {
             // A live connection has depth 3 and needs the groups 5 to 8. This one stops at 6, so
             // reading fails once it has to enter the next level.
             a.writeArray(1, livePath, 3);
             a.write<uint32_t>(2, 201501);
             a.createGroup(5);
             a.createGroup(6);
         },
         &typeid(AuditLogClientLiveConnective), u"read:failed.lines=200000/201000/201500"},
        {"unknown family",
         [](Q7Archive& a) {
             // This path is well formed but its family has no factory. That is not treated as
             // damage: a plain AuditLog comes back and its comment stays empty.
             const uint32_t path[] = {900000, 901000};
             a.writeArray(1, path, 2);
             a.write<uint32_t>(2, 901001);
             a.createGroup(5);
         },
         &typeid(AuditLog), u""},
        {"a group member that is not a group",
         [&](Q7Archive& a) {
             a.writeArray(1, livePath, 3);
             a.createGroup(5);
             // Key 6 exists but holds a number, so finding the key is not enough and entering it
             // as a group has to fail.
             a.write<int32_t>(6, 1);
         },
         &typeid(AuditLogClientLiveConnective), u"read:failed.lines=200000/201000/201500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        readArchive(storedUnder3(c.fill), [&](Q7Archive& a) {
            std::shared_ptr<AuditLog> back;
            // The hook turns a read failure into a marked record. A container with one damaged
            // record can therefore go on to its next item.
            EXPECT_NO_THROW(back = AuditLog::readShared(a, 3));
            ASSERT_TRUE(back);
            EXPECT_EQ(typeid(*back), *c.type);
            EXPECT_EQ(back->recordComment(), Q7String(c.comment));
            // The archive is back in the caller's group.
            int32_t after = 0;
            // Item 4 lies beside group 3. It is found only if the hook has stepped out of all the
            // groups it entered, also when reading broke off inside one.
            EXPECT_TRUE(a.read<int32_t>(4, after));
            EXPECT_EQ(after, 44);
        });
    }
    // Nothing stored, or no group, under the key.
    readArchive(storedUnder3([](Q7Archive&) {}), [](Q7Archive& a) {
        // Key 8 does not exist, which is the one case here that gives a null pointer.
        EXPECT_FALSE(AuditLog::readShared(a, 8));
        // An item that exists but is no group gives a marked record instead, so a caller can tell
        // "nothing stored" from "stored but unreadable".
        const auto back = AuditLog::readShared(a, 4);  // an INT32, not a record
        ASSERT_TRUE(back);
        EXPECT_EQ(back->recordComment(), Q7String(u"read:failed"));
    });
}

// The stream hook reports damage by throwing, unlike the archive hook. A stream has no keys, so
// after a failure there is no known place to continue from.
TEST(AuditLogHooks, DamagedStreamsAreRefusedWithTheLibrarysException) {
    AuditLogClientPlayExport record(203301);
    fillBase(record);
    // Two items give the record a list at its level, so some of the cuts below fall inside list
    // data.
    record.setItems({guid(3, 1), guid(3, 2)});
    const Bytes whole = streamOf([&](Q7Stream& s) { record.write(s); });
    // Tries each proper prefix, from no bytes at all up to one byte short. The full length is left
    // out because it would read without an error.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
        Q7MemoryStream stream;
        loadExactly(stream, part);
        EXPECT_THROW(AuditLog::readSharedFromStream(stream), Q7Exception) << cut;
    }
    // A path count no stream could hold is refused before anything is sized.
    Bytes hostile = streamOf([](Q7Stream& s) {
        // 2147483647 codes of four bytes would need about 8 GiB, but only one code follows. The
        // expected range exception shows that the count itself is rejected.
        s.writeInt32(0x7fffffff);
        s.writeInt32(200000);
    });
    Q7MemoryStream stream;
    loadExactly(stream, hostile);
    EXPECT_THROW(AuditLog::readSharedFromStream(stream), Q7RangeException);
}

}  // namespace
