// The uninstaller's removal of a large install against the host's plain deletion of the same
// data: 10,000 files in 500 folders (the downloaded updates of the install folder, which the
// removal deletes as a tree) and 1,000 registry values below the suite's key (which the
// removal deletes with the key once no package is left). The removal runs as the uninstaller
// runs it, on a simulated machine; the peers delete the same tree with a child "rm -rf" or
// std::filesystem::remove_all and the same registry hive file with one unlink. Each case gets
// a fresh machine; only the deletion is timed (wall time, since "rm -rf" is another process),
// and the ratios are printed after the runs.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>

#include "Uninstall/PackageManager.h"
#include "Uninstall/UninstallInfo.h"
#include "Uninstall/UninstallProgram.h"
#include "ui/ProductIdentity.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 500;
constexpr int kFilesPerFolder = 20;  // 10,000 files
constexpr int kKeys = 50;
constexpr int kValuesPerKey = 20;  // 1,000 values
const std::u16string kRoot = u"C:\\Program Files\\MALVO";
const std::u16string kInstallFolder = kRoot + u"\\InstallUpdate";
const std::u16string kTree = kInstallFolder + u"\\Updates";
const std::u16string kSuiteKey = u"SOFTWARE\\WOW6432Node\\MALVO";

std::map<std::string, double> seconds;

// The install: the suite's key with its "Path" and 1,000 values in 50 keys, written with the
// machine; the 10,000 files (a kilobyte each) written on the host.
std::unique_ptr<wsi::testkit::TestMachine> installedMachine() {
    wsi::testkit::MachineBuilder builder;
    builder.regString("HKLM", kSuiteKey, u"Path", kRoot).folder(kTree).folder(u"C:\\Logs");
    for (int k = 0; k < kKeys; ++k) {
        const std::u16string key = kSuiteKey + u"\\Settings\\Group" + wsi::toUtf16(std::to_string(k));
        for (int v = 0; v < kValuesPerKey; ++v)
            builder.regString("HKLM", key, u"Value" + wsi::toUtf16(std::to_string(v)), u"C:\\Program Files\\MALVO\\Server");
    }
    auto machine = builder.build();
    const fs::path tree = machine->hostPath(kTree);
    const std::string content(1024, 'u');
    for (int f = 0; f < kFolders; ++f) {
        const fs::path folder = tree / ("package" + std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) std::ofstream(folder / ("file" + std::to_string(i) + ".bin")) << content;
    }
    return machine;
}

// What the removal left of the install; null when nothing.
const char* leftOver(const wsi::testkit::TestMachine& machine) {
    if (fs::exists(machine.hostPath(kTree))) return "the removal left the tree";
    if (machine.regKeyExists("HKLM", kSuiteKey)) return "the removal left the key";
    return nullptr;
}

fs::path hiveOf(const wsi::testkit::TestMachine& machine) { return machine.root() / "registry" / "HKLM.reg"; }

// The uninstaller's removal: no package is left to remove, so it takes the downloaded updates
// as a tree and the suite's key with everything below it.
void uninstallerRemoval(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto machine = installedMachine();
        {
            InstallFileLog log;
            log.start(Q7String(u"C:\\Logs"), Q7String(u"uninstall"), 0);
            UninstallInfo info;
            info.programType = 2;
            info.installRoot = Q7String(kRoot);
            setupProgramType = updateServiceProgramType;  // the install folder is "InstallUpdate"
            ZelboQpvManager manager;
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            UninstallProgram::uninstall(nullptr, false);
            total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
            log.stop();
        }
        const char* const left = leftOver(*machine);
        machine.reset();
        if (left != nullptr) {
            state.SkipWithError(left);
            return;
        }
        state.ResumeTiming();
    }
    seconds["uninstaller"] = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

// The peers: the tree deleted by the host, the hive file unlinked.
template <typename DeleteTree>
void plainRemoval(benchmark::State& state, const char* name, DeleteTree deleteTree) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto machine = installedMachine();
        const std::string tree = machine->hostPath(kTree);
        const fs::path hive = hiveOf(*machine);
        if (!fs::exists(hive)) {
            state.SkipWithError("no hive file");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = deleteTree(tree) && ::unlink(hive.c_str()) == 0;
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        const bool gone = ok && !fs::exists(tree);
        machine.reset();
        if (!gone) {
            state.SkipWithError("the tree or the hive stayed");
            return;
        }
        state.ResumeTiming();
    }
    seconds[name] = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

bool childRmRf(const std::string& tree) {
    pid_t pid = 0;
    const char* argv[] = {"rm", "-rf", "--", tree.c_str(), nullptr};
    if (posix_spawnp(&pid, "rm", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void rmRf(benchmark::State& state) { plainRemoval(state, "rm -rf", childRmRf); }

void removeAll(benchmark::State& state) {
    plainRemoval(state, "remove_all", [](const std::string& tree) {
        std::error_code ec;
        fs::remove_all(tree, ec);
        return !ec;
    });
}

}  // namespace

BENCHMARK(uninstallerRemoval)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(rmRf)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(removeAll)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n10,000 files in 500 folders and 1,000 registry values, wall time of the deletion:\n");
    for (const auto& [name, value] : seconds) std::printf("  %-12s %9.2f ms\n", name.c_str(), value * 1000);
    for (const char* peer : {"rm -rf", "remove_all"})
        if (seconds.count("uninstaller") && seconds.count(peer) && seconds[peer] > 0)
            std::printf("uninstaller removal / %s (and the hive file unlinked): %.2f\n", peer,
                        seconds["uninstaller"] / seconds[peer]);
    return 0;
}
