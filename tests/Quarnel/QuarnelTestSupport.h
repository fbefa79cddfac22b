// Helpers of the database tests: an agent over a real in-memory SQLite database that records
// what it is asked to run, and a recorder of assertion reports.
#pragma once

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Q7Foundation/Q7Assert.h"
#include "Quarnel/DBAgent.h"
#include "Quarnel/SQLiteAgent.h"
#include "Quarnel/SqlText.h"
#include "wsi/testkit_fork.h"

namespace Morv::testing {

using Morv::utf8;

// Runs a whole script on a connection; the engine's message when it refuses the text.
inline std::string runScript(sqlite3* db, const Q7String& text) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, utf8(text).c_str(), nullptr, nullptr, &error);
    std::string message = rc == SQLITE_OK ? std::string() : (error ? error : "error");
    if (message.empty() && rc != SQLITE_OK) message = "error";
    sqlite3_free(error);
    return message;
}

// Runs a text that must succeed on the agent.
inline void run(SQLiteAgent& agent, const char16_t* sql) {
    ASSERT_TRUE(agent.executeDirectQuery(Query(Q7String(sql)))) << utf8(Q7String(sql));
}

// The one number a query answers; -1 when it answers none.
inline int64_t number(SQLiteAgent& agent, const char16_t* sql) {
    int64_t value = -1;
    EXPECT_TRUE(agent.queryInt64(Q7String(sql), &value)) << utf8(Q7String(sql));
    return value;
}

// The page limit where the file ends now: not one more page.
inline bool limitToTheFile(SQLiteAgent& agent) {
    agent.maxPageCount = static_cast<uint64_t>(agent.getPageCount() * agent.getPageSize() / 1024);
    return agent.setMaxPageCount(agent.maxPageCount);
}

// One statement inserting the rows first to first + count - 1 into T(ID, DATA), each with a
// blob of 3,000 bytes.
inline Query insertBlobRows(int32_t first, int32_t count) {
    Query query(Q7String(u"INSERT INTO T(ID, DATA) VALUES(?, ?);"));
    const std::string data(3000, 'd');
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) query.values.emplace_back(nullptr, 0, QueryValue::RowEnd);
        const int32_t id = first + i;
        query.values.emplace_back(&id, 4, QueryValue::Int32);
        query.values.emplace_back(data.data(), static_cast<uint32_t>(data.size()), QueryValue::Blob);
    }
    return query;
}

// Records the first column of every row it hears; refuses the row given (0: none).
class HeardRows : public QueryCallback {
public:
    void begin(int32_t) override {}
    void succeeded(int32_t) override {}
    void failed(int32_t) override {}
    void cancelled(int32_t) override {}
    bool onRow(int32_t, int32_t count, const char* const* values, const char* const*, const int32_t*) override {
        heard.push_back(count > 0 && values[0] ? values[0] : "NULL");
        return static_cast<int>(heard.size()) != refuseAt;
    }
    std::vector<std::string> heard;
    int refuseAt = 0;
};

// Answers every error the agent reports with one verdict.
class VerdictObserver : public DBCheckObserver {
public:
    explicit VerdictObserver(int32_t verdict) : verdict(verdict) {}
    int32_t onError(int32_t, const Q7String&, const Query&) override {
        ++errors;
        return verdict;
    }
    void onCheckBegin(DBConnectionSettings&) override {}
    void onCheckEnd(DBConnectionSettings&, bool) override {}
    void onRecoverBegin(DBConnectionSettings&) override {}
    void onRecoverEnd(DBConnectionSettings&, bool) override {}
    int32_t verdict;
    int errors = 0;
};

// The forms in which a write reaches the agent.
enum WriteForm { Blob, Bulk, Direct, Strings, Callback, Table, Typed, Transaction };

// Runs a write in the form given: the blob and bulk forms write the blob query, the others the
// text (a transaction text wrapped in "BEGIN; ...; COMMIT;"). What the text answers is let go.
inline bool writeInForm(SQLiteAgent& agent, WriteForm form, const Query& blob, const Query& text) {
    HeardRows rows;
    QueryCallbackInfo info{0, &rows};
    StringResultSet strings;
    ResultTable table;
    DBResultSet typed;
    bool ok = false;
    switch (form) {
    case Blob:
        ok = agent.executeDirectBlobQuery(blob);
        break;
    case Bulk:
        ok = agent.executeDirectBlobBulkQuery({blob});
        break;
    case Direct:
        ok = agent.executeDirectQuery(text);
        break;
    case Strings:
        ok = agent.executeDirectStringResultQuery(text, &strings);
        break;
    case Callback:
        ok = agent.executeCallbackQuery(text, &info);
        break;
    case Table:
        ok = agent.executeDirectResultPointerQuery(text, &table);
        break;
    case Typed:
        ok = agent.executeDirectTypeResultQuery(text, &typed);
        break;
    case Transaction: {
        Query script(Q7String(u"BEGIN;"));
        script.appendText(text.text);
        script.appendText(Q7String(u"; COMMIT;"));
        ok = agent.executeDirectQuery(script);
        break;
    }
    }
    if (table.table != nullptr) sqlite3_free_table(table.table);
    return ok;
}

