// The machine's process table and the host processes behind it.
#include "wsi/process_table.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
// glibc 2.36 declares the pidfd functions without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "wsi/command_line.h"
#include "wsi/environment.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/process_api.h"
#include "wsi/records.h"

extern char** environ;

namespace wsi {

namespace {

std::filesystem::path procFolder() { return machine().store("proc"); }
std::filesystem::path lockFile() { return procFolder() / ".lock"; }
std::filesystem::path recordFile(DWORD id) { return procFolder() / (std::to_string(id) + ".ini"); }
// The record of an ended process whose id another process took.
std::filesystem::path endedFile(uint64_t sequence) { return procFolder() / "ended" / (std::to_string(sequence) + ".ini"); }

// Host pids never reach this (pid_max is at most 2^22): declared processes live above it.
constexpr DWORD kFirstVirtualId = 0x00800000;

// Texts joined by the separator, which none of them holds ("|" for paths, which may hold ",").
std::string joinTexts(const std::vector<std::u16string>& texts, char separator = ',') {
    std::string out;
    for (const auto& t : texts) out += (out.empty() ? std::string() : std::string(1, separator)) + toUtf8(t);
    return out;
}

std::vector<std::u16string> splitTexts(const std::string& text, char separator = ',') {
    std::vector<std::u16string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, separator))
        if (!item.empty()) out.push_back(toUtf16(item));
    return out;
}

std::optional<ProcessRecord> loadRecordFile(const std::filesystem::path& file) {
    bool ok = false;
    const std::string text = readWholeFile(file, &ok);
    if (!ok) return std::nullopt;
    const Ini ini = Ini::parse(text);
    const char* s = "process";
    if (!ini.has(s, "id")) return std::nullopt;
    ProcessRecord r;
    r.id = static_cast<DWORD>(ini.getInt(s, "id", 0));
    r.sequence = static_cast<uint64_t>(ini.getInt(s, "sequence", 0));
    r.hostPid = static_cast<int32_t>(ini.getInt(s, "hostPid", 0));
    r.hostStart = static_cast<uint64_t>(ini.getInt(s, "hostStart", 0));
    r.nonce = ini.get(s, "nonce");
    r.image = unquoteValue(ini.get(s, "image"));
    r.commandLine = unquoteValue(ini.get(s, "commandLine"));
    r.currentDirectory = unquoteValue(ini.get(s, "currentDirectory"));
    r.modules = splitTexts(ini.get(s, "modules"), '|');
    r.parentId = static_cast<DWORD>(ini.getInt(s, "parentId", 0));
    r.session = static_cast<DWORD>(ini.getInt(s, "session", 0));
    r.user = unquoteValue(ini.get(s, "user"));
    r.origin = ini.get(s, "origin");
    r.tokenSource = unquoteValue(ini.get(s, "tokenSource"));
    r.enabledPrivileges = splitTexts(ini.get(s, "enabledPrivileges"));
    r.desktop = unquoteValue(ini.get(s, "desktop"));
    r.showCommand = static_cast<DWORD>(ini.getInt(s, "showCommand", 1));
    r.creationFlags = static_cast<DWORD>(ini.getInt(s, "creationFlags", 0));
    r.priorityClass = static_cast<DWORD>(ini.getInt(s, "priorityClass", NORMAL_PRIORITY_CLASS));
    r.ended = ini.getBool(s, "ended", false);
    r.exitKnown = ini.getBool(s, "exitKnown", false);
    r.exitCode = static_cast<DWORD>(ini.getInt(s, "exitCode", 0));
    r.terminated = ini.getBool(s, "terminated", false);
    r.stopRequested = ini.getBool(s, "stopRequested", false);
    return r;
}

// The record of the process that holds the id now (sequence 0), or of that very process,
// which may have passed the id on.
std::optional<ProcessRecord> loadRecord(DWORD id, uint64_t sequence = 0) {
    auto r = loadRecordFile(recordFile(id));
    if (sequence == 0 || (r && r->sequence == sequence)) return r;
    auto old = loadRecordFile(endedFile(sequence));
    if (old && old->id == id) return old;
    return std::nullopt;
}

