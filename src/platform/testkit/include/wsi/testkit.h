// The test kit: a fresh simulated machine in a temporary folder, built in a few lines, and
// readers for what a run left in its stores.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wsi/machine.h"

namespace wsi::testkit {

// A registry value as stored: its type and bytes.
struct RegValue {
    uint32_t type = 0;
    std::string data;
    uint32_t dword() const;
    std::u16string text() const;  // REG_SZ / REG_EXPAND_SZ without the terminator
};

class TestMachine;

// While it lives, the call fails with the error on every file whose last name matches the
// pattern (shell wildcards): a write or a flush the disk refuses, for a test.
class RefusedFileCall {
public:
    enum Call { write, flush };
    RefusedFileCall(Call call, const std::string& namePattern, uint32_t error);
    ~RefusedFileCall();
    RefusedFileCall(const RefusedFileCall&) = delete;
    RefusedFileCall& operator=(const RefusedFileCall&) = delete;
};

// While it lives, watches the calls on every file whose last name matches the pattern (shell
// wildcards; a move by the name it moves to): each is counted, and when asked the first one
// waits at its start until release, so that a test can put other work between two steps of a
// program (a read pauses with the file open). In this process only.
class PausedFileCall {
public:
    enum Call { create, move, remove, lock, read };
    PausedFileCall(Call call, const std::string& namePattern, bool pause = true);
    // Releases a call still waiting.
    ~PausedFileCall();
    PausedFileCall(const PausedFileCall&) = delete;
    PausedFileCall& operator=(const PausedFileCall&) = delete;

    // Whether at least count matching calls have started, waiting up to a minute for them.
    bool reached(int count = 1) const;
    // How many matching calls have started.
    int calls() const;
    // Lets the waiting call (and every later one) go on.
    void release();

private:
    int watch_;
};

// With a call paused (its watch reached), runs the work on a thread of its own until the work has
// made a create call on a name matching askedPattern (a saver that looks up the folder for its
// turn), then releases the paused call and waits for the work to end. False when the work ended
// without that call.
bool runBesidePausedCall(PausedFileCall& paused, const std::string& askedPattern, const std::function<void()>& work);

// Removes a machine kept in a folder (MachineBuilder::keptIn) with everything in it; a folder
// that holds no machine ("machine.ini") is refused with an exception and left as it is.
void removeKeptMachine(const std::filesystem::path& folder);

// The host file of a Windows path of the machine this process uses.
std::string hostPathOf(const std::u16string& windowsPath);

// From now on this process (and the programs it starts) runs elevated or with the filtered
// token of the machine's administrator, whatever the machine's default: a forked child of a
// test that plays an ordinary program beside an elevated one.
void runElevated(bool elevated);

class MachineBuilder {
public:
    MachineBuilder();
    // machine.ini
    MachineBuilder& set(const std::string& section, const std::string& key, const std::string& value);
    MachineBuilder& windowsVersion(uint32_t major, uint32_t minor, uint32_t build, uint32_t productType = 1);
    // Without the declaration GetVersionExW reports at most 6.2 build 9200.
    MachineBuilder& compatibilityDeclared(bool declared);
    // Takes the export out of the system module ("ntdll.dll", "RtlGetVersion").
    MachineBuilder& missingExport(const std::string& module, const std::string& function);
    MachineBuilder& architecture(bool x64, int processBits = 32);
    MachineBuilder& administrator(bool administrator, bool elevated = true);
    MachineBuilder& clockScale(double scale);
    MachineBuilder& wallClockOffsetMs(int64_t offset);
    MachineBuilder& timeZone(const std::string& zone, const std::string& windowsZone);
    // Whether Windows adjusts the clock for daylight saving time (on by default).
    MachineBuilder& dynamicDaylightDisabled(bool disabled);
    MachineBuilder& ansiCodePage(uint32_t codePage);
    // Files and folders, by Windows path (parents are created).
    MachineBuilder& file(const std::u16string& path, const std::string& content = {}, bool readOnly = false);
    MachineBuilder& folder(const std::u16string& path);
    // Registry values, by hive ("HKLM", "HKCU") and the stored key path: HKLM SOFTWARE keys
    // seen by 32-bit programs are written under "SOFTWARE\WOW6432Node\..." by the caller.
    MachineBuilder& regValue(const std::string& hive, const std::u16string& key, const std::u16string& name,
                             uint32_t type, const std::string& data);
    MachineBuilder& regDword(const std::string& hive, const std::u16string& key, const std::u16string& name,
                             uint32_t value);
    MachineBuilder& regString(const std::string& hive, const std::u16string& key, const std::u16string& name,
                              const std::u16string& value);
    MachineBuilder& regKey(const std::string& hive, const std::u16string& key);

