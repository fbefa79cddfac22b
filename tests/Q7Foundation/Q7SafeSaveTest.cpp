// Replacing a whole file: the target holds its old or its new bytes, a name planted beside it is
// never written through, and every failure is reported with the old bytes kept.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "Q7Foundation/Q7SafeSave.h"
#include "wsi/testkit.h"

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

}  // namespace
}  // namespace Morv
