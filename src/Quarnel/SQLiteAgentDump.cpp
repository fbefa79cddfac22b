// The SQLite agent's copies: the dump as SQL text, the page-by-page backup, the encrypted export
// and the restore of a dump, replayed on its own thread.
#include <aclapi.h>
#include <sddl.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/ProtectedDescriptor.h"
#include "Quarnel/SQLiteAgent.h"
#include "Quarnel/SecretMemory.h"
#include "Quarnel/SqlText.h"

namespace Morv {

namespace {

constexpr size_t dumpBufferSize = 1048576;
constexpr size_t restoreChunkSize = 1048576;
constexpr size_t lineStep = 16384;
constexpr size_t maxQueuedChunks = 64;
// A backup waits at most this many quarter seconds in a row for a busy or locked database.
constexpr int maxBackupWaits = 120;

// The dump's file through the handle that created it, in the C run time's text form: every
// line end reaches the disk as CR LF. A write the disk refuses fails the dump.
class DumpFile {
public:
    explicit DumpFile(HANDLE handle) : m_handle(handle) { m_buffer.reserve(bufferSize + 2); }
    ~DumpFile() { close(); }
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;

    void write(const char* text, size_t length) {
        const char* const end = text + length;
        while (text < end) {
            const char* lineEnd = static_cast<const char*>(std::memchr(text, '\n', static_cast<size_t>(end - text)));
            const char* const stop = lineEnd ? lineEnd : end;
            m_buffer.append(text, stop);
            if (lineEnd) m_buffer.append("\r\n");
            text = lineEnd ? lineEnd + 1 : end;
            if (m_buffer.size() >= bufferSize) flush();
        }
    }
    // Flushed, on the disk and closed; false when any write failed.
    bool close() {
        if (m_handle == INVALID_HANDLE_VALUE) return !m_failed;
        flush();
        if (!FlushFileBuffers(m_handle)) m_failed = true;
        if (!CloseHandle(m_handle)) m_failed = true;
        m_handle = INVALID_HANDLE_VALUE;
        return !m_failed;
    }

private:
    static constexpr size_t bufferSize = 4096;
    void flush() {
        size_t done = 0;
        while (!m_failed && done < m_buffer.size()) {
            DWORD written = 0;
            if (!WriteFile(m_handle, m_buffer.data() + done, static_cast<DWORD>(m_buffer.size() - done), &written,
                           nullptr) ||
                written == 0)
                m_failed = true;
            done += written;
        }
        m_buffer.clear();
    }

