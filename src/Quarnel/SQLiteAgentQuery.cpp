// The SQLite agent's statements: the execute operations, the statement runner with bound values,
// the one-value and size queries, the size limit and the trimming of the oldest rows.
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7Path.h"
#include "Quarnel/DBErrorLog.h"
#include "Quarnel/SQLiteAgent.h"
#include "Quarnel/SqlText.h"

namespace Morv {

namespace {

constexpr int busyWaitMs = 200;
// A COMMIT refused for a reader's lock waits this many busy times before it gives up.
constexpr int commitAttempts = 5;
// Every retry of one call ends after this many attempts, busy waits (each up to busyWaitMs
// inside the engine) and the observer's retries alike: a refusal that does not clear never
// holds the agent's lock for good.
constexpr int retryAttempts = 50;
constexpr const char* writeSavepoint = "quarnel_write";
constexpr int64_t maxPages = 1073741823;

bool isBusy(int code) {
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

void diagnostic(const char* lead, const char* text) {
    std::fprintf(stdout, "%s%s\n", lead, text ? text : "");
    std::fflush(stdout);
}

// An engine's message about a statement: its secrets never reach the output.
void diagnostic(const char* lead, const char* text, const Query& query) {
    const std::string scrubbed = utf8(scrubbedMessage(Q7String(text ? text : ""), query.text));
    diagnostic(lead, scrubbed.c_str());
}

// The engine's text of a failed call: its own error text when it gave one (freed here), else
// the connection's.
Q7String takeMessage(sqlite3* db, char* error) {
    const Q7String message(error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    return message;
}

void rollback(sqlite3* db) {
    if (db) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
}

// Whether a statement of the connection is still stepping: a write run from a read's row
// callback comes while the read has rows yet to hear, which a trimming would take away.
bool anotherStatementRuns(sqlite3* db) {
    for (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr); statement != nullptr;
         statement = sqlite3_next_stmt(db, statement))
        if (sqlite3_stmt_busy(statement)) return true;
    return false;
}

// Opens the transaction of a write; the engine code of a refusal into the code.
bool begin(sqlite3* db, int32_t* code) {
    if (db == nullptr) return false;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    *code = sqlite3_extended_errcode(db);
    diagnostic("sqlite error begin : ", sqlite3_errmsg(db));
    return false;
}

// Commits the open transaction. A commit that a reader's lock holds off waits the busy time a
// few times; one that still fails is rolled back, so that nothing of it lands later.
bool commit(sqlite3* db, int32_t* code) {
    for (int attempt = 1;; ++attempt) {
        const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return true;
        if (!isBusy(rc) || attempt >= commitAttempts) break;
        sqlite3_busy_timeout(db, busyWaitMs);
    }
    *code = sqlite3_extended_errcode(db);
    diagnostic("sqlite error commit : ", sqlite3_errmsg(db));
    rollback(db);
    return false;
}

// Runs a statement of the agent's own; the engine code of a refusal into the code.
bool execute(sqlite3* db, const std::string& sql, int32_t* code) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    *code = sqlite3_extended_errcode(db);
    return false;
}

// A write inside the caller's transaction runs in a savepoint of it, so that a failure takes
// back the write alone and leaves what the caller stored.
bool openSavepoint(sqlite3* db, int32_t* code) {
    return db != nullptr && execute(db, std::string("SAVEPOINT ") + writeSavepoint, code);
}

bool releaseSavepoint(sqlite3* db, int32_t* code) {
    return execute(db, std::string("RELEASE ") + writeSavepoint, code);
}

// Takes back what the write did: its own transaction, or its savepoint in the caller's.
void undoWrite(sqlite3* db, bool inCallersTransaction) {
    if (!inCallersTransaction) {
        rollback(db);
        return;
    }
    // A failure the engine answered by rolling everything back has left no savepoint.
    if (sqlite3_get_autocommit(db) != 0) return;
    int32_t ignored = 0;
    execute(db, std::string("ROLLBACK TO ") + writeSavepoint, &ignored);
    releaseSavepoint(db, &ignored);
}

// A pragma's number on the connection; -1 when it cannot be read.
int64_t pragmaNumber(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && statement != nullptr &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// The version of the agent's own database's schema, with the connection's copy of the schema
// brought up to it or later: another program may have changed it since the connection last read.
int64_t lookedAtSchema(sqlite3* db) {
    const int64_t version = pragmaNumber(db, "PRAGMA main.schema_version");
    pragmaNumber(db, "SELECT count(*) FROM main.sqlite_master");
    return version;
}

// The names of the databases open on the connection: the agent's own and every attached one.
std::vector<std::string> schemaNames(sqlite3* db) {
    std::vector<std::string> names;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &statement, nullptr) == SQLITE_OK && statement != nullptr) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            if (name != nullptr) names.emplace_back(name);
        }
    }
    sqlite3_finalize(statement);
    return names;
}

// A write in the caller's transaction runs with the page limits lifted, the agent's own
// database's and every attached one's: the engine answers a full database by rolling the whole
// transaction back, the caller's rows with it. The write is measured against the limits
// afterwards instead, and only its savepoint is taken back.
class LiftedPageLimit {
public:
    explicit LiftedPageLimit(sqlite3* db) : db(db) {
        for (const std::string& schema : schemaNames(db)) {
            const std::string pragma = "PRAGMA " + quotedSql(schema, '"') + ".";
            const int64_t limit = pragmaNumber(db, pragma + "max_page_count");
            if (limit <= 0 || limit >= maxPages) continue;
            pragmaNumber(db, pragma + "max_page_count=" + std::to_string(maxPages));
            lifted.push_back({pragma, limit});
        }
    }
    ~LiftedPageLimit() {
        for (const Lifted& database : lifted)
            pragmaNumber(db, database.pragma + "max_page_count=" + std::to_string(database.limit));
    }
    bool exceeded() const {
        return std::any_of(lifted.begin(), lifted.end(), [this](const Lifted& database) {
            return pragmaNumber(db, database.pragma + "page_count") > database.limit;
        });
    }

private:
    struct Lifted {
        std::string pragma;  // "PRAGMA <schema>."
        int64_t limit;
    };
    sqlite3* db;
    std::vector<Lifted> lifted;
};

bool isWordAt(const std::vector<SqlToken>& tokens, size_t i, const char16_t* word) {
    return i < tokens.size() && tokens[i].kind == SqlToken::Word &&
           Q7String(std::u16string(tokens[i].text)).equalsIgnoreCase(Q7String(word));
}

bool isSymbolAt(const std::vector<SqlToken>& tokens, size_t i, const char16_t* symbol) {
    return i < tokens.size() && tokens[i].kind == SqlToken::Symbol && tokens[i].text == symbol;
}

// The engine takes names alike whatever the case of their ASCII letters.
bool sameSqlName(const std::u16string& a, const std::u16string& b) {
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

// A table a statement names, "[schema.]name", read as the engine reads it.
struct NamedTable {
    std::u16string schema;
    std::u16string name;
    size_t first = 0;  // its tokens: [first, end)
    size_t end = 0;
    // The name as the agent's own statements write it: a plain word as it stands, any other in
    // "" with every " inside doubled.
    Q7String sql;
};

bool readTableName(const std::vector<SqlToken>& tokens, size_t at, NamedTable* table) {
    const auto part = [&](size_t i, std::u16string* name) {
        if (i >= tokens.size() || !sqlNameOfToken(tokens[i], name)) return false;
        const bool bare = tokens[i].kind == SqlToken::Word && isPlainSqlName(Q7String(*name));
        table->sql += Q7String(bare ? *name : quotedSql(*name, u'"'));
        return true;
    };
    table->sql = Q7String();
    table->schema.clear();
    table->first = at;
    if (!part(at, &table->name)) return false;
    table->end = at + 1;
    if (isSymbolAt(tokens, table->end, u".")) {
        table->schema = table->name;
        table->sql += Q7String(u".");
        if (!part(table->end + 1, &table->name)) return false;
        table->end += 2;
    }
    // A further "." would make the first name a database's, not a schema's.
    return !isSymbolAt(tokens, table->end, u".");
}

// Where the statement proper begins: after a leading WITH clause, at its first INSERT, SELECT,
// UPDATE, DELETE or REPLACE outside the clause's parentheses.
size_t statementStart(const std::vector<SqlToken>& tokens) {
    if (!isWordAt(tokens, 0, u"WITH")) return 0;
    int depth = 0;
    size_t start = 1;
    for (; start < tokens.size(); ++start) {
        if (isSymbolAt(tokens, start, u"(")) ++depth;
        if (isSymbolAt(tokens, start, u")")) --depth;
        if (depth == 0 && (isWordAt(tokens, start, u"INSERT") || isWordAt(tokens, start, u"SELECT") ||
                           isWordAt(tokens, start, u"UPDATE") || isWordAt(tokens, start, u"DELETE") ||
                           isWordAt(tokens, start, u"REPLACE")))
            break;
    }
    return start;
}

// The table a write on a full database makes room in, as the statement names it: the one an
// INSERT or a REPLACE writes (also after a WITH clause), in the agent's own database. None where
// the name cannot be read exactly, where it is a table of another database (the limit measured is
// the agent's own database's), or where the statement names the table again (a FROM, a JOIN, a
// subquery): the oldest rows could be the very rows it reads. An UPDATE or any other statement
// gives none: the oldest rows could be the very rows it writes.
bool namedTrimTarget(const Q7String& text, NamedTable* target) {
    const std::vector<SqlToken> tokens = sqlTokens(text.str(), false);
    const size_t start = statementStart(tokens);
    size_t next = start + 1;
    if (isWordAt(tokens, start, u"INSERT")) {
        // "OR REPLACE", "OR IGNORE" and the other conflict clauses.
        if (isWordAt(tokens, next, u"OR") && next + 1 < tokens.size() && tokens[next + 1].kind == SqlToken::Word)
            next += 2;
    } else if (!isWordAt(tokens, start, u"REPLACE")) {
        return false;
    }
    if (!isWordAt(tokens, next, u"INTO") || !readTableName(tokens, next + 1, target)) return false;
    if (!target->schema.empty() && !sameSqlName(target->schema, u"main")) return false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        std::u16string name;
        if ((i < target->first || i >= target->end) && sqlNameOfToken(tokens[i], &name) &&
            sameSqlName(name, target->name))
            return false;
    }
    return true;
}

