// Replacing a whole file: the target holds its old or its new bytes, a name planted beside it is
// never written through, and every failure is reported with the old bytes kept.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7SafeSave.h"
#include "wsi/testkit.h"
#include "wsi/testkit_fork.h"
#include "../platform/security_descriptor.h"

namespace Morv {
namespace {

const Q7String target(u"C:\\data\\settings.cfg");
const std::string previous = "previous content of the settings";
const std::string userBytes = "the user's own file";

class Q7SafeSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine = wsi::testkit::MachineBuilder()
                      .file(target.str(), previous)
                      .file(u"C:\\user\\notes.txt", userBytes)
                      .build();
    }

    std::string read(const Q7String& path) const { return machine->readFile(path.str()); }

    // The names in the target's folder.
    std::set<std::string> folderNames() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine->hostPath(u"C:\\data")))
            names.insert(entry.path().filename().string());
        return names;
    }

    void hardLink(const std::u16string& at, const std::u16string& to) const {
        ASSERT_EQ(::link(machine->hostPath(to).c_str(), machine->hostPath(at).c_str()), 0);
    }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

TEST_F(Q7SafeSaveTest, ASaveReplacesTheWholeFileAndLeavesNoOtherName) {
    uint32_t error = 77;
    ASSERT_TRUE(Q7SafeSave::saveFile(target, "new", 3, &error));
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(folderNames(), std::set<std::string>{"settings.cfg"});
    // A file that did not exist is made.
    const Q7String fresh(u"C:\\data\\fresh.cfg");
    ASSERT_TRUE(Q7SafeSave::saveFile(fresh, "", 0));
    EXPECT_EQ(read(fresh), "");
}

TEST_F(Q7SafeSaveTest, TheTemporaryNameIsFreshEachTimeAndOfTheTargetsForm) {
    std::set<std::u16string> names;
    for (int i = 0; i < 8; ++i) {
        Q7SafeSave save(target);
        ASSERT_TRUE(save.begin());
        uint32_t id = 0;
        EXPECT_TRUE(Q7SafeSave::isTemporaryName(target, save.temporaryPath(), &id));
        EXPECT_EQ(id, GetCurrentProcessId());
        names.insert(save.temporaryPath().str());
    }
    EXPECT_EQ(names.size(), 8u);
    // Every one is gone with its save.
    EXPECT_EQ(folderNames(), std::set<std::string>{"settings.cfg"});
}

