// The service records of the machine and their state machine on the virtual clock.
#include "wsi/service_store.h"

#include <chrono>
#include <fstream>

#include "wsi/kernel.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/process_table.h"
#include "wsi/records.h"
#include "winsvc.h"

namespace wsi {

namespace {

std::filesystem::path folder() { return machine().store("services"); }
std::filesystem::path lockFile() { return folder() / ".lock"; }

std::filesystem::path fileOf(std::u16string_view name) {
    // Service names compare without regard to case: the file is named by the folded name.
    return folder() / (recordFileName(foldCase(name)) + ".ini");
}

std::optional<ServiceRecord> load(const std::filesystem::path& file) {
    bool ok = false;
    const std::string text = readWholeFile(file, &ok);
    if (!ok) return std::nullopt;
    const Ini ini = Ini::parse(text);
    const char* s = "service";
    if (!ini.has(s, "name")) return std::nullopt;
    ServiceRecord r;
    r.name = unquoteValue(ini.get(s, "name"));
    r.displayName = unquoteValue(ini.get(s, "displayName"));
    r.imagePath = unquoteValue(ini.get(s, "imagePath"));
    r.description = unquoteValue(ini.get(s, "description"));
    r.dependencies = unquoteValue(ini.get(s, "dependencies"));
    r.account = unquoteValue(ini.get(s, "account", "LocalSystem"));
    r.type = static_cast<DWORD>(ini.getInt(s, "type", SERVICE_WIN32_OWN_PROCESS));
    r.startType = static_cast<DWORD>(ini.getInt(s, "startType", SERVICE_AUTO_START));
    r.errorControl = static_cast<DWORD>(ini.getInt(s, "errorControl", SERVICE_ERROR_NORMAL));
    r.delayedStart = ini.getBool(s, "delayedStart", false);
    r.failureActions = unquoteValue(ini.get(s, "failureActions"));
    r.state = static_cast<DWORD>(ini.getInt(s, "state", SERVICE_STOPPED));
    r.stateSinceMs = ini.getInt(s, "stateSinceMs", 0);
    const std::string stopDelay = ini.get(s, "stopDelayMs", "0");
    r.stopDelayMs = stopDelay == "never" ? -1 : ini.getInt(s, "stopDelayMs", 0);
    r.startDelayMs = ini.getInt(s, "startDelayMs", 0);
    r.waitHint = static_cast<DWORD>(ini.getInt(s, "waitHint", 0));
    r.checkpointStepMs = ini.getInt(s, "checkpointStepMs", 0);
    r.processId = static_cast<DWORD>(ini.getInt(s, "processId", 0));
    r.exitCode = static_cast<DWORD>(ini.getInt(s, "exitCode", 0));
    r.deletePending = ini.getBool(s, "deletePending", false);
    r.stopRequests = static_cast<int>(ini.getInt(s, "stopRequests", 0));
    return r;
}

void store(const ServiceRecord& r) {
    Ini ini;
    const char* s = "service";
    ini.set(s, "name", quoteValue(r.name));
    ini.set(s, "displayName", quoteValue(r.displayName));
    ini.set(s, "imagePath", quoteValue(r.imagePath));
    ini.set(s, "description", quoteValue(r.description));
    ini.set(s, "dependencies", quoteValue(r.dependencies));
    ini.set(s, "account", quoteValue(r.account));
    ini.set(s, "type", std::to_string(r.type));
    ini.set(s, "startType", std::to_string(r.startType));
    ini.set(s, "errorControl", std::to_string(r.errorControl));
    ini.set(s, "delayedStart", r.delayedStart ? "1" : "0");
    ini.set(s, "failureActions", quoteValue(r.failureActions));
    ini.set(s, "state", std::to_string(r.state));
    ini.set(s, "stateSinceMs", std::to_string(r.stateSinceMs));
    ini.set(s, "stopDelayMs", r.stopDelayMs < 0 ? std::string("never") : std::to_string(r.stopDelayMs));
    ini.set(s, "startDelayMs", std::to_string(r.startDelayMs));
    ini.set(s, "waitHint", std::to_string(r.waitHint));
    ini.set(s, "checkpointStepMs", std::to_string(r.checkpointStepMs));
    ini.set(s, "processId", std::to_string(r.processId));
    ini.set(s, "exitCode", std::to_string(r.exitCode));
    ini.set(s, "deletePending", r.deletePending ? "1" : "0");
    ini.set(s, "stopRequests", std::to_string(r.stopRequests));
    writeFileAtomically(fileOf(r.name), ini.text());
}

bool elapsed(const ServiceRecord& r, int64_t virtualMs) {
    const auto since = std::chrono::milliseconds(wallClockMs() - r.stateSinceMs);
    return since >= realDuration(static_cast<uint64_t>(virtualMs));
}

// Moves the state on to now. Returns true when the record changed; sets gone when the
// service disappeared (stopped while marked for deletion).
bool advance(ServiceRecord& r, bool& gone) {
    gone = false;
    bool changed = false;
    const bool processGone = r.processId != 0 && !processRunning(r.processId);
    if (r.state == SERVICE_START_PENDING && elapsed(r, r.startDelayMs)) {
        r.state = SERVICE_RUNNING;
        r.stateSinceMs = wallClockMs();
        changed = true;
    }
    if (r.state == SERVICE_STOP_PENDING && r.stopDelayMs >= 0 && elapsed(r, r.stopDelayMs)) {
        r.state = SERVICE_STOPPED;
        changed = true;
    }
    // The SCM sees a service stopped when its process has ended.
    if (r.state != SERVICE_STOPPED && processGone) {
        r.state = SERVICE_STOPPED;
        changed = true;
    }
    if (r.state == SERVICE_STOPPED && r.processId != 0) {
        if (!processGone) endProcess(r.processId, 0);
        r.processId = 0;
        r.stateSinceMs = wallClockMs();
        changed = true;
    }
    if (r.state == SERVICE_STOPPED && r.deletePending) gone = true;
    return changed;
}

void noteDeleted(const std::u16string& name) {
    std::ofstream out(folder() / "deleted.txt", std::ios::app | std::ios::binary);
    out << toUtf8(name) << "\n";
}

std::optional<ServiceRecord> current(std::u16string_view name) {
    auto r = load(fileOf(name));
    if (!r) return std::nullopt;
    bool gone = false;
    if (advance(*r, gone)) {
        if (gone) {
            std::filesystem::remove(fileOf(r->name));
            noteDeleted(r->name);
            return std::nullopt;
        }
        store(*r);
    } else if (gone) {
        std::filesystem::remove(fileOf(r->name));
        noteDeleted(r->name);
        return std::nullopt;
    }
    return r;
}

}  // namespace

int64_t wallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<ServiceRecord> serviceRecord(std::u16string_view name) {
    FileLock lock(lockFile(), true);
    return current(name);
}

std::vector<ServiceRecord> serviceRecords() {
    FileLock lock(lockFile(), true);
    std::vector<ServiceRecord> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), ec)) {
        if (entry.path().extension() != ".ini") continue;
        if (auto r = load(entry.path()))
            if (auto now = current(r->name)) out.push_back(*now);
    }
    std::sort(out.begin(), out.end(), [](const ServiceRecord& a, const ServiceRecord& b) {
        return foldCase(a.name) < foldCase(b.name);
    });
    return out;
}

