// Paths and files on a fresh machine, with the Windows rules the system depends on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "io.h"
#include "share.h"
#include "windows.h"
#include "winioctl.h"
#include "wsi/file_refusals.h"
#include "wsi/modules.h"
#include "wsi/openfiles.h"
#include "wsi/path.h"
#include "wsi/process_table.h"
#include "wsi/testkit.h"
#include "wsi/testkit_fork.h"
#include "wsi/testkit_programs.h"
#include "child_process.h"

using wsi::testkit::MachineBuilder;

namespace {

// Returns the names in the order the search gives them. A search that cannot start yields an empty
// vector, so "nothing matched" and "no such folder" look the same here; tests that need the error
// call FindFirstFileW themselves.
std::vector<std::u16string> listing(const std::u16string& pattern) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already filled data with the first entry, so the body must run once
    // before FindNextFileW overwrites it.
    do names.emplace_back(data.cFileName);
    while (FindNextFileW(find, &data));
    // Confirms that the loop ended because the entries ran out and not through another failure. It
    // is read before FindClose, since a later call may change the last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    FindClose(find);
    return names;
}

// googletest builds a new fixture object for every test, so each test gets its own machine and may
// delete or rename these entries without touching the next test.
class Files : public ::testing::Test {
protected:
    // The third argument of file() makes locked.db read-only, as FindDataDescribesEntries reads
    // back. The four files in Logs mix lower case, upper case and a name with no extension for the
    // wildcard tests. Several tests count on "*" giving six names there (".", ".." and these
    // four), so another file in Logs changes their expected results.
    std::unique_ptr<wsi::testkit::TestMachine> machine = MachineBuilder()
                                                             .file(u"C:\\Logs\\a.txt", "a")
                                                             .file(u"C:\\Logs\\b.TXT", "b")
                                                             .file(u"C:\\Logs\\c.log", "c")
                                                             .file(u"C:\\Logs\\README", "r")
                                                             .file(u"C:\\Data\\locked.db", "x", true)
                                                             .folder(u"C:\\Program Files\\MALVO\\Update")
                                                             .build();
    // The machine's folder on the host. Drives lie under it as "/fs/C" or "/fs/D" and shares as
    // "/fs/UNC/server/share", so tests build the expected host paths by appending to it.
    std::string root() const { return machine->root().string(); }
};

}  // namespace

// Names that exist take the case stored on the disk, and names that do not exist keep the case
// they were given. So "c:/logs/A.TXT" ends in "Logs/a.txt", while "D:\new\File.TXT" stays
// "new/File.TXT".
TEST_F(Files, WindowsPathsMapIntoTheMachine) {
    struct Case {
        const char16_t* windows;
        // The expected host path without the machine's root, which is put before it when the rows
        // are compared.
        std::string host;
    } cases[] = {
        {u"C:\\Logs\\a.txt", "/fs/C/Logs/a.txt"},
        {u"c:/logs/A.TXT", "/fs/C/Logs/a.txt"},
        {u"C:\\Windows\\..", "/fs/C"},
        {u"C:\\Windows\\..\\..\\..\\Logs", "/fs/C/Logs"},
        {u"C:\\program files\\malvo\\InstallUpdate\\..\\update\\.\\x.db", "/fs/C/Program Files/MALVO/Update/x.db"},
        {u"D:\\new\\File.TXT", "/fs/D/new/File.TXT"},
        {u"\\\\server\\share\\..\\..\\x", "/fs/UNC/server/share/x"},
        {u"\\\\?\\C:\\Logs\\A.txt", "/fs/C/Logs/a.txt"},
        {u"\\\\?\\UNC\\server\\share\\y", "/fs/UNC/server/share/y"},
    };
    // The fixture names only paths on C:, so the folder that stands for D: is made by hand before
    // its row is mapped.
    std::filesystem::create_directories(root() + "/fs/D");
    // Steps with ".." are resolved on the text and stop at the root. "C:\Windows\..\..\..\Logs"
    // climbs more often than it has folders and still gives C:\Logs, a folder that does not exist
    // (InstallUpdate) can be stepped out of, and on a share the root is "\\server\share", so
    // "..\..\x" stays inside it.
    for (const auto& c : cases) EXPECT_EQ(wsi::hostPath(c.windows), root() + c.host) << wsi::toUtf8(c.windows);
    // A host path is rooted on drive C:, also one that names the machine's own files.
    EXPECT_EQ(wsi::hostPath(u"/tmp/some\\file"), root() + "/fs/C/tmp/some/file");
    // With a root of "/tmp/m" the result is "/tmp/m/fs/C/tmp/m/registry/x": the root appears a
    // second time below drive C:, so knowing the host path of the machine does not let a program
    // name the files kept beside "fs".
    EXPECT_EQ(wsi::hostPath(wsi::toUtf16(root() + "/registry\\x")), root() + "/fs/C" + root() + "/registry/x");
    // The way back from host to Windows. A drive's folder alone gets its backslash, "C:\" and not
    // "C:", and a host path outside the drives comes back unchanged.
    EXPECT_EQ(wsi::windowsPath(root() + "/fs/C/Logs/a.txt"), u"C:\\Logs\\a.txt");
    EXPECT_EQ(wsi::windowsPath(root() + "/fs/C"), u"C:\\");
    EXPECT_EQ(wsi::windowsPath("/usr/lib"), u"/usr/lib");
}

