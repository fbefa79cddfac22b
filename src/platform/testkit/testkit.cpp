// The test kit's machine builder and store readers.
#include "wsi/testkit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "wsi/file_pauses.h"
#include "wsi/file_refusals.h"
#include "wsi/path.h"
#include "wsi/registry_store.h"

namespace wsi::testkit {

// Data shorter than four bytes fills the low bytes and leaves the others 0, so the single byte 05
// reads as 5. Of longer data just the first four bytes count.
uint32_t RegValue::dword() const {
    uint32_t value = 0;
    std::memcpy(&value, data.data(), std::min<size_t>(4, data.size()));
    return value;
}

// Every end mark at the back is dropped, so a text stored with none, one or several of them reads
// the same, while zeros inside the text stay. An odd last byte is ignored.
std::u16string RegValue::text() const {
    std::u16string out(data.size() / 2, u'\0');
    std::memcpy(out.data(), data.data(), out.size() * 2);
    while (!out.empty() && out.back() == 0) out.pop_back();
    return out;
}

// Starts from the default machine's settings, so a test needs to name only what differs from them.
MachineBuilder::MachineBuilder() : ini_(Ini::parse(Machine::defaultIni())) {}

// Changes the settings in memory; nothing reaches the disk before build().
MachineBuilder& MachineBuilder::set(const std::string& section, const std::string& key, const std::string& value) {
    ini_.set(section, key, value);
    return *this;
}

MachineBuilder& MachineBuilder::windowsVersion(uint32_t major, uint32_t minor, uint32_t build, uint32_t productType) {
    set("windows", "major", std::to_string(major));
    set("windows", "minor", std::to_string(minor));
    set("windows", "build", std::to_string(build));
    return set("windows", "productType", std::to_string(productType));
}

MachineBuilder& MachineBuilder::compatibilityDeclared(bool declared) {
    return set("windows", "compatibilityDeclared", declared ? "1" : "0");
}

// Adds to the list and does not replace it. Two calls give a text such as "a.dll!F,b.dll!G".
MachineBuilder& MachineBuilder::missingExport(const std::string& module, const std::string& function) {
    const std::string list = ini_.get("modules", "missingExports", "");
    return set("modules", "missingExports", (list.empty() ? "" : list + ",") + module + "!" + function);
}

MachineBuilder& MachineBuilder::architecture(bool x64, int processBits) {
    set("system", "architecture", x64 ? "x64" : "x86");
    return set("system", "processBits", std::to_string(processBits));
}

MachineBuilder& MachineBuilder::administrator(bool administrator, bool elevated) {
    set("user", "administrator", administrator ? "1" : "0");
    return set("user", "elevated", elevated ? "1" : "0");
}

// std::to_string writes six decimals, so a scale of 0.5 is stored as 0.500000 and digits beyond
// the sixth are lost.
MachineBuilder& MachineBuilder::clockScale(double scale) { return set("clock", "scale", std::to_string(scale)); }

MachineBuilder& MachineBuilder::wallClockOffsetMs(int64_t offset) { return set("clock", "wallOffsetMs", std::to_string(offset)); }

MachineBuilder& MachineBuilder::timeZone(const std::string& zone, const std::string& windowsZone) {
    set("time", "zone", zone);
    return set("time", "windowsZone", windowsZone);
}

MachineBuilder& MachineBuilder::dynamicDaylightDisabled(bool disabled) {
    return set("time", "dynamicDaylightDisabled", disabled ? "1" : "0");
}

MachineBuilder& MachineBuilder::ansiCodePage(uint32_t codePage) { return set("locale", "ansiCodePage", std::to_string(codePage)); }

// Queued for build(), which writes the entries in the order of the calls.
MachineBuilder& MachineBuilder::file(const std::u16string& path, const std::string& content, bool readOnly) {
    files_.push_back({path, std::make_pair(content, readOnly)});
    return *this;
}

MachineBuilder& MachineBuilder::folder(const std::u16string& path) {
    // An entry without content stands for a folder; an empty file has content that is an empty
    // text.
    files_.push_back({path, std::nullopt});
    return *this;
}

MachineBuilder& MachineBuilder::regValue(const std::string& hive, const std::u16string& key, const std::u16string& name,
                                         uint32_t type, const std::string& data) {
    registry_.push_back({hive, key, name, type, data});
    return *this;
}

MachineBuilder& MachineBuilder::regDword(const std::string& hive, const std::u16string& key, const std::u16string& name,
                                         uint32_t value) {
    // The bytes are stored in the host's order, and RegValue::dword() reads them back the same
    // way.
    return regValue(hive, key, name, 4, std::string(reinterpret_cast<const char*>(&value), 4));
}

MachineBuilder& MachineBuilder::regString(const std::string& hive, const std::u16string& key, const std::u16string& name,
                                          const std::u16string& value) {
    // The end mark that c_str() provides is counted in: "ab" is stored as 6 bytes.
    return regValue(hive, key, name, 1, std::string(reinterpret_cast<const char*>(value.c_str()), (value.size() + 1) * 2));
}

MachineBuilder& MachineBuilder::regKey(const std::string& hive, const std::u16string& key) {
    // An entry without a value name makes build() create the key and leave its values alone.
    registry_.push_back({hive, key, std::nullopt, 0, {}});
    return *this;
}

// build() makes this path the process's own program path and creates its folder, but not the file;
// a test that needs the file adds it with file().
MachineBuilder& MachineBuilder::program(const std::u16string& windowsPath) {
    program_ = windowsPath;
    return *this;
}

// A machine built in a chosen folder is not removed with its TestMachine. The folder must not
// exist when build() runs, so a test that runs again calls removeKeptMachine first.
MachineBuilder& MachineBuilder::keptIn(const std::filesystem::path& folder) {
    keptIn_ = folder;
    return *this;
}

// The order matters. The folder and machine.ini come first, then this process is switched to the
// new machine, and only then are files and registry values written, because hostPath and the hive
// writer go by the machine in use.
std::unique_ptr<TestMachine> MachineBuilder::build() {
    // A TMPDIR that is set but empty counts as not set and gives /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/wsi-test-XXXXXX";
    if (!keptIn_.empty()) {
        // Never over an earlier machine or anything else: its owner removes it first.
        std::error_code exists;
        // An error while looking counts like a folder that is there: when it is not known that the
        // place is free, nothing is made.
        if (std::filesystem::exists(keptIn_, exists) || exists)
            throw std::runtime_error("the folder " + keptIn_.string() + " is there already");
        std::filesystem::create_directories(keptIn_.parent_path());
        // Only the parents may exist already. mkdir fails on a folder that appeared since the
        // check above, where create_directories would accept it.
        if (::mkdir(keptIn_.c_str(), 0755) != 0) throw std::runtime_error("cannot make the machine folder " + keptIn_.string());
        pattern = keptIn_.string();
    } else if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a machine folder");
    }
    // Links resolved, as the machine resolves its root.
    std::error_code ec;
    // Whichever way the folder was made, pattern now holds its path; mkdtemp replaces the X's in
    // place. If the links cannot be resolved, the path is used as it stands.
    std::filesystem::path root = std::filesystem::weakly_canonical(pattern, ec);
    if (ec) root = pattern;
    std::filesystem::create_directories(root / "fs" / "C" / "Windows" / "System32");
    // Must be on disk before reloadMachine() below, which takes up the new machine's settings.
    writeFileAtomically(root / "machine.ini", ini_.text());
    // Read before the variable is overwritten, so that the destructor can go back to it. Machines
    // can be nested in this way if they are destroyed in the reverse order of their making.
    const auto previous = controlVariable("WSI_MACHINE");
    // Made before the process is switched over: if a later step throws, the handle's destructor
    // puts the settings back and removes a folder that is not a kept one.
    auto machineHandle = std::make_unique<TestMachine>(root, previous.value_or(""), previous.has_value(), !keptIn_.empty());
    // The process's own setting, and the host environment's for host programs it starts itself
    // (a death test's child, a helper), which read it when they start.
    setControlVariable("WSI_MACHINE", root.string());
    ::setenv("WSI_MACHINE", root.c_str(), 1);
    // From here on hostPath() leads into the new machine, which the loops below rely on.
    reloadMachine();
    for (const auto& [path, content] : files_) {
        const std::string host = hostPath(path);
        if (!content) {
            std::filesystem::create_directories(host);
            continue;
        }
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        std::ofstream(host, std::ios::binary) << content->first;
        // The mode is changed last, after the temporary stream of the line above has written and
        // closed the file.
        if (content->second) ::chmod(host.c_str(), 0444);
    }
    if (!program_.empty()) {
        // Records the present value, so it must come before the new one is set.
        machineHandle->restoreOnExit("WSI_EXE_PATH");
        setControlVariable("WSI_EXE_PATH", toUtf8(program_));
        std::filesystem::create_directories(std::filesystem::path(hostPath(program_)).parent_path());
    }
    for (const auto& entry : registry_) {
        reg::writeHive(entry.hive, [&](reg::Hive& hive, bool& changed) -> long {
            bool created = false;
            reg::Key* key = hive.create(entry.key, created, 0);
            if (entry.name) {
                // A value of that name is overwritten in place, so when the same value is given
                // twice, the later call wins.
                if (reg::Value* v = key->value(*entry.name)) {
                    v->type = entry.type;
                    v->data = entry.data;
                } else {
                    key->values.push_back({*entry.name, entry.type, entry.data});
                }
            }
            // Reported for a bare key as well, and also when the key was there before.
            changed = true;
            return 0;
        });
    }
    return machineHandle;
}

