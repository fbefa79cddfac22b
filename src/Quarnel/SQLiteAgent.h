// The agent of one SQLite database file, optionally page-encrypted: statements with bound
// values, opening with keys and the conversion between plain and encrypted files, dump, backup
// and restore, and the start-up check with its recovery of a damaged file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Q7Foundation/Q7File.h"
#include "Q7Foundation/Q7Looper.h"
#include "Quarnel/DBAgent.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Morv {

class SQLiteAgent : public DBAgent {
public:
    SQLiteAgent();
    // Leaves the connection as it is: the manager shuts every agent down first.
    ~SQLiteAgent() override;

    bool initialize(DBConnectionSettings& settings) override;
    void disconnect() override;
    bool dump(const Q7String& outputPath) override;
    bool exportDatabase(DBConnectionSettings& target) override;
    bool backupDatabase(const Q7String& targetPath) override;
    // False when any statement of the dump failed: a partial copy is no copy.
    bool restore(const Q7String& dumpPath, const Q7String& newDatabasePath) override;
    // The same into a new file encrypted with the key from its first page on (plain when the
    // key is empty).
    bool restoreEncrypted(const Q7String& dumpPath, const Q7String& newDatabasePath, const std::string& key);
    bool executeDirectQuery(const Query& query) override;
    bool executeDirectStringResultQuery(const Query& query, StringResultSet* result) override;
    bool executeDirectTypeResultQuery(const Query& query, DBResultSet* result) override;
    bool executeDirectResultPointerQuery(const Query& query, ResultTable* result) override;
    bool executeDirectBlobQuery(const Query& query) override;
    bool executeDirectBlobQueryWithoutTransaction(const Query& query) override;
    bool executeDirectBlobBulkQuery(const std::vector<Query>& queries) override;
    bool executeCallbackQuery(const Query& query, QueryCallbackInfo* info) override;
    bool analyze() override;
    bool vacuum() override;
    bool setMaxPageCount(uint64_t kibibytes) override;
    // Without the agent lock, so that it reaches a statement running on another thread.
    void interrupt() override;
    int32_t getPageSize() override;
    int32_t getFreelistCount() override;
    int32_t getPageCount() override;
    int32_t getMaxPageCount() override;
    int64_t getFreeSpaceBytes() override;
    int32_t getLastErrorCode() override;

    // The engine-level twins: each runs on the connection it is given.
    virtual bool executeDirectQueryImpl(sqlite3* db, const Query& query, const std::locale& locale);
    virtual bool executeDirectStringResultQueryImpl(sqlite3* db, const Query& query, StringResultSet* result);
    virtual bool executeDirectTypeResultQueryImpl(sqlite3* db, const Query& query, DBResultSet* result);
    virtual bool executeDirectResultPointerQueryImpl(sqlite3* db, const Query& query, ResultTable* result);
    virtual bool executeDirectBlobQueryImpl(sqlite3* db, const Query& query, int32_t* code);
    virtual bool executeDirectBlobBulkQueryImpl(sqlite3* db, const std::vector<Query>& queries, int32_t* code);
    virtual bool executeCallbackQueryImpl(sqlite3* db, const Query& query, QueryCallbackInfo* info, int32_t* code);

    bool queryInt(const Q7String& sql, int32_t* value);
    bool queryInt64(const Q7String& sql, int64_t* value);
    bool queryText(const Q7String& sql, Q7String* value);
    // The pragma's number, -1 when it cannot be read.
    int32_t pragmaValue(const char16_t* pragma);

    // 1 pass over, 2 retry, 3 fail; throws "SQLITE ERROR" or "DB CORRUPT" after the entry.
    int32_t handleError(int32_t code, const Q7String& message, const Query& query);
    void writeLastError(int32_t code, const Q7String& message, const Query& query, const Q7String& file);

