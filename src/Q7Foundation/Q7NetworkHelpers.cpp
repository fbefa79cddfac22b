/*
 * Queries the registry for a connection's name and the IP Helper API for DNS servers and adapter
 * settings, turning the results into strings. The address, mask and gateway functions share one
 * walk over the adapters and differ in the list they choose and the entries they accept. The list
 * functions clear their output first, so a failed query leaves it empty. MAC formatting stands
 * apart and works only on the bytes passed in.
 */
#include "Q7Foundation/Q7NetworkHelpers.h"

#include <iphlpapi.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Morv {

namespace {

// Ends in a backslash, so the adapter name is appended directly as the next key level.
const char16_t* const networkKey = u"SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\";

// Room for ten adapter records; a computer with more (or with long address lists) fails.
constexpr size_t adapterRoom = 10;

Q7String addressText(const char* text) {
    return withFormat(u"%s", text);
}

// Walks one list of every adapter (its first entry is a member of the record) and lets take
// append an entry's text; take answers whether it did.
template <typename Take>
bool collectAdapterEntries(std::vector<Q7String>& out, bool firstOnly, IP_ADDR_STRING IP_ADAPTER_INFO::*list,
                           Take take) {
    out.clear();
    IP_ADAPTER_INFO adapters[adapterRoom];
    ULONG size = sizeof adapters;
    // The size is not used for a second attempt: a buffer that is too small gives false, like
    // other errors.
    if (GetAdaptersInfo(adapters, &size) != ERROR_SUCCESS) return false;
    for (const IP_ADAPTER_INFO* adapter = adapters; adapter != nullptr; adapter = adapter->Next) {
        // The member pointer selects which list to walk. Its head is embedded in the adapter
        // record, so take sees at least one entry per adapter.
        for (const IP_ADDR_STRING* entry = &(adapter->*list); entry != nullptr; entry = entry->Next) {
            if (!take(*entry, out)) continue;
            // Only an accepted entry ends the walk; rejected ones are passed over even when just
            // the first is wanted.
            if (firstOnly) return true;
        }
    }
    return !out.empty();
}

}  // namespace

bool getNetworkConnectionName(Q7String& result, const Q7String& adapterName) {
    const Q7String path = Q7String(networkKey) + adapterName + u"\\Connection";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    // Passing no buffer asks only for the value's size in bytes.
    if (RegQueryValueExW(key, u"Name", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        // The buffer holds every byte the value has, even an odd count or one without its
        // terminator; the name is the text before the terminator.
        std::u16string buffer(size / 2 + 1, u'\0');
        DWORD read = static_cast<DWORD>(buffer.size() * sizeof(char16_t));
        // If the value has outgrown the buffer since the size query, this call fails and result
        // keeps its old text.
        if (RegQueryValueExW(key, u"Name", nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer.data()), &read) ==
            ERROR_SUCCESS) {
            // Sizes are in bytes, lengths in UTF-16 units. A terminated "Lan" has 8 bytes: the
            // buffer gets 5 units and length is 3. An earlier terminator shortens the name
            // further, and a size below 2 gives an empty one.
            const size_t length = size >= 2 ? size / 2 - 1 : 0;
            buffer.resize(std::min(length, buffer.find(u'\0')));
            result = Q7String(std::move(buffer));
            result.trimRight();
        }
    }
    RegCloseKey(key);
    return true;
}

bool readNetworkParams(std::list<Q7String>& servers, bool firstOnly) {
    servers.clear();
    ULONG size = sizeof(FIXED_INFO);
    std::unique_ptr<FIXED_INFO, decltype(&std::free)> info(static_cast<FIXED_INFO*>(std::malloc(size)), &std::free);
    if (!info) return false;
    DWORD rc = GetNetworkParams(info.get(), &size);
    // The failed call has put the needed size into size, so one retry with that much room follows.
    // If the data grows again in between, the function returns false.
    if (rc == ERROR_BUFFER_OVERFLOW) {
        info.reset(static_cast<FIXED_INFO*>(std::malloc(size)));
        if (!info) return false;
        rc = GetNetworkParams(info.get(), &size);
    }
    if (rc != ERROR_SUCCESS) return false;
    servers.push_back(addressText(info->DnsServerList.IpAddress.String));
    if (firstOnly) return true;
    // Starts at Next because the head entry, embedded in the record, has already been added.
    for (const IP_ADDR_STRING* entry = info->DnsServerList.Next; entry != nullptr; entry = entry->Next)
        servers.push_back(addressText(entry->IpAddress.String));
    return !servers.empty();
}

bool getIpAddresses(std::vector<Q7String>& addresses, bool firstOnly) {
    return collectAdapterEntries(addresses, firstOnly, &IP_ADAPTER_INFO::IpAddressList,
                                 [](const IP_ADDR_STRING& entry, std::vector<Q7String>& out) {
                                     // Rejecting the entry lets the walk go on to the next one; if
                                     // nothing else is found, the overall result is false.
                                     if (std::strcmp(entry.IpAddress.String, "0.0.0.0") == 0) return false;
                                     out.push_back(addressText(entry.IpAddress.String));
                                     return true;
                                 });
}

bool getSubnetMasks(std::vector<Q7String>& masks, bool firstOnly) {
    return collectAdapterEntries(masks, firstOnly, &IP_ADAPTER_INFO::IpAddressList,
                                 [](const IP_ADDR_STRING& entry, std::vector<Q7String>& out) {
                                     out.push_back(addressText(entry.IpMask.String));
                                     return true;
                                 });
}

bool getGatewayAddresses(std::vector<Q7String>& gateways, bool firstOnly) {
    return collectAdapterEntries(gateways, firstOnly, &IP_ADAPTER_INFO::GatewayList,
                                 [](const IP_ADDR_STRING& entry, std::vector<Q7String>& out) {
                                     out.push_back(addressText(entry.IpAddress.String));
                                     return true;
                                 });
}

// The address must point to at least six readable bytes. With upperCase and a colon, bytes 10 and
// 255 become "0A:FF"; a one-character separator gives 17 characters in all, 12 digits and 5
// separators.
Q7String formatMacAddress(const uint8_t* address, const Q7String& separator, bool upperCase) {
    Q7String result;
    result.str().reserve(23);
    const char16_t* format = upperCase ? u"%02X%@%02X%@%02X%@%02X%@%02X%@%02X" : u"%02x%@%02x%@%02x%@%02x%@%02x%@%02x";
    result.format(format, address[0], &separator, address[1], &separator, address[2], &separator, address[3],
                  &separator, address[4], &separator, address[5]);
    return result;
}

}  // namespace Morv
