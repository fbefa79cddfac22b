// The SQLite agent's copies: the dump as SQL text, the page-by-page backup, the encrypted export
// and the restore of a dump, replayed on its own thread.
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <cstring>
#include <memory>

#include "Q7Foundation/Q7FileSystem.h"
#include "Quarnel/SQLiteAgent.h"

namespace Morv {

namespace {

constexpr size_t dumpBufferSize = 1048576;
constexpr size_t restoreChunkSize = 1048576;
constexpr size_t lineStep = 16384;
constexpr size_t maxQueuedChunks = 64;

struct DumpState {
    sqlite3* db = nullptr;
    FILE* file = nullptr;
    bool writableSchema = false;
};

void put(DumpState& state, const char* text) {
    std::fputs(text, state.file);
}

// The text quoted with the quote character, that character doubled inside.
void appendText(std::string& output, const char* text, char quote) {
    if (quote == 0) {
        output.append(text);
        return;
    }
    output.push_back(quote);
    for (const char* c = text; *c; ++c) {
        output.push_back(*c);
        if (*c == quote) output.push_back(quote);
    }
    output.push_back(quote);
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
            std::fwrite(pending.data(), 1, pending.size(), state.file);
            pending.clear();
            capacity = length + 2;
            pending.reserve(capacity + 1);
        } else if (pending.size() + length + 2 >= capacity) {
            std::fwrite(pending.data(), 1, pending.size(), state.file);
            pending.clear();
        }
        if (text) pending.append(text, length);
        pending.append(";\n");
    }
    std::fwrite(pending.data(), 1, pending.size(), state.file);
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

