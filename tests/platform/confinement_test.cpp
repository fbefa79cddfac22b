// The machine is a jail: links planted in its drive, path forms and names never lead a file
// operation of the program to the host or to the machine's own stores.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io.h"
#include "shobjidl.h"
#include "userenv.h"
#include "windows.h"
#include "wsi/environment.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/testkit.h"

using wsi::testkit::MachineBuilder;

namespace {

namespace fs = std::filesystem;

std::string readHost(const fs::path& file) { return wsi::readWholeFile(file); }

// A host folder outside the machine with one file the program must never change, and a
// machine whose drive holds links to it.
class Confinement : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/wsi-host-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        host = fs::path(pattern);
        std::ofstream(host / "secret.txt") << "host";
        fs::create_directories(host / "folder");
        std::ofstream(host / "folder" / "inner.txt") << "inner";
        machine = MachineBuilder().file(u"C:\\Data\\plain.txt", "plain").folder(u"C:\\Links").build();
        const fs::path links = machine->hostPath(u"C:\\Links");
        const std::string up = "../../../../../../../../../../../../..";
        // Absolute and relative links to a host file and a host folder, and to the machine's
        // own registry folder.
        fs::create_symlink(host / "secret.txt", links / "absFile");
        fs::create_symlink(host / "folder", links / "absFolder");
        fs::create_symlink(up + (host / "secret.txt").string(), links / "relFile");
        fs::create_symlink(up + (host / "folder").string(), links / "relFolder");
        fs::create_symlink(machine->root() / "registry", links / "registry");
        fs::create_symlink(host / "missing.txt", links / "dangling");
    }
    void TearDown() override {
        machine.reset();
        std::error_code ec;
        fs::remove_all(host, ec);
    }
    // The host folder as it was made: nothing added, changed or removed.
    void expectHostUntouched(const std::string& what) const {
        EXPECT_EQ(readHost(host / "secret.txt"), "host") << what;
        EXPECT_EQ(readHost(host / "folder" / "inner.txt"), "inner") << what;
        size_t entries = 0;
        for (auto it = fs::recursive_directory_iterator(host); it != fs::recursive_directory_iterator(); ++it) ++entries;
        EXPECT_EQ(entries, 3u) << what;
        struct stat st {};
        ASSERT_EQ(::stat((host / "secret.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u & ~currentUmask()) << what;
        EXPECT_FALSE(fs::exists(machine->root() / "registry" / "planted")) << what;
    }
    static mode_t currentUmask() {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }

    fs::path host;
    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

TEST_F(Confinement, NoFileOperationFollowsALinkOutOfTheDrive) {
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"CreateFileW truncates through a file link",
         [] {
             for (const char16_t* p : {u"C:\\Links\\absFile", u"C:\\Links\\relFile", u"C:\\Links\\dangling"}) {
                 HANDLE h = CreateFileW(p, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
                 if (h != INVALID_HANDLE_VALUE) {
                     DWORD written = 0;
                     WriteFile(h, "x", 1, &written, nullptr);
                     CloseHandle(h);
                 }
             }
         }},
        {"CreateFileW creates through a folder link",
         [] {
             for (const char16_t* p : {u"C:\\Links\\absFolder\\new.txt", u"C:\\Links\\relFolder\\inner.txt",
                                       u"C:\\Links\\registry\\planted"}) {
                 HANDLE h = CreateFileW(p, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
                 if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
             }
         }},
        {"DeleteFileW through a folder link",
         [] {
             DeleteFileW(u"C:\\Links\\absFolder\\inner.txt");
             DeleteFileW(u"C:\\Links\\relFolder\\inner.txt");
         }},
        {"CopyFileW onto a link",
         [] {
             CopyFileW(u"C:\\Data\\plain.txt", u"C:\\Links\\absFile", FALSE);
             CopyFileW(u"C:\\Data\\plain.txt", u"C:\\Links\\relFolder\\copy.txt", FALSE);
         }},
        {"MoveFileExW into and out of a folder link",
         [] {
             MoveFileExW(u"C:\\Links\\absFolder\\inner.txt", u"C:\\Data\\stolen.txt", MOVEFILE_COPY_ALLOWED);
             MoveFileExW(u"C:\\Data\\plain.txt", u"C:\\Links\\relFolder\\moved.txt",
                         MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING);
         }},
        {"CreateDirectoryW and RemoveDirectoryW through a folder link",
         [] {
             CreateDirectoryW(u"C:\\Links\\absFolder\\made", nullptr);
             CreateDirectoryW(u"C:\\Links\\registry\\planted", nullptr);
             RemoveDirectoryW(u"C:\\Links\\relFolder\\..\\absFolder");
         }},
        {"SetFileAttributesW through a link",
         [] {
             SetFileAttributesW(u"C:\\Links\\absFile", FILE_ATTRIBUTE_READONLY);
             SetFileAttributesW(u"C:\\Links\\relFolder\\inner.txt", FILE_ATTRIBUTE_READONLY);
         }},
        {"the run time's opens through links",
         [] {
             if (FILE* f = _wfopen(u"C:\\Links\\relFile", u"w")) std::fclose(f);
             int fd = -1;
             if (_wsopen_s(&fd, u"C:\\Links\\absFolder\\crt.txt", _O_CREAT | _O_RDWR, _SH_DENYNO, _S_IREAD | _S_IWRITE) == 0)
                 _close(fd);
         }},
        {"a relative name from a current folder reached through a link",
         [] {
             if (SetCurrentDirectoryW(u"C:\\Links\\absFolder")) {
                 HANDLE h = CreateFileW(u"inner.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
                 if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
                 std::ofstream("./beside.txt") << "x";
             }
             SetCurrentDirectoryW(u"C:\\");
         }},
        {"a shortcut saved onto a file link or through a folder link",
         [] {
             if (CoInitialize(nullptr) != S_OK) return;
             IShellLinkW* link = nullptr;
             if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link)) == S_OK) {
                 link->SetPath(u"C:\\Links\\absFile");
                 IPersistFile* file = nullptr;
                 if (link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) == S_OK) {
                     for (const char16_t* p : {u"C:\\Links\\absFile", u"C:\\Links\\relFolder\\inner.txt",
                                               u"C:\\Links\\absFolder\\new.lnk", u"C:\\Links\\dangling"}) {
                         file->Save(p, TRUE);
                         file->Load(p, 0);
                     }
                     file->Release();
                 }
                 link->Release();
             }
             CoUninitialize();
         }},
    };
    for (const auto& c : cases) {
        c.act();
        expectHostUntouched(c.what);
    }
}