std::string recordText(const ProcessRecord& r) {
    Ini ini;
    const char* s = "process";
    ini.set(s, "id", std::to_string(r.id));
    ini.set(s, "sequence", std::to_string(r.sequence));
    ini.set(s, "hostPid", std::to_string(r.hostPid));
    ini.set(s, "hostStart", std::to_string(r.hostStart));
    ini.set(s, "nonce", r.nonce);
    ini.set(s, "image", quoteValue(r.image));
    ini.set(s, "commandLine", quoteValue(r.commandLine));
    ini.set(s, "currentDirectory", quoteValue(r.currentDirectory));
    if (!r.modules.empty()) ini.set(s, "modules", joinTexts(r.modules, '|'));
    ini.set(s, "parentId", std::to_string(r.parentId));
    ini.set(s, "session", std::to_string(r.session));
    ini.set(s, "user", quoteValue(r.user));
    ini.set(s, "origin", r.origin);
    ini.set(s, "tokenSource", quoteValue(r.tokenSource));
    ini.set(s, "enabledPrivileges", joinTexts(r.enabledPrivileges));
    ini.set(s, "desktop", quoteValue(r.desktop));
    ini.set(s, "showCommand", std::to_string(r.showCommand));
    ini.set(s, "creationFlags", std::to_string(r.creationFlags));
    ini.set(s, "priorityClass", std::to_string(r.priorityClass));
    ini.set(s, "ended", r.ended ? "1" : "0");
    ini.set(s, "exitKnown", r.exitKnown ? "1" : "0");
    ini.set(s, "exitCode", std::to_string(r.exitCode));
    ini.set(s, "terminated", r.terminated ? "1" : "0");
    ini.set(s, "stopRequested", r.stopRequested ? "1" : "0");
    return ini.text();
}

// The index of the records whose process has not been seen ended: their ids, one a line, in
// proc/live, so that the calls that look at running processes (a snapshot, a folder's removal)
// read those records only. It is rewritten whole at each change and goes once nothing is live,
// so that reading it costs the same however many processes started and ended before.
// (Machines made before kept a folder there, one empty file per id: it is read as such and
// replaced by the file at the next change.)
std::filesystem::path liveIndex() { return procFolder() / "live"; }

