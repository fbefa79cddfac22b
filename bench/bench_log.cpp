// Lines through the daily file log, measured against a peer in the same run.
//
// logVersusSpdlog: 1,000 and 100,000 lines from one thread, from the first line handed over until the
// last is on disk (the log's stop included), against spdlog's synchronous file logger writing
// the same lines with the same "[time]text" form and a final flush; "ratio" is the log's time
// over spdlog's, "cpu_ratio" the same for the processor time of all the process's threads. stopAfterLastLines: how long stop() takes with a few lines still queued, the
// clock at its real speed. logLines: lines per second from 1 and 8 calling threads;
// "items_per_second" is what the callers hand over, "written_per_second" runs until the last
// line is on disk; "lost" counts lines missing from the file afterwards and must be 0.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Q7Foundation/FileLog.h"
#include "Q7Foundation/Q7Time.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<wsi::testkit::TestMachine> machine;
std::unique_ptr<FileLog> fileLog;
Clock::time_point started;

constexpr char kText[] = "UninstallProgram::removePackage Server removed 42 files, 3 folders and 7 keys";

size_t linesIn(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    size_t lines = 0;
    std::string line;
    while (std::getline(in, line)) ++lines;
    return lines;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// User and system time of all the process's threads so far.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void logVersusSpdlog(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    auto bench = wsi::testkit::MachineBuilder().folder(u"C:\\Logs").clockScale(1.0).build();
    const Q7String text(u"UninstallProgram::removePackage Server removed 42 files, 3 folders and 7 keys");
    const std::string peerFile = bench->hostPath(u"C:\\Logs\\peer.txt");
    double logSeconds = 0;
    double peerSeconds = 0;
    double logProcessor = 0;
    double peerProcessor = 0;
    for (auto _ : state) {
        {
            FileLog log;
            const double processor = processorSeconds();
            const Clock::time_point start = Clock::now();
            log.start(Q7String(u"C:\\Logs"), Q7String(u"bench"), 0);
            for (int n = 0; n < lines; ++n) log.print(text);
            log.stop();
            logSeconds += secondsSince(start);
            logProcessor += processorSeconds() - processor;
        }
        {
            std::filesystem::remove(peerFile);
            const double processor = processorSeconds();
            const Clock::time_point start = Clock::now();
            auto sink = std::make_shared<spdlog::sinks::basic_file_sink_st>(peerFile);
            spdlog::logger peer("peer", sink);
            peer.set_pattern("[%Y-%m-%d %H:%M:%S.%e]%v", spdlog::pattern_time_type::local);
            for (int n = 0; n < lines; ++n) peer.info(kText);
            peer.flush();
            peerSeconds += secondsSince(start);
            peerProcessor += processorSeconds() - processor;
        }
    }
    state.counters["log_ms"] = logSeconds * 1000 / state.iterations();
    state.counters["spdlog_ms"] = peerSeconds * 1000 / state.iterations();
    state.counters["ratio"] = logSeconds / peerSeconds;
    state.counters["cpu_ratio"] = logProcessor / peerProcessor;
    std::printf("daily log / spdlog for %d lines: %.2f\n", lines, logSeconds / peerSeconds);
}

void stopAfterLastLines(benchmark::State& state) {
    auto bench = wsi::testkit::MachineBuilder().folder(u"C:\\Logs").clockScale(1.0).build();
    double stopSeconds = 0;
    for (auto _ : state) {
        FileLog log;
        log.start(Q7String(u"C:\\Logs"), Q7String(u"stop"), 0);
        for (int n = 0; n < 5; ++n) log.printf(u"line %d", n);
        const Clock::time_point start = Clock::now();
        log.stop();
        stopSeconds += secondsSince(start);
    }
    state.counters["stop_ms"] = stopSeconds * 1000 / state.iterations();
}

void logLines(benchmark::State& state) {
    if (state.thread_index() == 0) {
        machine = wsi::testkit::MachineBuilder().folder(u"C:\\Logs").build();
        fileLog = std::make_unique<FileLog>();
        fileLog->start(Q7String(u"C:\\Logs"), Q7String(u"bench"), 0);
        started = Clock::now();
    }
    const Q7String text(u"UninstallProgram::removePackage Server removed 42 files, 3 folders and 7 keys");
    for (auto _ : state) fileLog->print(text);
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        const Q7Time now;
        fileLog->stop();
        const double total = static_cast<double>(state.iterations()) * state.threads();
        state.counters["written_per_second"] = total / secondsSince(started);
        char name[64];
        std::snprintf(name, sizeof name, "C:\\Logs\\bench_log_%04d%02d%02d.txt", now.year(), now.month(), now.day());
        const std::u16string path(name, name + std::char_traits<char>::length(name));
        state.counters["lost"] = total - static_cast<double>(linesIn(machine->hostPath(path)));
        fileLog.reset();
        machine.reset();
    }
}

}  // namespace

BENCHMARK(logVersusSpdlog)->Arg(1000)->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(logVersusSpdlog)->Arg(100000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(stopAfterLastLines)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(logLines)->Threads(1)->Iterations(200000)->UseRealTime();
BENCHMARK(logLines)->Threads(8)->Iterations(25000)->UseRealTime();
