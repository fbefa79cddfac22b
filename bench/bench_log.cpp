// Lines per second through the daily file log, from 1 and 8 calling threads. "items_per_second"
// is what the callers hand over (a time stamp and an append under the queue's lock);
// "written_per_second" runs until the last line is on disk, the final stop included; "lost"
// counts lines missing from the file afterwards and must be 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "Q7Foundation/FileLog.h"
#include "Q7Foundation/Q7Time.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

std::unique_ptr<wsi::testkit::TestMachine> machine;
std::unique_ptr<FileLog> fileLog;
std::chrono::steady_clock::time_point started;

size_t linesIn(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    size_t lines = 0;
    std::string line;
    while (std::getline(in, line)) ++lines;
    return lines;
}

void logLines(benchmark::State& state) {
    if (state.thread_index() == 0) {
        machine = wsi::testkit::MachineBuilder().folder(u"C:\\Logs").build();
        fileLog = std::make_unique<FileLog>();
        fileLog->start(Q7String(u"C:\\Logs"), Q7String(u"bench"), 0);
        started = std::chrono::steady_clock::now();
    }
    const Q7String text(u"UninstallProgram::removePackage Server removed 42 files, 3 folders and 7 keys");
    for (auto _ : state) fileLog->print(text);
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        const Q7Time now;
        fileLog->stop();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double total = static_cast<double>(state.iterations()) * state.threads();
        state.counters["written_per_second"] = total / seconds;
        char name[64];
        std::snprintf(name, sizeof name, "C:\\Logs\\bench_log_%04d%02d%02d.txt", now.year(), now.month(), now.day());
        const std::u16string path(name, name + std::char_traits<char>::length(name));
        state.counters["lost"] = total - static_cast<double>(linesIn(machine->hostPath(path)));
        fileLog.reset();
        machine.reset();
    }
}

}  // namespace

BENCHMARK(logLines)->Threads(1)->Iterations(200000)->UseRealTime();
BENCHMARK(logLines)->Threads(8)->Iterations(25000)->UseRealTime();
