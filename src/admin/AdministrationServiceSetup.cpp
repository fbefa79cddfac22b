/*
 * Builds the default setup of an administration-type service from the computer it runs on.
 * Construction picks the product by service type and adds the default categories; filling in
 * values is a separate step, through fillDefaultsFromComputer or its public parts. The network
 * defaults come from the adapter list and each adapter's registry key, the system defaults from
 * the product identity and the Windows time zone. Readings that fail end in fixed fallbacks and
 * are not reported. The port and address accessors at the end read the same LAN record that
 * fillNetworkDefaults replaces.
 */
#include "admin/AdministrationServiceSetup.h"

#include <iphlpapi.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "Q7Foundation/Q7StringTokenizer.h"
#include "Q7ProductInfo/Q7ServiceProductInfo.h"
#include "ui/ProductIdentity.h"

namespace Morv {

namespace {

// Ends in a backslash because readAdapterDnsServers appends the adapter's name directly.
const char16_t* const interfacesKey = u"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
const char16_t* const zonesKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";
const char16_t* const currentZoneKey = u"SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation";

// The OEM whose builds back the setup up on a schedule from the start.
constexpr int32_t scheduledBackupOem = 42;

// Any number without a case of its own gets the administration service's product, so the result is
// never null, while the set's serviceType still keeps the number it was given.
const Q7ProductInfo* productInfoFor(int32_t serviceType) {
    switch (serviceType) {
        case AdministrationServiceSetup::federationService: return &sharedFederationServiceInfo();
        case AdministrationServiceSetup::federationFailoverService: return &sharedFederationFailoverServiceInfo();
        case AdministrationServiceSetup::administrationFailoverService: return &sharedAdminFailoverServiceInfo();
        default: return &sharedAdminServiceInfo();
    }
}

ConfigurationCategory::Category categoryWith(uint8_t id, std::initializer_list<uint8_t> subCategories) {
    ConfigurationCategory::Category category(id);
    for (uint8_t sub : subCategories) category.addSubCategory(sub);
    return category;
}

// A registry value of at most `limit` bytes; longer ones, and ones that cannot be read, are
// passed over.
bool queryBounded(HKEY key, const char16_t* name, std::vector<uint8_t>& data, DWORD limit) {
    // Asking without a buffer yields only the size, so the limit is checked before anything is
    // allocated.
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return false;
    if (size > limit) return false;
    data.assign(size, 0);
    // An empty value counts as read. It also has to stop here, since an empty vector may give a
    // null pointer, which would turn the next call into another size query.
    if (size == 0) return true;
    // The value can change between the two calls: one that has grown no longer fits and fails
    // here, one that has shrunk is cut to its new size below.
    if (RegQueryValueExW(key, name, nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS) return false;
    data.resize(size);
    return true;
}

// Wide text from value bytes, up to the first NUL.
Q7String wideText(const std::vector<uint8_t>& data) {
    // Halving drops an odd last byte, so 7 bytes give 3 units. Registry text need not end in a
    // NUL; the copy in a string of its own supplies one.
    std::u16string text(data.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
    const size_t end = text.find(u'\0');
    if (end != std::u16string::npos) text.resize(end);
    return Q7String(text.c_str());
}

// The adapter's name as Windows keeps it: narrow text in the ANSI code page.
Q7String widen(const char* narrow) {
    // Length -1 makes the count include the closing NUL, so even an empty name gives 1 and a
    // result of 0 means the conversion failed.
    const int units = MultiByteToWideChar(CP_ACP, 0, narrow, -1, nullptr, 0);
    if (units <= 0) return Q7String();
    std::u16string wide(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(CP_ACP, 0, narrow, -1, wide.data(), units);
    return Q7String(wide.c_str());
}

// The adapter records of the computer; none when they cannot be read.
std::unique_ptr<uint8_t[]> adapterRecords() {
    ULONG size = sizeof(IP_ADAPTER_INFO);
    auto buffer = std::make_unique<uint8_t[]>(size);
    DWORD rc = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.get()), &size);
    // The first try has room for one record. On overflow Windows has put the needed size into
    // size, and the call is repeated once; if that fails too, the caller sees no adapters and uses
    // its fallback interface.
    if (rc == ERROR_BUFFER_OVERFLOW) {
        buffer = std::make_unique<uint8_t[]>(size);
        rc = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.get()), &size);
    }
    if (rc != ERROR_SUCCESS) return nullptr;
    return buffer;
}

// 1 when Windows adjusts the clock for daylight saving time, 0 when that is switched off or
// the setting cannot be read.
uint8_t daylightFlag() {
    OSVERSIONINFOW version;
    std::memset(&version, 0, sizeof version);
    // GetVersionExW fails unless the structure's size is set beforehand. After a failure the
    // zeroed major version selects the name used before version 6.
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(&version);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, currentZoneKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
    std::vector<uint8_t> data;
    const bool read = queryBounded(
        key, version.dwMajorVersion < 6 ? u"DisableAutoDaylightTimeSet" : u"DynamicDaylightTimeDisabled", data, 4);
    RegCloseKey(key);
    DWORD disabled = 0;
    // A value that is missing or not 4 bytes long leaves disabled at 0, which gives 1; the early
    // return of 0 is for a key that cannot be opened.
    if (read && data.size() == 4) std::memcpy(&disabled, data.data(), 4);
    return disabled == 0 ? 1 : 0;
}

// Serves both as the result when no zone is found and as the mark fillSystemDefaults compares
// with, so the two uses must keep the same name and flag.
const Q7TimeZone& londonWithoutDaylight() {
    static const Q7TimeZone zone(Q7String(u"Europe/London"), 0);
    return zone;
}

}  // namespace