struct StatementGuard {
    sqlite3_stmt* statement;
    ~StatementGuard() {
        if (statement) sqlite3_finalize(statement);
    }
};

// What the engine makes of the statement besides inserting into the target (besides nothing,
// where it may not insert), as its authorizer hears it compiled: a read of the target's columns
// (also through a view) or another change of its rows, and anything a trigger does. Where
// deleting the target's rows changes other rows too (a foreign key's action, a trigger), any
// read at all: it could be of those rows.
struct TargetUse {
    std::string name;  // the target's, UTF-8
    bool inserts = true;
    bool deletionReachesFurther = false;
    // The statement runs in the agent's own transaction with the write, which it must not end:
    // what ran before would be stored without the write, the trimming with it.
    bool keepsTransaction = false;
    bool otherwise = false;
    // The connection, where the agent's own file attached under another name counts as its own.
    sqlite3* db = nullptr;
};

// A statement that changes what names mean: the statements after it are looked at as the schema
// stands before it, where a trigger or a view it makes, or a table it hides, is not there yet.
bool changesSchema(int action) {
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return true;
    default:
        return false;
    }
}

// Whether two files of the connection's databases may be one, however each was named: the same
// name, or the same file by its identity. One that cannot be looked at may be.
bool maybeSameFile(const char* a, const char* b) {
    if (a == nullptr || b == nullptr || *a == 0 || *b == 0) return false;
    if (std::strcmp(a, b) == 0) return true;
    BY_HANDLE_FILE_INFORMATION identity[2] = {};
    const char* names[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        const Q7String name(names[i], *utf8Locale);
        const HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return true;
        const bool known = GetFileInformationByHandle(file, &identity[i]) != FALSE;
        CloseHandle(file);
        if (!known) return true;
    }
    return identity[0].dwVolumeSerialNumber == identity[1].dwVolumeSerialNumber &&
           identity[0].nFileIndexHigh == identity[1].nFileIndexHigh &&
           identity[0].nFileIndexLow == identity[1].nFileIndexLow;
}

// Whether the database of the connection at the index (as a compiled program numbers them) is
// the agent's own file: its own, or the file attached again under another name.
bool isOwnFile(sqlite3* db, int index) {
    if (index == 0) return true;
    if (index == 1) return false;
    sqlite3_stmt* statement = nullptr;
    bool own = false;
    if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &statement, nullptr) == SQLITE_OK && statement != nullptr) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (sqlite3_column_int(statement, 0) != index) continue;
            own = maybeSameFile(sqlite3_db_filename(db, "main"),
                                reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)));
            break;
        }
    }
    sqlite3_finalize(statement);
    return own;
}

bool isTarget(const TargetUse& use, const char* table, const char* database) {
    if (table == nullptr || database == nullptr || sqlite3_stricmp(table, use.name.c_str()) != 0) return false;
    if (sqlite3_stricmp(database, "main") == 0) return true;
    // "again.T", where "again" is the agent's own file attached once more, is the agent's own T.
    return use.db != nullptr && sqlite3_stricmp(database, "temp") != 0 &&
           maybeSameFile(sqlite3_db_filename(use.db, "main"), sqlite3_db_filename(use.db, database));
}

// The engine applies a PRAGMA as it compiles it: a look at a statement must not, where the statement
// itself would take it as nothing (foreign keys turned on in a transaction) or not yet.
int refusePragma(void*, int action, const char*, const char*, const char*, const char*) {
    return action == SQLITE_PRAGMA ? SQLITE_DENY : SQLITE_OK;
}

int noteTargetUse(void* data, int action, const char* table, const char*, const char* database, const char* inner) {
    auto* use = static_cast<TargetUse*>(data);
    // What it would change, the look cannot see: a statement beside a trimming reaches what it may.
    if (action == SQLITE_PRAGMA) {
        use->otherwise = true;
        return SQLITE_DENY;
    }
    const bool reaches = (action == SQLITE_READ || action == SQLITE_UPDATE || action == SQLITE_DELETE ||
                          (action == SQLITE_INSERT && !use->inserts)) &&
                         isTarget(*use, table, database);
    const bool endsTransaction = use->keepsTransaction && (action == SQLITE_TRANSACTION || action == SQLITE_SAVEPOINT);
    // A savepoint opened beside the write may take the write back without the trimming, which
    // runs where the transaction begins.
    const bool opensSavepoint = action == SQLITE_SAVEPOINT && table != nullptr && sqlite3_stricmp(table, "BEGIN") == 0;
    if (reaches || inner != nullptr || (use->deletionReachesFurther && action == SQLITE_READ) || changesSchema(action) ||
        endsTransaction || opensSavepoint)
        use->otherwise = true;
    return SQLITE_OK;
}

// Notes a change the trimming's deletion makes besides deleting the target's rows.
int noteFurtherChange(void* data, int action, const char* table, const char*, const char* database, const char* inner) {
    auto* use = static_cast<TargetUse*>(data);
    const bool changes = action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE;
    if (changes && (inner != nullptr || !isTarget(*use, table, database))) use->deletionReachesFurther = true;
    return SQLITE_OK;
}

// Whether deleting the target's rows, as the engine compiles the deletion, changes other rows too;
// true where it cannot be compiled.
bool deletionReachesFurther(sqlite3* db, const std::string& name) {
    TargetUse use{name};
    const std::string program = "EXPLAIN DELETE FROM main." + quotedSql(name, '"');
    sqlite3_stmt* statement = nullptr;
    sqlite3_set_authorizer(db, &noteFurtherChange, &use);
    const int rc = sqlite3_prepare_v2(db, program.c_str(), static_cast<int>(program.size()), &statement, nullptr);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    sqlite3_finalize(statement);
    return rc != SQLITE_OK || use.deletionReachesFurther;
}

// The pages where the target and its indexes begin in the agent's own database.
std::vector<int64_t> rootPagesOf(sqlite3* db, const std::string& name) {
    static const char* const sql =
        "SELECT rootpage FROM main.sqlite_master WHERE type IN ('table', 'index') AND tbl_name = ?1 COLLATE NOCASE";
    std::vector<int64_t> pages;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && statement != nullptr &&
        sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) pages.push_back(sqlite3_column_int64(statement, 0));
    }
    sqlite3_finalize(statement);
    return pages;
}

// Whether the text's first statement, as the engine compiles it, does nothing with the target
// but insert into it (nothing at all, where it may not insert): rows it copies through a view,
// counts in a subquery or a trigger reads could be the oldest rows. The compiled program tells a
// read the authorizer never hears of (a table read for no column: "SELECT 1 FROM T", "count(*)"),
// and a virtual table, whose module reads what it will as the statement runs (a full-text index
// reads the table it indexes). Where the trimming's deletion changes other rows too, the
// statement reads no table at all. A statement the engine cannot compile reaches what it may.
bool reachesOnlyByInserting(sqlite3* db, const std::string& text, const std::string& name, bool inserts,
                            bool keepsTransaction = false) {
    TargetUse use{name, inserts, deletionReachesFurther(db, name), keepsTransaction};
    use.db = db;
    const std::vector<int64_t> roots = rootPagesOf(db, use.name);
    if (roots.empty()) return false;
    const std::string program = "EXPLAIN " + text;
    sqlite3_stmt* statement = nullptr;
    sqlite3_set_authorizer(db, &noteTargetUse, &use);
    int rc = sqlite3_prepare_v2(db, program.c_str(), static_cast<int>(program.size()), &statement, nullptr);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (rc != SQLITE_OK || statement == nullptr) return false;
    StatementGuard guard{statement};
    while (!use.otherwise && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        // addr, opcode, p1, p2 (the root page), p3 (the database: 0 is the agent's own), ...
        const auto* opcode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        if (opcode == nullptr) continue;
        const bool reads = std::strcmp(opcode, "OpenRead") == 0 || std::strcmp(opcode, "ReopenIdx") == 0;
        const bool opens = reads || (!inserts && std::strcmp(opcode, "OpenWrite") == 0);
        if ((opens && std::find(roots.begin(), roots.end(), sqlite3_column_int64(statement, 3)) != roots.end() &&
             isOwnFile(db, sqlite3_column_int(statement, 4))) ||
            (reads && use.deletionReachesFurther) || std::strcmp(opcode, "VOpen") == 0)
            use.otherwise = true;
    }
    return !use.otherwise && rc == SQLITE_DONE;
}

