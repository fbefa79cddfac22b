// The case tables of the catalogue files, one text file per family file in cases/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CatalogueTestKit.h"

namespace Morv {
namespace {

using namespace Morv::testing;

TEST(Q7CatalogueCaseTablesTest, EveryRowOfEveryTableHolds) {
    int tables = 0;
    for (const auto& file : std::filesystem::directory_iterator(testDataPath("cases"))) {
        if (file.path().extension() != ".cases") continue;
        ++tables;
        for (const auto& failure : runCaseTable(file.path().string())) ADD_FAILURE() << failure.where << ": " << failure.what;
    }
    EXPECT_GE(tables, 1);
}

// The runner itself finds a wrong value, a missing column and a wrong difference list.
TEST(Q7CatalogueCaseTablesTest, TheRunnerReportsRowsThatDoNotHold) {
    const std::string path = ::testing::TempDir() + "/wrong.cases";
    {
        std::ofstream out(path);
        out << "461001 0 - - - | deviceCaps.cameraCount = 9\n"
               "461001 0 - - - | deviceCaps.noSuchColumn = 1\n"
               "461001 590 - - - | eventCaps.events has {300}\n"
               "diff 461001 0 - - - | 461002 0 - - - | modelLine\n"
               "461001 0 - - - | deviceCaps.cameraCount = 8\n";
    }
    const auto failures = runCaseTable(path);
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_NE(failures[0].what.find("deviceCaps.cameraCount is 8"), std::string::npos);
    EXPECT_NE(failures[1].what.find("no column"), std::string::npos);
    EXPECT_NE(failures[3].what.find("deviceCaps.alarmInCount"), std::string::npos);
}

}  // namespace
}  // namespace Morv
