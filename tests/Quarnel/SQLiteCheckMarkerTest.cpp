#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <string>

#include "Quarnel/QueryMaker.h"
#include "Quarnel/SQLiteAgent.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

// The marker names the few programs that have the database open: a file grown beyond any such
// list is read only up to its cap, and what stood beyond it is gone once the marker is written.
TEST(SQLiteCheckMarker, AnOversizedMarkerIsReadOnlyUpToItsCap) {
    auto machine = wsi::testkit::MachineBuilder().folder(u"C:\\work").program(u"C:\\Prog\\App.exe").build();
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
    const std::u16string marker = u"C:\\work\\big.db.check";
    machine->writeFile(marker, std::string(8u << 20, 'x'));
    DBConnectionSettings settings;
    settings.dbType = 0;
    settings.database = Q7String(u"C:\\work\\big.db");
    settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    QueryMaker maker(0);
    SQLiteAgent agent;
    ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
    const std::string written = machine->readFile(marker);
    EXPECT_LE(written.size(), 64u * 1024 + 64);
    const std::string own("c\0:\0\\\0p\0r\0o\0g\0\\\0a\0p\0p\0.\0e\0x\0e\0\r\0\n\0", 34);
    EXPECT_NE(written.find(own), std::string::npos);
    agent.shutdown();
    EXPECT_EQ(machine->readFile(marker).find(own), std::string::npos);
}

}  // namespace
