// The network helpers on simulated machines with no, one and several adapters.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Q7Foundation/Q7NetworkHelpers.h"
#include "wsi/testkit_network.h"

namespace Morv {
namespace {

using wsi::testkit::MachineBuilder;
using wsi::testkit::NetworkAdapter;

// Builds simulated machines with chosen adapters, DNS servers and registry values and checks what
// the network helpers report about them. The adapter tests go through readAdapters, which runs the
// address, mask and gateway queries with the same flag and returns their results and lists
// together. The texts overloads turn the lists into plain UTF-16 strings, so that they can be
// compared with literals.
std::vector<std::u16string> texts(const std::vector<Q7String>& list) {
    std::vector<std::u16string> out;
    for (const Q7String& s : list) out.push_back(s.str());
    return out;
}

// The DNS helper fills a std::list while the adapter helpers fill vectors; copying into a vector
// lets one conversion serve both.
std::vector<std::u16string> texts(const std::list<Q7String>& list) {
    return texts(std::vector<Q7String>(list.begin(), list.end()));
}

using Texts = std::vector<std::u16string>;

// Adding 10 keeps the number at two digits, so names and MAC addresses stay well formed and
// distinct: n = 1 ends in 11 and n = 10 in 20. Each address is written as "address/mask".
NetworkAdapter adapter(int n, std::vector<std::string> addresses, std::vector<std::string> gateways) {
    NetworkAdapter a;
    a.name = "{6F1D2C3B-0000-4A5B-8C7D-0000000000" + std::to_string(10 + n) + "}";
    a.description = "Adapter " + std::to_string(n);
    a.mac = "00-1A-2B-3C-4D-" + std::to_string(10 + n);
    a.addresses = std::move(addresses);
    a.gateways = std::move(gateways);
    return a;
}

struct AdapterLists {
    bool ipOk, maskOk, gatewayOk;
    Texts ips, masks, gateways;
};

AdapterLists readAdapters(bool firstOnly) {
    // Each list starts with a stale entry. A helper that appended to its list, or left it alone on
    // failure, would be caught by the comparisons.
    std::vector<Q7String> ips = {Q7String(u"stale")}, masks = ips, gateways = ips;
    AdapterLists lists;
    lists.ipOk = getIpAddresses(ips, firstOnly);
    lists.maskOk = getSubnetMasks(masks, firstOnly);
    lists.gatewayOk = getGatewayAddresses(gateways, firstOnly);
    lists.ips = texts(ips);
    lists.masks = texts(masks);
    lists.gateways = texts(gateways);
    return lists;
}

TEST(Q7NetworkHelpersTest, OneAdapter) {
    MachineBuilder builder;
    wsi::testkit::networkAdapter(builder, adapter(1, {"192.168.0.10/255.255.255.0"}, {"192.168.0.1"}));
    auto machine = builder.build();
    const AdapterLists lists = readAdapters(false);
    EXPECT_TRUE(lists.ipOk && lists.maskOk && lists.gatewayOk);
    EXPECT_EQ(lists.ips, Texts{u"192.168.0.10"});
    EXPECT_EQ(lists.masks, Texts{u"255.255.255.0"});
    EXPECT_EQ(lists.gateways, Texts{u"192.168.0.1"});
}

TEST(Q7NetworkHelpersTest, NoAdaptersIsAFailureWithEmptyLists) {
    auto machine = MachineBuilder().build();
    const AdapterLists lists = readAdapters(false);
    EXPECT_FALSE(lists.ipOk || lists.maskOk || lists.gatewayOk);
    EXPECT_TRUE(lists.ips.empty() && lists.masks.empty() && lists.gateways.empty());
}

TEST(Q7NetworkHelpersTest, SeveralAdaptersInTheirOrder) {
    MachineBuilder builder;
    // The unconnected adapter comes first on purpose, so that the address query has something to
    // skip while the other two do not.
    wsi::testkit::networkAdapter(builder, adapter(1, {"0.0.0.0/0.0.0.0"}, {}));
    wsi::testkit::networkAdapter(builder, adapter(2, {"10.0.0.5/255.0.0.0", "10.1.0.5/255.255.0.0"},
                                                  {"10.0.0.1", "10.0.0.2"}));
    wsi::testkit::networkAdapter(builder, adapter(3, {"172.16.4.2/255.255.240.0"}, {"172.16.0.1"}));
    auto machine = builder.build();

    AdapterLists lists = readAdapters(false);
    EXPECT_TRUE(lists.ipOk && lists.maskOk && lists.gatewayOk);
    // "0.0.0.0" is no address; masks and gateways are listed whatever their text.
    EXPECT_EQ(lists.ips, (Texts{u"10.0.0.5", u"10.1.0.5", u"172.16.4.2"}));
    EXPECT_EQ(lists.masks, (Texts{u"0.0.0.0", u"255.0.0.0", u"255.255.0.0", u"255.255.240.0"}));
    EXPECT_EQ(lists.gateways, (Texts{u"0.0.0.0", u"10.0.0.1", u"10.0.0.2", u"172.16.0.1"}));

    lists = readAdapters(true);
    EXPECT_TRUE(lists.ipOk && lists.maskOk && lists.gatewayOk);
    // With firstOnly, the address is the first usable one, here from the second adapter, while
    // mask and gateway come from the first adapter. Entries at the same index therefore need not
    // belong to the same adapter.
    EXPECT_EQ(lists.ips, Texts{u"10.0.0.5"});
    EXPECT_EQ(lists.masks, Texts{u"0.0.0.0"});
    EXPECT_EQ(lists.gateways, Texts{u"0.0.0.0"});
}

TEST(Q7NetworkHelpersTest, OnlyUnconnectedAdaptersHaveNoAddress) {
    MachineBuilder builder;
    wsi::testkit::networkAdapter(builder, adapter(1, {}, {}));
    auto machine = builder.build();
    std::vector<Q7String> ips;
    EXPECT_FALSE(getIpAddresses(ips, false));
    EXPECT_FALSE(getIpAddresses(ips, true));
    EXPECT_TRUE(ips.empty());
    std::vector<Q7String> masks;
    // The same adapter that has no address still reports a mask, so this query succeeds where the
    // address queries fail.
    EXPECT_TRUE(getSubnetMasks(masks, false));
    EXPECT_EQ(texts(masks), Texts{u"0.0.0.0"});
}

TEST(Q7NetworkHelpersTest, MoreAdaptersThanTheBufferHoldsFail) {
    MachineBuilder builder;
    // Eleven adapters are too many, and the helpers then give no partial list: all three fail and
    // their lists end up empty.
    for (int n = 0; n < 11; ++n) wsi::testkit::networkAdapter(builder, adapter(n, {"10.0.0.9/255.0.0.0"}, {}));
    auto machine = builder.build();
    const AdapterLists lists = readAdapters(false);
    EXPECT_FALSE(lists.ipOk || lists.maskOk || lists.gatewayOk);
    EXPECT_TRUE(lists.ips.empty() && lists.masks.empty() && lists.gateways.empty());
}

TEST(Q7NetworkHelpersTest, DnsServers) {
    {
        // Three servers need more room than the record alone: the block grows once.
        MachineBuilder builder;
        wsi::testkit::dnsServers(builder, {"192.168.0.1", "8.8.8.8", "1.1.1.1"});
        auto machine = builder.build();
        std::list<Q7String> servers = {Q7String(u"stale")};
        EXPECT_TRUE(readNetworkParams(servers, false));
        EXPECT_EQ(texts(servers), (Texts{u"192.168.0.1", u"8.8.8.8", u"1.1.1.1"}));
        // The list still holds three servers from the call before; ending with one shows that it
        // is replaced, not extended.
        EXPECT_TRUE(readNetworkParams(servers, true));
        EXPECT_EQ(texts(servers), Texts{u"192.168.0.1"});
    }
    auto machine = MachineBuilder().build();
    std::list<Q7String> servers;
    EXPECT_TRUE(readNetworkParams(servers, false));
    // Without servers the call still succeeds and gives one empty string, so an empty() check on
    // the list does not detect this case.
    EXPECT_EQ(texts(servers), Texts{u""});
}

TEST(Q7NetworkHelpersTest, ConnectionNames) {
    MachineBuilder builder;
    NetworkAdapter named = adapter(1, {"192.168.0.10/255.255.255.0"}, {});
    // The two trailing spaces must be gone from the result, while the space inside the name and
    // the accented letter stay.
    named.connectionName = u"Ethernet 2\u00e9  ";
    wsi::testkit::networkAdapter(builder, named);
    const std::string unnamed = "{00000000-0000-0000-0000-0000000000AA}";
    // The key exists but has no Name value, unlike "{missing}" below, which has no key at all.
    builder.regKey("HKLM", wsi::testkit::connectionKey(unnamed));
    // A value of an odd size without its terminator.
    const std::string odd = "{00000000-0000-0000-0000-0000000000BB}";
    // Type 1 is REG_SZ. The length is passed explicitly because the text contains zero bytes: four
    // UTF-16 units make 8 bytes, and the lone "x" is the ninth.
    builder.regValue("HKLM", wsi::testkit::connectionKey(odd), u"Name", 1, std::string("W\0i\0F\0i\0x", 9));
    auto machine = builder.build();

    Q7String name(u"before");
    EXPECT_TRUE(getNetworkConnectionName(name, Q7String(named.name.c_str())));
    EXPECT_EQ(name.str(), u"Ethernet 2\u00e9");
    name = Q7String(u"before");
    EXPECT_TRUE(getNetworkConnectionName(name, Q7String(unnamed.c_str())));
    // Success does not mean that a name was written: with no value under the key, the caller's
    // string keeps its old content.
    EXPECT_EQ(name.str(), u"before");
    EXPECT_FALSE(getNetworkConnectionName(name, Q7String(u"{missing}")));
    EXPECT_EQ(name.str(), u"before");
    EXPECT_TRUE(getNetworkConnectionName(name, Q7String(odd.c_str())));
    // The odd ninth byte is ignored, and the last whole unit is dropped as if it were the
    // terminator, which leaves three of the four letters.
    EXPECT_EQ(name.str(), u"WiF");
}

TEST(Q7NetworkHelpersTest, FormatMacAddress) {
    // The leading zero byte shows that each byte keeps two digits, and the letters in the others
    // make the case visible.
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    struct Case {
        const char16_t* separator;
        bool upper;
        const char16_t* expected;
    };
    // The separator may be empty or several characters long, and it stands only between bytes, not
    // at either end. The upper flag applies to the digits.
    const Case cases[] = {
        {u":", true, u"00:1A:2B:3C:4D:5E"},
        {u"-", false, u"00-1a-2b-3c-4d-5e"},
        {u"", true, u"001A2B3C4D5E"},
        {u"", false, u"001a2b3c4d5e"},
        {u" <-> ", true, u"00 <-> 1A <-> 2B <-> 3C <-> 4D <-> 5E"},
        {u" <-> ", false, u"00 <-> 1a <-> 2b <-> 3c <-> 4d <-> 5e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatMacAddress(mac, Q7String(c.separator), c.upper).str(), c.expected) << c.upper;
    const uint8_t ones[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(formatMacAddress(ones, Q7String(u":"), false).str(), u"ff:ff:ff:ff:ff:ff");
}

}  // namespace
}  // namespace Morv
