// The test kit's processes, services, products and firewall rules.
#include "wsi/testkit_programs.h"

#include <thread>

#include "wsi/base_api.h"
#include "wsi/sync_api.h"
#include "wsi/path.h"
#include "wsi/process_api.h"
#include "wsi/records.h"

namespace wsi::testkit {

// The marker line must come first in the file; the directives follow it as given, so they bring
// their own line ends.
void fakeProgram(const TestMachine& machine, const std::u16string& path, const std::string& directives) {
    machine.writeFile(path, "#!wsi-fake\n" + directives);
}

std::string installerDirectives(DWORD exitCode) { return "exit=" + std::to_string(exitCode) + "\n"; }

// Builds one directive line per bracketed switch. For the service Svc with the install switch /i
// the second line is "[/i] service-create=Svc"; the line with empty brackets keeps the program
// running. When startWorks is false the start line is left out, so the text holds no service-start
// at all.
std::string serviceProgramDirectives(const std::u16string& serviceName, const std::string& install,
                                     const std::string& start, const std::string& remove, bool startWorks) {
    const std::string name = toUtf8(serviceName);
    std::string text = "[] run=forever\n[" + install + "] service-create=" + name + "\n[" + remove +
                       "] service-delete=" + name + "\n";
    if (startWorks) text += "[" + start + "] service-start=" + name + "\n";
    return text;
}

void systemTools(const TestMachine& machine) {
    machine.writeFile(u"C:\\Windows\\System32\\sc.exe", "#!wsi-sc\n");
    machine.writeFile(u"C:\\Windows\\System32\\msiexec.exe", "#!wsi-msiexec\n");
    machine.writeFile(u"C:\\Windows\\System32\\netsh.exe", "#!wsi-netsh\n");
}

// Only writes a record and starts nothing on the host. The id is taken from newVirtualProcessId,
// and the command line is the bare image path without quotes or arguments.
DWORD declareProcess(const std::u16string& image, DWORD session, const std::u16string& user,
                     const std::vector<std::u16string>& modules, const std::u16string& currentDirectory) {
    ProcessRecord r;
    r.id = newVirtualProcessId();
    r.image = image;
    r.modules = modules;
    r.currentDirectory = currentDirectory;
    r.commandLine = image;
    r.session = session;
    r.user = user;
    r.origin = "declared";
    saveProcessRecord(r);
    return r.id;
}

// Starts a real process, unlike declareProcess, and returns 0 when the start fails, so callers
// must not take 0 for a process id.
DWORD startProgram(const std::u16string& commandLine, DWORD session, const std::u16string& user) {
    DWORD id = 0;
    if (startProcessAs(commandLine, session, user, id) != 0) return 0;
    // The record exists only once the start has succeeded, so it is corrected afterwards: it gets
    // the same origin as a declared process and has no parent in the table.
    updateProcessRecord(id, [](ProcessRecord& r) {
        r.origin = "declared";
        r.parentId = 0;
    });
    return id;
}

// Returns the program's exit code, or 0xFFFFFFFF when it cannot be started. The wait has no limit,
// so a program with run=forever would hold the test here until something else ends it.
DWORD runAndWait(const std::u16string& commandLine) {
    // CreateProcessW wants a command line it may write to, so it gets a copy and not the caller's
    // constant text.
    std::u16string line = commandLine;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0xFFFFFFFF;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

void declareSessions(const std::vector<SessionRecord>& sessions) { saveSessionRecords(sessions); }

void declareService(const ServiceRecord& service) {
    // The defaults are filled into a copy. An empty display name becomes the service's name, and a
    // state time of 0 counts as not given and becomes the present time.
    ServiceRecord r = service;
    if (r.displayName.empty()) r.displayName = r.name;
    if (r.stateSinceMs == 0) r.stateSinceMs = wallClockMs();
    saveServiceRecord(r);
}

// The service is taken by value because its state, process id and perhaps its image path are set
// here. The program runs in session 0 as SYSTEM; the returned id is 0 when it did not start.
DWORD declareRunningService(ServiceRecord service, const std::u16string& programCommandLine) {
    service.state = 4;  // SERVICE_RUNNING
    service.processId = startProgram(programCommandLine, 0, u"SYSTEM");
    // An image path that the caller gave stays, so a service can be registered with another
    // command line than the one it is started with.
    if (service.imagePath.empty()) service.imagePath = programCommandLine;
    declareService(service);
    return service.processId;
}

void declareProduct(const ProductRecord& product) { saveProductRecord(product); }
void declareFirewallRule(const FirewallRule& rule) { addFirewallRule(rule); }

std::vector<ProcessRecord> processes() { return processRecords(); }

// Compares the last part of the image path without regard to case: x.exe finds both C:\A\x.exe and
// D:\B\X.EXE.
std::vector<ProcessRecord> processesNamed(const std::u16string& fileName) {
    std::vector<ProcessRecord> out;
    for (const auto& r : processRecords())
        if (equalNoCase(fileNameOf(r.image), fileName)) out.push_back(r);
    return out;
}

bool running(DWORD processId) { return processRunning(processId); }

std::optional<ServiceRecord> service(const std::u16string& name) { return serviceRecord(name); }

// Works in two passes: first each process is told to end, then all of them are waited for
// together, so the waits do not add up. Records with a hostPid of 0 have no host process to end
// and are passed over.
void endStartedPrograms() {
    // Every host process of this machine's table was started through the stand-in for the
    // test; endProcess checks each one before it signals it.
    for (const auto& r : liveProcessRecords())
        if (r.hostPid != 0 && !r.ended && processRunning(r.id, r.sequence)) endProcess(r.id, 1, r.sequence);
    // The table is read anew at each poll. The wait is limited to two seconds and its result is
    // not used, so the function returns even if a process is still there.
    eventually([] {
        for (const auto& r : liveProcessRecords())
            if (r.hostPid != 0 && !r.ended && processRunning(r.id, r.sequence)) return false;
        return true;
    }, std::chrono::milliseconds(2000));
}

// Polls about every 3 ms on the steady clock, which changes of the wall clock do not move.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // One last try after the limit, so a condition that came true during the final sleep still
    // counts, and a limit of 0 still tests it once.
    return condition();
}

}  // namespace wsi::testkit
