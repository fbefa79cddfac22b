// A main for benchmark programs that measure the library beside a peer: after the usual
// report it prints, for each pair named, the time of the first per the time of the second,
// both taken in the same run (processor time, which a loaded machine disturbs less).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench_ratios {

struct Pair {
    std::string measured;
    std::string peer;
    // The ratio the pair must stay within, printed beside it; 0 for none.
    double target = 0;
};

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.benchmark_name()] = run.cpu_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

inline int run(int argc, char** argv, const std::vector<Pair>& pairs) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-58s %-44s %8s %8s\n", "measured", "per", "ratio", "target");
    for (const Pair& pair : pairs) {
        const auto a = reporter.seconds.find(pair.measured);
        const auto b = reporter.seconds.find(pair.peer);
        if (a == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0) continue;
        const double ratio = a->second / b->second;
        if (pair.target > 0)
            std::printf("%-58s %-44s %8.2f %7.2f%s\n", pair.measured.c_str(), pair.peer.c_str(), ratio, pair.target,
                        ratio <= pair.target ? "" : "  over");
        else
            std::printf("%-58s %-44s %8.2f\n", pair.measured.c_str(), pair.peer.c_str(), ratio);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_ratios
