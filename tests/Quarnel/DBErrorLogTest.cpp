/*
 * Writes error entries through writeDBErrorLog and writeDBErrorLogCode and reads the resulting
 * text files back from a simulated machine. The tests settle where a relative file name lands,
 * that a new entry replaces the old one, the exact layout of an entry, and what happens when the
 * file cannot be opened. The last test runs redactSecrets on single statements first and then
 * through the log, where both the statement and the engine's message must lose the secret.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <regex>

#include "QuarnelTestSupport.h"
#include "Quarnel/DBErrorLog.h"
#include "wsi/testkit.h"

using namespace Morv;
using wsi::testkit::MachineBuilder;

namespace {

class DBErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine =
            MachineBuilder().folder(u"C:\\work").folder(u"C:\\other").program(u"C:\\Prog\\App.exe").build();
        // The current folder differs from the program's folder, so a file written to the wrong one
        // of the two is noticed.
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
    }
    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

// Groups 1 to 6 are the date and time, 7 the file, 8 the thread, 9 the code, 10 the message and 11
// the statement. The dot matches no line break, so each field has to stay on its line. With
// regex_match the whole file must be one entry, and a second one appended to it would fail.
const std::regex entryPattern(
    "time:\\[(\\d{4})/(\\d\\d)/(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)\\]\r\nfile:\\[(.*)\\]\r\nthread:\\[(\\d+)\\]\r\n"
    "code:\\[(.*)\\]\r\nmsg:\\[(.*)\\]\r\nquery:\\[(.*)\\]\r\n");

}  // namespace

// A relative name is taken in the program's folder, whatever the current folder is.
TEST_F(DBErrorLogTest, OneEntryReplacesTheFileBesideTheProgram) {
    writeDBErrorLogCode(Q7String(u"C:\\db\\first.db"), 1, Q7String(u"first"), Query(Q7String(u"SELECT 1;")),
                        Q7String(u"./sqlite_last_error.txt"));
    Query withValue(Q7String(u"INSERT INTO T VALUES (?);"));
    // Four bytes without a terminator; the length goes along with them below.
    const uint8_t secret[4] = {'s', 'e', 'c', 'r'};
    withValue.values.push_back(QueryValue(secret, 4, QueryValue::Text));
    writeDBErrorLogCode(Q7String(u"C:\\db\\second.db"), 19, Q7String(u"constraint failed"), withValue,
                        Q7String(u"./sqlite_last_error.txt"));
    const std::string content = machine->readFile(u"C:\\Prog\\sqlite_last_error.txt");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(content, m, entryPattern)) << content;
    EXPECT_EQ(m[7], "C:\\db\\second.db");
    EXPECT_EQ(m[8], std::to_string(GetCurrentThreadId()));
    EXPECT_EQ(m[9], "19");
    EXPECT_EQ(m[10], "constraint failed");
    // The statement without its bound values.
    EXPECT_EQ(m[11], "INSERT INTO T VALUES (?);");
    EXPECT_EQ(content.find("secr"), std::string::npos);

    // A state text as the code, and no statement at all.
    writeDBErrorLog(Q7String(u"dsn"), Q7String(u"08001"), Q7String(u"[connectDB:SQLConnect]"), Query(),
                    Q7String(u"odbc_last_error.txt"));
    ASSERT_TRUE(std::regex_match(content, m, entryPattern));
    const std::string odbc = machine->readFile(u"C:\\Prog\\odbc_last_error.txt");
    ASSERT_TRUE(std::regex_match(odbc, m, entryPattern)) << odbc;
    EXPECT_EQ(m[9], "08001");
    // An empty query still gets its line, with nothing between the brackets.
    EXPECT_NE(odbc.find("\r\nquery:[]\r\n"), std::string::npos);

    // A backslash path and another current folder.
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\other"));
    writeDBErrorLogCode(Q7String(u"vms"), 2013, Q7String(u"lost"), Query(), Q7String(u".\\_mariadb_last_error.txt"));
    EXPECT_TRUE(machine->exists(u"C:\\Prog\\_mariadb_last_error.txt"));
    EXPECT_FALSE(machine->exists(u"C:\\other\\_mariadb_last_error.txt"));
    EXPECT_FALSE(machine->exists(u"C:\\work\\sqlite_last_error.txt"));
}

TEST_F(DBErrorLogTest, AFileThatCannotBeOpenedIsSkipped) {
    writeDBErrorLogCode(Q7String(u"x"), 1, Q7String(u"m"), Query(), Q7String(u"C:\\missing\\folder\\e.txt"));
    // The missing parent folder is not created on the way.
    EXPECT_FALSE(machine->exists(u"C:\\missing"));
    // This path names an existing folder, which cannot be opened as a file to write to; it has to
    // be there afterwards.
    writeDBErrorLogCode(Q7String(u"x"), 1, Q7String(u"m"), Query(), Q7String(u"C:\\work"));
    EXPECT_TRUE(machine->exists(u"C:\\work"));
}

TEST(DBErrorLogTimeTest, TheTimeLineOfTheWorkedExample) {
    // 2 March 2024, 09:05:03.5 on a clock that runs a million times slower than real time.
    std::tm target = {};
    // A tm counts years from 1900 and months from 0, so 124 and 2 stand for March 2024.
    target.tm_year = 124;
    target.tm_mon = 2;
    target.tm_mday = 2;
    target.tm_hour = 9;
    target.tm_min = 5;
    target.tm_sec = 3;
    // The extra 500 milliseconds put the start in the middle of second 3, which leaves half a
    // second of the machine's clock before the second changes.
    const int64_t targetMs = static_cast<int64_t>(timegm(&target)) * 1000 + 500;
    // Ends through the break below. Attempts 0 to 4 may start over; attempt 5 goes on whatever the
    // clock says, so a clock that is really wrong fails the comparison instead of looping for
    // ever.
    for (int attempt = 0;; ++attempt) {
        const int64_t nowMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        // The offset is the distance from the real time just taken to the target, so the machine's
        // wall clock starts at the target. Work done between the two would shift the start.
        auto machine = MachineBuilder().clockScale(1e6).wallClockOffsetMs(targetMs - nowMs).folder(u"C:\\w").build();
        SYSTEMTIME now = {};
        GetLocalTime(&now);
        // A very slow start may have moved past the second; try again on a fresh machine.
        if (now.wSecond != 3 && attempt < 5) continue;
        writeDBErrorLogCode(Q7String(u"C:\\w\\a.db"), 14, Q7String(u"unable to open database file"), Query(),
                            Q7String(u"C:\\w\\sqlite_last_error.txt"));
        const std::string expected = "time:[2024/03/02 09:05:03]\r\nfile:[C:\\w\\a.db]\r\nthread:[" +
                                     std::to_string(GetCurrentThreadId()) +
                                     "]\r\ncode:[14]\r\nmsg:[unable to open database file]\r\nquery:[]\r\n";
        EXPECT_EQ(machine->readFile(u"C:\\w\\sqlite_last_error.txt"), expected);
        break;
    }
}

TEST(RedactSecretsTest, KeysAndPasswordsNeverReachTheFile) {
    struct Case {
        const char16_t* statement;
        const char16_t* written;
    } cases[] = {
        {u"ATTACH 'C:\\db\\copy.db' AS encrypt_db KEY 'my secret';",
         u"ATTACH 'C:\\db\\copy.db' AS encrypt_db KEY '***';"},
        {u"attach 'a.db' as e key 'it''s';SELECT 1;", u"attach 'a.db' as e key '***';SELECT 1;"},
        {u"PRAGMA key = 'pass';", u"PRAGMA key = '***';"},
        {u"PRAGMA main.rekey='pass'", u"PRAGMA main.rekey='***'"},
        {u"PRAGMA key = x'00112233';", u"PRAGMA key = '***';"},
        {u"PRAGMA hexkey(\"abcd\");", u"PRAGMA hexkey(\"***\");"},
        {u"PRAGMA key = bareword;", u"PRAGMA key = ***;"},
        {u"CREATE USER u IDENTIFIED BY 'pw';", u"CREATE USER u IDENTIFIED BY '***';"},
        {u"SET PASSWORD = PASSWORD('pw');", u"SET PASSWORD = PASSWORD('***');"},
        // Lookup keys, columns named KEY and ordinary literals stay.
        {u"SELECT * FROM TB_DB_OPAQUE WHERE KEY = 'settings';", u"SELECT * FROM TB_DB_OPAQUE WHERE KEY = 'settings';"},
        {u"CREATE TABLE T (KEY INTEGER PRIMARY KEY, NAME TEXT);",
         u"CREATE TABLE T (KEY INTEGER PRIMARY KEY, NAME TEXT);"},
        {u"INSERT INTO T VALUES ('x''KEY ''y');", u"INSERT INTO T VALUES ('x''KEY ''y');"},
        // An unterminated secret literal is hidden to the end.
        {u"ATTACH 'a' AS b KEY 'open", u"ATTACH 'a' AS b KEY '***'"},
    };
    for (const Case& c : cases) EXPECT_EQ(redactSecrets(Q7String(c.statement)).str(), c.written);

    // The same redaction seen from outside: the statement goes through the log call and is checked
    // in the file.
    auto machine = MachineBuilder().folder(u"C:\\w").build();
    writeDBErrorLogCode(Q7String(u"C:\\w\\a.db"), 26, Q7String(u"file is not a database"),
                        Query(Q7String(u"ATTACH 'C:\\w\\b.db' AS encrypt_db KEY 'Zq9!secret';")),
                        Q7String(u"C:\\w\\sqlite_last_error.txt"));
    const std::string content = machine->readFile(u"C:\\w\\sqlite_last_error.txt");
    EXPECT_EQ(content.find("Zq9!secret"), std::string::npos);
    EXPECT_NE(content.find("query:[ATTACH 'C:\\w\\b.db' AS encrypt_db KEY '***';]"), std::string::npos) << content;

    // An engine message that quotes the secret back loses it too.
    writeDBErrorLogCode(Q7String(u"C:\\w\\a.db"), 1, Q7String(u"unrecognized token: \"'Zq9!open\" near Zq9!open"),
                        Query(Q7String(u"PRAGMA key = 'Zq9!open")), Q7String(u"C:\\w\\sqlite_last_error.txt"));
    const std::string scrubbed = machine->readFile(u"C:\\w\\sqlite_last_error.txt");
    // Searches for the first three characters only, so that a part of the secret left behind is
    // found as well.
    EXPECT_EQ(scrubbed.find("Zq9"), std::string::npos) << scrubbed;
    // The message held the secret twice, once with its opening quote and once bare. Both become
    // ***, and the opening quote goes with the first.
    EXPECT_NE(scrubbed.find("msg:[unrecognized token: \"***\" near ***]"), std::string::npos) << scrubbed;
}
