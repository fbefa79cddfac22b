// The machine's process table: one record per process started through the stand-in or
// declared by a fixture, in proc/<id>.ini. A process that runs on the host has its host pid
// as its id; a declared process without a host process (winlogon.exe, explorer.exe) gets an
// id above every host pid. Only processes of this table are ever signalled, and only after
// the host process was checked to be the one recorded (start time and the nonce the stand-in
// put into its environment).
//
// The host hands an ended process's pid to the next process it starts, so a record is known
// by its id and its sequence number together: when a new process takes the id, the record of
// the ended one moves to proc/ended/<sequence>.ini, where its exit code stays readable for
// whoever holds a handle to it. The calls below that take a sequence mean that very process
// (0: whichever process holds the id now).
//
// A started program finds in its environment: WSI_MACHINE (the machine), WSI_COMMAND_LINE
// (its Windows command line, for GetCommandLineW), WSI_IMAGE (its executable's Windows path),
// WSI_SESSION and WSI_USER (as whom it runs), WSI_ELEVATED when its parent set it (whether its
// token holds the administrators' group), WSI_PROCESS_NONCE and WSI_TOOLS (the folder of
// the stand-in tools). An executable of the machine is an ELF file, run with the arguments
// CommandLineToArgvW gives, or a script whose first line "#!<tool>" names its interpreter
// (a bare name is looked up in WSI_TOOLS), run with the script's host path as argument.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "wsi/types.h"

namespace wsi {

struct ProcessRecord {
    DWORD id = 0;
    uint64_t sequence = 0;         // order of creation, for snapshots
    int32_t hostPid = 0;           // 0: no host process
    uint64_t hostStart = 0;        // the host's start time of hostPid
    std::string nonce;             // WSI_PROCESS_NONCE of the host process
    std::u16string image;          // Windows path of the executable
    std::u16string commandLine;
    std::u16string currentDirectory;
    std::vector<std::u16string> modules;  // Windows paths of the libraries it has loaded
    DWORD parentId = 0;
    DWORD session = 0;
    std::u16string user;
    std::string origin;            // "started" or "declared"
    std::u16string tokenSource;    // "" for the parent's token, else "<exe> <pid>"
    std::vector<std::u16string> enabledPrivileges;
    std::u16string desktop;
    DWORD showCommand = 1;
    DWORD creationFlags = 0;
    DWORD priorityClass = 0x20;
    bool ended = false;
    bool exitKnown = false;
    DWORD exitCode = 0;
    bool terminated = false;       // ended by TerminateProcess
    bool stopRequested = false;    // a stop request reached it (fake programs)
};

std::vector<ProcessRecord> processRecords();
// The records of the processes not seen ended yet (every running one among them), read
// without the records of those that ended.
std::vector<ProcessRecord> liveProcessRecords();
std::optional<ProcessRecord> processRecord(DWORD id, uint64_t sequence = 0);
void saveProcessRecord(const ProcessRecord& record);
// Changes a record under the table's lock, on its current content. False when it is missing.
bool updateProcessRecord(DWORD id, const std::function<void(ProcessRecord&)>& change);

// Whether the process still runs; a process seen ended is marked so in its record.
bool processRunning(DWORD id, uint64_t sequence = 0);
// The exit code once the process ended.
std::optional<DWORD> processExitCode(DWORD id, uint64_t sequence = 0);
// A pidfd of the recorded host process (-1 when it has none, has ended, or the host process
// with its pid is another one): what a handle holds, so that it never reaches another process.
int openProcessFd(const ProcessRecord& record);

// A new id for a process without a host process.
DWORD newVirtualProcessId();

// What to start: the Windows image, its host file, and what the record keeps.
struct SpawnRequest {
    std::u16string image;
    std::u16string commandLine;
    std::u16string currentDirectory;   // empty: the caller's
    std::vector<std::string> environment;  // "NAME=value"; empty: the caller's
    ProcessRecord record;              // session, user, token, desktop, flags, origin
};

// Starts the program and writes its record. Returns 0 or a Windows error code.
DWORD spawnProcess(const SpawnRequest& request, ProcessRecord& started);

// Starts a command line as CreateProcessW does, as the given user in the given session (a
// service's program, a fixture's running program). Returns 0 or a Windows error code.
DWORD startProcessAs(const std::u16string& commandLine, DWORD session, const std::u16string& user,
                     DWORD& processId);

// Ends a process of the table with a 32-bit exit code. Returns 0 or a Windows error code
// (ERROR_ACCESS_DENIED for a process that has ended). pidfd: the handle's, signalled instead
// of a pidfd opened for the call.
DWORD endProcess(DWORD id, DWORD exitCode, uint64_t sequence = 0, int pidfd = -1);

// Records this process's own 32-bit exit code when it has a record.
void recordOwnExit(DWORD exitCode);

// The session, user and token of this process: its record, else the variables its parent
// stand-in set, else the machine's user.
DWORD ownSession();
std::u16string ownUser();

// The folder of the stand-in tools ("#!wsi-fake" scripts name their tool by its bare name).
std::string toolsFolder();

}  // namespace wsi

namespace wsi {

// The sessions of the machine (proc/sessions.ini). A fresh machine has session 0
// ("Services", disconnected) and the user's session ("Console", active).
struct SessionRecord {
    DWORD id = 0;
    std::u16string name;
    int state = 0;  // a WTS_CONNECTSTATE_CLASS value
};
std::vector<SessionRecord> sessionRecords();
void saveSessionRecords(const std::vector<SessionRecord>& sessions);

}  // namespace wsi
