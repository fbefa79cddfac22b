// The stand-in's calls cost the same after thousands of cycles as before them: each call is
// measured on a fresh machine, then after its cycles (1,000 programs started and ended, 3,000
// temporary long names, 2,000 removals of the same keys, 2,000 named mutexes made and closed),
// and the ratio of the two is printed with its target.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchRatios.h"
#include "tlhelp32.h"
#include "windows.h"
#include "wsi/testkit.h"

namespace {

// Holds the one simulated machine that every benchmark shares. It is returned by reference so that
// main can fill it before the first run and empty it after the last; the counters reach the
// machine's host folders through it.
std::unique_ptr<wsi::testkit::TestMachine>& machine() {
    static std::unique_ptr<wsi::testkit::TestMachine> made;
    return made;
}

// Counts direct entries only, without descending. A folder that can't be opened gives 0, and an
// error on the way ends the walk with the count so far, since nothing here throws on it.
size_t entriesIn(const std::filesystem::path& folder) {
    size_t count = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++count;
    return count;
}

// The host's processes: a folder's removal or rename and a program file's deletion look through
// each of them (what it runs, its current folder), so their cost follows this count, which
// other work on the host changes between two measures.
double hostProcesses() {
    double count = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc", ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A process shows in /proc as a folder named by its number: "1234" counts, "self" and
        // "meminfo" don't. The empty name is ruled out first because the digit search finds
        // nothing wrong with it either.
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) ++count;
    }
    return count;
}

// ---- The calls measured ----

void removeFolder(benchmark::State& state) {
    // Each removal needs a folder to remove, so the creation is inside the timed loop too; it
    // weighs on the before and the after run alike.
    for (auto _ : state) {
        CreateDirectoryW(u"C:\\Work\\Gone", nullptr);
        benchmark::DoNotOptimize(RemoveDirectoryW(u"C:\\Work\\Gone"));
    }
    // Read after the loop, so the walk through /proc is not part of the measured time.
    state.counters["host processes"] = hostProcesses();
}

// A folder renamed to and fro, and a program file made and deleted: like a folder's removal,
// each looks for a running process that holds what it changes.
void renameFolder(benchmark::State& state) {
    CreateDirectoryW(u"C:\\Work\\Here", nullptr);
    // Tells which of the two names the folder bears now, so each pass makes one rename that has a
    // source and a free target.
    bool here = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(here ? MoveFileW(u"C:\\Work\\Here", u"C:\\Work\\There")
                                      : MoveFileW(u"C:\\Work\\There", u"C:\\Work\\Here"));
        here = !here;
    }
    // The folder ends under either name: after three passes it is "There" and the flag is false.
    // Removing it leaves the same start for the next call, as the library may call this function
    // several times while it settles the iteration count.
    RemoveDirectoryW(here ? u"C:\\Work\\Here" : u"C:\\Work\\There");
    state.counters["host processes"] = hostProcesses();
}

void deleteProgramFile(benchmark::State& state) {
    for (auto _ : state) {
        // The handle is closed at once because it was opened with no sharing, which would make the
        // deletion fail while it is open.
        CloseHandle(CreateFileW(u"C:\\Work\\gone.exe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        benchmark::DoNotOptimize(DeleteFileW(u"C:\\Work\\gone.exe"));
    }
    state.counters["host processes"] = hostProcesses();
}

void snapshot(benchmark::State& state) {
    for (auto _ : state) {
        HANDLE taken = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        benchmark::DoNotOptimize(taken);
        CloseHandle(taken);
    }
}

// The temporary names are deleted again by their cycle, so both runs list the same folder content,
// the one kept file.
void listLongNames(benchmark::State& state) {
    for (auto _ : state) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(u"C:\\Long\\*", &found);
        while (search != INVALID_HANDLE_VALUE && FindNextFileW(search, &found)) {
        }
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
    }
}

void setValue(benchmark::State& state) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Bench", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    DWORD value = 0;
    for (auto _ : state) {
        // A new number on every pass, so no write repeats the data already stored. The key is
        // opened once outside the loop, which leaves only the write in the timing.
        ++value;
        benchmark::DoNotOptimize(
            RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value));
    }
    RegCloseKey(key);
    state.counters["hive bytes"] =
        static_cast<double>(std::filesystem::file_size(machine()->root() / "registry" / "HKCU.reg"));
}

void namedMutex(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        // The name is new on every pass of a call, so each creation makes a mutex instead of
        // opening one. The prefix differs from that of the cycle, which keeps the two sets of
        // names apart.
        const std::u16string name = u"Bench.Measured." + wsi::toUtf16(std::to_string(n++));
        HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        CloseHandle(mutex);
    }
    state.counters["mutex files"] = static_cast<double>(entriesIn(machine()->root() / "objects" / "mutex"));
}

// ---- The cycles ----

void endedPrograms(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION info{};
            // Built anew for each start, since CreateProcessW takes a writable command line and
            // may change it.
            std::u16string line = u"C:\\Work\\quick.exe";
            if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
                state.SkipWithError("no start");
                return;
            }
            // Waiting here means each program has ended before the next starts, so the cycle
            // leaves ended programs behind and no running ones.
            WaitForSingleObject(info.hProcess, INFINITE);
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
    }
}