bool onlyInsertsInto(sqlite3* db, const Q7String& text, const NamedTable& target) {
    return reachesOnlyByInserting(db, utf8(text), utf8(Q7String(target.name)), true);
}

// The table a write on a full database makes room in, as the agent's own statements write its
// name; none where the statement reaches the table in any other way than the insert.
bool trimTarget(sqlite3* db, const Q7String& text, Q7String* table) {
    NamedTable target;
    if (!namedTrimTarget(text, &target) || !onlyInsertsInto(db, text, target)) return false;
    *table = target.sql;
    return true;
}

// Whether the statements that run with a trimmed write, besides it (UTF-8; its bulk list, or its
// transaction in the text), leave the oldest rows of its table as they were for them: each reaches
// the table not at all, or only inserts into it as a write trimmed for would. The trimming runs
// before all of them; a copy of the oldest rows, before the write or after it, would lose them.
// None changes the schema: each is looked at as the schema stands before them all. In the
// agent's own transaction (a bulk list), none ends a transaction or a savepoint.
bool othersLeaveAlone(sqlite3* db, const std::vector<std::string>& others, const Q7String& table,
                      bool inAgentsTransaction = false) {
    const std::vector<SqlToken> tokens = sqlTokens(table.str(), false);
    NamedTable target;
    if (!readTableName(tokens, 0, &target)) return false;
    const std::string name = utf8(Q7String(target.name));
    return std::all_of(others.begin(), others.end(), [&](const std::string& other) {
        NamedTable named;
        const Q7String text(other.c_str(), *utf8Locale);
        if (namedTrimTarget(text, &named) && sameSqlName(named.name, target.name))
            return onlyInsertsInto(db, text, named);
        return reachesOnlyByInserting(db, other, name, false, inAgentsTransaction);
    });
}

// The statements of the text after the one at "from" (the BEGIN or SAVEPOINT that opened the
// text's own transaction, or the write itself) to its end but the one at self: those that run
// with it in the text's own transaction, and those after it, which find what the trimming left.
// False when one cannot be read. A PRAGMA among them is not applied by the reading, and cannot
// be read.
bool statementsBeside(sqlite3* db, const char* from, const char* self, std::vector<std::string>* others) {
    sqlite3_set_authorizer(db, &refusePragma, nullptr);
    bool read = true;
    for (const char* next = from; next != nullptr && *next != 0;) {
        sqlite3_stmt* statement = nullptr;
        const char* tail = next;
        if (sqlite3_prepare_v2(db, next, -1, &statement, &tail) != SQLITE_OK) {
            read = false;
            break;
        }
        sqlite3_finalize(statement);
        if (tail == next) break;
        if (statement != nullptr && next != self && next != from) others->emplace_back(next, tail);
        next = tail;
    }
    sqlite3_set_authorizer(db, nullptr, nullptr);
    return read;
}

// Whether the statements of the text beside a trimmed write (as statementsBeside takes them)
// leave the table's oldest rows alone; false where one cannot be read.
bool textBesideLeavesAlone(sqlite3* db, const char* from, const char* self, const Q7String& table) {
    std::vector<std::string> others;
    return statementsBeside(db, from, self, &others) && othersLeaveAlone(db, others, table);
}

// Whether the agent's own schema is still at the version a trimming was looked at in; another
// program that changed it since may have sent the deletion further (it cannot change it while
// the deletion holds the write lock).
bool schemaStillAt(sqlite3* db, int64_t schema) {
    if (pragmaNumber(db, "PRAGMA main.schema_version") == schema) return true;
    diagnostic("sqlite error : ", "the schema changed while a full database was looked at; nothing trimmed");
    return false;
}

// Whether a statement of the text is a COMMIT, END or RELEASE: one that failed stored nothing of
// its transaction, whatever the observer's verdict. A trigger's BEGIN ... END and a CASE ... END
// hold no statement of the text.
bool endsTransaction(const Q7String& text) {
    const std::vector<SqlToken> tokens = sqlTokens(text.str(), false);
    bool leading = true;
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (isSymbolAt(tokens, i, u";")) {
            leading = leading || depth == 0;
        } else if (leading) {
            if (isWordAt(tokens, i, u"COMMIT") || isWordAt(tokens, i, u"END") || isWordAt(tokens, i, u"RELEASE"))
                return true;
            leading = false;
        } else if (isWordAt(tokens, i, u"BEGIN") || isWordAt(tokens, i, u"CASE")) {
            ++depth;
        } else if (isWordAt(tokens, i, u"END") && depth > 0) {
            --depth;
        }
    }
    return false;
}

// A CREATE TABLE ... AS SELECT: it stores rows that the engine's change count never sees.
bool storesUncountedRows(const std::string& text) {
    const Q7String statement(text.c_str(), *utf8Locale);
    const std::vector<SqlToken> tokens = sqlTokens(statement.str(), false);
    if (!isWordAt(tokens, 0, u"CREATE")) return false;
    int depth = 0;
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (isSymbolAt(tokens, i, u"(")) ++depth;
        if (isSymbolAt(tokens, i, u")")) --depth;
        if (depth == 0 && isWordAt(tokens, i, u"AS") &&
            (isWordAt(tokens, i + 1, u"SELECT") || isWordAt(tokens, i + 1, u"WITH") || isWordAt(tokens, i + 1, u"VALUES")))
            return true;
    }
    return false;
}

// Appends the statement's current row as texts, after a row of the column names when the
// result asks for them and has no row yet.
void appendStringRow(sqlite3_stmt* statement, StringResultSet& result) {
    const int count = sqlite3_column_count(statement);
    if (result.rows.empty() && result.withColumnNames) {
        std::vector<std::string> header;
        for (int i = 0; i < count; ++i) {
            const char* name = sqlite3_column_name(statement, i);
            header.emplace_back(name ? name : "<null>");
        }
        result.rows.push_back(std::move(header));
    }
    std::vector<std::string> row;
    for (int i = 0; i < count; ++i) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        row.emplace_back(value ? value : "<null>");
    }
    result.rows.push_back(std::move(row));
}

// Hands the statement's current row to the callback; false when the callback stops it.
bool deliverRow(sqlite3_stmt* statement, QueryCallbackInfo& info) {
    const int n = sqlite3_column_count(statement);
    std::vector<const char*> values(n), names(n);
    std::vector<int32_t> sizes(n);
    for (int c = 0; c < n; ++c) {
        const int type = sqlite3_column_type(statement, c);
        if (type == SQLITE_BLOB)
            values[c] = static_cast<const char*>(sqlite3_column_blob(statement, c));
        else if (type == SQLITE_NULL)
            values[c] = nullptr;
        else
            values[c] = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        names[c] = sqlite3_column_name(statement, c);
        sizes[c] = sqlite3_column_bytes(statement, c);
    }
    return info.callback->onRow(info.index, n, values.data(), names.data(), sizes.data());
}

}  // namespace

SQLiteAgent::SQLiteAgent() {
    lastErrorFile = Q7String(u"./sqlite_last_error.txt");
    restoreErrorFile = Q7String(u"./sqlite_restore_error.txt");
    corruptFile = Q7String(u"./sqlite_corrupt.txt");
}

SQLiteAgent::~SQLiteAgent() = default;

void SQLiteAgent::writeLastError(int32_t code, const Q7String& message, const Query& query, const Q7String& file) {
    // A relative name is taken beside the database, or beside the program while the
    // database's folder is not there.
    Q7String folder = databasePath;
    pathRemoveLastComponent(folder);
    if (folder == databasePath || !pathExists(folder)) folder = Q7String();
    writeDBErrorLogCode(databasePath, code, message, query, sideFilePath(file, folder));
}

int32_t SQLiteAgent::handleError(int32_t code, const Q7String& message, const Query& query) {
    const int32_t verdict = reportError(code, message, query);
    if (verdict == DBCheckObserver::Raise) {
        writeLastError(code, message, query, lastErrorFile);
        throw Q7Exception(Q7String(u"SQLITE ERROR"), 0);
    }
    if (verdict == DBCheckObserver::Corrupt) {
        writeLastError(code, message, query, corruptFile);
        throw Q7Exception(Q7String(u"DB CORRUPT"), 0);
    }
    if (verdict == DBCheckObserver::Absorb) return 1;
    if (verdict == DBCheckObserver::Retry) return 2;
    return 3;
}

