// Unpacking a component archive of many small files (3,000 entries of 300 bytes in 30 folders)
// over the previous version, as the install unpacks it, against writing the same bytes to the
// same number of files directly (create, write, close; no flush). Both run on one simulated
// machine through its file functions. Wall time is what counts, since flushing waits for the
// disk rather than the processor; the ratio is printed after the runs. The whole-file save of
// every entry, as unpacking once did it, is measured once beside them for comparison.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Q7Foundation/Q7SafeSave.h"
#include "Uninstall/ZipExtraction.h"
#include "ZipArchiveMaker.h"
#include "wsi/path.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

constexpr int kFolders = 30;
constexpr int kFilesPerFolder = 100;  // 3,000 entries
constexpr size_t kFileBytes = 300;
const std::u16string kArchive = u"C:\\Source\\component.zip";
const std::u16string kUnpacked = u"C:\\Program Files\\MALVO\\Server";
const std::u16string kWritten = u"C:\\Program Files\\MALVO\\Written";
const std::u16string kSaved = u"C:\\Program Files\\MALVO\\Saved";

struct Content {
    std::vector<std::string> names;  // relative, with backslashes
    std::vector<std::string> data;
};

Content& content() {
    static Content made = [] {
        Content c;
        std::mt19937 random(121);
        for (int f = 0; f < kFolders; ++f)
            for (int i = 0; i < kFilesPerFolder; ++i) {
                c.names.push_back("folder" + std::to_string(f) + "\\file" + std::to_string(i) + ".dat");
                std::string data(kFileBytes, '\0');
                for (char& byte : data) byte = static_cast<char>(random() & 0xFF);
                c.data.push_back(std::move(data));
            }
        return c;
    }();
    return made;
}

// One machine for every case: the archive, and the folders each case writes into.
wsi::testkit::TestMachine& machine() {
    static std::unique_ptr<wsi::testkit::TestMachine> made = [] {
        wsi::testkit::MachineBuilder builder;
        builder.folder(u"C:\\Source").folder(kUnpacked).folder(kWritten).folder(kSaved);
        for (int f = 0; f < kFolders; ++f) {
            const std::u16string folder = u"\\folder" + wsi::toUtf16(std::to_string(f));
            builder.folder(kWritten + folder).folder(kSaved + folder);
        }
        auto m = builder.build();
        std::vector<ziptest::Entry> entries;
        for (size_t i = 0; i < content().names.size(); ++i) {
            std::string name = content().names[i];
            for (char& c : name)
                if (c == '\\') c = '/';
            entries.push_back({name, content().data[i], ziptest::Method::Deflated});
        }
        ziptest::writeZip(m->hostPath(kArchive), entries);
        return m;
    }();
    return *made;
}

std::u16string pathIn(const std::u16string& folder, const std::string& relative) {
    return folder + u"\\" + wsi::toUtf16(relative);
}

void unpack(benchmark::State& state) {
    machine();
    for (auto _ : state) {
        ZipExtractionOutcome outcome;
        if (!extractZipArchive(Q7String(kArchive), Q7String(kUnpacked), nullptr, &outcome) || !outcome.whole() ||
            outcome.unpacked != content().names.size()) {
            state.SkipWithError("the archive did not come out whole");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFolders * kFilesPerFolder * kFileBytes);
}

void plainWrites(benchmark::State& state) {
    machine();
    const Content& c = content();
    for (auto _ : state) {
        for (size_t i = 0; i < c.names.size(); ++i) {
            const HANDLE file = CreateFileW(pathIn(kWritten, c.names[i]).c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD written = 0;
            const bool ok = file != INVALID_HANDLE_VALUE &&
                            WriteFile(file, c.data[i].data(), static_cast<DWORD>(kFileBytes), &written, nullptr) &&
                            written == kFileBytes;
            if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
            if (!ok) {
                state.SkipWithError("a file cannot be written");
                return;
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFolders * kFilesPerFolder * kFileBytes);
}

// Every file as one whole-file save, each with its own turn, flushes and written-through move.
void savedOneByOne(benchmark::State& state) {
    machine();
    const Content& c = content();
    for (auto _ : state) {
        for (size_t i = 0; i < c.names.size(); ++i) {
            if (!Q7SafeSave::saveFile(Q7String(pathIn(kSaved, c.names[i])), c.data[i].data(),
                                      static_cast<uint32_t>(kFileBytes))) {
                state.SkipWithError("a file cannot be saved");
                return;
            }
        }
    }
}

BENCHMARK(unpack)->Name("unpack/3000x300B")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(plainWrites)->Name("plain_writes/3000x300B")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(savedOneByOne)->Name("safe_save_each/3000x300B")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Records each case's wall time per iteration for the ratios.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* measured;
        const char* peer;
        double target;  // 0 for none
    } pairs[] = {
        {"unpack/3000x300B/min_time:3.000/real_time", "plain_writes/3000x300B/min_time:3.000/real_time", 2.0},
        {"safe_save_each/3000x300B/iterations:1/real_time", "plain_writes/3000x300B/min_time:3.000/real_time", 0},
    };
    std::printf("\n%-50s %-50s %8s %8s\n", "measured (wall time)", "per", "ratio", "target");
    for (const auto& pair : pairs) {
        const auto a = reporter.seconds.find(pair.measured);
        const auto b = reporter.seconds.find(pair.peer);
        if (a == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0) continue;
        const double ratio = a->second / b->second;
        if (pair.target > 0)
            std::printf("%-50s %-50s %8.2f %7.2f%s\n", pair.measured, pair.peer, ratio, pair.target,
                        ratio <= pair.target ? "" : "  over");
        else
            std::printf("%-50s %-50s %8.2f\n", pair.measured, pair.peer, ratio);
    }
    benchmark::Shutdown();
    return 0;
}
