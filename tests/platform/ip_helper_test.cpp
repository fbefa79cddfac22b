// The IP Helper over the adapters and DNS servers a machine declares.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "iphlpapi.h"
#include "windows.h"
#include "wsi/testkit_network.h"

using wsi::testkit::MachineBuilder;
using wsi::testkit::NetworkAdapter;

namespace {

// Each address is written "address/mask". Adding 10 keeps the number at two digits for n from 0 to
// 89, so n = 1 ends the name in 11 and n = 10 in 20, and the last group stays twelve digits long.
NetworkAdapter adapter(int n, std::vector<std::string> addresses = {"10.0.0.9/255.0.0.0"}) {
    NetworkAdapter a;
    a.name = "{A0000000-0000-0000-0000-0000000000" + std::to_string(10 + n) + "}";
    a.addresses = std::move(addresses);
    return a;
}

// The first entry is embedded in its owner and only later ones are reached through Next, so the
// result has at least one element: an empty list shows up as a single placeholder entry.
std::vector<std::string> entries(const IP_ADDR_STRING& first, bool masks = false) {
    std::vector<std::string> out;
    for (const IP_ADDR_STRING* e = &first; e != nullptr; e = e->Next)
        out.push_back(masks ? e->IpMask.String : e->IpAddress.String);
    return out;
}

}  // namespace

