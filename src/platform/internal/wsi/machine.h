// The simulated machine: one folder named by WSI_MACHINE that every process of the stand-in
// shares, and its settings file machine.ini.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wsi {

// A parsed INI text: "[section]" lines, "key=value" lines, ";" or "#" comments. Section and
// key names compare without regard to case; values are kept as written (UTF-8).
class Ini {
public:
    static Ini parse(const std::string& text);
    static Ini load(const std::filesystem::path& file);  // empty when the file is missing
    std::string text() const;

    bool has(const std::string& section, const std::string& key) const;
    std::string get(const std::string& section, const std::string& key,
                    const std::string& fallback = {}) const;
    int64_t getInt(const std::string& section, const std::string& key, int64_t fallback) const;
    double getDouble(const std::string& section, const std::string& key, double fallback) const;
    bool getBool(const std::string& section, const std::string& key, bool fallback) const;
    void set(const std::string& section, const std::string& key, const std::string& value);
    std::vector<std::string> keys(const std::string& section) const;
    std::vector<std::string> sections() const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Section* find(const std::string& section) const;
    std::vector<Section> sections_;
};

// The machine's settings with the defaults of a fresh machine: Windows 10 x64, a 32-bit
// process, an elevated administrator in session 1.
class Machine {
public:
    const std::filesystem::path& root() const { return root_; }
    const Ini& ini() const { return ini_; }
    std::string get(const std::string& section, const std::string& key) const;
    int64_t getInt(const std::string& section, const std::string& key) const;
    double getDouble(const std::string& section, const std::string& key) const;
    bool getBool(const std::string& section, const std::string& key) const;

    // Folders of the machine's stores, created on first use.
    std::filesystem::path store(const std::string& name) const;

    bool is64BitWindows() const;
    bool isWow64Process() const;  // a 32-bit process on 64-bit Windows

    // The folders of programs as this machine's processes see them: a 32-bit process on
    // 64-bit Windows has the "(x86)" folders as its own and the native ones under "W6432",
    // a 64-bit process the native ones under both, and 32-bit Windows has neither "(x86)"
    // nor "W6432" folders (empty).
    enum class ProgramFolder { ProgramFiles, ProgramFilesX86, ProgramW6432, CommonFiles, CommonFilesX86, CommonW6432 };
    std::u16string programFolder(ProgramFolder which) const;
    bool isAdministrator() const;
    // Whether this process's token holds the administrators' group: the machine's user is an
    // administrator, and this process runs elevated (WSI_ELEVATED when set, else the machine's
    // "elevated").
    bool isElevated() const;

    // The text of machine.ini that a fresh machine starts with.
    static std::string defaultIni();

private:
    friend const Machine& machine();
    friend void reloadMachine();
    std::filesystem::path root_;
    Ini ini_;
};

// The stand-in's own settings: the host environment's WSI_* variables (machine, tools, user,
// session, process nonce, executable path, command line, image, presenter script and picture
// folder), read once when the process starts. They are no part of the Windows environment:
// GetEnvironmentVariableW, SetEnvironmentVariableW and environment blocks never see or
// change them, and a child gets only the values its parent stand-in gives it.
std::optional<std::string> controlVariable(const std::string& name);
// Changes one for this process (the test kit, and this process's own start-up).
void setControlVariable(const std::string& name, const std::optional<std::string>& value);
// Whether a Windows environment name is one of them (WSI_*).
bool isControlName(std::string_view name);
// Whether a host environment entry ("NAME=value") steers the host's loader or C library
// (LD_*, GCONV_PATH, GLIBC_TUNABLES, ...): a Windows environment block never passes one on.
bool isLoaderEntry(std::string_view entry);
// The loader entries this process started with (from the host, not from the program).
std::vector<std::string> startLoaderEntries();

// The machine of this process: WSI_MACHINE. Without it, a private folder of its own
// (mkdtemp, mode 0700) is made for the process and removed when it ends; a prepared folder
// is never adopted. Created with its defaults when missing.
const Machine& machine();

// Reads WSI_MACHINE and machine.ini again and drops every cached state of the previous
// machine (the test kit calls it after making a fresh machine).
void reloadMachine();

// Registers a function that drops one module's state on reloadMachine.
void onMachineReload(std::function<void()> reset);

// How many times the machine was reloaded: a descriptor kept from before a reload is of the
// previous machine's files.
unsigned machineReloads();

// The calling thread's T for the current machine, such as descriptors kept open between calls:
// made anew (T{}) after a reload of the machine, and in a child the thread forks, which must not
// use or close what its parent keeps through the same numbers.
template <typename T>
T& threadMachineState() {
    struct Kept {
        T state{};
        unsigned reloads = machineReloads();
    };
    thread_local Kept kept;
    static const bool hooked = [] {
        ::pthread_atfork(nullptr, nullptr, [] { kept.state = T{}; });
        return true;
    }();
    (void)hooked;
    if (const unsigned reloads = machineReloads(); kept.reloads != reloads) {
        kept.state = T{};
        kept.reloads = reloads;
    }
    return kept.state;
}

// Writes a file atomically: a temporary file beside it, flushed, then renamed over it.
bool writeFileAtomically(const std::filesystem::path& file, const std::string& content);
std::string readWholeFile(const std::filesystem::path& file, bool* ok = nullptr);

// An exclusive or shared advisory lock on a lock file, held for the object's lifetime.
class FileLock {
public:
    FileLock(const std::filesystem::path& lockFile, bool exclusive);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // False when the lock file could not be opened (no descriptors left, an unwritable store).
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// UTF-8 <-> UTF-16 of the stand-in's own texts (paths, store files).
std::string toUtf8(std::u16string_view text);
std::u16string toUtf16(std::string_view text);

}  // namespace wsi
