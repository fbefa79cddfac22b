// The simulated machine: its folder, machine.ini and the helpers every store uses.
#include "wsi/machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

extern char** environ;

namespace wsi {

namespace {

// The cast to unsigned char is required: std::tolower is undefined for negative values, which
// bytes above 0x7F would be where char is signed.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

// Reads line by line and skips blank lines, comment lines, lines without "=" and entries before
// the first section. A comment is recognised only at the start of a line, so a ";" inside a value
// belongs to the value.
Ini Ini::parse(const std::string& text) {
    Ini ini;
    std::istringstream in(text);
    std::string line;
    Section* current = nullptr;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            const std::string name = trim(line.substr(1, line.size() - 2));
            // A section named a second time, in whatever case, continues the first one, so
            // sections stay unique and find has one answer.
            current = const_cast<Section*>(ini.find(name));
            if (current == nullptr) {
                ini.sections_.push_back({name, {}});
                current = &ini.sections_.back();
            }
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos || current == nullptr) continue;
        // Only the first "=" separates, so "a=b=c" stores "b=c" under "a". A repeated key replaces
        // the earlier value, so the last one wins.
        ini.set(current->name, trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
        current = const_cast<Section*>(ini.find(current->name));
    }
    return ini;
}

// A file that cannot be read gives an empty text and so an Ini without sections, where each
// look-up returns its fallback.
Ini Ini::load(const std::filesystem::path& file) { return parse(readWholeFile(file)); }

// Writes sections and keys in stored order. Comments are gone, since parse does not keep them.
std::string Ini::text() const {
    std::string out;
    for (const Section& s : sections_) {
        out += "[" + s.name + "]\n";
        for (const Entry& e : s.entries) out += e.key + "=" + e.value + "\n";
        out += "\n";
    }
    return out;
}

// The pointer leads into the sections_ vector and becomes invalid when a section is added, so
// callers must not keep it across a set that may add one.
const Ini::Section* Ini::find(const std::string& section) const {
    const std::string wanted = lower(section);
    for (const Section& s : sections_)
        if (lower(s.name) == wanted) return &s;
    return nullptr;
}

bool Ini::has(const std::string& section, const std::string& key) const {
    const Section* s = find(section);
    if (s == nullptr) return false;
    const std::string wanted = lower(key);
    return std::any_of(s->entries.begin(), s->entries.end(),
                       [&](const Entry& e) { return lower(e.key) == wanted; });
}

// A key that is present but empty returns the empty string, not the fallback. Only a missing key
// or section gives the fallback.
std::string Ini::get(const std::string& section, const std::string& key,
                     const std::string& fallback) const {
    const Section* s = find(section);
    if (s == nullptr) return fallback;
    const std::string wanted = lower(key);
    for (const Entry& e : s->entries)
        if (lower(e.key) == wanted) return e.value;
    return fallback;
}

// Base 0 lets the prefix decide: "0x30" is 48, "48" is 48 and "010" is octal 8. Empty, non-numeric
// and overflowing values give the fallback.
int64_t Ini::getInt(const std::string& section, const std::string& key, int64_t fallback) const {
    const std::string value = get(section, key);
    if (value.empty()) return fallback;
    try {
        return static_cast<int64_t>(std::stoll(value, nullptr, 0));
    } catch (...) {
        return fallback;
    }
}

double Ini::getDouble(const std::string& section, const std::string& key, double fallback) const {
    const std::string value = get(section, key);
    if (value.empty()) return fallback;
    std::istringstream in(value);
    // The classic locale fixes the decimal point, so "0.01" reads the same when the process runs
    // under a locale with decimal commas.
    in.imbue(std::locale::classic());
    double result = fallback;
    if (!(in >> result)) return fallback;
    return result;
}

bool Ini::getBool(const std::string& section, const std::string& key, bool fallback) const {
    const std::string value = lower(get(section, key));
    if (value.empty()) return fallback;
    // Any other value that is not empty counts as false, even where the fallback is true.
    return value == "1" || value == "true" || value == "yes" || value == "on";
}

// An existing entry keeps its place and spelling and only its value changes; a new one goes to the
// end. Missing sections are created.
void Ini::set(const std::string& section, const std::string& key, const std::string& value) {
    Section* s = const_cast<Section*>(find(section));
    if (s == nullptr) {
        sections_.push_back({section, {}});
        s = &sections_.back();
    }
    const std::string wanted = lower(key);
    for (Entry& e : s->entries)
        if (lower(e.key) == wanted) {
            e.value = value;
            return;
        }
    s->entries.push_back({key, value});
}

std::vector<std::string> Ini::keys(const std::string& section) const {
    std::vector<std::string> out;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries) out.push_back(e.key);
    return out;
}

