// The stored forms of the network sub-records laid out item by item from their item tables, and
// the record values that belong to them.
#pragma once

#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7Setup/NetworkConfig.h"

namespace Morv::testing {

// ---- General settings ----

struct CommonValues {
    // The order of the fields follows the keys 1 to 14, and the tests fill this struct by
    // position. Moving a field would silently shift values between items of the same type.
    uint32_t transferSpeed = 0, transferUnit = 0, quality = 0, audioChannel = 0, sslState = 0, bandwidth = 0,
             resolution = 0;
    float transferSpeedIps = 0;
    uint32_t videoChannel = 0;
    // True like in a fresh record, so commonItems({}) is the form of a record with nothing set.
    bool useMorvServer = true;
    uint8_t snmp = 0, lockType = 0;
    int32_t lockCount = 0;
    uint32_t lockTick = 0;
};

// Items 1 to last in key order.
inline Fill commonItems(const CommonValues& v, uint8_t last = 14) {
    // Both values are captured by copy, since the Fill runs after this function has returned and
    // the argument may have been a temporary, as in commonItems({}).
    return [v, last](Q7Archive& a) {
        // The type argument is part of the stored form. One test stores this key with 8 bits and
        // expects the read to fail, so the width has to be the record's own.
        a.write<uint32_t>(1, v.transferSpeed, u"TransferSpeed");
        a.write<uint32_t>(2, v.transferUnit, u"TransferUnit");
        a.write<uint32_t>(3, v.quality, u"Quality");
        a.write<uint32_t>(4, v.audioChannel, u"RemoteAudioChannel");
        a.write<uint32_t>(5, v.sslState, u"SslState");
        a.write<uint32_t>(6, v.bandwidth, u"BandwidthBps");
        a.write<uint32_t>(7, v.resolution, u"Resolution");
        a.write<float>(8, v.transferSpeedIps, u"TransferSpeedIps");
        a.write<uint32_t>(9, v.videoChannel, u"RemoteVideoChannel");
        // The last key is compared with 10 and nothing else. Keys 1 to 9 are written in either
        // case, and 10 to 14 go together or not at all: 9 leaves the five out, while 12 would
        // still write up to 14.
        if (last < 10) return;
        a.write<bool>(10, v.useMorvServer, u"UseMorvServer");
        a.write<uint8_t>(11, v.snmp, u"Snmp");
        a.write<uint8_t>(12, v.lockType, u"InvalidLoginLockType");
        a.write<int32_t>(13, v.lockCount, u"InvalidLoginLockCount");
        a.write<uint32_t>(14, v.lockTick, u"InvalidLoginLockTick");
    };
}

// These numbers have to equal the ones fillEverySubRecord sets in common. The lock count is
// negative to cover the sign, and 7.5 has an exact binary form, so it survives as a float
// unchanged. A const at namespace scope is local to each source file, so including this header
// more than once defines nothing twice.
const CommonValues filledCommon{512, 2, 3, 4, 1, 2048000, 6, 7.5f, 9, false, 3, 2, -5, 60000};

inline Fill filledCommonItems() {
    return commonItems(filledCommon);
}

// ---- LAN ----

using Texts = std::vector<const char16_t*>;

// Texts holds bare pointers, so the characters must live at least until the Fill has run, as
// string literals do. An empty list gives an empty vector.
inline std::vector<Q7String> textsOf(const Texts& texts) {
    return std::vector<Q7String>(texts.begin(), texts.end());
}

// Filled by position in filledInterface, where the DNS method comes before the server list,
// although their keys in ipv4Items are the other way round, 6 and 5.
struct Ipv4Values {
    uint32_t lanType = 0;
    const char16_t* ip = u"";
    const char16_t* gateway = u"";
    const char16_t* mask = u"";
    uint8_t dnsFromDhcp = 0;
    Texts dns;
};

// Has the same order as Ipv4Values, with a 16-bit prefix length in place of the mask text.
struct Ipv6Values {
    uint32_t lanType = 0;
    const char16_t* ip = u"";
    const char16_t* gateway = u"";
    uint16_t prefix = 0;
    uint8_t dnsFromDhcp = 0;
    Texts dns;
};

// The type has no initializer because 0 would not be the right default: a fresh alias has type
// 100. Every alias in the test data names its type.
struct Ipv4AliasValues {
    uint8_t type;
    const char16_t* ip;
    const char16_t* gateway;
    const char16_t* mask;
};

// Unlike the IPv4 alias it has no type, but it carries its own DNS servers.
struct Ipv6AliasValues {
    const char16_t* ip;
    const char16_t* gateway;
    uint16_t prefix;
    Texts dns;
};

// One set of values feeds both sides of a comparison: interfaceItems lays out the expected form
// and setInterface fills the object. A new field has to be added in both, or the two will no
// longer describe the same interface. The defaults are those of a fresh NetworkInterface, which a
// test checks with InterfaceValues{}.
struct InterfaceValues {
    uint8_t ipVersion = 0;
    // Held once, though interfaceItems writes it in two places.
    Ipv4Values v4;
    Ipv6Values v6;
    const char16_t* adslId = u"";
    const char16_t* adslPassword = u"";
    bool upnp = false;
    bool useExternal = false;
    const char16_t* externalIp = u"";
    uint16_t externalPort = 0;
    std::vector<Ipv4AliasValues> v4Aliases;
    std::vector<Ipv6AliasValues> v6Aliases;
    Texts searchDomains;
    // Zero stands for a fresh interface. Reading a form without this item gives 255 instead.
    uint8_t ipAllocOverride = 0;
};

// Keys 1 to 6 in key order.
inline Fill ipv4Items(const Ipv4Values& v) {
    return [v](Q7Archive& a) {
        a.write<uint32_t>(1, v.lanType, u"LanType");
        writeText(a, 2, v.ip, u"IpAddress");
        writeText(a, 3, v.gateway, u"Gateway");
        writeText(a, 4, v.mask, u"SubnetMask");
        // The DNS servers are key 5 and their method key 6 inside this group. Among the
        // interface's own items the same two values have the keys 7 and 14.
        strings(a, 5, u"DnsServer", textsOf(v.dns));
        a.write<uint8_t>(6, v.dnsFromDhcp, u"DnsFromDhcpMethod");
    };
}

// Keys 1, 2, 3, 4, 6, 5.
inline Fill ipv6Items(const Ipv6Values& v) {
    return [v](Q7Archive& a) {
        a.write<uint32_t>(1, v.lanType, u"LanType");
        writeText(a, 2, v.ip, u"IpAddress");
        writeText(a, 3, v.gateway, u"Gateway");
        a.write<uint16_t>(4, v.prefix, u"SubnetPrefixLen");
        // Key 6 goes ahead of key 5. The order is part of the expected form and must not be tidied
        // into key order.
        a.write<uint8_t>(6, v.dnsFromDhcp, u"DnsFromDhcpMethod");
        strings(a, 5, u"DnsServer", textsOf(v.dns));
    };
}

inline Fill ipv4AliasItems(const Ipv4AliasValues& v) {
    return [v](Q7Archive& a) {
        a.write<uint8_t>(1, v.type, u"Type");
        writeText(a, 2, v.ip, u"IpAddress");
        writeText(a, 3, v.gateway, u"Gateway");
        writeText(a, 4, v.mask, u"SubnetMask");
    };
}

// Keys 1, 2, 4, 3.
inline Fill ipv6AliasItems(const Ipv6AliasValues& v) {
    return [v](Q7Archive& a) {
        // With no type item the keys start one lower than in the IPv4 alias: the address is 1 and
        // the gateway 2, not 2 and 3.
        writeText(a, 1, v.ip, u"IpAddress");
        writeText(a, 2, v.gateway, u"Gateway");
        a.write<uint16_t>(4, v.prefix, u"SubnetPrefixLen");
        strings(a, 3, u"DnsServer", textsOf(v.dns));
    };
}

// Keys 5, 6, 8, 11, 12, 13, 15, 19, 20, 21: what follows the IPv6 address.
inline Fill interfaceTailItems(const InterfaceValues& v) {
    // Kept apart from interfaceItems so that a test can put these items after an older form of the
    // address without repeating them.
    return [v](Q7Archive& a) {
        writeText(a, 5, v.adslId, u"AdslId");
        writeText(a, 6, v.adslPassword, u"AdslPassword");
        a.write<bool>(8, v.upnp, u"UseUPnP");
        a.write<bool>(11, v.useExternal, u"UseExternalAddress");
        writeText(a, 12, v.externalIp, u"ExternalIp");
        a.write<uint16_t>(13, v.externalPort, u"ExternalPort");
        // Each alias becomes a Fill of its own, and the list gets them in the order of the vector.
        // With no aliases an empty vector is passed, so the list is still written, as an empty
        // one.
        std::vector<Fill> v4;
        for (const auto& alias : v.v4Aliases) v4.push_back(ipv4AliasItems(alias));
        list(a, 15, u"Ipv4Aliases", v4);
        std::vector<Fill> v6;
        for (const auto& alias : v.v6Aliases) v6.push_back(ipv6AliasItems(alias));
        list(a, 19, u"Ipv6Aliases", v6);
        strings(a, 20, u"SearchDomains", textsOf(v.searchDomains));
        a.write<uint8_t>(21, v.ipAllocOverride, u"IpAllocOverride");
    };
}

// 16, 17, the address again as keys 1, 2, 3, 4, 7, 14, then 18 and the rest.
inline Fill interfaceItems(const InterfaceValues& v) {
    return [v](Q7Archive& a) {
        // Comes first in spite of its key. Its presence decides whether the reader takes the IPv6
        // address and aliases, items 18 and 19.
        a.write<uint8_t>(16, v.ipVersion, u"IpVersion");
        a.writeObject(17, Items(ipv4Items(v.v4)), u"Ipv4Address");
        // Repeats the values of group 17 at the interface's own level. When that group is missing,
        // the address is read from these items.
        a.write<uint32_t>(1, v.v4.lanType, u"LanType");
        writeText(a, 2, v.v4.ip, u"IpAddress");
        writeText(a, 3, v.v4.gateway, u"Gateway");
        writeText(a, 4, v.v4.mask, u"SubnetMask");
        strings(a, 7, u"DnsServer", textsOf(v.v4.dns));
        a.write<uint8_t>(14, v.v4.dnsFromDhcp, u"DnsFromDhcpMethod");
        a.writeObject(18, Items(ipv6Items(v.v6)), u"Ipv6Address");
        // Runs the returned Fill at this level, so keys 5 to 21 stand next to the ones above.
        interfaceTailItems(v)(a);
    };
}

// Gives every field a value other than its default, so an item that is not written or not read
// shows up in a comparison.
inline InterfaceValues filledInterface() {
    InterfaceValues v;
    v.ipVersion = 1;
    v.v4 = {1, u"192.168.1.10", u"192.168.1.1", u"255.255.255.0", 2, {u"192.168.1.1", u"8.8.8.8"}};
    v.v6 = {2, u"fd00::10", u"fd00::1", 64, 1, {u"fd00::53"}};
    v.adslId = u"adsl-user";
    v.adslPassword = u"adsl-secret";
    v.upnp = true;
    v.useExternal = true;
    v.externalIp = u"203.0.113.7";
    v.externalPort = 8080;
    // The first alias has the default type 100 and the second has 7, so a lost type is noticed in
    // the second. The empty gateway covers an empty text between filled ones.
    v.v4Aliases = {{100, u"10.0.0.5", u"10.0.0.1", u"255.0.0.0"}, {7, u"10.0.1.5", u"", u"255.255.0.0"}};
    v.v6Aliases = {{u"fd00::20", u"fd00::1", 48, {u"fd00::54"}}};
    v.searchDomains = {u"example.org", u"lan"};
    v.ipAllocOverride = 3;
    return v;
}

// Sets little more than the IPv4 address and leaves the rest at its defaults. As the second
// element behind filledInterface it reveals values carried over from one element to the next.
inline InterfaceValues plainInterface() {
    InterfaceValues v;
    v.v4 = {0, u"172.16.0.2", u"172.16.0.1", u"255.255.255.252", 0, {}};
    return v;
}

// Overwrites each field that InterfaceValues describes, whatever the interface held before. The
// tests rely on this to prepare both the object to read into and the expected one.
inline void setInterface(NetworkConfig::Lan::NetworkInterface& i, const InterfaceValues& v) {
    i.IpVersion = v.ipVersion;
    i.Ipv4Address.LanType = v.v4.lanType;
    i.Ipv4Address.IpAddress = v.v4.ip;
    i.Ipv4Address.Gateway = v.v4.gateway;
    i.Ipv4Address.SubnetMask = v.v4.mask;
    i.Ipv4Address.DnsFromDhcpMethod = v.v4.dnsFromDhcp;
    i.Ipv4Address.DnsServer = textsOf(v.v4.dns);
    i.Ipv6Address.LanType = v.v6.lanType;
    i.Ipv6Address.IpAddress = v.v6.ip;
    i.Ipv6Address.Gateway = v.v6.gateway;
    i.Ipv6Address.SubnetPrefixLen = v.v6.prefix;
    i.Ipv6Address.DnsFromDhcpMethod = v.v6.dnsFromDhcp;
    i.Ipv6Address.DnsServer = textsOf(v.v6.dns);
    i.AdslId = v.adslId;
    i.AdslPassword = v.adslPassword;
    i.UseUPnP = v.upnp;
    i.UseExternalAddress = v.useExternal;
    i.ExternalIp = v.externalIp;
    i.ExternalPort = v.externalPort;
    // Aliases are appended below, so the list has to be emptied first, or a second call would add
    // to the old entries.
    i.Ipv4Aliases.clear();
    for (const auto& alias : v.v4Aliases) {
        // A new alias for every pass, so nothing from the previous one can remain in it.
        NetworkConfig::Lan::Ipv4AddressAlias a;
        a.Type = alias.type;
        a.IpAddress = alias.ip;
        a.Gateway = alias.gateway;
        a.SubnetMask = alias.mask;
        i.Ipv4Aliases.push_back(a);
    }
    i.Ipv6Aliases.clear();
    for (const auto& alias : v.v6Aliases) {
        NetworkConfig::Lan::Ipv6AddressAlias a;
        a.IpAddress = alias.ip;
        a.Gateway = alias.gateway;
        a.SubnetPrefixLen = alias.prefix;
        a.DnsServer = textsOf(alias.dns);
        i.Ipv6Aliases.push_back(a);
    }
    i.SearchDomains = textsOf(v.searchDomains);
    i.IpAllocOverride = v.ipAllocOverride;
}

// Two interfaces, the port table {3: 80, 7: 11001} and the DSCP table {2: 46, 9: -1}.
inline Fill filledLanItems() {
    // The types stand in ascending order even though fillEverySubRecord inserts 7 before 3 and 9
    // before 2, because the record keeps both tables in ordered maps.
    return [](Q7Archive& a) {
        list(a, 1, u"NetworkInterface", {interfaceItems(filledInterface()), interfaceItems(plainInterface())});
        numbers<uint32_t>(a, 2, u"PortType", {3, 7});
        numbers<uint32_t>(a, 3, u"PortValue", {80, 11001});
        numbers<uint32_t>(a, 4, u"DscpPortType", {2, 9});
        numbers<int32_t>(a, 5, u"DscpValue", {46, -1});
    };
}

// ---- Name registration and remote access ----

inline Fill filledNamvoItems() {
    return [](Q7Archive& a) {
        a.write<bool>(1, true, u"Use");
        a.write<bool>(2, true, u"UseNat");
        a.write<uint32_t>(3, 5000, u"PortNumber");
        a.write<uint32_t>(4, 77, u"Key");
        writeText(a, 5, u"namvo.example.net", u"Server");
        writeText(a, 6, u"gate-01", u"NamvoName");
    };
}

// There is no key 2 in this form; the keys are 1, 3 and 4.
inline Fill pelvaneItems(bool use, bool https, uint8_t digest) {
    return [=](Q7Archive& a) {
        a.write<bool>(1, use, u"Use");
        a.write<bool>(3, https, u"Https");
        a.write<uint8_t>(4, digest, u"DigestAlgorithm");
    };
}

inline Fill filledPelvaneItems() {
    return pelvaneItems(true, true, 2);
}

// 1, 2, 4, 3, 5, 6.
inline Fill callbackItems(bool use, const Texts& ips, const std::vector<uint16_t>& ports, uint32_t retry,
                          uint16_t ignore, const std::vector<uint8_t>& types) {
    // Lists and numbers are all captured by copy, so temporaries may be passed, as
    // filledCallbackItems does.
    return [=](Q7Archive& a) {
        a.write<bool>(1, use, u"Use");
        strings(a, 2, u"AcceptIp", textsOf(ips));
        numbers<uint16_t>(a, 4, u"AcceptPort", ports);
        a.write<uint32_t>(3, retry, u"Retry");
        a.write<uint16_t>(5, ignore, u"PushIgnoreInterval");
        numbers<uint8_t>(a, 6, u"AddressTypes", types);
    };
}

inline Fill filledCallbackItems() {
    // The address types 1, 0 are deliberately not ascending here: the record has to keep the order
    // of the list and must not sort it.
    return callbackItems(true, {u"198.51.100.1", u"198.51.100.2"}, {9000, 9001}, 5, 45, {1, 0});
}

// 1, 2, 6, 3, 4, 5, 7, 8.
inline Fill filledDdnsItems() {
    return [](Q7Archive& a) {
        a.write<bool>(1, true, u"Use");
        writeText(a, 2, u"ddns.example.com", u"Host");
        // The port has 16 bits here, while the mail, upgrade host and FTP server ports have 32.
        // The width has to follow each sub-record.
        a.write<uint16_t>(6, 8245, u"Port");
        writeText(a, 3, u"ddns-user", u"User");
        writeText(a, 4, u"ddns-secret", u"Password");
        a.write<bool>(5, true, u"UseNat");
        a.write<uint8_t>(7, 4, u"Type");
        writeText(a, 8, u"harbour", u"Name");
    };
}

inline Fill filledDashboardItems() {
    return [](Q7Archive& a) {
        a.write<uint32_t>(1, 3, u"Account");
        writeText(a, 2, u"ops", u"Id");
        writeText(a, 3, u"dash-secret", u"Password");
        a.write<bool>(4, true, u"StartDashboard");
    };
}

// Keeps the three values of a group together, although the form stores the TTL apart from the
// address and port.
struct Multicast {
    const char16_t* address;
    uint16_t port;
    uint8_t ttl;
};

// 1 to 11, 14, 15, 12, 13, 16.
inline Fill rtspItems(uint32_t rtspPort, const Multicast& video, const Multicast& audio, const Multicast& event) {
    // Just the RTSP port and the three groups can be chosen. The remaining values are fixed, so a
    // record compared with this form must hold them, such as the RTP range 40000 to 40999.
    return [=](Q7Archive& a) {
        a.write<bool>(1, true, u"Use");
        a.write<uint32_t>(2, rtspPort, u"RtspPortNumber");
        a.write<uint32_t>(3, 40000, u"RtpStartPortNumber");
        a.write<uint32_t>(4, 40999, u"RtpEndPortNumber");
        a.write<bool>(5, true, u"UseMobile");
        // fillEverySubRecord does not set this field, so the match depends on a fresh record
        // having false.
        a.write<bool>(6, false, u"AllowAnonymousUsers");
        a.write<uint8_t>(7, 2, u"RtpEncryptionType");
        writeText(a, 8, video.address, u"VideoMulticastAddress");
        a.write<uint16_t>(9, video.port, u"VideoMulticastPort");
        writeText(a, 10, audio.address, u"AudioMulticastAddress");
        a.write<uint16_t>(11, audio.port, u"AudioMulticastPort");
        // The event address and port, 14 and 15, go before the video and audio TTLs, 12 and 13.
        // The event TTL, 16, is last.
        writeText(a, 14, event.address, u"EventMulticastAddress");
        a.write<uint16_t>(15, event.port, u"EventMulticastPort");
        a.write<uint8_t>(12, video.ttl, u"VideoMulticastTTL");
        a.write<uint8_t>(13, audio.ttl, u"AudioMulticastTTL");
        a.write<uint8_t>(16, event.ttl, u"EventMulticastTTL");
    };
}

// Address, port and TTL all differ among the three groups, so a mix-up between video, audio and
// event cannot go unnoticed.
const Multicast videoGroup{u"239.1.1.1", 5000, 4};
const Multicast audioGroup{u"239.1.1.2", 5002, 5};
const Multicast eventGroup{u"239.1.1.3", 5004, 6};

inline Fill filledRtspItems() {
    return rtspItems(554, videoGroup, audioGroup, eventGroup);
}

inline Fill filterItems(uint8_t type, const char16_t* address, const char16_t* end, uint8_t version) {
    return [=](Q7Archive& a) {
        a.write<uint8_t>(1, type, u"Type");
        writeText(a, 2, address, u"Address");
        writeText(a, 3, end, u"AddressEnd");
        a.write<uint8_t>(4, version, u"IpVersion");
    };
}

// Gives the content of one list group, with the filters as a nested list under key 1. The allow,
// deny and admin lists all have this shape.
inline Fill filterListItems(const std::vector<Fill>& filters) {
    return [filters](Q7Archive& a) { list(a, 1, u"Filter", filters); };
}

// 1, 2, 7, 8, 9, 10.
inline Fill filledIpFilteringItems() {
    return [](Q7Archive& a) {
        a.write<bool>(1, true, u"Use");
        a.write<uint8_t>(2, 1, u"Policy");
        // The keys continue at 7 after 2; nothing is stored under 3 to 6.
        a.writeObject(7,
                      Items(filterListItems({filterItems(0, u"192.0.2.10", u"", 0),
                                             filterItems(1, u"192.0.2.100", u"192.0.2.199", 0)})),
                      u"AllowList");
        // Written even though it has no filters. fillEverySubRecord leaves the deny list alone, so
        // this is the form of a default list.
        a.writeObject(8, Items(filterListItems({})), u"DenyList");
        a.write<bool>(9, true, u"UseAdminAllowList");
        a.writeObject(10, Items(filterListItems({filterItems(0, u"2001:db8::1", u"", 1)})), u"AdminAllowList");
    };
}

// 1, 2, the set as 4 and its first text as 3 when not empty, 5, 6.
inline Fill koreLinkItems(uint8_t policy, uint8_t type, const Texts& sorted, bool use, uint8_t steal) {
    // The texts must be passed in the order of the record's set. Nothing is sorted here, and the
    // first one is also used for key 3.
    return [=](Q7Archive& a) {
        a.write<uint8_t>(1, policy, u"AcceptPolicy");
        a.write<uint8_t>(2, type, u"Type");
        strings(a, 4, u"PairedMacSet", textsOf(sorted));
        // Repeats the first text of the set and follows it, so 4 comes before 3. With an empty set
        // the item is left out, and the check also keeps front() from being called on an empty
        // vector.
        if (!sorted.empty()) writeText(a, 3, sorted.front(), u"PairedMac");
        a.write<bool>(5, use, u"Use");
        a.write<uint8_t>(6, steal, u"OccupancyStealType");
    };
}

// The address ending in A0 comes first here, while fillEverySubRecord names the one ending in B7
// first. The match shows that the set orders them.
inline Fill filledKoreLinkItems() {
    return koreLinkItems(2, 1, {u"00:1B:44:11:3A:A0", u"00:1B:44:11:3A:B7"}, true, 3);
}

// Ordered by UTF-16 code units: a prefix first, and a surrogate pair before U+FF21.
const Texts sortedScopes{u"onvif://scope", u"onvif://scope/b", u"\U0001F600", u"\uFF21"};

// Expects the scopes in set order already and writes them as they come.
inline Fill discoveryItems(uint8_t use, const Texts& scopes) {
    return [=](Q7Archive& a) {
        a.write<uint8_t>(1, use, u"Use");
        strings(a, 2, u"Scopes", textsOf(scopes));
    };
}

// The sorted scopes separate code unit order from code point order. U+1F600 is the pair D83D DE00,
// and D83D is less than FF21, so it precedes U+FF21 although its code point is higher.
inline Fill filledDiscoveryItems() {
    return discoveryItems(2, sortedScopes);
}

// ---- Port authentication, mail, upload, upgrade, master/slave ----

inline Fill filledIeeeItems() {
    return [](Q7Archive& a) {
        a.write<bool>(1, true, u"Use8021x");
        a.write<uint8_t>(2, 3, u"TypeEap");
        a.write<uint8_t>(3, 2, u"VersionEap");
        writeText(a, 4, u"device-7", u"IdentityEap");
        writeText(a, 5, u"eap-secret", u"PasswordEap");
        writeText(a, 6, u"key-secret", u"PasswordPrivateKey");
    };
}

// 1, 2, 3 (the TLS flag), 4 to 9, and 10 unless it is left out.
inline Fill mailItems(bool useTls, uint32_t port, const Texts& recipients, int connection) {
    // The connection type is an int, so that a negative value can mean leaving out key 10, while 0
    // to 255 remain usable as stored values.
    return [=](Q7Archive& a) {
        a.write<bool>(1, true, u"Use");
        a.write<bool>(2, true, u"UseSmtpLogin");
        // fillEverySubRecord sets no TLS flag of its own. It sets EncryptedConnectionType to 1,
        // and the filled form goes with true here.
        a.write<bool>(3, useTls, u"UseSmtpTls");
        a.write<uint32_t>(4, port, u"SmtpPort");
        writeText(a, 5, u"smtp.example.org", u"SmtpServer");
        writeText(a, 6, u"gate@example.org", u"Sender");
        strings(a, 7, u"Recipient", textsOf(recipients));
        writeText(a, 8, u"mailer", u"Username");
        writeText(a, 9, u"mail-secret", u"Password");
        if (connection >= 0) a.write<uint8_t>(10, static_cast<uint8_t>(connection), u"EncryptedConnectionType");
    };
}

inline Fill filledMailItems() {
    return mailItems(true, 587, {u"ops@example.org", u"guard@example.org"}, 1);
}

// The port comes before the Namvo flag, in key order. The Host constructor takes them the other
// way round, and since numbers and bools convert into each other, the compiler need not object to
// a swap.
inline Fill hostItems(const char16_t* address, uint32_t port, bool namvo, bool ssl) {
    return [=](Q7Archive& a) {
        writeText(a, 1, address, u"Address");
        a.write<uint32_t>(2, port, u"Port");
        a.write<bool>(3, namvo, u"UseNamvo");
        a.write<bool>(4, ssl, u"UseSsl");
    };
}

inline Fill filledUpgradeItems() {
    return [](Q7Archive& a) {
        a.write<bool>(1, true, u"Use");
        // The two hosts have opposite flags, so exchanging UseNamvo and UseSsl would change both
        // of them.
        list(a, 2, u"Host", {hostItems(u"upgrade.example.net", 443, false, true), hostItems(u"mirror", 80, true, false)});
        a.write<uint32_t>(3, 86400, u"CheckInterval");
    };
}

// Filled by position, with the fields in the order of keys 1 to 9.
struct ChannelValues {
    bool use = false;
    uint32_t recordMode = 0, writeMode = 0, frequency = 0, resolution = 0, quality = 0, duration = 0, maxCount = 0;
    const char16_t* baseFile = u"";
};

// Keys 1 to 9: a channel's items, also the FTP record's own items 1 to 9.
inline Fill channelItems(const ChannelValues& v) {
    // Writes straight into the archive it is given and opens no group, which lets ftpItems use it
    // for the FTP record's own items as well as for a list element.
    return [v](Q7Archive& a) {
        a.write<bool>(1, v.use, u"Use");
        a.write<uint32_t>(2, v.recordMode, u"RecordMode");
        a.write<uint32_t>(3, v.writeMode, u"WriteMode");
        a.write<uint32_t>(4, v.frequency, u"Frequency");
        a.write<uint32_t>(5, v.resolution, u"Resolution");
        a.write<uint32_t>(6, v.quality, u"Quality");
        a.write<uint32_t>(7, v.duration, u"Duration");
        a.write<uint32_t>(8, v.maxCount, u"MaxCount");
        writeText(a, 9, v.baseFile, u"BaseFile");
    };
}

// The numbers of this channel all differ, so two exchanged items show up. fillEverySubRecord takes
// the same constants through channelOf, and a change here reaches both sides.
const ChannelValues gateChannel{true, 1, 2, 3, 4, 5, 60, 100, u"gate"};
const ChannelValues yardChannel{false, 2, 1, 10, 2, 3, 30, 50, u"yard"};

inline Fill serverItems(const char16_t* server, const char16_t* path, const char16_t* user, const char16_t* password,
                        uint32_t port) {
    return [=](Q7Archive& a) {
        // Stored under the name Server, while the record's member for it is Host.
        writeText(a, 1, server, u"Server");
        writeText(a, 2, path, u"Path");
        writeText(a, 3, user, u"Username");
        writeText(a, 4, password, u"Password");
        a.write<uint32_t>(5, port, u"Port");
    };
}

inline Fill ftpItems(const ChannelValues& first, const std::vector<Fill>& servers, const std::vector<ChannelValues>& channels) {
    return [=](Q7Archive& a) {
        // Items 1 to 9 stand directly in the FTP record, ahead of the two lists, and are not
        // wrapped in a group.
        channelItems(first)(a);
        list(a, 10, u"FtpServer", servers);
        std::vector<Fill> stored;
        for (const auto& c : channels) stored.push_back(channelItems(c));
        list(a, 11, u"VideoChannels", stored);
    };
}

inline Fill filledFtpItems() {
    // The gate channel is passed both for the record's own items and as the first list element.
    // fillEverySubRecord sets just the channel list, so the record has to write its first channel
    // a second time as items 1 to 9.
    return ftpItems(gateChannel, {serverItems(u"ftp.example.org", u"/upload", u"uploader", u"ftp-secret", 21)},
                    {gateChannel, yardChannel});
}

inline Fill masterSlaveItems(bool master, const char16_t* address, uint16_t port, bool namvo, const char16_t* server,
                             uint16_t namvoPort) {
    return [=](Q7Archive& a) {
        a.write<bool>(1, master, u"Master");
        writeText(a, 2, address, u"MasterAddress");
        a.write<uint16_t>(3, port, u"MasterPort");
        a.write<bool>(4, namvo, u"UseNamvo");
        writeText(a, 5, server, u"NamvoServer");
        a.write<uint16_t>(6, namvoPort, u"NamvoPort");
    };
}

inline Fill filledMasterSlaveItems() {
    // The two ports, 9100 and 9200, differ, so a mix-up between the master's and the Namvo
    // server's would be seen.
    return masterSlaveItems(false, u"10.0.0.2", 9100, true, u"namvo.example.net", 9200);
}

inline Fill snsItemItems(bool use, uint32_t type, const char16_t* user, const char16_t* password, const char16_t* app) {
    return [=](Q7Archive& a) {
        a.write<bool>(1, use, u"Use");
        a.write<uint32_t>(2, type, u"Type");
        writeText(a, 3, user, u"User");
        writeText(a, 4, password, u"Password");
        writeText(a, 5, app, u"SnsAppId");
    };
}

inline Fill filledSnsItems() {
    return [](Q7Archive& a) {
        // A list with a single entry, stored under SnsItem, while the record's member is SnsItems.
        list(a, 1, u"SnsItem", {snsItemItems(true, 2, u"watcher", u"sns-secret", u"app-9")});
    };
}

// ---- Notification, positioning, cloud, streaming ----

inline Fill filledImageTransferItems() {
    return [](Q7Archive& a) {
        a.write<bool>(1, true, u"Use");
        a.write<uint32_t>(2, 15, u"Duration");
    };
}

inline Fill textingItemItems(bool use, const char16_t* phone) {
    return [=](Q7Archive& a) {
        a.write<bool>(1, use, u"Use");
        writeText(a, 2, phone, u"PhoneNumber");
    };
}

// "Use" (key 2) before the list (key 1).
inline Fill textingItems(bool use, const std::vector<Fill>& receivers) {
    return [=](Q7Archive& a) {
        a.write<bool>(2, use, u"Use");
        list(a, 1, u"TextingItem", receivers);
    };
}

inline Fill filledTextingItems() {
    // One receiver is in use and the other is not. The unused one must be stored with its number
    // all the same.
    return textingItems(true, {textingItemItems(true, u"+44 7700 900123"), textingItemItems(false, u"+49 151 2345")});
}

struct PortValues {
    // Three defaults are not zero: 5, 8 and 1. PortValues{} is therefore not a blank group, and a
    // test that wants zeros has to give them.
    uint8_t type = 0, baud = 5, dataBit = 8, stopBit = 1, parity = 0;
    uint16_t tcp = 0;
};

inline Fill gpsItems(const PortValues& p, bool recording, bool timeSync, uint8_t speedUnit, uint32_t interval) {
    return [=](Q7Archive& a) {
        // The port values form a group with keys of their own, 1 to 6. The outer items count from
        // 1 again, so the same key means different things on the two levels.
        a.writeObject(1, Items([p](Q7Archive& d) {
                          d.write<uint8_t>(1, p.type, u"PortType");
                          d.write<uint8_t>(2, p.baud, u"BaudRate");
                          d.write<uint8_t>(3, p.dataBit, u"DataBit");
                          d.write<uint8_t>(4, p.stopBit, u"StopBit");
                          d.write<uint8_t>(5, p.parity, u"Parity");
                          d.write<uint16_t>(6, p.tcp, u"TcpPort");
                      }),
                      u"PortInfo");
        a.write<bool>(2, recording, u"EnableRecording");
        a.write<bool>(3, timeSync, u"UseGpsTimeSync");
        a.write<uint8_t>(4, speedUnit, u"SpeedUnit");
        a.write<uint32_t>(5, interval, u"CheckInterval");
    };
}

inline Fill filledGpsItems() {
    // The last 0 is the TCP port. fillEverySubRecord does not set it, so the match depends on a
    // fresh record having 0 there.
    return gpsItems({1, 7, 7, 2, 1, 0}, true, true, 2, 10);
}

inline Fill filledPushServerItems() {
    return [](Q7Archive& a) {
        a.write<bool>(1, true, u"Use");
        writeText(a, 2, u"push.example.net", u"Address");
        a.write<uint16_t>(3, 5223, u"Port");
        a.write<uint16_t>(4, 60, u"IgnoreInterval");
    };
}

inline Fill filledCloudItems() {
    return [](Q7Archive& a) {
        // The account is a group under key 1, and the record's member for it is called Drive, not
        // by the stored name.
        a.writeObject(1, Items([](Q7Archive& d) {
                          d.write<bool>(1, true, u"Use");
                          writeText(d, 2, u"drive-user", u"Username");
                          writeText(d, 3, u"drive-secret", u"Password");
                      }),
                      u"GoogleDrive");
    };
}

// 7, 1, 2, 3, 4, 5, 6.
inline Fill voipItems(const Texts& recipients) {
    return [=](Q7Archive& a) {
        a.write<bool>(7, true, u"Use");
        writeText(a, 1, u"sip.example.org", u"Server");
        a.write<uint16_t>(2, 5060, u"Port");
        writeText(a, 3, u"gate-phone", u"Id");
        writeText(a, 4, u"sip-secret", u"Password");
        a.write<uint8_t>(5, 1, u"Type");
        strings(a, 6, u"Recipients", textsOf(recipients));
    };
}

inline Fill filledVoipItems() {
    return voipItems({u"100", u"200"});
}

inline Fill rtmpItems(bool useServer, uint16_t port, int32_t channel, uint8_t stream, bool broadcast,
                      const char16_t* uri, const char16_t* key) {
    return [=](Q7Archive& a) {
        a.write<bool>(1, useServer, u"UseServer");
        a.write<uint16_t>(2, port, u"ServerPort");
        // The channel is signed, and the filled form uses -1 to cover a negative value.
        a.write<int32_t>(3, channel, u"Channel");
        a.write<uint8_t>(4, stream, u"Stream");
        a.write<bool>(5, broadcast, u"UseBroadcast");
        writeText(a, 6, uri, u"BroadcastUri");
        writeText(a, 7, key, u"StreamKey");
    };
}

inline Fill filledRtmpItems() {
    return rtmpItems(true, 8935, -1, 2, true, u"rtmp://live.example.com/app", u"live-key-42");
}

// ---- The values behind the filled forms ----

inline NetworkConfig::Ftp::VideoChannel channelOf(const ChannelValues& v) {
    // The counterpart of channelItems: from the same ChannelValues one builds the object and the
    // other its stored form. A field left out here would keep its default and no longer match.
    NetworkConfig::Ftp::VideoChannel c;
    c.Use = v.use;
    c.RecordMode = v.recordMode;
    c.WriteMode = v.writeMode;
    c.Frequency = v.frequency;
    c.Resolution = v.resolution;
    c.Quality = v.quality;
    c.Duration = v.duration;
    c.MaxCount = v.maxCount;
    c.BaseFile = v.baseFile;
    return c;
}

// Takes its arguments in the same order as filterItems, so an entry can be carried over between
// the expected form and the record unchanged.
inline NetworkConfig::IpFiltering::IpFilter filterOf(uint8_t type, const char16_t* address, const char16_t* end,
                                                     uint8_t version) {
    NetworkConfig::IpFiltering::IpFilter f;
    f.Type = type;
    f.Address = address;
    f.AddressEnd = end;
    f.IpVersion = version;
    return f;
}

// Matches textingItemItems in its arguments, for the same reason.
inline NetworkConfig::Texting::TextingItem receiverOf(bool use, const char16_t* phone) {
    NetworkConfig::Texting::TextingItem r;
    r.Use = use;
    r.PhoneNumber = phone;
    return r;
}

// Puts into the record the values that the filled forms above lay out. Most of them are spelled
// out in both places, so a change to one has to be made in the other. Some fields are left at
// their defaults and must be fresh in the record passed in, such as AllowAnonymousUsers, the deny
// list and the GPS TCP port. The sub-category list is not touched; the caller binds it, or nothing
// is stored.
inline void fillEverySubRecord(NetworkConfig& n) {
    auto& c = n.common;
    c.TransferSpeed = 512;
    c.TransferUnit = 2;
    c.Quality = 3;
    c.RemoteAudioChannel = 4;
    c.SslState = 1;
    c.BandwidthBps = 2048000;
    c.Resolution = 6;
    c.TransferSpeedIps = 7.5f;
    c.RemoteVideoChannel = 9;
    c.UseMorvServer = false;
    c.Snmp = 3;
    c.InvalidLoginLockType = 2;
    c.InvalidLoginLockCount = -5;
    c.InvalidLoginLockTick = 60000;

    n.lan.Interfaces.resize(2);
    setInterface(n.lan.Interfaces[0], filledInterface());
    setInterface(n.lan.Interfaces[1], plainInterface());
    // Inserted with the higher type first in both tables, while the form has 3 before 7 and 2
    // before 9, so the ordering by type is tested as well.
    n.lan.PortMap[7] = 11001;
    n.lan.PortMap[3] = 80;
    n.lan.DscpMap[9] = -1;
    n.lan.DscpMap[2] = 46;

    n.namvo.Use = true;
    n.namvo.UseNat = true;
    n.namvo.PortNumber = 5000;
    n.namvo.Key = 77;
    n.namvo.Server = u"namvo.example.net";
    n.namvo.NamvoName = u"gate-01";

    n.pelvane.Use = true;
    n.pelvane.Https = true;
    n.pelvane.DigestAlgorithm = 2;

    n.callbackServer.Use = true;
    n.callbackServer.AcceptIp = {Q7String(u"198.51.100.1"), Q7String(u"198.51.100.2")};
    n.callbackServer.AcceptPort = {9000, 9001};
    n.callbackServer.Retry = 5;
    n.callbackServer.PushIgnoreInterval = 45;
    n.callbackServer.AddressTypes = {1, 0};

    n.ddns.Use = true;
    n.ddns.Host = u"ddns.example.com";
    n.ddns.Port = 8245;
    n.ddns.User = u"ddns-user";
    n.ddns.Password = u"ddns-secret";
    n.ddns.UseNat = true;
    n.ddns.Type = 4;
    n.ddns.Name = u"harbour";

    n.dashboard.Account = 3;
    n.dashboard.Id = u"ops";
    n.dashboard.Password = u"dash-secret";
    n.dashboard.StartDashboard = true;

    auto& r = n.rtsp;
    r.Use = true;
    r.RtspPortNumber = 554;
    r.RtpStartPortNumber = 40000;
    r.RtpEndPortNumber = 40999;
    r.UseMobile = true;
    r.RtpEncryptionType = 2;
    // The group constants are shared with filledRtspItems, so these nine values cannot drift apart
    // from the expected form.
    r.VideoMulticastAddress = videoGroup.address;
    r.VideoMulticastPort = videoGroup.port;
    r.VideoMulticastTTL = videoGroup.ttl;
    r.AudioMulticastAddress = audioGroup.address;
    r.AudioMulticastPort = audioGroup.port;
    r.AudioMulticastTTL = audioGroup.ttl;
    r.EventMulticastAddress = eventGroup.address;
    r.EventMulticastPort = eventGroup.port;
    r.EventMulticastTTL = eventGroup.ttl;

    n.ipFiltering.Use = true;
    n.ipFiltering.Policy = 1;
    n.ipFiltering.AllowList.Filter = {filterOf(0, u"192.0.2.10", u"", 0), filterOf(1, u"192.0.2.100", u"192.0.2.199", 0)};
    n.ipFiltering.UseAdminAllowList = true;
    n.ipFiltering.AdminAllowList.Filter = {filterOf(0, u"2001:db8::1", u"", 1)};

    n.ieee8021x.Use8021x = true;
    n.ieee8021x.TypeEap = 3;
    n.ieee8021x.VersionEap = 2;
    n.ieee8021x.IdentityEap = u"device-7";
    n.ieee8021x.PasswordEap = u"eap-secret";
    n.ieee8021x.PasswordPrivateKey = u"key-secret";

    n.mail.Use = true;
    n.mail.UseSmtpLogin = true;
    n.mail.EncryptedConnectionType = 1;
    n.mail.SmtpPort = 587;
    n.mail.SmtpServer = u"smtp.example.org";
    n.mail.Sender = u"gate@example.org";
    n.mail.Recipient = {Q7String(u"ops@example.org"), Q7String(u"guard@example.org")};
    n.mail.Username = u"mailer";
    n.mail.Password = u"mail-secret";

    n.upgradeServer.Use = true;
    // The arguments are address, UseNamvo, port and UseSsl. hostItems takes the port before the
    // Namvo flag, so its arguments cannot be copied here as they stand.
    n.upgradeServer.Hosts = {NetworkConfig::UpgradeServer::Host(u"upgrade.example.net", false, 443, true),
                             NetworkConfig::UpgradeServer::Host(u"mirror", true, 80, false)};
    n.upgradeServer.CheckInterval = 86400;

    NetworkConfig::Ftp::Server server;
    server.Host = u"ftp.example.org";
    server.Path = u"/upload";
    server.Username = u"uploader";
    server.Password = u"ftp-secret";
    server.Port = 21;
    n.ftp.FtpServer = {server};
    // Also decides the FTP record's own items 1 to 9, which are expected to repeat the first
    // channel, gate.
    n.ftp.VideoChannels = {channelOf(gateChannel), channelOf(yardChannel)};

    n.masterSlave.Master = false;
    n.masterSlave.MasterAddress = u"10.0.0.2";
    n.masterSlave.MasterPort = 9100;
    n.masterSlave.UseNamvo = true;
    n.masterSlave.NamvoServer = u"namvo.example.net";
    n.masterSlave.NamvoPort = 9200;

    NetworkConfig::Sns::SnsItem account;
    account.Use = true;
    account.Type = 2;
    account.User = u"watcher";
    account.Password = u"sns-secret";
    account.SnsAppId = u"app-9";
    n.sns.SnsItems = {account};

    n.koreLink.AcceptPolicy = 2;
    n.koreLink.Type = 1;
    // Given in descending order on purpose. The form needs the one ending in A0 first, and again
    // as the single PairedMac.
    n.koreLink.PairedMacSet = {Q7String(u"00:1B:44:11:3A:B7"), Q7String(u"00:1B:44:11:3A:A0")};
    n.koreLink.Use = true;
    n.koreLink.OccupancyStealType = 3;

    n.imageTransfer.Use = true;
    n.imageTransfer.Duration = 15;

    n.texting.Use = true;
    n.texting.TextingItems = {receiverOf(true, u"+44 7700 900123"), receiverOf(false, u"+49 151 2345")};

    n.gps.PortInfo.PortType = 1;
    n.gps.PortInfo.BaudRate = 7;
    n.gps.PortInfo.DataBit = 7;
    n.gps.PortInfo.StopBit = 2;
    n.gps.PortInfo.Parity = 1;
    n.gps.EnableRecording = true;
    n.gps.UseGpsTimeSync = true;
    n.gps.SpeedUnit = 2;
    n.gps.CheckInterval = 10;

    n.pushServer.Use = true;
    n.pushServer.Address = u"push.example.net";
    n.pushServer.Port = 5223;
    n.pushServer.IgnoreInterval = 60;

    n.cloud.Drive.Use = true;
    n.cloud.Drive.Username = u"drive-user";
    n.cloud.Drive.Password = u"drive-secret";

    n.discovery.Use = 2;
    // Inserted out of order; the set orders them.
    for (const char16_t* scope : {u"\uFF21", u"onvif://scope/b", u"\U0001F600", u"onvif://scope"})
        n.discovery.Scopes.insert(Q7String(scope));

    n.voip.Use = true;
    n.voip.Server = u"sip.example.org";
    n.voip.Port = 5060;
    n.voip.Id = u"gate-phone";
    n.voip.Password = u"sip-secret";
    n.voip.Type = 1;
    n.voip.Recipients = {Q7String(u"100"), Q7String(u"200")};

    n.rtmp.UseServer = true;
    n.rtmp.ServerPort = 8935;
    n.rtmp.Channel = -1;
    n.rtmp.Stream = 2;
    n.rtmp.UseBroadcast = true;
    n.rtmp.BroadcastUri = u"rtmp://live.example.com/app";
    n.rtmp.StreamKey = u"live-key-42";
}

}  // namespace Morv::testing