// A link or a second name of a user's file at the target's own name: the save replaces the
// name, never what it leads to; appending does not take the user's bytes for the file's.
TEST_F(Q7SafeSaveTest, ALinkAtTheTargetIsReplacedNeverWrittenThrough) {
    struct Case {
        const char* name;
        bool symbolic;
        bool appending;
    };
    for (const Case& c : {Case{"hard link", false, false}, Case{"symbolic link", true, false},
                          Case{"hard link, appending", false, true}, Case{"symbolic link, appending", true, true}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(machine->hostPath(target.str()));
        if (c.symbolic) {
            machine->link(target.str(), "../user/notes.txt");
        } else {
            hardLink(target.str(), u"C:\\user\\notes.txt");
        }
        Q7SafeSave save(target);
        ASSERT_TRUE(save.begin());
        if (c.appending) {
            EXPECT_FALSE(save.copyTarget());
            EXPECT_EQ(save.lastError(), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
            EXPECT_FALSE(save.commit());
        } else {
            ASSERT_TRUE(save.write("ours", 4));
            ASSERT_TRUE(save.commit());
            EXPECT_EQ(read(target), "ours");
            EXPECT_FALSE(machine->linkExists(target.str()));
        }
        EXPECT_EQ(read(u"C:\\user\\notes.txt"), userBytes);
        std::set<std::string> expected{"settings.cfg"};
        EXPECT_EQ(folderNames(), expected);
    }
}

TEST_F(Q7SafeSaveTest, AppendingCopiesWhatTheFileHoldsFirst) {
    Q7SafeSave save(target);
    ASSERT_TRUE(save.begin());
    ASSERT_TRUE(save.copyTarget());
    ASSERT_TRUE(save.write("+record", 7));
    ASSERT_TRUE(save.commit());
    EXPECT_EQ(read(target), previous + "+record");
    // A missing file holds nothing to copy.
    const Q7String fresh(u"C:\\data\\fresh.cfg");
    Q7SafeSave first(fresh);
    ASSERT_TRUE(first.begin());
    ASSERT_TRUE(first.copyTarget());
    ASSERT_TRUE(first.write("one", 3));
    ASSERT_TRUE(first.commit());
    EXPECT_EQ(read(fresh), "one");
}

TEST_F(Q7SafeSaveTest, RewritingFromTheStartKeepsOneCopy) {
    Q7SafeSave save(target);
    ASSERT_TRUE(save.begin());
    ASSERT_TRUE(save.write("abc", 3));
    ASSERT_TRUE(save.rewind());
    ASSERT_TRUE(save.write("abcd", 4));
    ASSERT_TRUE(save.commit());
    EXPECT_EQ(read(target), "abcd");
}

// Each failure leaves the target byte for byte, no temporary file, and a result that says so.
TEST_F(Q7SafeSaveTest, EveryFailedStepKeepsThePreviousFile) {
    struct Case {
        const char* name;
        std::function<bool(Q7SafeSave&)> steps;
        uint32_t error;
    };
    HANDLE reader = INVALID_HANDLE_VALUE;
    const Case cases[] = {
        {"commit without begin", [](Q7SafeSave& save) { return save.commit(); }, ERROR_INVALID_HANDLE},
        {"write without begin", [](Q7SafeSave& save) { return save.write("x", 1); }, ERROR_INVALID_HANDLE},
        {"a reader without delete sharing at the move",
         [&](Q7SafeSave& save) {
             reader = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
             const bool ok = save.begin() && save.write("new", 3) && save.commit();
             CloseHandle(reader);
             return ok;
         },
         ERROR_SHARING_VIOLATION},
        {"a folder at the target",
         [&](Q7SafeSave& save) {
             std::filesystem::remove(machine->hostPath(target.str()));
             std::filesystem::create_directory(machine->hostPath(target.str()));
             const bool ok = save.begin() && save.write("new", 3) && save.commit();
             std::filesystem::remove(machine->hostPath(target.str()));
             machine->writeFile(target.str(), previous);
             return ok;
         },
         ERROR_ACCESS_DENIED},
        {"a flush the disk refuses",
         [](Q7SafeSave& save) {
             const wsi::testkit::RefusedFileCall refused(wsi::testkit::RefusedFileCall::flush, "settings.cfg.*.tmp",
                                                         ERROR_WRITE_FAULT);
             return save.begin() && save.write("new", 3) && save.commit();
         },
         ERROR_WRITE_FAULT},
        {"a write the disk refuses",
         [](Q7SafeSave& save) {
             const wsi::testkit::RefusedFileCall refused(wsi::testkit::RefusedFileCall::write, "settings.cfg.*.tmp",
                                                         ERROR_DISK_FULL);
             const bool ok = save.begin() && save.write("new", 3);
             return save.commit() && ok;
         },
         ERROR_DISK_FULL},
        {"a missing folder",
         [&](Q7SafeSave&) {
             Q7SafeSave elsewhere(u"C:\\missing\\settings.cfg");
             const bool ok = elsewhere.begin();
             EXPECT_EQ(elsewhere.lastError(), static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
             return ok;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Q7SafeSave save(target);
        EXPECT_FALSE(c.steps(save));
        EXPECT_EQ(save.lastError(), c.error);
        EXPECT_EQ(save.failed(), c.error != 0);
        EXPECT_TRUE(save.temporaryPath().isEmpty());
        EXPECT_EQ(read(target), previous);
        EXPECT_EQ(folderNames(), std::set<std::string>{"settings.cfg"});
    }
}

// A file-size limit stands in for a full disk.
TEST_F(Q7SafeSaveTest, AFullDiskKeepsThePreviousFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto save = [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(10);
        const std::string big(4096, 'x');
        uint32_t error = 0;
        if (Q7SafeSave::saveFile(target, big.data(), static_cast<uint32_t>(big.size()), &error)) std::_Exit(11);
        if (error != ERROR_DISK_FULL) std::_Exit(12);
        if (read(target) != previous) std::_Exit(13);
        if (folderNames() != std::set<std::string>{"settings.cfg"}) std::_Exit(14);
        std::_Exit(0);
    };
    EXPECT_EXIT(save(), ::testing::ExitedWithCode(0), "");
}

// Temporary files of processes that ended go at the next save; this process's own, names of
// another form and folders stay.
TEST_F(Q7SafeSaveTest, TheNextSaveRemovesTemporaryFilesOfEndedProcesses) {
    Q7String own;
    own.format(u"settings.cfg.%u-0123456789abcdef.tmp", static_cast<uint32_t>(GetCurrentProcessId()));
    const std::set<std::string> kept{"settings.cfg",
                                     own.toStdString(),
                                     "settings.cfg.tmp",
                                     "settings.cfg.4000000-0123456789abcde.tmp",
                                     "settings.cfg.4000000-0123456789abcdefa.tmp",
                                     "settings.cfg.x4000000-0123456789abcdef.tmp",
                                     "settings.cfg.4000000-0123456789abcdeg.tmp",
                                     "other.cfg.4000000-0123456789abcdef.tmp"};
    const std::set<std::string> stale{"settings.cfg.4000000-0123456789abcdef.tmp", "SETTINGS.CFG.4000001-FEDCBA9876543210.TMP"};
    for (const std::string& name : kept)
        if (name != "settings.cfg") machine->writeFile(u"C:\\data\\" + Q7String(name.c_str()).str(), "x");
    for (const std::string& name : stale) machine->writeFile(u"C:\\data\\" + Q7String(name.c_str()).str(), "x");
    std::filesystem::create_directory(machine->hostPath(u"C:\\data\\settings.cfg.4000002-0123456789abcdef.tmp"));
    ASSERT_TRUE(Q7SafeSave::saveFile(target, "new", 3));
    std::set<std::string> expected = kept;
    expected.insert("settings.cfg.4000002-0123456789abcdef.tmp");
    EXPECT_EQ(folderNames(), expected);
}

// One append: what the file holds, then the record, moved over it.
bool append(const Q7String& path, const std::string& record) {
    Q7SafeSave save(path);
    return save.begin() && save.copyTarget() && save.write(record.data(), static_cast<uint32_t>(record.size())) &&
           save.commit();
}

// A move written through that fails at its flush of the folder once the name has moved: the
// target holds the new content, so the save says so, and an append retried on a failure would
// have doubled its record.
TEST_F(Q7SafeSaveTest, AMoveFailingAtItsFlushAfterTheRenameIsASave) {
    const wsi::testkit::RefusedFileCall refused(wsi::testkit::RefusedFileCall::flush, "data", ERROR_WRITE_FAULT);
    uint32_t error = 77;
    EXPECT_TRUE(Q7SafeSave::saveFile(target, "new", 3, &error));
    EXPECT_EQ(error, 0u);
    EXPECT_TRUE(append(target, "+record"));
    EXPECT_EQ(read(target), "new+record");
    EXPECT_EQ(folderNames(), std::set<std::string>{"settings.cfg"});
}

// Savers of one file take turns: a second saver that comes while the first is paused at a step
// waits for it, and no record is lost; a reader of the target between the steps finds the
// previous or the new content, whole.
TEST_F(Q7SafeSaveTest, SaversOfOneFileTakeTurns) {
    using wsi::testkit::PausedFileCall;
    struct Case {
        const char* name;
        PausedFileCall::Call call;
        const char* pattern;
    };
    const Case cases[] = {
        {"paused before the move", PausedFileCall::move, "settings.cfg"},
        {"paused before the temporary file is made", PausedFileCall::create, "settings.cfg.*.tmp"},
        {"paused before what the file holds is read", PausedFileCall::create, "settings.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine->writeFile(target.str(), previous);
        bool first = false;
        bool second = false;
        {
            PausedFileCall pause(c.call, c.pattern);
            std::thread firstSaver([&] { first = append(target, "+first"); });
            if (!pause.reached()) {
                firstSaver.join();
                FAIL() << "the save ended without reaching the step";
            }
            // The target is whole meanwhile.
            EXPECT_EQ(read(target), previous);
            // The second saver looks up the folder for the turn's name, then waits for the turn.
            PausedFileCall secondLocks(PausedFileCall::create, "data", false);
            std::thread secondSaver([&] { second = append(target, "+second"); });
            // The second saver has asked for its turn while the first holds it.
            EXPECT_TRUE(secondLocks.reached());
            EXPECT_EQ(read(target), previous);
            pause.release();
            firstSaver.join();
            secondSaver.join();
        }
        EXPECT_TRUE(first);
        EXPECT_TRUE(second);
        EXPECT_EQ(read(target), previous + "+first+second");
        EXPECT_EQ(folderNames(), std::set<std::string>{"settings.cfg"});
    }
}

// Processes take turns too: two that append at once lose no record.
TEST_F(Q7SafeSaveTest, ProcessesAppendingAtOnceLoseNoRecord) {
    constexpr int records = 40;
    const pid_t child = wsi::testkit::forkAlone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failed = 0;
        for (int i = 0; i < records; ++i) failed += append(target, "c") ? 0 : 1;
        std::_Exit(failed);
    }
    int failed = 0;
    for (int i = 0; i < records; ++i) failed += append(target, "p") ? 0 : 1;
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(failed, 0);
    const std::string content = read(target);
    ASSERT_EQ(content.substr(0, previous.size()), previous);
    const std::string added = content.substr(previous.size());
    EXPECT_EQ(std::count(added.begin(), added.end(), 'c'), records);
    EXPECT_EQ(std::count(added.begin(), added.end(), 'p'), records);
    EXPECT_EQ(folderNames(), std::set<std::string>{"settings.cfg"});
}

// The turn is no name in the folder: whatever stands at the name beside the file that an
// earlier form of the turn used (a file left there, a user's file, a second name of one, a link,
// a folder) stops no save and stays as it was.
TEST_F(Q7SafeSaveTest, NamesBesideTheFileHaveNoPartInTheTurn) {
    const std::u16string lockName = u"C:\\data\\settings.cfg.lock";
    struct Case {
        const char* name;
        std::function<void()> plant;
        // What the name holds after the saves; nothing for a folder.
        std::optional<std::string> stays;
    };
    const Case cases[] = {
        {"an empty file", [&] { machine->writeFile(lockName, ""); }, ""},
        {"a user's file of that name", [&] { machine->writeFile(lockName, userBytes); }, userBytes},
        {"a second name of a user's file", [&] { hardLink(lockName, u"C:\\user\\notes.txt"); }, userBytes},
        {"a link to a user's file", [&] { machine->link(lockName, "../user/notes.txt"); }, userBytes},
        {"a folder", [&] { std::filesystem::create_directory(std::filesystem::path(machine->hostPath(u"C:\\data")) / "settings.cfg.lock"); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        uint32_t error = 77;
        EXPECT_TRUE(Q7SafeSave::saveFile(target, "new", 3, &error));
        EXPECT_EQ(error, 0u);
        EXPECT_TRUE(append(target, "+record"));
        EXPECT_EQ(read(target), "new+record");
        EXPECT_EQ(read(u"C:\\user\\notes.txt"), userBytes);
        if (c.stays) {
            EXPECT_EQ(read(Q7String(lockName)), *c.stays);
        }
        EXPECT_EQ(folderNames(), (std::set<std::string>{"settings.cfg", "settings.cfg.lock"}));
        std::filesystem::remove(std::filesystem::path(machine->hostPath(u"C:\\data")) / "settings.cfg.lock");
        machine->writeFile(target.str(), previous);
    }
}

// A turn another saver keeps all the wait long (one of this thread, another thread, another
// process) fails the save within the bound, reported, with the file as it was and no name left
// beside it; once it is given back the save goes through. A holder that ended gave it back.
TEST(Q7SaveLockTest, ATurnKeptAllTheWaitFailsTheSave) {
    const Q7String path(u"C:\\data\\settings.cfg");
    // A fast clock: the wait of many seconds passes at once.
    const auto machine = wsi::testkit::MachineBuilder().clockScale(0.001).file(path.str(), "before").build();
    const auto names = [&] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(machine->hostPath(u"C:\\data")))
            found.insert(entry.path().filename().string());
        return found;
    };
    enum Holder { thisThread, otherThread, otherProcess, endedProcess };
    for (const Holder holder : {thisThread, otherThread, otherProcess, endedProcess}) {
        SCOPED_TRACE(holder);
        machine->writeFile(path.str(), "before");
        int toChild[2] = {-1, -1};
        int fromChild[2] = {-1, -1};
        ASSERT_EQ(::pipe(toChild), 0);
        ASSERT_EQ(::pipe(fromChild), 0);
        std::unique_ptr<Q7SaveLock> mine;
        std::thread keeper;
        pid_t child = -1;
        char signal = 0;
        if (holder == thisThread) {
            mine = std::make_unique<Q7SaveLock>(path);
            ASSERT_TRUE(mine->acquire());
        } else if (holder == otherThread) {
            keeper = std::thread([&] {
                Q7SaveLock kept(path);
                const char had = kept.acquire() ? 'y' : 'n';
                (void)!::write(fromChild[1], &had, 1);
                char go = 0;
                (void)!::read(toChild[0], &go, 1);
            });
            ASSERT_EQ(::read(fromChild[0], &signal, 1), 1);
            ASSERT_EQ(signal, 'y');
        } else {
            child = wsi::testkit::forkAlone();
            ASSERT_GE(child, 0);
            if (child == 0) {
                Q7SaveLock kept(path);
                const char had = kept.acquire() ? 'y' : 'n';
                (void)!::write(fromChild[1], &had, 1);
                if (holder == endedProcess) std::_Exit(0);
                char go = 0;
                (void)!::read(toChild[0], &go, 1);
                kept.release();
                std::_Exit(0);
            }
            ASSERT_EQ(::read(fromChild[0], &signal, 1), 1);
            ASSERT_EQ(signal, 'y');
            if (holder == endedProcess) {
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
            }
        }
        uint32_t error = 0;
        if (holder == endedProcess) {
            EXPECT_TRUE(Q7SafeSave::saveFile(path, "new", 3, &error)) << error;
        } else {
            EXPECT_FALSE(Q7SafeSave::saveFile(path, "new", 3, &error));
            EXPECT_EQ(error, static_cast<uint32_t>(ERROR_LOCK_VIOLATION));
            EXPECT_EQ(machine->readFile(path.str()), "before");
            EXPECT_EQ(names(), std::set<std::string>{"settings.cfg"});
            const char go = 'g';
            if (mine) mine->release();
            if (keeper.joinable()) {
                ASSERT_EQ(::write(toChild[1], &go, 1), 1);
                keeper.join();
            }
            if (child > 0) {
                ASSERT_EQ(::write(toChild[1], &go, 1), 1);
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
            }
            EXPECT_TRUE(Q7SafeSave::saveFile(path, "new", 3, &error)) << error;
        }
        EXPECT_EQ(machine->readFile(path.str()), "new");
        EXPECT_EQ(names(), std::set<std::string>{"settings.cfg"});
        for (const int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
    }
}

using OtherProgram = wsi::testkit::ForkedProgram;

// A folder laid out with the machine, which only the system and the administrators may change,
// and one made in the drive's root, where users may add and delete.
const Q7String administratorsFile(u"C:\\Program Files\\Suite\\settings.cfg");
const Q7String usersFile(u"C:\\Shared\\settings.cfg");

std::unique_ptr<wsi::testkit::TestMachine> turnMachine() {
    auto machine = wsi::testkit::MachineBuilder().clockScale(0.001).file(administratorsFile.str(), "before").build();
    EXPECT_TRUE(CreateDirectoryW(u"C:\\Shared", nullptr));
    machine->writeFile(usersFile.str(), "before");
    return machine;
}

// The machine-wide name an ordinary program can foresee for the target's turn.
std::u16string machineWideName(const Q7String& path) {
    std::u16string name;
    uint32_t error = 0;
    EXPECT_TRUE(Q7SaveLock::nameOf(path, name, error)) << error;
    return u"Global\\" + name.substr(name.find(u'\\') + 1);
}

// What an ordinary program is answered when it asks for the administrators' namespace of turns.
std::string namespaceAnswers() {
    HANDLE boundary = CreateBoundaryDescriptorW(u"MorvSaveTurns", 0);
    PSID administrators = nullptr;
    ConvertStringSidToSidW(u"S-1-5-32-544", &administrators);
    AddSIDToBoundaryDescriptor(&boundary, administrators);
    std::string answers;
    for (const bool create : {true, false}) {
        const HANDLE space = create ? CreatePrivateNamespaceW(nullptr, boundary, u"Planted")
                                    : OpenPrivateNamespaceW(boundary, u"Planted");
        answers += (space != nullptr ? "had " : "refused ") + std::to_string(GetLastError()) + (create ? " " : "");
        if (space != nullptr) ClosePrivateNamespace(space, 0);
    }
    LocalFree(administrators);
    DeleteBoundaryDescriptor(boundary);
    return answers;
}

// An ordinary program (not elevated) makes the foreseeable machine-wide name of a turn first:
// kept open, held, or given a list that keeps everyone else out. An elevated saver of a file in
// a folder only the administrators may change takes its turn at once and saves; in a folder
// users may change the turn is the machine's, shared with them: held, it fails the save within
// the bound, reported, with the file as it was. Once the other program is gone the save goes
// through. The ordinary program can neither make nor open the administrators' namespace.
TEST(Q7SaveLockTest, AnOrdinaryProgramAtTheTurnsNameStallsNoAdministratorsSave) {
    const auto machine = turnMachine();
    struct Case {
        const char* name;
        const Q7String* path;
        bool holds;
        bool ownList;             // only someone else passes the list the program gives the mutex
        std::set<uint32_t> errors;  // none: the turn is had at once and the save goes through
    };
    const Case cases[] = {
        {"administrators' folder, made first and kept open", &administratorsFile, false, false, {}},
        {"administrators' folder, made first and held", &administratorsFile, true, false, {}},
        {"administrators' folder, made first with a list that keeps others out, and held", &administratorsFile, true,
         true, {}},
        {"users' folder, made first and kept open", &usersFile, false, false, {}},
        {"users' folder, made first and held", &usersFile, true, false, {ERROR_LOCK_VIOLATION}},
        {"users' folder, made first with a list that keeps others out", &usersFile, false, true, {ERROR_ACCESS_DENIED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own for each case: the saver keeps the mutexes of its recent turns open,
        // and the other program is to make the name first.
        const std::u16string& model = c.path->str();
        const Q7String path(model.substr(0, model.rfind(u'\\') + 1) + u"case" +
                            static_cast<char16_t>(u'0' + (&c - cases)) + u".cfg");
        machine->writeFile(path.str(), "before");
        const std::u16string name = machineWideName(path);
        OtherProgram other(false, [&c, &name](OtherProgram& self) {
            std::vector<BYTE> list =
                descriptor({{u"S-1-5-21-1004336348-1177238915-682003330-1013", SET_ACCESS, GENERIC_ALL}});
            SECURITY_ATTRIBUTES security = {sizeof security, list.data(), FALSE};
            const HANDLE mutex = CreateMutexW(c.ownList ? &security : nullptr, FALSE, name.c_str());
            const bool ready = mutex != nullptr && GetLastError() == ERROR_SUCCESS &&
                               (!c.holds || WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0);
            self.send(ready ? "ready" : "not ready " + std::to_string(GetLastError()));
            self.send(namespaceAnswers());
            self.receive();
            if (c.holds) ReleaseMutex(mutex);
        });
        ASSERT_TRUE(other.started());
        ASSERT_EQ(other.receive(), "ready");
        EXPECT_EQ(other.receive(), "refused 5 refused 5");
        uint32_t error = 0;
        if (c.errors.empty()) {
            Q7SaveLock turn(path);
            EXPECT_TRUE(turn.acquire(0)) << turn.lastError();
            turn.release();
        }
        const bool saved = Q7SafeSave::saveFile(path, "new", 3, &error);
        if (c.errors.empty()) {
            EXPECT_TRUE(saved) << error;
            EXPECT_EQ(machine->readFile(path.str()), "new");
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(c.errors.count(error), 1u) << error;
            EXPECT_EQ(machine->readFile(path.str()), "before");
        }
        other.send("go");
    }
    // With the other program gone every save goes through.
    for (const Q7String* path : {&administratorsFile, &usersFile}) {
        uint32_t error = 0;
        EXPECT_TRUE(Q7SafeSave::saveFile(*path, "after", 5, &error)) << error;
        EXPECT_EQ(machine->readFile(path->str()), "after");
    }
}

// In a folder users may change, an elevated saver and one that is not take the same turn: while
// either holds it the other is kept out, and has it once it is given back.
TEST(Q7SaveLockTest, ElevatedAndOrdinarySaversOfAUsersFolderShareOneTurn) {
    const auto machine = turnMachine();
    std::u16string name;
    uint32_t error = 0;
    ASSERT_TRUE(Q7SaveLock::nameOf(usersFile, name, error)) << error;
    struct Case {
        const char* name;
        bool holderElevated;  // the test runs elevated; the forked saver has the other elevation
    };
    const Case cases[] = {{"the elevated saver holds it", true}, {"the ordinary saver holds it", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forked first: a process started later knows nothing of this one's turns.
        OtherProgram other(false, [&c, &name](OtherProgram& self) {
            std::u16string seen;
            uint32_t failure = 0;
            const bool named = Q7SaveLock::nameOf(usersFile, seen, failure);
            self.send(named && seen == name ? "same name" : "another name");
            Q7SaveLock theirs(usersFile);
            if (c.holderElevated) {
                self.receive();
                self.send(theirs.acquire(0) ? "had" : "kept out " + std::to_string(theirs.lastError()));
                self.receive();
                // Given back: had without waiting, since the holder released before this.
                self.send(theirs.acquire(0) ? "had" : "kept out " + std::to_string(theirs.lastError()));
            } else {
                self.send(theirs.acquire(0) ? "had" : "kept out " + std::to_string(theirs.lastError()));
                self.receive();
                theirs.release();
                self.send("released");
            }
            self.receive();
        });
        ASSERT_TRUE(other.started());
        EXPECT_EQ(other.receive(), "same name");
        if (c.holderElevated) {
            Q7SaveLock mine(usersFile);
            ASSERT_TRUE(mine.acquire(0)) << mine.lastError();
            other.send("try");
            EXPECT_EQ(other.receive(), "kept out " + std::to_string(ERROR_LOCK_VIOLATION));
            mine.release();
            other.send("released");
            EXPECT_EQ(other.receive(), "had");
        } else {
            ASSERT_EQ(other.receive(), "had");
            Q7SaveLock turn(usersFile);
            EXPECT_FALSE(turn.acquire(0));
            EXPECT_EQ(turn.lastError(), static_cast<uint32_t>(ERROR_LOCK_VIOLATION));
            other.send("release");
            EXPECT_EQ(other.receive(), "released");
            EXPECT_TRUE(turn.acquire(0)) << turn.lastError();
        }
    }
}

std::vector<std::string> reportedAssertions;
void recordAssertion(const Q7String&, const Q7String& message, const Q7String&, const Q7String&, int32_t) {
    reportedAssertions.push_back(message.toStdString());
}

// A turn given back by a thread that did not take it cannot be given back: that is reported,
// and the turn stays taken until its own thread gives it back, rather than letting a second
// saver in beside the first.
TEST(Q7SaveLockTest, AFailedReleaseIsReportedAndLetsNoSecondSaverIn) {
    const Q7String path(u"C:\\data\\settings.cfg");
    const auto machine = wsi::testkit::MachineBuilder().clockScale(0.001).file(path.str(), "before").build();
    const Q7AssertionHandler previousHandler = q7AssertionHandler;
    q7AssertionHandler = recordAssertion;
    reportedAssertions.clear();
    Q7SaveLock lock(path);
    ASSERT_TRUE(lock.acquire());
    bool released = true;
    std::thread([&] { released = lock.release(); }).join();
    q7AssertionHandler = previousHandler;
    EXPECT_FALSE(released);
    EXPECT_EQ(lock.lastError(), static_cast<uint32_t>(ERROR_NOT_OWNER));
    EXPECT_EQ(reportedAssertions.size(), 1u);
    uint32_t error = 0;
    bool saved = true;
    std::thread([&] { saved = Q7SafeSave::saveFile(path, "new", 3, &error); }).join();
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, static_cast<uint32_t>(ERROR_LOCK_VIOLATION));
    EXPECT_EQ(machine->readFile(path.str()), "before");
    EXPECT_TRUE(lock.release());
    EXPECT_TRUE(Q7SafeSave::saveFile(path, "new", 3, &error)) << error;
    EXPECT_EQ(machine->readFile(path.str()), "new");
}

// A lock gone on another thread while the thread that took its turn runs on (reported) leaves
// the turn taken, however many turns of other files come after, until that thread ends: then it
// is had.
TEST(Q7SaveLockTest, ALockGoneOnAnotherThreadLeavesItsTurnTakenUntilItsThreadEnds) {
    const Q7String path(u"C:\\data\\settings.cfg");
    const auto machine = wsi::testkit::MachineBuilder().clockScale(0.001).file(path.str(), "before").build();
    auto lock = std::make_unique<Q7SaveLock>(path);
    std::promise<bool> had;
    std::promise<void> end;
    std::thread taker([&] {
        had.set_value(lock->acquire());
        end.get_future().wait();
    });
    ASSERT_TRUE(had.get_future().get());
    const Q7AssertionHandler previousHandler = q7AssertionHandler;
    q7AssertionHandler = recordAssertion;
    reportedAssertions.clear();
    lock.reset();
    q7AssertionHandler = previousHandler;
    EXPECT_EQ(reportedAssertions.size(), 1u);
    uint32_t error = 0;
    for (int i = 0; i < 20; ++i) {
        const Q7String other(u"C:\\data\\other" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u".cfg");
        EXPECT_TRUE(Q7SafeSave::saveFile(other, "other", 5, &error)) << error;
    }
    EXPECT_FALSE(Q7SafeSave::saveFile(path, "new", 3, &error));
    EXPECT_EQ(error, static_cast<uint32_t>(ERROR_LOCK_VIOLATION));
    EXPECT_EQ(machine->readFile(path.str()), "before");
    end.set_value();
    taker.join();
    EXPECT_TRUE(Q7SafeSave::saveFile(path, "new", 3, &error)) << error;
    EXPECT_EQ(machine->readFile(path.str()), "new");
}

// Every target that can be written directly, up to MAX_PATH - 1 characters, is saved and
// appended to, although its temporary name is longer than that; also when it is named from the
// current folder, which limits the name as it is given.
TEST_F(Q7SafeSaveTest, TargetsUpToThePathLimitAreSaved) {
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\"));
    for (const size_t length : {size_t(100), size_t(230), size_t(233), size_t(245), size_t(MAX_PATH - 1)}) {
        // Folders of at most 60 characters down to the length, the file's name last.
        std::u16string path = u"C:\\long";
        const std::u16string leaf = u"\\settings.cfg";
        while (path.size() + leaf.size() < length)
            path += u"\\" + std::u16string(std::min<size_t>(60, length - leaf.size() - path.size() - 1), u'f');
        path += leaf;
        ASSERT_EQ(path.size(), length);
        for (const bool fromCurrentFolder : {false, true}) {
            const std::u16string given = fromCurrentFolder ? path.substr(3) : path;
            SCOPED_TRACE(Q7String(given).toStdString());
            machine->writeFile(path, "old");
            HANDLE direct = CreateFileW(given.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(direct, INVALID_HANDLE_VALUE);
            CloseHandle(direct);
            uint32_t error = 0;
            EXPECT_TRUE(Q7SafeSave::saveFile(Q7String(given), "new", 3, &error)) << error;
            EXPECT_TRUE(append(Q7String(given), "+more"));
            EXPECT_EQ(machine->readFile(path), "new+more");
            const std::u16string folder = path.substr(0, path.size() - leaf.size());
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine->hostPath(folder)),
                                    std::filesystem::directory_iterator()),
                      1);
        }
        std::filesystem::remove_all(machine->hostPath(u"C:\\long"));
    }
}

// What the file is besides its bytes stays: hidden and system, and an access list of its own; a
// read-only file is not replaced, and says so.
TEST_F(Q7SafeSaveTest, ASaveKeepsTheFilesAttributesAndAccessList) {
    struct Case {
        const char* name;
        DWORD attributes;
        bool ownList;
    };
    const Case cases[] = {
        {"hidden", FILE_ATTRIBUTE_HIDDEN, false},
        {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},
        {"an access list of its own", FILE_ATTRIBUTE_NORMAL, true},
        {"hidden with an access list of its own", FILE_ATTRIBUTE_HIDDEN, true},
        {"read-only", FILE_ATTRIBUTE_READONLY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine->writeFile(target.str(), previous);
        if (c.ownList) {
            // Only the administrators, nothing from the folder.
            PSID administrators = nullptr;
            ASSERT_TRUE(ConvertStringSidToSidW(u"S-1-5-32-544", &administrators));
            EXPLICIT_ACCESS_W entry{};
            entry.grfAccessPermissions = FILE_ALL_ACCESS;
            entry.grfAccessMode = SET_ACCESS;
            entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
            entry.Trustee.ptstrName = static_cast<LPWSTR>(administrators);
            PACL list = nullptr;
            ASSERT_EQ(SetEntriesInAclW(1, &entry, nullptr, &list), static_cast<DWORD>(ERROR_SUCCESS));
            ASSERT_EQ(SetNamedSecurityInfoW(const_cast<LPWSTR>(target.c_str()), SE_FILE_OBJECT,
                                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                            nullptr, list, nullptr),
                      static_cast<DWORD>(ERROR_SUCCESS));
            LocalFree(list);
            LocalFree(administrators);
        }
        ASSERT_TRUE(SetFileAttributesW(target.c_str(), c.attributes));
        const DWORD before = GetFileAttributesW(target.c_str());
        const auto listOf = [](const Q7String& path) {
            PSECURITY_DESCRIPTOR descriptor = nullptr;
            PACL dacl = nullptr;
            EXPECT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                            &dacl, nullptr, &descriptor),
                      static_cast<DWORD>(ERROR_SUCCESS));
            const auto* header = static_cast<const SECURITY_DESCRIPTOR_RELATIVE*>(descriptor);
            const std::string bytes(static_cast<const char*>(descriptor) + header->Dacl, dacl->AclSize);
            const std::string text = std::string(1, (header->Control & SE_DACL_PROTECTED) != 0 ? 'p' : 'i') + bytes;
            LocalFree(descriptor);
            return text;
        };
        const std::string listBefore = listOf(target);
        uint32_t error = 0;
        const bool readOnly = (c.attributes & FILE_ATTRIBUTE_READONLY) != 0;
        EXPECT_EQ(Q7SafeSave::saveFile(target, "new", 3, &error), !readOnly);
        EXPECT_EQ(error, readOnly ? static_cast<uint32_t>(ERROR_ACCESS_DENIED) : 0u);
        EXPECT_EQ(read(target), readOnly ? previous : "new");
        EXPECT_EQ(GetFileAttributesW(target.c_str()), before);
        EXPECT_EQ(listOf(target), listBefore);
        EXPECT_EQ(folderNames(), std::set<std::string>{"settings.cfg"});
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

}  // namespace
}  // namespace Morv
