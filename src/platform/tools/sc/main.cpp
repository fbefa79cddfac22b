// sc: the service commands of the simulated machine:
//   sc query <name> | sc start <name> | sc stop <name> | sc delete <name>
// Output (into the machine's tools.log) and exit codes follow the Windows tool: 0, or the
// Windows error code.
#include <ostream>

#include "winsvc.h"
#include "wsi/registry_store.h"
#include "wsi/base_api.h"
#include "wsi/install_store.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/process_api.h"
#include "wsi/records.h"

namespace {

// States other than the four listed, such as a paused service, come out as UNKNOWN; the number
// printed beside the name still tells them apart.
const char* stateName(DWORD state) {
    switch (state) {
        case SERVICE_STOPPED: return "STOPPED";
        case SERVICE_START_PENDING: return "START_PENDING";
        case SERVICE_STOP_PENDING: return "STOP_PENDING";
        case SERVICE_RUNNING: return "RUNNING";
        default: return "UNKNOWN";
    }
}

// Hands the error back as the result, so a caller can report and set its exit code in one step:
// error 1060 prints "FAILED 1060" and returns 1060.
int fail(std::ostream& out, const char* what, DWORD error) {
    out << "[SC] " << what << " FAILED " << error << ":\n\n";
    return static_cast<int>(error);
}

void printStatus(std::ostream& out, const std::u16string& name, const SERVICE_STATUS& s) {
    // std::hex stays in force until std::dec, so the checkpoint's switch also covers the wait
    // hint: 2000 prints as 0x7d0. The closing std::dec keeps later numbers on this stream decimal.
    out << "\nSERVICE_NAME: " << wsi::toUtf8(name) << "\n"
              << "        TYPE               : " << std::hex << s.dwServiceType << std::dec << "\n"
              << "        STATE              : " << s.dwCurrentState << "  " << stateName(s.dwCurrentState) << "\n"
              << "        WIN32_EXIT_CODE    : " << s.dwWin32ExitCode << "\n"
              << "        CHECKPOINT         : 0x" << std::hex << s.dwCheckPoint << "\n"
              << "        WAIT_HINT          : 0x" << s.dwWaitHint << std::dec << "\n";
}

}  // namespace

namespace {

int run(std::ostream& out) {
    const std::u16string line = GetCommandLineW();
    std::vector<std::u16string> args;
    // Exactly two arguments pass, the command and the service name; extra options get the usage
    // text too.
    if (!wsi::splitToolArguments(line, args) || args.size() != 2) {
        out << "DESCRIPTION:\n        SC is a command line program used for communicating with the\n"
                     "        Service Control Manager and services.\n";
        return ERROR_INVALID_PARAMETER;
    }
    // Folding yields upper case, so "Query" and "query" both match u"QUERY". The service name is
    // passed on as typed.
    const std::u16string command = wsi::foldCase(args[0]);
    const std::u16string& name = args[1];
    // A query asks for read access only; any other word, even an unknown one, asks for full
    // access.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, command == u"QUERY" ? GENERIC_READ : SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr) return fail(out, "OpenSCManager", GetLastError());
    // The last branch also catches unknown commands, but the check below returns before this value
    // is used.
    const DWORD access = command == u"QUERY" ? SERVICE_QUERY_STATUS
                         : command == u"START" ? SERVICE_START | SERVICE_QUERY_STATUS
                         : command == u"STOP"  ? SERVICE_STOP | SERVICE_QUERY_STATUS
                                               : static_cast<DWORD>(DELETE);
    const char* what = command == u"QUERY" ? "EnumQueryServicesStatus:OpenService"
                       : command == u"START" ? "StartService"
                       : command == u"STOP"  ? "ControlService"
                                             : "DeleteService";
    if (command != u"QUERY" && command != u"START" && command != u"STOP" && command != u"DELETE") {
        CloseServiceHandle(manager);
        return ERROR_INVALID_PARAMETER;
    }
    SC_HANDLE service = OpenServiceW(manager, name.c_str(), access);
    if (service == nullptr) {
        // Read the error before closing the manager, since that call may overwrite it.
        const DWORD error = GetLastError();
        CloseServiceHandle(manager);
        // For the other commands, what names the later operation, so a failed open needs its own
        // label.
        return fail(out, command == u"QUERY" ? what : "OpenService", error);
    }
    int result = 0;
    SERVICE_STATUS status{};
    if (command == u"QUERY") {
        QueryServiceStatus(service, &status);
        printStatus(out, name, status);
    } else if (command == u"STOP") {
        // ControlService fills status itself, so no separate query follows. The state shown may
        // still be STOP_PENDING, as nothing here waits.
        if (ControlService(service, SERVICE_CONTROL_STOP, &status)) printStatus(out, name, status);
        else result = fail(out, what, GetLastError());
    } else if (command == u"START") {
        if (StartServiceW(service, 0, nullptr)) {
            // StartServiceW returns no status, hence this query and the SERVICE_QUERY_STATUS right
            // requested above.
            QueryServiceStatus(service, &status);
            printStatus(out, name, status);
        } else {
            result = fail(out, what, GetLastError());
        }
    } else {
        if (DeleteService(service)) out << "[SC] DeleteService SUCCESS\n";
        else result = fail(out, what, GetLastError());
    }
    // Failed operations also arrive here, with their error already saved in result, so both
    // handles are closed either way.
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return result;
}

}  // namespace

int main() { wsi::runTool("sc", run); }
