// Starting, finding, waiting for and ending programs, also in other users' sessions. Every
// function keeps no state and answers 0 or the Windows error code (fixed codes: 2 nothing
// found, 258 time-out).
#pragma once

#include <windows.h>

#include <string>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// Wait modes of the start functions.
constexpr int kWaitForExit = 0;
constexpr int kWaitForInputIdle = 1;

// 0 when the program was started (whatever the wait gave), else the start's error.
DWORD runProcessAndWait(LPCWSTR commandLine, LPCWSTR workingDirectory, WORD showCommand, int waitMode,
                        DWORD timeout, DWORD* exitCode);
// Starts the program in the session with the token of its winlogon.exe (or explorer.exe,
// or eshell.exe); 2 when no such process runs there.
DWORD runProcessAsSessionUser(LPCWSTR commandLine, DWORD sessionId, bool useWinlogon, LPCWSTR workingDirectory,
                              WORD showCommand, int waitMode, DWORD timeout, DWORD* exitCode);
// Once in every active session; the first failure ends the round.
DWORD runInActiveSessions(bool useWinlogon, LPCWSTR commandLine, LPCWSTR workingDirectory, WORD showCommand,
                          int waitMode, DWORD timeout, DWORD* exitCode);
// The wait's own result; 0xFFFFFFFF for another wait mode.
DWORD waitForProcess(int waitMode, HANDLE process, DWORD timeout, DWORD* exitCode);
// Runs netsh.exe hidden with the parameters and waits for it up to the time-out.
DWORD shellExecuteAndWait(LPCWSTR netshParameters, DWORD timeout);

// The Windows path of a running process's executable; empty when it cannot be read.
std::u16string processImagePath(DWORD processId);

// 1 when a process with this file name (ignoring case) runs, else 0. With a folder, only a
// process whose executable lies below it counts (an empty folder: none does), so a program of
// the same name elsewhere is never taken for the suite's.
int findProcessByName(LPCWSTR fileName, DWORD* processId, LPCWSTR belowFolder = nullptr);
int findProcessInSession(DWORD sessionId, LPCWSTR fileName, DWORD* processId);
// "the running program <image> (process <id>)", the uninstall log's item for a program that
// still runs.
Morv::Q7String runningProgramItem(const std::u16string& image, DWORD processId);
// How far terminateProcessByName goes in ending the processes of one name: the first
// kTerminateByNameSureRounds it ends however long their endings take (so a slow machine still
// ends the copies of an ordinary run), more only while less than kTerminateByNameGiveUpAfterMs
// has passed since the call, or, in a stop phase, since the phase's first chase (so a program
// started again as fast as it is ended, by a user or by another program, is not chased without
// end, and a name chased by several packages is not given a minute each).
constexpr int kTerminateByNameSureRounds = 10;
constexpr DWORD kTerminateByNameGiveUpAfterMs = 60000;
// Ends every process of that name (below the folder, when one is given), within the bound
// above: 0 ended, 2 none running, 258 time-out, else the error. One that still runs when the
// bound is reached goes to the uninstall log: as remaining, making the removal incomplete,
// when the run sets out to remove it (remains); as a note otherwise.
DWORD terminateProcessByName(LPCWSTR fileName, DWORD timeout, LPCWSTR belowFolder = nullptr, bool remains = true);

// The stop phase of one run, while it lives: its chases share one bound (above), counted from
// its first chase that ended a program. A phase opened inside another is part of it.
class StopPhase {
public:
    StopPhase();
    ~StopPhase();
    StopPhase(const StopPhase&) = delete;
    StopPhase& operator=(const StopPhase&) = delete;
};

// Switches the taskbar's automatic hiding off and keeps it on top.
UINT_PTR restoreTaskbar();

}  // namespace Morv
