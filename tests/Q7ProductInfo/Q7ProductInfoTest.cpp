// The product-information record: construction, copies and clones, the text form, both stored
// forms against layouts built from the item table, absent items, damaged input, the capability
// hooks of subclasses and the rebuilding of a stored record as its class.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

#include "ItemTable.h"
#include "Q7ProductInfo/Q7ProductInfo.h"
#include "Q7ProductInfo/Q7ProductInfoCaps.h"

namespace Morv {
namespace {

using namespace testing;
using Type = Q7Archive::Type;

// Writes product records to the binary archive, the XML form and the stream, reads them back and
// compares both directions with hand-made item tables. Each sample record has a matching table,
// and the two must be changed together; the expected stream bytes are derived from the same table.
// The tests of absent, mistyped and damaged items start from the full table and alter one entry.
// Two small subclasses then add capability data through the four hooks, and the last test covers
// the component classes and their factories.
bool sameInfo(const Q7ProductInfo& a, const Q7ProductInfo& b) {
    // The type is compared on its own beside the field table. Tests that give a source another
    // version set it back to 1 before they compare.
    return record::equalFields(a, b, Q7ProductInfo::fields) && a.type == b.type;
}

Q7ProductInfo plainInfo() { return Q7ProductInfo(0, 0, 0, 0, Q7String()); }

// A product with every member set, its modelLine two codes long.
Q7ProductInfo fullInfo() {
    // The constructor makes a model line of one code, 4000; the next line adds the second. The
    // accented letter makes the name's stored bytes differ from its character count.
    Q7ProductInfo info(2, 1, 4000, 22, Q7String(u"Cam \u00e9"));
    info.modelLine.push_back(50001);
    info.firmwareType = 3;
    info.hwVersion = u"H1";
    info.swVersion = u"2.0";
    info.swBuild = u"b7";
    info.languageSet = 16;
    // Given out of order, while the table expects 3, 9, 0x80000000, the ascending order of a set.
    // The top bit of the last code shows that codes are unsigned.
    info.languages = {9, 3, 0x80000000u};
    return info;
}

// The items stand in writing order, version first although its key is the highest. Later tests
// address entries by position, such as 3 for the model line, 4 for the OEM code and 11 for the
// languages, so an inserted item shifts those indexes.
std::vector<StoredItem> fullItems() {
    return {
        scalar(128, "version", Type::UINT8, 1),
        scalar(1, "type", Type::UINT32, 2),
        scalar(2, "vendor", Type::UINT32, 1),
        array(3, "modelLine", Type::UINT32, {4000, 50001}),
        scalar(4, "oem", Type::UINT32, 22),
        string(5, "name", "Cam \xC3\xA9"),
        scalar(6, "firmwareType", Type::UINT16, 3),
        string(10, "hwVersion", "H1"),
        string(11, "swVersion", "2.0"),
        string(12, "swBuild", "b7"),
        scalar(20, "languageSet", Type::UINT32, 16),
        array(21, "languages", Type::UINT32, {3, 9, 0x80000000ll}),
    };
}

// A plain record with model 0: every string empty and no language item.
std::vector<StoredItem> plainItems() {
    // Eleven items instead of twelve, as an empty language set is not archived. Entry 3 is again
    // the model line, which a later test replaces.
    return {
        scalar(128, "version", Type::UINT8, 1), scalar(1, "type", Type::UINT32, 0),
        scalar(2, "vendor", Type::UINT32, 0),   array(3, "modelLine", Type::UINT32, {0}),
        scalar(4, "oem", Type::UINT32, 0),      string(5, "name", ""),
        scalar(6, "firmwareType", Type::UINT16, 0), string(10, "hwVersion", ""),
        string(11, "swVersion", ""),            string(12, "swBuild", ""),
        scalar(20, "languageSet", Type::UINT32, 0),
    };
}

// The stream form has no version and, without languages, ends with a count of 0.
Bytes streamOfInfo(const std::vector<StoredItem>& items) {
    Bytes bytes = streamOf(items, {128});
    // The stream has no keys by which a reader could notice a missing list, so the count has to be
    // there even when it is 0. Otherwise the data of a subclass, which follows directly, would be
    // taken for the count.
    if (std::none_of(items.begin(), items.end(), [](const StoredItem& i) { return i.key == 21; })) append32(bytes, 0);
    return bytes;
}

TEST(Q7ProductInfoTest, ConstructionSetsTheIdentityAndTheDefaults) {
    const Q7ProductInfo info(2, 1, 0, 22, Q7String(u"x"));
    EXPECT_EQ(info.version, 1);
    EXPECT_EQ(info.type, 2u);
    EXPECT_EQ(info.vendor, 1u);
    // Model 0 is not treated as no model: the line holds one code, 0, and is not empty.
    EXPECT_EQ(info.modelLine, std::vector<uint32_t>{0});
    EXPECT_EQ(info.oem, 22u);
    EXPECT_EQ(info.name.str(), u"x");
    EXPECT_EQ(info.firmwareType, 0);
    EXPECT_TRUE(info.hwVersion.isEmpty() && info.swVersion.isEmpty() && info.swBuild.isEmpty());
    EXPECT_EQ(info.languageSet, 0u);
    EXPECT_TRUE(info.languages.empty());
}

TEST(Q7ProductInfoTest, TextFormListsTheIdentityWithoutFirmwareOrLanguages) {
    // The software part joins version and build as "version (build)", so two empty texts leave a
    // space and the empty brackets.
    EXPECT_EQ(plainInfo().toString().str(), u"type=0, vendor=0, model=[0], oem=0, name=\"\", hw=\"\", sw=\" ()\"");
    EXPECT_EQ(fullInfo().toString().str(),
              u"type=2, vendor=1, model=[4000, 50001], oem=22, name=\"Cam \u00e9\", hw=\"H1\", sw=\"2.0 (b7)\"");
    Q7ProductInfo empty = plainInfo();
    empty.modelLine.clear();
    EXPECT_EQ(empty.toString().str(), u"type=0, vendor=0, model=[], oem=0, name=\"\", hw=\"\", sw=\" ()\"");
}

TEST(Q7ProductInfoTest, CopiesAndClonesCarryTheIdentityWithVersionOne) {
    Q7ProductInfo source = fullInfo();
    // An unusual version shows that the copy does not take it over but starts again at 1, whereas
    // the other members are copied.
    source.version = 7;
    const Q7ProductInfo copy(source);
    EXPECT_EQ(copy.version, 1);
    source.version = 1;
    EXPECT_TRUE(sameInfo(copy, source));

    source.version = 9;
    // clone hands over a new object that the caller owns, hence the unique_ptr.
    std::unique_ptr<Q7Object> clone(source.clone());
    ASSERT_EQ(typeid(*clone), typeid(Q7ProductInfo));
    const auto& cloned = static_cast<const Q7ProductInfo&>(*clone);
    EXPECT_EQ(cloned.version, 1);
    source.version = 1;
    EXPECT_TRUE(sameInfo(cloned, source));

    Q7ProductInfo assigned = plainInfo();
    source.version = 4;
    // Assignment follows the same rule as copying: the target ends with version 1 and not with the
    // 4 of its source.
    assigned = source;
    EXPECT_EQ(assigned.version, 1);
    source.version = 1;
    EXPECT_TRUE(sameInfo(assigned, source));
}

TEST(Q7ProductInfoTest, StoredFormsOfAFullRecordMatchTheItemTable) {
    expectStoredForms(fullInfo(), fullItems(), streamOfInfo(fullItems()), plainInfo, sameInfo);
}

TEST(Q7ProductInfoTest, StoredFormsOfAPlainRecordMatchTheItemTable) {
    // Model 0 is an array of count 1; empty strings are still written; no language item.
    expectStoredForms(plainInfo(), plainItems(), streamOfInfo(plainItems()), plainInfo, sameInfo);
    // Type, vendor, model count, model and OEM code take 20 bytes, the four texts and the firmware
    // type 10, the language set and language count 8: 38 in all, with no version among them.
    EXPECT_EQ(streamBytes(plainInfo()).size(), 4u + 4 + 4 + 4 + 4 + 2 + 2 + 2 + 2 + 2 + 4 + 4);
}

TEST(Q7ProductInfoTest, AnEmptyModelLineIsStillAnArrayOfCountZero) {
    Q7ProductInfo info = plainInfo();
    info.modelLine.clear();
    auto items = plainItems();
    // The two lists differ when empty: the model line is still written as an array of count 0,
    // while the languages are left out of the archive.
    items[3] = array(3, "modelLine", Type::UINT32, {});
    expectStoredForms(info, items, streamOfInfo(items), plainInfo, sameInfo);
}

// Reading a group that lacks one item into a record that held other values.
struct AbsentCase {
    uint8_t key;
    std::function<bool(const Q7ProductInfo&)> holds;
};

TEST(Q7ProductInfoTest, AbsentItemsFallBack) {
    // Most missing items give zero or empty. The version is the exception and keeps the 7 set
    // before reading. A missing model line becomes empty and prints as [], not as the [0] that a
    // constructed record would have.
    const AbsentCase cases[] = {
        {128, [](const Q7ProductInfo& i) { return i.version == 7; }},
        {1, [](const Q7ProductInfo& i) { return i.type == 0; }},
        {2, [](const Q7ProductInfo& i) { return i.vendor == 0; }},
        {3, [](const Q7ProductInfo& i) { return i.modelLine.empty() && i.toString().find(u"model=[]") != Q7String::npos; }},
        {4, [](const Q7ProductInfo& i) { return i.oem == 0; }},
        {5, [](const Q7ProductInfo& i) { return i.name.isEmpty(); }},
        {6, [](const Q7ProductInfo& i) { return i.firmwareType == 0; }},
        {10, [](const Q7ProductInfo& i) { return i.hwVersion.isEmpty(); }},
        {11, [](const Q7ProductInfo& i) { return i.swVersion.isEmpty(); }},
        {12, [](const Q7ProductInfo& i) { return i.swBuild.isEmpty(); }},
        {20, [](const Q7ProductInfo& i) { return i.languageSet == 0; }},
        {21, [](const Q7ProductInfo& i) { return i.languages.empty(); }},
    };
    for (const auto& c : cases) {
        const auto items = without(fullItems(), {c.key});
        for (bool xml : {false, true}) {
            Q7ProductInfo info = fullInfo();
            // With 7 in place beforehand, the row for key 128 can show that the version was kept,
            // and the other rows that it was read as 1.
            info.version = 7;
            const auto read = [&](Q7Archive& a) { info.unarchive(a); };
            if (xml) readXml(xmlDocumentOf(items), read);
            else readArchive(handArchiveOf(items), read);
            EXPECT_TRUE(c.holds(info)) << "key " << int(c.key) << (xml ? " xml" : " binary");
            if (c.key != 128) {
                EXPECT_EQ(info.version, 1) << int(c.key);
                // The name is empty just when its own item was removed, so dropping one item does
                // not disturb the reading of another.
                EXPECT_EQ(info.name.isEmpty(), c.key == 5);
            }
        }
    }
    // An empty group leaves only the version.
    Q7ProductInfo info = fullInfo();
    readArchive(handArchiveOf({}), [&](Q7Archive& a) { info.unarchive(a); });
    EXPECT_EQ(info.toString().str(), u"type=0, vendor=0, model=[], oem=0, name=\"\", hw=\"\", sw=\" ()\"");
    // This 1 comes from the constructor, since the empty group held no version to read.
    EXPECT_EQ(info.version, 1);
}

TEST(Q7ProductInfoTest, LanguageArraysOfCountZeroOrWithRepeatsReadAsSets) {
    auto items = fullItems();
    // A count of 0 is a real value here: it empties the three languages that fullInfo set.
    items.back() = array(21, "languages", Type::UINT32, {});
    Q7ProductInfo info = fullInfo();
    readArchive(handArchiveOf(items), [&](Q7Archive& a) { info.unarchive(a); });
    EXPECT_TRUE(info.languages.empty());

    items.back() = array(21, "languages", Type::UINT32, {5, 1, 5, 5});
    readArchive(handArchiveOf(items), [&](Q7Archive& a) { info.unarchive(a); });
    EXPECT_EQ(info.languages, (std::set<uint32_t>{1, 5}));
    // The same record is read into again. The result is the stored set, with repeats merged and
    // nothing added from the earlier read.
    readXml(xmlDocumentOf(items), [&](Q7Archive& a) { info.unarchive(a); });
    EXPECT_EQ(info.languages, (std::set<uint32_t>{1, 5}));

    // The languages are the last part of the identity in the stream, so leaving item 21 out lets
    // the count and the codes be appended by hand.
    Bytes stream = streamOf(fullItems(), {128, 21});
    append32(stream, 3);
    for (uint32_t code : {7u, 7u, 2u}) append32(stream, code);
    Q7ProductInfo fromStream = plainInfo();
    readStream(stream, fromStream);
    EXPECT_EQ(fromStream.languages, (std::set<uint32_t>{2, 7}));
}

TEST(Q7ProductInfoTest, ItemsOfAnotherTypeRaiseTheArchiveFailure) {
    struct Case {
        const char* what;
        StoredItem item;
        // Position of the item in fullItems that the wrong one replaces.
        size_t index;
    };
    const Case cases[] = {
        {"type as uint16", scalar(1, "type", Type::UINT16, 2), 1},
        {"version as uint32", scalar(128, "version", Type::UINT32, 1), 0},
        {"model line as a scalar", scalar(3, "modelLine", Type::UINT32, 4000), 3},
        {"name as a scalar", scalar(5, "name", Type::UINT8, 1), 5},
        {"languages as a scalar", scalar(21, "languages", Type::UINT32, 1), 11},
    };
    for (const auto& c : cases) {
        auto items = fullItems();
        items[c.index] = c.item;
        for (bool xml : {false, true}) {
            Q7ProductInfo info = plainInfo();
            // A mismatched type has to raise the archive's WrongType code. Handlers are tried in
            // order, so a range failure is caught first and reported as the wrong kind of error.
            try {
                const auto read = [&](Q7Archive& a) { info.unarchive(a); };
                if (xml) readXml(xmlDocumentOf(items), read);
                else readArchive(handArchiveOf(items), read);
                ADD_FAILURE() << c.what << " read without failure";
            } catch (const Q7RangeException&) {
                ADD_FAILURE() << c.what << ": a range failure";
            } catch (const Q7Exception& e) {
                EXPECT_EQ(e.code(), Q7Archive::WrongType) << c.what << (xml ? " xml" : " binary");
            }
        }
    }
}

// A failing item leaves the members read before it with their new values, in the reading
// order: the numbers, the model line, the texts, the firmware type, the languages. A list whose
// own read fails keeps what it held.
TEST(Q7ProductInfoTest, ADamagedItemLeavesTheMembersReadBeforeIt) {
    struct Case {
        size_t index;
        StoredItem damaged;
        std::function<bool(const Q7ProductInfo&)> holds;
    };
    // The reading order differs from the writing order. With a damaged model line, item 3, the OEM
    // code behind it has already been read as 22 while the name is still empty. With a damaged OEM
    // code the vendor is set, but the model line still holds the 0 from construction. A damaged
    // firmware type leaves the texts read and the language set untouched.
    const Case cases[] = {
        {3, scalar(3, "modelLine", Type::UINT32, 1),
         [](const Q7ProductInfo& i) {
             return i.oem == 22 && i.modelLine == plainInfo().modelLine && i.name.isEmpty();
         }},
        {6, scalar(6, "firmwareType", Type::UINT32, 3),
         [](const Q7ProductInfo& i) { return i.swBuild.str() == u"b7" && i.firmwareType == 0 && i.languageSet == 0; }},
        {4, scalar(4, "oem", Type::UINT8, 22),
         [](const Q7ProductInfo& i) { return i.vendor == 1 && i.oem == 0 && i.modelLine == std::vector<uint32_t>{0}; }},
    };
    for (const auto& c : cases) {
        auto items = fullItems();
        items[c.index] = c.damaged;
        // The target starts plain, so a member that still has its zero, empty or {0} value was not
        // reached.
        Q7ProductInfo info = plainInfo();
        EXPECT_THROW(readArchive(handArchiveOf(items), [&](Q7Archive& a) { info.unarchive(a); }), Q7Exception);
        EXPECT_TRUE(c.holds(info)) << int(c.damaged.key);
    }
}

TEST(Q7ProductInfoTest, CountsLargerThanTheDataAreRefusedWithoutAllocating) {
    // The binary archive refuses an array count beyond its size as damage.
    auto items = fullItems();
    std::vector<HandItem> hand;
    for (const auto& item : items) hand.push_back(handItemOf(item));
    // The first member of the array's group is its count; the two codes behind it stay as they
    // are.
    hand[3].members[0] = scalarItem<uint32_t>(1, 0xFFFFFFF0u);
    Q7ProductInfo info = plainInfo();
    try {
        readArchive(handArchive(hand), [&](Q7Archive& a) { info.unarchive(a); });
        ADD_FAILURE() << "a hostile count read";
    } catch (const Q7Exception& e) {
        EXPECT_EQ(e.code(), Q7Archive::Corrupt);
    }
    // A count that fits the archive but not the array's data.
    hand[3].members[0] = scalarItem<uint32_t>(1, 40);
    EXPECT_THROW(readArchive(handArchive(hand), [&](Q7Archive& a) { info.unarchive(a); }), Q7Exception);

    // The stream refuses counts beyond what is left of it.
    for (uint32_t count : {0xFFFFFFFFu, 0x40000000u, 3u}) {
        // The stream holds type 2, vendor 1, the count and then two codes, which is 8 bytes of
        // data. A count of 3 needs 12 and fails by one code. 0x40000000 times four bytes is 2 to
        // the power of 32, which wraps to 0 in 32 bits, so the size check must not be computed in
        // that width.
        Bytes stream;
        append32(stream, 2);
        append32(stream, 1);
        append32(stream, count);
        append32(stream, 4000);
        append32(stream, 4001);
        EXPECT_THROW(readStream(stream, info), Q7RangeException) << count;
    }
}

TEST(Q7ProductInfoTest, TruncatedStreamsAndArchivesFailCleanly) {
    const Bytes stream = streamBytes(fullInfo());
    for (size_t n = 0; n < stream.size(); ++n) {
        Q7ProductInfo info = plainInfo();
        // No shortened stream is complete, since even an empty language list has its count at the
        // end. Every cut must therefore raise a range failure.
        EXPECT_THROW(readExactStream(Bytes(stream.begin(), stream.begin() + n), info), Q7RangeException) << n;
    }
    const Bytes archive = handArchiveOf(fullItems());
    for (size_t n = 0; n < archive.size(); ++n) {
        Q7ProductInfo info = plainInfo();
        // Here a read may succeed or raise a Q7Exception, and both pass. An exception of an
        // unrelated type would escape and fail the test.
        try {
            readArchive(Bytes(archive.begin(), archive.begin() + n), [&](Q7Archive& a) { info.unarchive(a); });
        } catch (const Q7Exception&) {
        }
    }
    const std::string xml = xmlDocumentOf(fullItems());
    // Tries every third length of the text, from the empty document on.
    for (size_t n = 0; n < xml.size(); n += 3) {
        Q7ProductInfo info = plainInfo();
        try {
            readXml(xml.substr(0, n), [&](Q7Archive& a) { info.unarchive(a); });
        } catch (const Q7Exception&) {
        }
    }
}

// A subclass that adds a capability record after the identity, and one below it that adds
// another after its base's.
class InfoWithAccess : public Q7ProductInfo {
public:
    InfoWithAccess() : Q7ProductInfo(10000, 1, 30000, 0, Q7String()) {}
    // The base hook runs first, so the items of each level follow those of the level above it.
    void archiveCaps(Q7Archive& archive) const override {
        Q7ProductInfo::archiveCaps(archive);
        archive.writeObject(40, access, u"remoteAccessableCaps");
    }
    void unarchiveCaps(Q7Archive& archive) override {
        Q7ProductInfo::unarchiveCaps(archive);
        archive.readObject(40, access);
    }
    // Must keep the same order as readCaps below, because the stream has no keys to tell the parts
    // apart.
    void writeCaps(Q7Stream& stream) const override {
        Q7ProductInfo::writeCaps(stream);
        access.write(stream);
    }
    void readCaps(Q7Stream& stream) override {
        Q7ProductInfo::readCaps(stream);
        access.read(stream);
    }
    Q7ProductInfoCaps::RemoteAccessableCaps access;
};

class InfoWithAdmin : public InfoWithAccess {
public:
    // Calls the hook of the class directly above. Going straight to Q7ProductInfo would skip the
    // access record.
    void archiveCaps(Q7Archive& archive) const override {
        InfoWithAccess::archiveCaps(archive);
        archive.write(41, adminLevel, u"adminLevel");
    }
    void unarchiveCaps(Q7Archive& archive) override {
        InfoWithAccess::unarchiveCaps(archive);
        archive.read(41, adminLevel);
    }
    void writeCaps(Q7Stream& stream) const override {
        InfoWithAccess::writeCaps(stream);
        // The stream offers signed bytes. The cast here and the one in readCaps cancel out, so a
        // level of 200 travels as -56 and comes back as 200.
        stream.writeInt8(static_cast<int8_t>(adminLevel));
    }
    void readCaps(Q7Stream& stream) override {
        InfoWithAccess::readCaps(stream);
        adminLevel = static_cast<uint8_t>(stream.readInt8());
    }
    uint8_t adminLevel = 0;
};

TEST(Q7ProductInfoTest, SubclassItemsFollowTheIdentityLevelByLevel) {
    InfoWithAdmin info;
    info.access.supportRtsp = true;
    info.adminLevel = 6;
    const Bytes written = archiveBytes([&](Q7Archive& a) { info.archive(a); });
    // The identity items come first; the records follow in class order.
    Bytes expectedStream = streamBytes(static_cast<const Q7ProductInfo&>(Q7ProductInfo(info)));
    // The copy above is cut down to the base class, whose hooks add nothing of the subclasses, so
    // it yields the identity bytes alone. The access record and then one byte for the level are
    // appended.
    const Bytes accessStream = streamBytes(info.access);
    expectedStream.insert(expectedStream.end(), accessStream.begin(), accessStream.end());
    expectedStream.push_back(6);
    EXPECT_EQ(hex(streamBytes(info)), hex(expectedStream));

    InfoWithAdmin back;
    readArchive(written, [&](Q7Archive& a) {
        back.unarchive(a);
        uint8_t type = 0;
        // Checked while the archive is still open: item 40 is a nested group of its own and not a
        // plain value.
        EXPECT_TRUE(a.itemInfo(40, &type));
        EXPECT_EQ(type, Type::PATH);
    });
    EXPECT_TRUE(back.access.supportRtsp);
    EXPECT_EQ(back.adminLevel, 6);
    EXPECT_TRUE(sameInfo(back, info));
    InfoWithAdmin fromStream;
    readStream(streamBytes(info), fromStream);
    EXPECT_TRUE(fromStream.access.supportRtsp);
    EXPECT_EQ(fromStream.adminLevel, 6);
    EXPECT_TRUE(sameInfo(fromStream, info));
    // A clone of a class without a clone of its own is a plain identity.
    std::unique_ptr<Q7Object> clone(info.clone());
    // Such a clone loses the access record and the level. A subclass that must keep its data when
    // cloned needs its own override.
    EXPECT_EQ(typeid(*clone), typeid(Q7ProductInfo));
}

TEST(Q7ProductInfoTest, ComponentsAreIdentitiesOfTheirOwnClass) {
    Q7ProductInfo_AlarmOut alarmOut;
    EXPECT_EQ(alarmOut.type, 100004u);
    EXPECT_EQ(alarmOut.modelLine, std::vector<uint32_t>{0});
    EXPECT_EQ(alarmOut.vendor, 0u);
    EXPECT_EQ(alarmOut.oem, 0u);
    EXPECT_TRUE(alarmOut.name.isEmpty());
    // Assigning through the base reference copies the whole identity, including type 2, so the
    // component's own type has to be set again afterwards.
    static_cast<Q7ProductInfo&>(alarmOut) = fullInfo();
    alarmOut.type = 100004;
    alarmOut.version = 3;
    std::unique_ptr<Q7Object> clone(alarmOut.clone());
    ASSERT_EQ(typeid(*clone), typeid(Q7ProductInfo_AlarmOut));
    const auto& cloned = static_cast<const Q7ProductInfo&>(*clone);
    EXPECT_EQ(cloned.version, 1);
    alarmOut.version = 1;
    EXPECT_TRUE(sameInfo(cloned, alarmOut));
    // A component writes exactly the identity items.
    auto items = fullItems();
    items[1] = scalar(1, "type", Type::UINT32, 100004);
    // The cast gives the check the component's class, so that the record written and the fresh
    // ones read into are of the same type.
    expectStoredForms(static_cast<const Q7ProductInfo_AlarmOut&>(cloned), items, streamOfInfo(items),
                      [] { return Q7ProductInfo_AlarmOut(); }, sameInfo);

    const std::vector<uint32_t> anyLine{1, 2, 3};
    // The class depends on which factory is called and not on the model line: an empty line works
    // as well as one of three codes. typeid on the dereferenced pointer reports the class actually
    // built.
    EXPECT_EQ(typeid(*Q7ProductInfo::createCamera(anyLine)), typeid(Q7ProductInfo_Camera));
    EXPECT_EQ(typeid(*Q7ProductInfo::createAudioIn({})), typeid(Q7ProductInfo_AudioIn));
    EXPECT_EQ(typeid(*Q7ProductInfo::createAudioOut(anyLine)), typeid(Q7ProductInfo_AudioOut));
    EXPECT_EQ(typeid(*Q7ProductInfo::createAlarmIn(anyLine)), typeid(Q7ProductInfo_AlarmIn));
    EXPECT_EQ(typeid(*Q7ProductInfo::createAlarmOut(anyLine)), typeid(Q7ProductInfo_AlarmOut));
    EXPECT_EQ(typeid(*Q7ProductInfo::createTextIn(anyLine)), typeid(Q7ProductInfo_TextIn));
    // The line passed in is not taken over; the new component has the single code 0 from its
    // constructor.
    EXPECT_EQ(Q7ProductInfo::createTextIn(anyLine)->modelLine, std::vector<uint32_t>{0});
}

}  // namespace
}  // namespace Morv
