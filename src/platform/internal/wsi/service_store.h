// The machine's services. A service's configuration lives where Windows keeps it, in the
// key HKLM\SYSTEM\CurrentControlSet\Services\<name> (Type, Start, ErrorControl, ImagePath,
// DisplayName, ObjectName, Description, DependOnService, DelayedAutostart, FailureActions,
// and DeleteFlag once it is marked for deletion); what the SCM holds in memory on Windows,
// its state, its process and the behaviour a fixture gave it, is in services/<NAME>.ini
// (the name upper-cased). States move on the virtual
// clock when they are looked at: a stop request makes a running service stop-pending, and it
// reports stopped once its stop delay has passed (never, for a service that never stops) or
// once its process has ended. A stopped service ends its process; a service marked for
// deletion disappears when it has stopped.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "wsi/types.h"

namespace wsi {

struct ServiceRecord {
    std::u16string name;
    std::u16string displayName;
    std::u16string imagePath;        // the command line of the service's program
    std::u16string description;
    std::vector<std::u16string> dependencies;
    std::u16string account = u"LocalSystem";
    DWORD type = 0x10;               // SERVICE_WIN32_OWN_PROCESS
    DWORD startType = 2;             // SERVICE_AUTO_START
    DWORD errorControl = 1;
    bool delayedStart = false;
    uint32_t failureResetSeconds = 0;
    std::vector<std::pair<uint32_t, uint32_t>> failureActions;  // (SC_ACTION_TYPE, delay ms)
    DWORD state = 1;                 // SERVICE_STOPPED
    int64_t stateSinceMs = 0;        // host wall clock, when the pending state began
    int64_t stopDelayMs = 0;         // virtual ms from stop request to stopped; -1 never
    int64_t startDelayMs = 0;        // virtual ms from start to running
    DWORD waitHint = 0;
    int64_t checkpointStepMs = 0;    // virtual ms per check point while pending; 0: always 1
    DWORD processId = 0;             // the service's process in the process table
    uint64_t processSequence = 0;    // its record's sequence: the id may pass to another process
    DWORD exitCode = 0;
    bool deletePending = false;
    int stopRequests = 0;            // how many stop controls reached it
};

// The record after its state moved on to now; empty when the service does not exist.
std::optional<ServiceRecord> serviceRecord(std::u16string_view name);
std::vector<ServiceRecord> serviceRecords();
void saveServiceRecord(const ServiceRecord& record);
// Creates the service unless one of that name exists (ERROR_SERVICE_EXISTS, or
// ERROR_SERVICE_MARKED_FOR_DELETE), checked and written under the store's lock.
DWORD createServiceRecord(const ServiceRecord& record);
// Removes the record (its process is ended first). False when it does not exist.
bool removeServiceRecord(std::u16string_view name);
// Names of the services removed from this machine, in order (services/deleted.txt).
std::vector<std::u16string> deletedServices();

// The status of the record as the SCM reports it (check point from the virtual clock).
struct ServiceStatus {
    DWORD state;
    DWORD checkPoint;
    DWORD waitHint;
    DWORD processId;
    DWORD controlsAccepted;
};
ServiceStatus serviceStatus(const ServiceRecord& record);

// Applies one change to a record under the store's lock: the function sees the current
// record (state moved on) and returns a Windows error code; 0 keeps its changes.
DWORD updateService(std::u16string_view name, DWORD (*change)(ServiceRecord&, void*), void* context);

int64_t wallClockMs();

}  // namespace wsi