namespace {

// Read-only entries are made writable for the removal; links are never followed, so what a
// link in the machine points to on the host keeps its modes.
void removeMachineFolder(const std::filesystem::path& root) {
    // Errors are collected and not thrown, because this also runs from a destructor; what cannot
    // be removed stays.
    std::error_code ec;
    // The root comes first, since it cannot be listed or emptied without the owner's rights.
    std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ec);
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        if (it->is_symlink(kind) || kind) continue;
        // A folder gets its rights back when the walk reaches it, before the next step goes into
        // it, so folders that were locked are walked too.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ec);
    }
    std::filesystem::remove_all(root, ec);
}

}  // namespace

// A folder that is not there is no error, so this can be called before the first build. Anything
// without a machine.ini is refused with an exception, which keeps a mistyped path from being
// deleted.
void removeKeptMachine(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) return;
    if (!std::filesystem::is_regular_file(folder / "machine.ini", ec))
        throw std::runtime_error(folder.string() + " holds no simulated machine; it is left as it is");
    removeMachineFolder(folder);
}

TestMachine::TestMachine(std::filesystem::path root, std::string previous, bool hadPrevious, bool kept)
    : root_(std::move(root)), previous_(std::move(previous)), hadPrevious_(hadPrevious), kept_(kept) {}