TEST_F(Files, CurrentFolderIsMirroredForRelativePaths) {
    // The folder is normalised before it is kept: "C:\Windows\.." reads back as "C:\", which is
    // three characters.
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Windows\\.."));
    WCHAR buffer[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 3u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\");
    // The return value has two meanings. When the text fits it is the length without the
    // terminating null (3), and when the buffer is too small it is the size needed with the null
    // (4).
    EXPECT_EQ(GetCurrentDirectoryW(2, buffer), 4u);
    // A relative path of a library that opens files itself lands in the same folder.
    std::ofstream("./sqlite_last_error.txt") << "e";
    EXPECT_TRUE(machine->exists(u"C:\\sqlite_last_error.txt"));
    EXPECT_EQ(GetFileAttributesW(u"logs\\README"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    // A file exists under this name but it is no folder, which gives ERROR_DIRECTORY and not a
    // "not found" error.
    EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\Logs\\a.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

// A process started in a host folder outside the machine: whatever path it names lands in
// the machine or is refused, and nothing reaches the host folders.
TEST_F(Files, PathsFromAProcessStartedOutsideTheMachineStayInside) {
    // An unset TMPDIR and an empty one both fall back to /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/wsi-outside-XXXXXX";
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string,
    // and afterwards it holds the real name of the folder.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // The path is compared as text later, so a doubled slash must go first: a TMPDIR of "/tmp/"
    // would otherwise leave "/tmp//wsi-outside-...".
    const std::filesystem::path outside = std::filesystem::path(pattern).lexically_normal();
    const std::u16string host = wsi::toUtf16(outside.string());
    // The Windows name that the host folder's path is expected to have inside the machine.
    // "/tmp/wsi-outside-ab" becomes "C:\tmp\wsi-outside-ab", which is a folder of drive C: and not
    // the host folder itself.
    std::u16string rootedHost = u"C:" + host;
    std::replace(rootedHost.begin(), rootedHost.end(), u'/', u'\\');
    // The current folder belongs to the whole process, so it is kept here and put back at the end,
    // before the outside folder is removed.
    char saved[4096];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(::chdir(outside.c_str()), 0);
    wsi::reloadMachine();  // forgets the current folder, as a fresh process
    WCHAR buffer[MAX_PATH];
    // A host folder outside the machine has no Windows name, so the program sees itself in the
    // root of C:.
    EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 3u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\");

    // Taken as a host path, this would climb from the machine's root to the outside folder next to
    // it. Taken as a path on C:, the ".." cancels the root's last name, which gives rootedHost
    // only because the machine's root and the outside folder have the same parent folder.
    const std::u16string escape = wsi::toUtf16(root()) + u"/../" + wsi::toUtf16(outside.filename().string());
    struct Case {
        std::u16string path;
        std::u16string lands;  // the Windows path it names; empty when refused
    } cases[] = {
        {u"\\Logs\\rooted.txt", u"C:\\Logs\\rooted.txt"},
        {u"relative.txt", u"C:\\relative.txt"},
        {u"..\\..\\climbed.txt", u"C:\\climbed.txt"},
        {u"C:drive.txt", u"C:\\drive.txt"},
        {u"/Logs/slash.txt", u"C:\\Logs\\slash.txt"},
        {u"/", u"C:\\"},
        {host + u"/slash.txt", rootedHost + u"\\slash.txt"},
        {escape + u"/climbs.txt", rootedHost + u"\\climbs.txt"},
        {u"\\\\?\\" + host + u"/long.txt", rootedHost + u"\\long.txt"},
        {u"\\\\?\\" + escape + u"/long.txt", rootedHost + u"\\long.txt"},
        {u"\\\\.\\/etc/passwd", u"C:\\etc\\passwd"},
    };
    for (const auto& c : cases) {
        // Mapped before the open, so the expected place does not depend on anything the open
        // creates.
        const std::string mapped = wsi::hostPath(c.path);
        SetLastError(0);
        HANDLE h = CreateFileW(c.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        const DWORD error = GetLastError();
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        if (c.lands.empty()) {
            EXPECT_EQ(mapped, "") << wsi::toUtf8(c.path);
            EXPECT_EQ(h, INVALID_HANDLE_VALUE) << wsi::toUtf8(c.path);
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << wsi::toUtf8(c.path);
            EXPECT_EQ(GetFileAttributesW(c.path.c_str()), INVALID_FILE_ATTRIBUTES) << wsi::toUtf8(c.path);
        } else {
            // Whether the open worked is not checked here, because some rows name a folder ("/")
            // or lie below folders the fixture did not make. What counts is where the name leads;
            // the files whose folders exist are looked for after the loop.
            EXPECT_EQ(mapped, machine->hostPath(c.lands)) << wsi::toUtf8(c.path);
            // The slash at the end of the prefix keeps a sibling such as "/fs/C2" from passing as
            // drive C:. The bare drive folder has no such slash and is therefore compared by
            // itself, for the "/" row.
            EXPECT_EQ(mapped.rfind(root() + "/fs/C/", 0) == 0 || mapped == root() + "/fs/C", true) << mapped;
            // On success the result is the length without the null: "relative.txt" becomes
            // "C:\relative.txt", 15 characters.
            EXPECT_EQ(GetFullPathNameW(c.path.c_str(), MAX_PATH, buffer, nullptr), c.lands.size()) << wsi::toUtf8(c.path);
            EXPECT_EQ(std::u16string(buffer), c.lands);
        }
    }
    EXPECT_TRUE(machine->exists(u"C:\\Logs\\rooted.txt"));
    EXPECT_TRUE(machine->exists(u"C:\\relative.txt"));
    EXPECT_TRUE(machine->exists(u"C:\\Logs\\slash.txt"));
    // The check that no row wrote to the host folder. It must come before remove_all, which would
    // take any stray file with it.
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    ASSERT_EQ(::chdir(saved), 0);
    std::filesystem::remove_all(outside);
}

TEST_F(Files, DeleteFileRefusesWhatWindowsRefuses) {
    // This handle shares reading and writing but not deletion, so it keeps a.txt from being
    // deleted until it is closed.
    HANDLE open = CreateFileW(u"C:\\Logs\\a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    // This one shares deletion, so b.TXT can be deleted further down while the handle is still
    // open.
    HANDLE shared = CreateFileW(u"C:\\Logs\\b.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(shared, INVALID_HANDLE_VALUE);
    // Empty roots, which only the refusal keeps.
    std::filesystem::create_directories(root() + "/fs/D");
    std::filesystem::create_directories(machine->hostPath(u"\\\\server\\share"));
    // The host folder that holds the drives, written as a program might pass it. Its rows expect
    // ERROR_PATH_NOT_FOUND, because the text names folders below C: that do not exist.
    const std::u16string drives = wsi::toUtf16(root() + "/fs");
    // The "not found" rows differ in what is missing. When only the last name is missing the error
    // is ERROR_FILE_NOT_FOUND; when a folder before it is missing, or is really a file as in
    // "b.txt\inner.txt", it is ERROR_PATH_NOT_FOUND. The root rows spell a drive or share in
    // several ways, and each must be recognised as a root.
    struct Case {
        // DeleteFileW and RemoveDirectoryW have the same signature, so one table serves both.
        BOOL (*remove)(LPCWSTR);
        std::u16string path;
        DWORD error;
    } cases[] = {
        {DeleteFileW, u"C:\\Logs\\a.txt", ERROR_SHARING_VIOLATION},
        {DeleteFileW, u"C:\\Data\\locked.db", ERROR_ACCESS_DENIED},
        {DeleteFileW, u"C:\\Logs", ERROR_ACCESS_DENIED},
        {DeleteFileW, u"C:\\Logs\\missing.txt", ERROR_FILE_NOT_FOUND},
        {DeleteFileW, u"C:\\Missing\\missing.txt", ERROR_PATH_NOT_FOUND},
        {DeleteFileW, u"c:\\LOGS\\Missing.txt", ERROR_FILE_NOT_FOUND},
        {DeleteFileW, u"C:\\Logs\\b.txt\\inner.txt", ERROR_PATH_NOT_FOUND},
        {RemoveDirectoryW, u"c:\\logs\\B.TXT", ERROR_DIRECTORY},
        {RemoveDirectoryW, u"D:\\", ERROR_ACCESS_DENIED},
        {RemoveDirectoryW, u"d:", ERROR_ACCESS_DENIED},
        {RemoveDirectoryW, u"D:\\Missing\\..", ERROR_ACCESS_DENIED},
        {RemoveDirectoryW, u"\\\\?\\D:\\", ERROR_ACCESS_DENIED},
        {RemoveDirectoryW, u"\\\\server\\share\\", ERROR_ACCESS_DENIED},
        {RemoveDirectoryW, u"\\\\?\\UNC\\server\\share", ERROR_ACCESS_DENIED},
        // The machine's own folders are no paths of the program: these name folders of C:.
        {RemoveDirectoryW, drives + u"/D", ERROR_PATH_NOT_FOUND},
        {RemoveDirectoryW, drives, ERROR_PATH_NOT_FOUND},
        {RemoveDirectoryW, u"C:\\Missing", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Cleared so that an error left by the previous row cannot pass for the one this row
        // expects.
        SetLastError(0);
        EXPECT_FALSE(c.remove(c.path.c_str())) << wsi::toUtf8(c.path);
        EXPECT_EQ(GetLastError(), c.error) << wsi::toUtf8(c.path);
    }
    EXPECT_TRUE(machine->exists(u"D:\\"));
    EXPECT_TRUE(machine->exists(u"\\\\server\\share"));
    EXPECT_TRUE(DeleteFileW(u"C:\\Logs\\B.TXT"));  // opened with delete sharing
    CloseHandle(shared);
    // The last handle without delete sharing goes here, and that alone turns the earlier refusal
    // for a.txt into a success.
    CloseHandle(open);
    EXPECT_TRUE(DeleteFileW(u"C:\\Logs\\a.txt"));
    EXPECT_FALSE(machine->exists(u"C:\\Logs\\a.txt"));
}

TEST_F(Files, OpensThatConflictWithSharingAreRefused) {
    // A share mode of 0 admits no second open of any kind. The next open offers full sharing
    // itself and is still refused, since both sides have to agree.
    HANDLE exclusive = CreateFileW(u"C:\\Logs\\c.log", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileW(u"C:\\Logs\\c.log", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // A refused CREATE_ALWAYS leaves the file as it was.
    EXPECT_EQ(CreateFileW(u"C:\\Logs\\c.log", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    CloseHandle(exclusive);
    // CREATE_ALWAYS empties the file, so the sharing check has to come before the truncation; in
    // the other order the refused open would already have lost the "c".
    EXPECT_EQ(machine->readFile(u"C:\\Logs\\c.log"), "c");
}

// The guard around a sharing check and the step after it keeps out every other thread and
// process, also a child forked while the guard is held (which starts with its parent's opens).
TEST_F(Files, TheSharingGuardKeepsOtherThreadsAndForkedChildrenOut) {
    // entered goes up once and stays up, and tells the main thread that the guard is already
    // taken. inside is up only while the holder has the guard, so the main thread must find it
    // down once it gets in.
    std::atomic<bool> entered{false};
    std::atomic<bool> inside{false};
    std::thread holder([&] {
        wsi::ShareGuard guard;
        inside = true;
        entered = true;
        // Keeps the guard long enough for the main thread to try for it while it is held. inside
        // goes down before the lambda ends, and so before the guard's destructor lets go.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        inside = false;
    });
    while (!entered) std::this_thread::yield();
    {
        wsi::ShareGuard guard;
        EXPECT_FALSE(inside);
    }
    holder.join();

    // The parent writes a byte before it lets go: a child that got in before finds no byte.
    int released[2];
    ASSERT_EQ(::pipe(released), 0);
    pid_t child = -1;
    {
        wsi::ShareGuard guard;
        // Forked while the parent holds the guard. The child inherits a copy of that state, and
        // must neither take the guard for its own nor wait on it for ever.
        child = ::fork();
        if (child == 0) {
            // Must wait until the parent's guard goes. The read that follows is made non-blocking
            // so that a child that got in too early finds an empty pipe and exits with 1; a
            // blocking read would wait for the byte and hide the early entry.
            wsi::ShareGuard mine;
            ::fcntl(released[0], F_SETFL, O_NONBLOCK);
            char byte = 0;
            ::_exit(::read(released[0], &byte, 1) == 1 ? 0 : 1);
        }
        // Gives the child time to reach its own guard. The byte is written while the parent's
        // guard is still held, so a child that enters in the right order finds it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(released[1], "x", 1), 1);
    }
    // Checked only outside the block, so the parent's guard is already released when the test
    // stops on a failed fork.
    ASSERT_GT(child, 0);
    // A child that never gets in is a fault too; it is not waited for without end.
    int status = 0;
    pid_t done = 0;
    // Up to 1000 polls of 10 ms, so about ten seconds before the child counts as stuck. done stays
    // 0 in that case.
    for (int i = 0; i < 1000 && (done = ::waitpid(child, &status, WNOHANG)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A stuck child is killed and reaped so that it does not outlive the test. done is left at 0,
    // which makes the comparison with child below report the fault.
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ::close(released[0]);
    ::close(released[1]);
    EXPECT_EQ(done, child) << "the child never got in";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child got in while the parent held the guard";
}

TEST_F(Files, CreateFileDispositions) {
    // CREATE_ALWAYS over an existing file succeeds and still leaves ERROR_ALREADY_EXISTS, so the
    // last error alone does not tell success from failure; the handle does.
    HANDLE h = CreateFileW(u"C:\\Logs\\c.log", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "dump", 4, &written, nullptr));
    CloseHandle(h);
    EXPECT_EQ(machine->readFile(u"C:\\Logs\\c.log"), "dump");
    EXPECT_EQ(CreateFileW(u"C:\\Logs\\c.log", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // The file is read-only, so an open for writing is refused with ERROR_ACCESS_DENIED, although
    // no other handle is in the way.
    EXPECT_EQ(CreateFileW(u"C:\\Data\\locked.db", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // CREATE_ALWAYS makes the file but not the folders that lead to it.
    EXPECT_EQ(CreateFileW(u"C:\\Nowhere\\x.dmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, TheRunningImageCannotBeDeleted) {
    // A copy of a real program, running from inside the machine.
    const std::string image = machine->hostPath(u"C:\\Program Files\\MALVO\\Update\\runner.exe");
    // Host programs outside the machine are out of the programs' reach: copied on the host.
    ASSERT_TRUE(std::filesystem::copy_file("/bin/sleep", image));
    pid_t pid = 0;
    // The copied program sleeps for 30 seconds, longer than the checks need, and is killed as soon
    // as they are done.
    char* argv[] = {const_cast<char*>(image.c_str()), const_cast<char*>("30"), nullptr};
    ASSERT_EQ(posix_spawn(&pid, image.c_str(), nullptr, nullptr, argv, nullptr), 0);
    // The new process may not yet show its image when posix_spawn returns, so this polls up to 200
    // times 5 ms, about one second. Without the wait the delete could come before the image counts
    // as running.
    for (int i = 0; i < 200 && !wsi::isRunningImage(image); ++i) usleep(5000);
    EXPECT_FALSE(DeleteFileW(u"C:\\Program Files\\MALVO\\Update\\runner.exe"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The same running image gives two different errors: deleting it is ERROR_ACCESS_DENIED,
    // opening it for writing is ERROR_SHARING_VIOLATION.
    EXPECT_EQ(CreateFileW(u"C:\\Program Files\\MALVO\\Update\\runner.exe", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    kill(pid, SIGKILL);
    // kill only sends the signal. Waiting for the process makes sure it has ended before the
    // delete that is expected to succeed.
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(DeleteFileW(u"C:\\Program Files\\MALVO\\Update\\runner.exe"));
}

TEST_F(Files, ListingsFollowWindowsWildcardsAndOrder) {
    // The pattern ignores case while the result keeps the stored one, so "*.txt" also gives b.TXT.
    EXPECT_EQ(listing(u"C:\\Logs\\*.txt"), (std::vector<std::u16string>{u"a.txt", u"b.TXT"}));
    // The order ignores case as well: README comes after c.log, where a comparison by character
    // code would put the capital R first.
    EXPECT_EQ(listing(u"C:\\Logs\\*"), (std::vector<std::u16string>{u".", u"..", u"a.txt", u"b.TXT", u"c.log", u"README"}));
    // "*.*" matches every name, also README, which has no dot: six entries, the same as "*".
    EXPECT_EQ(listing(u"C:\\Logs\\*.*").size(), 6u);
    // A pattern that ends in a dot asks for names without an extension, which takes in "." and
    // "..". In the same way "readme.*" below finds README, as the dot and the extension may be
    // absent.
    EXPECT_EQ(listing(u"C:\\Logs\\*."), (std::vector<std::u16string>{u".", u"..", u"README"}));
    EXPECT_EQ(listing(u"C:\\Logs\\?.LOG"), (std::vector<std::u16string>{u"c.log"}));
    EXPECT_EQ(listing(u"C:\\Logs\\readme.*"), (std::vector<std::u16string>{u"README"}));
    EXPECT_EQ(listing(u"C:\\Logs\\A.TXT"), (std::vector<std::u16string>{u"a.txt"}));
    WIN32_FIND_DATAW data;
    // Called directly because listing() drops the error. A folder with no match gives
    // ERROR_FILE_NOT_FOUND, and a missing folder gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(FindFirstFileW(u"C:\\Logs\\*.dat", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(u"C:\\Nowhere\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A drive's root has no "." and "..".
    EXPECT_EQ(listing(u"C:\\*").front(), u"Data");
}

TEST_F(Files, FindDataDescribesEntries) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(u"C:\\Data\\*.db", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    // The file holds the single byte "x" that the fixture wrote.
    EXPECT_EQ(data.nFileSizeLow, 1u);
    FindClose(find);
    find = FindFirstFileW(u"C:\\Program Files\\*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // FindFirstFileW gave ".", so the first step gives ".." and the second gives MALVO, the one
    // real entry of this folder.
    EXPECT_TRUE(FindNextFileW(find, &data));
    EXPECT_TRUE(FindNextFileW(find, &data));
    EXPECT_EQ(std::u16string(data.cFileName), u"MALVO");
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    FindClose(find);
}

TEST_F(Files, CopyMoveAndFolders) {
    // TRUE asks the copy to fail when the target exists. The copy reports ERROR_FILE_EXISTS for
    // that, while the move further down reports ERROR_ALREADY_EXISTS for the same situation.
    EXPECT_FALSE(CopyFileW(u"C:\\Logs\\a.txt", u"C:\\Logs\\c.log", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_TRUE(CopyFileW(u"C:\\Logs\\a.txt", u"C:\\Logs\\c.log", FALSE));
    EXPECT_EQ(machine->readFile(u"C:\\Logs\\c.log"), "a");
    EXPECT_FALSE(MoveFileExW(u"C:\\Logs\\a.txt", u"C:\\Logs\\c.log", MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // With MOVEFILE_REPLACE_EXISTING the move takes the target's place. The source is given as
    // b.txt and found as b.TXT, so the stored name must be gone afterwards.
    EXPECT_TRUE(MoveFileExW(u"C:\\Logs\\b.txt", u"C:\\Logs\\c.log", MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(machine->readFile(u"C:\\Logs\\c.log"), "b");
    EXPECT_FALSE(machine->exists(u"C:\\Logs\\b.TXT"));
    EXPECT_FALSE(CreateDirectoryW(u"C:\\Logs", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Only the last folder of a path is made; the missing C:\A is not made along the way.
    EXPECT_FALSE(CreateDirectoryW(u"C:\\A\\B", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // Logs still holds a.txt, c.log and README here. Update below is empty and can go.
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Logs"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\Program Files\\MALVO\\Update"));
    EXPECT_FALSE(SetFileAttributesW(u"C:\\Nowhere", FILE_ATTRIBUTE_NORMAL));
    // locked.db could not be deleted while it was read-only, as
    // DeleteFileRefusesWhatWindowsRefuses shows. Setting the normal attributes clears that, and
    // the delete after it succeeds.
    EXPECT_TRUE(SetFileAttributesW(u"C:\\Data\\locked.db", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(u"C:\\Data\\locked.db"));
}

TEST_F(Files, TextModeStreamsWriteCrLfAndReadLf) {
    // A mode without "b" opens a text stream: each "\n" written becomes "\r\n" on the disk, and
    // reading turns it back.
    FILE* log = _wfopen(u"C:\\Logs\\day.txt", u"a");
    ASSERT_NE(log, nullptr);
    std::fprintf(log, "[10:00] first\n[10:01] second\n");
    // Pushes the lines out of the stream's buffer while the stream itself stays open, so the
    // delete below meets an open file.
    std::fflush(log);
    // The open log cannot be deleted: the run time does not share deletion.
    EXPECT_FALSE(DeleteFileW(u"C:\\Logs\\day.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    std::fclose(log);
    EXPECT_EQ(machine->readFile(u"C:\\Logs\\day.txt"), "[10:00] first\r\n[10:01] second\r\n");
    FILE* in = _wfopen(u"C:\\Logs\\day.txt", u"r");
    ASSERT_NE(in, nullptr);
    char line[64];
    ASSERT_NE(std::fgets(line, sizeof line, in), nullptr);
    EXPECT_STREQ(line, "[10:00] first\n");
    std::fclose(in);
    FILE* binary = _wfopen(u"C:\\Logs\\bin.dat", u"wb");
    // Three bytes go through a binary stream and come out as the same three bytes, with no "\r"
    // added.
    std::fwrite("a\nb", 1, 3, binary);
    std::fclose(binary);
    EXPECT_EQ(machine->readFile(u"C:\\Logs\\bin.dat"), "a\nb");
    EXPECT_TRUE(DeleteFileW(u"C:\\Logs\\day.txt"));
    EXPECT_EQ(_wfopen(u"C:\\Nowhere\\x.txt", u"w"), nullptr);
    // Only CR LF pairs become LF; a lone CR stays, also across a long file.
    std::string raw(70000, 'x');
    // In this tail the first CR is followed by another CR and stays, the second one forms a pair
    // with the LF and becomes a plain LF, and the CR before "c" stays. Seven bytes shrink to six.
    // The 70000 characters before it put the tail far into the file, beyond the first of the
    // 1000-byte reads.
    raw += "a\r\r\nb\rc";
    machine->writeFile(u"C:\\Logs\\raw.txt", raw);
    FILE* text = _wfopen(u"C:\\Logs\\raw.txt", u"rt");
    ASSERT_NE(text, nullptr);
    std::string read;
    char chunk[1000];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, text)) > 0) read.append(chunk, n);
    std::fclose(text);
    EXPECT_EQ(read, std::string(70000, 'x') + "a\r\nb\rc");
}

TEST_F(Files, DescriptorsShareAndKeepSixtyFourBitPositions) {
    int fd = -1;
    // _SH_DENYNO shares reading and writing, so the second descriptor below can open the same
    // file.
    ASSERT_EQ(_wsopen_s(&fd, u"C:\\Data\\list.bin", _O_CREAT | _O_TRUNC | _O_RDWR | _O_BINARY, _SH_DENYNO,
                        _S_IREAD | _S_IWRITE),
              0);
    int second = -1;
    ASSERT_EQ(_wsopen_s(&second, u"C:\\Data\\list.bin", _O_RDWR | _O_BINARY, _SH_DENYNO, 0), 0);
    EXPECT_EQ(_write(fd, "abcdef", 6), 6);
    // The second descriptor sees the six bytes written through the first, but has a position of
    // its own, so this seek does not move the first one.
    EXPECT_EQ(_lseeki64(second, 0, SEEK_END), 6);
    // 5000000000 is beyond 4294967296, the range of 32 bits; cut to 32 bits it would come back as
    // 705032704. Seeking past the end is allowed and by itself does not make the file longer.
    EXPECT_EQ(_lseeki64(fd, 5000000000LL, SEEK_SET), 5000000000LL);
    EXPECT_EQ(_telli64(fd), 5000000000LL);
    // Cuts the file to three bytes although this descriptor's position lies far behind the new
    // end, which leaves "abc".
    EXPECT_EQ(_chsize_s(fd, 3), 0);
    // _SH_DENYNO does not extend to deletion: the file can go only after both descriptors are
    // closed.
    EXPECT_FALSE(DeleteFileW(u"C:\\Data\\list.bin"));
    EXPECT_EQ(_close(second), 0);
    EXPECT_EQ(_close(fd), 0);
    EXPECT_EQ(machine->readFile(u"C:\\Data\\list.bin"), "abc");
    EXPECT_TRUE(DeleteFileW(u"C:\\Data\\list.bin"));
    EXPECT_EQ(_wopen(u"C:\\Data\\missing.bin", _O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
    // Created without the write permission: read-only.
    ASSERT_EQ(_wsopen_s(&fd, u"C:\\Data\\ro.bin", _O_CREAT | _O_WRONLY, _SH_DENYNO, _S_IREAD), 0);
    _close(fd);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\ro.bin") & FILE_ATTRIBUTE_READONLY, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

TEST_F(Files, StatSeesFilesAndFolders) {
    struct _stat st;
    EXPECT_EQ(_wstat(u"C:\\Logs", &st), 0);
    EXPECT_EQ(st.st_mode & _S_IFDIR, _S_IFDIR);
    // A trailing separator is accepted after a folder. After a file it makes the call fail, as the
    // a.txt row below shows.
    EXPECT_EQ(_wstat(u"C:\\Logs\\", &st), 0);
    EXPECT_EQ(_wstat(u"C:\\Logs\\a.txt", &st), 0);
    EXPECT_EQ(st.st_size, 1);
    EXPECT_EQ(_wstat(u"C:\\Logs\\a.txt\\", &st), -1);
    EXPECT_EQ(_wstat(u"C:\\Logs\\none", &st), -1);
}

// A name in another case is found as the folder stands at the time of the call, whoever changed
// it: here the host's own calls change it behind the file functions' back, as another process
// would, after the folder was looked at for the same names.
TEST_F(Files, NamesInAnotherCaseFollowChangesMadeBehindTheCalls) {
    namespace fs = std::filesystem;
    // Writes through the host's stream and not through CreateFileW, so the file functions are not
    // told of the change.
    const auto make = [](const fs::path& file) { std::ofstream(file) << "x"; };
    // Each case fills a folder, looks the names up once, changes the folder through host calls,
    // and then expects every lookup to match the new state. The cases differ in what a remembered
    // listing could miss: a new name, a lost one, a new case, an exchange, a new folder under the
    // old path, or many names at once.
    const struct Case {
        const char* what;
        std::vector<const char*> before;  // the folder's files when it is first looked at
        std::function<void(const fs::path& folder)> change;
        // A name looked up in another case, and the name it finds on the disk (null: none).
        std::vector<std::pair<const char16_t*, const char*>> expected;
    } cases[] = {
        {"made", {}, [&](const fs::path& f) { make(f / "Report.TXT"); }, {{u"REPORT.txt", "Report.TXT"}}},
        {"removed", {"Report.TXT"}, [](const fs::path& f) { fs::remove(f / "Report.TXT"); }, {{u"report.txt", nullptr}}},
        {"renamed",
         {"Old.txt"},
         [](const fs::path& f) { fs::rename(f / "Old.txt", f / "New.txt"); },
         {{u"OLD.TXT", nullptr}, {u"new.TXT", "New.txt"}}},
        {"made again in another case",
         {"Case.txt"},
         [&](const fs::path& f) {
             fs::remove(f / "Case.txt");
             make(f / "CASE.TXT");
         },
         {{u"case.txt", "CASE.TXT"}}},
        {"two names swapped, both still there",
         {"One.txt"},
         [&](const fs::path& f) {
             fs::create_directory(f / "Two");
             // RENAME_EXCHANGE swaps the two entries in a single step. Both names stay, but
             // One.txt is now the folder and Two the file, so comparing the names alone would show
             // no change.
             ASSERT_EQ(::renameat2(AT_FDCWD, (f / "One.txt").c_str(), AT_FDCWD, (f / "Two").c_str(), RENAME_EXCHANGE), 0);
         },
         {{u"ONE.TXT", "One.txt"}, {u"two", "Two"}}},
        {"the folder removed and made again",
         {"x.txt"},
         [&](const fs::path& f) {
             // The path stays the same while the folder behind it is a new one, so anything
             // remembered under the path must not be used for it.
             fs::remove_all(f);
             fs::create_directory(f);
             make(f / "Y.txt");
         },
         {{u"X.TXT", nullptr}, {u"y.TXT", "Y.txt"}}},
        {"many made at once",
         {},
         [&](const fs::path& f) {
             // Makes File0.dat to File299.dat; the first and the last must be found, and
             // file300.dat must not.
             for (int i = 0; i < 300; ++i) make(f / ("File" + std::to_string(i) + ".dat"));
         },
         {{u"FILE0.DAT", "File0.dat"}, {u"file299.DAT", "File299.dat"}, {u"file300.dat", nullptr}}},
    };
    // Gives every run a folder of its own. Seven cases run twice use C:\Cases\0 to C:\Cases\13, so
    // nothing remembered from one run can help or disturb another.
    int n = 0;
    // Each case once as names are looked up, once as files are made under them (a new name is
    // taken only where no entry has it in any case).
    for (const bool making : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (making ? ", then made" : ", then looked up"));
            const std::u16string folder = u"C:\\Cases\\" + wsi::toUtf16(std::to_string(n++));
            ASSERT_TRUE(wsi::makeFolders(folder));
            const fs::path host = wsi::hostPath(folder);
            for (const char* name : c.before) make(host / name);
            // Maps a name to its host path. The result shows the stored case when the name was
            // found, and the name as asked when it was not.
            const auto look = [&](const char16_t* name) { return wsi::hostPath(folder + u"\\" + name); };
            // Each name looked at first, so that whatever is kept of the folder is from before the change.
            for (const auto& [name, found] : c.expected) look(name);
            c.change(host);
            for (const auto& [name, found] : c.expected) {
                const std::u16string path = folder + u"\\" + name;
                if (making) {
                    // CREATE_NEW succeeds only where no entry has the name in any case, so it
                    // tests the lookup from the other side. The swap case has a folder among its
                    // names.
                    const HANDLE made = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
                    // The open must fail exactly when the case expects the name to be on the disk.
                    EXPECT_EQ(made == INVALID_HANDLE_VALUE, found != nullptr) << wsi::toUtf8(name);
                    if (made == INVALID_HANDLE_VALUE) {
                        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS)) << wsi::toUtf8(name);
                    } else {
                        CloseHandle(made);
                        // Removed at once, so that the next name of the same case meets the folder
                        // as the change left it.
                        EXPECT_TRUE(DeleteFileW(path.c_str())) << wsi::toUtf8(name);
                    }
                    continue;
                }
                // For a name that is not found the expected path ends in the name as it was asked
                // for, "report.txt" for instance, with no stored case to take over.
                EXPECT_EQ(look(name), (host / (found != nullptr ? found : wsi::toUtf8(name))).string()) << wsi::toUtf8(name);
                const DWORD attributes = GetFileAttributesW(path.c_str());
                EXPECT_EQ(attributes != INVALID_FILE_ATTRIBUTES, found != nullptr) << wsi::toUtf8(name);
            }
        }
    }
}

TEST(ModuleFileName, IsTheWindowsPathOfTheProgram) {
    // program() sets the path that GetModuleFileNameW reports for this process, and the folder
    // that holds the program is there as well.
    auto machine = MachineBuilder().program(u"C:\\Program Files\\MALVO\\InstallUpdate\\uninstall.exe").build();
    EXPECT_TRUE(machine->exists(u"C:\\Program Files\\MALVO\\InstallUpdate"));
    WCHAR buffer[MAX_PATH];
    // A null module means the running program. 50 is the length of the path without the
    // terminating null.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, MAX_PATH), 50u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Program Files\\MALVO\\InstallUpdate\\uninstall.exe");
    // A short buffer gets what fits, terminated, and the error.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 10), 10u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Progra");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Destroying the machine must also withdraw the program path it had set, or later tests in
    // this process would inherit it.
    machine.reset();
    EXPECT_FALSE(wsi::controlVariable("WSI_EXE_PATH").has_value());
}

TEST_F(Files, AnotherProgramsOpenFileIsNotDeletable) {
    {
        // A second program opens the file and prints "open" once it has it. Waiting for that line
        // makes sure the open comes before the delete.
        ChildProcess holder({WSI_TEST_HELPER, "hold", "C:\\Logs\\a.txt"});
        ASSERT_EQ(holder.readLine(), "open");
        EXPECT_FALSE(DeleteFileW(u"C:\\Logs\\a.txt"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        // Renaming takes the name away just as deleting does, so it needs delete sharing from
        // everyone who has the file open.
        EXPECT_FALSE(MoveFileExW(u"C:\\Logs\\a.txt", u"C:\\Logs\\moved.txt", 0));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        // Reading and writing are shared.
        HANDLE reader = CreateFileW(u"C:\\Logs\\a.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE);
        CloseHandle(reader);
        // Tells the holder to finish. Waiting for its exit makes sure the file is closed before
        // the deletes at the end of the test.
        holder.writeLine("done");
        EXPECT_EQ(holder.wait(), 0);
    }
    // A holder that dies gives the file up too.
    ChildProcess killed({WSI_TEST_HELPER, "hold", "C:\\Logs\\c.log"});
    ASSERT_EQ(killed.readLine(), "open");
    EXPECT_FALSE(DeleteFileW(u"C:\\Logs\\c.log"));
    // The holder gets no chance to close anything itself, so its open must end with the process.
    // wait() comes before the delete, since the process may still exist right after the signal.
    killed.kill9();
    killed.wait();
    EXPECT_TRUE(DeleteFileW(u"C:\\Logs\\a.txt"));
    EXPECT_TRUE(DeleteFileW(u"C:\\Logs\\c.log"));
}

namespace {

// The starting values mean "not listed": INVALID_FILE_ATTRIBUTES cannot be mistaken for the
// attributes of an entry that was found.
struct FindResult {
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    DWORD tag = 0;
};

// Lists the whole folder and picks one entry, so the result comes from the listing and not from a
// lookup by path. The comparison is exact, so the name must have its stored case.
FindResult found(const std::u16string& folder, const std::u16string& name) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + u"\\*").c_str(), &data);
    FindResult result;
    if (find == INVALID_HANDLE_VALUE) return result;
    do {
        // For a reparse point, dwReserved0 holds the reparse tag.
        if (name == data.cFileName) result = {data.dwFileAttributes, data.dwReserved0};
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return result;
}

}  // namespace

// Links show as Windows shows its links: the attributes of the link itself (a reparse point,
// a folder when it leads to one), never those of its target, with the reparse tag in the
// listing; a link whose target lies outside the machine leads nowhere.
TEST_F(Files, LinksShowAsReparsePoints) {
    const std::u16string links = u"C:\\Links";
    // Placed beside the machine's root and therefore outside it. The process id keeps test
    // programs that run at the same time from using one another's folder.
    const std::string outside = root() + "/../outside-" + std::to_string(::getpid());
    std::filesystem::create_directories(outside);
    // The form of the target decides the kind of link: the rows with an absolute target are
    // junctions, those with a relative one are symbolic links. A symbolic link counts as a folder
    // only when its target is one, so "dangling" shows as a file, while "self" leads to C:\Links
    // itself and shows as a folder.
    const struct {
        const char16_t* name;
        std::string target;
        DWORD attributes;
        DWORD tag;
    } cases[] = {
        {u"junction", "/Logs", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT},
        {u"folderLink", "../Logs", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_SYMLINK},
        {u"fileLink", "../Logs/a.txt", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, IO_REPARSE_TAG_SYMLINK},
        {u"self", ".", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_SYMLINK},
        {u"dangling", "../Missing", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, IO_REPARSE_TAG_SYMLINK},
        // A junction is a folder, also one that leads nowhere.
        {u"outside", outside, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wsi::toUtf8(c.name));
        const std::u16string path = links + u"\\" + c.name;
        machine->link(path, c.target);
        // The attributes are read in two ways, by path here and from the folder's listing below,
        // and both must describe the link and not its target.
        EXPECT_EQ(GetFileAttributesW(path.c_str()), c.attributes);
        const FindResult listed = found(links, c.name);
        EXPECT_EQ(listed.attributes, c.attributes);
        EXPECT_EQ(listed.tag, c.tag);
    }
    EXPECT_EQ(found(u"C:\\Logs", u"a.txt").tag, 0u);
    // Removing a folder link (also one that leads nowhere) removes the link alone; a file link
    // is no folder.
    for (const char16_t* name : {u"junction", u"folderLink", u"dangling", u"outside"})
        EXPECT_TRUE(RemoveDirectoryW((links + u"\\" + name).c_str())) << wsi::toUtf8(name);
    EXPECT_FALSE(RemoveDirectoryW((links + u"\\fileLink").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    // Logs was the target of two of the removed links. Its six entries are still there, so the
    // removals did not pass through the links.
    EXPECT_EQ(listing(u"C:\\Logs\\*").size(), 6u);
    EXPECT_TRUE(std::filesystem::exists(outside));
    std::filesystem::remove_all(outside);
}

// The final path of an open file follows every link on the way, inside the drive.
TEST_F(Files, TheFinalPathFollowsLinks) {
    machine->link(u"C:\\Links\\logs", "/Logs");
    // The link lies in C:\Links, so ".." leads to C:\. The last row goes through it twice and
    // comes back to the root each time, which leaves just C:\Logs.
    machine->link(u"C:\\Links\\up", "..");
    const struct {
        const char16_t* path;
        const char16_t* final;
    } cases[] = {
        {u"C:\\Logs\\a.txt", u"\\\\?\\C:\\Logs\\a.txt"},
        {u"c:\\links\\LOGS\\a.txt", u"\\\\?\\C:\\Logs\\a.txt"},
        {u"C:\\Links\\up\\Links\\up\\Logs", u"\\\\?\\C:\\Logs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wsi::toUtf8(c.path));
        // No access rights are needed to ask for the path. FILE_FLAG_BACKUP_SEMANTICS is needed
        // because one row opens a folder.
        HANDLE file = CreateFileW(c.path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        // Too small on purpose. The call then gives the size needed with the null, and with enough
        // room it gives the length without it: "\\?\C:\Logs" is 11 characters, so 12 and then 11.
        WCHAR small[4];
        const std::u16string expected(c.final);
        EXPECT_EQ(GetFinalPathNameByHandleW(file, small, 4, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS),
                  expected.size() + 1);
        WCHAR buffer[MAX_PATH];
        EXPECT_EQ(GetFinalPathNameByHandleW(file, buffer, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS),
                  expected.size());
        EXPECT_EQ(std::u16string(buffer), expected);
        CloseHandle(file);
    }
}

// A link opened as itself gives what it holds as Windows lays it out: a junction its full
// target in both names, a symbolic link its relative one; anything else is no reparse point,
// and a buffer too small for the names says so after the header.
TEST_F(Files, ALinkTellsWhatItHolds) {
    machine->link(u"C:\\Links\\logs", "/Logs");
    machine->link(u"C:\\Links\\up", "../Logs/a.txt");
    // A tag of 0 marks the rows that are no links; they have no names to compare.
    const struct {
        const char16_t* path;
        DWORD tag;
        const char16_t* substitute;
        const char16_t* print;
    } cases[] = {
        {u"C:\\Links\\logs", IO_REPARSE_TAG_MOUNT_POINT, u"\\??\\C:\\Logs", u"C:\\Logs"},
        {u"C:\\Links\\up", IO_REPARSE_TAG_SYMLINK, u"..\\Logs\\a.txt", u"..\\Logs\\a.txt"},
        {u"C:\\Logs\\a.txt", 0, nullptr, nullptr},
        {u"C:\\Logs", 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wsi::toUtf8(c.path));
        // FILE_FLAG_OPEN_REPARSE_POINT opens the link itself. Without it the handle would be for
        // the target, which is no reparse point.
        HANDLE link = CreateFileW(c.path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(link, INVALID_HANDLE_VALUE);
        alignas(4) unsigned char data[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
        DWORD got = 0;
        const BOOL read = DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data, sizeof data, &got, nullptr);
        if (c.tag == 0) {
            EXPECT_FALSE(read);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_A_REPARSE_POINT));
            CloseHandle(link);
            continue;
        }
        ASSERT_TRUE(read);
        // Reads a 16-bit field with the low byte first, as the buffer stores it.
        const auto word = [&](size_t at) { return static_cast<size_t>(data[at] | (data[at + 1] << 8)); };
        DWORD tag = 0;
        std::memcpy(&tag, data, sizeof tag);
        EXPECT_EQ(tag, c.tag);
        // The length field at byte 4 leaves out the header of eight bytes, so eight more make up
        // the bytes returned.
        EXPECT_EQ(word(4) + 8, got);
        // Where the names begin: eight bytes of header and four 16-bit fields make 16, and a
        // symbolic link has four more bytes of flags before its names, which makes 20.
        const size_t names = c.tag == IO_REPARSE_TAG_SYMLINK ? 20 : 16;
        // The offset of a name stands at offsetAt and its length two bytes further on, both in
        // bytes, hence the division by two for UTF-16 units. The substitute name's pair is at 8
        // and the print name's at 12.
        const auto name = [&](size_t offsetAt) {
            std::u16string text(word(offsetAt + 2) / 2, u'\0');
            std::memcpy(text.data(), data + names + word(offsetAt), text.size() * 2);
            return text;
        };
        EXPECT_EQ(name(8), c.substitute);
        EXPECT_EQ(name(12), c.print);
        if (c.tag == IO_REPARSE_TAG_SYMLINK) {
            EXPECT_EQ(data[16] & 1, 1);  // relative
        }
        // Twelve bytes hold the header but not the names. The call fails with ERROR_MORE_DATA and
        // still reports the eight header bytes it returned.
        EXPECT_FALSE(DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data, 12, &got, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
        EXPECT_EQ(got, 8u);
        CloseHandle(link);
    }
}

// A link opened as itself tells what it is and is never followed, also when it leads nowhere
// (nothing is made there); a file tells how many names it has. A descriptor made over a
// handle takes the handle's place: it appends, and holds the open's sharing until it closes.
TEST_F(Files, LinksOpenAsThemselvesAndHandlesBecomeDescriptors) {
    machine->link(u"C:\\Links\\file", "../Logs/a.txt");
    machine->link(u"C:\\Links\\folder", "/Logs");
    machine->link(u"C:\\Links\\nowhere", "../Logs/new.txt");
    // A hard link gives b.TXT a second name, so the row for b2.txt expects a count of 2 while the
    // others expect 1.
    std::filesystem::create_hard_link(machine->hostPath(u"C:\\Logs\\b.TXT"), machine->hostPath(u"C:\\Links\\b2.txt"));
    // OPEN_ALWAYS may create a file that is missing. For "nowhere" it must open the link that is
    // there, and not make the target the link points to.
    const struct {
        const char16_t* path;
        DWORD disposition;
        DWORD attributes;
        DWORD names;
    } cases[] = {
        {u"C:\\Links\\file", OPEN_EXISTING, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, 1},
        {u"C:\\Links\\folder", OPEN_EXISTING, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, 1},
        {u"C:\\Links\\nowhere", OPEN_ALWAYS, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, 1},
        {u"C:\\Logs\\a.txt", OPEN_EXISTING, FILE_ATTRIBUTE_ARCHIVE, 1},
        {u"C:\\Links\\b2.txt", OPEN_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wsi::toUtf8(c.path));
        HANDLE file = CreateFileW(c.path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  c.disposition, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        BY_HANDLE_FILE_INFORMATION info;
        ASSERT_TRUE(GetFileInformationByHandle(file, &info));
        EXPECT_EQ(info.dwFileAttributes, c.attributes);
        EXPECT_EQ(info.nNumberOfLinks, c.names);
        DWORD written = 0;
        // A link opened as itself has no content to write, so the write must fail exactly for the
        // rows with the reparse attribute.
        EXPECT_EQ(WriteFile(file, "x", 1, &written, nullptr) != FALSE, (c.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0);
        CloseHandle(file);
    }
    // Only the row that names a.txt directly wrote this "x". Had the write through Links\file been
    // let through it would have reached the target as well, but that row expects it to fail.
    EXPECT_EQ(machine->readFile(u"C:\\Logs\\a.txt"), "x");
    // A link to a folder is a folder: opened only with backup semantics.
    EXPECT_EQ(CreateFileW(u"C:\\Links\\folder", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                          nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(machine->exists(u"C:\\Logs\\new.txt"));
    // The link's own name is taken, so CREATE_NEW is refused although the target does not exist.
    EXPECT_EQ(CreateFileW(u"C:\\Links\\nowhere", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT,
                          nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

    HANDLE file = CreateFileW(u"C:\\Logs\\c.log", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // From here on the descriptor owns the handle and must be closed with _close; the CloseHandle
    // just below is expected to fail for that reason.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_APPEND);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(CloseHandle(file));
    // Moves to the start of the file, yet the next write still goes to the end because of
    // _O_APPEND. So "c" becomes "cd" and is not overwritten.
    EXPECT_EQ(_lseeki64(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(_write(fd, "d", 1), 1);
    EXPECT_FALSE(DeleteFileW(u"C:\\Logs\\c.log"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(_close(fd), 0);
    EXPECT_EQ(machine->readFile(u"C:\\Logs\\c.log"), "cd");
    EXPECT_TRUE(DeleteFileW(u"C:\\Logs\\c.log"));
    // _close also closed the handle, so making a descriptor from it again must fail.
    EXPECT_EQ(_open_osfhandle(reinterpret_cast<intptr_t>(file), 0), -1);
}

// A host name that Windows cannot have is never listed: joined to its folder it would name
// another entry, or none.
// The id read without the attributes names the same file as the full information does, whichever
// way the handle was had: a file found by its name, one the open made, a folder, a second name.
TEST_F(Files, TheFileIdNamesTheFileTheFullInformationNames) {
    // Two names of one file. Their rows must give the same id, although the second is opened in
    // another case.
    std::filesystem::create_hard_link(machine->hostPath(u"C:\\Logs\\a.txt"), machine->hostPath(u"C:\\Logs\\a2.txt"));
    const struct {
        const char16_t* path;
        DWORD disposition;
    } cases[] = {
        {u"C:\\Logs\\a.txt", OPEN_EXISTING},
        {u"c:\\LOGS\\A2.TXT", OPEN_EXISTING},
        {u"C:\\Logs\\made.txt", CREATE_NEW},
        {u"C:\\Logs", OPEN_EXISTING},
    };
    // Filled in the order of the rows, so the index of an id below is the index of its row.
    std::vector<std::vector<BYTE>> ids;
    for (const auto& c : cases) {
        SCOPED_TRACE(wsi::toUtf8(c.path));
        HANDLE file = CreateFileW(c.path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, c.disposition,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        BY_HANDLE_FILE_INFORMATION info;
        ASSERT_TRUE(GetFileInformationByHandle(file, &info));
        FILE_ID_INFO id;
        ASSERT_TRUE(GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id));
        // The full information has room for 32 bits of the serial number, so only the low half of
        // the 64-bit value is compared.
        EXPECT_EQ(static_cast<DWORD>(id.VolumeSerialNumber), info.dwVolumeSerialNumber);
        uint64_t low = 0, high = 0;
        // The identifier is 16 bytes, lowest first, so each half is put together from its last
        // byte down: bytes 34 12 00 ... give 0x1234. The low half must equal the 64-bit index
        // split over nFileIndexHigh and nFileIndexLow, and the high half must be zero.
        for (int i = 7; i >= 0; --i) {
            low = low << 8 | id.FileId.Identifier[i];
            high = high << 8 | id.FileId.Identifier[8 + i];
        }
        EXPECT_EQ(low, static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow);
        EXPECT_EQ(high, 0u);
        ids.emplace_back(id.FileId.Identifier, id.FileId.Identifier + 16);
        // Another class, or a buffer too small, is refused.
        EXPECT_FALSE(GetFileInformationByHandleEx(file, static_cast<FILE_INFO_BY_HANDLE_CLASS>(0), &id, sizeof id));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_FALSE(GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id - 1));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
        CloseHandle(file);
    }
    // Rows 0 and 1 are the two names of a.txt. Row 2 is the file the open made and row 3 the
    // folder, and neither may share an id with the row it is compared with.
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_NE(ids[0], ids[2]);
    EXPECT_NE(ids[2], ids[3]);
}

// Each machine's drives are volumes of their own, though the host keeps the machines on one
// device: a folder of a later machine that reuses an earlier one's inode is not that folder.
TEST(FileIdentity, TheDrivesOfTwoMachinesAreVolumesOfTheirOwn) {
    ULONGLONG serials[2] = {};
    // The machine lives for one round only and is gone before the next is built, so the second may
    // be given the inodes that the first one freed. The serial number then has to tell the two
    // folders apart.
    for (ULONGLONG& serial : serials) {
        const auto machine = MachineBuilder().folder(u"C:\\data").build();
        const HANDLE folder = CreateFileW(u"C:\\data", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(folder, INVALID_HANDLE_VALUE);
        FILE_ID_INFO id;
        EXPECT_TRUE(GetFileInformationByHandleEx(folder, FileIdInfo, &id, sizeof id));
        serial = id.VolumeSerialNumber;
        CloseHandle(folder);
    }
    EXPECT_NE(serials[0], serials[1]);
}

TEST_F(Files, NamesWindowsCannotHaveAreNotListed) {
    const std::string logs = machine->hostPath(u"C:\\Logs");
    // On the host a backslash, a colon or a star is an ordinary character, so each of these is one
    // file directly in Logs. The first would lead to C:\Data\locked.db if its name were joined to
    // the folder and read as a Windows path.
    for (const char* name : {"..\\..\\Data\\locked.db", "a\\b.txt", "colon:name.txt", "star*.txt", "quote\".txt",
                             "pipe|.txt", "less<.txt", "question?.txt", "tab\t.txt", "CON", "nul.txt", "bad\xff.txt"})
        std::ofstream(logs + "/" + name) << "odd";
    // Exactly the fixture's own entries are left, so all of the odd names were passed over and
    // nothing else was.
    EXPECT_EQ(listing(u"C:\\Logs\\*"), (std::vector<std::u16string>{u".", u"..", u"a.txt", u"b.TXT", u"c.log", u"README"}));
    // A name may end in a dot or a blank: Windows makes one through "\\?\", or as a folder
    // before a separator.
    for (const char16_t* name : {u"a.txt", u"CONSOLE.txt", u"COM10", u"LPT0", u"x.", u"x "})
        EXPECT_TRUE(wsi::isWindowsName(name)) << wsi::toUtf8(name);
    for (const char16_t* name : {u"", u".", u"..", u"a\\b", u"a/b", u"a:b", u"AUX", u"com1.txt", u"lpt9"})
        EXPECT_FALSE(wsi::isWindowsName(name)) << wsi::toUtf8(name);
    // 256 characters, one more than a single name may have.
    EXPECT_FALSE(wsi::isWindowsName(std::u16string(256, u'x')));
}

namespace {

// The Windows error a call leaves: ERROR_SUCCESS when it succeeded.
DWORD outcome(BOOL done) { return done ? static_cast<DWORD>(ERROR_SUCCESS) : GetLastError(); }

// Takes the error before CloseHandle can change it. An open that worked counts as ERROR_SUCCESS
// even when it left ERROR_ALREADY_EXISTS, as CREATE_ALWAYS does over an existing file.
DWORD created(HANDLE file) {
    const DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : static_cast<DWORD>(ERROR_SUCCESS);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return error;
}

// Opens for writing with no sharing and closes again at once, so later rows do not meet a handle
// left over from this one. ERROR_SUCCESS is 0, so rows can join several results with "|" and get 0
// only when every call succeeded.
DWORD createFile(const std::u16string& path, DWORD disposition, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    return created(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, attributes, nullptr));
}

// "C:\" and folders of ten letters to the length asked, then the name (its length counted).
std::u16string pathOfLength(size_t length, const std::u16string& prefix = u"C:\\Deep") {
    // For length 259 and "C:\Deep" (7 characters), 22 folders of 11 characters each, backslash
    // included, give 249; a backslash and nine letters fill the rest. The length asked for must be
    // greater than that of the prefix.
    std::u16string path = prefix;
    while (path.size() + 11 < length) path += u"\\" + std::u16string(10, u'd');
    path += u"\\" + std::u16string(length - path.size() - 1, u'n');
    return path;
}

// Puts an error and a set of attributes into one number, with the top bit marking an error.
// Without it ERROR_PATH_NOT_FOUND, which is 3, would look the same as read-only plus hidden.
DWORD attributes(const std::u16string& path) {
    const DWORD found = GetFileAttributesW(path.c_str());
    return found == INVALID_FILE_ATTRIBUTES ? GetLastError() | 0x80000000u : found;
}

// The same encoding as attributes(), but read from the folder's listing, so that rows can check
// that both sources agree.
DWORD listedAttributes(const std::u16string& path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return GetLastError() | 0x80000000u;
    FindClose(find);
    return data.dwFileAttributes;
}

}  // namespace

// Each call and case with the result Windows documents for it: the error the call leaves
// (ERROR_SUCCESS when it succeeds) and what is on the disk after it.
TEST_F(Files, CallsGiveTheResultsWindowsDocuments) {
    namespace fs = std::filesystem;
    // The counterpart to the row that creates x.txt in "Suite " with a blank: this file must still
    // hold "plain" afterwards, which shows that the two folders were kept apart.
    machine->writeFile(u"C:\\Suite\\x.txt", "plain");
    machine->link(u"C:\\Links\\logs", wsi::testkit::TestMachine::driveTarget(u"C:\\Logs"));
    machine->link(u"C:\\Links\\gone", wsi::testkit::TestMachine::driveTarget(u"C:\\Gone"));
    machine->writeFile(u"C:\\Busy\\Modules\\helper.dll", "MZ");
    fs::create_directories(machine->hostPath(u"C:\\Busy\\Work"));
    fs::create_directories(machine->hostPath(u"C:\\Busy\\Shell"));
    fs::create_directories(machine->hostPath(u"C:\\Busy\\Open"));
    // Records a process with a loaded library and a current folder, without starting one. The id
    // it returns is used in the last row to mark that process as ended.
    const DWORD declared = wsi::testkit::declareProcess(u"C:\\Busy\\app.exe", 1, u"User", {u"C:\\Busy\\Modules\\helper.dll"},
                                                        u"C:\\Busy\\Work");
    // A real process whose current folder is C:\Busy\Shell. The host path arrives as $0, "in" is
    // printed only after the cd has worked, and cat then keeps the process alive until it is
    // killed.
    ChildProcess shell({"/bin/sh", "-c", "cd \"$0\" && echo in && exec cat", machine->hostPath(u"C:\\Busy\\Shell")});
    ASSERT_EQ(shell.readLine(), "in");
    // Shares reading and writing but not deletion, which is what must keep this folder from being
    // removed or moved until the last row closes it.
    HANDLE open = CreateFileW(u"C:\\Busy\\Open", FILE_READ_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    const std::u16string file259 = pathOfLength(259);
    const std::u16string file260 = pathOfLength(260);
    const std::u16string folder247 = pathOfLength(247, u"C:\\Near");
    // The length asked for leaves out the "\\?\" before it, so the whole text is 324 characters.
    const std::u16string deep = u"\\\\?\\" + pathOfLength(320, u"C:\\Far");
    // The 259 and the 260 character paths lie in the same folder and differ only in the length of
    // the last name, so making this one folder serves both. Its path has 249 characters, more than
    // CreateDirectoryW takes, as the 248-character row shows.
    ASSERT_TRUE(wsi::makeFolders(file260.substr(0, file260.rfind(u'\\'))));
    machine->writeFile(u"C:\\Kept\\old.txt", "kept");
    machine->writeFile(u"C:\\Moves\\a.txt", "a");
    machine->writeFile(u"C:\\Moves\\b.txt", "b");
    fs::create_directories(machine->hostPath(u"C:\\Moves\\Target"));
    // Relative paths from C:\Logs that lead back to it: 259 and 260 characters.
    char savedFolder[4096];
    // SetCurrentDirectoryW also moves the host's current folder, so the old one is kept here and
    // put back after the last row.
    ASSERT_NE(::getcwd(savedFolder, sizeof savedFolder), nullptr);
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Logs"));
    std::u16string climbs;
    // Each "x\..\" is five characters and leads back to where it began, so 50 of them give 250
    // characters without moving. ".\.\a.txt" adds nine for 259, and one more backslash makes 260.
    for (int i = 0; i < 50; ++i) climbs += u"x\\..\\";
    const std::u16string relative259 = climbs + u".\\.\\a.txt";
    const std::u16string relative260 = climbs + u".\\.\\\\a.txt";
    // The rows run from top to bottom on one machine and build on each other: one makes a folder
    // read-only, later ones work inside it, and another clears the attribute and removes it.
    // Moving or dropping a row can change what the rows after it find.
    const struct Row {
        const char* call;
        // Gives an error code, or the value of attributes() or listedAttributes() for the rows
        // that ask for attributes.
        std::function<DWORD()> run;
        DWORD windows;
        std::function<bool()> after;  // what the disk holds after it (none: nothing to look at)
    } rows[] = {
        // Trailing blanks and dots: the last name loses them unless a separator follows; other
        // names lose one dot; "\\?\" takes the path as written.
        {"CreateDirectoryW C:\\Blank \\ makes \"Blank \"", [] { return outcome(CreateDirectoryW(u"C:\\Blank \\", nullptr)); },
         ERROR_SUCCESS, [this] { return fs::is_directory(root() + "/fs/C/Blank ") && !fs::exists(root() + "/fs/C/Blank"); }},
        {"CreateFileW C:\\Suite \\x.txt lies in \"Suite \"",
         [] { return outcome(CreateDirectoryW(u"C:\\Suite \\", nullptr)) | createFile(u"C:\\Suite \\x.txt", CREATE_NEW); },
         ERROR_SUCCESS,
         [this] { return fs::exists(root() + "/fs/C/Suite /x.txt") && machine->readFile(u"C:\\Suite\\x.txt") == "plain"; }},
        {"CreateFileW C:\\Nowhere \\x.txt: no folder \"Nowhere \"", [] { return createFile(u"C:\\Nowhere \\x.txt", CREATE_NEW); },
         ERROR_PATH_NOT_FOUND, nullptr},
        {"GetFileAttributesW C:\\Logs\\a.txt. . drops the last name's dots and blanks",
         [] { return attributes(u"C:\\Logs\\a.txt. ."); }, FILE_ATTRIBUTE_ARCHIVE, nullptr},
        {"GetFileAttributesW C:\\Logs.\\a.txt drops a folder name's dot",
         [] { return attributes(u"C:\\Logs.\\a.txt"); }, FILE_ATTRIBUTE_ARCHIVE, nullptr},
        {"GetFileAttributesW C:\\Logs \\a.txt keeps a folder name's blank",
         [] { return attributes(u"C:\\Logs \\a.txt"); }, ERROR_PATH_NOT_FOUND | 0x80000000u, nullptr},
        {"GetFileAttributesW \\\\?\\C:\\Logs\\a.txt. takes the name as written",
         [] { return attributes(u"\\\\?\\C:\\Logs\\a.txt."); }, ERROR_FILE_NOT_FOUND | 0x80000000u, nullptr},
        {"CreateFileW \\\\?\\C:\\Logs\\dot. makes \"dot.\"", [] { return createFile(u"\\\\?\\C:\\Logs\\dot.", CREATE_NEW); },
         ERROR_SUCCESS, [] { return listing(u"C:\\Logs\\dot*") == std::vector<std::u16string>{u"dot."}; }},
        // Path length: MAX_PATH counts the terminating null; a folder leaves room for an 8.3 name.
        {"CreateFileW of a 259-character path", [&] { return createFile(file259, CREATE_NEW); }, ERROR_SUCCESS, nullptr},
        {"CreateFileW of a 260-character path", [&] { return createFile(file260, CREATE_NEW); }, ERROR_FILENAME_EXCED_RANGE,
         [&] { return !fs::exists(wsi::hostPath(u"\\\\?\\" + file260)); }},
        {"GetFileAttributesW of a 260-character path", [&] { return attributes(file260); },
         ERROR_FILENAME_EXCED_RANGE | 0x80000000u, nullptr},
        {"CreateDirectoryW of a 247-character path",
         [&] { return outcome(wsi::makeFolders(folder247.substr(0, folder247.rfind(u'\\'))) &&
                              CreateDirectoryW(folder247.c_str(), nullptr)); }, ERROR_SUCCESS, nullptr},
        {"CreateDirectoryW of a 248-character path", [&] { return outcome(CreateDirectoryW((folder247 + u"x").c_str(), nullptr)); },
         ERROR_FILENAME_EXCED_RANGE, nullptr},
        {"CreateFileW of a 320-character \\\\?\\ path",
         [&] { return outcome(wsi::makeFolders(deep.substr(0, deep.rfind(u'\\')))) | createFile(deep, CREATE_NEW); },
         ERROR_SUCCESS, nullptr},
        // A relative path is limited to MAX_PATH as given, whatever its full path.
        {"GetFileAttributesW of a 259-character relative path", [&] { return attributes(relative259); },
         FILE_ATTRIBUTE_ARCHIVE, nullptr},
        {"GetFileAttributesW of a 260-character relative path with a short full path",
         [&] { return attributes(relative260); }, ERROR_FILENAME_EXCED_RANGE | 0x80000000u, nullptr},
        // "\\?\" goes to the file system as written: "/" is no separator, "." and ".." no steps.
        {"CreateFileW \\\\?\\C:\\Logs\\..\\up.txt", [] { return createFile(u"\\\\?\\C:\\Logs\\..\\up.txt", CREATE_NEW); },
         ERROR_INVALID_NAME, [this] { return !machine->exists(u"C:\\up.txt"); }},
        {"GetFileAttributesW \\\\?\\C:\\.\\Logs\\a.txt", [] { return attributes(u"\\\\?\\C:\\.\\Logs\\a.txt"); },
         ERROR_INVALID_NAME | 0x80000000u, nullptr},
        {"GetFileAttributesW \\\\?\\C:\\Logs/a.txt", [] { return attributes(u"\\\\?\\C:\\Logs/a.txt"); },
         ERROR_INVALID_NAME | 0x80000000u, nullptr},
        {"GetFileAttributesW C:\\Logs/a.txt", [] { return attributes(u"C:\\Logs/a.txt"); }, FILE_ATTRIBUTE_ARCHIVE, nullptr},
        // A read-only folder keeps its attribute and is not removed; what it holds still changes.
        {"SetFileAttributesW read-only on a folder",
         [] { return outcome(SetFileAttributesW(u"C:\\Kept", FILE_ATTRIBUTE_READONLY)); }, ERROR_SUCCESS,
         [] {
             // The folder must show the attribute both when it is asked for by path and when it is
             // listed by its parent.
             return attributes(u"C:\\Kept") == (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY) &&
                    listedAttributes(u"C:\\Kept") == attributes(u"C:\\Kept");
         }},
        {"CreateFileW and DeleteFileW inside a read-only folder",
         [] { return createFile(u"C:\\Kept\\new.txt", CREATE_NEW) | outcome(DeleteFileW(u"C:\\Kept\\old.txt")); },
         ERROR_SUCCESS, [this] { return machine->exists(u"C:\\Kept\\new.txt") && !machine->exists(u"C:\\Kept\\old.txt"); }},
        {"RemoveDirectoryW of an empty read-only folder",
         [] { return outcome(DeleteFileW(u"C:\\Kept\\new.txt")) | outcome(RemoveDirectoryW(u"C:\\Kept")); },
         ERROR_ACCESS_DENIED, [this] { return machine->exists(u"C:\\Kept"); }},
        {"RemoveDirectoryW once the attribute is cleared",
         [] { return outcome(SetFileAttributesW(u"C:\\Kept", FILE_ATTRIBUTE_NORMAL)) | outcome(RemoveDirectoryW(u"C:\\Kept")); },
         ERROR_SUCCESS, [this] { return !machine->exists(u"C:\\Kept"); }},
        // MOVEFILE_WRITE_THROUGH returns once the folders' entries are on the disk: a folder
        // whose flush the disk refuses fails the move.
        {"MoveFileExW MOVEFILE_WRITE_THROUGH into a folder whose flush fails",
         [] {
             // The refusal covers flushes of the folder named Target. The plain move must succeed
             // all the same, since without MOVEFILE_WRITE_THROUGH it does not ask for a flush.
             wsi::refuseFileCall(wsi::FileCall::flush, "Target", ERROR_WRITE_FAULT);
             const DWORD plain = outcome(MoveFileExW(u"C:\\Moves\\a.txt", u"C:\\Moves\\Target\\a.txt", 0));
             const DWORD through =
                 outcome(MoveFileExW(u"C:\\Moves\\b.txt", u"C:\\Moves\\Target\\b.txt", MOVEFILE_WRITE_THROUGH));
             // Taken back before the row returns, or moves in later rows would run into it as
             // well.
             wsi::clearRefusedFileCalls();
             // The result of the second move counts only when the first one succeeded; otherwise
             // the first one's error is shown.
             return plain == ERROR_SUCCESS ? through : plain;
         },
         ERROR_WRITE_FAULT, nullptr},
        // A move inside one folder flushes that folder, once.
        {"MoveFileExW MOVEFILE_WRITE_THROUGH inside a folder whose flush fails",
         [] {
             wsi::refuseFileCall(wsi::FileCall::flush, "Target", ERROR_WRITE_FAULT);
             // Works on the a.txt that the previous row moved into Target. The check after the row
             // finds the file under its new name although the call failed, so the rename comes
             // first and the flush that fails comes after it.
             const DWORD through = outcome(
                 MoveFileExW(u"C:\\Moves\\Target\\a.txt", u"C:\\Moves\\Target\\renamed.txt", MOVEFILE_WRITE_THROUGH));
             wsi::clearRefusedFileCalls();
             return through;
         },
         ERROR_WRITE_FAULT, [this] { return machine->readFile(u"C:\\Moves\\Target\\renamed.txt") == "a"; }},
        // Links: a junction is a folder, also when its target is gone, and goes only as one.
        {"GetFileAttributesW of a junction whose target is gone", [] { return attributes(u"C:\\Links\\gone"); },
         FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, nullptr},
        {"FindFirstFileW of a junction whose target is gone", [] { return listedAttributes(u"C:\\Links\\gone"); },
         FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, nullptr},
        {"DeleteFileW of a junction", [] { return outcome(DeleteFileW(u"C:\\Links\\logs")); }, ERROR_ACCESS_DENIED,
         [this] { return machine->linkExists(u"C:\\Links\\logs"); }},
        {"DeleteFileW of a junction whose target is gone", [] { return outcome(DeleteFileW(u"C:\\Links\\gone")); },
         ERROR_ACCESS_DENIED, [this] { return machine->linkExists(u"C:\\Links\\gone"); }},
        {"RemoveDirectoryW of a junction whose target is gone", [] { return outcome(RemoveDirectoryW(u"C:\\Links\\gone")); },
         ERROR_SUCCESS, [this] { return !machine->linkExists(u"C:\\Links\\gone"); }},
        // Hidden and system attributes are kept, and guard the file.
        {"SetFileAttributesW hidden and system",
         [] { return outcome(SetFileAttributesW(u"C:\\Logs\\a.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)); },
         ERROR_SUCCESS,
         [] {
             // The archive attribute stays although the call did not name it, and the listing
             // agrees with the lookup by path.
             return attributes(u"C:\\Logs\\a.txt") == (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) &&
                    listedAttributes(u"C:\\Logs\\a.txt") == attributes(u"C:\\Logs\\a.txt");
         }},
        {"CreateFileW CREATE_ALWAYS normal over a hidden, system file", [] { return createFile(u"C:\\Logs\\a.txt", CREATE_ALWAYS); },
         ERROR_ACCESS_DENIED, [this] { return machine->readFile(u"C:\\Logs\\a.txt") == "a"; }},
        {"CopyFileW onto a hidden file", [] { return outcome(CopyFileW(u"C:\\Logs\\c.log", u"C:\\Logs\\a.txt", FALSE)); },
         ERROR_ACCESS_DENIED, [this] { return machine->readFile(u"C:\\Logs\\a.txt") == "a"; }},
        {"CreateFileW CREATE_ALWAYS with the file's own hidden and system attributes",
         [] { return createFile(u"C:\\Logs\\a.txt", CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM); },
         ERROR_SUCCESS, [this] { return machine->readFile(u"C:\\Logs\\a.txt").empty(); }},
        {"CreateFileW CREATE_ALWAYS normal over a system file",
         [] { return outcome(SetFileAttributesW(u"C:\\Logs\\README", FILE_ATTRIBUTE_SYSTEM)) |
                     createFile(u"C:\\Logs\\README", CREATE_ALWAYS); },
         ERROR_ACCESS_DENIED, nullptr},
        {"SetFileAttributesW normal clears them", [] { return outcome(SetFileAttributesW(u"C:\\Logs\\a.txt", FILE_ATTRIBUTE_NORMAL)); },
         ERROR_SUCCESS, [] { return attributes(u"C:\\Logs\\a.txt") == FILE_ATTRIBUTE_ARCHIVE; }},
        // Busy folders and modules: any process's current folder, a loaded library, an open
        // that does not share deletion.
        {"RemoveDirectoryW of another process's current folder", [] { return outcome(RemoveDirectoryW(u"C:\\Busy\\Shell")); },
         ERROR_SHARING_VIOLATION, nullptr},
        {"RemoveDirectoryW of a declared process's current folder", [] { return outcome(RemoveDirectoryW(u"C:\\Busy\\Work")); },
         ERROR_SHARING_VIOLATION, nullptr},
        {"MoveFileExW of a declared process's current folder",
         [] { return outcome(MoveFileExW(u"C:\\Busy\\Work", u"C:\\Busy\\Moved", 0)); }, ERROR_SHARING_VIOLATION, nullptr},
        {"DeleteFileW of a library a running process has loaded",
         [] { return outcome(DeleteFileW(u"C:\\Busy\\Modules\\helper.dll")); }, ERROR_ACCESS_DENIED, nullptr},
        {"RemoveDirectoryW of a folder open without delete sharing", [] { return outcome(RemoveDirectoryW(u"C:\\Busy\\Open")); },
         ERROR_SHARING_VIOLATION, nullptr},
        {"MoveFileExW of a folder open without delete sharing",
         [] { return outcome(MoveFileExW(u"C:\\Busy\\Open", u"C:\\Busy\\Opened", 0)); }, ERROR_SHARING_VIOLATION, nullptr},
        {"once the processes end and the open closes, all of them go",
         [&] {
             // Everything that kept these folders and the library busy is ended first: the shell
             // is killed and waited for, the open handle is closed, and the declared process is
             // marked as ended. The four removals then concern separate entries and do not depend
             // on one another.
             shell.writeLine("");
             shell.kill9();
             shell.wait();
             CloseHandle(open);
             wsi::updateProcessRecord(declared, [](wsi::ProcessRecord& r) { r.ended = true; });
             return outcome(RemoveDirectoryW(u"C:\\Busy\\Shell")) | outcome(RemoveDirectoryW(u"C:\\Busy\\Work")) |
                    outcome(DeleteFileW(u"C:\\Busy\\Modules\\helper.dll")) | outcome(RemoveDirectoryW(u"C:\\Busy\\Open"));
         },
         ERROR_SUCCESS, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(row.run(), row.windows);
        // A row without anything to look at has nullptr here, which makes an empty function that
        // must not be called.
        if (row.after) {
            EXPECT_TRUE(row.after());
        }
    }
    EXPECT_EQ(::chdir(savedFolder), 0);
}

namespace {

// A path in the other form through GetShortPathNameW or GetLongPathNameW; the error as text
// when the call fails.
std::u16string otherForm(DWORD (*call)(LPCWSTR, LPWSTR, DWORD), const std::u16string& path) {
    WCHAR buffer[MAX_PATH];
    const DWORD n = call(path.c_str(), buffer, MAX_PATH);
    // Zero means that the call failed. The error is returned as text, such as "error 2", so that a
    // table row can expect it like any other answer.
    if (n == 0) return u"error " + wsi::toUtf16(std::to_string(GetLastError()));
    // A result of MAX_PATH or more is the size that would be needed, and the buffer then holds no
    // usable path.
    return n < MAX_PATH ? std::u16string(buffer, n) : u"too long";
}

// Gives "long|short" for the entry found, with nothing after the bar when the name is already an
// 8.3 name, as in "a.txt|". The path may itself use the short name; the long one is still shown
// first.
std::u16string alternateName(const std::u16string& path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return u"error";
    FindClose(find);
    return std::u16string(data.cFileName) + u"|" + data.cAlternateFileName;
}

}  // namespace

// The system drive's names have 8.3 short names as NTFS makes them: the first six characters
// that an 8.3 name allows and "~1" to "~4" in the order of the folder's listing, then a hashed
// form; a name that is an 8.3 name has no other; a name once given stays. Every file call
// takes a short name wherever a name goes.
TEST_F(Files, ShortNamesAsNtfsMakesThem) {
    for (const char16_t* file : {u"C:\\Program Files\\MALVO\\Update\\tool.exe", u"C:\\Program Files (x86)\\x.txt",
                                 u"C:\\Program Stuff\\a.txt", u"C:\\ProgramData\\a.txt", u"C:\\Programmes\\a.txt",
                                 u"C:\\Logs\\Long Report.text", u"C:\\Logs\\a+b;c.txt"})
        machine->writeFile(file, "x");
    // Asked for before any other short name, and still expected to be the fifth: the numbers
    // follow the folder's order and not the order of the questions. The expected shape is "C:\PR",
    // four more characters and "~1", 11 in all.
    const std::u16string hashed = otherForm(GetShortPathNameW, u"C:\\Programmes");
    const struct Row {
        const char* call;
        std::function<std::u16string()> run;
        std::u16string windows;
    } rows[] = {
        {"GetShortPathNameW: only the long names change",
         [] { return otherForm(GetShortPathNameW, u"C:\\Program Files\\MALVO\\Update\\tool.exe"); },
         u"C:\\PROGRA~1\\MALVO\\Update\\tool.exe"},
        {"GetShortPathNameW: ~2 to ~4 in the listing's order",
         [] {
             // A blank sorts before a letter, so "Program Files (x86)" and "Program Stuff" come
             // before "ProgramData".
             return otherForm(GetShortPathNameW, u"C:\\program files (x86)") + u" " +
                    otherForm(GetShortPathNameW, u"C:\\Program Stuff") + u" " + otherForm(GetShortPathNameW, u"C:\\ProgramData");
         },
         u"C:\\PROGRA~2 C:\\PROGRA~3 C:\\PROGRA~4"},
        {"GetShortPathNameW: the fifth takes the hashed form",
         [&] { return hashed.size() == 11 && hashed.rfind(u"C:\\PR", 0) == 0 && hashed.substr(9) == u"~1" ? u"ok" : hashed; },
         u"ok"},
        {"GetShortPathNameW: extension of three, blanks dropped, \"+,;=[]\" made \"_\"",
         [] {
             // "Long Report.text" loses its blank and gives LONGRE, and its extension is cut to
             // TEX. "a+b;c" would be short enough, but its characters are not allowed in an 8.3
             // name, so it becomes A_B_C and still gets a "~1".
             return otherForm(GetShortPathNameW, u"C:\\Logs\\Long Report.text") + u" " +
                    otherForm(GetShortPathNameW, u"C:\\Logs\\a+b;c.txt");
         },
         u"C:\\Logs\\LONGRE~1.TEX C:\\Logs\\A_B_C~1.TXT"},
        {"GetShortPathNameW of a path that does not exist", [] { return otherForm(GetShortPathNameW, u"C:\\Program Files\\none"); },
         u"error 2"},
        {"GetShortPathNameW with a buffer too small gives the size needed",
         [] { return wsi::toUtf16(std::to_string(GetShortPathNameW(u"C:\\Program Files", nullptr, 0))); }, u"12"},
        {"GetLongPathNameW", [] { return otherForm(GetLongPathNameW, u"c:\\progra~1\\malvo\\UPDATE\\TOOL.EXE"); },
         u"C:\\Program Files\\MALVO\\Update\\tool.exe"},
        {"GetLongPathNameW of the hashed form", [&] { return otherForm(GetLongPathNameW, hashed); }, u"C:\\Programmes"},
        {"GetFileAttributesW through a short name", [] { return wsi::toUtf16(std::to_string(GetFileAttributesW(u"C:\\PROGRA~2\\x.txt"))); },
         wsi::toUtf16(std::to_string(FILE_ATTRIBUTE_ARCHIVE))},
        {"CreateFileW through a short name makes the file in the long-named folder",
         [this] {
             // The file must turn up under the long name of the folder; a new folder really called
             // PROGRA~1 would be the wrong result.
             HANDLE h = CreateFileW(u"C:\\PROGRA~1\\MALVO\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
             if (h == INVALID_HANDLE_VALUE) return std::u16string(u"error");
             CloseHandle(h);
             return machine->exists(u"C:\\Program Files\\MALVO\\new.txt") ? std::u16string(u"ok") : std::u16string(u"elsewhere");
         },
         u"ok"},
        {"FindFirstFileW gives the short name in cAlternateFileName", [] { return alternateName(u"C:\\Program Files (x86)"); },
         u"Program Files (x86)|PROGRA~2"},
        {"FindFirstFileW finds an entry by its short name", [] { return alternateName(u"C:\\progra~3"); }, u"Program Stuff|PROGRA~3"},
        {"FindFirstFileW of an 8.3 name: no other", [] { return alternateName(u"C:\\Logs\\a.txt"); }, u"a.txt|"},
        {"a name once given stays when a name sorting before it comes",
         [this] {
             // "Program Apps" sorts before "Program Files" but comes later, so "~1" stays where it
             // is. The newcomer finds "~1" to "~4" taken and gets a hashed form, of which only the
             // fixed beginning is compared.
             machine->writeFile(u"C:\\Program Apps\\a.txt", "x");
             return otherForm(GetShortPathNameW, u"C:\\Program Files") + u" " +
                    otherForm(GetShortPathNameW, u"C:\\Program Apps").substr(0, 5);
         },
         u"C:\\PROGRA~1 C:\\PR"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        // Compared as UTF-8 so that a failure prints readable text.
        EXPECT_EQ(wsi::toUtf8(row.run()), wsi::toUtf8(row.windows));
    }
}

namespace {

// What the work answers in a child process without the rights that let it pass over a file's
// permissions (what an ordinary user of the host runs with; the tests may run as root).
std::u16string asOrdinaryUser(const std::function<std::u16string()>& work) {
    // Carries the answer back from the child, whose memory the parent cannot see.
    int answer[2];
    if (::pipe(answer) != 0) return u"no pipe";
    const pid_t child = wsi::testkit::forkAlone();
    if (child < 0) return u"no fork";
    if (child == 0) {
        ::close(answer[0]);
        // Version 3 of this interface uses two 32-bit words per set, so a capability is found in
        // word number right / 32 at bit right % 32. Only the effective set is changed, which is
        // the one the kernel checks on a file access.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        // Sent back when the rights could not be read or dropped. The work does not run then, and
        // the caller's comparison fails and shows this text, so a run with full rights cannot pass
        // for one without.
        std::string text = "no capabilities";
        if (::syscall(SYS_capget, &header, data) == 0) {
            for (const int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                data[right / 32].effective &= ~(1u << (right % 32));
            // The work runs only after the kernel has accepted the reduced set.
            if (::syscall(SYS_capset, &header, data) == 0) text = wsi::toUtf8(work());
        }
        (void)!::write(answer[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(answer[1]);
    std::string text;
    char buffer[256];
    // Reads until the end of the pipe, which comes only when no write end is open any more; the
    // parent has therefore closed its own copy before this loop. The child is waited for
    // afterwards, so a long answer cannot leave it stuck on a full pipe.
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(answer[0]);
    ::waitpid(child, nullptr, 0);
    return wsi::toUtf16(text);
}

}  // namespace

// A read-only file has its short name as any other (NTFS gives it with the name), and is given
// it anew when renamed, also where the host asks for write permission to keep one.
TEST_F(Files, ReadOnlyFilesHaveShortNamesToo) {
    machine->writeFile(u"C:\\Logs\\Renamed Report.txt", "r");
    // Asking here gives the file its short name while it is still writable, so the rename below
    // has an old short name to replace.
    ASSERT_EQ(otherForm(GetShortPathNameW, u"C:\\Logs\\Renamed Report.txt"), u"C:\\Logs\\RENAME~1.TXT");
    // Made after the folder was looked at: it is given its short name once read-only.
    machine->writeFile(u"C:\\Logs\\Read Only Report.txt", "r");
    for (const char16_t* file : {u"C:\\Logs\\Read Only Report.txt", u"C:\\Logs\\Renamed Report.txt"})
        ASSERT_TRUE(SetFileAttributesW(file, FILE_ATTRIBUTE_READONLY));
    // Covers both situations in one child: a file that is first asked for its short name when
    // already read-only, and one that is renamed while read-only.
    const auto seen = asOrdinaryUser([] {
        const std::u16string given = otherForm(GetShortPathNameW, u"C:\\Logs\\Read Only Report.txt");
        const std::u16string listed = alternateName(u"C:\\Logs\\Read Only Report.txt");
        // Reaches the file through its short name; the attributes in the answer show that it was
        // found and is still read-only.
        const DWORD reached = GetFileAttributesW(u"C:\\Logs\\READON~1.TXT");
        if (!MoveFileW(u"C:\\Logs\\Renamed Report.txt", u"C:\\Logs\\Zz Moved Report.txt")) return std::u16string(u"not moved");
        return given + u" " + listed + u" " + wsi::toUtf16(std::to_string(reached)) + u" " +
               otherForm(GetShortPathNameW, u"C:\\Logs\\Zz Moved Report.txt");
    });
    // The new short name follows the new long one: "Zz Moved Report.txt" without its blanks begins
    // with ZZMOVE. Keeping the old RENAME~1.TXT would be wrong.
    EXPECT_EQ(wsi::toUtf8(seen), wsi::toUtf8(u"C:\\Logs\\READON~1.TXT Read Only Report.txt|READON~1.TXT " +
                                              wsi::toUtf16(std::to_string(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE)) +
                                              u" C:\\Logs\\ZZMOVE~1.TXT"));
}

// A short name belongs to one name in one folder: a file's second name (a hard link) in another
// folder has a short name of that folder, unique there, and a write through a short name
// reaches the entry that has it.
TEST_F(Files, ShortNamesBelongToOneNameOfOneFolder) {
    machine->writeFile(u"C:\\Final\\Document Final.txt", "final");
    // This question gives the file its short name before the second names are made, and it is
    // expected to keep that name afterwards.
    ASSERT_EQ(otherForm(GetShortPathNameW, u"C:\\Final\\Document Final.txt"), u"C:\\Final\\DOCUME~1.TXT");
    machine->writeFile(u"C:\\Drafts\\Document Draft.txt", "draft");
    // Second names, as a backup tool makes them: in another folder, and in the same one.
    const std::string first = machine->hostPath(u"C:\\Final\\Document Final.txt");
    // Made with the host's own call. Both names lead to the same inode, so a short name remembered
    // for the file alone would turn up under each of its names, in both folders.
    ASSERT_EQ(::link(first.c_str(), (machine->hostPath(u"C:\\Drafts") + "/Document Second.txt").c_str()), 0);
    ASSERT_EQ(::link(first.c_str(), (machine->hostPath(u"C:\\Final") + "/Document Copy.txt").c_str()), 0);
    EXPECT_EQ(alternateName(u"C:\\Drafts\\Document Draft.txt"), u"Document Draft.txt|DOCUME~1.TXT");
    // In Drafts the "~1" belongs to Document Draft.txt, so the second name gets "~2" there,
    // although the same file is "~1" in Final.
    EXPECT_EQ(alternateName(u"C:\\Drafts\\Document Second.txt"), u"Document Second.txt|DOCUME~2.TXT");
    EXPECT_EQ(alternateName(u"C:\\Final\\Document Final.txt"), u"Document Final.txt|DOCUME~1.TXT");
    // "Document Copy" sorts before "Document Final", yet gets "~2", because Document Final.txt
    // already had its short name.
    EXPECT_EQ(alternateName(u"C:\\Final\\Document Copy.txt"), u"Document Copy.txt|DOCUME~2.TXT");
    // DOCUME~1.TXT exists in both folders. CREATE_ALWAYS has to empty the entry of Drafts that
    // holds this short name, and must neither touch the one in Final nor make a new file called
    // DOCUME~1.TXT.
    HANDLE h = CreateFileW(u"C:\\Drafts\\DOCUME~1.TXT", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, "new draft", 9, &written, nullptr));
    CloseHandle(h);
    EXPECT_EQ(machine->readFile(u"C:\\Drafts\\Document Draft.txt"), "new draft");
    EXPECT_EQ(machine->readFile(u"C:\\Final\\Document Final.txt"), "final");
    // A name renamed away and back is given its short name anew, never one another entry holds.
    ASSERT_TRUE(MoveFileW(u"C:\\Drafts\\Document Draft.txt", u"C:\\Drafts\\d.txt"));
    machine->writeFile(u"C:\\Drafts\\Document Third.txt", "third");
    // Renaming the draft to d.txt set "~1" free, and the new file takes it.
    EXPECT_EQ(alternateName(u"C:\\Drafts\\Document Third.txt"), u"Document Third.txt|DOCUME~1.TXT");
    ASSERT_TRUE(MoveFileW(u"C:\\Drafts\\d.txt", u"C:\\Drafts\\Document Draft.txt"));
    // Back under its old name, the draft finds "~1" held by Document Third.txt and "~2" by
    // Document Second.txt, so it gets "~3".
    EXPECT_EQ(alternateName(u"C:\\Drafts\\Document Draft.txt"), u"Document Draft.txt|DOCUME~3.TXT");
    EXPECT_EQ(alternateName(u"C:\\Drafts\\Document Third.txt"), u"Document Third.txt|DOCUME~1.TXT");
}

// Byte-range locks as Windows documents them: a handle locks no range twice (an exclusive range
// overlaps nothing locked, a shared one only shared ranges), a range unlocks only as it was
// locked (not a part, not two at once), another handle neither reads an exclusive range nor
// writes into any locked range, and the locker writes its exclusive range but not its shared.
TEST_F(Files, ByteRangeLocksAsWindowsDocumentsThem) {
    machine->writeFile(u"C:\\Logs\\ranges.txt", std::string(100, 'x'));
    // Both handles share reading and writing, so a refusal in the rows below comes from the range
    // locks and not from the sharing of the open.
    const auto open = [] {
        return CreateFileW(u"C:\\Logs\\ranges.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    };
    HANDLE first = open();
    HANDLE second = open();
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    // Turns a result into text, so that one column of the table can hold either "ok" or the error.
    const auto answer = [](BOOL done) { return done ? std::string("ok") : "error " + std::to_string(GetLastError()); };
    // LOCKFILE_FAIL_IMMEDIATELY makes a conflict return at once; without it the rows that expect a
    // refusal would wait for ever. The range is offset and length in bytes, so (20, 10) covers
    // bytes 20 to 29.
    const auto lock = [&](HANDLE h, bool exclusive, DWORD offset, DWORD length) {
        OVERLAPPED at{};
        at.Offset = offset;
        return answer(LockFileEx(h, (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY, 0, length, 0, &at));
    };
    const auto unlock = [&](HANDLE h, DWORD offset, DWORD length) {
        OVERLAPPED at{};
        at.Offset = offset;
        return answer(UnlockFileEx(h, 0, length, 0, &at));
    };
    // Places the handle's own position and then reads four bytes, so read(second, 20) touches
    // bytes 20 to 23.
    const auto read = [&](HANDLE h, LONG offset) {
        char buffer[4];
        DWORD done = 0;
        SetFilePointer(h, offset, nullptr, FILE_BEGIN);
        return answer(ReadFile(h, buffer, sizeof buffer, &done, nullptr));
    };
    // Writes at most the five bytes of the literal, its null included; one row asks for all five
    // to cover bytes 20 to 24.
    const auto write = [&](HANDLE h, LONG offset, DWORD length = 4) {
        DWORD done = 0;
        SetFilePointer(h, offset, nullptr, FILE_BEGIN);
        return answer(WriteFile(h, "yyyy", length, &done, nullptr));
    };
    const std::string violation = "error " + std::to_string(ERROR_LOCK_VIOLATION);
    const std::string notLocked = "error " + std::to_string(ERROR_NOT_LOCKED);
    // The rows run in order and each one depends on the locks left by those before it. The first
    // handle ends up with bytes 0 to 9 exclusive and 20 to 29 and 25 to 34 shared. A write at 18
    // is refused because it reaches byte 20. Once 20 to 29 is unlocked, a write at 25 still meets
    // the other shared range, while bytes 20 to 24 are free.
    const struct Row {
        const char* step;
        std::function<std::string()> run;
        std::string windows;
    } rows[] = {
        {"an exclusive range", [&] { return lock(first, true, 0, 10); }, "ok"},
        {"the same range again", [&] { return lock(first, true, 0, 10); }, violation},
        {"a shared range over it", [&] { return lock(first, false, 5, 10); }, violation},
        {"a shared range", [&] { return lock(first, false, 20, 10); }, "ok"},
        {"a shared range over a shared one", [&] { return lock(first, false, 25, 10); }, "ok"},
        {"an exclusive range over a shared one", [&] { return lock(first, true, 28, 1); }, violation},
        {"unlocking a range not locked", [&] { return unlock(first, 40, 5); }, notLocked},
        {"unlocking a range spanning two", [&] { return unlock(first, 20, 15); }, notLocked},
        {"unlocking a part of a range", [&] { return unlock(first, 0, 5); }, notLocked},
        {"another handle unlocking it", [&] { return unlock(second, 0, 10); }, notLocked},
        {"another handle reads the exclusive range", [&] { return read(second, 0); }, violation},
        {"another handle writes the exclusive range", [&] { return write(second, 8); }, violation},
        {"another handle reads the shared range", [&] { return read(second, 20); }, "ok"},
        {"another handle writes the shared range", [&] { return write(second, 18); }, violation},
        {"another handle writes outside", [&] { return write(second, 50); }, "ok"},
        {"the locker writes its exclusive range", [&] { return write(first, 0); }, "ok"},
        {"the locker writes its shared range", [&] { return write(first, 20); }, violation},
        {"one of the overlapping shared ranges unlocked", [&] { return unlock(first, 20, 10); }, "ok"},
        {"the other still locks its bytes", [&] { return write(second, 25); }, violation},
        {"the bytes only the first locked are free", [&] { return write(second, 20, 5); }, "ok"},
        {"the other unlocked", [&] { return unlock(first, 25, 10); }, "ok"},
        {"its bytes are free", [&] { return write(second, 25); }, "ok"},
        {"the exclusive range unlocked", [&] { return unlock(first, 0, 10); }, "ok"},
        {"and free to read", [&] { return read(second, 0); }, "ok"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.run(), row.windows) << row.step;
    CloseHandle(first);
    CloseHandle(second);
}

// Byte-range locks belong to the handle: a second handle, of this process or a child, is kept
// out of an exclusive range and may share a shared one; closing the handle gives its locks up,
// and a wait for a range ends when the holder lets it go.
TEST_F(Files, ByteRangeLocksBelongToTheirHandle) {
    const auto open = [] {
        return CreateFileW(u"C:\\Logs\\a.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    };
    // Tries for the first byte of the file without waiting. Flags of 0 ask for a shared lock.
    const auto lock = [](HANDLE handle, DWORD flags) {
        OVERLAPPED at{};
        return LockFileEx(handle, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != FALSE;
    };
    HANDLE first = open();
    HANDLE second = open();
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    OVERLAPPED at{};
    // The start of the range is passed in the OVERLAPPED, so a null one is refused, and so is a
    // length of zero below.
    EXPECT_FALSE(LockFileEx(first, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(LockFileEx(first, LOCKFILE_EXCLUSIVE_LOCK, 0, 0, 0, &at));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Shared with shared; an exclusive one waits for both to go.
    EXPECT_TRUE(lock(first, 0));
    EXPECT_TRUE(lock(second, 0));
    EXPECT_FALSE(lock(second, LOCKFILE_EXCLUSIVE_LOCK));
    // Both shared locks must go before the exclusive one can be had, since even one of them
    // refuses it.
    EXPECT_TRUE(UnlockFileEx(first, 0, 1, 0, &at));
    EXPECT_TRUE(UnlockFileEx(second, 0, 1, 0, &at));
    ASSERT_TRUE(lock(first, LOCKFILE_EXCLUSIVE_LOCK));
    EXPECT_FALSE(lock(second, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
    // Another range is free.
    OVERLAPPED further{};
    // The byte right after the locked one: ranges that only touch do not conflict. The second
    // handle keeps this lock, which does not get in the way of its later wait for byte 0.
    further.Offset = 1;
    EXPECT_TRUE(LockFileEx(second, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &further));
    // A child process is kept out as well.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE own = open();
        OVERLAPPED none{};
        std::_Exit(own != INVALID_HANDLE_VALUE &&
                           !LockFileEx(own, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &none) &&
                           GetLastError() == ERROR_LOCK_VIOLATION
                       ? 0
                       : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A waiting lock is granted once the holder's handle closes.
    std::atomic<bool> granted{false};
    std::thread waiter([&] {
        OVERLAPPED start{};
        // Without LOCKFILE_FAIL_IMMEDIATELY the call waits until the range is free.
        granted = LockFileEx(second, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &start) != FALSE;
    });
    // The first handle still holds byte 0 exclusively and is closed without an unlock, so closing
    // alone must release it. Whether the waiter asks before or after this line, it ends up with
    // the lock; join() then makes granted final before it is read.
    CloseHandle(first);
    waiter.join();
    EXPECT_TRUE(granted);
    CloseHandle(second);
}