    // The Windows path this process reports as its executable (GetModuleFileNameW) while the
    // machine lives, so that files the program puts beside itself land in the machine.
    MachineBuilder& program(const std::u16string& windowsPath);

    // The machine is made in this host folder (which must not exist yet) instead of a
    // temporary one, and is kept there when its TestMachine goes, for a person to look at.
    MachineBuilder& keptIn(const std::filesystem::path& folder);

    // Writes the machine, points WSI_MACHINE at it and makes this process use it.
    std::unique_ptr<TestMachine> build();

private:
    struct RegEntry {
        std::string hive;
        std::u16string key;
        std::optional<std::u16string> name;
        uint32_t type;
        std::string data;
    };
    Ini ini_;
    std::vector<std::pair<std::u16string, std::optional<std::pair<std::string, bool>>>> files_;
    std::vector<RegEntry> registry_;
    std::u16string program_;
    std::filesystem::path keptIn_;
};

// A built machine. Its destructor removes the folder (unless the machine is kept) and returns
// the process to the machine it used before.
class TestMachine {
public:
    explicit TestMachine(std::filesystem::path root, std::string previous, bool hadPrevious, bool kept = false);
    // The stand-in's settings (WSI_*, see controlVariable) to put back when the machine goes.
    void restoreOnExit(const std::string& name);
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::string hostPath(const std::u16string& windowsPath) const;
    bool exists(const std::u16string& windowsPath) const;
    std::string readFile(const std::u16string& windowsPath) const;
    void writeFile(const std::u16string& windowsPath, const std::string& content) const;
    // A link of the machine, which the stand-in shows as a Windows link (a junction for an
    // absolute target, a symbolic link for a relative one): the host link at the Windows path
    // (its folder made first) holding the target as given. driveTarget gives the absolute
    // target for a path of drive C:; a host path outside the machine leads nowhere inside it.
    void link(const std::u16string& windowsPath, const std::string& target) const;
    static std::string driveTarget(const std::u16string& windowsPath);
    // Whether a link itself (not what it leads to) is at the path.
    bool linkExists(const std::u16string& windowsPath) const;
    // Everything written to the debugger output.
    std::string debugOutput() const;
    // A registry value or key as stored in the hive files (no redirection applied).
    std::optional<RegValue> regValue(const std::string& hive, const std::u16string& key, const std::u16string& name) const;
    bool regKeyExists(const std::string& hive, const std::u16string& key) const;
    std::vector<std::u16string> regSubKeys(const std::string& hive, const std::u16string& key) const;
    // Changes machine.ini and makes the process read it again.
    void setIni(const std::string& section, const std::string& key, const std::string& value) const;

private:
    std::filesystem::path root_;
    std::string previous_;
    bool hadPrevious_;
    bool kept_;
    std::vector<std::pair<std::string, std::optional<std::string>>> restore_;
};

// A fresh folder of the host outside every machine, with one file of the given content: the
// test's witness that nothing a program of the machine does reaches the host. Removed, with
// what it holds, when it goes (never following links).
class HostFolder {
public:
    explicit HostFolder(const std::string& watchedContent);
    ~HostFolder();
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The watched file, and whether the folder holds it, as it was, and nothing else.
    std::filesystem::path watched() const { return path_ / "watched.txt"; }
    bool asItWas() const;

private:
    std::filesystem::path path_;
    std::string content_;
};

}  // namespace wsi::testkit
