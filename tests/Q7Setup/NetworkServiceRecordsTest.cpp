/*
 * Checks how the network service records write their stored items and how they read data in which
 * some items are absent, in both the XML and the binary archive form. Stored data is described as
 * a Fill, a callable that writes numbered and named items into a Q7Archive. expectStoredForms
 * holds a record against such a description, while readFrom loads one into a record that usually
 * holds other values already. Those held values tell apart the possible results for an absent
 * item: kept, reset to a fixed value, or derived from another item.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "NetworkConfigTestSupport.h"
#include "Q7Setup/NetworkConfig.h"

namespace Morv::testing {
namespace {

// Hands out a factory instead of a record, so the checking helper can make its own
// default-constructed instances. Record therefore needs a default constructor.
template <typename Record>
auto maker() {
    return [] { return std::make_unique<Record>(); };
}

// Order and duplicates vanish here, so {c, a, c} and {a, c} give equal sets.
std::set<Q7String> textSet(const Texts& texts) {
    return std::set<Q7String>(texts.begin(), texts.end());
}

// ---- Name registration and remote access ----

TEST(NetworkServiceRecordsTest, RtspKeepsItsMulticastGroupsWhenTheirFirstItemIsMissing) {
    using Rtsp = NetworkConfig::Rtsp;
    // fresh sets no multicast field below, so these three groups are the defaults a new record
    // must bring along itself.
    const Multicast video{u"235.235.235.235", 38016, 1};
    const Multicast audio{u"236.236.236.236", 38016, 1};
    const Multicast event{u"237.237.237.237", 38016, 1};
    Rtsp fresh;
    fresh.Use = true;
    fresh.RtspPortNumber = 554;
    fresh.RtpStartPortNumber = 40000;
    fresh.RtpEndPortNumber = 40999;
    fresh.UseMobile = true;
    fresh.RtpEncryptionType = 2;
    expectStoredForms(fresh, rtspItems(554, video, audio, event), maker<Rtsp>());

    // Every item but 8: the later items are there, yet the groups keep what they held.
    const Fill withoutEight = [](Q7Archive& a) {
        a.write<bool>(1, true, u"Use");
        a.write<uint32_t>(2, 8554, u"RtspPortNumber");
        a.write<uint8_t>(7, 1, u"RtpEncryptionType");
        // From here on the values differ from the defaults (port 38016, TTL 1), so a group that
        // wrongly took one of them would show up in the checks below.
        a.write<uint16_t>(9, 5000, u"VideoMulticastPort");
        writeText(a, 10, u"239.9.9.9", u"AudioMulticastAddress");
        a.write<uint16_t>(11, 5002, u"AudioMulticastPort");
        a.write<uint8_t>(12, 9, u"VideoMulticastTTL");
        writeText(a, 14, u"239.9.9.10", u"EventMulticastAddress");
        a.write<uint8_t>(16, 9, u"EventMulticastTTL");
    };
    for (bool xml : {false, true}) {
        Rtsp read;
        readFrom(xml, withoutEight, read);
        // Items 2 and 7 lie outside the groups: they are still read, so the missing item 8 holds
        // back the groups alone.
        EXPECT_EQ(read.RtspPortNumber, 8554u);
        EXPECT_EQ(read.RtpEncryptionType, 1);
        // The port stays 38016 although item 9 stores 5000, and the event TTL stays 1 although
        // item 16 stores 9. The rule covers all three groups, not just the one whose address is
        // missing.
        EXPECT_EQ(read.VideoMulticastAddress.str(), video.address);
        EXPECT_EQ(read.VideoMulticastPort, 38016);
        EXPECT_EQ(read.AudioMulticastAddress.str(), u"236.236.236.236");
        EXPECT_EQ(read.EventMulticastTTL, 1);

        // Counterpart with filled data: here the groups do take the stored values.
        Rtsp full;
        readFrom(xml, filledRtspItems(), full);
        EXPECT_EQ(full.EventMulticastAddress.str(), eventGroup.address);
        EXPECT_EQ(full.AudioMulticastTTL, audioGroup.ttl);
    }
}

// When no types are stored, the held list is fitted to the number of accepted addresses: with
// three addresses {5} grows to {5, 0, 0}, and with one address {5, 6, 7, 8} is cut to {5}. Stored
// types replace the list and are not fitted, so two addresses with the single type 4 give {4}.
TEST(NetworkServiceRecordsTest, CallbackAddressTypesFollowTheAcceptedAddressesInOlderData) {
    using Callback = NetworkConfig::CallbackServer;
    Callback fresh;
    EXPECT_EQ(fresh.PushIgnoreInterval, 30);
    expectStoredForms(fresh, callbackItems(false, {}, {}, 0, 30, {}), maker<Callback>());

    struct Case {
        const char* what;
        // AddressTypes before the read; without it, padding a held list could not be told from
        // building a new one.
        std::vector<uint8_t> held;
        Fill stored;
        std::vector<uint8_t> expected;
    };
    const Fill threeAddresses = [](Q7Archive& a) {
        strings(a, 2, u"AcceptIp", {u"192.0.2.1", u"192.0.2.2", u"192.0.2.3"});
    };
    const Case cases[] = {
        {"three addresses, no types", {}, threeAddresses, {0, 0, 0}},
        {"types held are kept", {5}, threeAddresses, {5, 0, 0}},
        {"surplus types dropped", {5, 6, 7, 8}, [](Q7Archive& a) { strings(a, 2, u"AcceptIp", {u"192.0.2.1"}); }, {5}},
        {"no addresses either", {5, 6}, [](Q7Archive&) {}, {}},
        {"stored types are taken as they are", {}, callbackItems(true, {u"a", u"b"}, {1, 2}, 0, 30, {4}), {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            Callback read;
            read.AddressTypes = c.held;
            readFrom(xml, c.stored, read);
            EXPECT_EQ(read.AddressTypes, c.expected);
        }
    }
}

TEST(NetworkServiceRecordsTest, KoreLinkStoresItsPairedSetAndItsFirstTextAlone) {
    using KoreLink = NetworkConfig::KoreLink;
    KoreLink fresh;
    EXPECT_EQ(fresh.OccupancyStealType, 1);
    // Empty: no "PairedMac", and "PairedMacSet" only as an empty array element in XML.
    expectStoredForms(fresh, koreLinkItems(0, 0, {}, false, 1), maker<KoreLink>());

    KoreLink paired;
    // Given as b, a but expected as a, b: the set sorts its texts, which also decides which one
    // counts as the first.
    paired.PairedMacSet = {Q7String(u"b"), Q7String(u"a")};
    expectStoredForms(paired, koreLinkItems(0, 0, {u"a", u"b"}, false, 1), maker<KoreLink>());

    struct Case {
        const char* what;
        Fill stored;
        Texts expected;
        // Two cases store no item 6 and expect 1 although the record holds 3, so an absent
        // OccupancyStealType is reset, not kept.
        uint8_t steal;
    };
    const Case cases[] = {
        {"only the older single text", [](Q7Archive& a) { writeText(a, 3, u"x", u"PairedMac"); }, {u"x"}, 1},
        {"the set wins over the single text",
         [](Q7Archive& a) {
             strings(a, 4, u"PairedMacSet", {u"c", u"a", u"c"});
             writeText(a, 3, u"x", u"PairedMac");
         },
         {u"a", u"c"}, 1},
        {"neither: empty, whatever was held", [](Q7Archive& a) { a.write<uint8_t>(6, 4, u"OccupancyStealType"); },
         {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            KoreLink read;
            // No case expects this text, so every read has to replace the set, even when neither
            // item is stored.
            read.PairedMacSet = {Q7String(u"held")};
            read.OccupancyStealType = 3;
            readFrom(xml, c.stored, read);
            EXPECT_EQ(read.PairedMacSet, textSet(c.expected));
            EXPECT_EQ(read.OccupancyStealType, c.steal);
        }
    }
}

TEST(NetworkServiceRecordsTest, DiscoveryScopesAreASetReplacedOnlyWhenStored) {
    using Discovery = NetworkConfig::Discovery;
    expectStoredForms(Discovery(), discoveryItems(0, {}), maker<Discovery>());
    for (bool xml : {false, true}) {
        Discovery kept;
        kept.Scopes = {Q7String(u"earlier")};
        // Scopes is absent from this data. The new value of Use shows that the read itself took
        // place.
        readFrom(xml, [](Q7Archive& a) { a.write<uint8_t>(1, 3, u"Use"); }, kept);
        EXPECT_EQ(kept.Use, 3);
        EXPECT_EQ(kept.Scopes, textSet({u"earlier"}));

        Discovery collapsed;
        collapsed.Scopes = {Q7String(u"earlier")};
        // The result lacks the earlier scope, so a stored list replaces the set and is not merged
        // into it.
        readFrom(xml, discoveryItems(1, {u"a", u"a", u"b"}), collapsed);
        EXPECT_EQ(collapsed.Scopes, textSet({u"a", u"b"}));
        // "Use" is a uint8: a bool in its place is another type.
        Discovery mistyped;
        // Any failure will do here; the check does not pin a particular code.
        EXPECT_NE(archiveFailureCode([&] {
                      readFrom(xml, [](Q7Archive& a) { a.write<bool>(1, true, u"Use"); }, mistyped);
                  }),
                  -1);
    }
}

TEST(NetworkServiceRecordsTest, MissingItemsOfPelvaneAndTheFilterListsFollowTheirRules) {
    for (bool xml : {false, true}) {
        NetworkConfig::Pelvane pelvane;
        // Held as 3 but expected as 0 after a read without that item: this field is reset, whereas
        // the filter lists further down are kept.
        pelvane.DigestAlgorithm = 3;
        readFrom(xml,
                 [](Q7Archive& a) {
                     a.write<bool>(1, true, u"Use");
                     a.write<bool>(3, true, u"Https");
                 },
                 pelvane);
        EXPECT_TRUE(pelvane.Use);
        EXPECT_TRUE(pelvane.Https);
        EXPECT_EQ(pelvane.DigestAlgorithm, 0);

        // An absent filter list, inside or in place of its record, keeps the filters.
        NetworkConfig::IpFiltering filtering;
        // One filter in each list, because the two lists are absent in different ways: AllowList
        // is stored as a record without items, DenyList is not stored at all.
        filtering.AllowList.Filter = {filterOf(0, u"192.0.2.1", u"", 0)};
        filtering.DenyList.Filter = {filterOf(1, u"192.0.2.2", u"192.0.2.9", 0)};
        readFrom(xml,
                 [](Q7Archive& a) {
                     a.write<bool>(1, true, u"Use");
                     a.writeObject(7, Items([](Q7Archive&) {}), u"AllowList");
                 },
                 filtering);
        EXPECT_TRUE(filtering.Use);
        // Has to be an ASSERT: the next line indexes the list, which would be out of range if the
        // filter had been dropped.
        ASSERT_EQ(filtering.AllowList.Filter.size(), 1u);
        EXPECT_EQ(filtering.AllowList.Filter[0].Address.str(), u"192.0.2.1");
        EXPECT_EQ(filtering.DenyList.Filter.size(), 1u);
    }
}

// ---- Mail, upload, upgrade, master/slave ----

TEST(NetworkServiceRecordsTest, MailWritesTheOlderTlsFlagFromTheConnectionType) {
    using Mail = NetworkConfig::Mail;
    EXPECT_EQ(Mail().SmtpPort, 25u);
    for (uint8_t type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        Mail mail;
        mail.Use = true;
        mail.UseSmtpLogin = true;
        mail.EncryptedConnectionType = type;
        mail.SmtpServer = u"smtp.example.org";
        mail.Sender = u"gate@example.org";
        mail.Username = u"mailer";
        mail.Password = u"mail-secret";
        // Only type 1 writes the older flag as true. Types 0 and 2 both write false, so the flag
        // alone cannot bring back type 2; that takes item 10.
        expectStoredForms(mail, mailItems(type == 1, 25, {}, type), maker<Mail>());
    }

    struct Case {
        const char* what;
        bool tls;
        int stored;  // -1: no item 10
        uint8_t expected;
    };
    // Read over a record holding type 2.
    const Case cases[] = {
        {"older data with TLS", true, -1, 1},
        {"older data without TLS", false, -1, 0},
        {"the stored type wins over TLS", true, 2, 2},
        {"the stored type wins over no TLS", false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            Mail read;
            // Differs from what the first two cases expect, so their 1 and 0 must come from the
            // TLS flag and cannot be left over from before the read.
            read.EncryptedConnectionType = 2;
            // Must be gone afterwards: the stored recipients replace the list instead of being
            // appended.
            read.Recipient = {Q7String(u"earlier@example.org")};
            readFrom(xml, mailItems(c.tls, 2525, {u"ops@example.org"}, c.stored), read);
            EXPECT_EQ(read.EncryptedConnectionType, c.expected);
            EXPECT_EQ(read.SmtpPort, 2525u);
            EXPECT_EQ(read.Recipient, textsOf({u"ops@example.org"}));
        }
    }
}

// Items 1 to 9 repeat the first channel next to the full list in item 11. On reading, the list
// decides if it is present, even when empty; otherwise items 1 to 9 supply the one channel.
TEST(NetworkServiceRecordsTest, FtpKeepsItsFirstChannelAsItemsOneToNine) {
    using Ftp = NetworkConfig::Ftp;
    Ftp fresh;
    // A new record already has one channel, which is why the expected items below contain one
    // default ChannelValues.
    ASSERT_EQ(fresh.VideoChannels.size(), 1u);
    // The empty server list is absent from the binary form.
    expectStoredForms(fresh, ftpItems({}, {}, {ChannelValues{}}), maker<Ftp>());

    // A record without channels writes a new channel's values as items 1 to 9.
    Ftp none;
    none.VideoChannels.clear();
    expectForms(none, ftpItems({}, {}, {}));

    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "binary");
        // Data without "VideoChannels": exactly one channel, made from items 1 to 9.
        Ftp older;
        // Three channels with other values, so the read has to both shrink the list to one and
        // overwrite what remains.
        older.VideoChannels = {channelOf(yardChannel), channelOf(yardChannel), channelOf(yardChannel)};
        older.FtpServer.resize(2);
        readFrom(xml, channelItems(gateChannel), older);
        EXPECT_EQ(older.FtpServer.size(), 2u);
        // Takes over the servers from the record just read, so a difference between the two XML
        // texts points to the channels or to another field that should have kept its default.
        Ftp expected;
        expected.FtpServer = older.FtpServer;
        expected.VideoChannels = {channelOf(gateChannel)};
        EXPECT_EQ(xmlOf(older), xmlOf(expected));

        // A stored empty channel list stays empty.
        Ftp emptied;
        readFrom(xml,
                 [](Q7Archive& a) {
                     // Items 1 to 9 are stored as well, so the empty result proves that the list
                     // takes precedence over them. The list is written by hand: create group 11,
                     // enter it, store a count of 0, and leave it again so that the path is back
                     // at the outer level.
                     channelItems(gateChannel)(a);
                     a.createArrayGroup(11);
                     a.pathInto(11);
                     a.writeObjectCount(1, 0);
                     a.pathOut();
                 },
                 emptied);
        EXPECT_TRUE(emptied.VideoChannels.empty());
    }
}

TEST(NetworkServiceRecordsTest, NewAndHeldValuesOfTheServerRecords) {
    NetworkConfig::MasterSlave master;
    EXPECT_TRUE(master.Master);
    expectStoredForms(master, masterSlaveItems(true, u"127.0.0.1", 0, false, u"", 0),
                      maker<NetworkConfig::MasterSlave>());

    // Serves twice: its constructor is checked here, and below it is the held entry that an absent
    // host list must leave alone.
    const NetworkConfig::UpgradeServer::Host host(u"upgrade.example.net", true, 8443, true);
    EXPECT_EQ(host.Address.str(), u"upgrade.example.net");
    EXPECT_TRUE(host.UseNamvo);
    EXPECT_EQ(host.Port, 8443u);
    EXPECT_TRUE(host.UseSsl);

    for (bool xml : {false, true}) {
        // Absent lists keep their accounts and hosts.
        NetworkConfig::Sns sns;
        sns.SnsItems.resize(2);
        readFrom(xml, [](Q7Archive&) {}, sns);
        EXPECT_EQ(sns.SnsItems.size(), 2u);
        NetworkConfig::UpgradeServer upgrade;
        upgrade.Hosts = {host};
        // Only the interval is stored. Port 8443 then shows that the held host itself survived,
        // not merely the number of hosts.
        readFrom(xml, [](Q7Archive& a) { a.write<uint32_t>(3, 60, u"CheckInterval"); }, upgrade);
        ASSERT_EQ(upgrade.Hosts.size(), 1u);
        EXPECT_EQ(upgrade.Hosts[0].Port, 8443u);
        EXPECT_EQ(upgrade.CheckInterval, 60u);
        // A present list is resized to its count.
        readFrom(xml, filledUpgradeItems(), upgrade);
        // The same record is read a second time and grows from one host to two; the ASSERT guards
        // the access to index 1.
        ASSERT_EQ(upgrade.Hosts.size(), 2u);
        EXPECT_EQ(upgrade.Hosts[1].Address.str(), u"mirror");
    }
}

// ---- Notification, positioning, cloud, streaming ----

TEST(NetworkServiceRecordsTest, NewStreamingPositioningAndCloudRecords) {
    // The arguments spell out the defaults of a new record, so changing a default in a record
    // means changing it here too.
    expectStoredForms(NetworkConfig::Rtmp(), rtmpItems(false, 1935, 0, 0, false, u"", u""),
                      maker<NetworkConfig::Rtmp>());
    expectStoredForms(NetworkConfig::Gps(), gpsItems(PortValues{}, false, false, 1, 0), maker<NetworkConfig::Gps>());
    expectStoredForms(NetworkConfig::Texting(), textingItems(false, {}), maker<NetworkConfig::Texting>());
    expectStoredForms(NetworkConfig::Cloud(), [](Q7Archive& a) {
        // The nested record is written even when its values are all defaults, and under the stored
        // name "GoogleDrive" although the member is called Drive.
        a.writeObject(1, Items([](Q7Archive& d) {
                          d.write<bool>(1, false, u"Use");
                          writeText(d, 2, u"", u"Username");
                          writeText(d, 3, u"", u"Password");
                      }),
                      u"GoogleDrive");
    }, maker<NetworkConfig::Cloud>());
}

// The two records treat an absent list in opposite ways, so their reading code cannot be made
// uniform without changing what existing data yields.
TEST(NetworkServiceRecordsTest, VoipClearsItsRecipientsAndTextingKeepsItsReceivers) {
    for (bool xml : {false, true}) {
        NetworkConfig::VoIP voip;
        voip.Recipients = {Q7String(u"300")};
        readFrom(xml, [](Q7Archive& a) { a.write<bool>(7, true, u"Use"); }, voip);
        EXPECT_TRUE(voip.Use);
        EXPECT_TRUE(voip.Recipients.empty());
        // Reads into the record that was just emptied, so the two recipients can only come from
        // the stored list.
        readFrom(xml, filledVoipItems(), voip);
        EXPECT_EQ(voip.Recipients, textsOf({u"100", u"200"}));

        NetworkConfig::Texting texting;
        texting.TextingItems = {receiverOf(true, u"+1 555 0100")};
        readFrom(xml, [](Q7Archive& a) { a.write<bool>(2, true, u"Use"); }, texting);
        EXPECT_TRUE(texting.Use);
        ASSERT_EQ(texting.TextingItems.size(), 1u);
        EXPECT_EQ(texting.TextingItems[0].PhoneNumber.str(), u"+1 555 0100");

        NetworkConfig::Cloud cloud;
        cloud.Drive.Username = u"held";
        // With nothing stored, not even the nested record, the held user name has to stay.
        readFrom(xml, [](Q7Archive&) {}, cloud);
        EXPECT_EQ(cloud.Drive.Username.str(), u"held");
    }
}

// ---- Secrets ----

TEST(NetworkServiceRecordsTest, SecretsStayOutOfTheRecordsTexts) {
    // Has to be filled before the pointers below are taken, since three of them point at the first
    // element of a list.
    NetworkConfig record;
    fillEverySubRecord(record);
    // The pointers refer into record and its lists, so nothing may resize those lists until the
    // loop has finished.
    const Q7Object* records[] = {&record, &record.lan.Interfaces[0], &record.ddns, &record.dashboard,
                                 &record.ieee8021x, &record.mail, &record.ftp.FtpServer[0], &record.sns.SnsItems[0],
                                 &record.cloud.Drive, &record.voip, &record.rtmp};
    // These must stay equal to the values fillEverySubRecord sets: a text that no record holds is
    // never found, and its check would pass without proving anything.
    const std::u16string secrets[] = {u"adsl-secret", u"ddns-secret", u"dash-secret", u"eap-secret", u"key-secret",
                                      u"mail-secret", u"ftp-secret", u"sns-secret", u"drive-secret", u"sip-secret",
                                      u"live-key-42"};
    for (const Q7Object* object : records) {
        const std::u16string text = object->toString().str();
        // Each text is searched for all the secrets, not just its own: 11 records times 11 secrets
        // make 121 checks. This also catches a record whose text includes that of a nested one.
        for (const auto& secret : secrets) EXPECT_EQ(text.find(secret), std::u16string::npos);
    }
}

}  // namespace
}  // namespace Morv::testing
