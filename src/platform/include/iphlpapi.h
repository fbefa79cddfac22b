// The IP Helper: the machine's adapters and network parameters as machine.ini declares them.
#pragma once

#include "iptypes.h"
#include "winerror.h"

// The adapters in one buffer: the records first, linked through Next, then the further entries
// of their address and gateway lists. ERROR_BUFFER_OVERFLOW (with the size needed) when the
// buffer is missing or too small, ERROR_NO_DATA on a machine without adapters,
// ERROR_INVALID_PARAMETER without a size.
DWORD GetAdaptersInfo(PIP_ADAPTER_INFO adapterInfo, PULONG size);
// Host and domain name and the DNS servers, the further servers behind the record in the same
// buffer. A machine without DNS servers gives one empty entry. Errors as GetAdaptersInfo.
DWORD GetNetworkParams(PFIXED_INFO fixedInfo, PULONG size);
