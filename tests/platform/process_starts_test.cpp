// Programs started and never waited for: once they end, nothing of them stays with the
// program that started them (no descriptor, no host process left to collect).
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shellapi.h"
#include "tlhelp32.h"
#include "windows.h"
#include "wsi/testkit.h"
#include "wsi/testkit_programs.h"

namespace {

namespace fs = std::filesystem;

size_t openDescriptors() {
    size_t count = 0;
    for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it) ++count;
    return count;
}

// The host's state letter of a process and its parent (0 once it is gone).
std::pair<char, pid_t> stateOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text)) return {0, 0};
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    return {state, parent};
}

// This process's children that ended and were never collected.
size_t unreapedChildren() {
    size_t count = 0;
    for (auto it = fs::directory_iterator("/proc"); it != fs::directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto [state, parent] = stateOf(static_cast<pid_t>(std::stoi(name)));
        if (parent == ::getpid() && state == 'Z') ++count;
    }
    return count;
}

pid_t newestChild(const std::vector<pid_t>& known) {
    for (auto it = fs::directory_iterator("/proc"); it != fs::directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stoi(name));
        if (stateOf(pid).second == ::getpid() && std::find(known.begin(), known.end(), pid) == known.end()) return pid;
    }
    return 0;
}

std::string hostText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The ids a process snapshot lists.
std::vector<DWORD> snapshotIds() {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        ids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return ids;
}

// Starts a program and closes its handles at once; its id.
DWORD startAndLetGo(const char16_t* commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::u16string line = commandLine;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return 0;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return info.dwProcessId;
}

TEST(ProcessStarts, StartsNeverWaitedForLeaveNothingWithTheStarter) {
    auto machine = wsi::testkit::MachineBuilder().folder(u"C:\\Data").build();
    ASSERT_TRUE(fs::copy_file("/bin/true", machine->hostPath(u"C:\\Data\\quick.exe")));
    ASSERT_TRUE(fs::copy_file("/bin/sleep", machine->hostPath(u"C:\\Data\\sleeper.exe")));
    const size_t descriptors = openDescriptors();
    std::vector<pid_t> started;
    for (int i = 0; i < 60; ++i) {
        DWORD pid = 0;
        if (i % 2 == 0) {
            pid = startAndLetGo(u"C:\\Data\\quick.exe");
        } else {
            ASSERT_GT(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", u"C:\\Data\\quick.exe", nullptr, nullptr, SW_SHOW)), 32);
            pid = static_cast<DWORD>(newestChild(started));
        }
        ASSERT_NE(pid, 0u);
        started.push_back(static_cast<pid_t>(pid));
        // Ended: waiting only to be collected.
        while (stateOf(static_cast<pid_t>(pid)).first != 'Z' && stateOf(static_cast<pid_t>(pid)).first != 0) ::usleep(1000);
    }
    // One more start, still running: the ended ones are all gone from the starter.
    const DWORD sleeper = startAndLetGo(u"C:\\Data\\sleeper.exe 30");
    ASSERT_NE(sleeper, 0u);
    EXPECT_EQ(unreapedChildren(), 0u);
    EXPECT_LE(openDescriptors(), descriptors + 1);
    // The machine's index of records not seen ended holds the running one alone.
    EXPECT_EQ(hostText(machine->root() / "proc" / "live"), std::to_string(sleeper) + "\n");
    // A handle opened later still reads the end of an ended one from its record.
    HANDLE old = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(started.front()));
    if (old != nullptr) {
        EXPECT_EQ(WaitForSingleObject(old, 0), WAIT_OBJECT_0);
        CloseHandle(old);
    }
    ::kill(static_cast<pid_t>(sleeper), SIGKILL);
}

// The index of running processes holds what runs and goes once nothing does, so that a call
// reading it costs the same whatever ran before; a machine whose index is a folder, one file
// per id, keeps its running processes, and the folder is replaced at the next change.
TEST(ProcessStarts, TheIndexOfRunningProcessesHoldsWhatRunsOnly) {
    for (const bool folderIndex : {false, true}) {
        SCOPED_TRACE(folderIndex ? "index kept as a folder" : "index kept as a file");
        auto machine = wsi::testkit::MachineBuilder().folder(u"C:\\Data").build();
        ASSERT_TRUE(fs::copy_file("/bin/true", machine->hostPath(u"C:\\Data\\quick.exe")));
        const fs::path index = machine->root() / "proc" / "live";
        EXPECT_FALSE(fs::exists(index));
        const DWORD shell = wsi::testkit::declareProcess(u"C:\\Windows\\explorer.exe", 1, u"User");
        ASSERT_NE(shell, 0u);
        if (folderIndex) {
            fs::remove(index);
            fs::create_directory(index);
            std::ofstream(index / std::to_string(shell));
            std::ofstream(index / (std::to_string(shell) + ".tmp.1.1"));
        }
        EXPECT_EQ(snapshotIds(), std::vector<DWORD>{shell});
        for (int i = 0; i < 3; ++i) EXPECT_EQ(wsi::testkit::runAndWait(u"C:\\Data\\quick.exe"), 0u);
        EXPECT_TRUE(fs::is_regular_file(index));
        EXPECT_EQ(hostText(index), std::to_string(shell) + "\n");
        EXPECT_EQ(snapshotIds(), std::vector<DWORD>{shell});

        HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, shell);
        ASSERT_NE(process, nullptr);
        ASSERT_TRUE(TerminateProcess(process, 7));
        EXPECT_FALSE(fs::exists(index));
        EXPECT_TRUE(snapshotIds().empty());
        // The ended process's handle still reads its end.
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(process, &code));
        EXPECT_EQ(code, 7u);
        CloseHandle(process);
    }
}

}  // namespace
