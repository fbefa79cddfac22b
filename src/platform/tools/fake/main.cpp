// wsi-fake: runs a fake program of the simulated machine. A fixture describes one of the
// suite's programs as a script whose first line is "#!wsi-fake", followed by directives:
//
//   exit=<code>            exit code when the run time is over (default 0; 32 bits)
//   run=<ms>|forever       virtual milliseconds the program runs (default 0)
//   stop-argument=<text>   a start whose first argument is exactly this text is a stop
//                          request to the running instances of the same program (default "stop")
//   on-stop=exit|ignore    whether a running instance obeys a stop request (default exit)
//   stop-delay=<ms>        virtual milliseconds between the request and the exit (default 0)
//   stop-exit=<code>       exit code after a stop request (default 0)
//   write=<path>|<text>    a file (Windows path) written with the text at start; may repeat
//   service-create=<name>  registers the Windows service <name> that runs this program
//                          (automatic start, own process, its path quoted); may repeat
//   service-start=<name>   starts the service <name> and does not wait for it; may repeat
//   service-delete=<name>  deletes the service <name>; may repeat
//   respawn=<command line> starts that program, and again each time it has ended, for as
//                          long as this program runs; may repeat (one kept program a line)
//
// A directive written "[<text>] key=value" applies only when the first argument is exactly
// <text>; "[] key=value" only when there is no argument. So one script describes a program
// with several commands (an installer's "install" and "start", a service's own run).
// Lines starting with "#" or ";" are comments. The instance that makes a stop request ends
// at once with the exit code of "exit".
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "wsi/base_api.h"
#include "wsi/command_line.h"
#include "wsi/kernel.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/process_api.h"
#include "wsi/process_table.h"
#include "wsi/sync_api.h"
#include "winsvc.h"

namespace {

struct Directives {
    DWORD exitCode = 0;
    bool forever = false;
    uint64_t runMs = 0;
    std::u16string stopArgument = u"stop";
    bool obeyStop = true;
    uint64_t stopDelayMs = 0;
    DWORD stopExitCode = 0;
    std::vector<std::pair<std::u16string, std::string>> writes;
    // (what, service name), in the order written: 'c' create, 's' start, 'd' delete.
    std::vector<std::pair<char, std::u16string>> serviceActions;
    std::vector<std::u16string> respawns;
};

DWORD number(const std::string& text) {
    return static_cast<DWORD>(std::strtoull(text.c_str(), nullptr, 0));
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Whether the line's "[<text>]" condition (if any) holds for the first argument; the line
// loses its condition.
bool conditionHolds(std::string& line, const std::vector<std::u16string>& args) {
    if (line.empty() || line[0] != '[') return true;
    const auto close = line.find(']');
    if (close == std::string::npos) return false;
    const std::u16string wanted = wsi::toUtf16(line.substr(1, close - 1));
    line = trim(line.substr(close + 1));
    return wanted.empty() ? args.size() < 2 : args.size() >= 2 && args[1] == wanted;
}

Directives readDirectives(const char* script, const std::vector<std::u16string>& args) {
    Directives d;
    std::ifstream in(script);
    std::string line;
    std::getline(in, line);  // the "#!" line
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (!conditionHolds(line, args)) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        if (key == "exit") d.exitCode = number(value);
        else if (key == "run" && value == "forever") d.forever = true;
        else if (key == "run") d.runMs = number(value);
        else if (key == "stop-argument") d.stopArgument = wsi::toUtf16(value);
        else if (key == "on-stop") d.obeyStop = value != "ignore";
        else if (key == "stop-delay") d.stopDelayMs = number(value);
        else if (key == "stop-exit") d.stopExitCode = number(value);
        else if (key == "write") {
            const auto bar = value.find('|');
            d.writes.emplace_back(wsi::toUtf16(value.substr(0, bar)),
                                  bar == std::string::npos ? std::string() : value.substr(bar + 1));
        } else if (key == "service-create" || key == "service-start" || key == "service-delete") {
            d.serviceActions.emplace_back(key[8], wsi::toUtf16(value));
        } else if (key == "respawn") {
            d.respawns.push_back(wsi::toUtf16(value));
        }
    }
    return d;
}

// Registers, starts or deletes a service through the service manager, as an installer does. A
// failure goes to the error stream only: the exit code stays the script's.
void serviceAction(char what, const std::u16string& name, const std::u16string& image) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr) {
        std::cerr << "wsi-fake: no service manager (" << GetLastError() << ")\n";
        return;
    }
    SC_HANDLE service = nullptr;
    if (what == 'c') {
        const std::u16string path = u"\"" + image + u"\"";
        service = CreateServiceW(manager, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                 SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, path.c_str(), nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
    } else {
        service = OpenServiceW(manager, name.c_str(), SERVICE_ALL_ACCESS);
        if (service != nullptr && !(what == 's' ? StartServiceW(service, 0, nullptr) : DeleteService(service)))
            std::cerr << "wsi-fake: service " << wsi::toUtf8(name) << " (" << GetLastError() << ")\n";
    }
    if (service == nullptr) std::cerr << "wsi-fake: service " << wsi::toUtf8(name) << " (" << GetLastError() << ")\n";
    else CloseServiceHandle(service);
    CloseServiceHandle(manager);
}

