// Moving files: the destination comes first, an existing one is replaced only when asked.
#include <gtest/gtest.h>

#include "Q7Foundation/Q7FileSystem.h"
#include "wsi/testkit.h"

using namespace Morv;

// Takes one simulated machine through four moves that build on each other, so their order matters.
TEST(Q7MoveFile, MovesRenamesAndReplacesOnlyWhenAsked) {
    const auto machine = wsi::testkit::MachineBuilder()
                             .file(u"C:\\a\\one.txt", "1")
                             .file(u"C:\\a\\two.txt", "2")
                             .folder(u"C:\\b")
                             .build();
    EXPECT_TRUE(moveFile(u"C:\\b\\moved.txt", u"C:\\a\\one.txt", false));
    EXPECT_FALSE(machine->exists(u"C:\\a\\one.txt"));
    EXPECT_EQ(machine->readFile(u"C:\\b\\moved.txt"), "1");
    // A refused move must leave the source in place, since the next move uses it.
    EXPECT_FALSE(moveFile(u"C:\\b\\moved.txt", u"C:\\a\\two.txt", false));
    EXPECT_EQ(machine->readFile(u"C:\\a\\two.txt"), "2");
    EXPECT_TRUE(moveFile(u"C:\\b\\moved.txt", u"C:\\a\\two.txt", true));
    EXPECT_EQ(machine->readFile(u"C:\\b\\moved.txt"), "2");
    // Permission to replace does not help when the source is missing.
    EXPECT_FALSE(moveFile(u"C:\\b\\x.txt", u"C:\\a\\none.txt", true));
}
