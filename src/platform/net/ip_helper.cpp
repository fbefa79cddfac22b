// The IP Helper over what machine.ini declares about the machine's network:
//
//   [network]
//   dnsServers=192.168.0.1, 8.8.8.8      ; in order; none makes one empty entry
//   hostName=MALVO-PC                    ; [system] computerName when left out
//   domainName=example.local
//
//   [adapter {2D7C4A1E-5B0F-4C8A-9E1D-3F6B8A7C5D40}]   ; one section per adapter, in order
//   description=Intel(R) Ethernet Connection
//   mac=00-1A-2B-3C-4D-5E
//   type=6                               ; MIB_IF_TYPE_ETHERNET when left out
//   index=11
//   dhcp=0
//   addresses=192.168.0.10/255.255.255.0, 10.0.0.5/255.0.0.0
//   gateways=192.168.0.1
//
// An adapter without addresses lists "0.0.0.0" with the mask "0.0.0.0", and one without a
// gateway the gateway "0.0.0.0", as Windows lists an adapter that is not connected. The names of
// the connections are registry values, as on Windows.
#include "iphlpapi.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "wsi/machine.h"

namespace {

// Compared with the section's first eight characters after they are folded to lower case, so this
// text must stay lower case itself. The blank at its end is part of the match: a section
// "adapterX1" is not an adapter.
const char* const adapterPrefix = "adapter ";
const char* const noAddress = "0.0.0.0";

// One shape for addresses, gateways and DNS servers, because all three end up in IP_ADDR_STRING
// lists filled by fillList. DNS servers leave the mask empty.
struct AddressEntry {
    std::string address;
    std::string mask;
};

// Both lists hold at least one entry once declaredAdapters has filled them. GetAdaptersInfo
// subtracts one from each size and fillList takes the front entry, so an empty list would wrap the
// size and read past the vector.
struct Adapter {
    std::string name;
    std::string description;
    std::vector<BYTE> mac;
    UINT type = MIB_IF_TYPE_ETHERNET;
    DWORD index = 0;
    bool dhcp = false;
    std::vector<AddressEntry> addresses;
    std::vector<AddressEntry> gateways;
};

// Strips blanks and tabs only. Once a first other character is found a last one exists too, so the
// second search cannot fail.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Empty items are dropped, so "a,,b" gives two items and an empty text gives none.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    // A missing comma is clipped to the text's size, which makes the rest the last item and then
    // moves start past the end. For "a, b" (size 4) the comma at 1 gives "a" and start 2; the next
    // search finds none, gives "b" and sets start to 5, which ends the loop.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = trim(text.substr(start, comma - start));
        if (!item.empty()) items.push_back(item);
        start = comma + 1;
    }
    return items;
}

// "address/mask" items; an item without a mask has the mask "0.0.0.0".
std::vector<AddressEntry> addressList(const std::string& text) {
    std::vector<AddressEntry> entries;
    for (const std::string& item : splitList(text)) {
        const size_t slash = item.find('/');
        if (slash == std::string::npos) entries.push_back({item, noAddress});
        else entries.push_back({trim(item.substr(0, slash)), trim(item.substr(slash + 1))});
    }
    // Callers count on at least one entry, since the first one is embedded in the Windows record
    // and is not counted as extra space.
    if (entries.empty()) entries.push_back({noAddress, noAddress});
    return entries;
}

