// The computer's network set-up as Windows reports it: connection names, DNS servers and the
// IPv4 addresses, masks and gateways of the adapters, as dotted texts; and the text form of a
// MAC address. Failures are false results, never exceptions.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// The display name of the adapter's connection. True whenever the adapter's connection key
// exists, also when it holds no name (the result is then left as it was).
bool getNetworkConnectionName(Q7String& result, const Q7String& adapterName);
// The DNS servers; a computer without any gives one empty entry.
bool readNetworkParams(std::list<Q7String>& servers, bool firstOnly);
// Every IPv4 address of every adapter, except "0.0.0.0".
bool getIpAddresses(std::vector<Q7String>& addresses, bool firstOnly);
// The mask of every address of every adapter.
bool getSubnetMasks(std::vector<Q7String>& masks, bool firstOnly);
// Every gateway of every adapter.
bool getGatewayAddresses(std::vector<Q7String>& gateways, bool firstOnly);
// Six bytes as two hexadecimal digits each, the separator between them.
Q7String formatMacAddress(const uint8_t* address, const Q7String& separator, bool upperCase);

}  // namespace Morv
