// The administration database of a simulated machine as a test makes and reads it: the audit
// table made with the sqlite3 command-line tool, and the removal record read back both with the
// tool and through the library.
#pragma once

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Q7Foundation/Q7Time.h"
#include "Quarnel/EncryptionArchive.h"
#include "auditlog/AuditLogService.h"

namespace auditdb {

inline const char* const auditTable =
    "CREATE TABLE TB_AUDIT_LOG(KEY INTEGER PRIMARY KEY AUTOINCREMENT, TIME INTEGER, GUID1 TEXT, GUID2 TEXT, "
    "TYPE1 INTEGER, TYPE2 INTEGER, TYPE3 INTEGER, TYPE4 INTEGER, OBJECT BLOB);";

// The output of a shell command, and whether it ended with 0.
inline std::string shell(const std::string& command, bool* ok = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    if (ok) *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return output;
}

// The command-line tool's answer to the statements, on the database's host file.
inline std::string sqlite(const std::string& hostFile, const std::string& sql, bool* ok = nullptr) {
    return shell("sqlite3 -batch '" + hostFile + "' \"" + sql + "\" 2>&1", ok);
}

// The database as the server leaves it, made with the command-line tool.
inline void makeDatabase(const std::string& hostFile, const std::string& sql) {
    bool ok = false;
    const std::string output = sqlite(hostFile, sql, &ok);
    ASSERT_TRUE(ok) << output;
}

inline std::vector<uint8_t> fromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The database holds exactly one row, the removal record stamped no earlier than `before`: read
// with the command-line tool (codes, null GUIDs, the blob as hex the library decodes) and through
// the library (the blob, and the time column as the record's time without milliseconds).
inline void expectOneRemovalRecord(const Morv::Q7String& database, const std::string& hostFile, const Morv::Q7Time& before) {
    using namespace Morv;
    const std::string row = sqlite(hostFile, "SELECT KEY, TYPE1, TYPE2, TYPE3, TYPE4, GUID1, GUID2, hex(OBJECT) FROM TB_AUDIT_LOG;");
    ASSERT_EQ(count(row, "\n"), 1u) << row;
    const std::string nullGuid = MORVGUID::nullGuid().toString().toStdString();
    const std::string prefix = "1|300000|301000|306300|306308|" + nullGuid + "|" + nullGuid + "|";
    ASSERT_EQ(row.compare(0, prefix.size(), prefix), 0) << row;
    const std::vector<uint8_t> blob = fromHex(row.substr(prefix.size(), row.size() - prefix.size() - 1));
    AuditLogServiceSetupSystem fromTool(1);
    ASSERT_TRUE(readArchiveBlob(blob.data(), static_cast<uint32_t>(blob.size()), fromTool));
    EXPECT_EQ(fromTool.leafCode(), 306308u);
    EXPECT_EQ(fromTool.path(), (std::vector<uint32_t>{300000, 301000, 306300}));
    ASSERT_TRUE(fromTool.recordTime().isValid());
    EXPECT_GE(fromTool.recordTime().secondsSince1970(), before.secondsSince1970() - 1);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(database.encode(*utf8Locale).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT TIME, OBJECT FROM TB_AUDIT_LOG;", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    AuditLogServiceSetupSystem fromLibrary(1);
    EXPECT_TRUE(readArchiveBlob(sqlite3_column_blob(statement, 1),
                                static_cast<uint32_t>(sqlite3_column_bytes(statement, 1)), fromLibrary));
    EXPECT_EQ(fromLibrary.leafCode(), 306308u);
    EXPECT_EQ(fromLibrary.recordTime(), fromTool.recordTime());
    Q7Time seconds = fromLibrary.recordTime();
    seconds.setMillisecond(0);
    EXPECT_EQ(static_cast<uint64_t>(sqlite3_column_int64(statement, 0)),
              (static_cast<uint64_t>(seconds.addedValue()) << 32) | seconds.value());
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

}  // namespace auditdb
