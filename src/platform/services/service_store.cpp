// The service records of the machine and their state machine on the virtual clock.
#include "wsi/service_store.h"

#include <chrono>
#include <cstring>
#include <fstream>

#include "wsi/kernel.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/process_table.h"
#include "wsi/records.h"
#include "wsi/registry_store.h"
#include "winsvc.h"

namespace wsi {

namespace {

// Keeps each service as two halves: its configuration in the HKLM hive under the Services key, and
// its running state in an ini file of its own. Lookups and updates go through current(), which
// loads both halves, lets advance() catch up with the clock and the process, then stores the moved
// state or forgets the service. No timer runs here, so a pending service moves on only when it is
// looked at. The public functions that read or write stored records take the folder's lock file
// first, and the helpers rely on it being held, since load, advance and write must be one step.
std::filesystem::path folder() { return machine().store("services"); }
std::filesystem::path lockFile() { return folder() / ".lock"; }

// Service names compare without regard to case: the state file is named by the folded name.
std::filesystem::path stateFile(std::u16string_view name) {
    return folder() / (recordFileName(foldCase(name)) + ".ini");
}

const std::u16string kServicesKey = u"SYSTEM\\CurrentControlSet\\Services";

// Registry data as Windows stores it: texts as terminated UTF-16, numbers as four bytes.
std::string textData(std::u16string_view text) { return registryTextData(text); }
// Each text gets its own null and one more closes the list: "a" and "b" become a, 0, b, 0, 0,
// which is five units or ten bytes.
std::string multiTextData(const std::vector<std::u16string>& texts) {
    std::u16string all;
    for (const auto& t : texts) all += t + u'\0';
    all += u'\0';
    return std::string(reinterpret_cast<const char*>(all.data()), all.size() * 2);
}
std::string dwordData(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::u16string textOf(const reg::Value* v) { return v == nullptr ? std::u16string() : textOfRegistryData(v->data); }
std::vector<std::u16string> multiTextOf(const reg::Value* v) {
    std::vector<std::u16string> out;
    const std::u16string all = textOf(v);
    size_t start = 0;
    // A text with no null after it is the last one, and a null at the very end adds no empty text:
    // both "a\0b" and "a\0b\0" split into a and b.
    while (start < all.size()) {
        const size_t end = all.find(u'\0', start);
        out.push_back(all.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    return out;
}
uint32_t dwordOf(const reg::Value* v, uint32_t fallback) {
    // The fallback covers a missing value and data that is not exactly four bytes long. The
    // value's type is not looked at.
    if (v == nullptr || v->data.size() != 4) return fallback;
    uint32_t out = 0;
    std::memcpy(&out, v->data.data(), 4);
    return out;
}

// SERVICE_FAILURE_ACTIONS as the registry holds it: reset period, reboot message, command,
// count, the actions' place, then the actions (type, delay).
std::string failureData(const ServiceRecord& r) {
    // Five numbers make a 20-byte header, and the last of them is that same 20, the offset of the
    // first action. Each action adds eight bytes, so two actions give 36.
    std::string out = dwordData(r.failureResetSeconds) + dwordData(0) + dwordData(0) +
                      dwordData(static_cast<uint32_t>(r.failureActions.size())) + dwordData(20);
    for (const auto& [type, delay] : r.failureActions) out += dwordData(type) + dwordData(delay);
    return out;
}
void readFailureData(const reg::Value* v, ServiceRecord& r) {
    // Data shorter than the header leaves the record's failure fields as they were.
    if (v == nullptr || v->data.size() < 20) return;
    auto at = [&](size_t offset) {
        uint32_t x = 0;
        std::memcpy(&x, v->data.data() + offset, 4);
        return x;
    };
    r.failureResetSeconds = at(0);
    const uint32_t count = at(12);
    // The stored count is bounded by the data's real size. With 36 bytes and a count of 5, the
    // first two actions need 28 and 36 bytes and are read; the third would need 44 and ends the
    // loop.
    for (uint32_t i = 0; i < count && 20 + 8 * (i + 1) <= v->data.size(); ++i)
        r.failureActions.emplace_back(at(20 + 8 * i), at(24 + 8 * i));
}

void setValue(reg::Key& key, const std::u16string& name, uint32_t type, std::string data) {
    if (reg::Value* v = key.value(name)) {
        v->type = type;
        v->data = std::move(data);
    } else {
        key.values.push_back({name, type, std::move(data)});
    }
}

// The configuration part of a record, from its registry key.
bool readConfig(const reg::Key& key, ServiceRecord& r) {
    // Either value is enough to make a key a service. With neither, the record is left untouched.
    if (key.value(u"ImagePath") == nullptr && key.value(u"Type") == nullptr) return false;
    // The name comes from the key, not from the caller's request, so the stored spelling is the
    // one the record carries.
    r.name = key.name;
    r.displayName = textOf(key.value(u"DisplayName"));
    r.imagePath = textOf(key.value(u"ImagePath"));
    r.description = textOf(key.value(u"Description"));
    r.dependencies = multiTextOf(key.value(u"DependOnService"));
    r.account = textOf(key.value(u"ObjectName"));
    r.type = dwordOf(key.value(u"Type"), SERVICE_WIN32_OWN_PROCESS);
    r.startType = dwordOf(key.value(u"Start"), SERVICE_AUTO_START);
    r.errorControl = dwordOf(key.value(u"ErrorControl"), SERVICE_ERROR_NORMAL);
    r.delayedStart = dwordOf(key.value(u"DelayedAutostart"), 0) != 0;
    readFailureData(key.value(u"FailureActions"), r);
    r.deletePending = dwordOf(key.value(u"DeleteFlag"), 0) != 0;
    return true;
}

void writeConfig(const ServiceRecord& r) {
    reg::changeHive("HKLM", [&](reg::Hive& hive, bool& changed) -> long {
        bool created = false;
        reg::Key* key = hive.create(kServicesKey + u"\\" + r.name, created, wallClockFileTime());
        // The bare numbers are registry value types: 1 text, 2 text with variables to expand, 3
        // binary, 4 a 32-bit number, 7 a list of texts. Each must match the helper that builds its
        // data.
        setValue(*key, u"Type", 4, dwordData(r.type));
        setValue(*key, u"Start", 4, dwordData(r.startType));
        setValue(*key, u"ErrorControl", 4, dwordData(r.errorControl));
        setValue(*key, u"ImagePath", 2, textData(r.imagePath));
        setValue(*key, u"DisplayName", 1, textData(r.displayName));
        setValue(*key, u"ObjectName", 1, textData(r.account));
        if (!r.description.empty()) setValue(*key, u"Description", 1, textData(r.description));
        if (!r.dependencies.empty()) setValue(*key, u"DependOnService", 7, multiTextData(r.dependencies));
        if (r.delayedStart) setValue(*key, u"DelayedAutostart", 4, dwordData(1));
        if (!r.failureActions.empty() || r.failureResetSeconds != 0)
            setValue(*key, u"FailureActions", 3, failureData(r));
        if (r.deletePending) setValue(*key, u"DeleteFlag", 4, dwordData(1));
        key->lastWrite = wallClockFileTime();
        changed = true;
        return 0;
    });
}

void removeConfig(const std::u16string& name) {
    reg::changeHive("HKLM", [&](reg::Hive& hive, bool& changed) -> long {
        changed = hive.remove(kServicesKey + u"\\" + name);
        return 0;
    });
}

// Covers the fields that writeConfig stores and leaves the state fields out, so updateService can
// skip the hive when only the state moved. A new configuration field must be added here too, or a
// change to it alone would not be saved there.
bool sameConfig(const ServiceRecord& a, const ServiceRecord& b) {
    return a.name == b.name && a.displayName == b.displayName && a.imagePath == b.imagePath &&
           a.description == b.description && a.dependencies == b.dependencies && a.account == b.account &&
           a.type == b.type && a.startType == b.startType && a.errorControl == b.errorControl &&
           a.delayedStart == b.delayedStart && a.failureResetSeconds == b.failureResetSeconds &&
           a.failureActions == b.failureActions && a.deletePending == b.deletePending;
}

// The state part, from the service's state file.
void readState(ServiceRecord& r) {
    // Every entry has a default, so a service with nothing recorded reads as stopped, with no
    // process and no delays.
    const Ini ini = Ini::load(stateFile(r.name));
    const char* s = "state";
    r.state = static_cast<DWORD>(ini.getInt(s, "state", SERVICE_STOPPED));
    r.stateSinceMs = ini.getInt(s, "stateSinceMs", 0);
    // The word "never" is held as -1 in the record, and writeState turns any negative delay back
    // into the word.
    r.stopDelayMs = ini.get(s, "stopDelayMs", "0") == "never" ? -1 : ini.getInt(s, "stopDelayMs", 0);
    r.startDelayMs = ini.getInt(s, "startDelayMs", 0);
    r.waitHint = static_cast<DWORD>(ini.getInt(s, "waitHint", 0));
    r.checkpointStepMs = ini.getInt(s, "checkpointStepMs", 0);
    r.processId = static_cast<DWORD>(ini.getInt(s, "processId", 0));
    r.processSequence = static_cast<uint64_t>(ini.getInt(s, "processSequence", 0));
    r.exitCode = static_cast<DWORD>(ini.getInt(s, "exitCode", 0));
    r.stopRequests = static_cast<int>(ini.getInt(s, "stopRequests", 0));
}

void writeState(const ServiceRecord& r) {
    Ini ini;
    const char* s = "state";
    ini.set(s, "name", quoteValue(r.name));
    ini.set(s, "state", std::to_string(r.state));
    ini.set(s, "stateSinceMs", std::to_string(r.stateSinceMs));
    ini.set(s, "stopDelayMs", r.stopDelayMs < 0 ? std::string("never") : std::to_string(r.stopDelayMs));
    ini.set(s, "startDelayMs", std::to_string(r.startDelayMs));
    ini.set(s, "waitHint", std::to_string(r.waitHint));
    ini.set(s, "checkpointStepMs", std::to_string(r.checkpointStepMs));
    ini.set(s, "processId", std::to_string(r.processId));
    // The process is known by its record's sequence too, taken when its id is first kept.
    uint64_t sequence = r.processSequence;
    // The sequence found here goes into the file only. The record is const, so the caller's copy
    // keeps its zero until it is loaded again.
    if (r.processId != 0 && sequence == 0)
        if (const auto process = processRecord(r.processId)) sequence = process->sequence;
    if (r.processId != 0) ini.set(s, "processSequence", std::to_string(sequence));
    ini.set(s, "exitCode", std::to_string(r.exitCode));
    ini.set(s, "stopRequests", std::to_string(r.stopRequests));
    // A state that cannot be written is reported, never taken as done.
    if (!writeFileAtomically(stateFile(r.name), ini.text())) throw reg::UnwritableStore("the state of service " + toUtf8(r.name));
}

// A service is one key below the Services key: a name with a separator would reach into
// another service's key.
bool validName(std::u16string_view name) {
    return !name.empty() && name.find_first_of(u"\\/") == std::u16string_view::npos;
}

// Gives the record as stored, without moving it on. readConfig has to run before readState,
// because the state file is found by the name it fills in.
std::optional<ServiceRecord> load(std::u16string_view name) {
    if (!validName(name)) return std::nullopt;
    const auto hive = reg::requireHive("HKLM");
    if (!hive) return std::nullopt;
    const reg::Key* key = hive->find(kServicesKey + u"\\" + std::u16string(name));
    ServiceRecord r;
    if (key == nullptr || !readConfig(*key, r)) return std::nullopt;
    readState(r);
    return r;
}

// stateSinceMs is wall-clock time while the delay is virtual, so the delay is converted before the
// two are compared. A negative delay would turn into a huge number in the cast, which is why
// advance tests stopDelayMs first.
bool elapsed(const ServiceRecord& r, int64_t virtualMs) {
    const auto since = std::chrono::milliseconds(wallClockMs() - r.stateSinceMs);
    return since >= realDuration(static_cast<uint64_t>(virtualMs));
}

// Moves the state on to now. Returns true when the record changed; sets gone when the
// service disappeared (stopped while marked for deletion).
bool advance(ServiceRecord& r, bool& gone) {
    gone = false;
    bool changed = false;
    // Asked once, before any step, so that the steps below rest on the same answer. The sequence
    // goes along with the id to tell this process from another with the same id.
    const bool processGone = r.processId != 0 && !processRunning(r.processId, r.processSequence);
    // When the delay has run out but the process has ended too, the record becomes running here
    // and stopped further down, in the same call.
    if (r.state == SERVICE_START_PENDING && elapsed(r, r.startDelayMs)) {
        r.state = SERVICE_RUNNING;
        r.stateSinceMs = wallClockMs();
        changed = true;
    }
    // With a negative stopDelayMs the clock never finishes the stop; the service stays pending
    // until its process ends.
    if (r.state == SERVICE_STOP_PENDING && r.stopDelayMs >= 0 && elapsed(r, r.stopDelayMs)) {
        r.state = SERVICE_STOPPED;
        changed = true;
    }
    // The SCM sees a service stopped when its process has ended.
    if (r.state != SERVICE_STOPPED && processGone) {
        r.state = SERVICE_STOPPED;
        changed = true;
    }
    // Also catches a record that a change function set to stopped itself. Clearing the id makes
    // this happen once: the next call finds nothing left to do.
    if (r.state == SERVICE_STOPPED && r.processId != 0) {
        if (!processGone) endProcess(r.processId, 0, r.processSequence);
        r.processId = 0;
        r.processSequence = 0;
        r.stateSinceMs = wallClockMs();
        changed = true;
    }
    if (r.state == SERVICE_STOPPED && r.deletePending) gone = true;
    return changed;
}

void noteDeleted(const std::u16string& name) {
    // Appends, so the names stay in the order of deletion, and a service deleted twice is listed
    // twice.
    std::ofstream out(folder() / "deleted.txt", std::ios::app | std::ios::binary);
    out << toUtf8(name) << "\n";
}

void forget(const std::u16string& name) {
    removeConfig(name);
    std::error_code ec;
    std::filesystem::remove(stateFile(name), ec);
    noteDeleted(name);
}

std::optional<ServiceRecord> current(std::u16string_view name) {
    auto r = load(name);
    if (!r) return std::nullopt;
    bool gone = false;
    const bool changed = advance(*r, gone);
    // Returns before writeState, which would bring back the state file that forget has just
    // removed.
    if (gone) {
        forget(r->name);
        return std::nullopt;
    }
    if (changed) writeState(*r);
    return r;
}

}  // namespace

int64_t wallClockMs() {
    // System time is needed here because stateSinceMs is kept in a file and compared by later
    // processes; a steady clock has no fixed starting point to share.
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
    // The names are collected first because current() can remove a key through forget, and no walk
    // over the hive's children may be open then.
    std::vector<std::u16string> names;
    if (const auto hive = reg::requireHive("HKLM"))
        if (const reg::Key* services = hive->find(kServicesKey))
            for (const auto& [folded, child] : services->children) names.push_back(child->name);
    for (const auto& name : names)
        if (auto now = current(name)) out.push_back(*now);
    // Sorted by folded name, so "alpha" comes before "Beta", where a plain compare would put the
    // capital first.
    std::sort(out.begin(), out.end(), [](const ServiceRecord& a, const ServiceRecord& b) {
        return foldCase(a.name) < foldCase(b.name);
    });
    return out;
}

DWORD createServiceRecord(const ServiceRecord& record) {
    if (!validName(record.name)) return ERROR_INVALID_NAME;
    // Looked up and created under one lock: of two creators of one name, one succeeds.
    FileLock lock(lockFile(), true);
    // current() rather than load(): a service marked for deletion that has stopped by now is
    // forgotten here, and its name is free again.
    if (const auto existing = current(record.name))
        return existing->deletePending ? ERROR_SERVICE_MARKED_FOR_DELETE : ERROR_SERVICE_EXISTS;
    writeConfig(record);
    writeState(record);
    return 0;
}

// Writes both halves as given, without comparing or advancing. A change that depends on the
// present record belongs in updateService, which reads and writes under one lock.
void saveServiceRecord(const ServiceRecord& record) {
    if (!validName(record.name)) return;
    FileLock lock(lockFile(), true);
    writeConfig(record);
    writeState(record);
}

bool removeServiceRecord(std::u16string_view name) {
    FileLock lock(lockFile(), true);
    auto r = load(name);
    if (!r) return false;
    // The process is ended first, while its id is still at hand. Removal does not wait for the
    // service to stop or to be marked for deletion.
    if (r->processId != 0 && processRunning(r->processId, r->processSequence)) endProcess(r->processId, 0, r->processSequence);
    forget(r->name);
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

// Works from the record as passed and does not advance it, so the answer is as fresh as the
// caller's copy.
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
            // One more for each full step: with a step of 1000 real ms and 2500 ms passed, the
            // checkpoint is 1 + 2 = 3. The test on the step avoids a division by zero when the
            // converted step comes out as nothing.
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
    const ServiceRecord before = *r;
    // The function gets a record already brought up to now. If it returns an error, its edits are
    // dropped unsaved.
    const DWORD error = change(*r, context);
    if (error != 0) return error;
    bool gone = false;
    // Advanced a second time so the change takes effect at once: a start with no delay is already
    // running when it is written.
    advance(*r, gone);
    if (gone) {
        forget(r->name);
        return 0;
    }
    if (!sameConfig(before, *r)) writeConfig(*r);
    writeState(*r);
    return 0;
}

}  // namespace wsi