TEST(IpHelper, AdapterRecords) {
    MachineBuilder builder;
    NetworkAdapter first = adapter(1, {"192.168.0.10/255.255.255.0", "192.168.5.10/255.255.0.0"});
    first.description = "Intel(R) Ethernet Connection";
    // Mixed letter case on purpose: the bytes compared below must come out the same for "1a" and
    // "2B".
    first.mac = "00-1a-2B-3C-4D-5E";
    first.gateways = {"192.168.0.1"};
    first.dhcp = true;
    wsi::testkit::networkAdapter(builder, first);
    NetworkAdapter second = adapter(2, {});
    second.type = IF_TYPE_IEEE80211;
    wsi::testkit::networkAdapter(builder, second);
    auto machine = builder.build();

    ULONG size = 0;
    EXPECT_EQ(GetAdaptersInfo(nullptr, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // With no buffer the call fails but stores the size needed, which the later calls rely on.
    ASSERT_EQ(GetAdaptersInfo(nullptr, &size), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    // Two records and the second address of the first adapter behind them.
    EXPECT_EQ(size, 2 * sizeof(IP_ADAPTER_INFO) + sizeof(IP_ADDR_STRING));
    // Three whole records leave room for two and the extra address entry, and give the storage the
    // alignment of the record type.
    std::vector<IP_ADAPTER_INFO> buffer(3);
    // One byte short must be refused too, with the full size written back.
    ULONG small = size - 1;
    EXPECT_EQ(GetAdaptersInfo(buffer.data(), &small), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(small, size);
    ASSERT_EQ(GetAdaptersInfo(buffer.data(), &size), static_cast<DWORD>(ERROR_SUCCESS));

    const IP_ADAPTER_INFO& a = buffer[0];
    EXPECT_STREQ(a.AdapterName, first.name.c_str());
    EXPECT_STREQ(a.Description, "Intel(R) Ethernet Connection");
    ASSERT_EQ(a.AddressLength, 6u);
    const BYTE mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    EXPECT_EQ(std::memcmp(a.Address, mac, 6), 0);
    EXPECT_EQ(a.Type, static_cast<UINT>(MIB_IF_TYPE_ETHERNET));
    EXPECT_EQ(a.DhcpEnabled, 1u);
    EXPECT_EQ(entries(a.IpAddressList), (std::vector<std::string>{"192.168.0.10", "192.168.5.10"}));
    EXPECT_EQ(entries(a.IpAddressList, true), (std::vector<std::string>{"255.255.255.0", "255.255.0.0"}));
    EXPECT_EQ(entries(a.GatewayList), std::vector<std::string>{"192.168.0.1"});
    // The records lie side by side in the caller's buffer, in the order the adapters were
    // declared, and Next points into that buffer.
    ASSERT_EQ(a.Next, &buffer[1]);

    // Not connected: no address and no gateway.
    const IP_ADAPTER_INFO& b = *a.Next;
    EXPECT_EQ(b.Next, nullptr);
    EXPECT_EQ(b.Type, static_cast<UINT>(IF_TYPE_IEEE80211));
    EXPECT_EQ(b.AddressLength, 0u);
    EXPECT_EQ(entries(b.IpAddressList), std::vector<std::string>{"0.0.0.0"});
    EXPECT_EQ(entries(b.IpAddressList, true), std::vector<std::string>{"0.0.0.0"});
    EXPECT_EQ(entries(b.GatewayList), std::vector<std::string>{"0.0.0.0"});
}

TEST(IpHelper, TenAdapterRecordsFillTheRoomForTen) {
    struct Case {
        int adapters;
        bool extraAddress;
        DWORD result;
    };
    // The room is exactly ten records. Ten adapters with one address each fit; an eleventh record,
    // or one extra address entry behind ten records, does not. No adapters is a result of its own,
    // not an empty success.
    for (const Case c : {Case{10, false, ERROR_SUCCESS}, Case{11, false, ERROR_BUFFER_OVERFLOW},
                         Case{10, true, ERROR_BUFFER_OVERFLOW}, Case{0, false, ERROR_NO_DATA}}) {
        MachineBuilder builder;
        for (int n = 0; n < c.adapters; ++n)
            wsi::testkit::networkAdapter(
                builder, adapter(n, n == 0 && c.extraAddress ? std::vector<std::string>{"1.1.1.1/255.0.0.0", "2.2.2.2/255.0.0.0"}
                                                             : std::vector<std::string>{"10.0.0.9/255.0.0.0"}));
        auto machine = builder.build();
        IP_ADAPTER_INFO room[10];
        ULONG size = sizeof room;
        // The two values print without a separator: "101" is ten adapters with the extra address,
        // "110" is eleven without.
        EXPECT_EQ(GetAdaptersInfo(room, &size), c.result) << c.adapters << c.extraAddress;
    }
}

TEST(IpHelper, NetworkParams) {
    MachineBuilder builder;
    builder.set("system", "computerName", "RECORDER-7").set("network", "domainName", "site.local");
    wsi::testkit::dnsServers(builder, {"192.168.0.1", "8.8.8.8"});
    auto machine = builder.build();

    EXPECT_EQ(GetNetworkParams(nullptr, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // FIXED_INFO embeds the first DNS server, so two servers need one more IP_ADDR_STRING than
    // this.
    ULONG size = sizeof(FIXED_INFO);
    std::vector<uint8_t> block(size);
    ASSERT_EQ(GetNetworkParams(reinterpret_cast<FIXED_INFO*>(block.data()), &size),
              static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, sizeof(FIXED_INFO) + sizeof(IP_ADDR_STRING));
    // Rounds up to whole 8-byte words, so a size of 17 would give 3. The words also align the
    // block for the pointers in the structure, which a byte vector doesn't promise.
    std::vector<uint64_t> aligned((size + 7) / 8);
    auto* info = reinterpret_cast<FIXED_INFO*>(aligned.data());
    ASSERT_EQ(GetNetworkParams(info, &size), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_STREQ(info->HostName, "RECORDER-7");
    EXPECT_STREQ(info->DomainName, "site.local");
    EXPECT_EQ(entries(info->DnsServerList), (std::vector<std::string>{"192.168.0.1", "8.8.8.8"}));
    // The current server is the embedded first entry itself, not a copy.
    EXPECT_EQ(info->CurrentDnsServer, &info->DnsServerList);
}

TEST(IpHelper, NoDnsServersGiveOneEmptyEntry) {
    auto machine = MachineBuilder().build();
    FIXED_INFO info;
    ULONG size = sizeof info;
    ASSERT_EQ(GetNetworkParams(&info, &size), static_cast<DWORD>(ERROR_SUCCESS));
    // Unlike an adapter's empty address list, the placeholder here is an empty string, and the
    // bare structure is large enough.
    EXPECT_EQ(entries(info.DnsServerList), std::vector<std::string>{""});
    EXPECT_STREQ(info.HostName, "MALVO-PC");
}