// The exit code of the work run in a child process; -1 when it did not end by itself within
// the deadline (seconds).
inline int exitCodeInChild(const std::function<int()>& work, unsigned deadline) {
    const pid_t child = wsi::testkit::forkAlone();
    if (child < 0) return -1;
    if (child == 0) {
        alarm(deadline);
        // Nothing leaves the child but its exit code: the test runner's copy never goes on.
        int code = 125;
        try {
            code = work();
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The definition of the table versions table.
inline TableDefinition versionTable(
    const char16_t* createSql = u"CREATE TABLE TB_TABLE_VERSION (TABLE_NAME TEXT PRIMARY KEY, MAJOR INTEGER, "
                                u"MINOR INTEGER, RESERVE1 INTEGER, RESERVE2 INTEGER, DECRIPTION TEXT);") {
    TableDefinition d;
    d.createSql = Q7String(createSql);
    d.version = {1, 0, 0, 0};
    d.description = Q7String(u"versions");
    return d;
}

// A DBAgent over an in-memory SQLite database. Typed results are read as the SQLite agent
// reads them; every executed statement, size limit and vacuum is recorded.
class SqliteTestAgent : public DBAgent {
public:
    SqliteTestAgent() { lastErrorFile = Q7String(u"./test_last_error.txt"); }
    ~SqliteTestAgent() override { closeDb(); }

    bool initialize(DBConnectionSettings&) override {
        ++initializeCalls;
        if (failInitialize) return false;
        if (db == nullptr && sqlite3_open(":memory:", &db) != SQLITE_OK) return false;
        state = Connected;
        return true;
    }
    void disconnect() override {
        ++disconnectCalls;
        state = NotConnected;
    }
    bool dump(const Q7String&) override { return false; }
    bool restore(const Q7String&, const Q7String&) override { return false; }

    bool executeDirectQuery(const Query& query) override {
        Q7ScopedLock lock(&agentLock);
        executed.push_back(query.text.str());
        if (failNextDirect) {
            failNextDirect = false;
            return false;
        }
        lastError = runScript(db, query.text);
        // A failed script is rolled back, as the SQLite agent does.
        if (!lastError.empty() && sqlite3_get_autocommit(db) == 0)
            sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        return lastError.empty();
    }
    bool executeDirectStringResultQuery(const Query&, StringResultSet*) override { return false; }
    bool executeDirectTypeResultQuery(const Query& query, DBResultSet* result) override {
        Q7ScopedLock lock(&agentLock);
        typed.push_back(query.text.str());
        sqlite3_stmt* statement = nullptr;
        const std::string text = utf8(query.text);
        if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &statement, nullptr) != SQLITE_OK ||
            statement == nullptr) {
            lastError = sqlite3_errmsg(db);
            return false;
        }
        if (result) result->reset();
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            DBRecord record = recordOfRow(statement);
            if (result)
                result->records.push_back(record);
            else
                for (DBData* d : record.values) delete d;
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) lastError = sqlite3_errmsg(db);
        return rc == SQLITE_DONE;
    }
    bool executeDirectResultPointerQuery(const Query&, ResultTable*) override { return false; }
    // Binds the values as the SQLite agent does (kinds 1-5, 9; 10 ends a row).
    bool executeDirectBlobQuery(const Query& query) override {
        Q7ScopedLock lock(&agentLock);
        executed.push_back(query.text.str());
        sqlite3_stmt* statement = nullptr;
        const std::string text = utf8(query.text);
        if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &statement, nullptr) != SQLITE_OK) {
            lastError = sqlite3_errmsg(db);
            return false;
        }
        int parameter = 0;
        for (const QueryValue& v : query.values) {
            ++parameter;
            const void* b = v.bytes.get();
            switch (v.kind) {
            case QueryValue::Int32:
                sqlite3_bind_int(statement, parameter, *static_cast<const int32_t*>(b));
                break;
            case QueryValue::Text:
                sqlite3_bind_text(statement, parameter, static_cast<const char*>(b), static_cast<int>(v.length),
                                  SQLITE_TRANSIENT);
                break;
            case QueryValue::Blob:
                sqlite3_bind_blob(statement, parameter, b, static_cast<int>(v.length), SQLITE_TRANSIENT);
                break;
            default:
                break;
            }
        }
        const int rc = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) lastError = sqlite3_errmsg(db);
        return rc == SQLITE_DONE;
    }
    bool executeDirectBlobQueryWithoutTransaction(const Query& query) override { return executeDirectBlobQuery(query); }
    bool executeDirectBlobBulkQuery(const std::vector<Query>&) override { return false; }
    bool executeCallbackQuery(const Query& query, QueryCallbackInfo* info) override {
        Q7ScopedLock lock(&agentLock);
        if (callbackHook) callbackHook(query);
        callbackQueries.push_back(query.text.str());
        sqlite3_stmt* statement = nullptr;
        const std::string text = utf8(query.text);
        if (sqlite3_prepare_v2(db, text.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            errorCode = sqlite3_errcode(db);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const int n = sqlite3_column_count(statement);
            std::vector<const char*> values(n), names(n);
            std::vector<int32_t> sizes(n);
            for (int c = 0; c < n; ++c) {
                values[c] = sqlite3_column_type(statement, c) == SQLITE_NULL
                                ? nullptr
                                : reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                names[c] = sqlite3_column_name(statement, c);
                sizes[c] = sqlite3_column_bytes(statement, c);
            }
            if (!info->callback->onRow(info->index, n, values.data(), names.data(), sizes.data())) {
                rc = SQLITE_ABORT;
                break;
            }
        }
        sqlite3_finalize(statement);
        errorCode = cancelCode ? 9 : (rc == SQLITE_DONE ? 0 : rc);
        return rc == SQLITE_DONE && !cancelCode;
    }
    bool analyze() override { return true; }
    bool vacuum() override {
        ++vacuumCalls;
        return true;
    }
    bool setMaxPageCount(uint64_t kibibytes) override {
        pageLimits.push_back(kibibytes);
        return true;
    }
    void interrupt() override {}
    int32_t getLastErrorCode() override { return errorCode; }

    void closeDb() {
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    sqlite3* db = nullptr;
    bool failInitialize = false;
    bool failNextDirect = false;
    std::atomic<bool> cancelCode{false};
    int32_t errorCode = 0;
    int initializeCalls = 0;
    int disconnectCalls = 0;
    int vacuumCalls = 0;
    std::string lastError;
    std::vector<std::u16string> executed;
    std::vector<std::u16string> typed;
    std::vector<std::u16string> callbackQueries;
    std::vector<uint64_t> pageLimits;
    std::function<void(const Query&)> callbackHook;
};

struct RecordedAssertion {
    std::u16string condition;
    std::u16string message;
    std::u16string function;
    std::u16string file;
    int32_t line = 0;
};

// One report as the handler received it.
inline void expectReport(const RecordedAssertion& report, const char16_t* condition, const char16_t* message,
                         const char16_t* function, const char16_t* file, int32_t line) {
    EXPECT_EQ(report.condition, condition);
    EXPECT_EQ(report.message, message);
    EXPECT_EQ(report.function, function);
    EXPECT_EQ(report.file, file);
    EXPECT_EQ(report.line, line);
}

// Replaces the assertion handler by one that records and returns.
class AssertionRecorder {
public:
    AssertionRecorder() : m_previous(q7AssertionHandler) {
        std::lock_guard<std::mutex> guard(mutex());
        all().clear();
        q7AssertionHandler = &record;
    }
    ~AssertionRecorder() { q7AssertionHandler = m_previous; }
    AssertionRecorder(const AssertionRecorder&) = delete;
    AssertionRecorder& operator=(const AssertionRecorder&) = delete;

    std::vector<RecordedAssertion> reports() const {
        std::lock_guard<std::mutex> guard(mutex());
        return all();
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<RecordedAssertion>& all() {
        static std::vector<RecordedAssertion> recorded;
        return recorded;
    }
    static void record(const Q7String& condition, const Q7String& message, const Q7String& function,
                       const Q7String& file, int32_t line) {
        std::lock_guard<std::mutex> guard(mutex());
        all().push_back({condition.str(), message.str(), function.str(), file.str(), line});
    }
    Q7AssertionHandler m_previous;
};

}  // namespace Morv::testing
