#include "Uninstall/ServiceHelpers.h"

#include <winsvc.h>

#include <algorithm>
#include <string>

#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/SuiteFolder.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/RegistryValues.h"

namespace Morv {

namespace {

// Sleep between two polls: a tenth of the wait hint, within 1 to 10 seconds.
DWORD pollInterval(DWORD waitHint) { return std::clamp<DWORD>(waitHint / 10, 1000, 10000); }

// A manager and a service, both closed when the pair goes.
struct ServiceHandles {
    SC_HANDLE manager = nullptr;
    SC_HANDLE service = nullptr;
    DWORD error = ERROR_SUCCESS;

    ServiceHandles(LPCWSTR name, DWORD managerAccess, DWORD serviceAccess) {
        manager = OpenSCManagerW(nullptr, nullptr, managerAccess);
        if (manager != nullptr) service = OpenServiceW(manager, name, serviceAccess);
        if (service == nullptr) error = GetLastError();
    }
    ~ServiceHandles() {
        if (service != nullptr) CloseServiceHandle(service);
        if (manager != nullptr) CloseServiceHandle(manager);
    }
    ServiceHandles(const ServiceHandles&) = delete;
    ServiceHandles& operator=(const ServiceHandles&) = delete;
    explicit operator bool() const { return service != nullptr; }
};

bool query(SC_HANDLE service, SERVICE_STATUS_PROCESS& status) {
    DWORD needed = 0;
    return QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof status,
                                &needed) != FALSE;
}

void setDescription(SC_HANDLE service, LPCWSTR description) {
    // The description is kept to 259 characters.
    std::u16string text(description);
    if (text.size() > MAX_PATH - 1) text.resize(MAX_PATH - 1);
    SERVICE_DESCRIPTIONW info{};
    info.lpDescription = text.data();
    ChangeServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, &info);
}

}  // namespace

DWORD createService(LPCWSTR serviceName, LPCWSTR programPath, bool restartOnFailure, LPCWSTR description,
                    LPCWSTR dependencies, bool delayedStart) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr) return GetLastError();
    SC_HANDLE service = CreateServiceW(manager, serviceName, serviceName, SERVICE_ALL_ACCESS,
                                       SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_IGNORE,
                                       programPath, nullptr, nullptr, dependencies, u"LocalSystem", nullptr);
    if (service == nullptr) {
        const DWORD error = GetLastError();
        CloseServiceHandle(manager);
        return error;
    }
    if (description != nullptr) setDescription(service, description);
    if (delayedStart && isVistaOrLater()) {
        SERVICE_DELAYED_AUTO_START_INFO delayed{};
        delayed.fDelayedAutostart = TRUE;
        ChangeServiceConfig2W(service, SERVICE_CONFIG_DELAYED_AUTO_START_INFO, &delayed);
    }
    if (restartOnFailure) {
        SC_ACTION actions[3];
        for (SC_ACTION& action : actions) {
            action.Type = SC_ACTION_RESTART;
            action.Delay = 2000;
        }
        std::u16string empty;
        SERVICE_FAILURE_ACTIONSW failure{};
        failure.dwResetPeriod = 600;
        failure.lpRebootMsg = empty.data();
        failure.lpCommand = empty.data();
        failure.cActions = 3;
        failure.lpsaActions = actions;
        ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, &failure);
    }
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return ERROR_SUCCESS;
}

DWORD configureService(LPCWSTR serviceName, LPCWSTR description, LPCWSTR dependencies, LPCWSTR programPath) {
    ServiceHandles handles(serviceName, SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS);
    if (!handles) return handles.error;
    if (description != nullptr) setDescription(handles.service, description);
    if (dependencies != nullptr || programPath != nullptr)
        ChangeServiceConfigW(handles.service, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, programPath,
                             nullptr, nullptr, dependencies, nullptr, nullptr, nullptr);
    return ERROR_SUCCESS;
}

