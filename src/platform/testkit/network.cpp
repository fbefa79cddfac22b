// The test kit's network declarations.
#include "wsi/testkit_network.h"

namespace wsi::testkit {

namespace {

// The separator goes in only once the text holds something: {"a", "b"} gives "a, b", and an empty
// list gives an empty text.
std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

}  // namespace

// The adapter's name is used unchanged as the subkey, so it must be the same text that the
// adapter's ini section is named by.
std::u16string connectionKey(const std::string& adapterName) {
    return u"SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\" +
           toUtf16(adapterName) + u"\\Connection";
}

// The adapter's name makes the section name, so each adapter of a machine needs its own.
MachineBuilder& networkAdapter(MachineBuilder& builder, const NetworkAdapter& adapter) {
    const std::string section = "adapter " + adapter.name;
    builder.set(section, "description", adapter.description)
        .set(section, "mac", adapter.mac)
        .set(section, "type", std::to_string(adapter.type))
        .set(section, "dhcp", adapter.dhcp ? "1" : "0")
        .set(section, "addresses", joined(adapter.addresses))
        .set(section, "gateways", joined(adapter.gateways));
    // Without a connection name no Connection key is asked for, and the adapter exists in the ini
    // only.
    if (!adapter.connectionName.empty())
        builder.regString("HKLM", connectionKey(adapter.name), u"Name", adapter.connectionName);
    return builder;
}

MachineBuilder& dnsServers(MachineBuilder& builder, const std::vector<std::string>& servers) {
    return builder.set("network", "dnsServers", joined(servers));
}

}  // namespace wsi::testkit
