/*
 * Checks that the administration settings are written to and read from a binary archive, an XML
 * archive and a plain stream. Three hand-built descriptions of new settings (newSettingsItems,
 * newSettingsStream and newSettingsXml) serve as expected output, so a change of layout or of a
 * default has to be made in each one it touches. filled() gives settings that differ from the
 * defaults; they are round-tripped, and they also serve as the target of reads, where a value that
 * was not read would stand out. The tests of older layouts take the items of new settings, remove
 * some and add others through olderArchive. Exact comparisons need fixUser first, because each new
 * object gets a salt of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HeldRecordTestSupport.h"
#include "ItemTable.h"
#include "PasswordTestSupport.h"
#include "admin/AdminExtraSetup.h"
#include "ui/ProductIdentity.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

using Extra = AdminExtraSetup;
using SN = Extra::SystemNotification;
using IAM = Extra::IAMSetting;

// A user with a salt and cipher text of our choosing, so that the layout is known.
void fixUser(Extra& e) {
    // Both texts are set directly and not through set(), so they are only good for checking where
    // they are stored. The tests that use them compare the stored cipher text and do not ask for
    // the plain user name.
    e.databaseInfo.user.salt = Q7String(u"SALTSALTSALTSALT");
    e.databaseInfo.user.cipherText = Q7String(u"C1PHER");
}

// The cipher text has key 2 and comes before the salt with key 3, in the archive as in the stream.
// The same three members describe the user (key 5) and the password (key 6) of the database group.
std::vector<HandItem> passwordMembers(const std::string& cipher, const std::string& salt) {
    return {scalarItem<uint8_t>(1, 0), stringItem(2, cipher), stringItem(3, salt)};
}

// Used twice in the expected archive: directly as group 5, the older place, and packed as bytes
// inside group 17, the current one. Key 1 is the begin hour: the older-layout test stores 7 there
// and reads it back as beginHour.
std::vector<HandItem> buzzerMembers() {
    return {scalarItem<uint16_t>(1, 0), scalarItem<uint16_t>(2, 0), scalarItem<uint16_t>(3, 23),
            scalarItem<uint16_t>(4, 59), scalarItem<bool>(5, true)};
}

// Keys count only within their group, so the 17 inside group 19 has nothing to do with the
// notifications at the top level. Group 2 is written although it has no members.
HandItem watermarkDefaults() {
    return groupItem(19, {groupItem(17, {scalarItem<uint8_t>(1, 0), groupItem(2, {}), scalarItem<uint32_t>(3, 0xFFFFFF),
                                         scalarItem<uint32_t>(4, 0x141414), scalarItem<uint8_t>(5, 0),
                                         scalarItem<uint32_t>(6, 10), scalarItem<float>(7, 0.0f),
                                         scalarItem<float>(8, 1.0f), scalarItem<uint32_t>(32, 1)})});
}

// The items of new settings, in the order they are written: keys 1 to 9, 11 to 14, 16 to 20.
std::vector<HandItem> newSettingsItems() {
    // Eight numbers of -1, except 300 under key 6. The empty list of texts leaves no item in this
    // group, while the stream form writes a zero count for it.
    std::vector<HandItem> security;
    for (uint8_t key = 1; key <= 8; ++key) security.push_back(scalarItem<int32_t>(key, key == 6 ? 300 : -1));
    // The array of two numbers and the list of two entries run in parallel, the buzzer first and
    // the pop-up second. Each entry is first packed into an archive of its own and then stored as
    // that archive's bytes.
    const HandItem notifications = groupItem(
        17, {groupItem(2, {arrayItem<uint32_t>(1, {16, 32}),
                           listOf(2, {valueMembers(heldBytes(buzzerMembers())),
                                      valueMembers(heldBytes({stringItem(3, ""), scalarItem<uint32_t>(4, 0)}))})})});
    // The order matters, since the test compares whole byte sequences. Keys 10 and 15 are missing
    // because no identity provider is selected; groups 5 and 14 repeat the buzzer and pop-up
    // settings in the form that older layouts use.
    return {
        scalarItem<bool>(1, false),
        scalarItem<uint32_t>(2, 0),
        scalarItem<bool>(3, false),
        scalarItem<bool>(4, true),
        groupItem(5, buzzerMembers()),
        groupItem(6, security),
        groupItem(7, {scalarItem<bool>(2, false), scalarItem<bool>(3, false), scalarItem<uint32_t>(4, 300),
                      scalarItem<bool>(5, false), stringItem(6, ""), stringItem(7, "")}),
        groupItem(8, {stringItem(1, ""), scalarItem<uint16_t>(2, 443), scalarItem<bool>(3, false),
                      scalarItem<uint32_t>(4, 1)}),
        groupItem(9, {scalarItem<int32_t>(1, 1)}),
        groupItem(11, {scalarItem<bool>(1, false), scalarItem<uint8_t>(2, 3), scalarItem<uint8_t>(4, 0),
                       scalarItem<uint8_t>(5, 0), scalarItem<uint8_t>(6, 3), stringItem(7, "")}),
        groupItem(12, {scalarItem<uint32_t>(6, 0), scalarItem<uint32_t>(7, 0), scalarItem<uint32_t>(8, 1500)}),
        scalarItem<uint8_t>(13, 1),
        groupItem(14, {scalarItem<bool>(1, false), scalarItem<uint32_t>(2, 0)}),
        groupItem(16, {stringItem(1, ""), scalarItem<uint16_t>(2, 3306),
                       groupItem(5, passwordMembers("C1PHER", "SALTSALTSALTSALT")), groupItem(6, passwordMembers("", ""))}),
        notifications,
        groupItem(18, {scalarItem<uint8_t>(1, 0)}),
        watermarkDefaults(),
        groupItem(20, {}),
    };
}

// The stream form of new settings, before anything was archived (no notification entries).
Bytes newSettingsStream() {
    // The stream has no keys, so a value is known only by its position and its width. It opens
    // with value1 in one byte, value2 in four, then value3 and value4 in one byte each: seven
    // bytes in which only the last is 1.
    Bytes bytes{0};
    append<uint32_t>(bytes, 0);
    bytes.push_back(0);
    bytes.push_back(1);
    for (int i = 1; i <= 8; ++i) append<int32_t>(bytes, i == 6 ? 300 : -1);
    append<uint32_t>(bytes, 0);  // security texts
    append<uint32_t>(bytes, 0);  // event numbers
    bytes.insert(bytes.end(), {0, 0});
    append<uint32_t>(bytes, 300);
    bytes.push_back(0);
    appendText(bytes, "");
    appendText(bytes, "");
    appendText(bytes, "");  // update host
    append<uint16_t>(bytes, 443);
    bytes.push_back(0);
    append<uint32_t>(bytes, 1);
    append<int32_t>(bytes, 1);  // video analytics
    // The values of keys 1 and 2 of the backup group. The count of the byte set follows and then
    // the values of keys 4, 5 and 6; in the archive the empty set leaves no item at all, so the
    // keys there jump from 2 to 4.
    bytes.insert(bytes.end(), {0, 3});
    append<uint32_t>(bytes, 0);  // backup byte set
    bytes.insert(bytes.end(), {0, 0, 3});
    appendText(bytes, "");
    for (uint32_t v : {0u, 0u, 1500u}) append<uint32_t>(bytes, v);
    bytes.push_back(1);  // value13
    appendText(bytes, "");
    append<uint16_t>(bytes, 3306);
    // The user comes first and then the password, each as one byte, the cipher text and the salt.
    // The password has never been set, so both of its texts are empty.
    bytes.push_back(0);
    appendText(bytes, "C1PHER");
    appendText(bytes, "SALTSALTSALTSALT");
    bytes.push_back(0);
    appendText(bytes, "");
    appendText(bytes, "");
    // Six numbers of four bytes, all zero. This holds only as long as the settings have no
    // notification entries, that is, before they are archived for the first time.
    for (int i = 0; i < 6; ++i) append<uint32_t>(bytes, 0);  // notification numbers, entries, conditions
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0});              // watermark switches, text
    // One byte for the kind and four for the length of the empty text make the five zeros.
    for (uint8_t b : {0, 0, 0, 0, 0}) bytes.push_back(b);    // appearance: kind, empty text
    append<uint32_t>(bytes, 0xFFFFFF);
    append<uint32_t>(bytes, 0x141414);
    bytes.push_back(0);
    append<uint32_t>(bytes, 10);
    append<float>(bytes, 0.0f);
    append<float>(bytes, 1.0f);
    append<uint32_t>(bytes, 1);
    bytes.push_back(0);  // no provider selected
    append<uint32_t>(bytes, 0);
    append<uint32_t>(bytes, 0);
    // The two domain texts are written even when empty, whereas group 20 of the archive then has
    // no members.
    appendText(bytes, "");
    appendText(bytes, "");
    return bytes;
}

// The XML text of new settings: the items of newSettingsItems, with the types the binary form
// does not show.
std::string newSettingsXml() {
    using T = Q7Archive::Type;
    // The array items of the XML helper take 64-bit values, so each byte is widened to one number.
    const auto bytes = [](const Bytes& b) { return std::vector<int64_t>(b.begin(), b.end()); };
    const auto objectOf = [](uint8_t key, std::vector<StoredItem> members) { return object(key, "", std::move(members)); };
    const auto password = [&](uint8_t key, const std::string& cipher, const std::string& salt) {
        return objectOf(key, {scalar(1, "", T::UINT8, 0), string(2, "", cipher), string(3, "", salt)});
    };
    std::vector<StoredItem> security;
    for (uint8_t key = 1; key <= 8; ++key) security.push_back(scalar(key, "", T::INT32, key == 6 ? 300 : -1));
    const std::vector<StoredItem> buzzer{scalar(1, "", T::UINT16, 0), scalar(2, "", T::UINT16, 0),
                                         scalar(3, "", T::UINT16, 23), scalar(4, "", T::UINT16, 59),
                                         scalar(5, "", T::BOOL, 1)};
    // The same helpers build these entries for the binary form, so inside the XML text they remain
    // binary archives, shown as arrays of bytes. A change to buzzerMembers thus alters both
    // expected forms here, but not the separate list of XML items above.
    const Bytes heldBuzzer = heldBytes(buzzerMembers());
    const Bytes heldPopup = heldBytes({stringItem(3, ""), scalarItem<uint32_t>(4, 0)});
    return xmlDocumentOf({
        scalar(1, "", T::BOOL, 0),
        scalar(2, "", T::UINT32, 0),
        scalar(3, "", T::BOOL, 0),
        scalar(4, "", T::BOOL, 1),
        objectOf(5, buzzer),
        objectOf(6, security),
        objectOf(7, {scalar(2, "", T::BOOL, 0), scalar(3, "", T::BOOL, 0), scalar(4, "", T::UINT32, 300),
                     scalar(5, "", T::BOOL, 0), string(6, "", ""), string(7, "", "")}),
        objectOf(8, {string(1, "", ""), scalar(2, "", T::UINT16, 443), scalar(3, "", T::BOOL, 0),
                     scalar(4, "", T::UINT32, 1)}),
        objectOf(9, {scalar(1, "", T::INT32, 1)}),
        objectOf(11, {scalar(1, "", T::BOOL, 0), scalar(2, "", T::UINT8, 3), scalar(4, "", T::UINT8, 0),
                      scalar(5, "", T::UINT8, 0), scalar(6, "", T::UINT8, 3), string(7, "", "")}),
        objectOf(12, {scalar(6, "", T::UINT32, 0), scalar(7, "", T::UINT32, 0), scalar(8, "", T::UINT32, 1500)}),
        scalar(13, "", T::UINT8, 1),
        objectOf(14, {scalar(1, "", T::BOOL, 0), scalar(2, "", T::UINT32, 0)}),
        objectOf(16, {string(1, "", ""), scalar(2, "", T::UINT16, 3306), password(5, "C1PHER", "SALTSALTSALTSALT"),
                      password(6, "", "")}),
        // The buzzer and pop-up entries, each as the binary archive of itself.
        objectOf(17, {objectOf(2, {array(1, "", T::UINT32, {16, 32}),
                                   objects(2, "", {{array(1, "", T::UINT8, bytes(heldBuzzer))},
                                                   {array(1, "", T::UINT8, bytes(heldPopup))}})})}),
        objectOf(18, {scalar(1, "", T::UINT8, 0)}),
        objectOf(19, {objectOf(17, {scalar(1, "", T::UINT8, 0), objectOf(2, {}), scalar(3, "", T::UINT32, 0xFFFFFF),
                                    scalar(4, "", T::UINT32, 0x141414), scalar(5, "", T::UINT8, 0),
                                    scalar(6, "", T::UINT32, 10), real32(7, "", 0.0f), real32(8, "", 1.0f),
                                    scalar(32, "", T::UINT32, 1)})}),
        objectOf(20, {}),
    });
}

// Gives a list with one LDAP setting. Without the six further texts the record has an address only
// and does not count as usable: it is then not written under key 10. The texts correspond to the
// keys 3 and 7 to 11 of the older LDAP item in the layout test.
Extra::IAMSetting::LDAP ldapRecord(bool complete) {
    IAM::LDAP ldap;
    ldap.settings.resize(1);
    IAM::LDAP::Setting& s = ldap.settings[0];
    s.address = Q7String(u"ldap.example");
    // The loop runs over pointers because it has to change the fields of the setting itself; a
    // list of the strings would hold copies.
    if (complete)
        for (Q7String* t : {&s.text3, &s.text7, &s.text8, &s.text9, &s.text10, &s.text11}) *t = Q7String(u"x");
    return ldap;
}

// Settings with every section away from its defaults.
Extra filled() {
    Extra e;
    e.value1 = true;
    e.value2 = 77;
    e.value3 = true;
    e.value4 = false;
    e.value13 = 9;
    e.security.value3 = 12;
    // The second text has letters outside ASCII, so a form that mishandles the encoding fails the
    // round trip.
    e.security.texts = {Q7String(u"a"), Q7String(u"\u00e9t\u00e9")};
    e.event.numbers = {-4, 2, 9};
    e.event.value4 = 60;
    e.event.text7 = Q7String(u"ev");
    e.c2ZeroUpgrade.host = Q7String(u"updates.test");
    e.c2ZeroUpgrade.port = 8443;
    e.videoAnalytics.value1 = -2;
    e.backupSchedule.byteSet = {1, 5};
    e.backupSchedule.text7 = Q7String(u"daily");
    e.personMatchSearchInfo.value6 = 6;
    e.personMatchSearchInfo.value7 = 7;
    e.databaseInfo.host = Q7String(u"db.local");
    e.databaseInfo.password.set(Q7String(u"db-secret"));
    // notification() makes the entry if there is none yet, so the result can be used at once even
    // on new settings. After these two lines the object has two entries, the same number that
    // archiving would create.
    e.systemNotification.notification<SN::BuzzerNotification>(SN::buzzerKind)->endHour = 20;
    e.systemNotification.notification<SN::PopupMessageNotification>(SN::popupMessageKind)->duration = 30;
    e.osdWatermark.option2 = true;
    // The record is passed as a Q7Object, so the provider is stored as an object value. It has to
    // be the complete record, since an incomplete one is not treated as usable.
    e.iamSetting.select(IAM::ldapKind, VariableType(static_cast<const Q7Object&>(ldapRecord(true))));
    e.domain.text2 = Q7String(u"corp");
    return e;
}

class AdminExtraSetupTest : public PasswordTest {};

TEST_F(AdminExtraSetupTest, NewSettingsWriteTheirItemsByteForByteAndCreateTheOlderEntries) {
    Extra e;
    fixUser(e);
    // The stream has to be taken before archiving. archive() adds two notification entries to the
    // object, and the zero counts in newSettingsStream would no longer match.
    EXPECT_EQ(streamBytes(e), newSettingsStream());
    EXPECT_TRUE(e.systemNotification.notifications.empty());
    const Bytes archived = archiveBytes([&](Q7Archive& a) { e.archive(a); });
    EXPECT_EQ(archived, handArchive(newSettingsItems()));
    // Archiving made the buzzer and pop-up entries that the older items come from.
    EXPECT_EQ(e.systemNotification.notifications.size(), 2u);

    // Reading starts from settings that differ from the expected ones. With a new object as
    // target, an item that was never read would go unnoticed, because the default would already be
    // right.
    Extra back = filled();
    readArchive(archived, [&](Q7Archive& a) { back.unarchive(a); });
    // filled() already had two entries, so a count of two, not four, shows that reading replaces
    // the entries and does not add to them.
    EXPECT_EQ(back.systemNotification.notifications.size(), 2u);
    // The entries read are other objects than the ones written.
    back.systemNotification = e.systemNotification;
    EXPECT_TRUE(back.equals(e));
    Extra fromStream = filled();
    readStream(newSettingsStream(), fromStream);
    // Compares the stored text, because the fixed cipher text and salt were not produced by set()
    // and there is no known plain text to compare with.
    EXPECT_EQ(fromStream.databaseInfo.user.cipherText, Q7String(u"C1PHER"));
    EXPECT_TRUE(fromStream.security.equals(e.security));
    EXPECT_TRUE(fromStream.domain.equals(e.domain));
}

TEST_F(AdminExtraSetupTest, NewSettingsWriteTheirXmlTextAndReadItBack) {
    Extra e;
    fixUser(e);
    const std::string expected = newSettingsXml();
    // The same archive() serves both forms: the XML archive is passed where the binary test passes
    // a Q7Archive. As there, archiving creates the two entries, which the expected text already
    // contains.
    EXPECT_EQ(writeXml([&](Q7XmlArchive& a) { e.archive(a); }), expected);

    Extra back = filled();
    readXml(expected, [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_EQ(back.systemNotification.notifications.size(), 2u);
    // The entries read are other objects than the ones written.
    back.systemNotification = e.systemNotification;
    EXPECT_TRUE(back.equals(e));
}

TEST_F(AdminExtraSetupTest, DefaultsOfTheSections) {
    const Extra e;
    EXPECT_EQ(e.databaseInfo.user.get(), Q7String(u"root"));
    // The default user was set as a text and so has a salt. The password was never set, and both
    // of its texts stay empty, which is how an unset password differs from a set one.
    EXPECT_FALSE(e.databaseInfo.user.salt.isEmpty());
    EXPECT_TRUE(e.databaseInfo.password.salt.isEmpty());
    EXPECT_TRUE(e.databaseInfo.password.cipherText.isEmpty());
    EXPECT_EQ(e.databaseInfo.port, 3306);
    EXPECT_EQ(e.personMatchSearchInfo.value8, 1500u);
    EXPECT_EQ(e.value13, 1);
    // Neither the section nor the whole shows the user.
    EXPECT_TRUE(e.databaseInfo.toString().isEmpty());
    EXPECT_EQ(e.toString().find(Q7String(u"root")), Q7String::npos);
}

TEST_F(AdminExtraSetupTest, FilledSettingsComeBackFromEachForm) {
    const Extra e = filled();
    Extra fromBinary, fromXml, fromStream;
    roundTripBinary(e, fromBinary);
    roundTripXml(e, fromXml);
    readStream(streamBytes(e), fromStream);
    for (const Extra* back : {&fromBinary, &fromXml, &fromStream}) {
        EXPECT_EQ(back->security.texts, e.security.texts);
        EXPECT_EQ(back->event.numbers, e.event.numbers);
        // get() returns the plain text, so this passes only if the cipher text and the salt both
        // came back and still belong together.
        EXPECT_EQ(back->databaseInfo.password.get(), Q7String(u"db-secret"));
        EXPECT_EQ(back->iamSetting.selectedKind, IAM::ldapKind);
        EXPECT_EQ(back->systemNotification.notification<SN::BuzzerNotification>(SN::buzzerKind)->endHour, 20);
        // The notification entries are other objects after reading, so only the sections compare.
        Extra same = *back;
        // The copy is needed because back points to a constant object. Giving it the original's
        // entries takes them out of the comparison, so that equals() judges the other sections;
        // the buzzer hour was checked separately above.
        same.systemNotification = e.systemNotification;
        EXPECT_TRUE(same.equals(e));
    }
}

// Key 10 is the older place for LDAP and key 15 the one for Active Directory, while Entra ID has
// neither. A complete LDAP record must appear under key 10 only, and an incomplete one under
// neither key.
TEST_F(AdminExtraSetupTest, TheSelectedProviderIsAlsoWrittenWhereOlderReadersLook) {
    struct Case {
        uint8_t kind;
        bool complete;
        bool key10;
        bool key15;
    };
    const Case cases[] = {
        {IAM::ldapKind, true, true, false},
        {IAM::ldapKind, false, false, false},  // not usable: not written
        {IAM::activeDirectoryKind, true, false, true},
        {IAM::entraIdKind, true, false, false},
    };
    for (const Case& c : cases) {
        Extra e;
        if (c.kind == IAM::ldapKind)
            e.iamSetting.select(c.kind, VariableType(static_cast<const Q7Object&>(ldapRecord(c.complete))));
        else if (c.kind == IAM::activeDirectoryKind)
            e.iamSetting.select(c.kind, VariableType(static_cast<const Q7Object&>(IAM::ActiveDirectory())));
        else
            e.iamSetting.select(c.kind, VariableType(static_cast<const Q7Object&>(IAM::EntraID())));
        // The archive is written and opened again to look for the two keys; nothing is read into
        // settings. The default Active Directory record is enough to be written, unlike LDAP,
        // which needs its texts.
        readArchive(archiveBytes([&](Q7Archive& a) { e.archive(a); }), [&](Q7Archive& a) {
            EXPECT_EQ(a.itemInfo(10), c.key10) << int(c.kind);
            EXPECT_EQ(a.itemInfo(15), c.key15) << int(c.kind);
        });
    }
    // A stored value that is not an archive writes neither, and archiving still succeeds.
    Extra broken;
    // The fields are set directly, without select(), because the point is a stored value that does
    // not match the selected kind: a plain text in the place of an LDAP record.
    broken.iamSetting.selectedKind = IAM::ldapKind;
    broken.iamSetting.settings[IAM::ldapKind] = VariableType(Q7String(u"not an archive"));
    readArchive(archiveBytes([&](Q7Archive& a) { broken.archive(a); }),
                [&](Q7Archive& a) { EXPECT_FALSE(a.itemInfo(10)); });
}

// Archives of the older layout: the new settings' items with some removed and others added.
Bytes olderArchive(const std::vector<uint8_t>& removed, const std::vector<HandItem>& added) {
    // Added items go to the end, after key 20, so the keys are no longer in ascending order.
    // Removing 18 and adding 10 and 15 gives the order 17, 19, 20, 10, 15, which a reader can
    // handle only by looking items up by key. A key that is to be replaced, such as 5, must also
    // be in the removed list, or it would occur twice.
    std::vector<HandItem> items;
    for (HandItem& item : newSettingsItems())
        if (std::find(removed.begin(), removed.end(), item.key) == removed.end()) items.push_back(std::move(item));
    items.insert(items.end(), added.begin(), added.end());
    return handArchive(items);
}

TEST_F(AdminExtraSetupTest, OlderLayoutsAreReadIntoTheCurrentSections) {
    // Only keys 1 and 3 are present, so the older group is also read when some of its members are
    // missing.
    const HandItem buzzer5 = groupItem(5, {scalarItem<uint16_t>(1, 7), scalarItem<uint16_t>(3, 19)});
    const HandItem enabled14 = groupItem(14, {scalarItem<bool>(1, true), scalarItem<uint32_t>(2, 60)});
    const HandItem ldap10 = groupItem(10, {listOf(1, {{stringItem(1, "ldap.example"), stringItem(3, "x"),
                                                       stringItem(7, "x"), stringItem(8, "x"), stringItem(9, "x"),
                                                       stringItem(10, "x"), stringItem(11, "x")}})});
    // Has an address but none of the further texts, so it must lose to the Active Directory item
    // although LDAP otherwise comes first.
    const HandItem partLdap10 = groupItem(10, {listOf(1, {{stringItem(1, "ldap.example")}})});
    const HandItem directory15 = groupItem(15, {scalarItem<bool>(3, true)});
    // A text where a switch is expected makes the group unreadable. The expected result is no
    // provider at all, while the rest of the archive is still read.
    const HandItem damaged15 = groupItem(15, {stringItem(3, "not a switch")});
    struct Case {
        const char* what;
        std::vector<uint8_t> removed;
        std::vector<HandItem> added;
        uint8_t value13;
        bool current;
        uint32_t popupDuration;
        uint16_t buzzerBegin;
        uint8_t selected;
        size_t storedProviders;
    };
    // Without key 18 the selection comes from the older items. A complete LDAP record and an
    // Active Directory record are both stored, giving 2 providers with LDAP selected; if the LDAP
    // record is incomplete, only the directory is stored and selected, giving 1. In the first row
    // the missing key 13 gives 0, neither the default 1 nor the 9 of filled().
    const Case cases[] = {
        {"no key 13", {13}, {}, 0, true, 0, 0, 0, 0},
        {"no key 17 nor 14, key 5", {5, 14, 17}, {buzzer5}, 1, false, 0, 7, 0, 0},
        {"key 14 enabled", {5, 14, 17}, {enabled14}, 1, false, 60, 0, 0, 0},
        {"keys 10 and 15, LDAP complete", {18}, {ldap10, directory15}, 1, true, 0, 0, IAM::ldapKind, 2},
        {"keys 10 and 15, LDAP incomplete", {18}, {partLdap10, directory15}, 1, true, 0, 0,
         IAM::activeDirectoryKind, 1},
        {"key 15 unreadable", {18}, {damaged15}, 1, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Extra e = filled();
        // The entries and the providers of filled() are removed, so whatever the checks below find
        // comes from the archive and not from the earlier state.
        e.systemNotification.notifications.clear();
        e.iamSetting = IAM();
        readArchive(olderArchive(c.removed, c.added), [&](Q7Archive& a) { e.unarchive(a); });
        EXPECT_EQ(e.value13, c.value13) << c.what;
        EXPECT_EQ(e.systemNotification.isCurrentFormat, c.current) << c.what;
        auto popup = e.systemNotification.notification<SN::PopupMessageNotification>(SN::popupMessageKind);
        EXPECT_EQ(popup->duration, c.popupDuration) << c.what;
        auto buzzer = e.systemNotification.notification<SN::BuzzerNotification>(SN::buzzerKind);
        EXPECT_EQ(buzzer->beginHour, c.buzzerBegin) << c.what;
        EXPECT_EQ(e.iamSetting.selectedKind, c.selected) << c.what;
        EXPECT_EQ(e.iamSetting.settings.size(), c.storedProviders) << c.what;
        // The items after the older ones are still found: the domain's empty group empties it.
        EXPECT_TRUE(e.domain.text2.isEmpty()) << c.what;
    }
}

TEST_F(AdminExtraSetupTest, CopiesCompareEqualAndEachSectionCounts) {
    const Extra original = filled();
    Extra copy(original);
    EXPECT_TRUE(copy.equals(original));
    // clone() hands over a new object that the caller must delete, hence the unique_ptr. The cast
    // then shows that the copy has the full type and not just that of the base class.
    std::unique_ptr<Q7Object> cloned(original.clone());
    ASSERT_TRUE(dynamic_cast<Extra*>(cloned.get()));
    EXPECT_TRUE(dynamic_cast<Extra*>(cloned.get())->equals(original));
    Extra assigned;
    assigned.assign(original);
    EXPECT_TRUE(assigned.equals(original));
    // Assigning an object to itself must leave it as it was; an assign() that cleared its lists
    // before copying would lose them here.
    assigned.assign(assigned);
    EXPECT_TRUE(assigned.equals(original));

    // Users set separately from the same text have other salts and still compare equal.
    Extra a, b;
    EXPECT_NE(a.databaseInfo.user.salt, b.databaseInfo.user.salt);
    EXPECT_TRUE(a.equals(b));

    // Each change must give a value that filled() does not have, or the objects would stay equal.
    // For example value13 goes from 9 to 2, and 100 is not yet in the set {-4, 2, 9}.
    const std::function<void(Extra&)> changes[] = {
        [](Extra& e) { e.value13 = 2; },
        [](Extra& e) { e.security.texts.push_back(Q7String(u"z")); },
        [](Extra& e) { e.event.numbers.insert(100); },
        [](Extra& e) { e.c2ZeroUpgrade.value4 = 5; },
        [](Extra& e) { e.videoAnalytics.value1 = 0; },
        [](Extra& e) { e.backupSchedule.value6 = 1; },
        [](Extra& e) { e.personMatchSearchInfo.value8 = 1; },
        [](Extra& e) { e.databaseInfo.user.set(Q7String(u"admin")); },
        [](Extra& e) { e.systemNotification.values[1] = 1; },
        [](Extra& e) { e.osdWatermark.text = Q7String(u"w"); },
        [](Extra& e) { e.iamSetting.selectedKind = 0; },
        [](Extra& e) { e.domain.text1 = Q7String(u"d"); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        // A fresh copy for each change keeps the changes apart, so a failure at index i points to
        // one field that equals() leaves out.
        Extra changed(original);
        changes[i](changed);
        EXPECT_FALSE(changed.equals(original)) << i;
        EXPECT_TRUE(changed.notEquals(original)) << i;
    }
}

TEST_F(AdminExtraSetupTest, TheUpdateServerHostIsASettingAndNoneForOem29) {
    // The OEM code and the default host are shared by the whole program, so both are put back at
    // the end. The checks in between are EXPECT and not ASSERT, because an early return would skip
    // that and leave later tests with a changed host or code.
    const int32_t oem = productIdentity.oemCode;
    EXPECT_TRUE(Extra::C2ZeroUpgrade().host.isEmpty());
    Extra::C2ZeroUpgrade::setDefaultHost(Q7String(u"updates.example.test"));
    EXPECT_EQ(Extra::C2ZeroUpgrade().host, Q7String(u"updates.example.test"));
    // Code 29 takes precedence over the default host that is still set; only the host is emptied,
    // and the port remains 443.
    productIdentity.oemCode = 29;
    EXPECT_TRUE(Extra::C2ZeroUpgrade().host.isEmpty());
    EXPECT_EQ(Extra::C2ZeroUpgrade().port, 443);
    productIdentity.oemCode = oem;
    Extra::C2ZeroUpgrade::setDefaultHost(Q7String());
}

TEST_F(AdminExtraSetupTest, AbsentListsAndDomainTextsReadAsEmptyAndScalarsStay) {
    Extra e = filled();
    // The groups are present but empty. Lists and domain texts are then cleared, while numbers and
    // the backup text keep what the object had, so reading into used settings merges with them.
    // Key 2 is missing altogether, and value2 stays 77.
    readArchive(handArchive({groupItem(6, {}), groupItem(7, {}), groupItem(11, {}), groupItem(20, {})}),
                [&](Q7Archive& a) { e.unarchive(a); });
    EXPECT_TRUE(e.security.texts.empty());
    EXPECT_TRUE(e.event.numbers.empty());
    EXPECT_TRUE(e.backupSchedule.byteSet.empty());
    EXPECT_TRUE(e.domain.text2.isEmpty());
    EXPECT_EQ(e.security.value3, 12);
    EXPECT_EQ(e.event.value4, 60u);
    EXPECT_EQ(e.backupSchedule.text7, Q7String(u"daily"));
    EXPECT_EQ(e.value2, 77u);
}

}  // namespace
