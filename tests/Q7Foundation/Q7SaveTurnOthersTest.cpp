// The save's turn as other programs and other spellings meet it: one file has one turn, however
// it is named and whatever happens to its folder meanwhile, and a program that may not change
// the folder can neither stall nor fail its savers.
#include <gtest/gtest.h>
#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7SafeSave.h"
#include "wsi/testkit.h"
#include "wsi/testkit_fork.h"
#include "wsi/testkit_security.h"
#include "../platform/security_descriptor.h"

namespace Morv {
namespace {

using wsi::testkit::AclEntry;
using wsi::testkit::AclState;
using OtherProgram = wsi::testkit::ForkedProgram;

constexpr DWORD fullAccess = 0x001F01FF;  // FILE_ALL_ACCESS
constexpr DWORD readAccess = 0x001200A9;  // read and execute
constexpr DWORD modifyAccess = 0x001301BF;

bool append(const Q7String& path, const std::string& record) {
    Q7SafeSave save(path);
    return save.begin() && save.copyTarget() && save.write(record.data(), static_cast<uint32_t>(record.size())) &&
           save.commit();
}

// Whether a second saver, on another thread, is kept out of the turn while the first holds it.
bool keptOutWhileHeld(const Q7String& first, const Q7String& second, uint32_t& error) {
    Q7SaveLock held(first);
    EXPECT_TRUE(held.acquire(0)) << held.lastError();
    bool had = false;
    std::thread([&] {
        Q7SaveLock other(second);
        had = other.acquire(0);
        error = other.lastError();
        other.release();
    }).join();
    held.release();
    return !had;
}

// Whether two paths open one and the same file.
bool sameFile(const Q7String& a, const Q7String& b) {
    uint64_t ids[2] = {1, 2};
    int i = 0;
    for (const Q7String* path : {&a, &b}) {
        const HANDLE file = CreateFileW(path->str().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        BY_HANDLE_FILE_INFORMATION information;
        if (GetFileInformationByHandle(file, &information))
            ids[i] = static_cast<uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
        CloseHandle(file);
        ++i;
    }
    return ids[0] == ids[1];
}

// Every spelling Windows reads as the same file (another case, of any letter NTFS folds; a
// trailing period or space, which path normalisation strips; the short name) reaches the same
// turn: two savers of one file never save it at once.
TEST(Q7SaveTurnOthersTest, EverySpellingOfOneFileReachesTheSameTurn) {
    const auto machine = wsi::testkit::MachineBuilder()
                             .clockScale(0.001)
                             .file(u"C:\\data\\settings.cfg", "a")
                             .file(u"C:\\data\\settings-of-the-suite.cfg", "s")
                             .file(u"C:\\data\\caf\u00e9.cfg", "b")
                             .file(u"C:\\data\\\u0434\u0430\u043d\u043d\u044b\u0435.cfg", "c")
                             .build();
    char16_t shortName[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(u"C:\\data\\settings-of-the-suite.cfg", shortName, MAX_PATH), 0u);
    struct Case {
        const char* name;
        const char16_t* first;
        const char16_t* second;
    };
    const Case cases[] = {
        {"ASCII letters in another case", u"C:\\data\\settings.cfg", u"C:\\DATA\\SETTINGS.CFG"},
        {"accented letters in another case", u"C:\\data\\caf\u00e9.cfg", u"C:\\data\\CAF\u00c9.CFG"},
        {"Cyrillic letters in another case", u"C:\\data\\\u0434\u0430\u043d\u043d\u044b\u0435.cfg",
         u"C:\\data\\\u0414\u0410\u041d\u041d\u042b\u0415.cfg"},
        {"a trailing period", u"C:\\data\\settings.cfg", u"C:\\data\\settings.cfg."},
        {"a trailing space", u"C:\\data\\settings.cfg", u"C:\\data\\settings.cfg "},
        {"the short name", u"C:\\data\\settings-of-the-suite.cfg", shortName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Windows opens one file by both names.
        EXPECT_TRUE(sameFile(Q7String(c.first), Q7String(c.second)));
        uint32_t error = 0;
        EXPECT_TRUE(keptOutWhileHeld(Q7String(c.first), Q7String(c.second), error));
        EXPECT_EQ(error, static_cast<uint32_t>(ERROR_LOCK_VIOLATION));
    }
}

// A folder's list that changes while a saver holds its turn (an installer opening an
// administrators' folder to users, or closing a users' folder to them) gives the next saver
// the same turn, not one in the other namespace beside it.
TEST(Q7SaveTurnOthersTest, AFoldersListChangingDuringASaveKeepsOneTurn) {
    const Q7String administratorsFile(u"C:\\Program Files\\Suite\\settings.cfg");
    const Q7String usersFile(u"C:\\Shared\\settings.cfg");
    const auto machine =
        wsi::testkit::MachineBuilder().clockScale(0.001).file(administratorsFile.str(), "before").build();
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Shared", nullptr));
    machine->writeFile(usersFile.str(), "before");
    const AclState administratorsOnly{true,
                                      {{true, 0x3, fullAccess, u"S-1-5-18"},
                                       {true, 0x3, fullAccess, u"S-1-5-32-544"},
                                       {true, 0x3, readAccess, u"S-1-5-32-545"}}};
    AclState openToUsers = administratorsOnly;
    openToUsers.entries.push_back({true, 0x3, modifyAccess, u"S-1-5-11"});
    struct Case {
        const char* name;
        const Q7String* path;
        std::u16string folder;
        AclState before;
        AclState after;
    };
    const Case cases[] = {
        {"an administrators' folder opened to users", &administratorsFile, u"C:\\Program Files\\Suite",
         administratorsOnly, openToUsers},
        {"a users' folder closed to them", &usersFile, u"C:\\Shared", openToUsers, administratorsOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wsi::testkit::setAcl(c.folder, c.before);
        std::u16string before, after;
        uint32_t error = 0;
        Q7SaveLock held(*c.path);
        ASSERT_TRUE(held.acquire(0)) << held.lastError();
        ASSERT_TRUE(Q7SaveLock::nameOf(*c.path, before, error)) << error;
        wsi::testkit::setAcl(c.folder, c.after);
        ASSERT_TRUE(Q7SaveLock::nameOf(*c.path, after, error)) << error;
        bool had = false;
        std::thread([&] {
            Q7SaveLock other(*c.path);
            had = other.acquire(0);
            error = other.lastError();
            other.release();
        }).join();
        EXPECT_FALSE(had) << "held as " << Q7String(before).toStdString() << ", had as "
                          << Q7String(after).toStdString();
        EXPECT_EQ(error, static_cast<uint32_t>(ERROR_LOCK_VIOLATION));
        held.release();
    }
}

// A folder replaced by another at its path while a save holds the turn (a restore that moves
// the old folder aside and a copy in) must not leave the saver and the next saver of that path
// each with a turn of their own, both saving into the new folder at once: every save reported
// as done is in the file afterwards. A saver that keeps its folder from being moved aside meets
// this too.
TEST(Q7SaveTurnOthersTest, AFolderReplacedDuringASaveLosesNoSavedRecord) {
    using wsi::testkit::PausedFileCall;
    const Q7String path(u"C:\\data\\settings.cfg");
    const auto machine = wsi::testkit::MachineBuilder().clockScale(0.001).file(path.str(), "previous").build();
    bool first = false;
    bool second = false;
    bool replaced = false;
    {
        PausedFileCall atTemporary(PausedFileCall::create, "settings.cfg.*.tmp");
        PausedFileCall atMove(PausedFileCall::move, "settings.cfg");
        std::atomic<bool> firstDone{false};
        std::thread firstSaver([&] {
            first = append(path, "+first");
            firstDone = true;
        });
        // The first saver holds the turn; its folder is moved aside and another takes its path.
        if (atTemporary.reached()) {
            replaced = MoveFileExW(u"C:\\data", u"C:\\data.old", 0) && CreateDirectoryW(u"C:\\data", nullptr);
            if (replaced) machine->writeFile(path.str(), "previous");
        }
        atTemporary.release();
        // Once the first saver has read the file and waits to move its copy over it, a second
        // saver of the path appends.
        // (A saver that failed before its move has ended instead.)
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (replaced && atMove.calls() == 0 && !firstDone && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (replaced && atMove.calls() > 0) {
            std::thread secondSaver([&] { second = append(path, "+second"); });
            secondSaver.join();
        }
        atMove.release();
        firstSaver.join();
    }
    if (!replaced) return;
    const std::string content = machine->readFile(path.str());
    EXPECT_TRUE(first || second);
    if (first) {
        EXPECT_NE(content.find("+first"), std::string::npos) << content;
    }
    if (second) {
        EXPECT_NE(content.find("+second"), std::string::npos) << content;
    }
}

// A program that may read a folder but not change it (an ordinary program beside a folder that
// the administrators and a service account write) can foresee the machine-wide name of its
// turn. Whatever it does there (holds it, makes it first with a list that lets nobody in, makes
// another kind of object by that name), an elevated saver of the folder still saves.
TEST(Q7SaveTurnOthersTest, AProgramThatMayNotChangeTheFolderStallsNoSave) {
    const Q7String path(u"C:\\Service\\state.cfg");
    const auto machine = wsi::testkit::MachineBuilder().clockScale(0.001).file(path.str(), "before").build();
    // Written by the system, the administrators and the local service account; read by users.
    wsi::testkit::setAcl(u"C:\\Service", AclState{true,
                                                 {{true, 0x3, fullAccess, u"S-1-5-18"},
                                                  {true, 0x3, fullAccess, u"S-1-5-32-544"},
                                                  {true, 0x3, modifyAccess, u"S-1-5-19"},
                                                  {true, 0x3, readAccess, u"S-1-5-32-545"}}});
    enum Action { holds, ownList, event };
    struct Case {
        const char* name;
        Action action;
    };
    const Case cases[] = {
        {"holds the turn", holds},
        {"makes it first with a list that lets nobody in", ownList},
        {"makes an event of that name", event},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine->writeFile(path.str(), "before");
        OtherProgram other(false, [&c, &path](OtherProgram& self) {
            std::u16string name;
            uint32_t error = 0;
            if (!Q7SaveLock::nameOf(path, name, error)) {
                self.send("no name " + std::to_string(error));
                self.receive();
                return;
            }
            // A list only another user passes.
            std::vector<BYTE> list =
                descriptor({{u"S-1-5-21-1004336348-1177238915-682003330-1013", SET_ACCESS, GENERIC_ALL}});
            SECURITY_ATTRIBUTES security = {sizeof security, list.data(), FALSE};
            HANDLE object = nullptr;
            bool ready = false;
            if (c.action == event) {
                // Windows answers a mutex asked for by an event's name with ERROR_INVALID_HANDLE.
                object = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
                ready = object != nullptr;
            } else {
                object = CreateMutexW(c.action == ownList ? &security : nullptr, FALSE, name.c_str());
                ready = object != nullptr && (c.action != holds || WaitForSingleObject(object, 0) == WAIT_OBJECT_0);
            }
            self.send(ready ? "ready" : "not ready " + std::to_string(GetLastError()));
            self.receive();
            if (c.action == holds) ReleaseMutex(object);
            if (object != nullptr) CloseHandle(object);
        });
        ASSERT_TRUE(other.started());
        ASSERT_EQ(other.receive(), "ready");
        uint32_t error = 0;
        EXPECT_TRUE(Q7SafeSave::saveFile(path, "new", 3, &error)) << error;
        EXPECT_EQ(machine->readFile(path.str()), error == 0 ? "new" : "before");
        other.send("go");
    }
}

// A thread that ended while it held a save's turn (ended from within, or by a watchdog) left it
// abandoned: the process's other threads have it, as other processes do. Its lock, gone later,
// gives nothing back, also on a thread that has the turn meanwhile: that thread keeps it, and
// another saver stays out until it gives it back.
TEST(Q7SaveTurnOthersTest, ATurnWhoseThreadEndedIsHadByTheProcesssOtherThreads) {
    const Q7String path(u"C:\\data\\settings.cfg");
    const auto machine = wsi::testkit::MachineBuilder().clockScale(0.001).file(path.str(), "before").build();
    for (const bool heldMeanwhile : {false, true}) {
        SCOPED_TRACE(heldMeanwhile ? "lock gone while this thread holds the turn" : "lock gone after the save");
        machine->writeFile(path.str(), "before");
        auto left = std::make_unique<Q7SaveLock>(path);
        bool had = false;
        // The thread ends without giving the turn back; the lock outlives it.
        std::thread([&] { had = left->acquire(0); }).join();
        ASSERT_TRUE(had);
        Q7SaveLock mine(path);
        ASSERT_TRUE(mine.acquire(0)) << mine.lastError();
        if (!heldMeanwhile) {
            ASSERT_TRUE(mine.release());
        }
        // Its own thread is gone: giving it back now is a misuse, reported, not a failure of the test.
        static int reported = 0;
        reported = 0;
        const Q7AssertionHandler previousHandler = q7AssertionHandler;
        q7AssertionHandler = [](const Q7String&, const Q7String&, const Q7String&, const Q7String&, int32_t) { ++reported; };
        left.reset();
        q7AssertionHandler = previousHandler;
        EXPECT_EQ(reported, 1);
        uint32_t error = 0;
        bool saved = false;
        std::thread([&] { saved = Q7SafeSave::saveFile(path, "new", 3, &error); }).join();
        EXPECT_EQ(saved, !heldMeanwhile) << error;
        EXPECT_EQ(machine->readFile(path.str()), heldMeanwhile ? "before" : "new");
        EXPECT_TRUE(mine.release());
    }
}

}  // namespace
}  // namespace Morv