template <typename Attempt>
bool SQLiteAgent::runRetrying(sqlite3* db, const Query& query, bool busyWaits, Attempt attempt) {
    for (int attempts = 1;; ++attempts) {
        const int changesBefore = sqlite3_total_changes(db);
        const bool inTransaction = sqlite3_get_autocommit(db) == 0;
        Q7String message;
        const int rc = attempt(message);
        if (rc == SQLITE_OK) return true;
        // A failure that ended the caller's transaction took what the caller stored in it: the
        // text is not run again outside it, and no verdict makes that a success.
        const bool transactionEnded = inTransaction && sqlite3_get_autocommit(db) != 0;
        // A text whose earlier statements wrote rows is not run again: they would write twice.
        const bool wrote = sqlite3_total_changes(db) != changesBefore;
        const bool lastAttempt = attempts >= retryAttempts;
        if (busyWaits && isBusy(rc) && !wrote && !lastAttempt) {
            sqlite3_busy_timeout(db, busyWaitMs);
            continue;
        }
        const int32_t outcome = handleError(rc, message, query);
        if (transactionEnded) return false;
        // A write refused for want of room, or a COMMIT that failed, stored nothing: passed
        // over, it is still no success.
        if (outcome != 2 || wrote || lastAttempt)
            return outcome == 1 && (rc & 0xFF) != SQLITE_FULL && !endsTransaction(query.text);
    }
}

sqlite3_stmt* SQLiteAgent::prepareStatement(sqlite3* db, const Query& query, int32_t* code, bool* restart) {
    const std::string text = utf8(query.text);
    sqlite3_stmt* statement = nullptr;
    int rc;
    for (int attempts = 1;; ++attempts) {
        rc = sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &statement, nullptr);
        if (rc == SQLITE_OK) break;
        statement = nullptr;
        diagnostic("sqlite error prepare : ", sqlite3_errmsg(db), query);
        if (handleError(rc, Q7String(sqlite3_errmsg(db)), query) != 2) break;
        // The caller's runner takes back what its transaction did and begins it anew.
        if (restart != nullptr) {
            *restart = true;
            break;
        }
        // A statement that could not be prepared did nothing: a transaction the caller opened
        // stays, with what the observer did to mend the cause, and the statement runs in it.
        if (attempts >= retryAttempts) break;
    }
    if (code) *code = rc;
    return statement;
}

bool SQLiteAgent::executeBlobStatement(sqlite3* db, const Query& query, int32_t* code, bool* restart, bool checksSpace) {
    Q7ScopedLock lock(&agentLock);
    try {
        // A trimming that ended the write's transaction fails the write, which would otherwise
        // be stored on its own.
        if (checksSpace && !checkSpaceBeforeWrite(db, query))
            throw Q7Exception(Q7String(u"the transaction ended while the oldest rows were trimmed"));
        sqlite3_stmt* statement = prepareStatement(db, query, code, restart);
        if (statement == nullptr) return false;
        StatementGuard guard{statement};
        // The query's values outlive the statement, which is finalised before this returns:
        // the engine reads them where they are instead of copying every text and blob.
        int parameter = 0;
        for (const QueryValue& value : query.values) {
            ++parameter;
            const void* bytes = value.bytes.get();
            int rc = SQLITE_OK;
            switch (value.kind) {
            case QueryValue::Int32: {
                int32_t number = 0;
                if (bytes && value.length >= sizeof number) std::memcpy(&number, bytes, sizeof number);
                rc = sqlite3_bind_int(statement, parameter, number);
                break;
            }
            case QueryValue::Float32: {
                float number = 0;
                if (bytes && value.length >= sizeof number) std::memcpy(&number, bytes, sizeof number);
                rc = sqlite3_bind_double(statement, parameter, number);
                break;
            }
            case QueryValue::Text:
                rc = sqlite3_bind_text(statement, parameter, bytes ? static_cast<const char*>(bytes) : "",
                                       static_cast<int>(value.length), SQLITE_STATIC);
                break;
            case QueryValue::Blob:
                rc = sqlite3_bind_blob(statement, parameter, bytes ? bytes : "", static_cast<int>(value.length),
                                       SQLITE_STATIC);
                break;
            case QueryValue::Float64: {
                double number = 0;
                if (bytes && value.length >= sizeof number) std::memcpy(&number, bytes, sizeof number);
                rc = sqlite3_bind_double(statement, parameter, number);
                break;
            }
            case QueryValue::Int64: {
                int64_t number = 0;
                if (bytes && value.length >= sizeof number) std::memcpy(&number, bytes, sizeof number);
                rc = sqlite3_bind_int64(statement, parameter, number);
                break;
            }
            case QueryValue::RowEnd:
                rc = sqlite3_step(statement);
                if (rc != SQLITE_DONE) {
                    *code = rc;
                    throw Q7Exception(Q7String(u"unexpected error"));
                }
                rc = sqlite3_reset(statement);
                parameter = 0;
                break;
            default:
                break;
            }
            if (rc != SQLITE_OK) {
                *code = rc;
                throw Q7Exception(Q7String(u"unexpected error"));
            }
        }
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE) {
            *code = rc;
            throw Q7Exception(Q7String(u"unexpected error during final step"));
        }
        *code = SQLITE_OK;
        return true;
    } catch (...) {
        *code = sqlite3_extended_errcode(db);
        diagnostic("sqlite error : ", sqlite3_errmsg(db), query);
        const Q7String message(sqlite3_errmsg(db));
        // What the write did is taken back before the observer is asked: what the observer
        // does to mend the cause stays.
        undoWrite(db, writeInSavepoint);
        // A full database is the caller's to trim; no observer is asked about it.
        if ((*code & 0xFF) != SQLITE_FULL && handleError(*code, message, query) == 2) *restart = true;
        return false;
    }
}

bool SQLiteAgent::othersInListLeaveAlone(sqlite3* db, BulkList* list, const Query& query, const Q7String& table,
                                         int64_t schema) {
    if (list == nullptr) return true;
    if (list->schema != schema) {
        list->reaching.clear();
        list->schema = schema;
    }
    const std::string key = utf8(table);
    auto found = list->reaching.find(key);
    if (found == list->reaching.end()) {
        // A list mostly repeats one statement: each text is looked at once.
        std::vector<std::string> texts;
        for (const Query& other : list->queries)
            if (!other.text.isEmpty()) texts.push_back(utf8(other.text));
        std::sort(texts.begin(), texts.end());
        texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
        std::vector<std::string> reaching;
        for (const std::string& text : texts) {
            if (othersLeaveAlone(db, {text}, table, true)) continue;
            reaching.push_back(text);
            if (reaching.size() == 2) break;
        }
        found = list->reaching.emplace(key, std::move(reaching)).first;
    }
    // The query's own text is the write's, looked at as the write.
    const std::vector<std::string>& reaching = found->second;
    return reaching.empty() || (reaching.size() == 1 && reaching.front() == utf8(query.text));
}

bool SQLiteAgent::growTrim(TrimPlan& plan, const Q7String& table, int64_t schema) {
    if (rowsToDeleteWhenFull <= 0 || schema < 0) return false;
    // The plan's earlier deletions were looked at in another schema.
    if (std::any_of(plan.begin(), plan.end(), [&](const TrimStep& t) { return t.schema != schema; })) return false;
    auto trim = std::find_if(plan.begin(), plan.end(), [&](const TrimStep& t) { return t.table == table; });
    if (trim == plan.end()) {
        plan.push_back({table, rowsToDeleteWhenFull, false, schema});
        return true;
    }
    // Every row the table held before the write is already given up: the write cannot fit.
    if (trim->exhausted) return false;
    // The trim grows by a quarter each time (by the configured count while that is more), so
    // that a write needing much room costs a few dozen attempts, not one per count, and never
    // gives up much more than it needs.
    trim->rows += std::max<int64_t>(rowsToDeleteWhenFull, trim->rows / 4);
    return true;
}

bool SQLiteAgent::applyTrim(sqlite3* db, TrimPlan& plan, int32_t* code) {
    for (TrimStep& trim : plan) {
        int64_t deleted = 0;
        if (!deleteOldestRows(db, trim.table, true, trim.rows, &deleted, code)) return false;
        trim.exhausted = deleted < trim.rows;
        if (!schemaStillAt(db, trim.schema)) {
            *code = SQLITE_SCHEMA;
            return false;
        }
    }
    return true;
}

