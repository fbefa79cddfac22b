/*
 * Tests the system configuration record with its four sub-records: general settings, NTP, power
 * and password recovery. Plain structs of literals, General and Contact, serve as the one source
 * of values. The item builders turn them into expected stored items, set and add put them into
 * records, and the expect functions compare them after reading. Which sub-records are stored and
 * read, and in which order they are written, depends on the list bound to subCategories, so tests
 * of the whole record bind one on both the writing and the reading side. Password recovery is also
 * tested alone, because its two parallel lists have rules of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7Setup/RecordStorage.h"
#include "Q7Setup/SystemConfig.h"

namespace Morv::testing {
namespace {

// Holds the time zone flattened: zone and dst go into the TimeZone object, while zoneType,
// legacyId and legacyDst are separate items beside it. The member order matters, as the constants
// are filled by position.
struct General {
    const char16_t* site;
    uint32_t systemId;
    const char16_t* zone;
    uint8_t dst;
    uint16_t language;
    uint8_t zoneType;
    uint32_t legacyId;
    uint8_t legacyDst;
    const char16_t* serial;
    const char16_t* note;
    const char16_t* dateFormat;
    const char16_t* timeFormat;
};

// The defaults of a new record, including the less obvious ones: Europe/London, language 1, zone
// type 1, legacy zone 61 and legacy dst 2.
const General newGeneral{u"", 0, u"Europe/London", 0, 1, 1, 61, 2, u"", u"", u"", u""};
// Differs from newGeneral in every member, so a field that is not stored or not read cannot pass
// unnoticed.
const General harbour{u"Harbour gate", 4711, u"Europe/Berlin", 1, 3, 2, 75, 1,
                      u"SN-0042", u"north wing", u"%Y-%m-%d", u"%H:%M:%S"};

// Items 1 to 11 in key order, the time zone in its object form.
Fill generalItems(const General& v) {
    return [v](Q7Archive& a) {
        writeText(a, 1, v.site, u"SiteName");
        a.write<uint32_t>(2, v.systemId, u"SystemId");
        a.writeObject(3, Items([v](Q7Archive& z) {
                          writeText(z, 1, v.zone, u"Id");
                          z.write<uint8_t>(2, v.dst, u"Dst");
                          // The database version is not part of General; it is fixed at 2 here and
                          // in expectGeneral, and both must change together.
                          z.write<uint8_t>(3, 2, u"DbVersion");
                      }),
                      u"TimeZone");
        a.write<uint16_t>(4, v.language, u"Language");
        a.write<uint8_t>(5, v.zoneType, u"TimeZoneType");
        a.write<uint32_t>(6, v.legacyId, u"TimeZoneLegacyId");
        a.write<uint8_t>(7, v.legacyDst, u"TimeZoneLegacyDst");
        writeText(a, 8, v.serial, u"SerialNumber");
        writeText(a, 9, v.note, u"Note");
        writeText(a, 10, v.dateFormat, u"DateFormat");
        writeText(a, 11, v.timeFormat, u"TimeFormat");
    };
}

void set(SystemConfigGeneral& g, const General& v) {
    g.SiteName = v.site;
    g.SystemId = v.systemId;
    // Only the identifier and dst are passed in; the version number 2 that the stored form needs
    // has to come from Q7TimeZone itself.
    g.TimeZone = Q7TimeZone(Q7String(v.zone), v.dst);
    g.Language = v.language;
    g.TimeZoneType = v.zoneType;
    g.TimeZoneLegacyId = v.legacyId;
    g.TimeZoneLegacyDst = v.legacyDst;
    g.SerialNumber = v.serial;
    g.Note = v.note;
    g.DateFormat = v.dateFormat;
    g.TimeFormat = v.timeFormat;
}

void expectGeneral(const SystemConfigGeneral& g, const General& v) {
    EXPECT_EQ(g.SiteName.str(), v.site);
    EXPECT_EQ(g.SystemId, v.systemId);
    EXPECT_EQ(g.TimeZone.id().str(), v.zone);
    EXPECT_EQ(g.TimeZone.dst(), v.dst);
    EXPECT_EQ(g.TimeZone.dbVersion(), 2);
    EXPECT_EQ(g.Language, v.language);
    EXPECT_EQ(g.TimeZoneType, v.zoneType);
    EXPECT_EQ(g.TimeZoneLegacyId, v.legacyId);
    EXPECT_EQ(g.TimeZoneLegacyDst, v.legacyDst);
    EXPECT_EQ(g.SerialNumber.str(), v.serial);
    EXPECT_EQ(g.Note.str(), v.note);
    EXPECT_EQ(g.DateFormat.str(), v.dateFormat);
    EXPECT_EQ(g.TimeFormat.str(), v.timeFormat);
}

// Items 1 to 5 in key order.
Fill ntpItems(const char16_t* server, uint16_t interval, bool client, bool serves, bool namvo) {
    return [=](Q7Archive& a) {
        writeText(a, 1, server, u"NtpServer");
        a.write<uint16_t>(2, interval, u"Interval");
        a.write<bool>(3, client, u"RunAsClient");
        a.write<bool>(4, serves, u"RunAsServer");
        a.write<bool>(5, namvo, u"UseNamvo");
    };
}

Fill powerItems(bool delay) {
    return [=](Q7Archive& a) { a.write<bool>(1, delay, u"DelayStart"); };
}

struct Contact {
    const char16_t* id;
    const char16_t* country;
    const char16_t* sms;
    const char16_t* email;
};

// Stored as SMS number, email, country, which is not the member order of Contact.
Fill infoItems(const Contact& c) {
    return [c](Q7Archive& a) {
        writeText(a, 1, c.sms, u"SmsNumber");
        writeText(a, 2, c.email, u"Email");
        writeText(a, 3, c.country, u"CountryCode");
    };
}

// The identifiers at key 3, then the contacts at key 4, in the given order.
Fill idList(const std::vector<Contact>& contacts) {
    // Copies the contacts into the Fill, which may run after the caller's vector is gone. Each
    // element is an identifier on its own; its position is the only link to the contact in
    // infoList.
    return [contacts](Q7Archive& a) {
        std::vector<Fill> ids;
        for (const Contact& c : contacts) ids.push_back(text(c.id));
        list(a, 3, u"Id", ids);
    };
}
Fill infoList(const std::vector<Contact>& contacts) {
    return [contacts](Q7Archive& a) {
        std::vector<Fill> infos;
        for (const Contact& c : contacts) infos.push_back(infoItems(c));
        list(a, 4, u"Info", infos);
    };
}
Fill recoveryItems(const std::vector<Contact>& contacts) {
    return [contacts](Q7Archive& a) {
        // Without contacts the group stays empty. Calling list with no elements would write empty
        // arrays instead, which is a different form in XML.
        if (contacts.empty()) return;
        // Both lists go into the same archive from the same vector, so entry n of one belongs to
        // entry n of the other.
        idList(contacts)(a);
        infoList(contacts)(a);
    };
}

const Contact alice{u"alice", u"+44", u"07700 900123", u"alice@example.org"};
const Contact bob{u"bob", u"+49", u"0151 2345", u"bob@example.org"};

void add(SystemConfigPasswordRecovery& recovery, const Contact& c) {
    // Creates the entry if it is new and otherwise overwrites it, so adding an identifier twice
    // leaves one contact.
    auto& info = recovery.Infos[Q7String(c.id)];
    info.CountryCode = c.country;
    info.SmsNumber = c.sms;
    info.Email = c.email;
}

std::vector<std::u16string> idsOf(const SystemConfigPasswordRecovery& recovery) {
    std::vector<std::u16string> ids;
    // Gives the identifiers in the map's own order, not in the order they were added.
    for (const auto& entry : recovery.Infos) ids.push_back(entry.first.str());
    return ids;
}

void expectContact(const SystemConfigPasswordRecovery& recovery, const Contact& c) {
    const auto it = recovery.Infos.find(Q7String(c.id));
    // Leaves this function when the identifier is missing, because the end iterator must not be
    // dereferenced below. The calling test carries on.
    ASSERT_NE(it, recovery.Infos.end());
    EXPECT_EQ(it->second.CountryCode.str(), c.country);
    EXPECT_EQ(it->second.SmsNumber.str(), c.sms);
    EXPECT_EQ(it->second.Email.str(), c.email);
}

// Takes the NTP and power parts as ready Fills and the other two as values, and writes the groups
// in key order 1 to 4. A test with a different list order has to write its groups itself.
Fill systemItems(const General& g, const Fill& ntp, const Fill& power, const std::vector<Contact>& contacts) {
    return [=](Q7Archive& a) {
        a.writeObject(1, Items(generalItems(g)), u"General");
        a.writeObject(2, Items(ntp), u"Ntp");
        a.writeObject(3, Items(power), u"Power");
        a.writeObject(4, Items(recoveryItems(contacts)), u"PasswordRecovery");
    };
}

TEST(SystemConfigTest, ANewRecordStoresItsDefaults) {
    SystemConfig record;
    EXPECT_EQ(record.categoryType, 255);
    EXPECT_EQ(record.version, 1u);
    const auto all = subCategories({1, 2, 3, 4});
    // The record keeps a pointer to the list, so the list must outlive every use of the record.
    record.subCategories = &all;
    const Fill expected = systemItems(newGeneral, ntpItems(u"", 0, false, false, false), powerItems(false), {});
    expectForms(record, expected);

    for (bool xml : {false, true}) {
        // Read over other values: every stored item replaces its field.
        SystemConfig read;
        // Reading needs the list too: without it the record would take nothing from the items, as
        // the test of bound sub-categories shows.
        read.subCategories = &all;
        set(read.General, harbour);
        read.Ntp.Interval = 9;
        read.Power.DelayStart = true;
        add(read.PasswordRecovery, alice);
        readFrom(xml, expected, read);
        expectGeneral(read.General, newGeneral);
        EXPECT_EQ(read.Ntp.Interval, 0);
        EXPECT_FALSE(read.Power.DelayStart);
        // The stored group holds no lists at all, and still alice, added before reading, must be
        // gone.
        EXPECT_TRUE(read.PasswordRecovery.Infos.empty());
    }
}

TEST(SystemConfigTest, AFilledRecordStoresEverySubRecordInListOrder) {
    SystemConfig record;
    // Reversed on purpose, so that writing in key order would not match the expected items.
    const auto reversed = subCategories({4, 3, 2, 1});
    record.subCategories = &reversed;
    set(record.General, harbour);
    record.Ntp.NtpServer = u"pool.example.org";
    record.Ntp.Interval = 3600;
    record.Ntp.RunAsClient = true;
    record.Ntp.RunAsServer = true;
    record.Ntp.UseNamvo = true;
    record.Power.DelayStart = true;
    // Bob is added first but alice is expected first in the stored lists, since the map sorts its
    // identifiers.
    add(record.PasswordRecovery, bob);
    add(record.PasswordRecovery, alice);

    const Fill expected = [](Q7Archive& a) {
        a.writeObject(4, Items(recoveryItems({alice, bob})), u"PasswordRecovery");
        a.writeObject(3, Items(powerItems(true)), u"Power");
        a.writeObject(2, Items(ntpItems(u"pool.example.org", 3600, true, true, true)), u"Ntp");
        a.writeObject(1, Items(generalItems(harbour)), u"General");
    };
    expectForms(record, expected);

    for (bool xml : {false, true}) {
        SystemConfig read;
        read.subCategories = &reversed;
        readFrom(xml, expected, read);
        expectGeneral(read.General, harbour);
        EXPECT_EQ(read.Ntp.NtpServer.str(), u"pool.example.org");
        EXPECT_EQ(read.Ntp.Interval, 3600);
        EXPECT_TRUE(read.Ntp.RunAsClient);
        EXPECT_TRUE(read.Ntp.RunAsServer);
        EXPECT_TRUE(read.Ntp.UseNamvo);
        EXPECT_TRUE(read.Power.DelayStart);
        EXPECT_EQ(idsOf(read.PasswordRecovery), (std::vector<std::u16string>{u"alice", u"bob"}));
        expectContact(read.PasswordRecovery, alice);
        expectContact(read.PasswordRecovery, bob);
    }
}

TEST(SystemConfigTest, OnlyTheBoundSubCategoriesAreStoredAndRead) {
    // Everything is stored for the reading half, so whatever stays at its default was left out
    // because of the list and not for want of an item.
    const Fill all = systemItems(harbour, ntpItems(u"ntp", 5, true, false, true), powerItems(true), {alice});
    struct Case {
        const char* what;
        // Tells a record with no list from one with an empty list; both are expected to store
        // nothing and read nothing.
        bool bound;
        std::initializer_list<uint8_t> ids;
        Fill written;
    };
    const Case cases[] = {
        {"no bound list", false, {}, [](Q7Archive&) {}},
        {"an empty list", true, {}, [](Q7Archive&) {}},
        {"an unknown number is skipped", true, {2, 7},
         [](Q7Archive& a) { a.writeObject(2, Items(ntpItems(u"", 0, false, false, false)), u"Ntp"); }},
        {"list order, not key order", true, {3, 1},
         [](Q7Archive& a) {
             a.writeObject(3, Items(powerItems(false)), u"Power");
             a.writeObject(1, Items(generalItems(newGeneral)), u"General");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto ids = subCategories(c.ids);
        SystemConfig record;
        // When not bound, the pointer stays as the constructor left it.
        if (c.bound) record.subCategories = &ids;
        expectForms(record, c.written);
        for (bool xml : {false, true}) {
            SystemConfig read;
            if (c.bound) read.subCategories = &ids;
            readFrom(xml, all, read);
            // Works out what should have been read. For the list {2, 7} only the NTP interval
            // becomes 5; the general settings stay at newGeneral, DelayStart stays false and no
            // contact appears, though all of them are stored.
            const auto listed = [&](uint8_t id) { return c.bound && std::count(c.ids.begin(), c.ids.end(), id) != 0; };
            expectGeneral(read.General, listed(1) ? harbour : newGeneral);
            EXPECT_EQ(read.Ntp.Interval, listed(2) ? 5 : 0);
            EXPECT_EQ(read.Power.DelayStart, listed(3));
            EXPECT_EQ(read.PasswordRecovery.Infos.size(), listed(4) ? 1u : 0u);
        }
    }
}

TEST(SystemConfigTest, AnAbsentSubRecordOrItemLeavesItsFieldAsItWas) {
    const auto all = subCategories({1, 2, 3, 4});
    struct Case {
        const char* what;
        Fill stored;
        // The complete general settings after reading: the defaults with just the stored items
        // replaced. In the first row only the legacy zone changes, from 61 to 62.
        General expected;
    };
    // A new record keeps its defaults for what the group lacks.
    const Case cases[] = {
        {"no Language", [](Q7Archive& a) { a.write<uint32_t>(6, 62u, u"TimeZoneLegacyId"); },
         {u"", 0, u"Europe/London", 0, 1, 1, 62, 2, u"", u"", u"", u""}},
        {"no TimeZoneLegacyId", [](Q7Archive& a) { a.write<uint16_t>(4, 9, u"Language"); },
         {u"", 0, u"Europe/London", 0, 9, 1, 61, 2, u"", u"", u"", u""}},
        {"only the time zone",
         [](Q7Archive& a) {
             a.writeObject(3, Items([](Q7Archive& z) {
                               writeText(z, 1, u"Asia/Seoul", u"Id");
                               z.write<uint8_t>(2, 2, u"Dst");
                               z.write<uint8_t>(3, 2, u"DbVersion");
                           }));
         },
         {u"", 0, u"Asia/Seoul", 2, 1, 1, 61, 2, u"", u"", u"", u""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            SystemConfig read;
            read.subCategories = &all;
            read.Ntp.Interval = 7;
            // Wraps the row's items in the General group alone, so the other three listed
            // sub-records are absent as well.
            readFrom(xml, [&](Q7Archive& a) { a.writeObject(1, Items(c.stored), u"General"); }, read);
            expectGeneral(read.General, c.expected);
            // No "Ntp" item: the NTP settings stay as they were.
            EXPECT_EQ(read.Ntp.Interval, 7);
        }
    }
}

TEST(SystemConfigTest, PasswordRecoveryListsAreTakenOnlyAsEqualPairs) {
    const Contact first{u"carol", u"+33", u"06 12", u"carol@example.org"};
    // Same identifier as the one above but other details, so it can be seen which of the two
    // contacts survives.
    const Contact again{u"carol", u"+34", u"6 99", u"carol@example.net"};
    struct Case {
        const char* what;
        Fill stored;
        std::vector<Contact> expected;
    };
    // The lists count only when both hold the same number of elements. Three identifiers with two
    // contacts give an empty map, not two pairs. In the last row three pairs are read, but the
    // second carol replaces the first, which leaves two entries: alice, and carol with +34.
    const Case cases[] = {
        {"nothing stored", [](Q7Archive&) {}, {}},
        {"three identifiers, two contacts",
         [&](Q7Archive& a) {
             idList({alice, bob, first})(a);
             infoList({alice, bob})(a);
         },
         {}},
        {"identifiers only", idList({alice}), {}},
        {"contacts only", infoList({alice}), {}},
        {"empty lists", [](Q7Archive& a) {
             a.writeEmptyArray(3, u"Id");
             a.writeEmptyArray(4, u"Info");
         },
         {}},
        {"stored b then a", recoveryItems({bob, alice}), {alice, bob}},
        {"a repeated identifier keeps its last contact", recoveryItems({first, alice, again}), {alice, again}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            SystemConfigPasswordRecovery read;
            // An old entry that no row stores. The size check below then proves that reading
            // clears the map even when the lists are missing or unequal.
            add(read, Contact{u"zed", u"", u"", u"old"});
            readFrom(xml, c.stored, read);
            // Stops the test on a wrong size, since comparing the single contacts would then say
            // little.
            ASSERT_EQ(read.Infos.size(), c.expected.size());
            for (const Contact& contact : c.expected) expectContact(read, contact);
            // Written back in map order, each contact beside its own identifier.
            expectForms(read, recoveryItems(c.expected));
        }
    }
}

// A contact differs here from the general settings: a text that is not stored becomes empty, while
// an absent general item leaves its field alone.
TEST(SystemConfigTest, AContactWithoutATextReadsItAsEmpty) {
    for (bool xml : {false, true}) {
        SystemConfigPasswordRecovery::Info info;
        // All three texts are filled beforehand, so an emptied field can be told from one that was
        // never touched.
        info.CountryCode = u"+44";
        info.SmsNumber = u"0770";
        info.Email = u"held@example.org";
        readFrom(xml, [](Q7Archive& a) { writeText(a, 1, u"0771", u"SmsNumber"); }, info);
        EXPECT_EQ(info.SmsNumber.str(), u"0771");
        EXPECT_TRUE(info.Email.isEmpty());
        EXPECT_TRUE(info.CountryCode.isEmpty());
    }
}

TEST(SystemConfigTest, DamagedItemsRaiseTheArchivesException) {
    const auto all = subCategories({1, 2, 3, 4});
    // A list whose count claims far more elements than its group holds.
    const auto claims = [](uint8_t key, uint32_t count) {
        // Builds a group whose count at key 1 is free to be wrong: whatever the count says, only
        // one element follows, at key 2. It writes the items directly because list would derive
        // the count from the elements.
        return [=](Q7Archive& a) {
            a.createGroup(key);
            a.pathInto(key);
            a.write<uint32_t>(1, count);
            a.writeObject(2, Q7String(u"x"));
            a.pathOut();
        };
    };
    struct Case {
        const char* what;
        // A row fills either this or record. An empty std::function tests as false, and that is
        // how the loop picks between them.
        Fill recovery;  // the content of "PasswordRecovery"; empty: the whole record is given
        Fill record;
        // Limits a row to the binary form; the loop skips its XML pass.
        bool binaryOnly;
        int32_t code;
    };
    const Case cases[] = {
        {"identifier count beyond its group",
         [&](Q7Archive& a) {
             // Both counts are equal, so the rule for unequal lists does not apply and the count
             // itself has to be found impossible.
             claims(3, 0x7FFFFFFF)(a);
             claims(4, 0x7FFFFFFF)(a);
         },
         {}, true, Q7Archive::Corrupt},
        {"contact count beyond its group",
         [&](Q7Archive& a) {
             // Counts of 1 and 1000000 are unequal, yet the result has to be Corrupt and not the
             // quiet empty map that intact lists of unequal length give.
             claims(3, 1)(a);
             claims(4, 1000000)(a);
         },
         {}, true, Q7Archive::Corrupt},
        {"Language of another type", {},
         [](Q7Archive& a) { a.writeObject(1, Items([](Q7Archive& g) { g.write<uint32_t>(4, 1u, u"Language"); })); },
         false, 6},
        {"General not a group", {}, [](Q7Archive& a) { a.write<uint8_t>(1, 1, u"General"); }, false, 6},
        {"a contact that is not a group", [](Q7Archive& a) {
             // The identifier list is sound and both counts are 1, so the failure comes from the
             // contact: a number at key 2 where a group is expected.
             idList({alice})(a);
             a.createGroup(4);
             a.pathInto(4);
             a.write<uint32_t>(1, 1u);
             a.write<uint8_t>(2, 7);
             a.pathOut();
         },
         {}, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Recovery content is placed in its group at key 4 and a whole record is used as it is.
        // The lambda refers to the current row and is run only within this pass of the loop.
        const Fill stored = c.record ? c.record : Fill([&](Q7Archive& a) {
            a.writeObject(4, Items(c.recovery), u"PasswordRecovery");
        });
        for (bool xml : {false, true}) {
            if (xml && c.binaryOnly) continue;
            SystemConfig read;
            read.subCategories = &all;
            EXPECT_EQ(archiveFailureCode([&] { readFrom(xml, stored, read); }), c.code);
        }
    }
}

TEST(SystemConfigTest, IdentifiersThatAreNotStringsAreRefused) {
    // Groups where the identifiers' strings belong.
    const Fill stored = [](Q7Archive& a) {
        // Two groups stand where two strings belong. The count matches the two contacts that
        // follow, so unequal lengths cannot be the reason for the empty result.
        list(a, 3, u"Id",
             {[](Q7Archive& e) { e.write<uint8_t>(1, 5, u"X"); }, [](Q7Archive& e) { e.write<uint8_t>(1, 6, u"X"); }});
        infoList({alice, bob})(a);
    };
    for (bool xml : {false, true}) {
        SystemConfigPasswordRecovery read;
        // The returned code is not compared; what counts is that no identifier has been taken
        // afterwards, in either form.
        archiveFailureCode([&] { readFrom(xml, stored, read); });
        EXPECT_TRUE(read.Infos.empty());
    }
}

}  // namespace
}  // namespace Morv::testing