    std::string info("PRAGMA table_info(");
    appendText(info, table, '"');
    info.append(");");
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare(state.db, info.c_str(), -1, &statement, nullptr) != SQLITE_OK || statement == nullptr) return 1;
    std::string quotedTable;
    appendText(quotedTable, table, '"');
    std::string select("SELECT 'INSERT INTO ' || ");
    appendText(select, quotedTable.c_str(), '\'');
    select.append(" || ' VALUES(' || ");
    int count = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (count > 0) select.append(") || ',' || ");
        // Line ends inside a text value leave the quoted literal as char() terms: the text-mode
        // file would otherwise turn a stored LF into CR LF.
        select.append("replace(replace(quote(");
        const char* column = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        appendText(select, column ? column : "", '"');
        select.append("),char(13),'''||char(13)||'''),char(10),'''||char(10)||'''");
        ++count;
    }
    if (sqlite3_finalize(statement) != SQLITE_OK || count == 0) return 1;
    select.append(") ");
    select.append("|| ')' FROM  ");
    select.append(quotedTable);
    int rc = runTableDumpQuery(state, select, firstRow);
    if (rc == SQLITE_CORRUPT) rc = runTableDumpQuery(state, select + " ORDER BY rowid DESC", nullptr);
    return rc;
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
    RestoreThread(SQLiteAgent* agent) : Q7Looper(Q7String(u"RestoreThread")), m_agent(agent) {}
    ~RestoreThread() override {
        if (opened && db) sqlite3_close(db);
    }

    // Waits while the queue is full, so that the dump is never held in memory whole.
    void enqueue(std::shared_ptr<std::string> chunk) {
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

    sqlite3* db = nullptr;
    bool opened = false;

protected:
    void requestStop() override { m_stopWhenEmpty = true; }

    void loopOnce() override {
        std::deque<std::shared_ptr<std::string>> work;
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
        for (const auto& chunk : work) {
            if (chunk->empty()) continue;
            if (sqlite3_exec(db, chunk->c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                m_agent->writeLastError(1, Q7String(u"restore: line error."), Query(Q7String(chunk->c_str())),
                                        m_agent->restoreErrorFile);
        }
    }

private:
    SQLiteAgent* m_agent;
    Q7RecursiveLock m_lock;
    std::deque<std::shared_ptr<std::string>> m_queue;
    std::atomic<bool> m_stopWhenEmpty{false};
};

bool SQLiteAgent::dump(const Q7String& outputPath) {
    if (pathExists(outputPath) || connection == nullptr) return false;
    Q7ScopedLock lock(&agentLock);
    if (sqlite3_exec(connection, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    DumpState state;
    state.db = connection;
    state.file = _wfopen(outputPath.c_str(), u"w");
    if (state.file == nullptr) {
        sqlite3_exec(connection, "PRAGMA writable_schema=OFF", nullptr, nullptr, nullptr);
        return false;
    }
    std::setvbuf(state.file, nullptr, _IOFBF, 4096);
    put(state, "PRAGMA foreign_keys=OFF;\n");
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
    // A dump that did not reach the disk whole is no dump.
    const bool written = std::ferror(state.file) == 0;
    return std::fclose(state.file) == 0 && written;
}

bool SQLiteAgent::backupDatabase(const Q7String& targetPath) {
    if (pathExists(targetPath) || connection == nullptr) return false;
    Q7ScopedLock lock(&agentLock);
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(targetPath.encode(*utf8Locale).c_str(), &target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", connection, "main");
        if (backup) {
            int step;
            while ((step = sqlite3_backup_step(backup, 64)) == SQLITE_OK || step == SQLITE_BUSY ||
                   step == SQLITE_LOCKED)
                if (step != SQLITE_OK) sqlite3_sleep(250);
            sqlite3_backup_finish(backup);
        }
        rc = sqlite3_errcode(target);
    }
    sqlite3_close(target);
    return rc == SQLITE_OK;
}

bool SQLiteAgent::exportDatabase(DBConnectionSettings& target) {
    const bool backedUp = backupDatabase(target.database);
    if (backedUp && target.encrypted && target.encryptionConversion == 1) return convertEncryption(target, 1);
    return backedUp;
}

void SQLiteAgent::feedRestoreQueue(FILE* file, RestoreThread& thread) {
    std::vector<char> block(restoreChunkSize);
    std::vector<char> line(lineStep);
    for (;;) {
        auto chunk = std::make_shared<std::string>();
        const size_t read = std::fread(block.data(), 1, block.size(), file);
        chunk->assign(block.data(), read);
        // A chunk ends after a line that closes a complete statement: a ";" at a line end
        // inside a quoted value does not end it.
        while (!std::feof(file)) {
            const size_t size = chunk->size();
            const bool atLineEnd = size >= 2 && ((*chunk)[size - 1] == '\n' &&
                                                 ((*chunk)[size - 2] == ';' ||
                                                  (size >= 3 && (*chunk)[size - 2] == '\r' && (*chunk)[size - 3] == ';')));
            if (atLineEnd && sqlite3_complete(chunk->c_str())) break;
            if (std::fgets(line.data(), static_cast<int>(line.size()), file) == nullptr) break;
            chunk->append(line.data());
        }
        if (chunk->empty() || (*chunk)[0] == '\0') return;
        thread.enqueue(chunk);
        if (std::feof(file)) return;
    }
}

bool SQLiteAgent::restore(const Q7String& dumpPath, const Q7String& newDatabasePath) {
    Q7ScopedLock lock(&agentLock);
    if (pathExists(newDatabasePath)) return false;
    auto thread = std::make_unique<RestoreThread>(this);
    if (sqlite3_open(newDatabasePath.encode(*utf8Locale).c_str(), &thread->db) != SQLITE_OK) {
        sqlite3_close(thread->db);
        thread->db = nullptr;
        return false;
    }
    thread->opened = true;
    FILE* file = _wfopen(dumpPath.c_str(), u"rb");
    if (file == nullptr) return false;
    std::setvbuf(file, nullptr, _IOFBF, 4096);
    if (!thread->run(false)) {
        std::fclose(file);
        return false;
    }
    feedRestoreQueue(file, *thread);
    std::fclose(file);
    thread->stop();
    thread->join();
    return true;
}

}  // namespace Morv
