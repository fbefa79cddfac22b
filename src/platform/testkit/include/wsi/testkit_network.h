// The test kit's network: adapters and DNS servers of the machine (machine.ini, read by the IP
// Helper) and the adapters' connection names (the registry, as on Windows).
#pragma once

#include <string>
#include <vector>

#include "wsi/testkit.h"

namespace wsi::testkit {

struct NetworkAdapter {
    std::string name;  // the adapter's name, a GUID in braces
    std::string description;
    std::string mac;  // "00-1A-2B-3C-4D-5E"
    // "address/mask" items; none lists "0.0.0.0" as an adapter without a connection does.
    std::vector<std::string> addresses;
    std::vector<std::string> gateways;
    // The connection's display name in the registry; no value when empty.
    std::u16string connectionName;
    unsigned type = 6;  // Ethernet
    bool dhcp = false;
};

// Adapters are listed in the order they are declared.
MachineBuilder& networkAdapter(MachineBuilder& builder, const NetworkAdapter& adapter);
MachineBuilder& dnsServers(MachineBuilder& builder, const std::vector<std::string>& servers);

// The key below HKLM whose value "Name" holds an adapter's connection name.
std::u16string connectionKey(const std::string& adapterName);

}  // namespace wsi::testkit
