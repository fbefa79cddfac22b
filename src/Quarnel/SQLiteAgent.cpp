// The SQLite agent's opening with its keys, the conversion between plain and encrypted files, the
// start-up check with the check marker, and the recovery of a damaged file through a dump.
#include "Quarnel/SQLiteAgent.h"

#include <openssl/crypto.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7Path.h"
#include "Q7Foundation/Q7StringTokenizer.h"
#include "Quarnel/DatabaseSecrets.h"
#include "Quarnel/SecretMemory.h"
#include "Quarnel/SqlText.h"

namespace Morv {

namespace {

const char* const probeSql = "SELECT count(*) FROM sqlite_master;";
constexpr int notADatabase = 26;

std::mutex& defaultKeyLock() {
    static std::mutex lock;
    return lock;
}

// A passphrase this process was given instead of the installation's; empty when none.
std::string& defaultKeySetting() {
    static auto* key = new std::string;
    return *key;
}

void closeConnection(sqlite3*& db) {
    if (db) sqlite3_close(db);
    db = nullptr;
}

int applyKey(sqlite3* db, const std::string& key) {
    return sqlite3_key(db, key.data(), static_cast<int>(key.size()));
}

int probe(sqlite3* db) {
    return sqlite3_exec(db, probeSql, nullptr, nullptr, nullptr);
}

int firstColumnCallback(void* context, int count, char** values, char**) {
    if (count > 0 && values[0]) *static_cast<std::string*>(context) = values[0];
    return 0;
}

// Marker lines: the programs that have the database open.
constexpr int64_t maxMarkerBytes = 64 * 1024;

Q7RecursiveLock& checkMarkerLock() {
    static Q7RecursiveLock* lock = new Q7RecursiveLock;
    return *lock;
}

std::map<std::pair<std::u16string, std::u16string>, int32_t>& checkMarkerRegistry() {
    static auto* registry = new std::map<std::pair<std::u16string, std::u16string>, int32_t>;
    return *registry;
}

bool readMarkerLines(Q7File& file, const Q7String& path, bool create, std::set<std::u16string>& lines) {
    if (pathExists(path)) {
        bool opened = false;
        for (int attempt = 0; attempt < 20 && !opened; ++attempt) {
            opened = file.open(path, true);
            SwitchToThread();
        }
        if (!opened) return false;
    } else {
        if (!create || !file.create(path)) return false;
    }
    try {
        if (!file.seek(0, Q7File::FromEnd)) return true;
        // The lines name a few programs; what lies beyond the cap is never a line of ours.
        const int64_t length = std::min<int64_t>(file.tell(), maxMarkerBytes);
        if (length <= 0) return true;
        std::u16string buffer(static_cast<size_t>(length / 2), u'\0');
        file.seek(0, Q7File::FromBeginning);
        file.readBytes(buffer.data(), static_cast<uint32_t>(buffer.size() * sizeof(char16_t)));
        buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
        const Q7String text(buffer);
        Q7StringTokenizer tokens(text, u"\r\n", true);
        Q7String line;
        while (tokens.nextToken(line)) lines.insert(line.str());
    } catch (...) {
    }
    return true;
}

bool writeMarkerLines(Q7File& file, const std::set<std::u16string>& lines) {
    file.seek(0, Q7File::FromBeginning);
    for (const std::u16string& line : lines) {
        const std::u16string withEnd = line + u"\r\n";
        file.writeBytes(withEnd.data(), static_cast<uint32_t>(withEnd.size() * sizeof(char16_t)));
    }
    return file.truncate(file.tell());
}

}  // namespace

void SQLiteAgent::makeDefaultKey(std::string* key) {
    cleanse(*key);
    {
        std::lock_guard<std::mutex> guard(defaultKeyLock());
        if (!defaultKeySetting().empty()) {
            key->assign(defaultKeySetting());
            return;
        }
    }
    const std::shared_ptr<const DatabaseSecrets> secrets = databaseSecrets();
    if (secrets) key->assign(secrets->sqlitePassphrase);
}

void SQLiteAgent::setDefaultKey(const std::string& key) {
    std::lock_guard<std::mutex> guard(defaultKeyLock());
    cleanse(defaultKeySetting());
    defaultKeySetting() = key;
}

bool SQLiteAgent::selectKeys(const DBConnectionSettings& settings, std::string* primary,
                             std::vector<std::string>* fallbacks) {
    cleanse(*primary);
    cleanse(*fallbacks);
    if (!settings.encrypted) return true;
    return selectEncryptedKeys(settings, primary, fallbacks);
}

bool SQLiteAgent::selectEncryptedKeys(const DBConnectionSettings& settings, std::string* primary,
                                      std::vector<std::string>* fallbacks) {
    cleanse(*primary);
    cleanse(*fallbacks);
    SecretString installation;
    makeDefaultKey(&installation);
    if (settings.keys.empty()) {
        // Without any key an encrypted file would be opened, or made, in clear.
        if (installation.empty()) return false;
        *primary = installation;
        return true;
    }
    *primary = settings.keys.front();
    fallbacks->assign(settings.keys.begin() + 1, settings.keys.end());
    if (!installation.empty()) fallbacks->push_back(installation);
    return true;
}

bool SQLiteAgent::openDB(DBConnectionSettings& settings) {
    useFileLayout();
    try {
        return openDBImpl(settings);
    } catch (...) {
        const Q7String text = connection ? Q7String(sqlite3_errmsg(connection)) : m_openError;
        writeLastError(1, Q7String(u"openDBImpl EXCEPTION: ") + text, Query(), lastErrorFile);
        throw Q7Exception(Q7String(u"SQLiteAgent::openDB()"), 0);
    }
}

bool SQLiteAgent::openDBImpl(DBConnectionSettings& settings) {
    useFileLayout();
    const std::string path = utf8(settings.database);
    if (settings.openFlags & SQLITE_OPEN_CREATE) {
        Q7String folder = settings.database;
        pathRemoveLastComponent(folder);
        if (!folder.isEmpty()) createDirectoryTree(folder);
    }
    SecretString primary;
    std::vector<std::string> fallbacks;
    CleansedOnExit wiped(fallbacks);
    if (!selectKeys(settings, &primary, &fallbacks)) {
        writeLastError(1, Q7String(u"openDBImpl FAIL: no key for the encrypted database"), Query(), lastErrorFile);
        settings.keyResult = -2;
        return false;
    }
    bool keyPhase = false;
    for (;;) {
        closeConnection(connection);
        const int rc = sqlite3_open_v2(path.c_str(), &connection, settings.openFlags, nullptr);
        if (rc != SQLITE_OK) {
            m_openError = Q7String(connection ? sqlite3_errmsg(connection) : sqlite3_errstr(rc));
            const Q7String failure = Q7String(u"openDBImpl FAIL: ") + m_openError;
            closeConnection(connection);
            const int32_t verdict = reportError(rc, m_openError, Query());
            if (verdict == DBCheckObserver::Raise) {
                writeLastError(rc, m_openError, Query(), lastErrorFile);
                throw Q7Exception(Q7String(u"SQLITE ERROR"), 0);
            }
            if (verdict == DBCheckObserver::Corrupt) {
                writeLastError(rc, m_openError, Query(), corruptFile);
                throw Q7Exception(Q7String(u"DB CORRUPT"), 0);
            }
            if (verdict == DBCheckObserver::Absorb) {
                writeLastError(1, failure, Query(), lastErrorFile);
                return false;
            }
            continue;
        }
        if (settings.encrypted) {
            int32_t result = 0;
            const int32_t answer = resolveEncryption(settings, &keyPhase, primary, fallbacks, &result);
            if (answer == 2) return false;
            if (answer == 1) {
                // The file may have turned out plain: open it as found from now on.
                if (!settings.encrypted) {
                    primary.clear();
                    fallbacks.clear();
                }
                continue;
            }
            if (result != SQLITE_OK) throw std::runtime_error("sqlite3_open_v2.failed");
        }
        break;
    }
    if (settings.cacheSize != 0) {
        const std::string pragma = "PRAGMA cache_size=" + std::to_string(settings.cacheSize);
        sqlite3_exec(connection, pragma.c_str(), nullptr, nullptr, nullptr);
    }
    setMaxPageCount(settings.maxPageCount);
    state = Connected;
    sqlite3_exec(connection, "ATTACH DATABASE ':memory:' AS mem;", nullptr, nullptr, nullptr);
    configureWAL(settings);
    return true;
}

bool SQLiteAgent::probeKey(sqlite3* db, const std::string& key) {
    return applyKey(db, key) == SQLITE_OK && probe(db) == SQLITE_OK;
}

int32_t SQLiteAgent::resolveEncryption(DBConnectionSettings& settings, bool* keyPhase, const std::string& primary,
                                       const std::vector<std::string>& fallbacks, int32_t* result) {
    *result = SQLITE_OK;
    if (!*keyPhase) {
        const bool plain = probe(connection) == SQLITE_OK;
        closeConnection(connection);
        const int32_t mode = settings.encryptionConversion;
        if (plain) {
            if (mode == 0 || mode == 2)
                settings.encrypted = false;
            else if (convertEncryption(settings, 1))
                *keyPhase = true;
            else
                settings.encrypted = false;
        } else if (mode != 2) {
            *keyPhase = true;
        } else if (convertEncryption(settings, 2)) {
            settings.encrypted = false;
        } else {
            *keyPhase = true;
        }
        return 1;
    }
    applyKey(connection, primary);
    *result = probe(connection);
    if (*result == notADatabase) {
        closeConnection(connection);
        const std::string path = utf8(settings.database);
        for (const std::string& key : fallbacks) {
            if (sqlite3_open_v2(path.c_str(), &connection, settings.openFlags, nullptr) != SQLITE_OK) {
                closeConnection(connection);
                continue;
            }
            applyKey(connection, key);
            *result = probe(connection);
            if (*result == SQLITE_OK) {
                if (settings.rekeyWithPrimaryKey)
                    *result = sqlite3_rekey(connection, primary.data(), static_cast<int>(primary.size()));
                break;
            }
            closeConnection(connection);
        }
    }
    if (*result == notADatabase) {
        settings.keyResult = -2;
        return 2;
    }
    return 0;
}

void SQLiteAgent::configureWAL(const DBConnectionSettings& settings) {
    if (!settings.useWAL) return;
    std::string mode;
    const int rc = sqlite3_exec(connection, "PRAGMA journal_mode=WAL;", &firstColumnCallback, &mode, nullptr);
    sqlite3_exec(connection, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && mode == "wal") {
        sqlite3_exec(connection, "PRAGMA wal_autocheckpoint=1000", nullptr, nullptr, nullptr);
        sqlite3_exec(connection, "PRAGMA journal_size_limit=8388608", nullptr, nullptr, nullptr);
        int logFrames = -1;
        int checkpointed = -1;
        const int code =
            sqlite3_wal_checkpoint_v2(connection, "main", SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &checkpointed);
        if (code != SQLITE_OK)
            writeLastError(code,
                           withFormat(u"configureWAL: WAL truncate checkpoint failed. rc=%d, logFrames=%d, "
                                      u"checkpointedFrames=%d",
                                      code, logFrames, checkpointed),
                           Query(), lastErrorFile);
        return;
    }
    writeLastError(1, Q7String(u"configureWAL: PRAGMA journal_mode=WAL failed. actual mode=") + Q7String(mode.c_str()),
                   Query(), lastErrorFile);
}

// Encrypted files of this system use the first page layout of the codec: AES-256-CBC over
// 1,024-byte pages with a random IV in each page's last 16 bytes, the key derived with 4,000
// PBKDF2-HMAC-SHA1 iterations from the passphrase and the file's salt, and no page MAC. Set as
// the process's defaults, so that ATTACH ... KEY opens files the same way.
void SQLiteAgent::useFileLayout() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3* db = nullptr;
        if (sqlite3_open(":memory:", &db) == SQLITE_OK)
            sqlite3_exec(db,
                         "PRAGMA cipher_default_use_hmac = OFF; PRAGMA cipher_default_kdf_iter = 4000; "
                         "PRAGMA cipher_default_page_size = 1024;",
                         nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
}

Q7String SQLiteAgent::conversionPath(const Q7String& database, int32_t mode) {
    if (database.find(Q7String(u".db")) == Q7String::npos) return Q7String();
    Q7String path = database;
    path.replace(Q7String(u".db"), Q7String(mode == 1 ? u".encrypt.db" : u".decrypt.db"), true);
    return path;
}

bool SQLiteAgent::convertEncryption(DBConnectionSettings& settings, int32_t mode) {
    const Q7String target = conversionPath(settings.database, mode);
    if (target.isEmpty()) return false;
    SecretString key;
    std::vector<std::string> fallbacks;
    CleansedOnExit wiped(fallbacks);
    // The keys of an encrypted file, whatever the record says of the file it found.
    if (!selectEncryptedKeys(settings, &key, &fallbacks)) return false;
    sqlite3* source = nullptr;
    const std::string sourcePath = utf8(settings.database);
    if (sqlite3_open_v2(sourcePath.c_str(), &source, settings.openFlags, nullptr) != SQLITE_OK) {
        closeConnection(source);
        return false;
    }
    if (mode == 2) {
        applyKey(source, key);
        if (probe(source) == notADatabase) {
            closeConnection(source);
            bool found = false;
            for (const std::string& fallback : fallbacks) {
                if (sqlite3_open_v2(sourcePath.c_str(), &source, settings.openFlags, nullptr) == SQLITE_OK) {
                    applyKey(source, fallback);
                    if (probe(source) == SQLITE_OK) {
                        key = fallback;
                        found = true;
                        break;
                    }
                }
                closeConnection(source);
            }
            if (!found) return false;
        }
    }
    deleteFile(target);
    sqlite3* copy = nullptr;
    // The copy is a new file: settings that open the database without creating it must still
    // let the conversion create its copy.
    if (sqlite3_open_v2(utf8(target).c_str(), &copy, settings.openFlags | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        closeConnection(copy);
        closeConnection(source);
        return false;
    }
    if (mode == 1) applyKey(copy, key);

    DBResultSet schema;
    executeDirectTypeResultQueryImpl(
        source, Query(Q7String(u"SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%';")),
        &schema);
    if (!schema.records.empty()) {
        Q7String create(u"BEGIN;");
        for (const DBRecord& record : schema.records) create.append(record.stringAt(0) + u";");
        create.append(u"COMMIT;");
        executeDirectQueryImpl(copy, Query(create), *utf8Locale);

        sqlite3* copier = mode == 1 ? source : copy;
        attachKeyed(copier, mode == 1 ? target : settings.database, u"encrypt_db", key);

        DBResultSet tables;
        executeDirectTypeResultQueryImpl(source,
                                         Query(Q7String(u"SELECT tbl_name FROM sqlite_master WHERE sql IS NOT NULL "
                                                        u"AND name NOT LIKE 'sqlite_%' AND type = 'table';")),
                                         &tables);
        Q7String copyAll(u"BEGIN;");
        for (const DBRecord& record : tables.records) {
            const Q7String name = record.stringAt(0);
            // Names straight from the schema, quoted so that any name stays one name.
            const Q7String quoted = sqlName(name, u'"');
            if (mode == 1)
                copyAll.append(Q7String(u"INSERT INTO encrypt_db.") + quoted + u" SELECT * FROM " + quoted + u";");
            else
                copyAll.append(Q7String(u"INSERT INTO ") + quoted + u" SELECT * FROM encrypt_db." + quoted + u";");
        }
        copyAll.append(u"COMMIT;DETACH encrypt_db;");
        executeDirectQueryImpl(copier, Query(copyAll), *utf8Locale);
    }
    closeConnection(source);
    closeConnection(copy);
    if (moveFile(settings.database, target, true)) return true;
    deleteFile(target);
    std::fprintf(stdout, "Failed to overwrite db file.\n");
    return false;
}

bool SQLiteAgent::attachKeyed(sqlite3* db, const Q7String& path, const char16_t* name, const std::string& key) {
    Query attach(Q7String(u"ATTACH ? AS ") + name + u" KEY ?;");
    const std::string attachPath = utf8(path);
    attach.values.emplace_back(attachPath.data(), static_cast<uint32_t>(attachPath.size()), QueryValue::Text);
    attach.values.emplace_back(key.data(), static_cast<uint32_t>(key.size()), QueryValue::Text);
    const bool attached = executeBlobStatement(db, attach, nullptr, false);
    OPENSSL_cleanse(attach.values.back().bytes.get(), attach.values.back().length);
    return attached;
}

// Start-up check and recovery.

Q7String SQLiteAgent::makeDumpPath(const Q7String& database) {
    return database + u".temp" + withFormat(u"%d.dbm", 0);
}

Q7String SQLiteAgent::partialDumpPath(const Q7String& dumpPath) {
    return dumpPath + u".part";
}

Q7String SQLiteAgent::rebuildPath(const Q7String& database) {
    return database + u".rebuild";
}

namespace {

Q7String backupPath(const Q7String& database) {
    return database + u".recovered.bak";
}

// Whether the key (none when empty) reads the file's first page: any answer but "not a
// database" means it does, even when later pages are damaged.
bool keyReadsFile(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    bool reads = false;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        reads = (key.empty() || applyKey(db, key) == SQLITE_OK) && probe(db) != notADatabase;
    closeConnection(db);
    return reads;
}

}  // namespace

bool SQLiteAgent::recoveryKey(const DBConnectionSettings& settings, std::string* key) {
    cleanse(*key);
    if (!settings.encrypted) return true;
    useFileLayout();
    const std::string path = utf8(settings.database);
    if (keyReadsFile(path, std::string())) return true;
    SecretString primary;
    std::vector<std::string> fallbacks;
    CleansedOnExit wiped(fallbacks);
    // Without any key the rebuilt file would be written in clear.
    if (!selectKeys(settings, &primary, &fallbacks)) return false;
    *key = primary;
    if (keyReadsFile(path, primary)) return true;
    for (const std::string& fallback : fallbacks) {
        if (!keyReadsFile(path, fallback)) continue;
        *key = fallback;
        return true;
    }
    // Unreadable with any key: the settings ask for an encrypted file, so the rebuilt one is.
    return true;
}

bool SQLiteAgent::finishInterruptedRecovery(const DBConnectionSettings& settings, bool* restoredFromBackup) {
    const Q7String dumpPath = makeDumpPath(databasePath);
    const Q7String rebuilt = rebuildPath(databasePath);
    deleteFile(partialDumpPath(dumpPath));
    if (!pathExists(dumpPath)) {
        deleteFile(rebuilt);
        return true;
    }
    deleteFile(databasePath + u"-journal");
    // Stopped between moving the damaged file aside and moving the whole rebuilt file in.
    if (!pathExists(databasePath) && pathExists(rebuilt)) {
        const bool moved = moveFile(databasePath, rebuilt, true);
        deleteFile(dumpPath);
        return moved;
    }
    // Stopped while rebuilding: the database is still the damaged file.
    deleteFile(rebuilt);
    const Q7String backup = backupPath(databasePath);
    if (pathExists(backup)) {
        deleteFile(dumpPath);
        copyFile(databasePath, backup, true);
        *restoredFromBackup = true;
        return true;
    }
    SecretString key;
    const bool recovered =
        recoveryKey(settings, &key) && recoverMalformedDBImpl(databasePath, dumpPath, key);
    deleteFile(dumpPath);
    return recovered;
}

bool SQLiteAgent::initialize(DBConnectionSettings& settings) {
    bool restoredFromBackup = false;
    try {
        if (!finishInterruptedRecovery(settings, &restoredFromBackup)) return false;
        if (!openDB(settings)) return false;
    } catch (...) {
        recoverMalformedDB(settings);
    }
    if (!settings.checkOnOpen && !settings.forceRecover) return true;
    const bool needed = registerCheckMarker() || settings.forceCheck || restoredFromBackup;
    if (needed) {
        if (checkObserver) checkObserver->onCheckBegin(settings);
        bool passed;
        if (!settings.useQuickCheck) {
            passed = checkIntegrity();
        } else if (state != Connected) {
            passed = false;
        } else {
            Q7String text;
            passed = queryText(Q7String(u"PRAGMA quick_check(1)"), &text) && text.equalsIgnoreCase(Q7String(u"ok"));
        }
        if (checkObserver) checkObserver->onCheckEnd(settings, passed);
        if (passed && !settings.forceRecover) return true;
    } else if (!settings.forceRecover) {
        return true;
    }
    if (checkObserver) checkObserver->onRecoverBegin(settings);
    const bool recovered = recoverMalformedDB(settings);
    if (checkObserver) checkObserver->onRecoverEnd(settings, recovered);
    if (!recovered) return false;
    registerCheckMarker();
    return true;
}

void SQLiteAgent::disconnect() {
    Q7ScopedLock lock(&agentLock);
    if (state == Connected) unregisterCheckMarker();
    closeConnection(connection);
    state = NotConnected;
}

bool SQLiteAgent::checkIntegrity() {
    if (state != Connected) return false;
    Q7String text;
    return queryText(Q7String(u"PRAGMA integrity_check(1)"), &text) && text.equalsIgnoreCase(Q7String(u"ok"));
}

bool SQLiteAgent::registerCheckMarker() {
    if (state != Connected) return false;
    checkMarkerPath = databasePath + u".check";
    {
        Q7ScopedLock guard(&conversionLock());
        programPath = modulePath();
        programPath.toLower(conversionLocale());
    }
    Q7ScopedLock lock(&checkMarkerLock());
    int32_t& count = checkMarkerRegistry()[{checkMarkerPath.str(), programPath.str()}];
    if (count > 0) {
        ++count;
        return false;
    }
    count = 1;
    Q7File file;
    std::set<std::u16string> lines;
    if (!readMarkerLines(file, checkMarkerPath, true, lines)) return true;
    if (lines.count(programPath.str())) return true;
    lines.insert(programPath.str());
    writeMarkerLines(file, lines);
    file.close();
    return false;
}

bool SQLiteAgent::unregisterCheckMarker() {
    if (checkMarkerPath.isEmpty()) return false;
    Q7ScopedLock lock(&checkMarkerLock());
    auto& registry = checkMarkerRegistry();
    const auto found = registry.find({checkMarkerPath.str(), programPath.str()});
    if (found == registry.end()) return false;
    if (--found->second > 0) return false;
    registry.erase(found);
    Q7File file;
    std::set<std::u16string> lines;
    if (!readMarkerLines(file, checkMarkerPath, false, lines)) return false;
    if (lines.erase(programPath.str()) == 0) return false;
    writeMarkerLines(file, lines);
    file.close();
    if (lines.empty()) return deleteFile(checkMarkerPath);
    return true;
}

bool SQLiteAgent::recoverMalformedDB(DBConnectionSettings& settings) {
    const Q7String dumpPath = makeDumpPath(settings.database);
    const Q7String partial = partialDumpPath(dumpPath);
    // The dump holds the rows in clear: it never outlives the recovery, whatever way it ends.
    struct DumpRemover {
        const Q7String& dump;
        const Q7String& partial;
        ~DumpRemover() {
            deleteFile(partial);
            deleteFile(dump);
        }
    } remover{dumpPath, partial};
    deleteFile(dumpPath);
    // The dump takes its name only once it is whole: a start-up that finds it rebuilds the
    // database from it, which a dump cut short by a crash would empty of rows.
    deleteFile(partial);
    if (!dump(partial)) return false;
    // A backup of an earlier recovery goes now: a start-up that finds the dump beside a backup
    // takes the backup for this recovery's damaged file.
    deleteFile(backupPath(settings.database));
    if (!moveFile(dumpPath, partial, true)) return false;
    disconnect();
    SecretString key;
    if (!recoveryKey(settings, &key) || !recoverMalformedDBImpl(settings.database, dumpPath, key)) return false;
    deleteFile(dumpPath);
    try {
        return openDBImpl(settings);
    } catch (...) {
        disconnect();
        return false;
    }
}

bool SQLiteAgent::recoverMalformedDBImpl(const Q7String& database, const Q7String& dumpPath, const std::string& key) {
    const Q7String rebuilt = rebuildPath(database);
    deleteFile(rebuilt);
    if (!restoreEncrypted(dumpPath, rebuilt, key)) {
        deleteFile(rebuilt);
        deleteFile(dumpPath);
        writeLastError(1, Q7String(u"recoverMalformedDBImpl deletefile FAIL:") + dumpPath, Query(), lastErrorFile);
        return false;
    }
    const Q7String backup = backupPath(database);
    if (!moveFile(backup, database, true)) {
        deleteFile(rebuilt);
        deleteFile(dumpPath);
        writeLastError(1, Q7String(u"recoverMalformedDBImpl movefile FAIL:") + dumpPath, Query(), lastErrorFile);
        return false;
    }
    if (!moveFile(database, rebuilt, true)) {
        // The damaged file goes back where it was.
        moveFile(database, backup, true);
        deleteFile(rebuilt);
        deleteFile(dumpPath);
        writeLastError(1, Q7String(u"recoverMalformedDBImpl movefile FAIL:") + dumpPath, Query(), lastErrorFile);
        return false;
    }
    return true;
}

}  // namespace Morv
