// 100,000 rows inserted in one transaction by one prepared statement: through the SQLite agent
// (one query whose values carry row separators) and through raw engine calls with the same
// pragmas and the same statement; and the agent on an encrypted file against a plain one. Each
// pair runs in the same process; the ratios are printed after the runs.
#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "Quarnel/QueryMaker.h"
#include "Quarnel/SQLiteAgent.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

constexpr int rowCount = 100000;
std::map<std::string, double> seconds;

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
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto machine = freshMachine();
        DBConnectionSettings settings = settingsFor(encrypted);
        QueryMaker maker(0);
        SQLiteAgent agent;
        agent.startup(0, settings, &maker, nullptr);
        agent.executeDirectQuery(Query(Q7String(u"CREATE TABLE T(ID INTEGER, NAME TEXT);")));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!agent.executeDirectBlobQuery(query)) state.SkipWithError("insert failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        agent.shutdown();
        state.ResumeTiming();
    }
    seconds[name] = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void agentPlain(benchmark::State& state) {
    throughAgent(state, false, "agent");
}

void agentEncrypted(benchmark::State& state) {
    throughAgent(state, true, "encrypted");
}

void rawEngine(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto machine = freshMachine();
        sqlite3* db = nullptr;
        sqlite3_open_v2("C:\\data\\bench.db", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // The pragmas the agent sets on open.
        sqlite3_exec(db, "PRAGMA cache_size=4000; PRAGMA max_page_count=65536; ATTACH DATABASE ':memory:' AS mem;",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE TABLE T(ID INTEGER, NAME TEXT);", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // The engine's fastest form: one transaction, one statement prepared once and reused,
        // values bound where they lie (no copy).
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
#if SQLITE_VERSION_NUMBER >= 3020000
        sqlite3_prepare_v3(db, "INSERT INTO T VALUES(?, ?);", -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
#else
        // An engine older than the persistent hint: the statement is reused all the same.
        sqlite3_prepare_v2(db, "INSERT INTO T VALUES(?, ?);", -1, &statement, nullptr);
#endif
        for (int i = 0; i < rowCount; ++i) {
            sqlite3_bind_int(statement, 1, i);
            sqlite3_bind_text(statement, 2, payload.data(), static_cast<int>(payload.size()), SQLITE_STATIC);
            if (sqlite3_step(statement) != SQLITE_DONE) state.SkipWithError("insert failed");
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    seconds["raw"] = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * rowCount);
}

}  // namespace

BENCHMARK(rawEngine)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(agentPlain)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(agentEncrypted)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (seconds.count("raw") && seconds.count("agent"))
        std::printf("agent / raw engine time: %.2f\n", seconds["agent"] / seconds["raw"]);
    if (seconds.count("agent") && seconds.count("encrypted"))
        std::printf("encrypted / plain time: %.2f\n", seconds["encrypted"] / seconds["agent"]);
    return 0;
}