void temporaryLongNames(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < 3000; ++i) {
            // 100 characters of three UTF-8 bytes each make 300 bytes before the number, over the
            // 255 bytes Linux file systems commonly allow for a name, yet well within the 255
            // UTF-16 units Windows allows.
            const std::u16string name = u"C:\\Long\\" + std::u16string(100, u'\u5b57') + wsi::toUtf16(std::to_string(i));
            HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            CloseHandle(h);
            DeleteFileW(name.c_str());
        }
    }
    // The size after 3,000 names have come and gone shows whether the record keeps growing with
    // names that no longer exist.
    state.counters["record bytes"] = static_cast<double>(std::filesystem::file_size(
        std::filesystem::path(machine()->hostPath(u"C:\\Long")) / "\xFEnames"));
}

void keysMadeAndRemoved(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < 2000; ++i) {
            HKEY key = nullptr;
            // The same path every time, so the hive sees one key come and go 2,000 times. Its size
            // is reported below under the same counter as in the value benchmark, for comparison.
            RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Cycle\\Key", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
            RegCloseKey(key);
            RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Cycle\\Key");
        }
    }
    state.counters["hive bytes"] =
        static_cast<double>(std::filesystem::file_size(machine()->root() / "registry" / "HKCU.reg"));
}

void mutexNames(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < 2000; ++i) {
            const std::u16string name = u"Bench.Cycle." + wsi::toUtf16(std::to_string(i));
            CloseHandle(CreateMutexW(nullptr, FALSE, name.c_str()));
        }
    }
}

// Before, the cycles (once), after: in this order.
BENCHMARK(removeFolder)->Name("RemoveDirectoryW/before");
BENCHMARK(renameFolder)->Name("MoveFileW folder/before");
BENCHMARK(deleteProgramFile)->Name("DeleteFileW program/before");
BENCHMARK(snapshot)->Name("CreateToolhelp32Snapshot/before");
BENCHMARK(listLongNames)->Name("FindFirstFileW/before");
BENCHMARK(setValue)->Name("RegSetValueExW/before");
BENCHMARK(namedMutex)->Name("CreateMutexW/before");
// One iteration is fixed for each cycle; otherwise the library would repeat it to fill its minimum
// time, and the number of programs in the name would no longer hold.
BENCHMARK(endedPrograms)->Name("cycles/1000 ended programs")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(temporaryLongNames)->Name("cycles/3000 temporary long names")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(keysMadeAndRemoved)->Name("cycles/2000 key removals")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(mutexNames)->Name("cycles/2000 mutex names")->Iterations(1)->Unit(benchmark::kMillisecond);
// The same functions are registered again under other names; main pairs the results by these exact
// names, so a renamed entry must be changed there too.
BENCHMARK(removeFolder)->Name("RemoveDirectoryW/after");
BENCHMARK(renameFolder)->Name("MoveFileW folder/after");
BENCHMARK(deleteProgramFile)->Name("DeleteFileW program/after");
BENCHMARK(snapshot)->Name("CreateToolhelp32Snapshot/after");
BENCHMARK(listLongNames)->Name("FindFirstFileW/after");
BENCHMARK(setValue)->Name("RegSetValueExW/after");
BENCHMARK(namedMutex)->Name("CreateMutexW/after");

}  // namespace

int main(int argc, char** argv) {
    // The machine must stand before any benchmark runs. The kept file has a long name of the same
    // kind as the temporary ones, so the listing has one to report even before the cycles.
    machine() = wsi::testkit::MachineBuilder()
                    .folder(u"C:\\Work")
                    .folder(u"C:\\Long")
                    .file(u"C:\\Long\\" + std::u16string(100, u'\u6587') + u"kept", "k")
                    .regDword("HKCU", u"Software\\Bench", u"Value", 0)
                    .build();
    // A host program that does nothing and exits at once, so the cycle's time is mostly that of
    // starting and ending it.
    std::filesystem::copy_file("/bin/true", machine()->hostPath(u"C:\\Work\\quick.exe"));
    // Each row names the measured run, its base and the target ratio: 10 µs before and 15 µs after
    // give 1.5, within the 2.0.
    const int result = bench_ratios::run(argc, argv,
                                         {{"RemoveDirectoryW/after", "RemoveDirectoryW/before", 2.0},
                                          {"MoveFileW folder/after", "MoveFileW folder/before", 2.0},
                                          {"DeleteFileW program/after", "DeleteFileW program/before", 2.0},
                                          {"CreateToolhelp32Snapshot/after", "CreateToolhelp32Snapshot/before", 2.0},
                                          {"FindFirstFileW/after", "FindFirstFileW/before", 2.0},
                                          {"RegSetValueExW/after", "RegSetValueExW/before", 2.0},
                                          {"CreateMutexW/after", "CreateMutexW/before", 2.0}});
    // Takes the machine down while main still runs, not during the destruction of static objects.
    machine().reset();
    return result;
}