    HANDLE m_handle;
    std::string m_buffer;
    bool m_failed = false;
};

struct DumpState {
    sqlite3* db = nullptr;
    DumpFile* file = nullptr;
    bool writableSchema = false;
    // The tables whose rows could not all be read.
    std::vector<std::string> unreadable;
};

void put(DumpState& state, const char* text) {
    state.file->write(text, std::strlen(text));
}

void putBytes(DumpState& state, const char* bytes, size_t length) {
    state.file->write(bytes, length);
}

int runTableDumpQuery(DumpState& state, const std::string& select, const char* firstRow) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare(state.db, select.c_str(), -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    if (statement == nullptr) return SQLITE_OK;
    std::string pending;
    size_t capacity = dumpBufferSize;
    pending.reserve(capacity + 1);
    if (firstRow) pending.append(firstRow);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const size_t length = text ? std::strlen(text) : 0;
        if (length + 2 > capacity) {
            putBytes(state, pending.data(), pending.size());
            pending.clear();
            capacity = length + 2;
            pending.reserve(capacity + 1);
        } else if (pending.size() + length + 2 >= capacity) {
            putBytes(state, pending.data(), pending.size());
            pending.clear();
        }
        if (text) pending.append(text, length);
        pending.append(";\n");
    }
    putBytes(state, pending.data(), pending.size());
    return sqlite3_finalize(statement);
}

int dumpSchemaRow(void* context, int columns, char** values, char**) {
    DumpState& state = *static_cast<DumpState*>(context);
    if (columns != 3) return 1;
    const char* table = values[0] ? values[0] : "";
    const char* type = values[1] ? values[1] : "";
    const char* sql = values[2] ? values[2] : "";
    const char* firstRow = nullptr;
    if (std::strcmp(table, "sqlite_sequence") == 0) {
        firstRow = "DELETE FROM sqlite_sequence;\n";
    } else if (std::strcmp(table, "sqlite_stat1") == 0) {
        put(state, "ANALYZE sqlite_master;\n");
    } else if (std::strncmp(table, "sqlite_", 7) == 0) {
        return 0;
    } else if (std::strncmp(sql, "CREATE VIRTUAL TABLE", 20) == 0) {
        if (!state.writableSchema) {
            put(state, "PRAGMA writable_schema=ON;\n");
            state.writableSchema = true;
        }
        char* insert = sqlite3_mprintf(
            "INSERT INTO sqlite_master(type,name,tbl_name,rootpage,sql) VALUES('table','%q','%q',0,'%q');", table,
            table, sql);
        if (insert) {
            put(state, insert);
            put(state, "\n");
        }
        sqlite3_free(insert);
        return 0;
    } else {
        put(state, sql);
        put(state, ";\n");
    }
    if (std::strcmp(type, "table") != 0) return 0;

    const std::string quotedTable = quotedSql(std::string(table), '"');
    const std::string info = "PRAGMA table_info(" + quotedTable + ");";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare(state.db, info.c_str(), -1, &statement, nullptr) != SQLITE_OK || statement == nullptr) {
        sqlite3_finalize(statement);
        state.unreadable.emplace_back(table);
        return 0;
    }
    std::string select = "SELECT 'INSERT INTO ' || " + quotedSql(quotedTable, '\'') + " || ' VALUES(' || ";
    int count = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (count > 0) select.append(" || ',' || ");
        // A text goes out as its stored bytes in hex, cast back to text: quote() would cut it
        // at a NUL, and line ends written as char() terms nest one expression per line end,
        // past the engine's depth limit. Every other value is exact through quote().
        const char* column = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        const std::string name = quotedSql(std::string(column ? column : ""), '"');
        select.append("CASE typeof(" + name + ") WHEN 'text' THEN 'CAST(X''' || hex(" + name +
                      ") || ''' AS TEXT)' ELSE quote(" + name + ") END");
        ++count;
    }
    if (sqlite3_finalize(statement) != SQLITE_OK || count == 0) {
        state.unreadable.emplace_back(table);
        return 0;
    }
    select.append(" || ')' FROM  ");
    select.append(quotedTable);
    int rc = runTableDumpQuery(state, select, firstRow);
    if (rc == SQLITE_CORRUPT) rc = runTableDumpQuery(state, select + " ORDER BY rowid DESC", nullptr);
    // A table that cannot be read whole is named, and the walk goes on: the tables after it
    // may be intact.
    if (rc != SQLITE_OK) state.unreadable.emplace_back(table);
    return 0;
}

int runSchemaDumpQuery(DumpState& state, const std::string& query) {
    int rc = sqlite3_exec(state.db, query.c_str(), &dumpSchemaRow, &state, nullptr);
    if (rc == SQLITE_CORRUPT) rc = sqlite3_exec(state.db, (query + " ORDER BY rowid DESC").c_str(), &dumpSchemaRow,
                                                &state, nullptr);
    return rc;
}

}  // namespace

class SQLiteAgent::RestoreThread : public Q7Looper {
public:
    // A run of whole statements and where it starts in the dump.
    struct Chunk {
        std::string text;
        int64_t offset = 0;
    };

    RestoreThread(SQLiteAgent* agent) : Q7Looper(Q7String(u"RestoreThread")), m_agent(agent) {}
    ~RestoreThread() override {
        if (opened && db) sqlite3_close(db);
    }

