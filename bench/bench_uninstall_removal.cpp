// The uninstaller's removal of a large install against the host's plain deletion of the same
// data: 10,000 files in 500 folders (the downloaded updates of the install folder, which the
// removal deletes as a tree) and 1,000 registry values below the suite's key (which the
// removal deletes with the key once no package is left). The removal runs as the uninstaller
// runs it, on a simulated machine; the peers delete the same tree with a child "rm -rf" or
// std::filesystem::remove_all and the same registry hive file with one unlink, and a floor case
// deletes the tree path by path, each path resolved inside the drive. Each case gets
// a fresh machine; only the deletion is timed (wall time, since "rm -rf" is another process),
// and the ratios are printed after the runs.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <vector>

#include "Uninstall/PackageManager.h"
#include "Uninstall/UninstallInfo.h"
#include "Uninstall/UninstallProgram.h"
#include "ui/ProductIdentity.h"
#include "wsi/path.h"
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

// The peers: the tree deleted by the host, the hive file unlinked. prepare(machine, tree) runs
// untimed and gives the timed deletion of the tree.
template <typename Prepare>
void plainRemoval(benchmark::State& state, const char* name, Prepare prepare) {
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
        auto deleteTree = prepare(*machine, tree);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = deleteTree() && ::unlink(hive.c_str()) == 0;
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

void rmRf(benchmark::State& state) {
    plainRemoval(state, "rm -rf", [](const wsi::testkit::TestMachine&, const std::string& tree) {
        return [tree] { return childRmRf(tree); };
    });
}

void removeAll(benchmark::State& state) {
    plainRemoval(state, "remove_all", [](const wsi::testkit::TestMachine&, const std::string& tree) {
        return [tree] {
            std::error_code ec;
            fs::remove_all(tree, ec);
            return !ec;
        };
    });
}

// The least a deletion must do when every path is resolved inside the machine's drive, one
// call at a time: whatever the uninstaller spends beyond this is its own, and what this spends
// beyond "rm -rf" is the price of the confinement. Each folder is listed (opened below the
// drive folder, read, and each entry stat'ed, as a Windows listing gives every entry's
// attributes); each file's folder is opened below the drive folder for the unlink of its name,
// and each folder is removed the same way after its contents. The drive folder is opened once,
// as the stand-in keeps it; no sharing check, lock, UTF-16 or machine call.
bool confinedRemove(int drive, const std::string& folder) {
    DIR* const listing = [&]() -> DIR* {
        wsi::Fd fd(wsi::openBelow(drive, folder, O_RDONLY | O_DIRECTORY));
        DIR* const dir = fd ? ::fdopendir(fd.get()) : nullptr;
        if (dir != nullptr) fd.release();
        return dir;
    }();
    if (listing == nullptr) return false;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ::closedir(listing);
            return false;
        }
        (S_ISDIR(st.st_mode) ? folders : files).push_back(name);
    }
    ::closedir(listing);
    const auto unlinkBelow = [drive](const std::string& parent, const std::string& name, int flags) {
        const wsi::Fd holder(wsi::openBelow(drive, parent, O_PATH | O_DIRECTORY));
        return holder && ::unlinkat(holder.get(), name.c_str(), flags) == 0;
    };
    for (const auto& name : files)
        if (!unlinkBelow(folder, name, 0)) return false;
    for (const auto& name : folders)
        if (!confinedRemove(drive, folder + "/" + name)) return false;
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos) return unlinkBelow(".", folder, AT_REMOVEDIR);
    return unlinkBelow(folder.substr(0, slash), folder.substr(slash + 1), AT_REMOVEDIR);
}

void confinedFloor(benchmark::State& state) {
    plainRemoval(state, "confined floor", [](const wsi::testkit::TestMachine& machine, const std::string& tree) {
        const std::string driveHost = machine.hostPath(u"C:\\");
        auto drive = std::make_shared<wsi::Fd>(::open(driveHost.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        const std::string below = fs::path(tree).lexically_relative(driveHost).string();
        return [drive, below] { return *drive && !below.empty() && confinedRemove(drive->get(), below); };
    });
}

}  // namespace

BENCHMARK(uninstallerRemoval)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(rmRf)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(removeAll)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(confinedFloor)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n10,000 files in 500 folders and 1,000 registry values, wall time of the deletion:\n");
    for (const auto& [name, value] : seconds) std::printf("  %-14s %9.2f ms\n", name.c_str(), value * 1000);
    const auto ratio = [](const char* label, const char* measured, const char* peer) {
        if (seconds.count(measured) && seconds.count(peer) && seconds[peer] > 0)
            std::printf("%s / %s (and the hive file unlinked): %.2f\n", label, peer, seconds[measured] / seconds[peer]);
    };
    for (const char* peer : {"rm -rf", "remove_all", "confined floor"}) ratio("uninstaller removal", "uninstaller", peer);
    ratio("confined floor", "confined floor", "rm -rf");
    return 0;
}
