// The SQLite agent's opening with its keys, the conversion between plain and encrypted files, the
// start-up check with the check marker, and the recovery of a damaged file through a dump.
#include "Quarnel/SQLiteAgent.h"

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
#include "Q7Foundation/Q7SafeSave.h"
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

// The lines of the marker file; none when it does not exist, or when what stands at its name
// is no plain file of ours (a link, a folder, a file with other names too): that is replaced,
// never read or written through. False when the marker cannot be read.
bool readMarkerLines(const Q7String& path, std::set<std::u16string>& lines) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Another program may be replacing the marker at this moment.
    for (int attempt = 0; attempt < 20 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        handle = CreateFileW(Q7SafeSave::apiPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                             nullptr);
        if (handle != INVALID_HANDLE_VALUE) break;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        SwitchToThread();
    }
    if (handle == INVALID_HANDLE_VALUE) return false;
    if (isPlainFileOfOneName(handle)) {
        // The lines name a few programs; what lies beyond the cap is never a line of ours.
        std::u16string buffer(static_cast<size_t>(maxMarkerBytes / 2), u'\0');
        DWORD read = 0;
        if (ReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(char16_t)), &read, nullptr)) {
            buffer.resize(read / sizeof(char16_t));
            buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
            const Q7String text(buffer);
            Q7StringTokenizer tokens(text, u"\r\n", true);
            Q7String line;
            while (tokens.nextToken(line)) lines.insert(line.str());
        }
    }
    CloseHandle(handle);
    return true;
}

