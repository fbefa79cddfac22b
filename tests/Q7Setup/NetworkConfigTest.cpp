/*
 * Checks that NetworkConfig writes and reads its sub-records item by item, in both the binary and
 * the XML archive form. Expected forms are Fill functions that write the items straight into a
 * Q7Archive, so a record's output is compared with a layout spelled out apart from it. A record
 * writes and reads just the sub-categories in the list it points to, and holds that list by raw
 * pointer, so the list has to stay alive while the record is used. The first tests cover the
 * category as a whole, the later ones single sub-records, older forms with missing items, and
 * damaged or mistyped data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "NetworkConfigTestSupport.h"
#include "Q7Setup/NetworkConfig.h"

namespace Morv::testing {
namespace {

using Lan = NetworkConfig::Lan;

// ---- The whole category ----

// Every sub-category and the ids that have no sub-record, which are skipped.
const auto everyId = subCategories({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                    21, 22, 23, 24, 25, 26, 27, 200});

// Lays out the whole category in the order in which everyId lists the ids, because the forms are
// compared as a whole. There is no item 11, as that id has no sub-record, so the keys go from 10
// to 12. Modem is written as an empty group and not left out.
Fill everySubRecord() {
    return [](Q7Archive& a) {
        a.writeObject(1, Items(filledCommonItems()), u"Common");
        a.writeObject(2, Items(filledLanItems()), u"Lan");
        a.writeObject(3, Items([](Q7Archive&) {}), u"Modem");
        a.writeObject(4, Items(filledNamvoItems()), u"Namvo");
        a.writeObject(5, Items(filledPelvaneItems()), u"Pelvane");
        a.writeObject(6, Items(filledCallbackItems()), u"CallbackServer");
        a.writeObject(7, Items(filledDdnsItems()), u"Ddns");
        a.writeObject(8, Items(filledDashboardItems()), u"Dashboard");
        a.writeObject(9, Items(filledRtspItems()), u"Rtsp");
        a.writeObject(10, Items(filledIpFilteringItems()), u"IpFiltering");
        a.writeObject(12, Items(filledIeeeItems()), u"Ieee8021x");
        a.writeObject(13, Items(filledUpgradeItems()), u"UpgradeServer");
        a.writeObject(14, Items(filledMailItems()), u"Mail");
        a.writeObject(15, Items(filledFtpItems()), u"Ftp");
        a.writeObject(16, Items(filledMasterSlaveItems()), u"MasterSlave");
        a.writeObject(17, Items(filledSnsItems()), u"Sns");
        a.writeObject(18, Items(filledKoreLinkItems()), u"KoreLink");
        a.writeObject(19, Items(filledImageTransferItems()), u"ImageTransfer");
        a.writeObject(20, Items(filledTextingItems()), u"Texting");
        a.writeObject(21, Items(filledGpsItems()), u"Gps");
        a.writeObject(22, Items(filledPushServerItems()), u"PushServer");
        a.writeObject(23, Items(filledCloudItems()), u"Cloud");
        a.writeObject(24, Items(filledDiscoveryItems()), u"Discovery");
        a.writeObject(25, Items(filledVoipItems()), u"VoIP");
        a.writeObject(26, Items(filledRtmpItems()), u"Rtmp");
    };
}

// Passed to expectStoredForms as the maker of the records to read into. Each call gives a new
// record that is already bound, because an unbound one would take nothing from the archive.
// everyId lives at namespace scope, so the pointer outlasts every record made here.
std::unique_ptr<NetworkConfig> boundRecord() {
    auto record = std::make_unique<NetworkConfig>();
    record->subCategories = &everyId;
    return record;
}

TEST(NetworkConfigTest, EverySubRecordIsStoredAndReadBackFromBothForms) {
    NetworkConfig fresh;
    EXPECT_EQ(fresh.categoryType, 255);
    EXPECT_EQ(fresh.version, 17u);
    // Without a list the record stores nothing at all, which is why the records below are bound
    // before use.
    EXPECT_EQ(fresh.subCategories, nullptr);

    auto record = boundRecord();
    fillEverySubRecord(*record);
    // Ids 1 to 10 and 12 to 26 in list order (13 before 14 here), 0, 11, 27 and 200 skipped.
    expectStoredForms(*record, everySubRecord(), boundRecord);
    // Copies are member-wise and stay bound to the same list.
    const NetworkConfig copy = *record;
    // The copy is not bound again here. If copying lost the pointer, its form would be empty and
    // this comparison would fail.
    EXPECT_EQ(xmlOf(copy), xmlOf(everySubRecord()));
    NetworkConfig assigned;
    assigned = copy;
    EXPECT_EQ(binaryOf(assigned), binaryOf(everySubRecord()));

    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "binary");
        auto read = boundRecord();
        // Reads from the hand-written layout and not from the record's own output, so an error
        // made alike in writing and reading cannot cancel itself out.
        readFrom(xml, everySubRecord(), *read);
        const auto& lan = read->lan;
        // ASSERT and not EXPECT, because the following lines index into the vector and would go
        // out of bounds if it were shorter.
        ASSERT_EQ(lan.Interfaces.size(), 2u);
        EXPECT_EQ(lan.Interfaces[0].Ipv4Address.IpAddress.str(), u"192.168.1.10");
        EXPECT_EQ(lan.Interfaces[0].Ipv6Address.SubnetPrefixLen, 64);
        ASSERT_EQ(lan.Interfaces[0].Ipv4Aliases.size(), 2u);
        EXPECT_EQ(lan.Interfaces[0].Ipv4Aliases[1].Type, 7);
        ASSERT_EQ(lan.Interfaces[0].Ipv6Aliases.size(), 1u);
        EXPECT_EQ(lan.Interfaces[0].Ipv6Aliases[0].DnsServer.size(), 1u);
        // The second interface comes from plainInterface, which leaves this at 0. A 3 here would
        // mean that the first interface's value had carried over.
        EXPECT_EQ(lan.Interfaces[1].IpAllocOverride, 0);
        EXPECT_TRUE(lan.Interfaces[1].SearchDomains.empty());
        EXPECT_EQ(lan.portValue(7), 11001u);
        EXPECT_EQ(lan.portValue(3), 80u);
        // The stored table is {3: 80, 7: 11001}. Type 5 has no entry and gives 0, so a caller
        // cannot tell a missing entry from a stored 0.
        EXPECT_EQ(lan.portValue(5), 0u);
        // DSCP values are signed, unlike port values, and -1 has to come back as -1.
        EXPECT_EQ(lan.DscpMap.at(9), -1);
        EXPECT_FLOAT_EQ(read->common.TransferSpeedIps, 7.5f);
        EXPECT_EQ(read->mail.Password.str(), u"mail-secret");
        EXPECT_EQ(read->ieee8021x.PasswordPrivateKey.str(), u"key-secret");
        EXPECT_EQ(read->rtmp.StreamKey.str(), u"live-key-42");
        EXPECT_EQ(read->discovery.Scopes.size(), 4u);
        ASSERT_EQ(read->ftp.VideoChannels.size(), 2u);
        EXPECT_EQ(read->ftp.VideoChannels[1].BaseFile.str(), u"yard");
    }
}

TEST(NetworkConfigTest, OnlyTheListedSubCategoriesAreStored) {
    // The bound flag separates a null list pointer from a pointer to an empty list. Both have no
    // ids and both must store nothing.
    struct Case {
        const char* what;
        bool bound;
        std::initializer_list<uint8_t> ids;
        Fill expected;
    };
    const Fill nothing = [](Q7Archive&) {};
    const Case cases[] = {
        {"no bound list", false, {}, nothing},
        {"an empty list", true, {}, nothing},
        {"2 and 11", true, {2, 11}, [](Q7Archive& a) { a.writeObject(2, Items(filledLanItems()), u"Lan"); }},
        {"ids without a sub-record", true, {0, 11, 27, 255}, nothing},
        {"26 before 1", true, {26, 1}, [](Q7Archive& a) {
             // The list names 26 ahead of 1, and the items must come out that way round: the list
             // sets the order, not the size of the key.
             a.writeObject(26, Items(filledRtmpItems()), u"Rtmp");
             a.writeObject(1, Items(filledCommonItems()), u"Common");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the records of this pass, which keep a pointer to it.
        const auto ids = subCategories(c.ids);
        NetworkConfig record;
        fillEverySubRecord(record);
        if (c.bound) record.subCategories = &ids;
        expectForms(record, c.expected);

        // Reading takes only the listed items, and a listed item that is absent changes nothing.
        for (bool xml : {false, true}) {
            NetworkConfig read;
            if (c.bound) read.subCategories = &ids;
            // Values set beforehand show whether the read touched a sub-record. With 2 listed, the
            // stored {3: 80, 7: 11001} is merged into {1: 2} and gives three entries; otherwise
            // the one entry stays.
            read.lan.PortMap = {{1, 2}};
            read.rtmp.ServerPort = 7;
            readFrom(xml, everySubRecord(), read);
            const bool lan = c.bound && std::count(c.ids.begin(), c.ids.end(), 2);
            const bool rtmp = c.bound && std::count(c.ids.begin(), c.ids.end(), 26);
            EXPECT_EQ(read.lan.Interfaces.size(), lan ? 2u : 0u);
            EXPECT_EQ(read.lan.PortMap.size(), lan ? 3u : 1u);
            EXPECT_EQ(read.rtmp.ServerPort, rtmp ? 8935 : 7);
            // No case lists 14, so the mail port keeps its default of 25 although the archive
            // holds 587.
            EXPECT_EQ(read.mail.SmtpPort, 25u);

            NetworkConfig untouched;
            if (c.bound) untouched.subCategories = &ids;
            // In the case that lists 26 the archive has no such item, and this 7 must still be
            // there after the read.
            untouched.rtmp.ServerPort = 7;
            readFrom(xml, nothing, untouched);
            EXPECT_EQ(untouched.rtmp.ServerPort, 7);
        }
    }
}

TEST(NetworkConfigTest, DamagedFormsFailOnlyWithTheArchiveFailure) {
    // The interface, the port tables, a list beside older items and a set; the others hold
    // plain items and lists of the same kinds.
    static const auto listed = subCategories({2, 15, 18});
    // The list is static, so the lambda can use it without a capture and the records it makes
    // point to something that stays alive.
    const auto make = [] {
        auto record = std::make_unique<NetworkConfig>();
        record->subCategories = &listed;
        return record;
    };
    auto record = make();
    // Fills all sub-records, but just 2, 15 and 18 reach the binary form, because the record is
    // bound to that short list.
    fillEverySubRecord(*record);
    // One interface holds every kind of interface item.
    record->lan.Interfaces.resize(1);
    expectDamageSurvived(binaryOf(*record), make);
}

// ---- General settings ----

TEST(NetworkConfigTest, CommonDataWithoutTheLaterItemsTakesTheirMissingValues) {
    // A fresh record must write what commonItems gives for default CommonValues, which is zero
    // throughout except for UseMorvServer.
    NetworkConfig::Common fresh;
    EXPECT_TRUE(fresh.UseMorvServer);
    EXPECT_EQ(fresh.Snmp, 0);
    expectForms(fresh, commonItems({}));

    // The false and the four 9s at the end belong to keys 10 to 14. Passing 9 as the last key
    // keeps them out of the archive, so none of them may turn up in the record.
    const CommonValues older{1, 2, 3, 4, 5, 6, 7, 0.25f, 9, false, 9, 9, 9, 9};
    for (bool xml : {false, true}) {
        NetworkConfig::Common read;
        // Each of these differs from the value expected for a missing item, so a reader that
        // merely left the field alone would fail below.
        read.UseMorvServer = false;
        read.Snmp = 4;
        read.InvalidLoginLockType = 1;
        read.InvalidLoginLockCount = -3;
        read.InvalidLoginLockTick = 100;
        readFrom(xml, commonItems(older, 9), read);
        EXPECT_EQ(read.TransferSpeed, 1u);
        EXPECT_EQ(read.Resolution, 7u);
        EXPECT_FLOAT_EQ(read.TransferSpeedIps, 0.25f);
        EXPECT_EQ(read.RemoteVideoChannel, 9u);
        EXPECT_TRUE(read.UseMorvServer);
        // A missing Snmp item reads as 255, while a fresh record holds 0. The missing value is
        // therefore not the default and has to be given when reading.
        EXPECT_EQ(read.Snmp, 255);
        EXPECT_EQ(read.InvalidLoginLockType, 0);
        EXPECT_EQ(read.InvalidLoginLockCount, 0);
        EXPECT_EQ(read.InvalidLoginLockTick, 0u);
    }
}

TEST(NetworkConfigTest, ModemIsAnEmptyGroup) {
    NetworkConfig record;
    const auto ids = subCategories({3});
    record.subCategories = &ids;
    expectForms(record, [](Q7Archive& a) { a.writeObject(3, Items([](Q7Archive&) {}), u"Modem"); });
    NetworkConfig read;
    read.subCategories = &ids;
    // The group is stored with the items of Common inside it. Reading must accept them without
    // failing and keep nothing, so that the record still writes an empty group.
    readFrom(true, [](Q7Archive& a) { a.writeObject(3, Items(filledCommonItems()), u"Modem"); }, read);
    expectForms(read, [](Q7Archive& a) { a.writeObject(3, Items([](Q7Archive&) {}), u"Modem"); });
}

// ---- LAN ----

TEST(NetworkConfigTest, PortAndDscpTablesAreParallelArraysInPortTypeOrder) {
    Lan lan;
    EXPECT_TRUE(lan.Interfaces.empty());
    // Empty: nothing in binary, five empty array elements in XML.
    expectForms(lan, [](Q7Archive& a) {
        a.writeEmptyArray(1, u"NetworkInterface");
        a.writeEmptyArray(2, u"PortType");
        a.writeEmptyArray(3, u"PortValue");
        a.writeEmptyArray(4, u"DscpPortType");
        a.writeEmptyArray(5, u"DscpValue");
    });
    EXPECT_EQ(binaryOf(lan), binaryOf([](Q7Archive&) {}));

    // Inserted as 7, 3, 0x80000000 but stored as 3, 7, 0x80000000, since the map orders by
    // unsigned key. As signed numbers the last type would be negative and come first.
    lan.PortMap[7] = 11001;
    lan.PortMap[3] = 80;
    lan.PortMap[0x80000000u] = 1;
    lan.DscpMap[5] = -8;
    expectForms(lan, [](Q7Archive& a) {
        a.writeEmptyArray(1, u"NetworkInterface");
        numbers<uint32_t>(a, 2, u"PortType", {3, 7, 0x80000000u});
        // Position ties the two arrays together: index 1 holds type 7 above and value 11001 here.
        numbers<uint32_t>(a, 3, u"PortValue", {80, 11001, 1});
        numbers<uint32_t>(a, 4, u"DscpPortType", {5});
        numbers<int32_t>(a, 5, u"DscpValue", {-8});
    });
    EXPECT_EQ(lan.portValue(7), 11001u);
    EXPECT_EQ(lan.portValue(5), 0u);
}

// The service port is the entry of type 7: added where it is missing, replaced where it is
// there, every other entry left as it was.
TEST(NetworkConfigTest, TheServicePortIsTheEntryOfType7) {
    using Map = std::map<uint32_t, uint32_t>;
    struct Case {
        Map before;
        int32_t port;
        Map after;
    };
    // The cases add to an empty table, insert between 3 and 8, replace an entry that has others
    // after it, and set the value that is already there.
    const Case cases[] = {
        {{}, 12345, {{7, 12345}}},
        {{{3, 80}, {8, 11002}}, 11000, {{3, 80}, {7, 11000}, {8, 11002}}},
        {{{7, 11001}, {8, 11002}, {9, 11004}}, 65535, {{7, 65535}, {8, 11002}, {9, 11004}}},
        {{{7, 11001}}, 11001, {{7, 11001}}},
    };
    for (const Case& c : cases) {
        Lan lan;
        lan.PortMap = c.before;
        lan.setServicePort(c.port);
        EXPECT_EQ(lan.PortMap, c.after) << c.port;
        // The port in Case is signed while the table holds unsigned values, hence the cast before
        // comparing.
        EXPECT_EQ(lan.portValue(Lan::servicePortType), static_cast<uint32_t>(c.port));
    }
}

// Stored pairs are laid over the table already in the record: {3: 80, 7: 11001} over {3: 21, 9:
// 99} replaces 3, adds 7 and keeps 9. When the counts differ, all pairs are dropped, not just the
// surplus: types {3, 7, 8} with values {1, 2} leave 3 at 21.
TEST(NetworkConfigTest, StoredPortPairsMergeOnlyWhenTheCountsAgree) {
    using Map = std::map<uint32_t, uint32_t>;
    struct Case {
        const char* what;
        std::vector<uint32_t> types;
        std::vector<uint32_t> values;
        Map expected;
    };
    // Read over a table holding {3: 21, 9: 99}.
    const Case cases[] = {
        {"equal counts merge", {3, 7}, {80, 11001}, {{3, 80}, {7, 11001}, {9, 99}}},
        {"three types, two values", {3, 7, 8}, {1, 2}, {{3, 21}, {9, 99}}},
        {"two types, three values", {3, 7}, {1, 2, 3}, {{3, 21}, {9, 99}}},
        {"both empty", {}, {}, {{3, 21}, {9, 99}}},
        {"a type stored twice keeps its later value", {4, 4}, {1, 2}, {{3, 21}, {4, 2}, {9, 99}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            Lan lan;
            lan.PortMap = {{3, 21}, {9, 99}};
            // Neither DSCP array is stored in these cases. That is no failure and must leave this
            // table as it is, unlike a type array that stands alone.
            lan.DscpMap = {{1, -1}};
            readFrom(xml,
                     [&](Q7Archive& a) {
                         numbers<uint32_t>(a, 2, u"PortType", c.types);
                         numbers<uint32_t>(a, 3, u"PortValue", c.values);
                     },
                     lan);
            EXPECT_EQ(lan.PortMap, c.expected);
            EXPECT_EQ(lan.DscpMap, (std::map<uint32_t, int32_t>{{1, -1}}));
        }
    }
}

// Types that are present commit the reader to finding the values too. Differing counts are passed
// over quietly, but an absent value array raises MissingItem.
TEST(NetworkConfigTest, ATypeArrayWithoutItsValueArrayIsAMissingItem) {
    const Fill portsOnly = [](Q7Archive& a) { numbers<uint32_t>(a, 2, u"PortType", {7}); };
    const Fill dscpOnly = [](Q7Archive& a) { numbers<uint32_t>(a, 4, u"DscpPortType", {7}); };
    for (const Fill& fill : {portsOnly, dscpOnly}) {
        for (bool xml : {false, true}) {
            Lan lan;
            lan.PortMap = {{7, 1}};
            EXPECT_EQ(archiveFailureCode([&] { readFrom(xml, fill, lan); }), Q7Archive::MissingItem);
            // The port table must be unchanged after the failure, so type 7 keeps the 1 set above.
            EXPECT_EQ(lan.portValue(7), 1u);
        }
    }
}

TEST(NetworkConfigTest, AnInterfaceCarriesItsIpv4AddressTwice) {
    Lan::NetworkInterface fresh;
    // The default type of an alias is 100 and not 0, so test values have to name a type
    // explicitly.
    EXPECT_EQ(Lan::Ipv4AddressAlias().Type, 100);
    expectForms(fresh, interfaceItems(InterfaceValues{}));

    const InterfaceValues wan = filledInterface();
    Lan::NetworkInterface filled;
    // The address is set once, in Ipv4Address, while the expected form holds it both as group 17
    // and as separate items. A match shows that both are written from the same field.
    setInterface(filled, wan);
    expectStoredForms(filled, interfaceItems(wan), [] { return std::make_unique<Lan::NetworkInterface>(); });
}

TEST(NetworkConfigTest, OlderInterfaceFormsReadAsTheirRulesSay) {
    const InterfaceValues wan = filledInterface();
    struct Case {
        const char* what;
        Fill stored;
        // What the interface holds afterwards, read over an interface holding wan's values.
        InterfaceValues expected;
    };
    // Without key 17 the address comes from the interface's own items.
    InterfaceValues flat = wan;
    // These are the values the first case stores as separate items. All else in that case is
    // stored with wan's values, so just the IPv4 address changes.
    flat.v4 = {5, u"10.1.1.1", u"10.1.1.254", u"255.255.0.0", 3, {u"10.1.1.53"}};
    // The archive for this case holds a blank IPv6 address and an empty IPv6 alias list, yet wan's
    // values are expected to stay: without item 16 the items 18 and 19 are not taken. The absent
    // IPv4 aliases are cleared, and the absent IpAllocOverride becomes 255.
    InterfaceValues noVersion = wan;
    noVersion.ipVersion = 0;
    noVersion.ipAllocOverride = 255;
    noVersion.v4Aliases = {};
    noVersion.searchDomains = {u"corp"};
    // With nothing stored, the ADSL, UPnP, external address and search domain values stay as they
    // were, while these fields are reset. IpAllocOverride goes to 255, although a fresh interface
    // has 0.
    InterfaceValues nothing = wan;
    nothing.ipVersion = 0;
    nothing.ipAllocOverride = 255;
    nothing.v4Aliases = {};
    // Without key 17 or key 7 the address's DNS servers are cleared.
    nothing.v4.dns = {};
    // Once item 16 is there, the absent IPv6 alias list is cleared. The IPv6 address itself stays,
    // even though item 18 is absent too.
    InterfaceValues versionOnly = nothing;
    versionOnly.ipVersion = 2;
    versionOnly.v6Aliases = {};
    const Case cases[] = {
        {"address only as interface items", [](Q7Archive& a) {
             a.write<uint8_t>(16, 1, u"IpVersion");
             a.write<uint32_t>(1, 5, u"LanType");
             writeText(a, 2, u"10.1.1.1", u"IpAddress");
             writeText(a, 3, u"10.1.1.254", u"Gateway");
             writeText(a, 4, u"255.255.0.0", u"SubnetMask");
             strings(a, 7, u"DnsServer", {u"10.1.1.53"});
             a.write<uint8_t>(14, 3, u"DnsFromDhcpMethod");
             a.writeObject(18, Items(ipv6Items(filledInterface().v6)), u"Ipv6Address");
             // Calls the returned Fill on the same archive, so the items land beside the ones
             // above and not in a group of their own.
             interfaceTailItems(filledInterface())(a);
         },
         flat},
        {"no IpVersion: IPv6 kept, IPv4 aliases cleared, no IpAllocOverride",
         [](Q7Archive& a) {
             a.writeObject(17, Items(ipv4Items(filledInterface().v4)), u"Ipv4Address");
             a.writeObject(18, Items(ipv6Items({})), u"Ipv6Address");
             list(a, 19, u"Ipv6Aliases", {});
             strings(a, 20, u"SearchDomains", {u"corp"});
         },
         noVersion},
        {"nothing stored", [](Q7Archive&) {}, nothing},
        {"IpVersion alone clears the IPv6 aliases", [](Q7Archive& a) { a.write<uint8_t>(16, 2, u"IpVersion"); },
         versionOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            Lan::NetworkInterface read;
            // Starting from a filled interface makes it possible to tell a field that was kept
            // from one that was cleared or reset.
            setInterface(read, wan);
            readFrom(xml, c.stored, read);
            Lan::NetworkInterface expected;
            setInterface(expected, c.expected);
            EXPECT_EQ(binaryOf(read), binaryOf(expected));
            EXPECT_EQ(xmlOf(read), xmlOf(expected));
        }
    }
}

// ---- Hostile and mistyped data ----

TEST(NetworkConfigTest, HostileCountsAndMistypedItemsFailWithTheArchiveFailure) {
    const auto ids = subCategories({2, 1, 14});
    // A million interfaces declared in a few bytes.
    const Fill hugeList = [](Q7Archive& a) {
        // The array is opened by hand so that its count can disagree with what follows: one
        // interface for a declared million.
        a.writeObject(2, Items([](Q7Archive& lan) {
                          lan.createArrayGroup(1);
                          lan.pathInto(1);
                          lan.writeObjectCount(1, 1000000);
                          lan.writeObject(2, Items([](Q7Archive& i) { i.write<uint8_t>(16, 1, u"IpVersion"); }),
                                          u"NetworkInterface");
                          lan.pathOut();
                      }),
                      u"Lan");
    };
    // A port table whose count says more than its data holds.
    const Fill longPorts = [](Q7Archive& a) {
        a.writeObject(2, Items([](Q7Archive& lan) {
                          // The count of 500000 is followed by no values at all, and the reader
                          // has to notice this before it pairs the types with key 3.
                          lan.createArrayGroup(2);
                          lan.pathInto(2);
                          lan.writeObjectCount(1, 500000);
                          lan.pathOut();
                          numbers<uint32_t>(lan, 3, u"PortValue", {1});
                      }),
                      u"Lan");
    };
    const Fill wrongScalar = [](Q7Archive& a) {
        // TransferSpeed is a 32-bit number in commonItems. Stored with 8 bits it must be refused,
        // not widened.
        a.writeObject(1, Items([](Q7Archive& c) { c.write<uint8_t>(1, 3, u"TransferSpeed"); }), u"Common");
    };
    const Fill scalarForList = [](Q7Archive& a) {
        a.writeObject(14, Items([](Q7Archive& m) { m.write<uint32_t>(7, 3, u"Recipient"); }), u"Mail");
    };
    const Fill numberForText = [](Q7Archive& a) {
        a.writeObject(14, Items([](Q7Archive& m) { m.write<uint32_t>(5, 3, u"SmtpServer"); }), u"Mail");
    };
    int n = 0;
    for (const Fill& fill : {hugeList, longPorts, wrongScalar, scalarForList, numberForText}) {
        SCOPED_TRACE(n++);
        NetworkConfig read;
        read.subCategories = &ids;
        // Which failure is raised is left open; the check is that one from the archive arrives.
        EXPECT_NE(archiveFailureCode([&] { readBinary(binaryOf(fill), read); }), -1);
        // A list sized from the declared count would hold a million entries here. At most the
        // single interface that is really stored may remain.
        EXPECT_LE(read.lan.Interfaces.size(), 1u);
        // Writing the partly read record must still work. The result is unused, because an
        // exception alone would fail the test.
        binaryOf(read);
    }
}

TEST(NetworkConfigTest, AListBeyondTheTwoLevelLayoutIsRefused) {
    NetworkConfig::Mail mail;
    // Set so that the check on the exception text has a password to look for.
    mail.Password = u"mail-secret";
    mail.Recipient.assign(64771, Q7String(u"a@example.org"));
    for (bool xml : {false, true}) {
        // EXPECT_THROW would not give access to the exception, whose text must not contain the
        // password of the record being written.
        try {
            if (xml) xmlOf(mail);
            else binaryOf(mail);
            ADD_FAILURE() << "written";
        } catch (const Q7Exception& e) {
            EXPECT_EQ(e.toString().str().find(u"mail-secret"), std::u16string::npos);
        }
    }
}

}  // namespace
}  // namespace Morv::testing
