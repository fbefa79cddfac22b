// The description of one database that the owner of a database manager fills and hands over:
// engine, database, login, size limit, integrity and encryption options, tables and keys. The
// owner keeps the records alive and unmoved while the manager uses them: agents write back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Q7Foundation/Q7String.h"
#include "Quarnel/TableDefinition.h"

namespace Morv {

struct DBConnectionSettings {
    DBConnectionSettings();
    DBConnectionSettings(const DBConnectionSettings&) = default;
    DBConnectionSettings& operator=(const DBConnectionSettings&) = default;
    // Wipes the password and the keys.
    ~DBConnectionSettings();

    // 0 SQLite, 2 ODBC, 3 MariaDB; any other value makes no agent.
    int32_t dbType = -1;
    // SQLite: the file path; ODBC: the data-source name; MariaDB: the schema.
    Q7String database;
    Q7String user;
    Q7String password;
    Q7String host;
    int32_t port = 0;
    // Checked, created or migrated at start-up, in this order.
    std::vector<TableDefinition> tables;
    // SQLite's own open flags (1 read-only, 2 read-write, 4 create).
    int32_t openFlags = 0;
    // The SQLite file's size limit in KiB.
    uint64_t maxPageCount = 262144;
    int32_t cacheSize = 4000;
    bool useWAL = false;
    int32_t rowsToDeleteWhenFull = 10000;
    bool deleteOldestRowsWhenFull = false;
    // Orders rows for trimming; empty means the row id. Must be a plain name.
    Q7String oldestRowOrderColumn;
    // Written back by the SQLite agent with the state it found.
    bool encrypted = false;
    // On open: 0 keep as found, 1 encrypt a plain file, 2 decrypt an encrypted one.
    int32_t encryptionConversion = 1;
    bool checkOnOpen = true;
    bool forceCheck = false;
    bool forceRecover = false;
    bool migrateOnAddedColumns = false;
    bool allowDowngrade = false;
    bool useQuickCheck = false;
    bool assertOnTableFailure = true;
    bool reconnectOnConnectionLoss = true;
    Q7String charset;
    bool rekeyWithPrimaryKey = false;
    // Fallback keys tried on an encrypted file.
    std::vector<std::string> keys;
    // -2 when no key opens the file (written back by the SQLite agent).
    int32_t keyResult = -1;
};

}  // namespace Morv