DWORD startService(LPCWSTR serviceName) {
    ServiceHandles handles(serviceName, SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS);
    if (!handles) return handles.error;
    if (!StartServiceW(handles.service, 0, nullptr)) {
        const DWORD error = GetLastError();
        return error == ERROR_SERVICE_ALREADY_RUNNING ? ERROR_SUCCESS : error;
    }
    SERVICE_STATUS_PROCESS status{};
    if (!query(handles.service, status)) return GetLastError();
    DWORD progressAt = GetTickCount();
    DWORD checkPoint = status.dwCheckPoint;
    while (status.dwCurrentState == SERVICE_START_PENDING) {
        Sleep(pollInterval(status.dwWaitHint));
        if (!query(handles.service, status)) break;
        if (status.dwCheckPoint > checkPoint) {
            progressAt = GetTickCount();
            checkPoint = status.dwCheckPoint;
        } else if (GetTickCount() - progressAt > status.dwWaitHint) {
            break;
        }
    }
    return status.dwCurrentState == SERVICE_RUNNING ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

namespace {

// The service's registered command line as the service manager reads it: an expandable value
// expanded as that 64-bit component expands it, a plain one as it stands ("%SystemDrive%" in
// it names no folder). Empty when the service or its command line cannot be read.
std::u16string serviceCommandLine(LPCWSTR serviceName) {
    if (serviceName == nullptr || serviceName[0] == 0) return {};
    const std::u16string name(serviceName);
    if (name.find_first_of(u"\\/") != std::u16string::npos) return {};
    const std::u16string key = u"SYSTEM\\CurrentControlSet\\Services\\" + name;
    char16_t buffer[1024] = {};
    DWORD type = 0;
    // One unit short of the buffer, so that the text always ends.
    const LSTATUS rc = readRegistryValue(key.c_str(), u"ImagePath", buffer, sizeof buffer - sizeof(char16_t),
                                         HKEY_LOCAL_MACHINE, KEY_READ, true, &type);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    const std::u16string line(buffer);
    return type == REG_EXPAND_SZ ? nativeExpandedText(line) : line;
}

// A program of a command line made full as Windows makes it, in its drive form.
std::u16string fullProgramPath(const std::u16string& program) {
    // "\??\C:\..." and "\\?\C:\..." hold their names as they are.
    const std::u16string full = fullLocalPath(program);
    return full.empty() ? withoutNtPrefix(program) : full;
}

}  // namespace

std::u16string serviceProgramPath(LPCWSTR serviceName) {
    const std::u16string line = serviceCommandLine(serviceName);
    return line.empty() ? std::u16string() : fullProgramPath(commandLineProgram(line));
}

bool serviceRegisteredBelow(LPCWSTR serviceName, const std::u16string& folder) {
    const std::u16string line = serviceCommandLine(serviceName);
    if (line.empty()) return false;
    // Written for a program below the folder, the registration is the suite's even when Windows
    // would start another file for it ("C:\Program.exe" before an unquoted path with blanks).
    return isSuiteItem(fullProgramPath(commandLineProgram(line)), folder) ||
           isSuiteItem(fullProgramPath(commandLineWrittenProgram(line)), folder);
}

DWORD stopService(LPCWSTR serviceName) {
    if (!ServiceHandles(serviceName, GENERIC_READ, GENERIC_READ)) return ERROR_FILE_NOT_FOUND;
    ServiceHandles handles(serviceName, SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS);
    if (!handles) return handles.error;
    SERVICE_STATUS_PROCESS status{};
    if (!query(handles.service, status)) return GetLastError();
    if (status.dwCurrentState == SERVICE_STOPPED) return ERROR_SUCCESS;
    SERVICE_STATUS plain{};
    if (!ControlService(handles.service, SERVICE_CONTROL_STOP, &plain)) return GetLastError();
    const DWORD requestedAt = GetTickCount();
    const std::u16string program = withExeExtension(Q7String(serviceName)).str();
    // The forced end takes only a program of that name in the service's own folder.
    std::u16string folder = serviceProgramPath(serviceName);
    folder.erase(folder.find_last_of(u'\\') == std::u16string::npos ? 0 : folder.find_last_of(u'\\'));
    status.dwCurrentState = plain.dwCurrentState;
    status.dwWaitHint = plain.dwWaitHint;
    while (status.dwCurrentState != SERVICE_STOPPED) {
        Sleep(pollInterval(status.dwWaitHint));
        const DWORD waited = GetTickCount() - requestedAt;
        if (waited >= kServiceForcedStopAfterMs)
            terminateProcessByName(program.c_str(), kServiceProgramEndTimeoutMs, folder.c_str());
        if (!query(handles.service, status)) break;
        // A service that will not stop is not waited for without end.
        if (status.dwCurrentState != SERVICE_STOPPED && waited >= kServiceStopGiveUpAfterMs) return WAIT_TIMEOUT;
    }
    return status.dwCurrentState == SERVICE_STOPPED ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

DWORD deleteService(LPCWSTR serviceName) {
    ServiceHandles handles(serviceName, SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS);
    if (!handles) return handles.error;
    return DeleteService(handles.service) ? ERROR_SUCCESS : GetLastError();
}

bool serviceExists(LPCWSTR serviceName) { return static_cast<bool>(ServiceHandles(serviceName, GENERIC_READ, GENERIC_READ)); }

}  // namespace Morv
