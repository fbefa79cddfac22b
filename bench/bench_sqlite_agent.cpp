// 100,000 rows inserted in one transaction by one prepared statement: through the SQLite agent
// (one query whose values carry row separators) and through raw engine calls with the same
// pragmas, the same journal and the same statement; and the agent on an encrypted file against a
// plain one. A plain file with the encrypted layout's 1 KB pages, written by raw engine calls,
// shows how much of the encrypted file's cost is its page size rather than its cipher. All run
// in the same process; the ratios of the median repetitions are printed after the runs.
#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Quarnel/QueryMaker.h"
#include "Quarnel/SQLiteAgent.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

constexpr int rowCount = 100000;
// The seconds of the inserts alone, wall and processor, summed over one repetition's iterations.
struct Seconds {
    double wall = 0;
    double processor = 0;
};

double processorNow() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Times one insert pass into the repetition's sums.
class InsertTimer {
public:
    explicit InsertTimer(Seconds& sums) : sums(sums) {}
    ~InsertTimer() {
        sums.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        sums.processor += processorNow() - processorStart;
    }

private:
    Seconds& sums;
    const std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now();
    const double processorStart = processorNow();
};

// Each repetition's sums, by run.
std::map<std::string, std::vector<Seconds>> seconds;

std::unique_ptr<wsi::testkit::TestMachine> freshMachine() {
    return wsi::testkit::MachineBuilder().folder(u"C:\\data").build();
}

DBConnectionSettings settingsFor(bool encrypted) {
    DBConnectionSettings settings;
    settings.dbType = 0;
    settings.database = Q7String(u"C:\\data\\bench.db");
    settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    settings.checkOnOpen = false;
    settings.encrypted = encrypted;
    return settings;
}

const std::string payload(64, 'p');

Query bulkQuery() {
    Query query(Q7String(u"INSERT INTO T VALUES(?, ?);"));
    query.values.reserve(rowCount * 3);
    for (int32_t i = 0; i < rowCount; ++i) {
        query.values.emplace_back(&i, 4, QueryValue::Int32);
        query.values.emplace_back(payload.data(), static_cast<uint32_t>(payload.size()), QueryValue::Text);
        if (i + 1 < rowCount) query.values.emplace_back(nullptr, 0, QueryValue::RowEnd);
    }
    return query;
}

void throughAgent(benchmark::State& state, bool encrypted, const char* name) {
    const Query query = bulkQuery();
    Seconds sums;
    for (auto _ : state) {
        state.PauseTiming();
        auto machine = freshMachine();
        DBConnectionSettings settings = settingsFor(encrypted);
        QueryMaker maker(0);
        SQLiteAgent agent;
        agent.startup(0, settings, &maker, nullptr);
        agent.executeDirectQuery(Query(Q7String(u"CREATE TABLE T(ID INTEGER, NAME TEXT);")));
        state.ResumeTiming();
        {
            InsertTimer timer(sums);
            if (!agent.executeDirectBlobQuery(query)) state.SkipWithError("insert failed");
        }
        state.PauseTiming();
        agent.shutdown();
        state.ResumeTiming();
    }
    seconds[name].push_back(sums);
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void agentPlain(benchmark::State& state) {
    throughAgent(state, false, "agent");
}

void agentEncrypted(benchmark::State& state) {
    throughAgent(state, true, "encrypted");
}

// The engine's fastest form: one transaction, one statement prepared once and reused, values
// bound where they lie (no copy). Kept out of line so that a profile shows it alone.
[[gnu::noinline]] bool insertThroughEngine(sqlite3* db) {
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* statement = nullptr;
#if SQLITE_VERSION_NUMBER >= 3020000
    sqlite3_prepare_v3(db, "INSERT INTO T VALUES(?, ?);", -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
#else
    // An engine older than the persistent hint: the statement is reused all the same.
    sqlite3_prepare_v2(db, "INSERT INTO T VALUES(?, ?);", -1, &statement, nullptr);
#endif
    for (int i = 0; i < rowCount && ok; ++i) {
        sqlite3_bind_int(statement, 1, i);
        sqlite3_bind_text(statement, 2, payload.data(), static_cast<int>(payload.size()), SQLITE_STATIC);
        ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

// The pragmas the agent sets on open (its cache, and its size limit in pages of the file's
// size), before the table is made; the journal stays the engine's default, as the agent's does
// when it is not asked for a write-ahead log.
void throughEngine(benchmark::State& state, const char* pragmas, const char* name) {
    Seconds sums;
    for (auto _ : state) {
        state.PauseTiming();
        auto machine = freshMachine();
        sqlite3* db = nullptr;
        sqlite3_open_v2("C:\\data\\bench.db", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE TABLE T(ID INTEGER, NAME TEXT);", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        {
            InsertTimer timer(sums);
            if (!insertThroughEngine(db)) state.SkipWithError("insert failed");
        }
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    seconds[name].push_back(sums);
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void rawEngine(benchmark::State& state) {
    throughEngine(state, "PRAGMA cache_size=4000; PRAGMA max_page_count=65536; ATTACH DATABASE ':memory:' AS mem;",
                  "raw");
}

// The page size of the encrypted layout on a plain file.
void rawEngineSmallPages(benchmark::State& state) {
    throughEngine(state,
                  "PRAGMA page_size=1024; PRAGMA cache_size=4000; PRAGMA max_page_count=262144; "
                  "ATTACH DATABASE ':memory:' AS mem;",
                  "raw 1 KB pages");
}

double median(const std::vector<Seconds>& runs, double Seconds::*part) {
    std::vector<double> values;
    for (const Seconds& run : runs) values.push_back(run.*part);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall time holds the waits for the disk; processor time, which a loaded machine disturbs less,
// does not.
void printRatio(const char* label, const char* measured, const char* base) {
    if (!seconds.count(measured) || !seconds.count(base)) return;
    std::printf("%s: wall %.2f, processor %.2f\n", label,
                median(seconds[measured], &Seconds::wall) / median(seconds[base], &Seconds::wall),
                median(seconds[measured], &Seconds::processor) / median(seconds[base], &Seconds::processor));
}

}  // namespace

BENCHMARK(rawEngine)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(agentPlain)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(agentEncrypted)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(rawEngineSmallPages)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // One allocator policy for every run, whatever ran before it: glibc otherwise returns the
    // top of its heap to the system on each free while no large block has yet been freed, and
    // stops doing so after the first one (the agent's query), so a run that came earlier paid
    // page faults for the engine's page cache on every open that the later ones did not. The
    // values are those glibc's own adjustment reaches at most, as in a long-running process.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio("agent / raw engine time", "agent", "raw");
    printRatio("encrypted / plain time", "encrypted", "agent");
    printRatio("encrypted / raw plain 1 KB pages time", "encrypted", "raw 1 KB pages");
    printRatio("raw plain 1 KB pages / raw plain time", "raw 1 KB pages", "raw");
    return 0;
}