AdministrationServiceSetup::AdministrationServiceSetup(int32_t serviceType_, const VersionInfo* version)
    : ConfigurationSet(productInfoFor(serviceType_), false), serviceType(serviceType_) {
    // The defaults go after whatever the base class has already put in the table, and the extended
    // copy is handed back through setCategory.
    ConfigurationCategory table = categories;
    for (const ConfigurationCategory::Category& entry : defaultCategories(version)) table.categories.push_back(entry);
    setCategory(table);
}

AdministrationServiceSetup::~AdministrationServiceSetup() = default;

std::vector<ConfigurationCategory::Category> AdministrationServiceSetup::defaultCategories(const VersionInfo* version) {
    std::vector<ConfigurationCategory::Category> list;
    list.push_back(categoryWith(3, {1, 2}));
    list.push_back(categoryWith(5, {1, 2, 4, 13, 16, 14}));
    // Without a version the list has three entries; a version that lacks event configuration
    // support gets only the first two.
    if (version == nullptr || VersionChecker::supportsEventConfig(*version)) list.push_back(categoryWith(13, {6, 3}));
    return list;
}

void AdministrationServiceSetup::fillDefaultsFromComputer() {
    fillNetworkDefaults();
    fillSystemDefaults();
    fillEventDefaults();
    // For other OEMs the backup schedule is left as it was.
    if (productIdentity.oemCode == scheduledBackupOem) {
        AdminExtraSetup::SetupBackupSchedule& schedule = adminExtraSetup.backupSchedule;
        schedule.value1 = true;
        schedule.value2 = 3;
        schedule.byteSet = {1};
    }
}

// Runs whether or not the constructor listed the event category.
void AdministrationServiceSetup::fillEventDefaults() {
    EventConfig& events = eventConfig();
    events.System.DiskBadPercent = 50;
    events.System.DiskTemperature = 50;
    for (EventConfigActionToTake* action : {&events.System.DiskBadAction, &events.System.DiskTemperatureAction,
                                            &events.System.DiskSmartAction, &events.System.DiskInOutAction})
        action->NotifyMask = 0;
    events.VideoLoss.items.clear();
}