// The marker replaced as a whole by a fresh file with the lines, or removed when none is left;
// in the marker's turn, which the caller holds from the reading on.
bool writeMarkerLines(const Q7String& path, const std::set<std::u16string>& lines) {
    if (lines.empty()) return deleteFile(path) || !pathExists(path);
    std::u16string text;
    for (const std::u16string& line : lines) text.append(line).append(u"\r\n");
    Q7SafeSave save(path, false);
    return save.begin() && save.write(text.data(), static_cast<uint32_t>(text.size() * sizeof(char16_t))) &&
           save.commit();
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
    // Room for every fallback first: a growing vector would move short keys, held inside the
    // text objects, and free the old ones unwiped.
    fallbacks->reserve(settings.keys.size());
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
        // A conversion that fails fails the open: the file stays as it was, and neither form
        // of it is opened as if the conversion had been asked for nothing.
        if (plain) {
            if (mode == 0 || mode == 2)
                settings.encrypted = false;
            else if (convertEncryption(settings, 1))
                *keyPhase = true;
            else
                return 2;
        } else if (mode != 2) {
            *keyPhase = true;
        } else if (convertEncryption(settings, 2)) {
            settings.encrypted = false;
        } else {
            return 2;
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

namespace {

// What the schema holds: each object by its type and name, with the rows of each table that
// has rows of its own (a virtual table's rows are in its shadow tables); false when anything
// cannot be read.
bool readContents(sqlite3* db, const char* schema, std::map<std::string, int64_t>* contents) {
    contents->clear();
    const std::string list = std::string("SELECT type, name, type = 'table' AND rootpage > 0 FROM ") + schema +
                             ".sqlite_master;";
    sqlite3_stmt* objects = nullptr;
    if (sqlite3_prepare_v2(db, list.c_str(), -1, &objects, nullptr) != SQLITE_OK) {
        sqlite3_finalize(objects);
        return false;
    }
    std::vector<std::string> tables;
    int rc;
    while ((rc = sqlite3_step(objects)) == SQLITE_ROW) {
        const unsigned char* type = sqlite3_column_text(objects, 0);
        const unsigned char* name = sqlite3_column_text(objects, 1);
        const std::string object = name ? reinterpret_cast<const char*>(name) : "";
        (*contents)[std::string(type ? reinterpret_cast<const char*>(type) : "") + ":" + object] = -1;
        if (sqlite3_column_int(objects, 2) != 0) tables.push_back(object);
    }
    sqlite3_finalize(objects);
    if (rc != SQLITE_DONE) return false;
    for (const std::string& table : tables) {
        const std::string count = std::string("SELECT count(*) FROM ") + schema + "." + quotedSql(table, '"') + ";";
        sqlite3_stmt* statement = nullptr;
        bool counted = sqlite3_prepare_v2(db, count.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                       sqlite3_step(statement) == SQLITE_ROW;
        if (counted) (*contents)["table:" + table] = sqlite3_column_int64(statement, 0);
        counted = sqlite3_finalize(statement) == SQLITE_OK && counted;
        if (!counted) return false;
    }
    return true;
}

// The settings of a database file that belong to the file and not to a connection, which a copy
// keeps: the application's version number and identifier, and the auto-vacuum mode.
bool readFileSettings(sqlite3* db, const char* schema, std::vector<int64_t>* values) {
    values->clear();
    for (const char* pragma : {"user_version", "application_id", "auto_vacuum"}) {
        const std::string text = std::string("PRAGMA ") + schema + "." + pragma + ";";
        sqlite3_stmt* statement = nullptr;
        bool read = sqlite3_prepare_v2(db, text.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                    sqlite3_step(statement) == SQLITE_ROW;
        if (read) values->push_back(sqlite3_column_int64(statement, 0));
        read = sqlite3_finalize(statement) == SQLITE_OK && read;
        // The first read of a keyed copy derives its key in the engine's frames.
        wipeStackBelow();
        if (!read) return false;
    }
    return true;
}

}  // namespace

bool SQLiteAgent::exportInto(sqlite3* db, const char* schema) {
    // The engine's export copies objects and rows only. The auto-vacuum mode takes effect only
    // before the copy's first table; the other settings go in once the rows are there.
    std::vector<int64_t> settings;
    wipeStackBelow();
    if (!readFileSettings(db, "main", &settings)) return false;
    // The engine derives the copy's key from its passphrase in its own frames while it runs
    // these: each run's leavings below this frame go before the next statement reads anything.
    const auto run = [&](const std::string& text) {
        const bool done = sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        wipeStackBelow();
        return done;
    };
    const std::string target(schema);
    std::vector<int64_t> copied;
    return run("PRAGMA " + target + ".auto_vacuum = " + std::to_string(settings[2]) + ";") &&
           run("SELECT sqlcipher_export('" + target + "');") &&
           run("PRAGMA " + target + ".user_version = " + std::to_string(settings[0]) + ";") &&
           run("PRAGMA " + target + ".application_id = " + std::to_string(settings[1]) + ";") &&
           readFileSettings(db, schema, &copied) && copied == settings;
}

bool SQLiteAgent::convertEncryption(DBConnectionSettings& settings, int32_t mode) {
    const Q7String target = conversionPath(settings.database, mode);
    if (target.isEmpty()) {
        writeLastError(1, Q7String(u"convertEncryption FAIL: no conversion name beside ") + settings.database, Query(),
                       lastErrorFile);
        return false;
    }
    SecretString key;
    std::vector<std::string> fallbacks;
    CleansedOnExit wiped(fallbacks);
    // The keys of an encrypted file, whatever the record says of the file it found.
    if (!selectEncryptedKeys(settings, &key, &fallbacks)) return false;
    // The one connection of the conversion is closed on every way out.
    struct Source {
        sqlite3* db = nullptr;
        ~Source() { closeConnection(db); }
    } source;
    const std::string sourcePath = utf8(settings.database);
    if (sqlite3_open_v2(sourcePath.c_str(), &source.db, settings.openFlags, nullptr) != SQLITE_OK) return false;
    if (mode == 2) {
        applyKey(source.db, key);
        if (probe(source.db) == notADatabase) {
            closeConnection(source.db);
            bool found = false;
            for (const std::string& fallback : fallbacks) {
                if (sqlite3_open_v2(sourcePath.c_str(), &source.db, settings.openFlags, nullptr) == SQLITE_OK) {
                    applyKey(source.db, fallback);
                    if (probe(source.db) == SQLITE_OK) {
                        key = fallback;
                        found = true;
                        break;
                    }
                }
                closeConnection(source.db);
            }
            if (!found) return false;
        }
    }
    deleteFile(target);
    // The engine's own export writes every table with its rows, a virtual table once (its
    // shadow tables hold its rows), and the triggers only after the rows, so that none fires
    // during the copy. Into a plain file in decryption mode: an empty key.
    Q7String step(u"attach");
    // By reference: a copy of a short key would sit in this frame.
    const std::string none;
    const std::string& copyKey = mode == 1 ? static_cast<const std::string&>(key) : none;
    bool converted = attachKeyed(source.db, target, u"encrypt_db", copyKey);
    if (converted) {
        step = Q7String(u"export");
        converted = exportInto(source.db, "encrypt_db");
        if (converted) {
            // The copy holds every object and every row of the database and its settings, or it
            // is no copy.
            step = Q7String(u"comparison");
            std::map<std::string, int64_t> original;
            std::map<std::string, int64_t> copied;
            converted = readContents(source.db, "main", &original) &&
                        readContents(source.db, "encrypt_db", &copied) && original == copied;
        }
        const Q7String message(sqlite3_errmsg(source.db));
        if (sqlite3_exec(source.db, "DETACH encrypt_db;", nullptr, nullptr, nullptr) != SQLITE_OK && converted) {
            step = Q7String(u"detach");
            converted = false;
        }
        if (!converted) step.append(Q7String(u": ") + message);
    }
    closeConnection(source.db);
    // The copy replaces the database only when it is whole; otherwise the database stays as it
    // was and the copy goes.
    if (converted && moveFile(settings.database, target, true)) return true;
    deleteFile(target);
    if (converted) std::fprintf(stdout, "Failed to overwrite db file.\n");
    writeLastError(1, Q7String(u"convertEncryption FAIL: ") + (converted ? Q7String(u"move") : step), Query(),
                   lastErrorFile);
    return false;
}

bool SQLiteAgent::attachKeyed(sqlite3* db, const Q7String& path, const char16_t* name, const std::string& key) {
    // Checked by the caller: a failed attach never reaches the error observer, which could
    // throw past the caller's clean-up.
    const std::string text = utf8(Q7String(u"ATTACH ? AS ") + name + u" KEY ?;");
    const std::string attachPath = utf8(path);
    sqlite3_stmt* statement = nullptr;
    bool attached = sqlite3_prepare_v2(db, text.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                    sqlite3_bind_text(statement, 1, attachPath.c_str(), static_cast<int>(attachPath.size()),
                                      SQLITE_STATIC) == SQLITE_OK &&
                    sqlite3_bind_text(statement, 2, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) ==
                        SQLITE_OK &&
                    sqlite3_step(statement) == SQLITE_DONE;
    attached = sqlite3_finalize(statement) == SQLITE_OK && attached;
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

// Where a recovery that could not read every table names them: its backup holds rows that are
// in no other file.
Q7String unreadMarkPath(const Q7String& database) {
    return backupPath(database) + u".unread";
}

bool saveUnreadMark(const Q7String& database, const Q7String& tables) {
    const std::string text = utf8(tables) + "\r\n";
    return Q7SafeSave::saveFile(unreadMarkPath(database), text.data(), static_cast<uint32_t>(text.size()));
}

// Damaged files of earlier recoveries that could not read every table are kept beside the
// database under numbered names, this many at most, the oldest going first.
constexpr int32_t maxKeptBackups = 3;

// The kept backups' numbers have at most this many digits.
constexpr size_t maxBackupDigits = 18;
constexpr int64_t maxBackupNumber = 999999999999999999;

// The numbers of the kept backups of the database, in ascending order (the oldest first).
std::vector<int64_t> keptBackupNumbers(const Q7String& database) {
    Q7String folder = database;
    pathRemoveLastComponent(folder);
    if (folder == database) folder = Q7String(u".");
    const std::u16string head = (pathLastComponent(database) + u".recovered.").str();
    const std::u16string tail = u".bak";
    std::vector<Q7String> names;
    listFiles(folder, Q7String(u"bak"), &names);
    std::vector<int64_t> numbers;
    // Names are the same in any letter case, as the file system takes them.
    const auto sameName = [](const std::u16string& a, const std::u16string& b) {
        return Q7String(a).equalsIgnoreCase(Q7String(b));
    };
    for (const Q7String& entry : names) {
        const std::u16string& name = entry.str();
        if (name.size() <= head.size() + tail.size() || !sameName(name.substr(0, head.size()), head) ||
            !sameName(name.substr(name.size() - tail.size()), tail))
            continue;
        const std::u16string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
        if (digits.size() > maxBackupDigits || digits.find_first_not_of(u"0123456789") != std::u16string::npos) continue;
        int64_t number = 0;
        for (char16_t digit : digits) number = number * 10 + (digit - u'0');
        numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

Q7String keptBackupPath(const Q7String& database, int64_t number) {
    return database + withFormat(u".recovered.%lld.bak", static_cast<long long>(number));
}

// An earlier recovery's damaged file leaves the backup name before this recovery takes it. A
// recovery that read every table put all of that file's rows into the database: its backup is
// replaced. One that could not keeps its backup under the next number, and of those only the
// newest few stay. False when the name cannot be made free.
bool keepEarlierBackup(const Q7String& database) {
    const Q7String backup = backupPath(database);
    const Q7String mark = unreadMarkPath(database);
    if (!pathExists(backup)) return !pathExists(mark) || deleteFile(mark);
    if (!pathExists(mark)) return deleteFile(backup);
    std::vector<int64_t> numbers = keptBackupNumbers(database);
    int64_t next = numbers.empty() ? 1 : numbers.back() + 1;
    // A number past the names' digits, or a name something else has taken, gives way to the
    // first free number: no name in the folder stops a recovery.
    const auto taken = [&](int64_t number) {
        return std::find(numbers.begin(), numbers.end(), number) != numbers.end() ||
               pathExists(keptBackupPath(database, number));
    };
    if (next > maxBackupNumber || taken(next))
        for (next = 1; taken(next); ++next) {
        }
    if (!moveFile(keptBackupPath(database, next), backup, false)) return false;
    deleteFile(mark);
    for (size_t oldest = 0; oldest + maxKeptBackups <= numbers.size(); ++oldest)
        deleteFile(keptBackupPath(database, numbers[oldest]));
    return true;
}

// The source copied to a new file at the destination and put on the disk: a copy cut short
// by a full disk or a crash is never taken for a whole one. Nothing is left behind on failure.
bool copyCommitted(const Q7String& destination, const Q7String& source) {
    deleteFile(destination);
    bool copied = copyFile(destination, source, false);
    if (copied) {
        const HANDLE handle = CreateFileW(destination.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        copied = handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
        if (handle != INVALID_HANDLE_VALUE && !CloseHandle(handle)) copied = false;
    }
    if (!copied) deleteFile(destination);
    return copied;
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
        // The dump marks the recovery until the rebuilt file is in.
        if (!moveFile(databasePath, rebuilt, true)) return false;
        deleteFile(dumpPath);
        return true;
    }
    // Stopped while rebuilding: the database is still the damaged file.
    deleteFile(rebuilt);
    const Q7String backup = backupPath(databasePath);
    if (pathExists(backup)) {
        // The backup goes in as a whole new file, and the dump that marks the recovery goes
        // only once it is in: a copy cut short must neither replace the database nor make
        // the next start forget the backup.
        if (!copyCommitted(rebuilt, backup) || !moveFile(databasePath, rebuilt, true)) {
            deleteFile(rebuilt);
            writeLastError(1, Q7String(u"finishInterruptedRecovery copy FAIL:") + backup, Query(), lastErrorFile);
            return false;
        }
        deleteFile(dumpPath);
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
        if (!recoverMalformedDB(settings)) return false;
    }
    // A start succeeds only with a connection.
    if (state != Connected) return false;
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
    if (!recovered || state != Connected) return false;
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
    // Read and written in one turn: programs registering at once each keep their line.
    Q7SaveLock turn(checkMarkerPath);
    if (!turn.acquire()) return true;
    std::set<std::u16string> lines;
    if (!readMarkerLines(checkMarkerPath, lines)) return true;
    if (lines.count(programPath.str())) return true;
    lines.insert(programPath.str());
    // A marker that cannot be written cannot tell the next start anything: check.
    return !writeMarkerLines(checkMarkerPath, lines);
}

bool SQLiteAgent::unregisterCheckMarker() {
    if (checkMarkerPath.isEmpty()) return false;
    Q7ScopedLock lock(&checkMarkerLock());
    auto& registry = checkMarkerRegistry();
    const auto found = registry.find({checkMarkerPath.str(), programPath.str()});
    if (found == registry.end()) return false;
    if (--found->second > 0) return false;
    registry.erase(found);
    // A line that cannot be taken out in a turn stays: the next start checks.
    Q7SaveLock turn(checkMarkerPath);
    if (!turn.acquire()) return false;
    std::set<std::u16string> lines;
    if (!readMarkerLines(checkMarkerPath, lines)) return false;
    if (lines.erase(programPath.str()) == 0) return false;
    return writeMarkerLines(checkMarkerPath, lines);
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
    // The tables the dump could not read whole are named in the recovery's entry.
    Q7String unread;
    for (const Q7String& table : unreadTables) unread.append((unread.isEmpty() ? Q7String() : Q7String(u", ")) + table);
    // A backup of an earlier recovery leaves its name now: a start-up that finds the dump
    // beside a backup takes the backup for this recovery's damaged file.
    if (!keepEarlierBackup(settings.database)) {
        writeLastError(1, Q7String(u"recoverMalformedDB: the earlier backup cannot be kept: ") +
                              backupPath(settings.database), Query(), lastErrorFile);
        return false;
    }
    // This recovery's backup is marked as the only copy of some rows before it takes the name.
    if (!unread.isEmpty() && !saveUnreadMark(settings.database, unread)) {
        writeLastError(1, Q7String(u"recoverMalformedDB: the tables not read whole cannot be noted: ") +
                              unreadMarkPath(settings.database), Query(), lastErrorFile);
        return false;
    }
    if (!moveFile(dumpPath, partial, true)) return false;
    disconnect();
    SecretString key;
    if (!recoveryKey(settings, &key) || !recoverMalformedDBImpl(settings.database, dumpPath, key)) return false;
    deleteFile(dumpPath);
    bool opened;
    try {
        opened = openDBImpl(settings);
    } catch (...) {
        disconnect();
        opened = false;
    }
    if (!unread.isEmpty())
        writeLastError(1, Q7String(u"recoverMalformedDB: tables not read whole, kept in ") +
                              backupPath(settings.database) + u": " + unread, Query(), lastErrorFile);
    return opened;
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