// A program this one keeps running: started again once the start before has ended.
struct Kept {
    std::u16string commandLine;
    HANDLE process = nullptr;
    bool failureReported = false;
};

void keepRunning(Kept& kept) {
    if (kept.process != nullptr) {
        if (WaitForSingleObject(kept.process, 0) != WAIT_OBJECT_0) return;
        CloseHandle(kept.process);
        kept.process = nullptr;
    }
    std::u16string line = kept.commandLine;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        // Tried again on the next turn; said once.
        if (!kept.failureReported)
            std::cerr << "wsi-fake: cannot start " << wsi::toUtf8(kept.commandLine) << " (" << GetLastError() << ")\n";
        kept.failureReported = true;
        return;
    }
    CloseHandle(pi.hThread);
    kept.process = pi.hProcess;
}

bool stopRequested() {
    const auto r = wsi::processRecord(GetCurrentProcessId());
    return r && r->stopRequested;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "wsi-fake: a fake program script is needed\n";
        return 2;
    }
    const auto args = wsi::splitCommandLine(GetCommandLineW());
    const Directives d = readDirectives(argv[1], args);
    for (const auto& [path, text] : d.writes) {
        wsi::writeWindowsFile(path, text);
    }
    const auto imageSetting = wsi::controlVariable("WSI_IMAGE");
    const char* imageText = imageSetting ? imageSetting->c_str() : nullptr;
    const std::u16string image = imageText != nullptr ? wsi::toUtf16(imageText) : std::u16string();
    for (const auto& [what, name] : d.serviceActions) serviceAction(what, name, image);
    if (args.size() >= 2 && args[1] == d.stopArgument) {
        // A stop request: every other running instance of this program is told to stop.
        for (const auto& r : wsi::liveProcessRecords()) {
            if (r.id == GetCurrentProcessId() || !wsi::equalNoCase(r.image, image)) continue;
            if (!wsi::processRunning(r.id, r.sequence)) continue;
            wsi::updateProcessRecord(r.id, [&](wsi::ProcessRecord& current) {
                if (current.sequence == r.sequence) current.stopRequested = true;
            });
        }
        ExitProcess(d.exitCode);
    }
    const auto start = std::chrono::steady_clock::now();
    const auto runFor = wsi::realDuration(d.runMs);
    std::vector<Kept> kept;
    for (const auto& line : d.respawns) kept.push_back(Kept{line, nullptr, false});
    for (;;) {
        if (!d.forever && std::chrono::steady_clock::now() - start >= runFor) ExitProcess(d.exitCode);
        if (d.obeyStop && stopRequested()) {
            std::this_thread::sleep_for(wsi::realDuration(d.stopDelayMs));
            ExitProcess(d.stopExitCode);
        }
        // After the checks above: asked to stop, it ends there, never in the middle of a start.
        for (Kept& k : kept) keepRunning(k);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