void AdministrationServiceSetup::fillNetworkDefaults() {
    NetworkConfig& network = networkConfig();
    // Each section is replaced by a fresh object before it is filled, so a second call does not
    // pile up interfaces or upgrade hosts.
    network.common = NetworkConfig::Common();
    network.common.SslState = productIdentity.productType != 0 ? 5 : 0;

    NetworkConfig::Lan lan;
    if (productIdentity.productType == productTypeClient) {
        NetworkConfig::Lan::NetworkInterface loopback;
        loopback.Ipv4Address.LanType = 0;
        loopback.Ipv4Address.IpAddress = Q7String(u"127.0.0.1");
        loopback.Ipv4Address.SubnetMask = Q7String(u"255.0.0.0");
        loopback.Ipv4Address.Gateway = Q7String(u"0.0.0.0");
        loopback.Ipv4Address.DnsFromDhcpMethod = 0;
        lan.Interfaces.push_back(loopback);
    } else {
        // Each address takes the mask it is listed with and the gateway, DHCP flag and DNS
        // servers of the adapter that holds it.
        const std::unique_ptr<uint8_t[]> records = adapterRecords();
        // Next points into the same buffer, so records must outlive the walk. When the records
        // could not be read the pointer is null and the loop does not run.
        for (auto* adapter = reinterpret_cast<const IP_ADAPTER_INFO*>(records.get()); adapter != nullptr;
             adapter = adapter->Next) {
            Q7String firstDns, secondDns;
            readAdapterDnsServers(widen(adapter->AdapterName), firstDns, secondDns);
            // Windows lists "0.0.0.0" for an adapter without a gateway.
            Q7String gateway(adapter->GatewayList.IpAddress.String);
            // Emptied here so that the test further down can put the interface's own address in
            // its place.
            if (gateway == Q7String(u"0.0.0.0")) gateway = Q7String();
            for (const IP_ADDR_STRING* entry = &adapter->IpAddressList; entry != nullptr; entry = entry->Next) {
                const Q7String address(entry->IpAddress.String);
                // Windows lists this for an adapter that has no address at present.
                if (address == Q7String(u"0.0.0.0")) continue;
                NetworkConfig::Lan::NetworkInterface item;
                NetworkConfig::Lan::Ipv4Address& ip = item.Ipv4Address;
                if (address.isEmpty()) {
                    ip.IpAddress.format(u"192.168.1.%d", 129 + static_cast<int>(lan.Interfaces.size()));
                    ip.SubnetMask = Q7String(u"255.255.255.0");
                    ip.Gateway = Q7String(u"192.168.1.1");
                } else {
                    ip.IpAddress = address;
                    ip.SubnetMask = Q7String(entry->IpMask.String);
                    ip.Gateway = gateway.isEmpty() ? address : gateway;
                }
                ip.LanType = adapter->DhcpEnabled ? 1 : 0;
                if (!firstDns.isEmpty()) ip.DnsServer.push_back(firstDns);
                if (!secondDns.isEmpty()) ip.DnsServer.push_back(secondDns);
                ip.DnsFromDhcpMethod = ip.DnsServer.empty() ? 0 : 1;
                item.UseUPnP = false;
                lan.Interfaces.push_back(item);
            }
        }
        // Reached when the adapters could not be read or every address was skipped. With this
        // entry the list holds at least one interface whichever way the function went.
        if (lan.Interfaces.empty()) {
            NetworkConfig::Lan::NetworkInterface fallback;
            fallback.Ipv4Address.LanType = 0;
            fallback.Ipv4Address.IpAddress = Q7String(u"192.168.1.129");
            fallback.Ipv4Address.Gateway = Q7String(u"192.168.1.1");
            fallback.Ipv4Address.SubnetMask = Q7String(u"255.255.255.0");
            fallback.Ipv4Address.DnsFromDhcpMethod = 1;
            lan.Interfaces.push_back(fallback);
        }
    }
    // Used twice, as the LAN table's entry for port type 7 and as the master port below, so that
    // the two agree.
    const uint16_t servicePort = isFederation() ? 11000 : 11001;
    lan.PortMap = {{7, servicePort}, {8, 11002}, {9, 11004}, {10, 11003}};
    network.lan = lan;

    Q7String nameServer;
    uint16_t nameServicePort = 0;
    nameServiceDefaultServer(productIdentity.oemCode, nameServer, nameServicePort);
    network.namvo = NetworkConfig::Namvo();
    network.namvo.Use = false;
    network.namvo.UseNat = false;
    network.namvo.PortNumber = nameServicePort;
    network.namvo.Key = 0;
    network.namvo.Server = nameServer;

    network.upgradeServer = NetworkConfig::UpgradeServer();
    network.upgradeServer.Use = false;
    network.upgradeServer.Hosts.push_back(NetworkConfig::UpgradeServer::Host(Q7String(), false, 10011, false));

    network.mail = NetworkConfig::Mail();
    network.mail.Use = false;
    network.mail.UseSmtpLogin = false;
    network.mail.EncryptedConnectionType = 0;
    network.mail.SmtpPort = 25;

    network.masterSlave = NetworkConfig::MasterSlave();
    // The service starts as its own master: the loopback address with its own service port.
    network.masterSlave.Master = true;
    network.masterSlave.MasterAddress = Q7String(u"127.0.0.1");
    network.masterSlave.MasterPort = servicePort;
    network.masterSlave.UseNamvo = false;
    network.masterSlave.NamvoServer = nameServer;
    network.masterSlave.NamvoPort = nameServicePort;
}

void AdministrationServiceSetup::fillSystemDefaults() {
    SystemConfig& system = systemConfig();
    system.General.SiteName =
        Q7String(productDisplayName(productIdentity.oemCode, productIdentity.productType, productIdentity.certFlags));
    Q7TimeZone zone = Q7TimeZone::currentWindowsZone();
    // The mapping's own fallback: the zone was not found.
    if (zone == londonWithoutDaylight()) zone = timeZoneFromRegistry();
    system.General.TimeZone = zone;
}

