// The state of a named Windows service, for callers that wait for a service to come up.
#pragma once

#include <cstdint>
#include <string_view>

namespace Morv {
namespace gr1 {

// The service's current state as the Service Control Manager reports it (1 stopped, 2 start
// pending, 3 stop pending, 4 running, 5 continue pending, 6 pause pending, 7 paused), or 0
// when it cannot be had: the manager or the service cannot be opened, or the query fails.
uint32_t is_service_running(std::u16string_view serviceName);

}  // namespace gr1
}  // namespace Morv