std::vector<std::string> Ini::sections() const {
    std::vector<std::string> out;
    for (const Section& s : sections_) out.push_back(s.name);
    return out;
}

// The settings of machine.ini and their defaults. Every key may be left out; the default
// below then holds.
std::string Machine::defaultIni() {
    // This text serves twice: it is written out as a new machine.ini, and defaults() parses it for
    // keys that a machine's own file lacks. A changed default therefore does not reach machines
    // whose file already spells out the old value.
    return "; The simulated Windows machine.\n"
           "[windows]\n"
           "major=10\n"
           "minor=0\n"
           "build=19045\n"
           "platformId=2\n"
           "; 1 workstation, 2 domain controller, 3 server\n"
           "productType=1\n"
           "suiteMask=0x100\n"
           "servicePackMajor=0\n"
           "servicePackMinor=0\n"
           "csdVersion=\n"
           "; the edition GetProductInfo reports (0x30: Professional)\n"
           "productInfo=0x30\n"
           "serverR2=0\n"
           "; 0: the program carries no compatibility declaration, so GetVersionExW reports at most\n"
           "; 6.2 build 9200 (RtlGetVersion still tells the truth)\n"
           "compatibilityDeclared=1\n"
           "\n"
           "[modules]\n"
           "; exports the system modules lack, as module!function separated by commas,\n"
           "; e.g. ntdll.dll!RtlGetVersion\n"
           "missingExports=\n"
           "\n"
           "[libraries]\n"
           "; DLL file names mapped to the host libraries that stand for them (dlopen names or paths);\n"
           "; no other DLL of the machine loads host code\n"
           "mariadbclient.dll=libmariadb.so.3\n"
           "\n"
           "[system]\n"
           "; x64 or x86\n"
           "architecture=x64\n"
           "; the bitness of this system's programs: 32 runs under WOW64 on x64\n"
           "processBits=32\n"
           "processors=4\n"
           "computerName=MALVO-PC\n"
           "\n"
           "[user]\n"
           "name=User\n"
           "sid=S-1-5-21-1004336348-1177238915-682003330-1001\n"
           "administrator=1\n"
           "elevated=1\n"
           "session=1\n"
           "profile=C:\\Users\\User\n"
           "\n"
           "[locale]\n"
           "uiLanguage=0x0409\n"
           "systemUiLanguage=0x0409\n"
           "userLocale=en-US\n"
           "lcid=0x0409\n"
           "ansiCodePage=1252\n"
           "oemCodePage=437\n"
           "; LOCALE_IMEASURE: 0 metric, 1 U.S.\n"
           "measure=1\n"
           "\n"
           "[time]\n"
           "; the zone local time follows (a tz database name) and its Windows key name\n"
           "zone=UTC\n"
           "windowsZone=UTC\n"
           "; 1: the clock is not adjusted for daylight saving time (the registry's\n"
           "; DynamicDaylightTimeDisabled, DisableAutoDaylightTimeSet before Windows 6)\n"
           "dynamicDaylightDisabled=0\n"
           "\n"
           "[clock]\n"
           "; virtual milliseconds pass scale times faster in real time: 0.01 makes Sleep(1000) take 10 ms\n"
           "scale=1\n"
           "; added to the host's wall clock\n"
           "wallOffsetMs=0\n"
           "; the tick count at the process's first clock read; empty: the host's uptime\n"
           "tickStart=\n"
           "\n"
           "[screen]\n"
           "width=1920\n"
           "height=1080\n"
           "workArea=0,0,1920,1040\n"
           "\n"
           "[services]\n"
           "; 1: the Service Control Manager refuses every connection with ERROR_ACCESS_DENIED, as it\n"
           "; refuses a restricted token\n"
           "refuseManager=0\n";
}