bool isIdText(std::string_view text) {
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The ids of the index, in order; none when it cannot be read.
std::optional<std::vector<DWORD>> readLiveIndex() {
    std::vector<DWORD> ids;
    const Fd fd(::open(liveIndex().c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return errno == ENOENT ? std::optional(ids) : std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::nullopt;
    std::vector<std::string> names;
    if (S_ISDIR(st.st_mode)) {
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(liveIndex(), ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec))
            names.push_back(it->path().filename().string());
        if (ec) return std::nullopt;
    } else {
        std::string text;
        char block[4096];
        for (;;) {
            const ssize_t n = ::read(fd.get(), block, sizeof block);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return std::nullopt;
            if (n == 0) break;
            text.append(block, static_cast<size_t>(n));
        }
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) names.push_back(line);
    }
    for (const auto& name : names)
        if (isIdText(name)) {
            const unsigned long id = std::stoul(name);
            if (id <= 0xFFFFFFFFul) ids.push_back(static_cast<DWORD>(id));
        }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

bool writeLiveIndex(const std::vector<DWORD>& ids) {
    std::string text;
    for (DWORD id : ids) text += std::to_string(id) + "\n";
    if (ids.empty() ? ::unlink(liveIndex().c_str()) == 0 || errno == ENOENT : writeFileAtomically(liveIndex(), text))
        return true;
    // A folder of an older machine's index, whose ids the caller read: the file takes its place.
    std::error_code ec;
    if (!std::filesystem::is_directory(liveIndex(), ec)) return false;
    std::filesystem::remove_all(liveIndex(), ec);
    if (ec) return false;
    return ids.empty() || writeFileAtomically(liveIndex(), text);
}

bool storeRecord(const ProcessRecord& r) {
    // A record that was moved aside stays where it is: the id's file is another process's.
    std::error_code ec;
    const auto moved = endedFile(r.sequence);
    if (r.sequence != 0 && std::filesystem::exists(moved, ec)) return writeFileAtomically(moved, recordText(r));
    if (!writeFileAtomically(recordFile(r.id), recordText(r))) return false;
    // Without its entry a running process would be missed: its record is not stored. An ended
    // one left in the index is passed over by its readers.
    auto ids = readLiveIndex();
    if (!ids) return r.ended;
    const auto at = std::lower_bound(ids->begin(), ids->end(), r.id);
    const bool listed = at != ids->end() && *at == r.id;
    if (listed != r.ended) return true;
    if (r.ended)
        ids->erase(at);
    else
        ids->insert(at, r.id);
    return writeLiveIndex(*ids) || r.ended;
}

// Before a new process takes an id: the record of the process that had it moves aside,
// marked ended (its host process is gone, or the host could not have given its pid again).
bool moveAsideRecordOf(DWORD id) {
    auto old = loadRecordFile(recordFile(id));
    if (!old) return true;
    old->ended = true;
    std::error_code ec;
    std::filesystem::create_directories(endedFile(old->sequence).parent_path(), ec);
    return writeFileAtomically(endedFile(old->sequence), recordText(*old));
}

// The host's view of a pid: its state letter, start time (in clock ticks since boot) and, once
// it ended, its status as waitpid tells it.
struct HostStat {
    char state = 0;
    uint64_t start = 0;
    std::optional<int> exitStatus;
};

std::optional<HostStat> hostStat(int32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!in || !std::getline(in, text)) return std::nullopt;
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    std::vector<std::string> f;
    std::string item;
    while (fields >> item) f.push_back(item);
    // After the name: state is field 3, the start time field 22.
    if (f.size() < 20) return std::nullopt;
    HostStat s;
    s.state = f[0].empty() ? 0 : f[0][0];
    try {
        s.start = std::stoull(f[19]);
        // Field 52 (when the host has it); a reader without the right to see it reads 0.
        if (f.size() >= 50) s.exitStatus = std::stoi(f[49]);
    } catch (...) {
        return std::nullopt;
    }
    return s;
}

bool hostAlive(const ProcessRecord& r) {
    const auto s = hostStat(r.hostPid);
    return s && s->state != 'Z' && s->state != 'X' && s->start == r.hostStart;
}

bool environHasNonce(int32_t pid, const std::string& nonce) {
    if (nonce.empty()) return false;
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    const std::string wanted = "WSI_PROCESS_NONCE=" + nonce;
    std::string entry;
    while (std::getline(in, entry, '\0'))
        if (entry == wanted) return true;
    return false;
}

// The Windows exit code of a process's end: the low 8 bits of an exit, or the code Windows
// gives the fault matching the signal that ended it.
DWORD exitCodeOfEnd(bool exited, int value) {
    if (exited) return static_cast<DWORD>(value & 0xFF);
    switch (value) {
        case SIGABRT: return 3;
        case SIGSEGV:
        case SIGBUS: return 0xC0000005u;
        case SIGILL: return 0xC000001Du;
        case SIGFPE: return 0xC0000094u;
        default: return 1;
    }
}

// The exit code of a child's end as waitid tells it.
DWORD exitCodeOfChild(const siginfo_t& info) { return exitCodeOfEnd(info.si_code == CLD_EXITED, info.si_status); }

// The exit code of a recorded host process that ended but was not collected yet (by its
// parent, whichever process that is): the host keeps its status until then.
std::optional<DWORD> uncollectedExitCode(const ProcessRecord& r) {
    const auto s = hostStat(r.hostPid);
    if (!s || s->state != 'Z' || s->start != r.hostStart || !s->exitStatus) return std::nullopt;
    const int status = *s->exitStatus;
    return WIFEXITED(status) ? exitCodeOfEnd(true, WEXITSTATUS(status)) : exitCodeOfEnd(false, WTERMSIG(status));
}

// The host children this process started, by the nonce of their records (a pid names a
// child only until it is collected, then the host may give it to anyone; and a sequence
// number only on its machine), each with its pidfd and, once collected, its exit code.
struct Child {
    int32_t pid = 0;
    Fd pidfd;
    std::optional<DWORD> code;
    DWORD id = 0;
    uint64_t sequence = 0;
};
struct Children {
    std::mutex lock;
    std::map<std::string, Child> byNonce;
};
Children& children() {
    static Children* c = new Children;
    return *c;
}

bool isOwnChild(const std::string& nonce) {
    auto& c = children();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.byNonce.count(nonce) != 0;
}

// Collects a child's exit code without blocking; the caller holds the children's lock.
std::optional<DWORD> collect(Child& child) {
    if (child.code) return child.code;
    siginfo_t info{};
    // Without a pidfd (the host has none) the pid still names the child: it is not collected yet.
    const int rc = child.pidfd ? ::waitid(P_PIDFD, static_cast<id_t>(child.pidfd.get()), &info, WEXITED | WNOHANG)
                               : ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG);
    if (rc == 0 && info.si_pid != 0) {
        child.code = exitCodeOfChild(info);
        child.pidfd = Fd();
    }
    return child.code;
}

