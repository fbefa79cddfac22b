// The test kit's programs, processes, sessions, services, products and firewall rules:
// declare them on the machine a TestMachine made current, and read back what a run did.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "wsi/install_store.h"
#include "wsi/process_table.h"
#include "wsi/service_store.h"
#include "wsi/testkit.h"

namespace wsi::testkit {

// A fake program: "#!wsi-fake" and the directives of the wsi-fake tool (exit, run,
// stop-argument, on-stop, stop-delay, stop-exit, write).
void fakeProgram(const TestMachine& machine, const std::u16string& path, const std::string& directives);
// The directives of an installer that ends at once with the exit code: a runtime, framework or
// driver installer (3010: it asks for a restart).
std::string installerDirectives(DWORD exitCode = 0);
// The directives of a service's program with its own commands: "<install>" registers the
// service that runs the program, "<start>" starts it (unless startWorks is false: then the
// command does nothing), "<remove>" deletes it; started by the service manager (no argument)
// it runs until it is stopped.
std::string serviceProgramDirectives(const std::u16string& serviceName, const std::string& install,
                                     const std::string& start, const std::string& remove, bool startWorks = true);
// sc.exe, msiexec.exe and netsh.exe in C:\Windows\System32, run by the stand-in tools.
void systemTools(const TestMachine& machine);

// A running process without a host process (winlogon.exe, explorer.exe of a session), with the
// libraries it has loaded and its current folder, which it holds as Windows processes do.
DWORD declareProcess(const std::u16string& image, DWORD session, const std::u16string& user = u"SYSTEM",
                     const std::vector<std::u16string>& modules = {}, const std::u16string& currentDirectory = {});
// Starts a program of the machine as a running program of the fixture (a real host process).
DWORD startProgram(const std::u16string& commandLine, DWORD session = 1, const std::u16string& user = u"User");
void declareSessions(const std::vector<SessionRecord>& sessions);
// Runs a command line through CreateProcessW and waits for it: its 32-bit exit code, or
// 0xFFFFFFFF when it could not be started.
DWORD runAndWait(const std::u16string& commandLine);

void declareService(const ServiceRecord& service);
// A running service whose process is a fake program started for it.
DWORD declareRunningService(ServiceRecord service, const std::u16string& programCommandLine);
void declareProduct(const ProductRecord& product);
void declareFirewallRule(const FirewallRule& rule);

// Readers.
std::vector<ProcessRecord> processes();
// Processes whose executable has this file name (ignoring case), in start order.
std::vector<ProcessRecord> processesNamed(const std::u16string& fileName);
bool running(DWORD processId);
std::optional<ServiceRecord> service(const std::u16string& name);

// Ends every host process of the machine's table that still runs (for a test's end).
void endStartedPrograms();

// Polls the condition (every few milliseconds of real time) until it holds or the time is up.
// The default gives a loaded two-core machine the seconds it may take to start a program.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::milliseconds(60000));

}  // namespace wsi::testkit