namespace {

// A function-local static is built on first use, so the lock also works when other static
// initialisers ask for the machine. The same holds for the machine and hook holders below, which
// must be touched only with this lock held.
std::mutex& machineMutex() {
    static std::mutex m;
    return m;
}

std::unique_ptr<Machine>& currentMachine() {
    static std::unique_ptr<Machine> m;
    return m;
}

std::vector<std::function<void()>>& resetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

const Ini& defaults() {
    static const Ini ini = Ini::parse(Machine::defaultIni());
    return ini;
}

// values holds the control variables by name; loader holds whole "NAME=value" entries. Later
// changes of the host environment reach neither.
struct Controls {
    std::mutex lock;
    std::map<std::string, std::string> values;
    std::vector<std::string> loader;
};

// substr shortens itself at the end of the text, so a text shorter than the prefix compares
// unequal and is not read past its end.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

Controls& controls() {
    // Taken from the host environment once, before the program can change it.
    static Controls* c = [] {
        auto* created = new Controls;
        for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
            const std::string_view entry(*e);
            const size_t eq = entry.find('=');
            if (eq == std::string_view::npos) continue;
            if (isControlName(entry.substr(0, eq)))
                created->values[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
            else if (isLoaderEntry(entry))
                created->loader.emplace_back(entry);
        }
        return created;
    }();
    return *c;
}

// Read at load time, so no later change of the environment counts.
[[maybe_unused]] __attribute__((constructor)) void readControlsAtStart() { controls(); }

// A private machine for a process started without one: made fresh with mode 0700, checked
// to be this user's, and removed when the process ends.
struct PrivateMachine {
    std::filesystem::path folder;
    pid_t owner = 0;
    ~PrivateMachine() {
        // A forked child that exits leaves its parent's machine alone.
        if (folder.empty() || owner != ::getpid()) return;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);  // remove_all never follows links
    }
};

// Makes the folder once and returns the same one afterwards, so a reload keeps the private
// machine's files. It has no lock of its own and relies on machine() calling it with machineMutex
// held.
std::filesystem::path privateRoot() {
    static PrivateMachine made;
    if (!made.folder.empty()) return made.folder;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/wsi-machine-XXXXXX";
    struct stat st {};
    // mkdtemp replaces the X characters in pattern itself, so the later calls see the real name.
    // lstat does not follow a link. The mask 0077 picks the rights of group and others: 0700
    // passes, while 0750 leaves 0050 and is refused.
    if (::mkdtemp(pattern.data()) == nullptr || ::lstat(pattern.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::getuid() || (st.st_mode & 0077) != 0) {
        std::fprintf(stderr, "This program runs on a simulated Windows machine: set WSI_MACHINE to its folder "
                             "(no private machine folder could be made in %s).\n", pattern.c_str());
        std::exit(1);
    }
    made.folder = pattern;
    made.owner = ::getpid();
    return made.folder;
}

std::filesystem::path chooseRoot() {
    // The path is made absolute at once, so a later change of the current folder does not move the
    // machine. An empty setting counts as none.
    if (const auto given = controlVariable("WSI_MACHINE"); given && !given->empty())
        return std::filesystem::absolute(*given).lexically_normal();
    return privateRoot();
}

}  // namespace

// Returns a copy made under the lock. No value means the variable is not set, which differs from
// one set to an empty string.
std::optional<std::string> controlVariable(const std::string& name) {
    Controls& c = controls();
    std::lock_guard<std::mutex> guard(c.lock);
    const auto it = c.values.find(name);
    if (it == c.values.end()) return std::nullopt;
    return it->second;
}

// Changes only the captured copy, not the host environment; no value removes the entry.
void setControlVariable(const std::string& name, const std::optional<std::string>& value) {
    Controls& c = controls();
    std::lock_guard<std::mutex> guard(c.lock);
    if (value) c.values[name] = *value; else c.values.erase(name);
}

// Accepts the prefix in any mix of case, because Windows variable names ignore case and a program
// could otherwise reach a reserved name by spelling it "wsi_".
bool isControlName(std::string_view name) {
    return name.size() >= 4 && std::toupper(static_cast<unsigned char>(name[0])) == 'W' &&
           std::toupper(static_cast<unsigned char>(name[1])) == 'S' && std::toupper(static_cast<unsigned char>(name[2])) == 'I' &&
           name[3] == '_';
}

// Expects the whole entry, not just the name. The listed names end in "=", so "TZDIR=/x" matches
// but "TZDIRS=/x" does not; for "LD_" the prefix alone is enough.
bool isLoaderEntry(std::string_view entry) {
    // The names glibc drops for programs that run with raised rights, and every LD_ name.
    static constexpr std::string_view kNames[] = {
        "GCONV_PATH=", "GETCONF_DIR=", "GLIBC_TUNABLES=", "HOSTALIASES=", "LOCALDOMAIN=", "LOCPATH=",
        "MALLOC_TRACE=", "NIS_PATH=", "NLSPATH=", "RESOLV_HOST_CONF=", "RES_OPTIONS=", "TZDIR=", "MALLOC_CHECK_=",
        "MALLOC_PERTURB_="};
    if (startsWith(entry, "LD_")) return true;
    for (const auto& name : kNames)
        if (startsWith(entry, name)) return true;
    return false;
}

