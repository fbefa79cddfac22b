// A death test's child ends without its own clean-up: what it leaves must lie in the folder its
// test program removes when it ends, not in the system's temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "wsi/testkit.h"

namespace {

namespace fs = std::filesystem;

TEST(TestTempFolder, ADeathTestChildLeavesItsMachineInsideTheProgramsFolder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* own = std::getenv("MALVO_TEST_TMPDIR");
    ASSERT_NE(own, nullptr);
    const auto entries = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(own)) names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> before = entries();
    EXPECT_DEATH(
        {
            wsi::testkit::MachineBuilder().build().release();
            std::abort();
        },
        "");
    EXPECT_GT(entries().size(), before.size());
}

}  // namespace