template <typename Statements>
bool SQLiteAgent::runWriteTransaction(sqlite3* db, int32_t* code, bool allowTrim, BulkList* list,
                                      Statements statements) {
    if (db == nullptr) return false;
    // Inside the caller's transaction the write runs in a savepoint of it and nothing is
    // trimmed: a failure leaves the caller's transaction as it was.
    const bool callers = sqlite3_get_autocommit(db) == 0;
    TrimPlan plan;
    std::unique_ptr<LiftedPageLimit> lifted;
    if (callers) lifted = std::make_unique<LiftedPageLimit>(db);
    for (int attempt = 1;; ++attempt) {
        if (callers) {
            if (!openSavepoint(db, code)) return false;
        } else {
            if (!begin(db, code)) return false;
            // The deletions run inside the write's transaction, before its statements: they
            // only reach rows that were there before the write, and they stay only when the
            // write fits.
            if (!applyTrim(db, plan, code)) {
                rollback(db);
                // Another's lock that refused the deletions is waited for as any other: the
                // write runs again from its BEGIN.
                if (!isBusy(*code & 0xFF) || attempt >= retryAttempts) return false;
                sqlite3_busy_timeout(db, busyWaitMs);
                continue;
            }
        }
        bool restart = false;
        const Query* failed = nullptr;
        bool written;
        writeInSavepoint = callers;
        try {
            written = statements(&restart, &failed);
        } catch (...) {
            writeInSavepoint = false;
            undoWrite(db, callers);
            throw;
        }
        writeInSavepoint = false;
        if (written && callers && lifted->exceeded()) {
            written = false;
            *code = SQLITE_FULL;
            diagnostic("sqlite error : ", "database or disk is full");
        }
        if (written) {
            if (!callers) return commit(db, code);
            if (releaseSavepoint(db, code)) return true;
            undoWrite(db, true);
            return false;
        }
        undoWrite(db, callers);
        if (callers && sqlite3_get_autocommit(db) != 0) {
            // The engine ended the caller's transaction, and what the caller stored in it: the
            // write is not run again in a transaction the caller never opened.
            diagnostic("sqlite error : ", "the caller's transaction was rolled back; the write is not run again");
            return false;
        }
        if (restart) {
            // Another's lock that refused a write in the caller's transaction stays in its way
            // while that transaction lasts.
            if ((callers && isBusy(*code & 0xFF)) || attempt >= retryAttempts) return false;
            // What the observer did to mend the cause (a setting, the schema) may change what a
            // trimming reaches: one is looked at anew.
            plan.clear();
            if (list != nullptr) {
                list->reaching.clear();
                list->schema = -1;
            }
            // The next attempt waits for another's lock inside the engine, not at once.
            if (isBusy(*code & 0xFF)) sqlite3_busy_timeout(db, busyWaitMs);
            continue;
        }
        if (callers || !allowTrim || !deleteOldestRowsWhenFull || (*code & 0xFF) != SQLITE_FULL || failed == nullptr ||
            anotherStatementRuns(db))
            return false;
        Q7String table;
        const int64_t schema = lookedAtSchema(db);
        if (!trimTarget(db, failed->text, &table) || !othersInListLeaveAlone(db, list, *failed, table, schema) ||
            !growTrim(plan, table, schema))
            return false;
    }
}

bool SQLiteAgent::runStatementTrimmed(sqlite3* db, const std::string& text, int32_t* code, Q7String* message) {
    const Query statementQuery(Q7String(text.c_str(), *utf8Locale));
    // The engine's text of the statement's refusal, read before anything else runs; a refusal
    // of the transaction around it is told by its code's text.
    int32_t statementCode = SQLITE_OK;
    Q7String statementMessage;
    const bool ok = runWriteTransaction(db, code, true, nullptr, [&](bool*, const Query** failed) {
        *failed = &statementQuery;
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &statement, nullptr);
        if (rc == SQLITE_OK && statement != nullptr) {
            StatementGuard guard{statement};
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            }
            if (rc == SQLITE_DONE) return true;
        }
        *code = statementCode = sqlite3_extended_errcode(db);
        statementMessage = Q7String(sqlite3_errmsg(db));
        return false;
    });
    if (!ok) *message = *code == statementCode ? statementMessage : Q7String(sqlite3_errstr(*code));
    return ok;
}

bool SQLiteAgent::executeDirectQueryImpl(sqlite3* db, const Query& query, const std::locale& locale) {
    Q7ScopedLock lock(&agentLock);
    int32_t code = 0;
    return runStatements(db, query.text.encode(locale), query, {true, true, false, false}, &code, nullptr);
}

bool SQLiteAgent::executeDirectStringResultQueryImpl(sqlite3* db, const Query& query, StringResultSet* result) {
    Q7ScopedLock lock(&agentLock);
    StringResultSet scratch;
    if (result == nullptr) result = &scratch;
    result->rows.reserve(result->rows.size() + 10000);
    const RowSink rows = [result](sqlite3_stmt* statement) {
        appendStringRow(statement, *result);
        return true;
    };
    int32_t code = 0;
    return runStatements(db, utf8(query.text), query, {false, false, false, false}, &code, &rows);
}

bool SQLiteAgent::executeDirectResultPointerQueryImpl(sqlite3* db, const Query& query, ResultTable* result) {
    Q7ScopedLock lock(&agentLock);
    ResultTable scratch;
    if (result == nullptr) result = &scratch;
    const std::string text = utf8(query.text);
    return runRetrying(db, query, false, [&](Q7String& message) {
        char* error = nullptr;
        int rows = 0;
        int columns = 0;
        const int rc = sqlite3_get_table(db, text.c_str(), &result->table, &rows, &columns, &error);
        result->rowCount = rows;
        result->columnCount = columns;
        if (rc == SQLITE_OK) {
            if (result == &scratch) sqlite3_free_table(scratch.table);
        } else {
            diagnostic("sqlite error get table : ", error, query);
            message = takeMessage(db, error);
        }
        return rc;
    });
}

DBRecord recordOfRow(sqlite3_stmt* statement) {
    DBRecord record;
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER:
            record.add(new DBInt(sqlite3_column_int64(statement, c)));
            break;
        case SQLITE_FLOAT:
            record.add(new DBFloat(static_cast<float>(sqlite3_column_double(statement, c))));
            break;
        case SQLITE_TEXT:
            record.add(new DBText(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                  static_cast<uint32_t>(sqlite3_column_bytes(statement, c))));
            break;
        case SQLITE_BLOB:
            record.add(new DBBlob(sqlite3_column_blob(statement, c), static_cast<uint32_t>(sqlite3_column_bytes(statement, c))));
            break;
        default:
            record.add(new DBNull());
            break;
        }
    }
    return record;
}

bool SQLiteAgent::executeDirectTypeResultQueryImpl(sqlite3* db, const Query& query, DBResultSet* result) {
    Q7ScopedLock lock(&agentLock);
    if (db == nullptr) return false;
    sqlite3_stmt* statement = prepareStatement(db, query, nullptr);
    if (statement == nullptr) return false;
    StatementGuard guard{statement};
    std::vector<DBRecord> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        DBRecord record = recordOfRow(statement);
        if (!record.values.empty()) rows.push_back(record);
    }
    if (result) {
        result->reset();
        result->records.reserve(rows.size());
        for (DBRecord& record : rows) result->records.push_back(record);
    } else {
        for (DBRecord& record : rows)
            for (DBData* data : record.values) delete data;
    }
    if (sqlite3_extended_errcode(db) != SQLITE_DONE) {
        diagnostic("sqlite error finalize : ", sqlite3_errmsg(db), query);
        return false;
    }
    return true;
}

bool SQLiteAgent::executeDirectBlobQueryImpl(sqlite3* db, const Query& query, int32_t* code) {
    Q7ScopedLock lock(&agentLock);
    int32_t scratch = 0;
    if (code == nullptr) code = &scratch;
    return runWriteTransaction(db, code, true, nullptr, [&](bool* restart, const Query** failed) {
        *failed = &query;
        return executeBlobStatement(db, query, code, restart);
    });
}

bool SQLiteAgent::executeDirectBlobBulkQueryImpl(sqlite3* db, const std::vector<Query>& queries, int32_t* code) {
    Q7ScopedLock lock(&agentLock);
    int32_t scratch = 0;
    if (code == nullptr) code = &scratch;
    // The list is one transaction, also when the observer asks for a retry or a full database
    // is trimmed: then the whole list runs again, so that a false leaves nothing of it stored.
    BulkList list{queries, {}};
    return runWriteTransaction(db, code, true, &list, [&](bool* restart, const Query** failed) {
        // The space checks run before the first statement: what they trim was there before the
        // list, never a row an earlier statement of it stored.
        // One that ended the list's transaction fails the list, which would otherwise be stored
        // a statement at a time.
        for (const Query& query : queries) {
            if (query.text.isEmpty() || checkSpaceBeforeWrite(db, query, &list)) continue;
            *failed = &query;
            *code = sqlite3_extended_errcode(db);
            diagnostic("sqlite error : ", sqlite3_errmsg(db), query);
            return false;
        }
        bool result = false;
        for (const Query& query : queries) {
            if (query.text.isEmpty()) continue;
            *failed = &query;
            result = executeBlobStatement(db, query, code, restart, false);
            if (!result) break;
        }
        return result;
    });
}

bool SQLiteAgent::executeCallbackQueryImpl(sqlite3* db, const Query& query, QueryCallbackInfo* info, int32_t* code) {
    Q7ScopedLock lock(&agentLock);
    if (info == nullptr) {
        q7AssertionHandler(Q7String(u"callbackInfo != 0"), Q7String(u"executeCallbackQuery"),
                           Q7String(u"Morv::SQLiteAgent::executeCallbackQueryImpl"),
                           Q7String(u"Quarnel\\SQLiteAgentQuery"), 0);
        return false;
    }
    int32_t scratch = 0;
    const RowSink rows = [info](sqlite3_stmt* statement) { return deliverRow(statement, *info); };
    return runStatements(db, utf8(query.text), query, {false, false, true, true}, code ? code : &scratch, &rows);
}