void AdministrationServiceSetup::readAdapterDnsServers(const Q7String& adapterName, Q7String& first,
                                                       Q7String& second) {
    // Cleared first, so that each early return leaves both empty and nothing remains from the
    // adapter before.
    first = Q7String();
    second = Q7String();
    if (adapterName.find(Q7String(u"\\")) != Q7String::npos) return;
    HKEY key = nullptr;
    const Q7String path = Q7String(interfacesKey) + adapterName;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
    std::vector<uint8_t> data;
    // A list of a few addresses; anything longer is not a server list.
    const bool read = queryBounded(key, u"NameServer", data, 4096);
    RegCloseKey(key);
    if (!read) return;
    Q7String servers = wideText(data);
    // Trimmed before the test so that a value of blanks counts as no servers.
    servers.trimRight();
    if (servers.isEmpty()) return;
    Q7StringTokenizer tokens(servers, u",", false);
    Q7String token;
    if (tokens.nextToken(token)) first = token;
    if (tokens.nextToken(token)) second = token;
}

Q7TimeZone AdministrationServiceSetup::timeZoneFromRegistry() {
    TIME_ZONE_INFORMATION current;
    // If the call below fails, the name stays empty and the bias 0.
    std::memset(&current, 0, sizeof current);
    GetTimeZoneInformation(&current);
    const Q7String standardName(current.StandardName);
    HKEY zones = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, zonesKey, 0, KEY_READ, &zones) != ERROR_SUCCESS) return londonWithoutDaylight();
    const Q7TimeZone::WindowsZoneTable& table = Q7TimeZone::windowsZoneTable();
    for (DWORD index = 0;; ++index) {
        WCHAR name[512];
        // The call overwrites length with the length of the name found, so it is set anew in each
        // round.
        DWORD length = 512;
        const LSTATUS rc = RegEnumKeyExW(zones, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        // Skips only this entry, as the loop still advances the index. Any other error, the end of
        // the list included, ends the search.
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) break;
        HKEY zone = nullptr;
        if (RegOpenKeyExW(zones, name, 0, KEY_READ, &zone) != ERROR_SUCCESS) continue;
        std::vector<uint8_t> tzi, std;
        // 44 bytes is the whole TZI structure: three LONGs and two SYSTEMTIMEs, 12 + 32. 64 bytes
        // hold 32 wide characters, the size of StandardName.
        const bool read = queryBounded(zone, u"TZI", tzi, 44) && queryBounded(zone, u"Std", std, 64);
        RegCloseKey(zone);
        if (!read || tzi.size() < sizeof(LONG)) continue;
        LONG bias = 0;
        // The bias is the first field of TZI, in minutes to add to local time to get UTC: one hour
        // east of Greenwich is -60.
        std::memcpy(&bias, tzi.data(), sizeof bias);
        // Several zones share a bias, so the standard name has to match too.
        if (bias != current.Bias || wideText(std) != standardName) continue;
        const auto row = table.find(Q7String(name));
        // The search goes on, since a later entry may have the same name and bias and be in the
        // table.
        if (row == table.end()) continue;
        RegCloseKey(zones);
        return Q7TimeZone(row->second, daylightFlag());
    }
    RegCloseKey(zones);
    return londonWithoutDaylight();
}

const NetworkConfig::Lan& AdministrationServiceSetup::lanRecord() const {
    // The set makes its records on first use, also when they are only asked about.
    return const_cast<AdministrationServiceSetup*>(this)->networkConfig().lan;
}

uint16_t AdministrationServiceSetup::port() const {
    return static_cast<uint16_t>(lanRecord().portValue(NetworkConfig::Lan::servicePortType));
}

const Q7String& AdministrationServiceSetup::address() const {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const Q7String none;
    const auto& interfaces = lanRecord().Interfaces;
    // This is the external address, not the IpAddress that fillNetworkDefaults takes from the
    // adapter.
    return interfaces.empty() ? none : interfaces.front().ExternalIp;
}

uint16_t AdministrationServiceSetup::secondaryPort() const {
    const auto& interfaces = lanRecord().Interfaces;
    // front() is undefined on an empty list, hence the test here and in the neighbouring
    // accessors.
    return interfaces.empty() ? 0 : interfaces.front().ExternalPort;
}

bool AdministrationServiceSetup::secondaryFlag() const {
    const auto& interfaces = lanRecord().Interfaces;
    return !interfaces.empty() && interfaces.front().UseExternalAddress;
}

}  // namespace Morv
