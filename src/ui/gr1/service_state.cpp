#include "ui/gr1/service_state.h"

#include <windows.h>
#include <winsvc.h>

#include <string>

namespace Morv {
namespace gr1 {

uint32_t is_service_running(std::u16string_view serviceName) {
    // The manager reads the name up to its terminator: a zero inside the view would name
    // another service.
    if (serviceName.find(u'\0') != std::u16string_view::npos) return 0;
    const std::u16string name(serviceName);

    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, GENERIC_READ);
    if (manager == nullptr) return 0;
    SC_HANDLE service = OpenServiceW(manager, name.c_str(), GENERIC_READ);
    CloseServiceHandle(manager);
    if (service == nullptr) return 0;

    SERVICE_STATUS status = {};
    const BOOL queried = QueryServiceStatus(service, &status);
    CloseServiceHandle(service);
    return queried ? status.dwCurrentState : 0;
}

}  // namespace gr1
}  // namespace Morv