bool SQLiteAgent::runStatements(sqlite3* db, const std::string& text, const Query& query, StatementRules rules,
                                int32_t* code, const RowSink* rows) {
    // The statements run one after the other. A retry runs again only what did not take
    // effect: the refused statement, or, when a transaction the text opened was rolled back,
    // the statements from its BEGIN on; and never what has delivered a row already.
    const char* next = text.c_str();
    const char* transactionStart = nullptr;  // the statement of the text that opened the open transaction
    bool deliveredInTransaction = false;
    // What the text's own transaction gives up, right after its BEGIN, once a statement of it
    // found the database full.
    TrimPlan plan;
    bool trimAfterBegin = false;
    bool spaceChecked = false;
    bool wrapped = false;  // the statement runs in a transaction made for it and its trimming
    const int changesAtStart = sqlite3_total_changes(db);
    // Rows the text has committed are among those a trim could reach: once it has, nothing is
    // trimmed for it.
    bool committedRows = false;
    bool storedUncounted = false;  // a statement of the text stored rows the change count misses
    int attempts = 0;
    // Goes on at the BEGIN of the text's own transaction, rolled back now.
    auto restartTransaction = [&] {
        rollback(db);
        next = transactionStart;
        transactionStart = nullptr;
        deliveredInTransaction = false;
        trimAfterBegin = !plan.empty();
    };
    // A transaction the text opened is not left open behind a call that fails: the caller never
    // opened it and would not end it.
    struct OwnTransaction {
        sqlite3* db;
        const char* const& start;
        bool kept = false;
        ~OwnTransaction() {
            if (!kept && start != nullptr && sqlite3_get_autocommit(db) == 0) rollback(db);
        }
    } own{db, transactionStart};
    for (;;) {
        const bool autocommitBefore = sqlite3_get_autocommit(db) != 0;
        const bool callersTransaction = !autocommitBefore && transactionStart == nullptr;
        sqlite3_stmt* statement = nullptr;
        const char* tail = next;
        int rc = sqlite3_prepare_v2(db, next, -1, &statement, &tail);
        const bool prepared = rc == SQLITE_OK;
        bool delivered = false;
        // A write that ran in a transaction of its own or a savepoint has had its busy waits.
        bool waited = false;
        Q7String message;
        if (!prepared) message = Q7String(sqlite3_errmsg(db));
        if (prepared) {
            if (statement == nullptr) {
                // Only blanks or comments left: done. An empty statement (";;") is passed over,
                // never taken for the text's end.
                if (*tail == 0 || tail == next) break;
                next = tail;
                continue;
            }
            StatementGuard guard{statement};
            const bool writes = !sqlite3_stmt_readonly(statement);
            // The space check runs before the text's first write, while nothing of the text has
            // taken effect. Its trimming stays only with the write: it runs inside the text's
            // own transaction, or, for a statement on its own, in one made for the two. In the
            // caller's transaction nothing is trimmed: the oldest rows could be the caller's.
            if (rules.trimsWhenFull && !spaceChecked && writes && sqlite3_total_changes(db) == changesAtStart) {
                spaceChecked = true;
                bool kept = true;
                Q7String table;
                int64_t schema = -1;
                if (spaceRunsLow(db, Query(Q7String(std::string(next, tail).c_str(), *utf8Locale)), &table, &schema) &&
                    !callersTransaction &&
                    textBesideLeavesAlone(db, autocommitBefore ? next : transactionStart, next, table) &&
                    (!autocommitBefore || (wrapped = begin(db, code))))
                    kept = trimForSpace(db, table, schema);
                if (!kept) {
                    // The engine rolled back the transaction the trimming ran in: the write does not
                    // go on outside it, nor do the statements after it.
                    *code = sqlite3_extended_errcode(db);
                    message = Q7String(sqlite3_errmsg(db));
                    if (rules.printsErrors) diagnostic("sqlite error : ", utf8(message).c_str(), query);
                    handleError(*code, message, query);
                    return false;
                }
            }
            if (rules.trimsWhenFull && callersTransaction && writes) {
                // A write in the caller's transaction runs in a savepoint of it, measured against
                // the page limits afterwards: one that does not fit takes back only itself, where
                // the engine would end the caller's transaction with it.
                waited = true;
                rc = runStatementTrimmed(db, std::string(next, tail), code, &message) ? SQLITE_OK : *code;
            } else {
                int step;
                while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
                    if (rows == nullptr) continue;
                    delivered = true;
                    if (!(*rows)(statement)) {
                        step = SQLITE_ABORT;
                        break;
                    }
                }
                rc = step == SQLITE_DONE ? SQLITE_OK : (step == SQLITE_ABORT ? SQLITE_ABORT : sqlite3_errcode(db));
                if (rc != SQLITE_OK) message = Q7String(sqlite3_errmsg(db));
            }
        }
        *code = rc;
        // The transaction made for the write and its trimming did not store them (a deferred key
        // the deletion broke): whatever the observer's verdict, the write is no success.
        bool wrapFailed = false;
        if (wrapped) {
            wrapped = false;
            if (rc != SQLITE_OK) {
                rollback(db);
            } else if (!commit(db, code)) {
                rc = *code & 0xFF;
                message = Q7String(sqlite3_errstr(*code));
                wrapFailed = true;
            }
        }
        if (rc == SQLITE_OK) {
            if (!storedUncounted && storesUncountedRows(std::string(next, tail))) storedUncounted = true;
            if (sqlite3_get_autocommit(db) != 0) {
                if (sqlite3_total_changes(db) != changesAtStart || storedUncounted) committedRows = true;
                transactionStart = nullptr;
                deliveredInTransaction = false;
            } else if (autocommitBefore) {
                transactionStart = next;
                deliveredInTransaction = delivered;
                if (trimAfterBegin) {
                    trimAfterBegin = false;
                    if (!applyTrim(db, plan, code)) {
                        // Another's lock that refused the deletions is waited for as any other:
                        // the transaction runs again from its BEGIN.
                        if (isBusy(*code & 0xFF) && ++attempts < retryAttempts) {
                            restartTransaction();
                            sqlite3_busy_timeout(db, busyWaitMs);
                            continue;
                        }
                        rollback(db);
                        handleError(*code, Q7String(sqlite3_errstr(*code)), query);
                        return false;
                    }
                }
            } else {
                deliveredInTransaction = deliveredInTransaction || delivered;
            }
            next = tail;
            continue;
        }
        if (rules.printsErrors) diagnostic("sqlite error : ", utf8(message).c_str(), query);
        const bool full = (rc & 0xFF) == SQLITE_FULL;
        // The caller's transaction is the caller's to end: a statement that could not be
        // prepared did nothing in it, and a write that did not fit took back only itself.
        if (rules.rollsBack && !(callersTransaction && (!prepared || full))) rollback(db);
        if (rules.interruptEnds && rc == SQLITE_INTERRUPT) return false;
        const bool ownTransaction = !autocommitBefore && transactionStart != nullptr && !deliveredInTransaction && !delivered;
        const bool mayTrim = rules.trimsWhenFull && full && deleteOldestRowsWhenFull;
        if (mayTrim && committedRows)
            diagnostic("sqlite error : ", "database full; nothing trimmed, the text's earlier statements have stored rows");
        if (mayTrim && !committedRows && !anotherStatementRuns(db)) {
            // A statement of its own that found the database full runs again in a transaction
            // of its own after the trimming, which stays only when the statement fits and the
            // statements after it in the text leave the oldest rows alone.
            Q7String table;
            if (autocommitBefore) {
                if (trimTarget(db, Q7String(std::string(next, tail).c_str(), *utf8Locale), &table) &&
                    textBesideLeavesAlone(db, next, next, table)) {
                    if (runStatementTrimmed(db, std::string(next, tail), code, &message)) {
                        committedRows = true;
                        next = tail;
                        continue;
                    }
                    rc = *code;
                    waited = true;
                }
            } else if (ownTransaction) {
                // One of the text's own transaction: the transaction runs again from its BEGIN
                // with more of the oldest rows of the refused statement's table given up right
                // after it, so that they go only with the write. In the caller's transaction
                // nothing is trimmed.
                const int64_t schema = lookedAtSchema(db);
                if (trimTarget(db, Q7String(std::string(next, tail).c_str(), *utf8Locale), &table) &&
                    textBesideLeavesAlone(db, transactionStart, next, table) && growTrim(plan, table, schema)) {
                    restartTransaction();
                    continue;
                }
            }
        }
        if (isBusy(rc & 0xFF)) {
            const bool lastAttempt = ++attempts >= retryAttempts || waited;
            if (!autocommitBefore) {
                // Inside a transaction the refusal lasts while it does: its snapshot or its read
                // lock stays in the way. The text's own transaction runs again from its BEGIN;
                // the caller's transaction fails with the reason.
                if (ownTransaction && !lastAttempt) {
                    restartTransaction();
                    sqlite3_busy_timeout(db, busyWaitMs);
                    continue;
                }
                if (transactionStart != nullptr) rollback(db);
                handleError(rc, message, query);
                return false;
            }
            if (lastAttempt || delivered) {
                handleError(rc, message, query);
                return false;
            }
            sqlite3_busy_timeout(db, busyWaitMs);
            continue;
        }
        const int32_t outcome = handleError(rc, message, query);
        // A transaction the caller opened that the failure ended (the engine, or the rollback
        // above) took the caller's rows with it; a COMMIT that failed stored nothing.
        const bool lost = callersTransaction && sqlite3_get_autocommit(db) != 0;
        const bool commitFailed = wrapFailed || endsTransaction(Q7String(std::string(next, tail).c_str(), *utf8Locale));
        // A write refused for want of room stored nothing: passed over, it is still no success.
        // Where no trim may make room, trying again cannot either.
        if (outcome != 2 || (mayTrim && committedRows)) {
            own.kept = outcome == 1 && !full && !lost && !commitFailed;
            return own.kept;
        }
        // Tried again only when no row would be heard twice.
        if (delivered || ++attempts >= retryAttempts) return false;
        // What the observer did to mend the cause (a setting, the schema) may change what the
        // trimming reaches: a full database is looked at anew.
        plan.clear();
        if (!autocommitBefore && sqlite3_get_autocommit(db) != 0) {
            // The transaction was rolled back: only the text's own BEGIN can open it again; one
            // the caller opened is gone with what the caller wrote in it.
            if (transactionStart == nullptr || deliveredInTransaction) return false;
            restartTransaction();
        }
    }
    own.kept = true;
    *code = SQLITE_OK;
    return true;
}

