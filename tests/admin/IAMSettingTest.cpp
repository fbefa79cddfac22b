/*
 * Checks the record that keeps one stored value for each identity provider kind together with the
 * selected kind. Selecting a kind stores the provider's archive bytes; settingFor decodes them
 * into a new provider object, and isActive judges the selected kind by what it decodes. Sample
 * supplies a filled record along with the same content laid out by hand, which the tests compare
 * in archive, XML and stream form. Further tests cover values that are missing, damaged or of
 * unknown kind, and when the LDAP passwords are enciphered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HeldRecordTestSupport.h"
#include "PasswordTestSupport.h"
#include "admin/AdminExtraSetup.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

using IAM = AdminExtraSetup::IAMSetting;
using LdapSetting = IAM::LDAP::Setting;

// The hand-made layouts below repeat most of these values as literals, so a change here has to be
// made in settingMembers and appendSetting too.
LdapSetting completeSetting() {
    LdapSetting s;
    s.address = Q7String(u"ldap.example");
    s.port = 636;
    s.password = Q7String(u"bind-secret");
    s.loginElement.value1 = 4;
    s.loginElement.text17 = Q7String(u"element-secret");
    s.text14 = Q7String(u"t14");
    // Entry i is the text stored under key i + 3 and gets that key as its value: text3 becomes
    // "t3", text11 becomes "t11". Two swapped keys would therefore show in the bytes.
    Q7String* texts[] = {&s.text3, &s.text4, &s.text5, &s.text6, &s.text7, &s.text8, &s.text9, &s.text10, &s.text11};
    for (int i = 0; i < 9; ++i) *texts[i] = Q7String("t" + std::to_string(i + 3));
    s.value15 = true;
    return s;
}

// The setting's items in key order, the password as the given item.
std::vector<HandItem> settingMembers(const LdapSetting& s, HandItem password) {
    // Only address and port are taken from the setting. The remaining items are the literals of
    // completeSetting, so this layout does not fit a setting with other values.
    std::vector<HandItem> items{stringItem(1, s.address.toStdString()), scalarItem<uint16_t>(2, s.port)};
    for (int key = 3; key <= 11; ++key) items.push_back(stringItem(static_cast<uint8_t>(key), "t" + std::to_string(key)));
    items.push_back(std::move(password));
    // The login element. In its group 3, the 4 at key 1 and the text at key 17 are what
    // completeSetting assigns; the 200 at key 16 and the zeros are values it leaves at their
    // defaults.
    items.push_back(groupItem(13, {scalarItem<int32_t>(1, 0), groupItem(2, {}),
                                   groupItem(3, {scalarItem<int32_t>(1, 4), scalarItem<int32_t>(16, 200),
                                                 stringItem(17, "element-secret"), scalarItem<int32_t>(19, 0),
                                                 scalarItem<int32_t>(20, 0)})}));
    items.push_back(stringItem(14, "t14"));
    items.push_back(scalarItem<bool>(15, true));
    return items;
}

// The password as a plain text under key 12, which is how it is written while the switch is off
// and how it can still be read when the switch is on.
std::vector<HandItem> plainSettingMembers(const LdapSetting& s) {
    return settingMembers(s, stringItem(12, s.password.toStdString()));
}

// The stream form follows the archive's key order but drops keys and groups, so the login
// element's fields lie directly between the password and text14. Field widths matter here: one
// wrong width would shift everything after it.
void appendSetting(Bytes& bytes, const LdapSetting& s) {
    appendText(bytes, s.address.toStdString());
    append<uint16_t>(bytes, s.port);
    for (int key = 3; key <= 11; ++key) appendText(bytes, "t" + std::to_string(key));
    appendText(bytes, "bind-secret");
    append<int32_t>(bytes, 0);
    append<uint32_t>(bytes, 0);
    append<int32_t>(bytes, 4);
    append<int32_t>(bytes, 200);
    appendText(bytes, "element-secret");
    append<int32_t>(bytes, 0);
    append<int32_t>(bytes, 0);
    appendText(bytes, "t14");
    bytes.push_back(1);
}

// A record with all three providers, the providers it was made from, and the expected bytes of
// each stored value. The expected bytes are put together by hand and not taken from the record.
struct Sample {
    IAM record;
    IAM::LDAP ldap;
    IAM::ActiveDirectory directory;
    IAM::EntraID entra;
    std::vector<Bytes> held;

    Sample() {
        ldap.settings = {completeSetting()};
        directory.value3 = true;
        // Set so that the tests can show this text being lost: the provider's archive holds only
        // its switch.
        directory.text = Q7String(u"not stored");
        entra.identifier1 = Q7String(u"tenant");
        entra.identifier2 = Q7String(u"client");
        // The cast makes VariableType take the provider as a Q7Object and hold its archived form.
        // Each call also changes the selection, so the LDAP call must stay last for the selected
        // kind to be 1.
        record.select(IAM::activeDirectoryKind, VariableType(static_cast<const Q7Object&>(directory)));
        record.select(IAM::entraIdKind, VariableType(static_cast<const Q7Object&>(entra)));
        record.select(IAM::ldapKind, VariableType(static_cast<const Q7Object&>(ldap)));
        // In order of kind, so held[i] belongs to kind i + 1. The tests and both layouts below
        // depend on that order.
        held = {
            heldBytes({listOf(1, {plainSettingMembers(ldap.settings[0])})}),
            heldBytes({scalarItem<bool>(3, true)}),
            heldBytes({scalarItem<uint8_t>(1, 3), groupItem(2, {}),
                       groupItem(3, {stringItem(1, "tenant"), stringItem(2, "client")})}),
        };
    }

    // The map is stored as two parallel lists in group 2: the kinds as a byte array at key 1 and
    // the values at key 2. A value belongs to the kind at the same position.
    Bytes archived() const {
        std::vector<std::vector<HandItem>> values;
        for (const Bytes& value : held) values.push_back(valueMembers(value));
        return handArchive(
            {scalarItem<uint8_t>(1, 1), groupItem(2, {arrayItem<uint8_t>(1, {1, 2, 3}), listOf(2, values)})});
    }

    // Begins with the selected kind. Kinds and values each have their own UINT32 count, here 3
    // both times, and each value is preceded by its length in bytes.
    Bytes streamed() const {
        Bytes bytes{1};
        append<uint32_t>(bytes, 3);
        for (uint8_t kind : {1, 2, 3}) bytes.push_back(kind);
        append<uint32_t>(bytes, 3);
        for (const Bytes& value : held) appendValue(bytes, value);
        return bytes;
    }
};

class IAMSettingTest : public PasswordTest {};

TEST_F(IAMSettingTest, AllThreeProvidersByteForByteAndBackFromEachForm) {
    const Sample sample;
    // Looks at the stored values first, so that a mistake in a provider's own layout shows up
    // separately from one in the surrounding record.
    for (size_t i = 0; i < sample.held.size(); ++i)
        EXPECT_EQ(bytesOf(sample.record.settings.at(static_cast<uint8_t>(i + 1))), sample.held[i]) << i;
    const Bytes archived = sample.archived();
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { sample.record.archive(a); }), archived);
    EXPECT_EQ(streamBytes(sample.record), sample.streamed());

    IAM fromBinary, fromXml, fromStream;
    readArchive(archived, [&](Q7Archive& a) { fromBinary.unarchive(a); });
    roundTripXml(sample.record, fromXml);
    readStream(sample.streamed(), fromStream);
    for (const IAM* back : {&fromBinary, &fromXml, &fromStream}) {
        EXPECT_TRUE(back->equals(sample.record));
        EXPECT_TRUE(back->isActive(IAM::ldapKind));
        // The cast also proves that the kind led to the right class; it gives null for any other
        // provider.
        const auto ldap = std::dynamic_pointer_cast<IAM::LDAP>(back->settingFor(IAM::ldapKind));
        ASSERT_TRUE(ldap);
        EXPECT_TRUE(ldap->equals(sample.ldap));
        EXPECT_EQ(ldap->settings[0].password, Q7String(u"bind-secret"));
        const auto directory = std::dynamic_pointer_cast<IAM::ActiveDirectory>(back->settingFor(2));
        ASSERT_TRUE(directory);
        EXPECT_TRUE(directory->value3);
        // The sample's directory has a text here, but it was already lost when the value was
        // stored.
        EXPECT_TRUE(directory->text.isEmpty());
        const auto entra = std::dynamic_pointer_cast<IAM::EntraID>(back->settingFor(3));
        ASSERT_TRUE(entra);
        EXPECT_TRUE(entra->equalsEntraID(sample.entra));
        EXPECT_TRUE(entra->isValid());
    }
}

TEST_F(IAMSettingTest, TheProvidersStreamForms) {
    const Sample sample;
    // An LDAP provider streams a UINT32 count and then its settings. Active Directory is the
    // single byte of its switch, and Entra ID is its kind byte 3 followed by two texts.
    Bytes ldap;
    append<uint32_t>(ldap, 1);
    appendSetting(ldap, sample.ldap.settings[0]);
    EXPECT_EQ(streamBytes(sample.ldap), ldap);
    EXPECT_EQ(streamBytes(sample.directory), Bytes{1});
    Bytes entra{3};
    appendText(entra, "tenant");
    appendText(entra, "client");
    EXPECT_EQ(streamBytes(sample.entra), entra);
    IAM::LDAP ldapBack;
    IAM::EntraID entraBack;
    readStream(ldap, ldapBack);
    readStream(entra, entraBack);
    EXPECT_TRUE(ldapBack.equals(sample.ldap));
    EXPECT_TRUE(entraBack.equalsEntraID(sample.entra));
    // A setting count beyond the data is refused.
    Bytes many;
    // A count of 16,777,215 with no data behind it.
    append<uint32_t>(many, 0x00FFFFFFu);
    EXPECT_THROW(readStream(many, ldapBack), Q7Exception);
}

TEST_F(IAMSettingTest, ANewRecordSelectsNothingAndIsActiveForKindZeroOnly) {
    const IAM empty;
    // With no settings only the kind is written; group 2 is left out and not stored empty.
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { empty.archive(a); }), handArchive({scalarItem<uint8_t>(1, 0)}));
    EXPECT_TRUE(empty.isActive(0));
    for (uint8_t kind : {1, 2, 3, 4}) EXPECT_FALSE(empty.isActive(kind));
    EXPECT_EQ(empty.selectedSetting().size(), 0u);
    // Reading an archive without settings empties them; an absent kind leaves the selection.
    Sample sample;
    // The two members behave differently when their items are absent: the map is emptied, while
    // selectedKind keeps its 1. Kind 1 is then selected without a value, which counts as not
    // active.
    readArchive(handArchive({}), [&](Q7Archive& a) { sample.record.unarchive(a); });
    EXPECT_EQ(sample.record.selectedKind, 1);
    EXPECT_TRUE(sample.record.settings.empty());
    EXPECT_FALSE(sample.record.isActive(1));
}

// Runs each change on a complete setting and expects isComplete on the setting and isActive on the
// record to agree. The cases show address and texts 3, 7, 9 and 11 to be required, while texts 4
// to 6, the password and text14 may be empty.
TEST_F(IAMSettingTest, AnLdapSelectionIsActiveWhileItsFirstSettingIsComplete) {
    struct Case {
        const char* what;
        void (*change)(LdapSetting&);
        bool complete;
    };
    const std::vector<Case> cases = {
        {"all set", [](LdapSetting&) {}, true},
        {"no address", [](LdapSetting& s) { s.address.clear(); }, false},
        {"no text3", [](LdapSetting& s) { s.text3.clear(); }, false},
        {"no text7", [](LdapSetting& s) { s.text7.clear(); }, false},
        {"no text9", [](LdapSetting& s) { s.text9.clear(); }, false},
        {"no text11", [](LdapSetting& s) { s.text11.clear(); }, false},
        {"no texts 4 to 6, password or text14",
         [](LdapSetting& s) {
             s.text4.clear();
             s.text5.clear();
             s.text6.clear();
             s.password.clear();
             s.text14.clear();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IAM::LDAP ldap;
        // The second setting is left at its defaults and is incomplete, which must not affect the
        // result.
        ldap.settings = {completeSetting(), LdapSetting()};
        c.change(ldap.settings[0]);
        EXPECT_EQ(ldap.settings[0].isComplete(), c.complete);
        IAM record;
        // The change has to be made before this line, since the record keeps the provider's bytes
        // as they are at this moment.
        record.select(IAM::ldapKind, VariableType(static_cast<const Q7Object&>(ldap)));
        EXPECT_EQ(record.isActive(IAM::ldapKind), c.complete);
        EXPECT_FALSE(record.isActive(IAM::activeDirectoryKind));
        // Kind 0 is active only while it is the selected kind; here that is 1.
        EXPECT_FALSE(record.isActive(0));
    }
    // Only the first setting counts; no setting is not valid.
    IAM::LDAP secondOnly;
    secondOnly.settings = {LdapSetting(), completeSetting()};
    EXPECT_FALSE(secondOnly.isValid());
    EXPECT_FALSE(IAM::LDAP().isValid());
}

// Selecting kind 0 changes only the selection. The value passed with it is dropped, no entry 0
// appears in the map, and the other kinds' values remain available for a later selection.
TEST_F(IAMSettingTest, SelectingKindZeroKeepsTheSettingsAndSelectedSettingFollowsTheKind) {
    Sample sample;
    const auto before = sample.record.settings;
    EXPECT_TRUE(sample.record.selectedSetting() == before.at(1));
    sample.record.select(0, VariableType(Q7String(u"ignored")));
    EXPECT_EQ(sample.record.selectedKind, 0);
    EXPECT_TRUE(sample.record.settings == before);
    EXPECT_TRUE(sample.record.isActive(0));
    EXPECT_EQ(sample.record.selectedSetting().size(), 0u);
    // A later selection replaces the kind's value.
    IAM::ActiveDirectory off;
    sample.record.select(2, VariableType(static_cast<const Q7Object&>(off)));
    EXPECT_TRUE(sample.record.selectedSetting() == VariableType(static_cast<const Q7Object&>(off)));
    // The new value has its switch off and is still active: the validity of an Active Directory
    // provider does not depend on value3.
    EXPECT_TRUE(sample.record.isActive(2));
}

TEST_F(IAMSettingTest, SettingsAreDecodedAfreshAndUnknownKindsAreKeptAsTheyAre) {
    Sample sample;
    const auto first = std::dynamic_pointer_cast<IAM::EntraID>(sample.record.settingFor(3));
    // Changes only the decoded object. To change the record, a provider has to be passed to select
    // again.
    first->identifier1.clear();
    const auto second = std::dynamic_pointer_cast<IAM::EntraID>(sample.record.settingFor(3));
    EXPECT_EQ(second->identifier1, Q7String(u"tenant"));
    EXPECT_NE(first, second);

    // Kind 4 has no provider class and kind 0 means no selection, so neither can be decoded, yet
    // their values must survive a round trip unchanged.
    const VariableType opaque(Q7String(u"kind four"));
    sample.record.settings[4] = opaque;
    sample.record.settings[0] = opaque;
    EXPECT_EQ(sample.record.settingFor(4), nullptr);
    EXPECT_EQ(sample.record.settingFor(0), nullptr);
    // A known kind also gives null when the record holds no value for it, so callers have to test
    // the pointer.
    EXPECT_EQ(IAM().settingFor(1), nullptr);
    IAM back;
    roundTripBinary(sample.record, back);
    EXPECT_TRUE(back.settings.at(4) == opaque);
    EXPECT_TRUE(back.equals(sample.record));
    // Equality is by the stored bytes; a clone shares them.
    std::unique_ptr<Q7Object> copy(sample.record.clone());
    auto* clone = dynamic_cast<IAM*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->equals(sample.record));
    // Compares pointers, not contents: the clone's value refers to the same buffer as the
    // original.
    EXPECT_EQ(clone->settings.at(4).bytes(), opaque.bytes());
    // Replaces the entry in the clone's own map. The texts differ in one capital letter, which is
    // enough to make the records unequal.
    clone->settings[4] = VariableType(Q7String(u"kind Four"));
    EXPECT_TRUE(clone->notEquals(sample.record));
}

// A value that is present but does not have the provider's layout gives a provider with default
// content and the requested kind, not null. Null is kept for absent values and kinds without a
// class.
TEST_F(IAMSettingTest, StoredRecordsThatCannotBeReadDecodeAsDefaultRecords) {
    struct Case {
        const char* what;
        uint8_t kind;
        Bytes bytes;
    };
    // The cases stop at different depths: no bytes at all, an archive without item 1, a missing
    // group, and items whose type is not the expected one, such as a UINT32 where the switch
    // should be a bool.
    const std::vector<Case> cases = {
        {"Entra ID without group 2", 3, heldBytes({scalarItem<uint8_t>(1, 3)})},
        {"Entra ID without group 3", 3, heldBytes({scalarItem<uint8_t>(1, 3), groupItem(2, {})})},
        {"an LDAP record under kind 3", 3, heldBytes({listOf(1, {})})},
        {"an empty value", 3, {}},
        {"no item 1", 3, handArchive({})},
        {"an LDAP list of another type", 1, heldBytes({scalarItem<uint32_t>(1, 1)})},
        {"an Active Directory switch of another type", 2, heldBytes({scalarItem<uint32_t>(3, 1)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IAM record;
        VariableType value;
        // For the empty case the value stays as constructed, which stores an entry of no bytes
        // under the kind.
        if (!c.bytes.empty())
            readArchive(handArchive({arrayItem<uint8_t>(1, c.bytes)}), [&](Q7Archive& a) { value.unarchive(a); });
        record.select(c.kind, value);
        const IAM::SettingPtr setting = record.settingFor(c.kind);
        ASSERT_TRUE(setting);
        // Holds for kind 3 as well, although that provider reads its kind from the stored bytes
        // and could have been left with another one.
        EXPECT_EQ(setting->kind(), c.kind);
        if (c.kind == 3) {
            const auto entra = std::dynamic_pointer_cast<IAM::EntraID>(setting);
            ASSERT_TRUE(entra);
            EXPECT_TRUE(entra->identifier1.isEmpty());
            EXPECT_FALSE(entra->isValid());
            // Default identifiers are empty and so not valid, which means a damaged Entra ID value
            // counts as not active and raises no exception.
            EXPECT_FALSE(record.isActive(3));
        } else if (c.kind == 1) {
            EXPECT_TRUE(std::dynamic_pointer_cast<IAM::LDAP>(setting)->settings.empty());
        } else {
            EXPECT_FALSE(std::dynamic_pointer_cast<IAM::ActiveDirectory>(setting)->value3);
        }
    }
    // Bytes that are not an archive are the caller's exception.
    IAM record;
    VariableType garbage;
    // Twenty bytes that do not form an archive. Unlike the cases above, this failure is passed on,
    // by isActive too because it decodes the value.
    readArchive(handArchive({arrayItem<uint8_t>(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20})}),
                [&](Q7Archive& a) { garbage.unarchive(a); });
    record.select(3, garbage);
    EXPECT_THROW(record.settingFor(3), Q7Exception);
    EXPECT_THROW(record.isActive(3), Q7Exception);
}

TEST_F(IAMSettingTest, SingleSignOnNeedsItsGroupsAfterTheKind) {
    IAM::EntraID entra;
    entra.identifier1 = Q7String(u"keep");
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { IAM::EntraID().archive(a); }),
              handArchive({scalarItem<uint8_t>(1, 3), groupItem(2, {}), groupItem(3, {stringItem(1, ""), stringItem(2, "")})}));
    try {
        // The kind is read before group 2 is looked for. The read therefore fails with the kind
        // already changed to 7 and the identifiers untouched: a failed read does not restore the
        // object.
        readArchive(handArchive({scalarItem<uint8_t>(1, 7)}), [&](Q7Archive& a) { entra.unarchive(a); });
        FAIL() << "no exception";
    } catch (const Q7Exception& e) {
        EXPECT_EQ(e.code(), Q7Archive::PathNotFound);
    }
    EXPECT_EQ(entra.kind(), 7);
    EXPECT_EQ(entra.identifier1, Q7String(u"keep"));
    // With group 2 present, the missing group 3 is still an error.
    EXPECT_THROW(readArchive(handArchive({scalarItem<uint8_t>(1, 3), groupItem(2, {})}),
                             [&](Q7Archive& a) { entra.unarchive(a); }),
                 Q7Exception);
    // The inherited comparison looks at the kind only.
    IAM::EntraID other;
    other.identifier2 = Q7String(u"x");
    // The identifiers differ, yet equals reports equality. Code that needs them compared has to
    // call equalsEntraID.
    EXPECT_TRUE(other.equals(IAM::EntraID()));
    EXPECT_FALSE(other.equalsEntraID(IAM::EntraID()));
    EXPECT_TRUE(other.notEqualsEntraID(IAM::EntraID()));
    std::unique_ptr<Q7Object> copy(other.clone());
    ASSERT_NE(dynamic_cast<IAM::EntraID*>(copy.get()), nullptr);
    EXPECT_TRUE(dynamic_cast<IAM::EntraID*>(copy.get())->equalsEntraID(other));
}

// Text and login element are lost in an archive but kept by clone, and equals ignores them: the
// directory read back equals the original although its text is empty and its value1 is 1 where the
// original has 9.
TEST_F(IAMSettingTest, AnActiveDirectoryRecordKeepsOnlyItsSwitch) {
    IAM::ActiveDirectory directory;
    directory.text = Q7String(u"lost");
    directory.loginElement.value1 = 9;
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { directory.archive(a); }), handArchive({scalarItem<bool>(3, false)}));
    IAM::ActiveDirectory back;
    roundTripBinary(directory, back);
    EXPECT_TRUE(back.text.isEmpty());
    EXPECT_EQ(back.loginElement.value1, 1);
    EXPECT_TRUE(back.equals(directory));
    std::unique_ptr<Q7Object> copy(directory.clone());
    EXPECT_EQ(dynamic_cast<IAM::ActiveDirectory*>(copy.get())->text, Q7String(u"lost"));
    EXPECT_TRUE(directory.isValid());
}

TEST_F(IAMSettingTest, TheLdapPasswordIsEncipheredOnlyWithTheSwitchAndAKeyedArchive) {
    const Q7String key(testKey);
    const LdapSetting fresh;
    // A new setting: port 389 as UINT16 under key 2, the empty password as a text under 12.
    std::vector<HandItem> defaults{stringItem(1, ""), scalarItem<uint16_t>(2, 389)};
    // Runs to 12, so it covers texts 3 to 11 and also the empty password, which is written as a
    // plain text here.
    for (uint8_t k = 3; k <= 12; ++k) defaults.push_back(stringItem(k, ""));
    defaults.push_back(groupItem(13, {scalarItem<int32_t>(1, 0), groupItem(2, {}),
                                      groupItem(3, {scalarItem<int32_t>(1, 1), scalarItem<int32_t>(16, 200),
                                                    stringItem(17, ""), scalarItem<int32_t>(19, 0),
                                                    scalarItem<int32_t>(20, 0)})}));
    defaults.push_back(stringItem(14, ""));
    defaults.push_back(scalarItem<bool>(15, false));
    // The archive has a key but the switch is still off, and the bytes are the same as those of a
    // plain archive. The key alone enciphers nothing.
    EXPECT_EQ(keyedBytes(key, [&](Q7Archive& a) { fresh.archive(a); }), handArchive(defaults));

    const LdapSetting setting = completeSetting();
    EXPECT_EQ(keyedBytes(key, [&](Q7Archive& a) { setting.archive(a); }), handArchive(plainSettingMembers(setting)));

    passwordArchiveEncryption = true;
    // With the switch on, both secrets change form: the setting's password under key 12 and the
    // login element's text under key 17.
    const Bytes enciphered = keyedBytes(key, [&](Q7Archive& a) { setting.archive(a); });
    const std::string text(enciphered.begin(), enciphered.end());
    EXPECT_EQ(text.find("bind-secret"), std::string::npos);
    EXPECT_EQ(text.find("element-secret"), std::string::npos);
    PasswordString stored;
    // Opened without the key, so the stored password record is read as it stands and then
    // deciphered with the key passed to get.
    readArchive(enciphered, [&](Q7Archive& a) { ASSERT_TRUE(a.readObject(12, stored)); });
    EXPECT_EQ(stored.get(&key), Q7String(u"bind-secret"));
    readArchive(enciphered, [&](Q7Archive& a) {
        // Item 17 lies in group 3 of the login element's group 13, so the archive has to be moved
        // there before reading.
        a.pathFromRoot({13, 3});
        ASSERT_TRUE(a.readObject(17, stored));
    });
    EXPECT_EQ(stored.get(&key), Q7String(u"element-secret"));
    LdapSetting back;
    readKeyed(key, enciphered, [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_TRUE(back.equals(setting));
    LdapSetting older;
    // The switch is still on here, but key 12 holds a plain text. Reading goes by the form of the
    // item found, so archives written with the switch off remain readable.
    readKeyed(key, handArchive(plainSettingMembers(setting)), [&](Q7Archive& a) { older.unarchive(a); });
    EXPECT_TRUE(older.equals(setting));
}

TEST_F(IAMSettingTest, ListsAreReadOverTheSettingsHeldAndNoPasswordShows) {
    // A setting missing from the stored element keeps what the held setting had.
    IAM::LDAP ldap;
    ldap.settings = {completeSetting(), completeSetting(), completeSetting()};
    // Neither the default 389 nor the 636 of completeSetting, so finding 999 afterwards proves
    // that the held setting was read over and not replaced.
    ldap.settings[0].port = 999;
    // One stored element against three held settings: the list shrinks to one, and that setting
    // takes the new address while keeping its port and password.
    readArchive(handArchive({listOf(1, {{stringItem(1, "other")}})}), [&](Q7Archive& a) { ldap.unarchive(a); });
    ASSERT_EQ(ldap.settings.size(), 1u);
    EXPECT_EQ(ldap.settings[0].address, Q7String(u"other"));
    EXPECT_EQ(ldap.settings[0].port, 999);
    EXPECT_EQ(ldap.settings[0].password, Q7String(u"bind-secret"));
    // An absent list empties the settings, whereas an absent item inside an element keeps the old
    // value.
    readArchive(handArchive({}), [&](Q7Archive& a) { ldap.unarchive(a); });
    EXPECT_TRUE(ldap.settings.empty());
    // The records' text forms say nothing of their passwords.
    const LdapSetting setting = completeSetting();
    EXPECT_TRUE(setting.toString().isEmpty());
    EXPECT_TRUE(setting.loginElement.toString().isEmpty());
}

}  // namespace
