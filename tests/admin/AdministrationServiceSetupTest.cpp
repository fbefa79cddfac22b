/*
 * Describes a computer through MachineBuilder, builds it, and checks which defaults a ServiceSetup
 * takes from it: network interfaces, ports, event categories, backup schedule and time zone. The
 * machine has to stand before a fill method runs, because the fill reads adapters and registry
 * values from it. Results that depend on the product are steered through the global
 * productIdentity, which the fixture puts back after each test. Expected interfaces are compared
 * in one shared helper, field by field and in order. The name server reader is also called
 * directly, without a setup object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PasswordTestSupport.h"
#include "Q7ProductInfo/Q7ServiceProductInfo.h"
#include "admin/AdministrationServiceSetup.h"
#include "ui/ProductIdentity.h"
#include "wsi/testkit.h"
#include "wsi/testkit_network.h"

using namespace Morv;
using namespace Morv::testing;
using wsi::testkit::MachineBuilder;
using wsi::testkit::NetworkAdapter;

namespace {

using ServiceSetup = AdministrationServiceSetup;

// Ends in a backslash so that an adapter's name can be appended directly to give that adapter's
// key.
const char16_t interfacesKey[] = u"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";

// Takes a single digit: 1 gives "{00000001-1111-...", eight digits in the first group, while 10
// would give nine. The same text names the adapter and its registry key, which is what ties a
// NameServer value to its adapter.
std::string adapterName(int n) {
    return "{0000000" + std::to_string(n) + "-1111-2222-3333-444455556666}";
}

NetworkAdapter adapter(int n, std::vector<std::string> addresses, std::vector<std::string> gateways, bool dhcp) {
    NetworkAdapter a;
    a.name = adapterName(n);
    a.description = "Adapter " + std::to_string(n);
    a.mac = "00-1A-2B-3C-4D-5" + std::to_string(n);
    a.addresses = std::move(addresses);
    a.gateways = std::move(gateways);
    a.dhcp = dhcp;
    return a;
}

void nameServer(MachineBuilder& builder, int n, const std::string& servers) {
    const std::string key = adapterName(n);
    // Copying char by char into UTF-16 is right for ASCII only, which is all that adapter names
    // and server lists hold here.
    builder.regString("HKLM", interfacesKey + std::u16string(key.begin(), key.end()), u"NameServer",
                      std::u16string(servers.begin(), servers.end()));
}

// One expected interface: address, mask, gateway, LAN type, DNS method and servers.
struct Expected {
    const char* address;
    const char* mask;
    const char* gateway;
    // 1 for an address of a DHCP adapter, 0 for a fixed one.
    uint32_t lanType;
    // In the adapter cases this is 0 only for a DHCP adapter without name servers. A configured
    // server makes it 1 even under DHCP, and a fixed address has 1 with or without servers.
    uint8_t dnsMethod;
    std::vector<std::string> dns;
};

class AdministrationServiceSetupTest : public PasswordTest {
protected:
    // productIdentity outlives the fixture, so a product type or OEM code left in it would change
    // the defaults that later tests see.
    void TearDown() override {
        productIdentity = ProductIdentity();
        PasswordTest::TearDown();
    }

    void expectInterfaces(const ServiceSetup& setup, const std::vector<Expected>& expected, const std::string& what) {
        // The cast is only there to call networkConfig() on a const reference. The objects passed
        // in are not const themselves, and nothing is changed through it.
        const auto& interfaces = const_cast<ServiceSetup&>(setup).networkConfig().lan.Interfaces;
        // Must stop the helper on a mismatch, since the loop indexes interfaces by the expected
        // count. It returns from this helper only, and the calling test goes on.
        ASSERT_EQ(interfaces.size(), expected.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto& ip = interfaces[i].Ipv4Address;
            const Expected& e = expected[i];
            EXPECT_EQ(ip.IpAddress, Q7String(e.address)) << what << " " << i;
            EXPECT_EQ(ip.SubnetMask, Q7String(e.mask)) << what << " " << i;
            EXPECT_EQ(ip.Gateway, Q7String(e.gateway)) << what << " " << i;
            EXPECT_EQ(ip.LanType, e.lanType) << what << " " << i;
            EXPECT_EQ(ip.DnsFromDhcpMethod, e.dnsMethod) << what << " " << i;
            // Collected into one list so that a single comparison covers the number, order and
            // text of the servers.
            std::vector<std::string> dns;
            for (const Q7String& server : ip.DnsServer) dns.push_back(server.toStdString());
            EXPECT_EQ(dns, e.dns) << what << " " << i;
            EXPECT_FALSE(interfaces[i].UseUPnP);
        }
    }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

// Expected when no adapter holds an address: one fixed interface, with DNS method 1 but no
// servers.
const Expected fallback{"192.168.1.129", "255.255.255.0", "192.168.1.1", 0, 1, {}};

// Each address becomes one interface, in the order of the adapters, and an adapter without
// addresses adds none.
TEST_F(AdministrationServiceSetupTest, InterfacesComeFromTheAdaptersThatHoldTheAddresses) {
    struct Case {
        const char* what;
        std::vector<NetworkAdapter> adapters;
        std::vector<std::pair<int, std::string>> nameServers;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"no adapter", {}, {}, {fallback}},
        {"one unconnected adapter", {adapter(1, {}, {}, false)}, {}, {fallback}},
        {"DHCP without name servers",
         {adapter(1, {"10.0.0.5/255.0.0.0"}, {"10.0.0.1"}, true)},
         {},
         {{"10.0.0.5", "255.0.0.0", "10.0.0.1", 1, 0, {}}}},
        {"DHCP with a name server",
         {adapter(1, {"10.0.0.5/255.0.0.0"}, {"10.0.0.1"}, true)},
         {{1, "10.0.0.53"}},
         {{"10.0.0.5", "255.0.0.0", "10.0.0.1", 1, 1, {"10.0.0.53"}}}},
        {"three servers, the first two taken",
         {adapter(1, {"10.0.0.5/255.0.0.0"}, {}, false)},
         {{1, "10.0.0.53,10.0.0.54,10.0.0.55"}},
         {{"10.0.0.5", "255.0.0.0", "10.0.0.5", 0, 1, {"10.0.0.53", "10.0.0.54"}}}},
        {"servers separated by a blank are one",
         {adapter(1, {"10.0.0.5/255.0.0.0"}, {"10.0.0.1"}, false)},
         {{1, "10.0.0.53 10.0.0.54  "}},
         {{"10.0.0.5", "255.0.0.0", "10.0.0.1", 0, 1, {"10.0.0.53 10.0.0.54"}}}},
        // An unconnected adapter first, then one with two addresses: each address keeps its
        // own adapter's mask, gateway, DHCP flag and servers.
        {"several adapters and addresses",
         {adapter(1, {}, {}, true), adapter(2, {"192.168.7.20/255.255.255.0", "172.16.0.20/255.255.0.0"},
                                               {"192.168.7.1"}, false),
          adapter(3, {"10.1.2.3/255.0.0.0"}, {}, true)},
         {{1, "9.9.9.9"}, {2, "192.168.7.53"}},
         {{"192.168.7.20", "255.255.255.0", "192.168.7.1", 0, 1, {"192.168.7.53"}},
          {"172.16.0.20", "255.255.0.0", "192.168.7.1", 0, 1, {"192.168.7.53"}},
          {"10.1.2.3", "255.0.0.0", "10.1.2.3", 1, 0, {}}}},
    };
    for (const Case& c : cases) {
        MachineBuilder builder;
        for (const NetworkAdapter& a : c.adapters) wsi::testkit::networkAdapter(builder, a);
        for (const auto& [n, servers] : c.nameServers) nameServer(builder, n, servers);
        machine = builder.build();
        ServiceSetup setup(ServiceSetup::administrationService, nullptr);
        setup.fillDefaultsFromComputer();
        expectInterfaces(setup, c.expected, c.what);
        // Without this, the next round would build its machine while the old one still stands,
        // because an assignment evaluates its right side first.
        machine.reset();
    }
}

TEST_F(AdministrationServiceSetupTest, TheRemoteAccessClientListensOnTheLoopbackOnly) {
    MachineBuilder builder;
    wsi::testkit::networkAdapter(builder, adapter(1, {"10.0.0.5/255.0.0.0"}, {"10.0.0.1"}, true));
    machine = builder.build();
    productIdentity.productType = productTypeClient;
    ServiceSetup setup(ServiceSetup::administrationService, nullptr);
    setup.fillDefaultsFromComputer();
    expectInterfaces(setup, {{"127.0.0.1", "255.0.0.0", "0.0.0.0", 0, 0, {}}}, "client");
    EXPECT_EQ(setup.networkConfig().common.SslState, 5u);
    productIdentity.productType = 0;
    // Fills the same object again after the product type has changed. SslState has to go back from
    // 5 to 0, so the fill must write it for both kinds of product and not only for the client.
    setup.fillNetworkDefaults();
    EXPECT_EQ(setup.networkConfig().common.SslState, 0u);
}

TEST_F(AdministrationServiceSetupTest, EachServiceTypeHasItsProductAndPorts) {
    machine = MachineBuilder().build();
    struct Case {
        int32_t type;
        uint32_t product;
        uint16_t port;
    };
    // The type given to the constructor settles both numbers: types 1 and 2 share port 11001,
    // types 11 and 17 share 11000, and each has a product number of its own.
    const Case cases[] = {{1, 30011, 11001}, {2, 30012, 11001}, {11, 30001, 11000}, {17, 30002, 11000}};
    for (const Case& c : cases) {
        ServiceSetup setup(c.type, nullptr);
        ASSERT_TRUE(setup.productInfo());
        EXPECT_EQ(setup.Product, c.product) << c.type;
        // The constructor already sets the product but leaves the port at 0; the port comes with
        // the fill.
        EXPECT_EQ(setup.port(), 0) << c.type;
        setup.fillDefaultsFromComputer();
        const NetworkConfig& network = setup.networkConfig();
        EXPECT_EQ(setup.port(), c.port) << c.type;
        // The master port follows the service's own port, while the LAN ports below are the same
        // for each type.
        EXPECT_EQ(network.masterSlave.MasterPort, c.port) << c.type;
        EXPECT_EQ(network.lan.portValue(8), 11002u);
        EXPECT_EQ(network.lan.portValue(9), 11004u);
        EXPECT_EQ(network.lan.portValue(10), 11003u);
        EXPECT_TRUE(network.masterSlave.Master);
        EXPECT_EQ(network.masterSlave.MasterAddress, Q7String(u"127.0.0.1"));
        // Compared with the namvo part instead of a literal, so the test holds the two places to
        // the same value, whatever it is.
        EXPECT_EQ(network.masterSlave.NamvoServer, network.namvo.Server);
        EXPECT_EQ(network.masterSlave.NamvoPort, network.namvo.PortNumber);
        ASSERT_EQ(network.upgradeServer.Hosts.size(), 1u);
        EXPECT_EQ(network.upgradeServer.Hosts[0].Port, 10011u);
        EXPECT_EQ(network.mail.SmtpPort, 25u);
        EXPECT_TRUE(setup.address().isEmpty());
        EXPECT_EQ(setup.secondaryPort(), 0);
        EXPECT_FALSE(setup.secondaryFlag());
    }
}

TEST_F(AdministrationServiceSetupTest, TheEventCategoryIsListedOnlyForVersionsThatSupportIt) {
    machine = MachineBuilder().build();
    VersionInfo supported, older, otherLine;
    supported.versionText = Q7String(u"Server ABC2004R 117");
    older.versionText = Q7String(u"Server ABC2003R 117");
    otherLine.versionText = Q7String(u"Server QWR99999 9");
    struct Case {
        const VersionInfo* version;
        size_t count;
    };
    // No version at all counts as supporting the third category. "ABC2004R" has it and "ABC2003R"
    // does not. "QWR99999" does not either, although its number is higher, so the number alone
    // does not decide.
    for (const Case& c : {Case{nullptr, 3}, Case{&supported, 3}, Case{&older, 2}, Case{&otherLine, 2}}) {
        const auto list = ServiceSetup::defaultCategories(c.version);
        ASSERT_EQ(list.size(), c.count);
        // Matched by position, so the order counts too: in the second list 16 comes before 14.
        // With a count of 2 the entry for type 13 is simply not reached.
        const std::vector<std::vector<uint8_t>> subs = {{1, 2}, {1, 2, 4, 13, 16, 14}, {6, 3}};
        const uint8_t ids[] = {3, 5, 13};
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].type, ids[i]);
            std::vector<uint8_t> got;
            for (const auto& sub : list[i].subCategories) got.push_back(sub->type);
            EXPECT_EQ(got, subs[i]);
        }
        ServiceSetup setup(ServiceSetup::federationService, c.version);
        // Checked before the fill, so the constructor itself must have listed the categories for
        // the version.
        EXPECT_EQ(setup.categories.categories.size(), c.count);
        // The values are spoiled first, so that the 50, the 0 and the empty list expected below
        // can only come from the fill overwriting them.
        setup.eventConfig().System.DiskBadPercent = 7;
        setup.eventConfig().VideoLoss.items.resize(2);
        setup.eventConfig().System.DiskSmartAction.NotifyMask = 9;
        setup.fillDefaultsFromComputer();
        EXPECT_EQ(setup.eventConfig().System.DiskBadPercent, 50);
        EXPECT_EQ(setup.eventConfig().System.DiskTemperature, 50);
        EXPECT_EQ(setup.eventConfig().System.DiskSmartAction.NotifyMask, 0u);
        EXPECT_TRUE(setup.eventConfig().VideoLoss.items.empty());
    }
}

TEST_F(AdministrationServiceSetupTest, Oem42BacksTheSetupUpOnASchedule) {
    machine = MachineBuilder().build();
    // 42 is the code with a schedule and 3 is the contrast. The preset 9 turns into 3 for code 42
    // and stays 9 for code 3, and value6 keeps its 8 under both.
    for (int32_t oem : {42, 3}) {
        productIdentity.oemCode = oem;
        ServiceSetup setup(ServiceSetup::administrationService, nullptr);
        setup.adminExtraSetup.backupSchedule.value2 = 9;
        setup.adminExtraSetup.backupSchedule.value6 = 8;
        setup.fillDefaultsFromComputer();
        const auto& schedule = setup.adminExtraSetup.backupSchedule;
        EXPECT_EQ(schedule.value1, oem == 42);
        EXPECT_EQ(schedule.value2, oem == 42 ? 3 : 9);
        EXPECT_EQ(schedule.byteSet, oem == 42 ? std::set<uint8_t>{1} : std::set<uint8_t>{});
        EXPECT_EQ(schedule.value6, 8);
        EXPECT_EQ(setup.systemConfig().General.SiteName,
                  Q7String(productDisplayName(oem, productIdentity.productType, productIdentity.certFlags)));
    }
}

// A "Time Zones" entry with a standard name and bias, and change rules that do not match the
// computer's, so that only the name and bias can find it.
std::string looseRecord(int32_t bias) {
    // A TZI value is three 4-byte biases followed by two 16-byte dates, 12 + 32 = 44 bytes. The
    // bias is therefore at offset 0, the standard bias at 4 and the standard date at 12.
    std::string tzi(44, '\0');
    std::memcpy(tzi.data(), &bias, 4);
    const int32_t standardBias = 77;
    std::memcpy(tzi.data() + 4, &standardBias, 4);
    tzi[12] = 5;  // a standard date the computer does not have
    return tzi;
}

TEST_F(AdministrationServiceSetupTest, TheZoneIsTheComputersElseTheOneTheRegistryNames) {
    const std::u16string zones = u"SOFTWARE\\WOW6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\";
    struct Case {
        const char* what;
        const char* olson;
        const char* windows;
        bool looseEntry;
        bool daylightDisabled;
        const char* expectedId;
        // dstNone goes with a zone that has no daylight saving, such as Tokyo. For New York it is
        // 1 when the switch is on and 0 when it is off.
        uint8_t expectedDst;
        // Windows before 6 keeps the switch under another value name.
        bool beforeWindows6 = false;
    };
    // "Made Up Standard Time" is not in the table, so without a registry entry the result is
    // Europe/London. With one, the entry's Std text matches the computer's name, and the entry's
    // key, for example "Tokyo Standard Time", leads to Asia/Tokyo.
    const Case cases[] = {
        {"in the table", "Asia/Tokyo", "Tokyo Standard Time", false, false, "Asia/Tokyo", Q7TimeZone::dstNone},
        {"outside the table", "Asia/Tokyo", "Made Up Standard Time", false, false, "Europe/London", 0},
        {"found by name and bias", "Asia/Tokyo", "Made Up Standard Time", true, false, "Asia/Tokyo", Q7TimeZone::dstNone},
        {"found, daylight saving on", "America/New_York", "Made Up Standard Time", true, false, "America/New_York", 1},
        {"found, daylight saving off", "America/New_York", "Made Up Standard Time", true, true, "America/New_York", 0},
        {"before Windows 6, daylight saving on", "America/New_York", "Made Up Standard Time", true, false,
         "America/New_York", 1, true},
        {"before Windows 6, daylight saving off", "America/New_York", "Made Up Standard Time", true, true,
         "America/New_York", 0, true},
    };
    for (const Case& c : cases) {
        MachineBuilder builder;
        builder.timeZone(c.olson, c.windows).dynamicDaylightDisabled(c.daylightDisabled);
        if (c.beforeWindows6) builder.windowsVersion(5, 1, 2600);
        const bool tokyo = std::string(c.olson) == "Asia/Tokyo";
        if (c.looseEntry) {
            const std::u16string key = zones + (tokyo ? u"Tokyo Standard Time" : u"Eastern Standard Time");
            // Type 3 is REG_BINARY. The bias counts minutes to add to local time to reach UTC, so
            // Tokyo at UTC+9 has -540 and New York at UTC-5 has 300.
            builder.regValue("HKLM", key, u"TZI", 3, looseRecord(tokyo ? -540 : 300));
            builder.regString("HKLM", key, u"Std", u"Made Up Standard Time");
        }
        machine = builder.build();
        ServiceSetup setup(ServiceSetup::administrationService, nullptr);
        setup.fillSystemDefaults();
        const Q7TimeZone& zone = setup.systemConfig().General.TimeZone;
        EXPECT_EQ(zone.id(), Q7String(c.expectedId)) << c.what;
        EXPECT_EQ(zone.dst(), c.expectedDst) << c.what;
        machine.reset();
    }
}

TEST_F(AdministrationServiceSetupTest, NameServerValuesThatCannotBeAServerListAreNotRead) {
    MachineBuilder builder;
    // The value exists but is 5000 characters long. Both outputs must come back empty instead of
    // keeping "old".
    nameServer(builder, 1, std::string(5000, '1'));
    builder.regString("HKLM", std::u16string(interfacesKey) + u"a", u"NameServer", u"10.9.9.9");
    // A value really stands under this nested key, so an empty result below means that the name
    // was refused, not that nothing was found.
    builder.regString("HKLM", std::u16string(interfacesKey) + u"x\\y", u"NameServer", u"10.8.8.8");
    machine = builder.build();
    Q7String first(u"old"), second(u"old");
    ServiceSetup::readAdapterDnsServers(Q7String(adapterName(1)), first, second);
    EXPECT_TRUE(first.isEmpty());
    EXPECT_TRUE(second.isEmpty());
    ServiceSetup::readAdapterDnsServers(Q7String(u"a"), first, second);
    EXPECT_EQ(first, Q7String(u"10.9.9.9"));
    // A name holding a "\" would reach another key.
    ServiceSetup::readAdapterDnsServers(Q7String(u"x\\y"), first, second);
    EXPECT_TRUE(first.isEmpty());
    ServiceSetup::readAdapterDnsServers(Q7String(u"..\\..\\..\\Interfaces\\a"), first, second);
    EXPECT_TRUE(first.isEmpty());
}

}  // namespace