bool SQLiteAgent::executeDirectQuery(const Query& query) {
    return executeDirectQueryImpl(connection, query, *utf8Locale);
}

bool SQLiteAgent::executeDirectStringResultQuery(const Query& query, StringResultSet* result) {
    return executeDirectStringResultQueryImpl(connection, query, result);
}

bool SQLiteAgent::executeDirectTypeResultQuery(const Query& query, DBResultSet* result) {
    return executeDirectTypeResultQueryImpl(connection, query, result);
}

bool SQLiteAgent::executeDirectResultPointerQuery(const Query& query, ResultTable* result) {
    return executeDirectResultPointerQueryImpl(connection, query, result);
}

bool SQLiteAgent::executeDirectBlobQuery(const Query& query) {
    // The rollback of a failure belongs to this operation's hold of the lock: taken later, it
    // would end another thread's transaction.
    Q7ScopedLock lock(&agentLock);
    int32_t code = 0;
    const bool ownTransaction = connection != nullptr && sqlite3_get_autocommit(connection) != 0;
    const bool ok = executeDirectBlobQueryImpl(connection, query, &code);
    if (!ok) {
        writeLastError(code, Q7String(u"Error:executeDirectBlobQuery"), query, lastErrorFile);
        // A transaction the caller opened is the caller's to end: the write took back only itself.
        if (ownTransaction) rollback(connection);
    }
    return ok;
}

bool SQLiteAgent::executeDirectBlobQueryWithoutTransaction(const Query& query) {
    Q7ScopedLock lock(&agentLock);
    int32_t code = 0;
    bool ok;
    if (connection != nullptr && sqlite3_get_autocommit(connection) != 0) {
        // Its rows are stored in one transaction of its own: a retry, or a full database
        // trimmed, then runs it again whole, never storing a row that went in before twice.
        ok = executeDirectBlobQueryImpl(connection, query, &code);
    } else {
        // Inside the caller's transaction, which a failure rolls back: it is not run again alone,
        // and nothing is trimmed for it.
        bool restart = false;
        ok = executeBlobStatement(connection, query, &code, &restart, false);
    }
    if (!ok) {
        writeLastError(code, Q7String(u"Error:executeDirectBlobQueryWithoutTransaction"), query, lastErrorFile);
        rollback(connection);
    }
    return ok;
}

bool SQLiteAgent::executeDirectBlobBulkQuery(const std::vector<Query>& queries) {
    Q7ScopedLock lock(&agentLock);
    int32_t code = 0;
    const bool ownTransaction = connection != nullptr && sqlite3_get_autocommit(connection) != 0;
    const bool ok = executeDirectBlobBulkQueryImpl(connection, queries, &code);
    if (!ok) {
        if (!queries.empty())
            writeLastError(code, Q7String(u"Error:executeDirectBlobBulkQuery"), queries.front(), lastErrorFile);
        if (ownTransaction) rollback(connection);
    }
    return ok;
}

bool SQLiteAgent::executeCallbackQuery(const Query& query, QueryCallbackInfo* info) {
    Q7ScopedLock lock(&agentLock);
    int32_t code = 0;
    const bool ok = executeCallbackQueryImpl(connection, query, info, &code);
    if (!ok && code != SQLITE_INTERRUPT) {
        writeLastError(code, Q7String(u"Error:executeCallbackQuery"), query, lastErrorFile);
        rollback(connection);
    }
    return ok;
}

void SQLiteAgent::interrupt() {
    sqlite3* db = connection;
    if (db) sqlite3_interrupt(db);
}

int32_t SQLiteAgent::getLastErrorCode() {
    return connection ? sqlite3_errcode(connection) : 0;
}

bool SQLiteAgent::queryInt64(const Q7String& sql, int64_t* value) {
    try {
        DBResultSet result;
        if (!executeDirectTypeResultQueryImpl(connection, Query(sql), &result)) return false;
        DBRecord* record = result.first();
        if (record == nullptr) return false;
        const DBData* data = record->dataAt(0);
        *value = data && data->kind == DBData::Int ? static_cast<const DBInt*>(data)->number : 0;
        return true;
    } catch (...) {
        return false;
    }
}

bool SQLiteAgent::queryInt(const Q7String& sql, int32_t* value) {
    int64_t wide = 0;
    if (!queryInt64(sql, &wide)) return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
    return true;
}

bool SQLiteAgent::queryText(const Q7String& sql, Q7String* value) {
    try {
        DBResultSet result;
        if (!executeDirectTypeResultQueryImpl(connection, Query(sql), &result)) return false;
        DBRecord* record = result.first();
        if (record == nullptr) return false;
        *value = record->stringAt(0);
        return true;
    } catch (...) {
        return false;
    }
}

bool SQLiteAgent::setMaxPageCount(uint64_t kibibytes) {
    if (kibibytes == 0) return false;
    int32_t pageSize = 0;
    if (!queryInt(Q7String(u"PRAGMA page_size"), &pageSize) || pageSize <= 0) return false;
    const uint64_t size = static_cast<uint64_t>(pageSize);
    const uint64_t cap = size * static_cast<uint64_t>(maxPages) / 1024;
    if (kibibytes > cap) kibibytes = cap;
    const uint64_t pages = kibibytes * 1024 / size;
    if (pages == 0) return false;
    int64_t applied = 0;
    Q7String sql;
    sql.format(u"PRAGMA max_page_count=%llu", static_cast<unsigned long long>(pages));
    if (!queryInt64(sql, &applied)) return false;
    if (static_cast<uint64_t>(applied) == pages) return true;
    std::fprintf(stdout, "failed to set sqlite max_page_count: requested=%llu, applied=%lld\n",
                 static_cast<unsigned long long>(pages), static_cast<long long>(applied));
    return false;
}

int32_t SQLiteAgent::pragmaValue(const char16_t* pragma) {
    int32_t value = -1;
    queryInt(Q7String(pragma), &value);
    return value;
}

int32_t SQLiteAgent::getPageSize() {
    return pragmaValue(u"PRAGMA page_size");
}

int32_t SQLiteAgent::getFreelistCount() {
    return pragmaValue(u"PRAGMA freelist_count");
}

int32_t SQLiteAgent::getPageCount() {
    return pragmaValue(u"PRAGMA page_count");
}

int32_t SQLiteAgent::getMaxPageCount() {
    return pragmaValue(u"PRAGMA max_page_count");
}

int64_t SQLiteAgent::getFreeSpaceBytes() {
    const int32_t free = getFreelistCount();
    if (free <= 0) return 0;
    return static_cast<int64_t>(free) * getPageSize();
}

bool SQLiteAgent::analyze() {
    DBResultSet scratch;
    return executeDirectTypeResultQueryImpl(connection, Query(Q7String(u"ANALYZE;")), &scratch);
}

bool SQLiteAgent::vacuum() {
    return executeDirectQuery(Query(Q7String(u"VACUUM;")));
}

