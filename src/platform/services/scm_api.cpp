// The Service Control Manager functions over the machine's service records.
#include <cstring>

#include "winsvc.h"
#include "wsi/registry_store.h"
#include "wsi/base_api.h"
#include "wsi/kernel.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/process_api.h"
#include "wsi/process_table.h"
#include "wsi/service_store.h"

namespace {

using namespace wsi;

// Lets callers open, create, query, start, stop, reconfigure and delete services whose state lives
// in service records held by a store, not in the handles. OpenSCManagerW yields a manager handle;
// opening or creating a service through it yields a service handle, and both are ScObject entries
// in the process's handle table. Rights are worked out once, when a handle is made, and later
// calls compare against them. Reads fetch a new record by name, while changes go through
// updateService with a callback that returns 0 or an error code. The public functions at the end
// run the static ones inside failClosed.
class ScObject : public KernelObject {
public:
    // Tells the two handle kinds apart, since both share this class; scObject refuses a handle of
    // the wrong kind.
    bool manager = false;
    // Key into the service store, left empty for a manager. Keeping the name and not the record
    // means each call sees current state, and has to cope with the record being gone.
    std::u16string name;
    // Rights after generic mapping, fixed when the handle is made. The generic bits stay set
    // beside the specific ones.
    DWORD access = 0;
};

// Generic rights as the SCM maps them.
DWORD mapServiceAccess(DWORD access) {
    // Specific rights are added to the request and the generic bit is kept. GENERIC_READ alone,
    // 0x80000000, becomes 0x8000008D: query config 0x1, query status 0x4, enumerate dependents 0x8
    // and interrogate 0x80.
    if (access & GENERIC_READ) access |= SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_INTERROGATE | SERVICE_ENUMERATE_DEPENDENTS;
    if (access & GENERIC_WRITE) access |= SERVICE_CHANGE_CONFIG;
    if (access & GENERIC_EXECUTE) access |= SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE | SERVICE_USER_DEFINED_CONTROL;
    // MAXIMUM_ALLOWED is treated as a request for everything, so a caller without elevation is
    // refused by needsAdministrator instead of getting a reduced set.
    if (access & (GENERIC_ALL | MAXIMUM_ALLOWED)) access |= SERVICE_ALL_ACCESS;
    return access;
}

DWORD mapManagerAccess(DWORD access) {
    if (access & GENERIC_READ) access |= SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS;
    if (access & GENERIC_WRITE) access |= SC_MANAGER_CREATE_SERVICE | SC_MANAGER_MODIFY_BOOT_CONFIG;
    if (access & GENERIC_EXECUTE) access |= SC_MANAGER_CONNECT | SC_MANAGER_LOCK;
    if (access & (GENERIC_ALL | MAXIMUM_ALLOWED)) access |= SC_MANAGER_ALL_ACCESS;
    return access;
}

// What a user who is not an elevated administrator may not ask for.
bool needsAdministrator(DWORD access, bool manager) {
    // Expects access that has already been mapped. The generic bits are not tested here, so an
    // unmapped GENERIC_WRITE would pass as harmless.
    const DWORD privileged = manager ? static_cast<DWORD>(SC_MANAGER_CREATE_SERVICE | SC_MANAGER_LOCK | SC_MANAGER_MODIFY_BOOT_CONFIG)
                                     : static_cast<DWORD>(SERVICE_CHANGE_CONFIG | SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE |
                                                          DELETE | SERVICE_USER_DEFINED_CONTROL);
    return (access & (privileged | WRITE_DAC | WRITE_OWNER)) != 0;
}

// Returns null both for a handle that is not an ScObject and for one of the other kind. It leaves
// the last error alone, so callers set it themselves.
std::shared_ptr<ScObject> scObject(SC_HANDLE handle, bool manager) {
    auto o = lookupHandleAs<ScObject>(reinterpret_cast<HANDLE>(handle));
    if (!o || o->manager != manager) return nullptr;
    return o;
}

// Common gate for calls on a service handle: checks kind first, then rights, and sets the last
// error for either failure, so callers just return.
std::shared_ptr<ScObject> serviceFor(SC_HANDLE handle, DWORD needed) {
    auto o = scObject(handle, false);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Every needed bit must be present, not just one of them. A handle opened with GENERIC_READ
    // holds 0x8000008D, so a stop, which needs 0x20, is denied.
    if ((o->access & needed) != needed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return o;
}

void fillStatus(const ServiceRecord& r, SERVICE_STATUS& out) {
    // State, accepted controls, checkpoint and wait hint come from serviceStatus and not straight
    // from the record; only the type and exit code are copied from the record itself.
    const ServiceStatus s = serviceStatus(r);
    out.dwServiceType = r.type;
    out.dwCurrentState = s.state;
    out.dwControlsAccepted = s.controlsAccepted;
    out.dwWin32ExitCode = r.exitCode;
    out.dwServiceSpecificExitCode = 0;
    out.dwCheckPoint = s.checkPoint;
    out.dwWaitHint = s.waitHint;
}

// A double-terminated list of names.
std::vector<std::u16string> multiString(LPCWSTR list) {
    std::vector<std::u16string> out;
    if (list == nullptr) return out;
    // Steps over each name and its terminator until it meets an empty name. For "a", "bc" and the
    // closing zero, p moves from offset 0 to 2 to 5, where the zero ends the loop with two names.
    // The list must carry that second terminator, or the loop reads past its end.
    for (const char16_t* p = list; *p != 0; p += std::char_traits<char16_t>::length(p) + 1) out.emplace_back(p);
    return out;
}

// Names are single registry key names: "\" and "/" are refused, as the SCM refuses them.
bool validServiceName(LPCWSTR name) {
    // Null and empty names are refused before the view is built, because a string view cannot be
    // made from a null pointer.
    return name != nullptr && *name != 0 && std::u16string_view(name).find_first_of(u"\\/") == std::u16string_view::npos;
}

SC_HANDLE toHandle(std::shared_ptr<ScObject> o) { return reinterpret_cast<SC_HANDLE>(insertHandle(std::move(o))); }

}  // namespace

SC_HANDLE OpenSCManagerW(LPCWSTR machineName, LPCWSTR databaseName, DWORD desiredAccess) {
    if (machineName != nullptr && *machineName != 0) {
        SetLastError(1722L);  // RPC_S_SERVER_UNAVAILABLE: no other computer is reachable
        return nullptr;
    }
    // Null and empty both mean the active database; its own name is accepted in any letter case.
    if (databaseName != nullptr && *databaseName != 0 && !equalNoCase(databaseName, SERVICES_ACTIVE_DATABASEW)) {
        SetLastError(1065L);  // ERROR_DATABASE_DOES_NOT_EXIST
        return nullptr;
    }
    // A machine setting can refuse the manager to everybody, elevated or not, so this comes before
    // the rights are looked at.
    if (machine().getBool("services", "refuseManager")) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const DWORD access = mapManagerAccess(desiredAccess);
    // Tested on the mapped rights, so GENERIC_WRITE is caught through the create right it expands
    // to. Later calls rely on this: a manager handle with the create right exists only if the
    // machine was elevated when it was opened.
    if (needsAdministrator(access, true) && !machine().isElevated()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto o = std::make_shared<ScObject>();
    o->manager = true;
    o->access = access;
    return toHandle(o);
}

static SC_HANDLE openServiceWStore(SC_HANDLE manager, LPCWSTR serviceName, DWORD desiredAccess) {
    if (!scObject(manager, true)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!validServiceName(serviceName)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    // The record is looked up before the rights are judged, so a missing service is reported as
    // missing even to a caller who would be denied access.
    const auto r = serviceRecord(serviceName);
    if (!r) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    const DWORD access = mapServiceAccess(desiredAccess);
    if (needsAdministrator(access, false) && !machine().isElevated()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto o = std::make_shared<ScObject>();
    // Takes the name as the record holds it, not the caller's string, for all later lookups.
    o->name = r->name;
    o->access = access;
    return toHandle(o);
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
    // Looks the handle up without asking for a kind, since manager and service handles are both
    // closed here. Other kernel handles are refused and stay open.
    if (!lookupHandleAs<ScObject>(reinterpret_cast<HANDLE>(handle))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    closeHandle(reinterpret_cast<HANDLE>(handle));
    return TRUE;
}

static BOOL queryServiceStatusStore(SC_HANDLE service, LPSERVICE_STATUS status) {
    const auto o = serviceFor(service, SERVICE_QUERY_STATUS);
    if (!o) return FALSE;
    if (status == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto r = serviceRecord(o->name);
    if (!r) {
        // Deleted after it stopped: the handle still answers that it is stopped.
        std::memset(status, 0, sizeof *status);
        status->dwServiceType = SERVICE_WIN32_OWN_PROCESS;
        status->dwCurrentState = SERVICE_STOPPED;
        return TRUE;
    }
    fillStatus(*r, *status);
    return TRUE;
}

static BOOL queryServiceStatusExStore(SC_HANDLE service, SC_STATUS_TYPE infoLevel, LPBYTE buffer, DWORD bufferSize, LPDWORD bytesNeeded) {
    const auto o = serviceFor(service, SERVICE_QUERY_STATUS);
    if (!o) return FALSE;
    if (infoLevel != SC_STATUS_PROCESS_INFO) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // The size pointer is required even when the buffer is large enough, because the size is
    // written before the buffer is checked. A caller can therefore pass a null buffer to learn the
    // size.
    if (bytesNeeded == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *bytesNeeded = sizeof(SERVICE_STATUS_PROCESS);
    if (buffer == nullptr || bufferSize < sizeof(SERVICE_STATUS_PROCESS)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    SERVICE_STATUS_PROCESS out{};
    SERVICE_STATUS plain{};
    DWORD processId = 0;
    // A record that has gone is reported as a stopped service with process id 0, matching what
    // QueryServiceStatus answers.
    if (const auto r = serviceRecord(o->name)) {
        fillStatus(*r, plain);
        processId = serviceStatus(*r).processId;
    } else {
        plain.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
        plain.dwCurrentState = SERVICE_STOPPED;
    }
    // Works because SERVICE_STATUS_PROCESS begins with the same seven fields, in the same order,
    // as SERVICE_STATUS. The process id follows them and is set separately.
    std::memcpy(&out, &plain, sizeof plain);
    out.dwProcessId = processId;
    std::memcpy(buffer, &out, sizeof out);
    return TRUE;
}

static BOOL controlServiceStore(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status) {
    // The right depends on the control code and is settled before the handle is checked; codes not
    // named here need the interrogate right.
    DWORD needed = SERVICE_INTERROGATE;
    if (control == SERVICE_CONTROL_STOP) needed = SERVICE_STOP;
    else if (control == SERVICE_CONTROL_PAUSE || control == SERVICE_CONTROL_CONTINUE) needed = SERVICE_PAUSE_CONTINUE;
    const auto o = serviceFor(service, needed);
    if (!o) return FALSE;
    DWORD error = 0;
    if (control == SERVICE_CONTROL_STOP) {
        error = updateService(o->name, [](ServiceRecord& r, void*) -> DWORD {
            // Only a running service takes a stop. A stopped one is reported as not active, and
            // one still starting or already stopping cannot accept the control, so a repeated stop
            // does not restart the pending period or raise the request count.
            if (r.state == SERVICE_STOPPED) return ERROR_SERVICE_NOT_ACTIVE;
            if (r.state != SERVICE_RUNNING) return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
            // The stop is only begun here. The time of the change is stored with the state, so
            // both must be set together.
            r.state = SERVICE_STOP_PENDING;
            r.stateSinceMs = wallClockMs();
            ++r.stopRequests;
            return 0;
        }, nullptr);
    } else if (control == SERVICE_CONTROL_INTERROGATE) {
        const auto r = serviceRecord(o->name);
        error = !r ? ERROR_SERVICE_DOES_NOT_EXIST : r->state == SERVICE_STOPPED ? ERROR_SERVICE_NOT_ACTIVE : 0;
    } else {
        error = ERROR_INVALID_SERVICE_CONTROL;
    }
    // Read again after the update, so a successful stop reports the state that follows it. It is
    // filled in on failure too, before the error is returned.
    if (status != nullptr) {
        if (const auto r = serviceRecord(o->name)) fillStatus(*r, *status);
        else {
            std::memset(status, 0, sizeof *status);
            status->dwCurrentState = SERVICE_STOPPED;
        }
    }
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

static BOOL deleteServiceStore(SC_HANDLE service) {
    const auto o = serviceFor(service, DELETE);
    if (!o) return FALSE;
    const DWORD error = updateService(o->name, [](ServiceRecord& r, void*) -> DWORD {
        // Deleting only marks the record. A second delete gets an error, and StartServiceW refuses
        // a marked service.
        if (r.deletePending) return ERROR_SERVICE_MARKED_FOR_DELETE;
        r.deletePending = true;
        return 0;
    }, nullptr);
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

static BOOL startServiceWStore(SC_HANDLE service, DWORD, LPCWSTR*) {
    const auto o = serviceFor(service, SERVICE_START);
    if (!o) return FALSE;
    // Checked and started under the store's lock: of two starters, one starts the program.
    // The service's program runs as a process of the table, in session 0, as its account.
    DWORD startedId = 0;
    DWORD error = 0;
    // The callback stores the new process id in startedId as soon as the program runs, before the
    // record changes. If a later step throws, the handler can tell whether there is a process to
    // end; 0 means none was started.
    try {
        error = updateService(o->name, [](ServiceRecord& rec, void* context) -> DWORD {
            if (rec.deletePending) return ERROR_SERVICE_MARKED_FOR_DELETE;
            if (rec.startType == SERVICE_DISABLED) return ERROR_SERVICE_DISABLED;
            if (rec.state != SERVICE_STOPPED) return ERROR_SERVICE_ALREADY_RUNNING;
            // LocalSystem is the service account's configured name, while the process is started
            // under the user name SYSTEM. Other accounts are passed on unchanged.
            const std::u16string user = equalNoCase(rec.account, u"LocalSystem") ? u"SYSTEM" : rec.account;
            DWORD processId = 0;
            // A failed start returns before any field changes, so the service does not look as if
            // it were starting.
            if (const DWORD started = startProcessAs(rec.imagePath, 0, user, processId); started != 0) return started;
            *static_cast<DWORD*>(context) = processId;
            rec.state = SERVICE_START_PENDING;
            rec.stateSinceMs = wallClockMs();
            rec.processId = processId;
            return 0;
        }, &startedId);
    } catch (...) {
        // The start could not be recorded: a program nobody knows of must not keep running.
        if (startedId != 0) endProcess(startedId, ERROR_CANTWRITE);
        // Passed on so that failClosed, around this call in StartServiceW, turns it into the
        // caller's error.
        throw;
    }
    if (error != 0) {
        // An open service handle means the record existed earlier, so a record missing now was
        // deleted in between and is reported that way.
        SetLastError(error == ERROR_SERVICE_DOES_NOT_EXIST ? ERROR_SERVICE_MARKED_FOR_DELETE : error);
        return FALSE;
    }
    return TRUE;
}

static SC_HANDLE createServiceWStore(SC_HANDLE manager, LPCWSTR serviceName, LPCWSTR displayName, DWORD desiredAccess, DWORD serviceType, DWORD startType, DWORD errorControl, LPCWSTR binaryPathName, LPCWSTR, LPDWORD, LPCWSTR dependencies, LPCWSTR serviceStartName, LPCWSTR) {
    const auto m = scObject(manager, true);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // No elevation test is needed here, as OpenSCManagerW grants this right only after making one.
    if ((m->access & SC_MANAGER_CREATE_SERVICE) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (!validServiceName(serviceName)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    if (binaryPathName == nullptr || *binaryPathName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ServiceRecord r;
    r.name = serviceName;
    r.displayName = displayName != nullptr ? displayName : serviceName;
    r.imagePath = binaryPathName;
    r.type = serviceType;
    r.startType = startType;
    r.errorControl = errorControl;
    // Dependencies come as a double-terminated list of names.
    r.dependencies = multiString(dependencies);
    // A null or empty account keeps the default that ServiceRecord starts with.
    if (serviceStartName != nullptr && *serviceStartName != 0) r.account = serviceStartName;
    r.stateSinceMs = wallClockMs();
    // The record is stored before the handle is made, so a failure leaves no handle to a service
    // that was not created.
    if (const DWORD error = createServiceRecord(r); error != 0) {
        SetLastError(error);
        return nullptr;
    }
    auto o = std::make_shared<ScObject>();
    o->name = r.name;
    o->access = mapServiceAccess(desiredAccess);
    return toHandle(o);
}

static BOOL changeServiceConfigWStore(SC_HANDLE service, DWORD serviceType, DWORD startType, DWORD errorControl, LPCWSTR binaryPathName, LPCWSTR, LPDWORD, LPCWSTR dependencies, LPCWSTR serviceStartName, LPCWSTR, LPCWSTR displayName) {
    const auto o = serviceFor(service, SERVICE_CHANGE_CONFIG);
    if (!o) return FALSE;
    // Carries the arguments to the callback through its context pointer, as the callback captures
    // nothing. The initializer is positional, so the field order must match it.
    struct Change {
        DWORD type, start, error;
        LPCWSTR path, deps, account, display;
    } change{serviceType, startType, errorControl, binaryPathName, dependencies, serviceStartName, displayName};
    const DWORD error = updateService(o->name, [](ServiceRecord& r, void* context) -> DWORD {
        const auto& c = *static_cast<Change*>(context);
        // SERVICE_NO_CHANGE, or null for a string, leaves that field as it is. An empty dependency
        // list is different from null: it removes all dependencies.
        if (c.type != SERVICE_NO_CHANGE) r.type = c.type;
        if (c.start != SERVICE_NO_CHANGE) r.startType = c.start;
        if (c.error != SERVICE_NO_CHANGE) r.errorControl = c.error;
        if (c.path != nullptr) r.imagePath = c.path;
        if (c.deps != nullptr) r.dependencies = multiString(c.deps);
        if (c.account != nullptr) r.account = c.account;
        if (c.display != nullptr) r.displayName = c.display;
        return 0;
    }, &change);
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

static BOOL changeServiceConfig2WStore(SC_HANDLE service, DWORD infoLevel, LPVOID info) {
    const auto o = serviceFor(service, SERVICE_CHANGE_CONFIG);
    if (!o) return FALSE;
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The level travels with the untyped pointer because it alone decides which structure info is
    // read as; a caller passing a mismatched pair would have the wrong memory read.
    struct Change {
        DWORD level;
        LPVOID info;
    } change{infoLevel, info};
    const DWORD error = updateService(o->name, [](ServiceRecord& r, void* context) -> DWORD {
        const auto& c = *static_cast<Change*>(context);
        if (c.level == SERVICE_CONFIG_DESCRIPTION) {
            const auto* d = static_cast<SERVICE_DESCRIPTIONW*>(c.info);
            r.description = d->lpDescription != nullptr ? d->lpDescription : u"";
        } else if (c.level == SERVICE_CONFIG_DELAYED_AUTO_START_INFO) {
            r.delayedStart = static_cast<SERVICE_DELAYED_AUTO_START_INFO*>(c.info)->fDelayedAutostart != 0;
        } else if (c.level == SERVICE_CONFIG_FAILURE_ACTIONS) {
            const auto* f = static_cast<SERVICE_FAILURE_ACTIONSW*>(c.info);
            r.failureResetSeconds = f->dwResetPeriod;
            // Cleared first, so the new actions replace the old list instead of being added to it.
            r.failureActions.clear();
            for (DWORD i = 0; i < f->cActions && f->lpsaActions != nullptr; ++i)
                r.failureActions.emplace_back(f->lpsaActions[i].Type, f->lpsaActions[i].Delay);
        } else {
            return ERROR_INVALID_LEVEL;
        }
        return 0;
    }, &change);
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

// The service functions fail closed on a damaged hive: ERROR_REGISTRY_CORRUPT, never "does
// not exist" (a caller would take a missing service for one already removed).
SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR serviceName, DWORD desiredAccess) {
    // The first argument is what the caller gets on failure: null for functions returning a
    // handle, FALSE for the others. SetLastError is handed over so the error code can be recorded.
    return wsi::reg::failClosed<SC_HANDLE>(nullptr, [&] { return openServiceWStore(manager, serviceName, desiredAccess); }, SetLastError);
}

BOOL QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status) {
    return wsi::reg::failClosed<BOOL>(FALSE, [&] { return queryServiceStatusStore(service, status); }, SetLastError);
}

BOOL QueryServiceStatusEx(SC_HANDLE service, SC_STATUS_TYPE infoLevel, LPBYTE buffer, DWORD bufferSize, LPDWORD bytesNeeded) {
    return wsi::reg::failClosed<BOOL>(FALSE, [&] { return queryServiceStatusExStore(service, infoLevel, buffer, bufferSize, bytesNeeded); }, SetLastError);
}

BOOL ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status) {
    return wsi::reg::failClosed<BOOL>(FALSE, [&] { return controlServiceStore(service, control, status); }, SetLastError);
}

BOOL DeleteService(SC_HANDLE service) {
    return wsi::reg::failClosed<BOOL>(FALSE, [&] { return deleteServiceStore(service); }, SetLastError);
}

BOOL StartServiceW(SC_HANDLE service, DWORD unused1, LPCWSTR* unused2) {
    return wsi::reg::failClosed<BOOL>(FALSE, [&] { return startServiceWStore(service, unused1, unused2); }, SetLastError);
}

SC_HANDLE CreateServiceW(SC_HANDLE manager, LPCWSTR serviceName, LPCWSTR displayName, DWORD desiredAccess, DWORD serviceType, DWORD startType, DWORD errorControl, LPCWSTR binaryPathName, LPCWSTR unused8, LPDWORD unused9, LPCWSTR dependencies, LPCWSTR serviceStartName, LPCWSTR unused12) {
    return wsi::reg::failClosed<SC_HANDLE>(nullptr, [&] { return createServiceWStore(manager, serviceName, displayName, desiredAccess, serviceType, startType, errorControl, binaryPathName, unused8, unused9, dependencies, serviceStartName, unused12); }, SetLastError);
}

BOOL ChangeServiceConfigW(SC_HANDLE service, DWORD serviceType, DWORD startType, DWORD errorControl, LPCWSTR binaryPathName, LPCWSTR unused5, LPDWORD unused6, LPCWSTR dependencies, LPCWSTR serviceStartName, LPCWSTR unused9, LPCWSTR displayName) {
    return wsi::reg::failClosed<BOOL>(FALSE, [&] { return changeServiceConfigWStore(service, serviceType, startType, errorControl, binaryPathName, unused5, unused6, dependencies, serviceStartName, unused9, displayName); }, SetLastError);
}

BOOL ChangeServiceConfig2W(SC_HANDLE service, DWORD infoLevel, LPVOID info) {
    return wsi::reg::failClosed<BOOL>(FALSE, [&] { return changeServiceConfig2WStore(service, infoLevel, info); }, SetLastError);
}