// Hexadecimal byte pairs, separated by "-", ":" or nothing; at most eight bytes.
std::vector<BYTE> macAddress(const std::string& text) {
    // The digits are collected first and paired afterwards, so the separators do not mark where a
    // byte begins: each byte has to be written with two digits. A single digit left at the end is
    // dropped, as in "00-1A-2", which gives 00 and 1A.
    std::vector<BYTE> bytes;
    std::string digits;
    for (const char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
    // The limit is also the size of the Address array in IP_ADAPTER_INFO, into which
    // GetAdaptersInfo copies these bytes without a further check.
    for (size_t i = 0; i + 1 < digits.size() && bytes.size() < MAX_ADAPTER_ADDRESS_LENGTH; i += 2)
        bytes.push_back(static_cast<BYTE>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Reads the ini again at each call and keeps the order in which sections() lists the adapters;
// that order becomes the order of the linked records.
std::vector<Adapter> declaredAdapters() {
    const wsi::Ini& ini = wsi::machine().ini();
    std::vector<Adapter> adapters;
    const size_t prefixLength = std::strlen(adapterPrefix);
    for (const std::string& section : ini.sections()) {
        // A section no longer than the prefix has no adapter name behind it.
        if (section.size() <= prefixLength) continue;
        std::string head = section.substr(0, prefixLength);
        // Only the copied head is folded, so the adapter's name keeps its case. The parameter is
        // unsigned char because tolower is undefined for negative values other than EOF.
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
        if (head != adapterPrefix) continue;
        Adapter adapter;
        adapter.name = trim(section.substr(prefixLength));
        adapter.description = ini.get(section, "description");
        adapter.mac = macAddress(ini.get(section, "mac"));
        adapter.type = static_cast<UINT>(ini.getInt(section, "type", MIB_IF_TYPE_ETHERNET));
        // Without an index the adapter gets its place counted from 1: with one adapter already
        // taken, the next one gets 2.
        adapter.index = static_cast<DWORD>(ini.getInt(section, "index", static_cast<int64_t>(adapters.size()) + 1));
        adapter.dhcp = ini.getBool(section, "dhcp", false);
        adapter.addresses = addressList(ini.get(section, "addresses"));
        adapter.gateways = addressList(ini.get(section, "gateways"));
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

template <size_t N>
void copyText(char (&target)[N], const std::string& text) {
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(target, text.data(), n);
    target[n] = 0;
}

// Leaves Next alone: the callers have zeroed the buffer, so an entry ends its list until fillList
// links another behind it.
void setEntry(IP_ADDR_STRING& entry, const AddressEntry& value) {
    copyText(entry.IpAddress.String, value.address);
    copyText(entry.IpMask.String, value.mask);
}

// Fills a list whose first entry is embedded in its record; the further entries are taken
// from the spare area behind the records.
void fillList(IP_ADDR_STRING& first, const std::vector<AddressEntry>& entries, IP_ADDR_STRING*& spare) {
    // The entries must not be empty, and the caller must have counted and zeroed the spare area
    // beforehand.
    setEntry(first, entries.front());
    IP_ADDR_STRING* last = &first;
    for (size_t i = 1; i < entries.size(); ++i) {
        // The spare pointer is a reference, so the next list filled from the same area starts
        // right behind the last entry taken here.
        IP_ADDR_STRING* entry = spare++;
        setEntry(*entry, entries[i]);
        last->Next = entry;
        last = entry;
    }
}

}  // namespace

// Meant to be called twice: a null or short buffer gets the needed size, a large enough one gets
// the records. The result is the error code itself; the last error is not set.
DWORD GetAdaptersInfo(PIP_ADAPTER_INFO adapterInfo, PULONG size) {
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    const std::vector<Adapter> adapters = declaredAdapters();
    if (adapters.empty()) return ERROR_NO_DATA;
    size_t further = 0;
    // The first address and the first gateway sit inside the record, so only the others need
    // space. An adapter with two addresses and one gateway adds (2 - 1) + (1 - 1) = 1 entry.
    for (const Adapter& adapter : adapters) further += adapter.addresses.size() - 1 + adapter.gateways.size() - 1;
    const size_t needed = adapters.size() * sizeof(IP_ADAPTER_INFO) + further * sizeof(IP_ADDR_STRING);
    // Nothing has been written to the buffer at this point, so a caller whose buffer is too small
    // keeps its contents.
    if (adapterInfo == nullptr || *size < needed) {
        *size = static_cast<ULONG>(needed);
        return ERROR_BUFFER_OVERFLOW;
    }
    // Zeroes exactly the bytes that are used, not the whole of the caller's buffer. The zeroes end
    // the address lists and stand for the fields that are not set below.
    std::memset(static_cast<void*>(adapterInfo), 0, needed);
    // The further entries begin right behind the last record, as the needed size was computed.
    auto* spare = reinterpret_cast<IP_ADDR_STRING*>(adapterInfo + adapters.size());
    for (size_t i = 0; i < adapters.size(); ++i) {
        const Adapter& source = adapters[i];
        IP_ADAPTER_INFO& target = adapterInfo[i];
        // The links point into the caller's own buffer, so a bytewise copy of it elsewhere would
        // still point back here.
        target.Next = i + 1 < adapters.size() ? &adapterInfo[i + 1] : nullptr;
        target.ComboIndex = source.index;
        copyText(target.AdapterName, source.name);
        copyText(target.Description, source.description);
        target.AddressLength = static_cast<UINT>(source.mac.size());
        std::copy(source.mac.begin(), source.mac.end(), target.Address);
        target.Index = source.index;
        target.Type = source.type;
        target.DhcpEnabled = source.dhcp ? 1 : 0;
        // Both lists draw on the same spare pointer, which after the last adapter has advanced by
        // exactly the number of further entries counted above.
        fillList(target.IpAddressList, source.addresses, spare);
        fillList(target.GatewayList, source.gateways, spare);
    }
    return ERROR_SUCCESS;
}

// Follows the same two-call pattern as GetAdaptersInfo, with a single record in front of the spare
// entries.
DWORD GetNetworkParams(PFIXED_INFO fixedInfo, PULONG size) {
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    const wsi::Ini& ini = wsi::machine().ini();
    std::vector<AddressEntry> servers;
    for (const std::string& server : splitList(ini.get("network", "dnsServers"))) servers.push_back({server, {}});
    // Keeps size() - 1 from wrapping and gives fillList its front entry.
    if (servers.empty()) servers.push_back({});
    // Two servers need one IP_ADDR_STRING behind the record, since the first is embedded in
    // DnsServerList.
    const size_t needed = sizeof(FIXED_INFO) + (servers.size() - 1) * sizeof(IP_ADDR_STRING);
    if (fixedInfo == nullptr || *size < needed) {
        *size = static_cast<ULONG>(needed);
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memset(static_cast<void*>(fixedInfo), 0, needed);
    // The nested default is the computer name, so both names agree unless hostName is declared.
    copyText(fixedInfo->HostName, ini.get("network", "hostName", ini.get("system", "computerName", "MALVO-PC")));
    copyText(fixedInfo->DomainName, ini.get("network", "domainName"));
    auto* spare = reinterpret_cast<IP_ADDR_STRING*>(fixedInfo + 1);
    fillList(fixedInfo->DnsServerList, servers, spare);
    // Points at the entry embedded in the record, and is null when the list holds only the empty
    // entry put in above.
    fixedInfo->CurrentDnsServer = servers.front().address.empty() ? nullptr : &fixedInfo->DnsServerList;
    fixedInfo->NodeType = HYBRID_NODETYPE;
    return ERROR_SUCCESS;
}
