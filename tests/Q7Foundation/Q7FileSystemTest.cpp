/*
 * Runs the folder, listing, copy and delete functions on a small machine whose files are known
 * beforehand, and checks their results both by the value returned and by looking at the machine
 * afterwards. The fixture builds the machine anew for each of its tests, so a test may delete or
 * move what it likes. The later tests change the tree in ways that tempt a deletion to go too far
 * or to stop early: links, a folder swapped midway, very long paths and read-only files.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "Q7Foundation/Q7CrashDump.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "wsi/path.h"
#include "wsi/testkit.h"

using namespace Morv;
using wsi::testkit::MachineBuilder;

namespace {

// The files are chosen for their obstacles: blocker is a file where a folder would be needed, and
// ro.txt is read-only, so C:\tree cannot be deleted without clearing that attribute.
class Q7FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine = MachineBuilder()
                      .folder(u"C:\\a")
                      .file(u"C:\\list\\a.txt", "a")
                      .file(u"C:\\list\\b.TXT", "b")
                      .file(u"C:\\list\\c.log", "c")
                      .file(u"C:\\blocker", "x")
                      .file(u"C:\\tree\\keep\\ro.txt", "r", true)
                      .file(u"C:\\tree2\\x\\y\\z.txt", "z")
                      .file(u"C:\\tree2\\top.txt", "t")
                      .build();
    }
    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

}  // namespace

TEST_F(Q7FileSystemTest, CreateDirectoryTreeCreatesEveryMissingFolder) {
    EXPECT_TRUE(createDirectoryTree(u"C:\\a\\b\\c\\"));
    EXPECT_TRUE(machine->exists(u"C:\\a\\b\\c"));
    // A tree that is already there counts as success, so callers need not look first.
    EXPECT_TRUE(createDirectoryTree(u"C:\\a\\b\\c\\"));
    EXPECT_FALSE(createDirectoryTree(u""));
    // Below an existing file no folder can be made.
    EXPECT_FALSE(createDirectoryTree(u"C:\\blocker\\sub\\deeper"));
    EXPECT_FALSE(machine->exists(u"C:\\blocker\\sub"));
}

TEST_F(Q7FileSystemTest, DeleteDirectoryTree) {
    EXPECT_TRUE(deleteDirectoryTree(u"C:\\tree2"));
    EXPECT_FALSE(machine->exists(u"C:\\tree2"));
    // A read-only file stops the deletion and stays, with its folder.
    EXPECT_FALSE(deleteDirectoryTree(u"C:\\tree"));
    EXPECT_TRUE(machine->exists(u"C:\\tree\\keep\\ro.txt"));
    EXPECT_FALSE(deleteDirectoryTree(u"C:\\missing"));
    EXPECT_FALSE(deleteDirectoryTree(u""));
}

TEST_F(Q7FileSystemTest, ListFilesMatchesTheExtensionWithoutRegardToCase) {
    std::vector<Q7String> names;
    // The folder is given with a trailing backslash here and without one below; both forms must
    // work.
    EXPECT_EQ(listFiles(u"C:\\list\\", u"txt", &names), 2);
    std::vector<std::u16string> plain;
    for (const Q7String& n : names) plain.push_back(n.str());
    std::sort(plain.begin(), plain.end());
    EXPECT_EQ(plain, (std::vector<std::u16string>{u"a.txt", u"b.TXT"}));
    // An empty extension matches every entry, so three files and the two dot entries make 5. A
    // null list asks for the count alone.
    EXPECT_EQ(listFiles(u"C:\\list", u"", nullptr), 5);  // with "." and ".."
    // A listing without a match must leave the caller's list as it was, so a name is put in
    // beforehand.
    names = {Q7String(u"kept")};
    EXPECT_EQ(listFiles(u"C:\\list", u"doc", &names), 0);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].str(), u"kept");
}

TEST_F(Q7FileSystemTest, CopyDeleteAndExists) {
    EXPECT_TRUE(copyFile(u"C:\\a\\copy.txt", u"C:\\list\\a.txt", false));
    // The destination comes first. With false an existing destination is refused and keeps its
    // content "a"; with true it is replaced.
    EXPECT_FALSE(copyFile(u"C:\\a\\copy.txt", u"C:\\list\\c.log", false));
    EXPECT_EQ(machine->readFile(u"C:\\a\\copy.txt"), "a");
    EXPECT_TRUE(copyFile(u"C:\\a\\copy.txt", u"C:\\list\\c.log", true));
    EXPECT_EQ(machine->readFile(u"C:\\a\\copy.txt"), "c");
    EXPECT_TRUE(pathExists(u"C:\\a\\copy.txt"));
    EXPECT_TRUE(pathExists(u"C:\\a"));
    EXPECT_TRUE(deleteFile(u"C:\\a\\copy.txt"));
    EXPECT_FALSE(pathExists(u"C:\\a\\copy.txt"));
    EXPECT_FALSE(deleteFile(u"C:\\a\\copy.txt"));
}

TEST(Q7FileSystem, TickDifferenceAcrossTheWrap) {
    // The difference is taken modulo 2^32: 0x100 steps up to the wrap and 0x100 after it give
    // 0x200, which is 512.
    EXPECT_EQ(tickDifference(0xFFFFFF00u, 0x00000100u), 512u);
    EXPECT_EQ(tickDifference(100, 350), 250u);
}

TEST_F(Q7FileSystemTest, DeletingATreeNeverFollowsALinkOutOfIt) {
    namespace fs = std::filesystem;
    // The link sits two levels down, so the deletion meets it while it is already inside the tree.
    fs::create_symlink(machine->hostPath(u"C:\\list"), machine->hostPath(u"C:\\tree2\\x\\outside"));
    EXPECT_TRUE(deleteDirectoryTree(u"C:\\tree2"));
    EXPECT_FALSE(machine->exists(u"C:\\tree2"));
    EXPECT_TRUE(machine->exists(u"C:\\list\\a.txt"));
    EXPECT_TRUE(machine->exists(u"C:\\list\\c.log"));
}

// A folder another process puts a junction in the place of, between the listing of its parent
// and the deletion's step into it: the junction goes as a link, and nothing behind it.
TEST_F(Q7FileSystemTest, AFolderSwappedForAJunctionAfterItsListingLosesOnlyTheJunction) {
    namespace fs = std::filesystem;
    // The listing has already reported x as a folder when the swap happens, so a deletion that
    // relied on the listing would step through the junction and empty C:\list.
    wsi::runAfterNextListing([this] {
        fs::rename(machine->hostPath(u"C:\\tree2\\x"), machine->hostPath(u"C:\\moved"));
        machine->link(u"C:\\tree2\\x", wsi::testkit::TestMachine::driveTarget(u"C:\\list"));
    });
    EXPECT_TRUE(deleteDirectoryTree(u"C:\\tree2"));
    EXPECT_FALSE(machine->exists(u"C:\\tree2"));
    for (const char16_t* kept : {u"C:\\list\\a.txt", u"C:\\list\\b.TXT", u"C:\\list\\c.log", u"C:\\moved\\y\\z.txt"})
        EXPECT_TRUE(machine->exists(kept)) << wsi::toUtf8(kept);
}

// A tree Windows holds deeper than MAX_PATH (made through "\\?\") is deleted whole.
TEST_F(Q7FileSystemTest, ATreeDeeperThanMaxPathIsDeleted) {
    // Each round adds 21 characters to the 7 of "C:\deep"; after 14 rounds the path has 301, well
    // over the 260 of MAX_PATH.
    std::u16string deep = u"C:\\deep";
    while (deep.size() < 300) deep += u"\\" + std::u16string(20, u'f');
    std::filesystem::create_directories(machine->hostPath(u"\\\\?\\" + deep));
    machine->writeFile(u"\\\\?\\" + deep + u"\\file.txt", "x");
    machine->writeFile(u"C:\\deep\\near.txt", "n");
    ASSERT_TRUE(machine->exists(u"\\\\?\\" + deep + u"\\file.txt"));
    EXPECT_TRUE(deleteDirectoryTree(u"C:\\deep\\"));
    EXPECT_FALSE(machine->exists(u"C:\\deep"));
}

// Clearing read-only, the suite's own files go; a read-only file that has another name (a user's
// hard link elsewhere) keeps its attribute, and so its name stays and ends the deletion there.
TEST_F(Q7FileSystemTest, ReadOnlyIsClearedOnlyOnAFileOfOneName) {
    namespace fs = std::filesystem;
    EXPECT_TRUE(deleteFileClearingReadOnly(u"C:\\tree\\keep\\ro.txt"));
    EXPECT_FALSE(machine->exists(u"C:\\tree\\keep\\ro.txt"));

    machine->writeFile(u"C:\\Users\\User\\report.txt", "the user's");
    // Attributes belong to the file and not to a name, so making report.txt read-only below makes
    // link.txt read-only too.
    fs::create_hard_link(machine->hostPath(u"C:\\Users\\User\\report.txt"), machine->hostPath(u"C:\\tree\\keep\\link.txt"));
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Users\\User\\report.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(deleteFileClearingReadOnly(u"C:\\tree\\keep\\link.txt"));
    EXPECT_FALSE(deleteDirectoryTree(u"C:\\tree", true));
    EXPECT_TRUE(machine->exists(u"C:\\tree\\keep\\link.txt"));
    EXPECT_NE(GetFileAttributesW(u"C:\\Users\\User\\report.txt") & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(machine->readFile(u"C:\\Users\\User\\report.txt"), "the user's");

    // Once the user's own name is gone, the tree goes whole.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Users\\User\\report.txt", FILE_ATTRIBUTE_NORMAL));
    // DeleteFileW refuses a read-only file, so the attribute is taken off first. After this
    // link.txt is the file's one name, and it is made read-only again to show that clearing is now
    // allowed.
    ASSERT_TRUE(DeleteFileW(u"C:\\Users\\User\\report.txt"));
    ASSERT_TRUE(SetFileAttributesW(u"C:\\tree\\keep\\link.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(deleteDirectoryTree(u"C:\\tree", true));
    EXPECT_FALSE(machine->exists(u"C:\\tree"));
}