void saveServiceRecord(const ServiceRecord& record) {
    FileLock lock(lockFile(), true);
    store(record);
}

bool removeServiceRecord(std::u16string_view name) {
    FileLock lock(lockFile(), true);
    auto r = load(fileOf(name));
    if (!r) return false;
    if (r->processId != 0 && processRunning(r->processId)) endProcess(r->processId, 0);
    std::filesystem::remove(fileOf(r->name));
    noteDeleted(r->name);
    return true;
}

std::vector<std::u16string> deletedServices() {
    std::vector<std::u16string> out;
    std::ifstream in(folder() / "deleted.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(toUtf16(line));
    return out;
}

ServiceStatus serviceStatus(const ServiceRecord& r) {
    ServiceStatus s{};
    s.state = r.state;
    s.processId = r.state == SERVICE_STOPPED ? 0 : r.processId;
    const bool pending = r.state == SERVICE_START_PENDING || r.state == SERVICE_STOP_PENDING;
    s.waitHint = pending ? r.waitHint : 0;
    if (pending) {
        s.checkPoint = 1;
        if (r.checkpointStepMs > 0) {
            const auto since = std::chrono::milliseconds(wallClockMs() - r.stateSinceMs);
            const auto step = realDuration(static_cast<uint64_t>(r.checkpointStepMs));
            if (step.count() > 0)
                s.checkPoint = 1 + static_cast<DWORD>(std::chrono::duration_cast<std::chrono::nanoseconds>(since) / step);
        }
    }
    s.controlsAccepted = r.state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    return s;
}

DWORD updateService(std::u16string_view name, DWORD (*change)(ServiceRecord&, void*), void* context) {
    FileLock lock(lockFile(), true);
    auto r = current(name);
    if (!r) return ERROR_SERVICE_DOES_NOT_EXIST;
    const DWORD error = change(*r, context);
    if (error != 0) return error;
    bool gone = false;
    advance(*r, gone);
    if (gone) {
        std::filesystem::remove(fileOf(r->name));
        noteDeleted(r->name);
    } else {
        store(*r);
    }
    return 0;
}

}  // namespace wsi