bool SQLiteAgent::spaceRunsLow(sqlite3* db, const Query& query, Q7String* table, int64_t* schema) {
    // The sizes read are those of the agent's own database: another's is never trimmed here.
    if (!deleteOldestRowsWhenFull || db == nullptr || db != connection) return false;
    if (trimCountdown > 0) {
        --trimCountdown;
        return false;
    }
    trimCountdown = 100;
    NamedTable target;
    if (!namedTrimTarget(query.text, &target)) return false;
    const int64_t pageCount = getPageCount();
    const int64_t limit = getMaxPageCount();
    const int64_t pageSize = getPageSize();
    const int64_t freePages = getFreelistCount();
    if (pageCount <= 0 || limit <= 0 || pageSize <= 0) return false;
    const int64_t threshold = std::min((pageSize + 33554431) / pageSize, limit * 5 / 100);
    const int64_t room = std::max<int64_t>(freePages, 0) + limit - pageCount;
    // The engine's look at the statement costs a compilation: only a write that is to trim pays it.
    if (room > threshold || anotherStatementRuns(db)) return false;
    *schema = lookedAtSchema(db);
    if (!onlyInsertsInto(db, query.text, target)) return false;
    *table = target.sql;
    return true;
}

bool SQLiteAgent::checkSpaceBeforeWrite(sqlite3* db, const Query& query, BulkList* list) {
    Q7String table;
    int64_t schema = -1;
    // In the caller's transaction nothing is trimmed: the oldest rows could be the caller's.
    if (!spaceRunsLow(db, query, &table, &schema) || writeInSavepoint ||
        !othersInListLeaveAlone(db, list, query, table, schema))
        return true;
    return trimForSpace(db, table, schema);
}

bool SQLiteAgent::trimForSpace(sqlite3* db, const Q7String& table, int64_t schema) {
    // In a savepoint of the write's transaction, so that a deletion another program's change of
    // the schema since the look may have sent further (it cannot change it now, the deletion
    // holding the write lock) is taken back alone.
    static const std::string savepoint = "quarnel_trim";
    int32_t ignored = 0;
    if (schema < 0 || !execute(db, "SAVEPOINT " + savepoint, &ignored)) return true;
    int64_t deleted = 0;
    const bool trimmed = deleteOldestRows(db, table, false, rowsToDeleteWhenFull, &deleted);
    // A deletion the engine answered by rolling back the whole transaction (a trigger's
    // RAISE(ROLLBACK), an interruption) leaves no transaction to write in; its code stays the
    // connection's.
    if (!trimmed && sqlite3_get_autocommit(db) != 0) return false;
    if (trimmed && !schemaStillAt(db, schema)) execute(db, "ROLLBACK TO " + savepoint, &ignored);
    execute(db, "RELEASE " + savepoint, &ignored);
    return true;
}

bool SQLiteAgent::freeSpaceOnFull(int32_t code, const Query& query) {
    if (!deleteOldestRowsWhenFull || (code & 0xFF) != SQLITE_FULL || anotherStatementRuns(connection)) return false;
    Q7String table;
    if (!trimTarget(connection, query.text, &table) || table.isEmpty()) return false;
    return deleteOldestRows(table, true);
}

namespace {

// Whether a name without its database reaches a table of the agent's own database: no
// temporary table of the name hides it, and the agent's own database has one.
bool isOwnDatabaseTable(sqlite3* db, const std::u16string& name) {
    static const char* const sql =
        "SELECT NOT EXISTS (SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE) "
        "AND EXISTS (SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE)";
    sqlite3_stmt* statement = nullptr;
    bool own = false;
    const std::string utf8Name = utf8(Q7String(name));
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && statement != nullptr &&
        sqlite3_bind_text(statement, 1, utf8Name.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        own = sqlite3_column_int(statement, 0) != 0;
    sqlite3_finalize(statement);
    return own;
}

}  // namespace

bool SQLiteAgent::writeTargetTable(const Query& query, Q7String* table) {
    // Only the statement's own leading keyword names the table: what a literal, a quoted name or
    // a comment holds is never read as SQL, and a name that is not plain is refused.
    const std::vector<SqlToken> tokens = sqlTokens(query.text.str(), false);
    auto isName = [&](size_t i) {
        return i < tokens.size() && (tokens[i].kind == SqlToken::Word || tokens[i].kind == SqlToken::QuotedName);
    };
    const bool insert = isWordAt(tokens, 0, u"INSERT");
    if (!insert && !isWordAt(tokens, 0, u"UPDATE")) return false;
    size_t next = 1;
    // "OR REPLACE", "OR IGNORE" and the other conflict clauses.
    if (isWordAt(tokens, next, u"OR") && next + 1 < tokens.size() && tokens[next + 1].kind == SqlToken::Word) next += 2;
    if (insert) {
        if (!isWordAt(tokens, next, u"INTO")) return false;
        ++next;
    }
    if (!isName(next)) return false;
    std::u16string name(tokens[next].text);
    if (isSymbolAt(tokens, next + 1, u".") && isName(next + 2)) {
        name += u'.';
        name += tokens[next + 2].text;
        next += 2;
    }
    // A second "." would make the first name a database's, not a schema's.
    if (isSymbolAt(tokens, next + 1, u".")) return false;
    Q7String found(std::move(name));
    if (!isPlainQualifiedSqlName(found)) return false;
    *table = found;
    return true;
}

namespace {

// The engine's own rowid by a name that no column of the table takes ("rowid", "_rowid_" or
// "oid"): a column of the name would be read in its place. Empty where all three are taken.
std::string rowidName(sqlite3* db, const NamedTable& table) {
    std::string pragma = "PRAGMA ";
    if (!table.schema.empty()) pragma += quotedSql(utf8(Q7String(table.schema)), '"') + ".";
    pragma += "table_info(" + quotedSql(utf8(Q7String(table.name)), '"') + ")";
    std::vector<std::string> columns;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, pragma.c_str(), -1, &statement, nullptr) == SQLITE_OK && statement != nullptr) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            if (column != nullptr) columns.emplace_back(column);
        }
    }
    sqlite3_finalize(statement);
    for (const char* name : {"rowid", "_rowid_", "oid"})
        if (std::none_of(columns.begin(), columns.end(),
                         [name](const std::string& column) { return sqlite3_stricmp(column.c_str(), name) == 0; }))
            return name;
    return std::string();
}

}  // namespace

bool SQLiteAgent::deleteOldestRows(const Q7String& table, bool raiseLimit) {
    int64_t deleted = 0;
    // Only rows actually removed make room: trimming an empty table must not count as space
    // made, or a write that cannot fit would be tried for ever.
    return deleteOldestRows(connection, table, raiseLimit, rowsToDeleteWhenFull, &deleted) && deleted > 0;
}

bool SQLiteAgent::deleteOldestRows(sqlite3* db, const Q7String& tableName, bool raiseLimit, int64_t rows,
                                   int64_t* deleted, int32_t* code) {
    *deleted = 0;
    if (db == nullptr) return false;
    // Both names become part of the statement: the table only as one name read whole, written
    // back quoted where it is not plain, and the column only when it is plain.
    const std::vector<SqlToken> tokens = sqlTokens(tableName.str(), false);
    NamedTable named;
    if (!readTableName(tokens, 0, &named) || named.end != tokens.size() ||
        (!oldestRowOrderColumn.isEmpty() && !isPlainSqlName(oldestRowOrderColumn)))
        return false;
    const Q7String& table = named.sql;
    Q7ScopedLock lock(&agentLock);
    // A name without its database is the engine's first match: a temporary table, then the
    // agent's own database's, then an attached one's. Only a table of the agent's own database
    // is trimmed.
    if (named.schema.empty() && !isOwnDatabaseTable(db, named.name)) return false;
    Q7String sql;
    const Q7String count = withFormat(u"%lld", static_cast<long long>(rows));
    if (!oldestRowOrderColumn.isEmpty()) {
        const Q7String& column = oldestRowOrderColumn;
        sql = Q7String(u"DELETE FROM ") + table + u" WHERE " + column + u" IN (SELECT " + column + u" FROM " + table +
              u" ORDER BY " + column + u" ASC LIMIT " + count + u");";
    } else {
        const std::string rowid = rowidName(db, named);
        if (rowid.empty()) return false;
        const Q7String key(rowid.c_str(), *utf8Locale);
        sql = Q7String(u"DELETE FROM ") + table + u" WHERE " + key + u" IN (SELECT " + key + u" FROM " + table +
              u" ORDER BY " + key + u" limit " + count + u");";
    }
    bool raised = false;
    // The configured limit is the agent's own database's.
    if (raiseLimit && maxPageCount != 0 && db == connection) {
        uint64_t extra = maxPageCount / 10;
        if (extra < 1) extra = 1;
        if (extra > 16384) extra = 16384;
        if (maxPageCount + extra > maxPageCount) raised = setMaxPageCount(maxPageCount + extra);
    }
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, utf8(sql).c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (ok) {
        *deleted = sqlite3_changes(db);
        if (*deleted > 0) diagnostic("overwrite db", "");
    } else {
        // Read before the limit is put back: that statement's own outcome replaces the engine's.
        if (code != nullptr) *code = sqlite3_extended_errcode(db);
        if (error) diagnostic("sqlite error exec : ", error, Query(sql));
    }
    sqlite3_free(error);
    if (raised && !setMaxPageCount(maxPageCount)) diagnostic("failed to restore sqlite max_page_count", "");
    return ok;
}

}  // namespace Morv