std::vector<std::string> startLoaderEntries() {
    Controls& c = controls();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.loader;
}

// A key written in machine.ini with nothing after "=" overrides the default with an empty string.
// The numeric and boolean getters below differ: they treat an empty value as missing and take the
// default.
std::string Machine::get(const std::string& section, const std::string& key) const {
    return ini_.get(section, key, defaults().get(section, key));
}

int64_t Machine::getInt(const std::string& section, const std::string& key) const {
    return ini_.getInt(section, key, defaults().getInt(section, key, 0));
}

double Machine::getDouble(const std::string& section, const std::string& key) const {
    return ini_.getDouble(section, key, defaults().getDouble(section, key, 0));
}

bool Machine::getBool(const std::string& section, const std::string& key) const {
    return ini_.getBool(section, key, defaults().getBool(section, key, false));
}

// Creates the folder on demand. A failure is not reported here; the path is returned all the same,
// and the error shows when the caller uses it.
std::filesystem::path Machine::store(const std::string& name) const {
    std::filesystem::path folder = root_ / name;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

// Every architecture other than "x86", in any case, counts as 64-bit, including a misspelt one.
bool Machine::is64BitWindows() const { return lower(get("system", "architecture")) != "x86"; }
bool Machine::isWow64Process() const { return is64BitWindows() && getInt("system", "processBits") == 32; }

// With the default settings, x64 and 32 bits, ProgramFiles gives "C:\Program Files (x86)" and
// ProgramW6432 gives "C:\Program Files". On x86 the X86 and W6432 folders are empty strings, which
// callers must take as "no such folder".
std::u16string Machine::programFolder(ProgramFolder which) const {
    const std::u16string native = u"C:\\Program Files";
    const std::u16string x86 = u"C:\\Program Files (x86)";
    const std::u16string common = u"\\Common Files";
    const bool x64 = is64BitWindows();
    const std::u16string own = isWow64Process() ? x86 : native;
    switch (which) {
        case ProgramFolder::ProgramFiles: return own;
        case ProgramFolder::ProgramFilesX86: return x64 ? x86 : std::u16string();
        case ProgramFolder::ProgramW6432: return x64 ? native : std::u16string();
        case ProgramFolder::CommonFiles: return own + common;
        case ProgramFolder::CommonFilesX86: return x64 ? x86 + common : std::u16string();
        case ProgramFolder::CommonW6432: return x64 ? native + common : std::u16string();
    }
    return {};
}
bool Machine::isAdministrator() const { return getBool("user", "administrator"); }
// Being an administrator comes first, so WSI_ELEVATED cannot elevate an ordinary user. When it is
// set and not empty, only "1" means elevated; otherwise machine.ini decides.
bool Machine::isElevated() const {
    if (!isAdministrator()) return false;
    // A process started without elevation (or told so by the test kit) runs with the filtered
    // token whatever the machine's default is; its children get the same.
    if (const auto own = controlVariable("WSI_ELEVATED"); own && !own->empty()) return *own == "1";
    return getBool("user", "elevated");
}

// Loads on the first call and after each reload, with the lock held throughout, so other threads
// wait for a finished machine. The reference stays valid after a reload, but then shows the old
// settings; call again to see new ones.
const Machine& machine() {
    std::lock_guard<std::mutex> guard(machineMutex());
    auto& m = currentMachine();
    if (!m) {
        m = std::make_unique<Machine>();
        m->root_ = chooseRoot();
        std::error_code ec;
        std::filesystem::create_directories(m->root_ / "fs" / "C" / "Windows" / "System32", ec);
        // The host's current folder and executable path come with links resolved; the root
        // must too, or a machine reached through a link would not recognise its own files.
        if (auto resolved = std::filesystem::weakly_canonical(m->root_, ec); !ec) m->root_ = resolved;
        // Built only after the root has been resolved, so the ini file is addressed by the same
        // path as the machine's other files.
        const auto iniFile = m->root_ / "machine.ini";
        // An existing file is left alone, so edited settings survive. If writing fails, the load
        // below yields an empty Ini and the built-in defaults apply.
        if (!std::filesystem::exists(iniFile, ec)) writeFileAtomically(iniFile, Machine::defaultIni());
        m->ini_ = Ini::load(iniFile);
        // Local time of the C run time follows the machine's zone, not the host's.
        // Set only when it changes: another thread may be reading the environment for the
        // local time, and rewriting a variable under it is a race.
        const std::string zone = m->get("time", "zone");
        const char* currentZone = ::getenv("TZ");
        if (!zone.empty() && (currentZone == nullptr || zone != currentZone)) {
            ::setenv("TZ", zone.c_str(), 1);
            ::tzset();
        }
    }
    return *m;
}

namespace {

std::atomic<unsigned> reloadCount{0};

}  // namespace

unsigned machineReloads() { return reloadCount.load(); }

// Only sets the current machine aside; the next call of machine() reads machine.ini again. Code
// that caches settings must register with onMachineReload to drop them.
void reloadMachine() {
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard<std::mutex> guard(machineMutex());
        reloadCount.fetch_add(1);
        // A machine read before the reload may still be in use on another thread (a logger
        // asking for a setting): it is kept, unchanged, for the life of the process. Reloads
        // happen when a test changes a setting, so few are kept.
        static auto* retired = new std::vector<std::unique_ptr<Machine>>;
        // Moving the pointer out leaves it null, which is what makes machine() load again. The
        // object itself does not move, so references to it stay good.
        if (currentMachine()) retired->push_back(std::move(currentMachine()));
        hooks = resetHooks();
    }
    // Runs on a copy after the lock is released. The clock's hook takes the clock lock, and
    // clockSettings holds that lock while it calls machine(); running hooks under machineMutex
    // would take the two in opposite order and could deadlock.
    for (auto& hook : hooks) hook();
}