// Stores the value the variable has now, or that it has none; call it before changing the
// variable.
void TestMachine::restoreOnExit(const std::string& name) { restore_.emplace_back(name, controlVariable(name)); }

// Undoes what build() did to the process. The reload comes last, once the variables name the
// previous machine again, so that the process takes up that one and not the machine just removed.
TestMachine::~TestMachine() {
    for (const auto& [name, value] : restore_) setControlVariable(name, value);
    // Leave the machine's folders before removing them.
    if (::chdir("/") != 0) {
    }
    if (!kept_) removeMachineFolder(root_);
    // An empty earlier value and no earlier value are different things: the first is set again as
    // empty, the second leads to the variable being removed.
    setControlVariable("WSI_MACHINE", hadPrevious_ ? std::optional<std::string>(previous_) : std::nullopt);
    if (hadPrevious_) ::setenv("WSI_MACHINE", previous_.c_str(), 1); else ::unsetenv("WSI_MACHINE");
    reloadMachine();
}

std::string hostPathOf(const std::u16string& windowsPath) { return wsi::hostPath(windowsPath); }

// Set through a control variable, while MachineBuilder::administrator writes its setting into
// machine.ini.
void runElevated(bool elevated) { setControlVariable("WSI_ELEVATED", elevated ? "1" : "0"); }

std::string TestMachine::hostPath(const std::u16string& windowsPath) const { return wsi::hostPath(windowsPath); }

// Looks at the entry itself, so a link counts as existing even when its target does not.
bool TestMachine::exists(const std::u16string& windowsPath) const {
    struct stat st {};
    return ::lstat(hostPath(windowsPath).c_str(), &st) == 0;
}

// Does not report whether the reading worked; where that matters, ask exists() first.
std::string TestMachine::readFile(const std::u16string& windowsPath) const { return readWholeFile(hostPath(windowsPath)); }

// Makes missing parent folders and replaces the content of a file that is there.
void TestMachine::writeFile(const std::u16string& windowsPath, const std::string& content) const {
    const std::string host = hostPath(windowsPath);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary) << content;
}

namespace {

// The host folder of a Windows path's folder and its last name.
std::pair<std::filesystem::path, std::string> hostFolderAndName(const std::u16string& windowsPath) {
    // Only the folder part goes through hostPath; the last name is kept as it is. C:\A\b gives the
    // host folder of C:\A and the name b. The path must contain a backslash.
    const size_t cut = windowsPath.find_last_of(u'\\');
    return {std::filesystem::path(wsi::hostPath(windowsPath.substr(0, cut))), toUtf8(windowsPath.substr(cut + 1))};
}

}  // namespace

RefusedFileCall::RefusedFileCall(Call call, const std::string& namePattern, uint32_t error) {
    wsi::refuseFileCall(call == write ? wsi::FileCall::write : wsi::FileCall::flush, namePattern, error);
}

RefusedFileCall::~RefusedFileCall() {
    // The call names no single refusal: with two of these objects alive, the end of one also lifts
    // the other's.
    wsi::clearRefusedFileCalls();
}

PausedFileCall::PausedFileCall(Call call, const std::string& namePattern, bool pause) {
    // Indexed by the value of Call, so the order here must follow that enumeration's; a new kind
    // of call needs its entry at the matching place.
    const wsi::PausedCall calls[] = {wsi::PausedCall::create, wsi::PausedCall::move, wsi::PausedCall::remove,
                                     wsi::PausedCall::lock, wsi::PausedCall::read};
    watch_ = wsi::watchFileCall(calls[call], namePattern, pause);
}

