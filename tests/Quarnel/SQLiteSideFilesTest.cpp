// The log databases' side files (the engine's journal, write-ahead log and shared-memory index)
// are files of the machine: a link planted at one of their names never lets the product's own
// database layer write outside the machine.
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "QuarnelTestSupport.h"
#include "Quarnel/TeskDBManager.h"
#include "wsi/testkit.h"

using namespace Morv;
using wsi::testkit::MachineBuilder;

namespace {

namespace fs = std::filesystem;

class SQLiteSideFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine = MachineBuilder().folder(u"C:\\logs").program(u"C:\\Prog\\App.exe").build();
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\logs"));
    }
    bool start(TeskDBManager& manager, DBConnectionSettings& settings, const char16_t* database) {
        settings.dbType = 0;
        settings.database = Q7String(database);
        settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        return manager.initialize(1, &settings, nullptr, Q7String(), Q7String(), Q7String(), true);
    }

    const wsi::testkit::HostFolder host{"a host file no program may ever change."};
    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

TEST_F(SQLiteSideFilesTest, ALinkAtASideFileNameLeavesTheHostFileAsItWas) {
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::u16string database = u"C:\\logs\\log" + std::u16string(suffix, suffix + std::strlen(suffix)) + u".db";
        {
            TeskDBManager manager;
            DBConnectionSettings settings;
            ASSERT_TRUE(start(manager, settings, database.c_str())) << suffix;
            ASSERT_TRUE(manager.executeDirectQuery(0, Query(Q7String(u"CREATE TABLE T(X);")))) << suffix;
            manager.finalize();
        }
        const fs::path file = machine->hostPath(database);
        ASSERT_TRUE(fs::is_regular_file(file)) << suffix;
        fs::create_symlink(host.watched(), file.string() + suffix);
        {
            TeskDBManager manager;
            DBConnectionSettings settings;
            // The write may fail (the link leads to no file of the machine): only where it goes counts.
            try {
                if (start(manager, settings, database.c_str()))
                    manager.executeDirectQuery(0, Query(Q7String(u"INSERT INTO T VALUES(randomblob(3000));")));
            } catch (...) {
            }
            manager.finalize();
        }
        EXPECT_TRUE(host.asItWas()) << suffix;
    }
}

}  // namespace