    // Waits while the queue is full, so that the dump is never held in memory whole.
    void enqueue(std::shared_ptr<Chunk> chunk) {
        for (;;) {
            {
                Q7ScopedLock lock(&m_lock);
                if (m_queue.size() < maxQueuedChunks) {
                    m_queue.push_back(std::move(chunk));
                    return;
                }
            }
            Sleep(10);
        }
    }

    // Set at the first statement that fails: the rest of the dump is not run.
    bool failed() const { return m_failed.load(); }
    void abandon() { m_failed = true; }

    sqlite3* db = nullptr;
    bool opened = false;

protected:
    void requestStop() override { m_stopWhenEmpty = true; }

    void loopOnce() override {
        std::deque<std::shared_ptr<Chunk>> work;
        {
            Q7ScopedLock lock(&m_lock);
            if (m_queue.empty()) {
                if (m_stopWhenEmpty)
                    Q7Looper::requestStop();
                else
                    Sleep(1);
                return;
            }
            work.swap(m_queue);
        }
        for (const auto& chunk : work)
            if (!m_failed) replay(*chunk);
    }

private:
    // Statement by statement, so that a failure names the statement; the entry holds its
    // number, its place in the dump and the engine's message, never the statement, whose
    // values may be those of an encrypted database.
    void replay(const Chunk& chunk) {
        const char* const begin = chunk.text.data();
        const char* const end = begin + chunk.text.size();
        const char* next = begin;
        while (next < end) {
            while (next < end && (*next == ' ' || *next == '\t' || *next == '\r' || *next == '\n')) ++next;
            if (next == end) break;
            const char* const at = next;
            sqlite3_stmt* statement = nullptr;
            // A statement longer than the engine takes fails as incomplete, never wraps.
            const size_t left = std::min<size_t>(static_cast<size_t>(end - at), INT_MAX);
            int rc = sqlite3_prepare_v2(db, at, static_cast<int>(left), &statement, &next);
            // Only blanks or comments left, or an empty statement (";;"), which is passed over.
            if (rc == SQLITE_OK && statement == nullptr) {
                if (next == at) break;
                continue;
            }
            ++m_statements;
            if (rc == SQLITE_OK) {
                while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
                }
                if (rc == SQLITE_DONE) rc = SQLITE_OK;
            }
            if (rc != SQLITE_OK) {
                // A syntax message quotes the statement near the fault: the code's own text instead.
                const char* engine = sqlite3_errmsg(db);
                if (std::strncmp(engine, "near \"", 6) == 0) engine = sqlite3_errstr(rc);
                m_agent->writeLastError(
                    rc,
                    withFormat(u"restore: line error. statement %lld at byte %lld: ",
                               static_cast<long long>(m_statements),
                               static_cast<long long>(chunk.offset + (at - begin))) +
                        Q7String(engine),
                    Query(), m_agent->restoreErrorFile);
            }
            sqlite3_finalize(statement);
            if (rc != SQLITE_OK) {
                m_failed = true;
                return;
            }
        }
    }

    SQLiteAgent* m_agent;
    Q7RecursiveLock m_lock;
    std::deque<std::shared_ptr<Chunk>> m_queue;
    std::atomic<bool> m_stopWhenEmpty{false};
    std::atomic<bool> m_failed{false};
    int64_t m_statements = 0;
};