    // A bulk list, and what its texts were found to do to the tables trimmed for it: looked at
    // once for the whole list, not once for each of its space checks and trimmings.
    struct BulkList {
        const std::vector<Query>& queries;
        // For each table (UTF-8, as the agent's statements write its name), the texts of the
        // list that do not leave its oldest rows alone; two at most, two being enough to refuse.
        std::map<std::string, std::vector<std::string>> reaching;
        int64_t schema = -1;  // the schema's version they were looked at in
    };
    // Whether the queries of the list but those of the query's own text leave the table's
    // oldest rows alone; true without a list.
    static bool othersInListLeaveAlone(sqlite3* db, BulkList* list, const Query& query, const Q7String& table,
                                       int64_t schema);
    // Trims only the agent's own database, on its connection db.
    // A query of a bulk list trims only where the list's other queries leave its table's oldest
    // rows alone. False when the trimming ended the write's transaction (the engine rolled it
    // back), its code the connection's: the write must not go on.
    bool checkSpaceBeforeWrite(sqlite3* db, const Query& query, BulkList* list = nullptr);
    // The space check without its trimming: whether the agent's own database (on connection
    // db) is near its limit, and the table the query inserts into; the version of the schema
    // the query was looked at in into schema.
    bool spaceRunsLow(sqlite3* db, const Query& query, Q7String* table, int64_t* schema);
    // The space check's trimming of the table, in the open transaction of the write looked at in
    // that version of the schema; false when its deletion ended that transaction.
    bool trimForSpace(sqlite3* db, const Q7String& table, int64_t schema);
    bool freeSpaceOnFull(int32_t code, const Query& query);
    // True when rows were deleted.
    bool deleteOldestRows(const Q7String& table, bool raiseLimit);
    // Deletes up to that many of the oldest rows of the database of connection db (the limit
    // raised only on the agent's own); the count deleted into deleted. False when the
    // statement failed, the engine's code of its refusal into code (when given).
    bool deleteOldestRows(sqlite3* db, const Q7String& table, bool raiseLimit, int64_t rows, int64_t* deleted,
                          int32_t* code = nullptr);
    static bool writeTargetTable(const Query& query, Q7String* table);

    // Opening, keys and encryption.
    // The page layout of this system's encrypted files, set once as the process's default.
    static void useFileLayout();
    bool openDB(DBConnectionSettings& settings);
    bool openDBImpl(DBConnectionSettings& settings);
    // The keys to open the file with (none for a plain file): the settings' first key, then the
    // others and the installation's passphrase. False when an encrypted file has no key at all.
    static bool selectKeys(const DBConnectionSettings& settings, std::string* primary, std::vector<std::string>* fallbacks);
    // The same for an encrypted file, whatever the settings say of the file.
    static bool selectEncryptedKeys(const DBConnectionSettings& settings, std::string* primary,
                                    std::vector<std::string>* fallbacks);
    // The key of encrypted files when the settings name none: the passphrase this process was
    // given, else the installation's (see DatabaseSecrets.h), into the key; empty when there is
    // none.
    static void makeDefaultKey(std::string* key);
    // An empty key gives the installation's back.
    static void setDefaultKey(const std::string& key);
    int32_t resolveEncryption(DBConnectionSettings& settings, bool* keyPhase, const std::string& primary,
                              const std::vector<std::string>& fallbacks, int32_t* result);
    void configureWAL(const DBConnectionSettings& settings);
    bool convertEncryption(DBConnectionSettings& settings, int32_t mode);
    // Copies the open database with its file settings into the empty attached schema (one of
    // this agent's names); false unless the copy's settings are the database's.
    static bool exportInto(sqlite3* db, const char* schema);
    // The path a conversion writes before it replaces the database; empty when the path holds
    // no ".db" (the copy would otherwise be the database itself).
    static Q7String conversionPath(const Q7String& database, int32_t mode);

    // Start-up check and recovery.
    bool checkIntegrity();
    bool registerCheckMarker();
    bool unregisterCheckMarker();
    bool recoverMalformedDB(DBConnectionSettings& settings);
    // Rebuilds the database from the dump beside it and puts the rebuilt file in its place;
    // the damaged file is kept as the backup. On any failure the database file stays as it
    // was. The rebuilt file is encrypted with the key (plain when it is empty).
    bool recoverMalformedDBImpl(const Q7String& database, const Q7String& dumpPath, const std::string& key);
    static Q7String makeDumpPath(const Q7String& database);
    // Where the recovery writes its dump until the dump is complete.
    static Q7String partialDumpPath(const Q7String& dumpPath);
    // Where the recovery rebuilds the database before the rebuilt file replaces it.
    static Q7String rebuildPath(const Q7String& database);
    // The key the database file is encrypted with, as far as its first page tells: empty for a
    // plain file, the primary key when no key of the settings opens it but they ask for one.
    // False when they ask for one and no key is known.
    static bool recoveryKey(const DBConnectionSettings& settings, std::string* key);

    sqlite3* connection = nullptr;
    int32_t trimCountdown = 0;
    Q7String checkMarkerPath;
    Q7String programPath;
    // The tables whose rows the last dump could not read whole; the dump goes on past them.
    std::vector<Q7String> unreadTables;