PausedFileCall::~PausedFileCall() {
    wsi::unwatchFileCall(watch_);
}

// Waits for the calls, but not without end: the result is false when fewer than count were seen by
// then.
bool PausedFileCall::reached(int count) const {
    return wsi::watchedFileCalls(watch_, count, 60000) >= count;
}

int PausedFileCall::calls() const {
    // Asks with a count and a limit of 0, to get the present number and not to wait for more.
    return wsi::watchedFileCalls(watch_, 0, 0);
}

void PausedFileCall::release() {
    wsi::releaseFileCall(watch_);
}

// Shows that the work goes on to a certain file call while another call is held. The paused call
// must have been set up by the caller.
bool runBesidePausedCall(PausedFileCall& paused, const std::string& askedPattern, const std::function<void()>& work) {
    // Watches without pausing, and is in place before the worker starts, so that the worker's call
    // cannot be missed.
    PausedFileCall asks(PausedFileCall::create, askedPattern, false);
    std::thread worker(work);
    const bool asked = asks.reached();
    // Released after the answer is known and also when it is false; otherwise work that depends on
    // the paused call could keep join() waiting.
    paused.release();
    worker.join();
    return asked;
}

// The target is written into the link as given, as a host path, and need not exist. An entry that
// already has the link's name makes the call throw.
void TestMachine::link(const std::u16string& windowsPath, const std::string& target) const {
    const auto [folder, name] = hostFolderAndName(windowsPath);
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(target, folder / name);
}

std::string TestMachine::driveTarget(const std::u16string& windowsPath) {
    // Cuts off the drive letter and colon, so C:\Data\x becomes /Data/x.
    std::string target = toUtf8(windowsPath.substr(2));
    std::replace(target.begin(), target.end(), '\\', '/');
    return target;
}

// False for a plain file or folder of that name, and true for a link whose target is missing.
bool TestMachine::linkExists(const std::u16string& windowsPath) const {
    const auto [folder, name] = hostFolderAndName(windowsPath);
    struct stat st {};
    return ::lstat((folder / name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string TestMachine::debugOutput() const { return readWholeFile(root_ / "debug" / "debugger.log"); }

// A missing hive, key or value all give no result. The value is copied out, because the hive read
// here ends with the call.
std::optional<RegValue> TestMachine::regValue(const std::string& hive, const std::u16string& key,
                                              const std::u16string& name) const {
    auto h = reg::readHive(hive);
    if (!h) return std::nullopt;
    const reg::Key* k = h->find(key);
    if (k == nullptr) return std::nullopt;
    const reg::Value* v = k->value(name);
    if (v == nullptr) return std::nullopt;
    return RegValue{v->type, v->data};
}

bool TestMachine::regKeyExists(const std::string& hive, const std::u16string& key) const {
    auto h = reg::readHive(hive);
    return h && h->find(key) != nullptr;
}

// Gives the names as they are stored, in the order of their folded forms. A missing key gives an
// empty list like a key without subkeys; regKeyExists tells the two apart.
std::vector<std::u16string> TestMachine::regSubKeys(const std::string& hive, const std::u16string& key) const {
    std::vector<std::u16string> out;
    auto h = reg::readHive(hive);
    if (!h) return out;
    if (const reg::Key* k = h->find(key))
        for (const auto& [folded, child] : k->children) out.push_back(child->name);
    return out;
}

// Changes a machine that is already built. The file is read afresh so that its other settings
// stay, and the reload makes this process take up the change.
void TestMachine::setIni(const std::string& section, const std::string& key, const std::string& value) const {
    Ini ini = Ini::load(root_ / "machine.ini");
    ini.set(section, key, value);
    writeFileAtomically(root_ / "machine.ini", ini.text());
    reloadMachine();
}

// Makes a folder on the host, outside any test machine, with one watched file in it. A test can
// aim a link or a removal at it and then ask asItWas() whether anything was touched.
HostFolder::HostFolder(const std::string& watchedContent) : content_(watchedContent) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/wsi-host-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a host folder");
    path_ = pattern;
    std::ofstream(watched(), std::ios::binary) << content_;
}

HostFolder::~HostFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool HostFolder::asItWas() const {
    bool ok = false;
    // The flag is needed besides the content: a file that cannot be read must not pass as
    // unchanged when the watched content is empty.
    if (readWholeFile(watched(), &ok) != content_ || !ok) return false;
    size_t entries = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(path_, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++entries;
    // The watched file must be the only entry, so a file added beside it is noticed too. A folder
    // that cannot be listed to its end counts as changed.
    return !ec && entries == 1;
}

}  // namespace wsi::testkit
