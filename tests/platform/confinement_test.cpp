// The machine is a jail: links planted in its drive, path forms and names never lead a file
// operation of the program to the host or to the machine's own stores.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "io.h"
#include "windows.h"
#include "wsi/machine.h"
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
    };
    for (const auto& c : cases) {
        c.act();
        expectHostUntouched(c.what);
    }
}

TEST_F(Confinement, LinksResolveInsideTheDrive) {
    // A link's absolute target is read as a path of the drive, so the host file is not seen.
    EXPECT_EQ(GetFileAttributesW(u"C:\\Links\\absFile"), INVALID_FILE_ATTRIBUTES);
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
        {u"C:\\Data\\" + std::u16string(256, u'n'), ERROR_FILENAME_EXCED_RANGE, {}},
        {u"C:\\Data\\" + std::u16string(255, u'n'), 0, {}},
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

}  // namespace
