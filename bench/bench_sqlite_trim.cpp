// A write that cannot fit on a full database, through the SQLite agent, on tables of growing
// size: the agent gives up ever more of the oldest rows, each attempt inside the write's own
// transaction, until none is left, and then fails with every row kept. The time per write
// should grow with the table (the fitted complexity printed at the end), not with its square.
#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Quarnel/QueryMaker.h"
#include "Quarnel/SQLiteAgent.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

void writeThatCannotFit(benchmark::State& state) {
    const int64_t rows = state.range(0);
    auto machine = wsi::testkit::MachineBuilder().folder(u"C:\\data").build();
    DBConnectionSettings settings;
    settings.dbType = 0;
    settings.database = Q7String(u"C:\\data\\trim.db");
    settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    settings.checkOnOpen = false;
    settings.deleteOldestRowsWhenFull = true;
    settings.rowsToDeleteWhenFull = 10;
    settings.oldestRowOrderColumn = Q7String(u"ID");
    QueryMaker maker(0);
    SQLiteAgent agent;
    if (!agent.startup(0, settings, &maker, nullptr)) {
        state.SkipWithError("startup");
        return;
    }
    const std::string fill = "PRAGMA synchronous=OFF; CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB); "
                             "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " +
                             std::to_string(rows) + ") INSERT INTO T SELECT I, randomblob(200) FROM N;";
    if (!agent.executeDirectQuery(Query(Q7String(fill.c_str())))) {
        state.SkipWithError("fill");
        return;
    }
    // The limit is where the file ends now.
    agent.maxPageCount = static_cast<uint64_t>(agent.getPageCount()) * agent.getPageSize() / 1024;
    agent.setMaxPageCount(agent.maxPageCount);
    // One blob larger than the whole file.
    const std::string blob(static_cast<size_t>(agent.getPageCount() * agent.getPageSize() + (1 << 20)), 'b');
    Query write(Q7String(u"INSERT INTO T(ID, DATA) VALUES(1000000000, ?);"));
    write.values.emplace_back(blob.data(), static_cast<uint32_t>(blob.size()), QueryValue::Blob);
    // The agent's diagnostic lines are not what is measured: they go nowhere while it runs.
    std::fflush(stdout);
    const int output = dup(1);
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, 1);
    for (auto _ : state) {
        agent.trimCountdown = 1;
        const bool stored = agent.executeDirectBlobQuery(write);
        benchmark::DoNotOptimize(stored);
        if (stored) state.SkipWithError("stored");
    }
    std::fflush(stdout);
    dup2(output, 1);
    close(output);
    close(nowhere);
    state.SetComplexityN(rows);
    agent.shutdown();
}

}  // namespace

BENCHMARK(writeThatCannotFit)
    ->Arg(3000)
    ->Arg(6000)
    ->Arg(12000)
    ->Arg(24000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();