    class RestoreThread;

private:
    // With restart given, the statement runs inside the caller's transaction: a failure that
    // would be tried again rolls back, sets it and returns, and the caller runs its whole
    // transaction again.
    sqlite3_stmt* prepareStatement(sqlite3* db, const Query& query, int32_t* code, bool* restart = nullptr);
    // Runs inside the caller's transaction. Any failure rolls it back; restart is set when the
    // observer asks for a retry, which is the caller's whole transaction again. A full database
    // ends it with the code SQLITE_FULL. Without checksSpace the caller ran the space check.
    bool executeBlobStatement(sqlite3* db, const Query& query, int32_t* code, bool* restart, bool checksSpace = true);
    // Runs the statements (restart, the failed query out) as one transaction until it commits,
    // or in a savepoint of the caller's transaction, which a failure leaves as it was. A retry
    // runs them all again, a bounded number of times. A full database, in a transaction of its
    // own and when trimming is allowed, runs them again after deleting, in the same
    // transaction, more of the oldest rows of the table an INSERT found full each time; a write
    // that does not fit once every earlier row of it is given up fails.
    // The oldest rows a write on a full database gives up, per table, decided anew after each
    // refusal.
    struct TrimStep {
        Q7String table;
        int64_t rows;
        bool exhausted;  // the table held fewer rows than that
        // The schema's version the write was looked at in: the deletion goes by no other.
        int64_t schema;
    };
    using TrimPlan = std::vector<TrimStep>;
    // Plans more room in the table; false when its rows are all given up already.
    bool growTrim(TrimPlan& plan, const Q7String& table, int64_t schema);
    // Deletes what the plan gives up inside db's open transaction.
    bool applyTrim(sqlite3* db, TrimPlan& plan, int32_t* code);
    // The statements of a bulk list (the list given) or of one query; a full database is trimmed
    // for the one refused only where the list's others leave its table's oldest rows alone.
    template <typename Statements>
    bool runWriteTransaction(sqlite3* db, int32_t* code, bool allowTrim, BulkList* list, Statements statements);
    // One statement of a text (UTF-8) that found the database full, run again in a
    // transaction of its own with the trimming of runWriteTransaction, or in a savepoint of the
    // caller's transaction; the engine's code and text of a refusal into code and message.
    bool runStatementTrimmed(sqlite3* db, const std::string& text, int32_t* code, Q7String* message);
    bool finishInterruptedRecovery(const DBConnectionSettings& settings, bool* restoredFromBackup);
    bool probeKey(sqlite3* db, const std::string& key);
    // Attaches the file under the name with the key; the path and the key travel as bound
    // values, so neither becomes part of a statement.
    bool attachKeyed(sqlite3* db, const Q7String& path, const char16_t* name, const std::string& key);
    // The database written straight into a new file encrypted with the target's key.
    bool exportEncrypted(const DBConnectionSettings& target);
    void feedRestoreQueue(FILE* file, RestoreThread& thread);

    // What a failed statement of a text leads to besides the observer's verdict.
    struct StatementRules {
        bool rollsBack;      // the open transaction is rolled back
        bool trimsWhenFull;  // full: trim the oldest rows of the query's table and try again
        bool interruptEnds;  // interrupted: fail at once, without the observer
        bool printsErrors;   // the engine's message goes to the diagnostic output
    };
    // Takes the current row of a stepped statement; false stops the statement.
    using RowSink = std::function<bool(sqlite3_stmt*)>;
    // Runs the text's statements in turn, each row to the sink (when given), and tries again,
    // after a busy wait or the observer's retry, only what has not taken effect; the engine
    // code into code. True on success or when the observer passes over, except for a write
    // refused for want of room, a failed COMMIT and a failure that ended the caller's transaction.
    bool runStatements(sqlite3* db, const std::string& text, const Query& query, StatementRules rules, int32_t* code,
                       const RowSink* rows);

    // Runs the attempt of a text (the engine code; its message into the text) until it
    // succeeds or the observer ends it, after a busy wait when asked to; true on success or
    // when the observer passes over (not a write refused for want of room, nor a failed COMMIT
    // or one that ended the caller's transaction). An attempt that wrote rows before it failed
    // is not tried again.
    template <typename Attempt>
    bool runRetrying(sqlite3* db, const Query& query, bool busyWaits, Attempt attempt);

    // The statements of a write run in a savepoint of the caller's transaction.
    bool writeInSavepoint = false;
    // The engine's text of the last failed open, kept after the connection is closed.
    Q7String m_openError;
};

// The current row of a stepped statement as typed values: integers, floats, texts, blobs and
// nulls by the column's stored type.
DBRecord recordOfRow(sqlite3_stmt* statement);

}  // namespace Morv