// For a child of this process: collects its exit code without blocking. Empty while it runs
// or when it is not a child of this process. The caller holds the table's lock, so that the
// id is not given on (and the record moved aside) between the collection and its record.
std::optional<DWORD> collectChild(const std::string& nonce) {
    auto& c = children();
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.byNonce.find(nonce);
    if (it == c.byNonce.end()) return std::nullopt;
    return collect(it->second);
}

// The exit code of a recorded process that ended: collected when it is a child of this
// process, else while its host still keeps it. The caller holds the table's lock.
std::optional<DWORD> endedCode(const ProcessRecord& r) {
    if (auto code = collectChild(r.nonce)) return code;
    return uncollectedExitCode(r);
}

// Marks the record ended, with the code when known; the caller holds the table's lock.
void markEndedLocked(DWORD id, uint64_t sequence, std::optional<DWORD> code) {
    auto r = loadRecord(id, sequence);
    if (!r) return;
    bool changed = false;
    if (!r->ended) {
        r->ended = true;
        changed = true;
    }
    if (!r->exitKnown && code) {
        r->exitKnown = true;
        r->exitCode = *code;
        changed = true;
    }
    if (changed) storeRecord(*r);
}

// Collects every child that ended and records its end, so that nothing of it (its pidfd, its
// host process's remains) stays with this process, whether or not a handle names it: a handle
// reads its end from the record. The caller holds the table's lock.
void collectEndedChildrenLocked() {
    struct Ended {
        DWORD id;
        uint64_t sequence;
        DWORD code;
    };
    std::vector<Ended> ended;
    {
        auto& c = children();
        std::lock_guard<std::mutex> guard(c.lock);
        for (auto it = c.byNonce.begin(); it != c.byNonce.end();) {
            if (const auto code = collect(it->second)) {
                ended.push_back({it->second.id, it->second.sequence, *code});
                it = c.byNonce.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& e : ended) markEndedLocked(e.id, e.sequence, e.code);
}

std::string randomNonce() {
    unsigned char bytes[16] = {};
    std::ifstream in("/dev/urandom", std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace

std::vector<ProcessRecord> processRecords() {
    std::vector<ProcessRecord> out;
    FileLock lock(lockFile(), false);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(procFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".ini") continue;
        try {
            if (auto r = loadRecord(static_cast<DWORD>(std::stoul(name)))) out.push_back(*r);
        } catch (...) {
        }
    }
    std::sort(out.begin(), out.end(),
              [](const ProcessRecord& a, const ProcessRecord& b) { return a.sequence < b.sequence; });
    return out;
}

std::vector<ProcessRecord> liveProcessRecords() {
    std::vector<ProcessRecord> out;
    FileLock lock(lockFile(), false);
    for (DWORD id : readLiveIndex().value_or(std::vector<DWORD>())) {
        if (auto r = loadRecord(id)) {
            if (!r->ended) out.push_back(*r);
        }
    }
    std::sort(out.begin(), out.end(),
              [](const ProcessRecord& a, const ProcessRecord& b) { return a.sequence < b.sequence; });
    return out;
}

std::optional<ProcessRecord> processRecord(DWORD id, uint64_t sequence) {
    FileLock lock(lockFile(), false);
    return loadRecord(id, sequence);
}

void saveProcessRecord(const ProcessRecord& record) {
    FileLock lock(lockFile(), true);
    ProcessRecord r = record;
    if (r.sequence == 0) r.sequence = nextCounter(procFolder() / "sequence", 1);
    storeRecord(r);
}

bool updateProcessRecord(DWORD id, const std::function<void(ProcessRecord&)>& change) {
    FileLock lock(lockFile(), true);
    auto r = loadRecord(id);
    if (!r) return false;
    change(*r);
    storeRecord(*r);
    return true;
}

DWORD newVirtualProcessId() {
    FileLock lock(lockFile(), true);
    return kFirstVirtualId + 4 * static_cast<DWORD>(nextCounter(procFolder() / "virtual-ids", 0));
}

bool processRunning(DWORD id, uint64_t sequence) {
    const auto r = processRecord(id, sequence);
    if (!r) return false;
    if (r->hostPid == 0) return !r->ended;
    if (isOwnChild(r->nonce)) {
        // A child has ended only once it is collected: the host's view of a process that is
        // still exiting would mark it ended before its exit code can be read, and the code lost.
        FileLock lock(lockFile(), true);
        const auto code = collectChild(r->nonce);
        if (code) markEndedLocked(id, r->sequence, code);
        return !code.has_value();
    }
    if (r->ended) return false;
    // A record moved aside belongs to a process whose id another one took.
    FileLock lock(lockFile(), true);
    const auto current = loadRecord(id);
    const bool alive = current && current->sequence == r->sequence && !current->ended && hostAlive(*current);
    if (!alive) markEndedLocked(id, r->sequence, uncollectedExitCode(*r));
    return alive;
}

std::optional<DWORD> processExitCode(DWORD id, uint64_t sequence) {
    const auto r = processRecord(id, sequence);
    if (!r) return std::nullopt;
    if (processRunning(id, r->sequence)) return std::nullopt;
    const auto ended = processRecord(id, r->sequence);
    if (!ended) return std::nullopt;
    return ended->exitKnown ? ended->exitCode : 0;
}

int openProcessFd(const ProcessRecord& record) {
    if (record.hostPid == 0) return -1;
    const int fd = ::pidfd_open(record.hostPid, 0);
    if (fd < 0) return -1;
    // Opened before the checks, the pidfd pins the process checked.
    if (!hostAlive(record) || !environHasNonce(record.hostPid, record.nonce)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string toolsFolder() {
    if (const auto given = controlVariable("WSI_TOOLS"); given && !given->empty()) return *given;
#ifdef WSI_DEFAULT_TOOLS_DIR
    return WSI_DEFAULT_TOOLS_DIR;
#else
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
#endif
}

DWORD spawnProcess(const SpawnRequest& request, ProcessRecord& started) {
    // The image is opened inside its drive, and what runs is that very file.
    const auto imagePath = drivePath(request.image);
    const Fd image(imagePath ? openBelow(*imagePath, O_RDONLY | O_NOCTTY) : -1);
    if (!image) return ERROR_FILE_NOT_FOUND;
    const std::string imageHost = pathOfFd(image.get());
    // What the host runs: an ELF executable itself, a "#!" script under its interpreter, which
    // must be one of the stand-in's tools named by its bare name: a file of the machine never
    // chooses a host program.
    std::string head(256, '\0');
    const ssize_t got = ::pread(image.get(), head.data(), head.size(), 0);
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    std::vector<std::string> argv;
    std::string program;
    if (head.rfind("\x7f" "ELF", 0) == 0) {
        program = "/proc/self/fd/" + std::to_string(image.get());
        const auto args = splitCommandLine(request.commandLine);
        argv.push_back(imageHost);
        for (size_t i = 1; i < args.size(); ++i) argv.push_back(toUtf8(args[i]));
    } else if (head.rfind("#!", 0) == 0) {
        std::string line = head.substr(2, head.find('\n') == std::string::npos ? std::string::npos : head.find('\n') - 2);
        std::istringstream words(line);
        std::string interpreter;
        words >> interpreter;
        if (interpreter.empty() || interpreter.find('/') != std::string::npos || interpreter == "." ||
            interpreter == "..")
            return ERROR_BAD_EXE_FORMAT;
        program = toolsFolder() + "/" + interpreter;
        argv = {program, imageHost};
    } else {
        return ERROR_BAD_EXE_FORMAT;
    }

    // The child starts in the host folder of its Windows current folder: the one asked, else
    // the caller's.
    const std::u16string currentDirectory = request.currentDirectory.empty() ? currentFolder() : request.currentDirectory;
    const auto cwdPath = drivePath(currentDirectory);
    const Fd cwd(cwdPath ? openBelow(*cwdPath, O_PATH | O_DIRECTORY) : -1);
    if (!cwd) return ERROR_DIRECTORY;

    FileLock lock(lockFile(), true);
    collectEndedChildrenLocked();
    ProcessRecord r = request.record;
    r.nonce = randomNonce();
    r.image = request.image;
    r.commandLine = request.commandLine;
    r.currentDirectory = currentDirectory;

    // The child's Windows environment (the block given, else this program's) goes to it as one
    // setting of the stand-in, never as host variables, which the host's libraries in the child
    // would read. Its host environment holds only what the host side needs, from this process's
    // own host environment, and the loader settings this process started with.
    std::vector<std::string> windows;
    if (request.environment.empty()) {
        for (const auto& e : windowsEnvironment()) windows.push_back(toUtf8(e));
    } else if (!(request.environment.size() == 1 && request.environment[0] == "WSI_EMPTY_ENVIRONMENT=1")) {
        for (const auto& e : request.environment) {
            const size_t eq = e.find('=', 1);
            if (eq != std::string::npos && !isControlName(std::string_view(e).substr(0, eq))) windows.push_back(e);
        }
    }
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        if (passesToHost(*e)) env.push_back(*e);
    for (const auto& e : startLoaderEntries()) env.push_back(e);
    env.push_back("WSI_ENVIRONMENT=" + encodedEnvironment(windows));
    env.push_back("WSI_MACHINE=" + machine().root().string());
    env.push_back("WSI_COMMAND_LINE=" + toUtf8(r.commandLine));
    env.push_back("WSI_IMAGE=" + toUtf8(r.image));
    env.push_back("WSI_SESSION=" + std::to_string(r.session));
    env.push_back("WSI_USER=" + toUtf8(r.user));
    // A program started by one that runs without elevation runs without it too.
    if (const auto elevated = controlVariable("WSI_ELEVATED"); elevated && !elevated->empty())
        env.push_back("WSI_ELEVATED=" + *elevated);
    env.push_back("WSI_PROCESS_NONCE=" + r.nonce);
    env.push_back("WSI_TOOLS=" + toolsFolder());
    // The presenter's script and picture folder go on to the programs this one starts, so that
    // a test or a demo answers the dialogs of the whole run.
    for (const char* name : {"WSI_UI_SCRIPT", "WSI_UI_PICTURES"})
        if (const auto value = controlVariable(name); value && !value->empty()) env.push_back(std::string(name) + "=" + *value);

    std::vector<char*> argvPtrs, envPtrs;
    for (auto& a : argv) argvPtrs.push_back(a.data());
    argvPtrs.push_back(nullptr);
    for (auto& e : env) envPtrs.push_back(e.data());
    envPtrs.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addfchdir_np(&actions, cwd.get());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argvPtrs.data(), envPtrs.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        switch (rc) {
            case ENOENT: return ERROR_FILE_NOT_FOUND;
            case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
            case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
            default: return ERROR_ACCESS_DENIED;
        }
    }
    r.id = static_cast<DWORD>(pid);
    r.hostPid = pid;
    // The child cannot be collected before this process waits for it, so its stat exists.
    if (const auto s = hostStat(pid)) r.hostStart = s->start;
    r.sequence = nextCounter(procFolder() / "sequence", 1);
    r.ended = r.exitKnown = r.terminated = r.stopRequested = false;
    {
        auto& c = children();
        std::lock_guard<std::mutex> guard(c.lock);
        Child& child = c.byNonce[r.nonce];
        child.pid = pid;
        child.pidfd = Fd(::pidfd_open(pid, 0));
        child.id = r.id;
        child.sequence = r.sequence;
    }
    if (!moveAsideRecordOf(r.id) || !storeRecord(r)) {
        // A process the table does not hold could be neither waited for nor ended: a full
        // disk would make it look ended at once, with no exit code.
        const int error = errno;
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        auto& c = children();
        std::lock_guard<std::mutex> guard(c.lock);
        c.byNonce.erase(r.nonce);
        return error == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
    }
    started = r;
    return 0;
}

DWORD endProcess(DWORD id, DWORD exitCode, uint64_t sequence, int handleFd) {
    FileLock lock(lockFile(), true);
    auto r = loadRecord(id, sequence);
    if (!r) return ERROR_INVALID_PARAMETER;
    if (r->ended) return ERROR_ACCESS_DENIED;
    if (r->hostPid == 0) {
        r->ended = r->exitKnown = r->terminated = true;
        r->exitCode = exitCode;
        storeRecord(*r);
        return 0;
    }
    // An ended process is never signalled again: its pid may be another process's by now.
    const auto current = loadRecord(id);
    const bool movedAside = !current || current->sequence != r->sequence;
    const auto collected = collectChild(r->nonce);
    if (movedAside || collected) {
        markEndedLocked(id, r->sequence, collected);
        return ERROR_ACCESS_DENIED;
    }
    // A pidfd opened before the check pins the process checked: should the pid pass to
    // another process in between, the signal fails instead of reaching that one. A process
    // whose pidfd cannot be had is not signalled.
    const Fd opened(handleFd >= 0 ? -1 : ::pidfd_open(r->hostPid, 0));
    const int pidfd = handleFd >= 0 ? handleFd : opened.get();
    // The host process must be the one this table started: same start time, and the nonce
    // the stand-in gave it. Anything else on the host is never signalled.
    if (pidfd < 0 || !hostAlive(*r) || !environHasNonce(r->hostPid, r->nonce)) {
        if (!hostAlive(*r)) markEndedLocked(id, r->sequence, endedCode(*r));
        return ERROR_ACCESS_DENIED;
    }
    if (::pidfd_send_signal(pidfd, SIGKILL, nullptr, 0) != 0) {
        if (errno == ESRCH) markEndedLocked(id, r->sequence, endedCode(*r));
        return ERROR_ACCESS_DENIED;
    }
    r->exitKnown = r->terminated = true;
    r->exitCode = exitCode;
    storeRecord(*r);
    return 0;
}

void recordOwnExit(DWORD exitCode) {
    const auto nonce = controlVariable("WSI_PROCESS_NONCE");
    if (!nonce) return;
    FileLock lock(lockFile(), true);
    auto r = loadRecord(static_cast<DWORD>(::getpid()));
    if (!r || r->nonce != *nonce) return;
    r->exitKnown = true;
    r->exitCode = exitCode;
    storeRecord(*r);
}

namespace {
std::optional<ProcessRecord> ownRecord() {
    const auto nonce = controlVariable("WSI_PROCESS_NONCE");
    if (!nonce) return std::nullopt;
    auto r = processRecord(static_cast<DWORD>(::getpid()));
    if (!r || r->nonce != *nonce) return std::nullopt;
    return r;
}
}  // namespace

DWORD ownSession() {
    if (const auto r = ownRecord()) return r->session;
    if (const auto s = controlVariable("WSI_SESSION"); s && !s->empty()) return static_cast<DWORD>(std::strtoul(s->c_str(), nullptr, 10));
    return static_cast<DWORD>(machine().getInt("user", "session"));
}

std::u16string ownUser() {
    if (const auto r = ownRecord()) return r->user;
    if (const auto s = controlVariable("WSI_USER"); s && !s->empty()) return toUtf16(*s);
    return toUtf16(machine().get("user", "name"));
}

}  // namespace wsi