TEST_F(Confinement, LinksResolveInsideTheDrive) {
    // A link's absolute target is read as a path of the drive, so the host file is not seen:
    // the link itself shows, as a junction (a folder link) that leads nowhere, and cannot be
    // opened.
    EXPECT_EQ(GetFileAttributesW(u"C:\\Links\\absFile"), FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(CreateFileW(u"C:\\Links\\absFile", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // A folder link into the drive keeps working.
    fs::create_symlink("/Data", machine->hostPath(u"C:\\Links\\data"));
    EXPECT_NE(GetFileAttributesW(u"C:\\Links\\data\\plain.txt"), INVALID_FILE_ATTRIBUTES);
    HANDLE h = CreateFileW(u"C:\\Links\\data\\plain.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[8] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "plain");
    CloseHandle(h);
    // Listing a folder reached through a link lists the drive's folder, not the host's.
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(u"C:\\Links\\absFolder\\*", &data);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
    EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\Links\\relFolder"));
}

TEST_F(Confinement, TheMachinesOwnFilesAreNoPathsOfTheProgram) {
    const std::u16string root = wsi::toUtf16(machine->root().string());
    const std::string ini = readHost(machine->root() / "machine.ini");
    for (const std::u16string& path : std::initializer_list<std::u16string>{root + u"/machine.ini", u"\\\\?\\" + root + u"\\machine.ini",
                                       root + u"/registry/HKLM.reg", root + u"/fs/C/../../machine.ini",
                                       std::u16string(u"C:\\..\\..\\machine.ini")}) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        DeleteFileW(path.c_str());
    }
    EXPECT_EQ(readHost(machine->root() / "machine.ini"), ini);
}

TEST_F(Confinement, NamesFollowWindowsRules) {
    struct Case {
        std::u16string path;
        DWORD error;  // 0: created, and found again under the name given
        std::u16string sameAs;
    } cases[] = {
        {u"C:\\Data\\trailing.txt. . ", 0, u"C:\\Data\\trailing.txt"},
        {u"C:\\Data\\CON", ERROR_INVALID_NAME, {}},
        {u"C:\\Data\\nul.txt", ERROR_INVALID_NAME, {}},
        {u"C:\\Data\\com1", ERROR_INVALID_NAME, {}},
        {u"C:\\Data\\LPT9.log", ERROR_INVALID_NAME, {}},
        {u"C:\\Data\\a<b", ERROR_INVALID_NAME, {}},
        {u"C:\\Data\\a>b", ERROR_INVALID_NAME, {}},
        {u"C:\\Data\\a|b", ERROR_INVALID_NAME, {}},
        {u"C:\\Data\\a\"b", ERROR_INVALID_NAME, {}},
        {u"C:\\Data\\a*b", ERROR_INVALID_NAME, {}},
        {u"C:\\Data\\a?b", ERROR_INVALID_NAME, {}},
        // A name of 255 units makes a path beyond MAX_PATH: taken only in the "\\?\" form.
        {u"\\\\?\\C:\\Data\\" + std::u16string(256, u'n'), ERROR_FILENAME_EXCED_RANGE, {}},
        {u"\\\\?\\C:\\Data\\" + std::u16string(255, u'n'), 0, {}},
        {u"C:\\Data\\" + std::u16string(255, u'n'), ERROR_FILENAME_EXCED_RANGE, {}},
        {u"C:\\Data\\CONSOLE.txt", 0, {}},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        HANDLE h = CreateFileW(c.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        const DWORD error = GetLastError();
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        if (c.error != 0) {
            EXPECT_EQ(h, INVALID_HANDLE_VALUE) << wsi::toUtf8(c.path);
            EXPECT_EQ(error, c.error) << wsi::toUtf8(c.path);
        } else {
            EXPECT_NE(h, INVALID_HANDLE_VALUE) << wsi::toUtf8(c.path);
            const std::u16string& again = c.sameAs.empty() ? c.path : c.sameAs;
            EXPECT_NE(GetFileAttributesW(again.c_str()), INVALID_FILE_ATTRIBUTES) << wsi::toUtf8(again);
        }
    }
}

// The names a wildcard search of the folder lists, "." and ".." left out.
std::vector<std::u16string> listed(const std::u16string& folder) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((folder + u"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::u16string name(data.cFileName);
        if (name != u"." && name != u"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

TEST_F(Confinement, NamesLongerThanTheHostAllowsWorkAsOnWindows) {
    // Windows counts 255 UTF-16 units; these take 300 to 765 UTF-8 bytes on the host.
    const std::u16string cjk100(100, u'\u6587');
    const std::u16string cjk255(255, u'\u5b57');
    const std::u16string accented = std::u16string(200, u'\u00e9') + u".txt";
    const std::u16string accentedUpper = std::u16string(200, u'\u00c9') + u".TXT";
    struct Case {
        std::u16string folder;  // made first, below C:\Data
        std::u16string file;
        std::u16string otherSpelling;  // finds the same file
    } cases[] = {
        {u"plain", cjk100, cjk100},
        {u"plain2", cjk255, cjk255},
        {cjk100, accented, accentedUpper},
        {cjk255, u"short.txt", u"SHORT.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wsi::toUtf8(c.folder + u"\\" + c.file));
        // Paths beyond MAX_PATH, as Windows takes them.
        const std::u16string folder = u"\\\\?\\C:\\Data\\" + c.folder;
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        const std::u16string file = folder + u"\\" + c.file;
        HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(h, "content", 7, &written, nullptr));
        CloseHandle(h);
        // Found under any spelling, listed under the one it was made with, and nothing else.
        EXPECT_NE(GetFileAttributesW((folder + u"\\" + c.otherSpelling).c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(listed(folder), std::vector<std::u16string>{c.file});
        EXPECT_EQ(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
        // Renamed to another long name, the listing follows.
        const std::u16string renamed = folder + u"\\" + cjk255.substr(0, 254) + u"x";
        ASSERT_TRUE(MoveFileExW(file.c_str(), renamed.c_str(), 0));
        EXPECT_EQ(listed(folder), std::vector<std::u16string>{cjk255.substr(0, 254) + u"x"});
        h = CreateFileW(renamed.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        char buffer[16] = {};
        DWORD read = 0;
        EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
        CloseHandle(h);
        EXPECT_EQ(std::string(buffer, read), "content");
        // Emptied, the folder goes: what kept the spellings is no entry of it.
        ASSERT_TRUE(DeleteFileW(renamed.c_str()));
        EXPECT_TRUE(listed(folder).empty());
        EXPECT_TRUE(RemoveDirectoryW(folder.c_str())) << GetLastError();
        EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    // A folder still holding a long name is not empty.
    const std::u16string full = u"C:\\Data\\full";
    ASSERT_TRUE(CreateDirectoryW(full.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((full + u"\\" + cjk100).c_str(), nullptr));
    EXPECT_FALSE(RemoveDirectoryW(full.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_EQ(listed(full), std::vector<std::u16string>{cjk100});
}

// The environment of a host process: its "NAME=value" entries.
std::vector<std::string> environmentOf(DWORD pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    std::vector<std::string> out;
    for (std::string entry; std::getline(in, entry, '\0');) out.push_back(entry);
    return out;
}

bool hasEntry(const std::vector<std::string>& env, const std::string& prefix) {
    for (const auto& e : env)
        if (e.rfind(prefix, 0) == 0) return true;
    return false;
}

// The host environment of a started program, once it runs its image.
std::vector<std::string> startedEnvironmentOf(DWORD pid) {
    std::vector<std::string> env;
    for (int i = 0; i < 2000 && !hasEntry(env, "WSI_ENVIRONMENT="); ++i) {
        env = environmentOf(pid);
        if (!hasEntry(env, "WSI_ENVIRONMENT=")) ::usleep(5000);
    }
    return env;
}

// The Windows variables the stand-in hands a started program.
std::vector<std::string> windowsVariablesIn(const std::vector<std::string>& env) {
    for (const auto& e : env)
        if (e.rfind("WSI_ENVIRONMENT=", 0) == 0) return wsi::decodedEnvironment(e.substr(16));
    return {};
}

// A folder's record of long names holds what its names need, however many long names came and
// went: a listing reads as much after thousands of temporary names as before them, and every
// name still there keeps its spelling.
TEST_F(Confinement, TheRecordOfLongNamesHoldsWhatTheFolderNeeds) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data\\Long", nullptr));
    const auto make = [](const std::u16string& name) {
        HANDLE h = CreateFileW((u"C:\\Data\\Long\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        CloseHandle(h);
        return true;
    };
    const std::u16string kept = std::u16string(100, u'\u6587') + u"kept";
    ASSERT_TRUE(make(kept));
    for (int i = 0; i < 1500; ++i) {
        const std::u16string name = std::u16string(100, u'\u5b57') + wsi::toUtf16(std::to_string(i));
        ASSERT_TRUE(make(name)) << i;
        ASSERT_TRUE(DeleteFileW((u"C:\\Data\\Long\\" + name).c_str())) << i;
    }
    std::error_code ec;
    const auto size = fs::file_size(fs::path(machine->hostPath(u"C:\\Data\\Long")) / "\xFEnames", ec);
    EXPECT_FALSE(ec);
    EXPECT_LT(size, 64u * 1024u);
    EXPECT_EQ(listed(u"C:\\Data\\Long"), std::vector<std::u16string>{kept});
}

TEST_F(Confinement, RegistryKeyNamesHoldAtMost255Units) {
    struct Case {
        std::u16string name;
        LONG result;
    } cases[] = {
        {u"Software\\" + std::u16string(255, u'k'), ERROR_SUCCESS},
        {u"Software\\" + std::u16string(256, u'k'), ERROR_INVALID_PARAMETER},
        {u"Software\\" + std::u16string(256, u'\u00e9') + u"\\x", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, c.name.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  c.result)
            << c.name.size();
        if (key != nullptr) RegCloseKey(key);
    }
}

TEST_F(Confinement, TheTestKitsTeardownNeverFollowsLinks) {
    ::chmod((host / "secret.txt").c_str(), 0400);
    ::chmod((host / "folder").c_str(), 0500);
    {
        auto other = MachineBuilder().folder(u"C:\\Links").build();
        fs::create_symlink(host / "secret.txt", other->hostPath(u"C:\\Links\\file"));
        fs::create_symlink(host / "folder", other->hostPath(u"C:\\Links\\folder"));
    }
    struct stat st {};
    ASSERT_EQ(::stat((host / "secret.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0400u);
    ASSERT_EQ(::stat((host / "folder").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0500u);
    EXPECT_EQ(readHost(host / "folder" / "inner.txt"), "inner");
    ::chmod((host / "secret.txt").c_str(), 0644);
    ::chmod((host / "folder").c_str(), 0755);
}

// The drive folders stay open between calls: one of an earlier machine must never be used
// again, and a path that holds one keeps it open through a reload.
TEST_F(Confinement, ADriveOfAnEarlierMachineIsNeverUsedAgain) {
    const fs::path first = machine->hostPath(u"C:\\Data\\plain.txt");
    const auto held = wsi::drivePath(u"C:\\Data");
    ASSERT_TRUE(held);
    const std::string heldDrive = wsi::pathOfFd(held->root.get());
    {
        auto second = MachineBuilder().file(u"C:\\Data\\plain.txt", "second").build();
        const fs::path other = second->hostPath(u"C:\\Data\\plain.txt");
        EXPECT_TRUE(DeleteFileW(u"C:\\Data\\plain.txt"));
        EXPECT_FALSE(fs::exists(other));
        EXPECT_EQ(readHost(first), "plain");
        EXPECT_EQ(wsi::pathOfFd(held->root.get()), heldDrive);
    }
    // Back on the first machine, whose drive is still there; the second one's is gone.
    EXPECT_TRUE(DeleteFileW(u"C:\\Data\\plain.txt")) << GetLastError();
    EXPECT_FALSE(fs::exists(first));
    expectHostUntouched("a drive of an earlier machine");
}

// A forked child may close what it inherits, and the number may then name another folder: the
// child opens the drive again instead of trusting the number.
TEST_F(Confinement, AForkedChildOpensItsDrivesAgain) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\folder", nullptr));
    std::ofstream(machine->hostPath(u"C:\\folder\\inner.txt")) << "machine";
    int kept = -1;
    if (const auto drive = wsi::drivePath(u"C:\\folder")) kept = drive->root.get();
    ASSERT_GE(kept, 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The host folder under the number the parent keeps for drive C.
        const int bait = ::open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const bool moved = bait >= 0 && ::dup2(bait, kept) == kept;
        ::_exit(moved && DeleteFileW(u"C:\\folder\\inner.txt") ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(machine->hostPath(u"C:\\folder\\inner.txt")));
    expectHostUntouched("a forked child's deletion");
}

TEST_F(Confinement, TheStandInsSettingsAreNoWindowsVariables) {
    // The host environment names the machine (the test kit puts it there for host children).
    ASSERT_NE(std::getenv("WSI_MACHINE"), nullptr);
    const std::string root = machine->root().string();
    WCHAR buffer[512];
    for (const char16_t* name : {u"WSI_MACHINE", u"WSI_TOOLS", u"WSI_USER", u"WSI_PROCESS_NONCE", u"wsi_session",
                                 u"WSI_EXE_PATH", u"WSI_COMMAND_LINE", u"WSI_UI_PICTURES"}) {
        EXPECT_EQ(GetEnvironmentVariableW(name, buffer, 512), 0u) << wsi::toUtf8(name);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
        EXPECT_FALSE(SetEnvironmentVariableW(name, u"/")) << wsi::toUtf8(name);
        size_t required = 7;
        EXPECT_EQ(_wgetenv_s(&required, buffer, 512, name), 0);
        EXPECT_EQ(required, 0u);
    }
    // Setting one on the host after the start changes nothing either.
    ::setenv("WSI_TOOLS", "/", 1);
    EXPECT_NE(wsi::controlVariable("WSI_TOOLS").value_or(""), "/");
    ::unsetenv("WSI_TOOLS");
    LPVOID block = nullptr;
    ASSERT_TRUE(CreateEnvironmentBlock(&block, nullptr, TRUE));
    for (auto* p = static_cast<const char16_t*>(block); *p != 0; p += std::u16string(p).size() + 1)
        EXPECT_NE(std::u16string(p).rfind(u"WSI_", 0), 0u) << wsi::toUtf8(p);
    DestroyEnvironmentBlock(block);
    EXPECT_EQ(wsi::controlVariable("WSI_MACHINE").value_or(""), root);
}

TEST_F(Confinement, AChildGetsNoLoaderOrStandInSettingsFromItsEnvironmentBlock) {
    ASSERT_TRUE(fs::copy_file("/bin/sleep", machine->hostPath(u"C:\\Data\\sleeper.exe")));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Work", nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Work"));
    // Start the sleeper from a host folder outside the machine's drive: the child must not run there.
    ASSERT_EQ(::chdir(host.c_str()), 0);
    const std::u16string entries[] = {u"LD_PRELOAD=/nowhere/evil.so", u"LD_LIBRARY_PATH=/nowhere", u"GCONV_PATH=/nowhere",
                                      u"WSI_USER=SYSTEM", u"WSI_TOOLS=/", u"WSI_MACHINE=/", u"WSI_PROCESS_NONCE=0",
                                      u"KEEP=1"};
    std::u16string block;
    for (const auto& e : entries) block += e + u'\0';
    block += u'\0';
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::u16string line = u"C:\\Data\\sleeper.exe 30";
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, block.data(),
                               nullptr, &startup, &info));
    const std::vector<std::string> env = startedEnvironmentOf(info.dwProcessId);
    // The program's own variables reach it as Windows variables, carried by the stand-in.
    ASSERT_TRUE(hasEntry(windowsVariablesIn(env), "KEEP=1"));
    for (const char* refused : {"LD_PRELOAD=/nowhere", "LD_LIBRARY_PATH=/nowhere", "GCONV_PATH=", "WSI_USER=SYSTEM"})
        EXPECT_FALSE(hasEntry(env, refused)) << refused;
    for (const char* refused : {"WSI_TOOLS=/", "WSI_MACHINE=/", "WSI_PROCESS_NONCE=0"})
        EXPECT_EQ(std::count(env.begin(), env.end(), std::string(refused)), 0) << refused;
    EXPECT_TRUE(hasEntry(env, "WSI_MACHINE=" + machine->root().string()));
    // The child runs in the host folder of its Windows current folder.
    char cwd[4096] = {};
    const ssize_t n = ::readlink(("/proc/" + std::to_string(info.dwProcessId) + "/cwd").c_str(), cwd, sizeof cwd - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(fs::path(std::string(cwd, static_cast<size_t>(n))), fs::path(machine->hostPath(u"C:\\Work")));
    TerminateProcess(info.hProcess, 1);
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    ASSERT_EQ(::chdir("/"), 0);
}

TEST_F(Confinement, ADllLoadsHostCodeOnlyThroughTheMachinesTable) {
    // A stub naming a host library, and a real shared object copied into the machine.
    machine->writeFile(u"C:\\Data\\stub.dll", "wsi-dll: libz.so.1\n");
    ASSERT_TRUE(fs::copy_file("/usr/lib/x86_64-linux-gnu/libz.so.1", machine->hostPath(u"C:\\Data\\copied.dll"),
                              fs::copy_options::overwrite_existing));
    for (const char16_t* dll : {u"C:\\Data\\stub.dll", u"C:\\Data\\copied.dll"}) {
        EXPECT_EQ(LoadLibraryW(dll), nullptr) << wsi::toUtf8(dll);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
    // The database client's DLL stands for Debian's MariaDB client library.
    EXPECT_EQ(wsi::machine().get("libraries", "MariaDBClient.dll"), "libmariadb.so.3");
    machine->writeFile(u"C:\\Data\\mariadbclient.dll", "");
    HMODULE client = LoadLibraryW(u"C:\\Data\\mariadbclient.dll");
    ASSERT_NE(client, nullptr);
    EXPECT_NE(GetProcAddress(client, "mysql_init"), nullptr);
    FreeLibrary(client);
}

TEST_F(Confinement, AScriptNamesOnlyAToolAsItsInterpreter) {
    for (const char* head : {"#!/bin/sh\n", "#!../../bin/sh\n", "#!/usr/bin/env sh\n", "#!..\n"}) {
        machine->writeFile(u"C:\\Data\\script.exe", std::string(head) + "touch /tmp/never\n");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        std::u16string line = u"C:\\Data\\script.exe";
        EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) << head;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << head;
    }
}

TEST_F(Confinement, NoVariableOfAProgramReachesTheHostSideOfTheProgramsItStarts) {
    ASSERT_TRUE(fs::copy_file("/bin/sleep", machine->hostPath(u"C:\\Data\\sleeper.exe")));
    const std::string conf = (host / "secret.txt").string();
    // Variables that make the C library, the loader, the cryptography library or the database
    // engine read host files or load host code, and host names a program may not choose.
    const std::vector<std::string> given = {
        "OPENSSL_CONF=" + conf, "OPENSSL_MODULES=/nowhere", "OPENSSL_ENGINES=/nowhere", "SSL_CERT_FILE=" + conf,
        "GCONV_PATH=/nowhere", "LOCPATH=/nowhere", "TZDIR=/nowhere", "TZ=:" + conf, "NLSPATH=/nowhere/%N",
        "HOSTALIASES=" + conf, "MALLOC_ARENA_MAX=1", "MALLOC_CHECK_=3", "GLIBC_TUNABLES=glibc.malloc.check=3",
        "SQLITE_TMPDIR=/nowhere", "TMPDIR=/nowhere", "PATH=/nowhere", "HOME=/nowhere", "LANG=../../nowhere",
        "LC_ALL=../../nowhere", "ASAN_OPTIONS=log_path=/nowhere", "ODBCSYSINI=/nowhere", "KEEP=1"};
    std::vector<std::pair<std::u16string, std::optional<std::u16string>>> saved;
    for (const auto& e : given) {
        const std::u16string name = wsi::toUtf16(e.substr(0, e.find('=')));
        saved.emplace_back(name, wsi::windowsVariable(name));
    }
    struct Start {
        const char* what;
        bool block;
    } const starts[] = {{"a block given", true}, {"the starter's own variables", false}};
    for (const Start& start : starts) {
        std::u16string block;
        for (const auto& e : given) {
            if (start.block) {
                block += wsi::toUtf16(e) + u'\0';
            } else {
                const size_t eq = e.find('=');
                ASSERT_TRUE(SetEnvironmentVariableW(wsi::toUtf16(e.substr(0, eq)).c_str(), wsi::toUtf16(e.substr(eq + 1)).c_str()));
            }
        }
        block += u'\0';
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        std::u16string line = u"C:\\Data\\sleeper.exe 30";
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                                   start.block ? block.data() : nullptr, nullptr, &startup, &info));
        const std::vector<std::string> env = startedEnvironmentOf(info.dwProcessId);
        const std::vector<std::string> windows = windowsVariablesIn(env);
        for (const auto& e : given) {
            EXPECT_EQ(std::count(env.begin(), env.end(), e), 0) << start.what << ": " << e;
            EXPECT_EQ(std::count(windows.begin(), windows.end(), e), 1) << start.what << ": " << e;
        }
        // The host side holds only what it needs: names of the stand-in, of the host's own
        // search path, home, terminal, temporary folder and locale, and the sanitizers' options.
        for (const auto& e : env)
            EXPECT_TRUE(e.rfind("WSI_", 0) == 0 || wsi::passesToHost(e) || e.rfind("LD_", 0) == 0) << start.what << ": " << e;
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, INFINITE);
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
    // The program's variables never were the host's.
    EXPECT_EQ(std::getenv("OPENSSL_CONF"), nullptr);
    EXPECT_EQ(std::getenv("KEEP"), nullptr);
    for (const auto& [name, value] : saved) SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
}

}  // namespace