namespace {

// A self-relative descriptor whose list, protected from inheritance, grants the file's owner
// alone full control; empty when it cannot be built.
std::vector<uint8_t> ownerOnlyDescriptor() {
    std::vector<uint8_t> descriptor;
    PSID owner = nullptr;
    if (!ConvertStringSidToSidW(u"S-1-3-4", &owner)) return descriptor;
    descriptor = protectedDescriptor({owner}, FILE_ALL_ACCESS, NO_INHERITANCE);
    LocalFree(owner);
    return descriptor;
}

// A new file, refused when the path exists, that only its owner may read: the dump of an
// encrypted database holds its rows in clear. The handle that created it is the one written
// through: the name is never opened a second time.
HANDLE createPrivateFile(const Q7String& path) {
    std::vector<uint8_t> descriptor = ownerOnlyDescriptor();
    if (descriptor.empty()) return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES attributes = {sizeof(SECURITY_ATTRIBUTES), descriptor.data(), FALSE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

bool SQLiteAgent::dump(const Q7String& outputPath) {
    unreadTables.clear();
    if (pathExists(outputPath) || connection == nullptr) return false;
    Q7ScopedLock lock(&agentLock);
    if (sqlite3_exec(connection, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    const HANDLE handle = createPrivateFile(outputPath);
    if (handle == INVALID_HANDLE_VALUE) {
        sqlite3_exec(connection, "PRAGMA writable_schema=OFF", nullptr, nullptr, nullptr);
        return false;
    }
    DumpFile file(handle);
    DumpState state;
    state.db = connection;
    state.file = &file;
    put(state, "PRAGMA foreign_keys=OFF;\n");
    // Texts are written as their stored bytes: a file of another text encoding is rebuilt in
    // that encoding, so that the bytes mean the same texts again.
    std::string encoding;
    sqlite3_exec(
        connection, "PRAGMA main.encoding",
        [](void* context, int count, char** values, char**) {
            if (count > 0 && values[0]) *static_cast<std::string*>(context) = values[0];
            return 0;
        },
        &encoding, nullptr);
    if (!encoding.empty() && encoding != "UTF-8") put(state, ("PRAGMA encoding='" + encoding + "';\n").c_str());
    put(state, "BEGIN TRANSACTION;\n");
    runSchemaDumpQuery(state,
                       "SELECT name, type, sql FROM sqlite_master WHERE sql NOT NULL AND type=='table' AND "
                       "name!='sqlite_sequence'");
    runSchemaDumpQuery(state, "SELECT name, type, sql FROM sqlite_master WHERE name=='sqlite_sequence'");
    runTableDumpQuery(state, "SELECT sql FROM sqlite_master WHERE sql NOT NULL AND type IN ('index','trigger','view')",
                      nullptr);
    sqlite3_exec(connection, "PRAGMA writable_schema=OFF", nullptr, nullptr, nullptr);
    if (state.writableSchema) {
        put(state, "PRAGMA writable_schema=OFF;\n");
        state.writableSchema = false;
    }
    put(state, "COMMIT;\n");
    for (const std::string& table : state.unreadable) unreadTables.emplace_back(table.c_str(), *utf8Locale);
    // A dump that did not reach the disk whole is no dump.
    return file.close();
}

bool SQLiteAgent::backupDatabase(const Q7String& targetPath) {
    if (pathExists(targetPath) || connection == nullptr) return false;
    Q7ScopedLock lock(&agentLock);
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(utf8(targetPath).c_str(), &target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", connection, "main");
        if (backup) {
            // Busy or locked answers in a row are waited out for a bounded time only.
            int step;
            int waits = 0;
            while ((step = sqlite3_backup_step(backup, 64)) == SQLITE_OK || step == SQLITE_BUSY ||
                   step == SQLITE_LOCKED) {
                if (step == SQLITE_OK) {
                    waits = 0;
                    continue;
                }
                if (++waits > maxBackupWaits) break;
                sqlite3_sleep(250);
            }
            rc = sqlite3_backup_finish(backup);
            if (step != SQLITE_DONE && rc == SQLITE_OK) rc = step;
        } else {
            rc = sqlite3_errcode(target);
        }
    }
    if (sqlite3_close(target) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_IOERR;
    // A partial copy would pass for the database, and would refuse every later backup there.
    if (rc != SQLITE_OK) deleteFile(targetPath);
    return rc == SQLITE_OK;
}

bool SQLiteAgent::exportDatabase(DBConnectionSettings& target) {
    // A copy that is to be encrypted is written encrypted from its first page: no plain copy of
    // the rows is made on the way, nor left behind when the export fails.
    if (target.encrypted && target.encryptionConversion == 1) return exportEncrypted(target);
    return backupDatabase(target.database);
}

bool SQLiteAgent::exportEncrypted(const DBConnectionSettings& target) {
    if (pathExists(target.database) || connection == nullptr) return false;
    SecretString key;
    std::vector<std::string> fallbacks;
    CleansedOnExit wiped(fallbacks);
    // Without a key the copy would be plain.
    if (!selectEncryptedKeys(target, &key, &fallbacks)) return false;
    useFileLayout();
    Q7ScopedLock lock(&agentLock);
    bool exported = attachKeyed(connection, target.database, u"export_db", key);
    if (exported) {
        exported = exportInto(connection, "export_db");
        exported = sqlite3_exec(connection, "DETACH export_db;", nullptr, nullptr, nullptr) == SQLITE_OK && exported;
    }
    // A partial copy would pass for the whole database.
    if (!exported) deleteFile(target.database);
    return exported;
}

void SQLiteAgent::feedRestoreQueue(FILE* file, RestoreThread& thread) {
    std::vector<char> block(restoreChunkSize);
    std::vector<char> line(lineStep);
    int64_t offset = 0;
    while (!thread.failed()) {
        auto chunk = std::make_shared<RestoreThread::Chunk>();
        std::string& text = chunk->text;
        chunk->offset = offset;
        const size_t read = std::fread(block.data(), 1, block.size(), file);
        text.assign(block.data(), read);
        // A chunk ends after a line that closes a complete statement: a ";" at a line end
        // inside a quoted value does not end it. A line of any length is read whole.
        while (!std::feof(file)) {
            const size_t size = text.size();
            const bool atLineEnd =
                size >= 2 && (text[size - 1] == '\n' &&
                              (text[size - 2] == ';' || (size >= 3 && text[size - 2] == '\r' && text[size - 3] == ';')));
            if (atLineEnd && sqlite3_complete(text.c_str())) break;
            if (std::fgets(line.data(), static_cast<int>(line.size()), file) == nullptr) break;
            text.append(line.data());
        }
        if (text.empty() || text[0] == '\0') return;
        offset += static_cast<int64_t>(text.size());
        thread.enqueue(chunk);
        if (std::feof(file)) return;
    }
}

bool SQLiteAgent::restore(const Q7String& dumpPath, const Q7String& newDatabasePath) {
    return restoreEncrypted(dumpPath, newDatabasePath, std::string());
}

bool SQLiteAgent::restoreEncrypted(const Q7String& dumpPath, const Q7String& newDatabasePath, const std::string& key) {
    Q7ScopedLock lock(&agentLock);
    if (pathExists(newDatabasePath)) return false;
    useFileLayout();
    bool done = false;
    {
        auto thread = std::make_unique<RestoreThread>(this);
        const int rc = sqlite3_open_v2(utf8(newDatabasePath).c_str(), &thread->db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        thread->opened = true;
        // The key comes before the first statement: no page of the new file is ever plain.
        const bool keyed =
            rc == SQLITE_OK &&
            (key.empty() || sqlite3_key(thread->db, key.data(), static_cast<int>(key.size())) == SQLITE_OK);
        FILE* file = keyed ? _wfopen(dumpPath.c_str(), u"rb") : nullptr;
        if (file != nullptr && thread->run(false)) {
            std::setvbuf(file, nullptr, _IOFBF, 4096);
            try {
                feedRestoreQueue(file, *thread);
            } catch (...) {
                thread->abandon();
            }
            thread->stop();
            thread->join();
            done = !thread->failed() && std::ferror(file) == 0;
        }
        if (file != nullptr) std::fclose(file);
    }
    // A partial copy is removed: it would pass for the whole database.
    if (!done) deleteFile(newDatabasePath);
    return done;
}

}  // namespace Morv