// Hooks stay registered for the life of the process and run at each reload, so whatever they
// capture must live as long. Do not call this with machineMutex held.
void onMachineReload(std::function<void()> reset) {
    std::lock_guard<std::mutex> guard(machineMutex());
    resetHooks().push_back(std::move(reset));
}

// Writes a temporary file beside the target and renames it over the target. Readers see the old
// content or the new, not a half-written file, and on failure the old file remains.
bool writeFileAtomically(const std::filesystem::path& file, const std::string& content) {
    // Staying in the same folder keeps the rename within one file system, where it is atomic. The
    // process and thread ids keep concurrent writers from sharing a temporary file.
    const std::filesystem::path temp =
        file.string() + ".tmp." + std::to_string(getpid()) + "." + std::to_string(gettid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < content.size()) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so that after a crash the new name does not stand for
    // content that never reached the disk.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// An empty result may mean an empty file or one that could not be opened; pass ok to tell them
// apart. It reports on opening only.
std::string readWholeFile(const std::filesystem::path& file, bool* ok) {
    std::ifstream in(file, std::ios::binary);
    if (ok != nullptr) *ok = static_cast<bool>(in);
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Blocks until the lock is granted: exclusive for one holder, shared for several readers. The file
// is created if needed and serves only as something to lock; its content is not touched.
FileLock::FileLock(const std::filesystem::path& lockFile, bool exclusive) {
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    int rc = 0;
    // A signal can interrupt the wait, which is no failure, so the call is repeated. Other errors
    // leave fd_ at -1, and the destructor then has nothing to release.
    while ((rc = ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// Closing the descriptor releases the lock, so it lasts exactly as long as this object. The lock
// file itself stays.
FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // which is written below as F0 9F 98 80. A half without its partner is encoded alone
            // in three bytes, and toUtf16 turns those back into the same unit.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Does not fail on malformed input: each byte that starts no complete sequence becomes one U+FFFD
// and decoding goes on with the next byte.
std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        uint32_t c = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            // The lead byte's low bits are the top of the code point, and each following byte adds
            // six more. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            c = b & 0x07;
        }
        bool good = len > 1 || b < 0x80;
        if (len > 1) {
            // Checked before the following bytes are read, so a sequence cut off at the end is not
            // read past the text. A final E2 82 gives two U+FFFD.
            if (i + len > text.size()) {
                good = false;
            } else {
                for (size_t k = 1; k < len; ++k) {
                    const auto t = static_cast<unsigned char>(text[i + k]);
                    if ((t & 0xC0) != 0x80) good = false;
                    c = (c << 6) | (t & 0x3F);
                }
            }
        }
        if (!good) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, not the length the lead byte announced, so valid text
            // behind a broken lead is kept: C3 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            // The reverse of the joining in toUtf8: 0x1F600 less 0x10000 is 0xF600, whose upper
            // bits 0x3D and lower ten bits 0x200 give 0xD83D and 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += len;
    }
    return out;
}

}  // namespace wsi
