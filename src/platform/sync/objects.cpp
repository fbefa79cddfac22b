// Events, mutexes (named ones shared by the machine's processes), semaphores and waits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <string>

#include "wsi/base_api.h"
#include "wsi/kernel.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/security_store.h"
#include "wsi/sync_api.h"

namespace {

class EventObject : public wsi::KernelObject {
public:
    EventObject(bool manual, bool state) : manual_(manual), state_(state) {}
    bool waitable() const override { return true; }
    bool signaled(DWORD) const override { return state_; }
    bool consume(DWORD) override {
        if (!manual_) state_ = false;
        return false;
    }
    void set(bool state) { state_ = state; }

private:
    bool manual_;
    bool state_;
};

class SemaphoreObject : public wsi::KernelObject {
public:
    SemaphoreObject(LONG count, LONG maximum) : count(count), maximum(maximum) {}
    bool waitable() const override { return true; }
    bool signaled(DWORD) const override { return count > 0; }
    bool consume(DWORD) override {
        --count;
        return false;
    }
    LONG count;
    LONG maximum;
};

// Byte locks (open-file-description locks: they go with the open, also into a forked child,
// and with a process that dies) on a named object's one file.
bool lockByte(int fd, off_t byte, short type, bool wait = false) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// A named object on the machine (a mutex, a namespace) is one file in its kind's folder, holding
// the access list it was made with. Every process that holds a handle to it keeps a shared lock
// on its presence byte; the last one to let go finds that byte free to lock exclusively, and
// removes the file under that lock. A file only ever comes under its name whole and held: it is
// made without a name, given its list and its shared lock, and then linked in. So a file under
// a name whose presence byte nobody holds was left by a process that died, and the only
// exclusive locks of that byte are the brief ones of a last holder or of a look at such a file,
// each of which ends with the file no longer under the name.
constexpr off_t kPresenceByte = 0;
// A named mutex's machine-wide ownership: its owner locks byte 1 exclusively.
constexpr off_t kOwnerByte = 1;
// Whoever looks at a file found under a name, to join it or clear a dead process's, holds its
// byte 2 exclusively meanwhile, so that two lookers never take each other for holders.
constexpr off_t kLookByte = 2;

// A file made, written and held, not yet under the object's name.
struct MadeFile {
    int fd = -1;
    std::string temporaryName;  // where the host cannot make a file without a name
};

// Closes an object's file, giving its presence lock back first: a child forked meanwhile shares
// the open, and would otherwise keep the lock (an exclusive one held for a removal would keep
// every later look at the name waiting) for as long as it runs.
void closeObjectFile(int fd) {
    lockByte(fd, kPresenceByte, F_UNLCK);
    ::close(fd);
}

void dropMade(MadeFile& made) {
    if (!made.temporaryName.empty()) ::unlink(made.temporaryName.c_str());
    if (made.fd >= 0) closeObjectFile(made.fd);
    made = {};
}

bool writeAllAt(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

MadeFile makeHeld(const std::filesystem::path& folder, const std::string& text) {
    static std::atomic<unsigned> counter{0};
    MadeFile made;
    for (int attempt = 0; attempt < 2 && made.fd < 0; ++attempt) {
        made.fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
        if (made.fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
            made.temporaryName = (folder / (".made." + std::to_string(wsi::currentProcessId()) + "." +
                                            std::to_string(counter.fetch_add(1))))
                                     .string();
            made.fd = ::open(made.temporaryName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (made.fd < 0) made.temporaryName.clear();
        }
        // The kind's folder is made with its first object.
        if (made.fd < 0 && errno == ENOENT && attempt == 0) {
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
        }
    }
    if (made.fd >= 0 && !(writeAllAt(made.fd, text) && lockByte(made.fd, kPresenceByte, F_RDLCK))) dropMade(made);
    return made;
}

// Puts the made file under the name; false with errno (EEXIST: the name is taken).
bool linkIn(MadeFile& made, const std::string& file) {
    if (!made.temporaryName.empty()) {
        if (::link(made.temporaryName.c_str(), file.c_str()) != 0) return false;
        ::unlink(made.temporaryName.c_str());
        made.temporaryName.clear();
        return true;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(made.fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// What a look at a file found under the name finds.
enum class Found { Held, Gone, Unreadable };

// Joins the object of the file open as fd when someone holds it (fd then keeps the shared lock).
// Gone: the file is no longer the object's, or was a dead process's and its name is cleared.
Found lookAt(int fd, const std::string& file) {
    if (!lockByte(fd, kLookByte, F_WRLCK, true)) return Found::Unreadable;
    Found found = Found::Unreadable;
    struct stat status {};
    // The shared lock waits out a last holder's removal, which ends with the name gone.
    if (lockByte(fd, kPresenceByte, F_RDLCK, true) && ::fstat(fd, &status) == 0) {
        // Someone besides this look holds it when the shared lock cannot turn exclusive.
        if (status.st_nlink == 0) {
            found = Found::Gone;
        } else if (!lockByte(fd, kPresenceByte, F_WRLCK)) {
            found = Found::Held;
        } else {
            ::unlink(file.c_str());
            found = Found::Gone;
        }
    }
    // Given back here rather than by the close: a child forked meanwhile shares this open.
    lockByte(fd, kLookByte, F_UNLCK);
    return found;
}

// Makes the object's file (create: unless the name is taken) or joins the one under the name.
// Returns the descriptor that holds it, with made telling which; -1 with missing when, without
// create, nobody holds an object of the name.
int joinObjectFile(const std::filesystem::path& folder, const std::string& file, bool create, const std::string& listText,
                   bool& made, bool& missing) {
    made = false;
    missing = false;
    MadeFile ours;
    if (create) {
        ours = makeHeld(folder, listText);
        if (ours.fd < 0) return -1;
    }
    // Each new round follows a holder's removal by another process: a name that changes under
    // every look for this long fails rather than spin.
    for (int round = 0; round < 1000; ++round) {
        if (create) {
            if (linkIn(ours, file)) {
                made = true;
                return ours.fd;
            }
            if (errno != EEXIST) break;
        }
        const int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && create && errno == ENOENT) continue;
        if (fd < 0) {
            missing = !create;
            break;
        }
        const Found found = lookAt(fd, file);
        if (found == Found::Held) {
            dropMade(ours);
            return fd;
        }
        closeObjectFile(fd);
        if (found == Found::Unreadable) break;
    }
    dropMade(ours);
    return -1;
}

// Lets go of an object's file; the last holder on the machine removes it. Where the name may have
// been taken from the file while it was held (a destroyed namespace), it is removed only while
// it is still the file's.
void leaveObjectFile(int fd, const std::string& file, bool nameMayBeGone) {
    if (lockByte(fd, kPresenceByte, F_WRLCK)) {
        struct stat status {};
        if (!nameMayBeGone || (::fstat(fd, &status) == 0 && status.st_nlink > 0)) ::unlink(file.c_str());
    }
    closeObjectFile(fd);
}

// A named mutex on the machine is an object file (see above) in objects/mutex or in its
// namespace's folder; its ownership is a lock on byte 1. Locks of a process that died are gone
// with it, so a dead process's mutex is gone too. The last holder that lets go removes the file,
// so that the names ever used leave nothing behind (and one file made and removed is all a
// mutex costs the disk).
class MutexObject : public wsi::KernelObject {
public:
    MutexObject(int fd, std::string file = {}, wsi::DaclRecord list = {})
        : list(std::move(list)), fd_(fd), file_(std::move(file)), process_(wsi::currentProcessId()) {}
    ~MutexObject() override {
        if (fd_ < 0) return;
        // A forked child shares its parent's locks through the same open: it only lets go of its copy.
        if (!file_.empty() && process_ == wsi::currentProcessId()) leaveObjectFile(fd_, file_, false);
        else ::close(fd_);
    }
    bool waitable() const override { return true; }
    bool polled() const override { return fd_ >= 0; }
    bool signaled(DWORD threadId) const override {
        if (owner_ == threadId) return true;
        if (owner_ != 0) return false;
        if (fd_ < 0 || crossHeld_) return true;
        // Another process may own it: take the machine-wide ownership now if it is free.
        if (!lockByte(fd_, kOwnerByte, F_WRLCK)) return false;
        crossHeld_ = true;
        return true;
    }
    void withdraw(DWORD) override {
        if (owner_ == 0 && crossHeld_) freeIt();
    }
    bool consume(DWORD threadId) override {
        if (owner_ == threadId) {
            ++count_;
            return false;
        }
        owner_ = threadId;
        count_ = 1;
        const bool abandoned = abandoned_;
        abandoned_ = false;
        return abandoned;
    }
    bool release(DWORD threadId) {
        if (owner_ != threadId || count_ == 0) return false;
        if (--count_ == 0) freeIt();
        return true;
    }
    void abandonBy(DWORD threadId) {
        if (owner_ != threadId) return;
        count_ = 0;
        abandoned_ = true;
        freeIt();
    }

    // The access list it was created with, which every later creator and opener passes.
    const wsi::DaclRecord list;

private:
    void freeIt() {
        owner_ = 0;
        if (crossHeld_) {
            lockByte(fd_, kOwnerByte, F_UNLCK);
            crossHeld_ = false;
        }
    }
    int fd_;
    std::string file_;
    DWORD process_;
    DWORD owner_ = 0;
    DWORD count_ = 0;
    bool abandoned_ = false;
    mutable bool crossHeld_ = false;
};

struct NamedObjects {
    std::mutex lock;
    std::map<std::u16string, std::weak_ptr<wsi::KernelObject>> byName;
};

NamedObjects& named() {
    static NamedObjects* n = [] {
        auto* created = new NamedObjects;
        wsi::onMachineReload([created] {
            std::lock_guard<std::mutex> guard(created->lock);
            created->byName.clear();
        });
        // A forked child is another process: a name it opens is its own open of the object, never
        // its parent's (whose locks it would share, and with them the parent's ownership).
        ::pthread_atfork(nullptr, nullptr, [] {
            NamedObjects& own = named();
            new (&own.lock) std::mutex;  // another thread of the parent may have held it
            own.byName.clear();
        });
        return created;
    }();
    return *n;
}

std::string fileSafeName(std::u16string_view name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char16_t c : name) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.') {
            out.push_back(static_cast<char>(c));
        } else {
            out += "%";
            for (int shift = 12; shift >= 0; shift -= 4) out.push_back(hex[(c >> shift) & 0xF]);
        }
    }
    return out;
}

// The aliases this process gave the private namespaces it created or opened, latest first.
struct Alias {
    std::u16string prefix;
    std::string key;        // the namespace's identity on the machine
    const void* owner;      // the handle's object that made the alias
};
struct Aliases {
    std::mutex lock;
    std::vector<Alias> list;
};

Aliases& aliases() {
    static Aliases* a = [] {
        auto* created = new Aliases;
        wsi::onMachineReload([created] {
            std::lock_guard<std::mutex> guard(created->lock);
            created->list.clear();
        });
        // A forked child is another process: it reaches a namespace only by opening it itself.
        ::pthread_atfork(nullptr, nullptr, [] {
            Aliases& own = aliases();
            new (&own.lock) std::mutex;  // another thread of the parent may have held it
            own.list.clear();
        });
        return created;
    }();
    return *a;
}

// Where a named object lives: its key in this process's table (a namespace's objects start with
// a zero unit, which no name given by a caller holds) and the machine's folder of its files.
struct ObjectPlace {
    std::u16string key;
    std::string store;
    std::u16string leaf;
};

bool placeOf(std::u16string_view name, const char* kind, ObjectPlace& place, DWORD& error) {
    place = {std::u16string(name), std::string("objects/") + kind, std::u16string(name)};
    const size_t cut = name.find(u'\\');
    if (cut == std::u16string_view::npos) return true;
    const std::u16string_view prefix = name.substr(0, cut);
    for (const char16_t* machineWide : {u"Global", u"Local", u"Session"})
        if (wsi::equalNoCase(prefix, machineWide)) return true;
    Aliases& a = aliases();
    std::lock_guard<std::mutex> guard(a.lock);
    for (const Alias& alias : a.list) {
        if (!wsi::equalNoCase(alias.prefix, prefix)) continue;
        const std::u16string rest(name.substr(cut + 1));
        place.key = std::u16string(1, u'\0') + wsi::toUtf16(alias.key) + u'\0' + rest;
        place.store = "objects/namespace/" + alias.key + "/" + kind;
        place.leaf = rest;
        return true;
    }
    // No folder of objects has that name.
    error = ERROR_PATH_NOT_FOUND;
    return false;
}

template <typename T>
std::shared_ptr<T> findNamed(std::u16string_view name, bool& wrongType, bool& found) {
    found = false;
    wrongType = false;
    auto it = named().byName.find(std::u16string(name));
    if (it == named().byName.end()) return nullptr;
    auto object = it->second.lock();
    if (!object) return nullptr;
    found = true;
    auto typed = std::dynamic_pointer_cast<T>(object);
    wrongType = !typed;
    return typed;
}

// What a mutex's rights mean as generic ones: read, write, execute, all.
constexpr DWORD kMutexGenericMap[4] = {0x00020001, 0x00020000, 0x00120000, MUTEX_ALL_ACCESS};
// And a namespace's (a folder of objects: query, traverse, create object, create folder).
constexpr DWORD kDirectoryAllAccess = 0x000F000F;
constexpr DWORD kDirectoryGenericMap[4] = {0x00020003, 0x0002000C, 0x00020003, kDirectoryAllAccess};

bool grants(const wsi::DaclRecord& list, DWORD desired, const DWORD (&genericMap)[4]) {
    if (desired == 0) return true;
    return wsi::grantedAccess(list, desired, false, genericMap) != 0;
}

// The list an object is created with: the one its descriptor carries, else the creator's token's
// default. False for a malformed descriptor.
bool listOfNew(const SECURITY_ATTRIBUTES* attributes, wsi::DaclRecord& list) {
    std::optional<wsi::DaclRecord> given;
    if (!wsi::daclOfAttributes(attributes, given)) return false;
    list = given ? *given : wsi::tokenDefaultDacl();
    return true;
}

// The list kept in a named object's file; false when it cannot be read (which keeps everyone out).
bool readListAt(int fd, wsi::DaclRecord& list) {
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    list = {};
    return wsi::parseDaclText(text, list);
}

// Joins the machine-wide mutex of the name, or makes it; the caller holds named().lock. Without
// create, only a mutex that another process holds is joined. The maker's list is in the file,
// and everyone after it is checked against that list.
std::shared_ptr<MutexObject> attachNamedMutex(const ObjectPlace& place, bool create, DWORD desired,
                                              const wsi::DaclRecord& newList, bool& existed, DWORD& error) {
    existed = false;
    const auto folder = wsi::machine().root() / place.store;
    const std::string file = (folder / fileSafeName(place.leaf)).string();
    bool made = false;
    bool missing = false;
    const int fd = joinObjectFile(folder, file, create, create ? wsi::daclText(newList) : std::string(), made, missing);
    if (fd < 0) {
        error = missing ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
        return nullptr;
    }
    existed = !made;
    wsi::DaclRecord list = newList;
    if (existed && !(readListAt(fd, list) && grants(list, desired, kMutexGenericMap))) {
        leaveObjectFile(fd, file, false);
        error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    auto mutex = std::make_shared<MutexObject>(fd, file, std::move(list));
    // Names whose objects are all gone are dropped, so the table holds what is in use.
    std::erase_if(named().byName, [](const auto& entry) { return entry.second.expired(); });
    named().byName[place.key] = mutex;
    return mutex;
}

// ---- Private namespaces ----

constexpr uint32_t kBoundaryMagic = 0x42444E59;

struct Boundary {
    uint32_t magic = kBoundaryMagic;
    std::u16string name;
    std::vector<std::string> sids;  // binary
};

Boundary* boundaryOf(const void* descriptor) {
    auto* boundary = static_cast<Boundary*>(const_cast<void*>(descriptor));
    return boundary != nullptr && boundary->magic == kBoundaryMagic ? boundary : nullptr;
}

// A namespace is known on the machine by its boundary: the name and the set of SIDs.
std::string namespaceKey(const Boundary& boundary) {
    std::vector<std::u16string> sids;
    for (const std::string& sid : boundary.sids) sids.push_back(wsi::sidToText(sid.data()));
    std::sort(sids.begin(), sids.end());
    sids.erase(std::unique(sids.begin(), sids.end()), sids.end());
    std::u16string whole = boundary.name;
    for (const std::u16string& sid : sids) whole += u"|" + sid;
    std::string key = fileSafeName(whole);
    if (key.size() <= 160) return key;
    // Too long for a host name: its FNV-1a digest stands for it.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : key) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    char digest[20];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
    return key.substr(0, 140) + "~" + digest;
}

// A namespace on the machine is an object file (as a mutex's), objects/namespace/<key>.exists,
// holding the namespace's list.
class NamespaceObject : public wsi::KernelObject {
public:
    NamespaceObject(int existsFd, std::string file)
        : existsFd_(existsFd), file_(std::move(file)), process_(wsi::currentProcessId()) {}
    ~NamespaceObject() override {
        {
            Aliases& a = aliases();
            std::lock_guard<std::mutex> guard(a.lock);
            std::erase_if(a.list, [this](const Alias& alias) { return alias.owner == this; });
        }
        // A forked child shares its parent's lock through the same open: it only lets go of its copy.
        if (process_ == wsi::currentProcessId()) leaveObjectFile(existsFd_, file_, true);
        else ::close(existsFd_);
    }
    // No one opens it after this; those who hold it keep it. Its name goes only while it is still
    // this namespace's: another holder may have destroyed it, and someone made a new one since.
    void destroy() {
        if (!lockByte(existsFd_, kLookByte, F_WRLCK, true)) return;
        struct stat status {};
        if (::fstat(existsFd_, &status) == 0 && status.st_nlink > 0) ::unlink(file_.c_str());
        lockByte(existsFd_, kLookByte, F_UNLCK);
    }

private:
    int existsFd_;
    std::string file_;
    DWORD process_;
};

HANDLE joinNamespace(const SECURITY_ATTRIBUTES* attributes, const void* descriptor, LPCWSTR alias, bool create) {
    const Boundary* boundary = boundaryOf(descriptor);
    if (boundary == nullptr || boundary->sids.empty() || alias == nullptr || *alias == 0 ||
        std::u16string_view(alias).find(u'\\') != std::u16string_view::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only a process inside the boundary may make or find the namespace.
    for (const std::string& sid : boundary->sids) {
        if (!wsi::tokenHolds(sid)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
    }
    wsi::DaclRecord list;
    if (create && !listOfNew(attributes, list)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return nullptr;
    }
    const std::string key = namespaceKey(*boundary);
    const auto folder = wsi::machine().root() / "objects/namespace";
    const std::string file = (folder / (key + ".exists")).string();
    bool made = false;
    bool missing = false;
    const int existsFd = joinObjectFile(folder, file, create, create ? wsi::daclText(list) : std::string(), made, missing);
    DWORD error = ERROR_SUCCESS;
    if (existsFd < 0) error = missing ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
    else if (create && !made) error = ERROR_ALREADY_EXISTS;
    else if (!create && !(readListAt(existsFd, list) && grants(list, kDirectoryAllAccess, kDirectoryGenericMap)))
        error = ERROR_ACCESS_DENIED;
    if (error != ERROR_SUCCESS) {
        if (existsFd >= 0) leaveObjectFile(existsFd, file, true);
        SetLastError(error);
        return nullptr;
    }
    auto joined = std::make_shared<NamespaceObject>(existsFd, file);
    {
        Aliases& a = aliases();
        std::lock_guard<std::mutex> guard(a.lock);
        a.list.insert(a.list.begin(), Alias{alias, key, joined.get()});
    }
    HANDLE handle = wsi::insertHandle(joined);
    SetLastError(ERROR_SUCCESS);
    return handle;
}

}  // namespace

// A per-thread list of owned mutexes, abandoned when the thread ends. The list lives on the
// heap, shared with the exit work: thread-local objects end in the reverse order of their
// creation, so the work may run after this thread's record of the list is gone.
namespace {
using MutexList = std::vector<std::weak_ptr<MutexObject>>;
struct OwnedMutexes {
    std::shared_ptr<MutexList> list;
};
thread_local OwnedMutexes ownedMutexes;

void abandonAll(MutexList& list, DWORD tid) {
    for (auto& weak : list)
        if (auto m = weak.lock()) m->abandonBy(tid);
    list.clear();
}

// Makes the thread's list, with room for more mutexes, before a wait may give it one: noting a
// mutex had then needs no memory, so a refused allocation never leaves one owned unrecorded.
void roomForOwned(DWORD more) {
    if (!ownedMutexes.list) {
        ownedMutexes.list = std::make_shared<MutexList>();
        // Threads made by CreateThread abandon theirs before their handle is signalled; this
        // covers the others.
        const DWORD tid = wsi::currentThreadId();
        wsi::atThreadExit([tid, list = ownedMutexes.list] {
            std::lock_guard<std::mutex> guard(wsi::waitLock());
            abandonAll(*list, tid);
            wsi::notifyWaiters();
        });
    }
    MutexList& list = *ownedMutexes.list;
    list.reserve(list.size() + more);
}

void noteOwner(const std::shared_ptr<MutexObject>& mutex) {
    // Mutexes gone since are dropped here: a thread that takes a fresh mutex for every task
    // would otherwise keep a record of each for its whole life, and look through all of them.
    MutexList& list = *ownedMutexes.list;
    list.erase(std::remove_if(list.begin(), list.end(), [](const std::weak_ptr<MutexObject>& weak) { return weak.expired(); }),
               list.end());
    for (auto& weak : list)
        if (weak.lock() == mutex) return;
    list.push_back(mutex);
}
}  // namespace

void wsi::abandonOwnedMutexes() {
    if (ownedMutexes.list) abandonAll(*ownedMutexes.list, wsi::currentThreadId());
}

size_t wsi::ownedMutexRecords() { return ownedMutexes.list ? ownedMutexes.list->size() : 0; }

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    (void)attributes;
    if (name != nullptr && *name != 0) {
        ObjectPlace place;
        DWORD error = ERROR_SUCCESS;
        if (!placeOf(name, "event", place, error)) {
            SetLastError(error);
            return nullptr;
        }
        std::lock_guard<std::mutex> guard(named().lock);
        bool wrongType = false;
        bool found = false;
        auto existing = findNamed<EventObject>(place.key, wrongType, found);
        if (wrongType) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (existing) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return wsi::insertHandle(existing);
        }
        auto event = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
        named().byName[place.key] = event;
        SetLastError(ERROR_SUCCESS);
        return wsi::insertHandle(event);
    }
    SetLastError(ERROR_SUCCESS);
    return wsi::insertHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

namespace {
BOOL setEventState(HANDLE event, bool state) {
    auto e = wsi::lookupHandleAs<EventObject>(event);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(wsi::waitLock());
        e->set(state);
    }
    wsi::notifyWaiters();
    return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE event) { return setEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return setEventState(event, false); }

namespace {

// Creates the mutex, or opens the one of the name (create: as CreateMutexExW does, else as
// OpenMutexW), asking the rights given of an existing one.
HANDLE createOrOpenMutex(const SECURITY_ATTRIBUTES* attributes, LPCWSTR name, bool create, bool initialOwner,
                         DWORD desired) {
    std::shared_ptr<MutexObject> mutex;
    bool existed = false;
    if (name != nullptr && *name != 0) {
        ObjectPlace place;
        DWORD error = ERROR_SUCCESS;
        if (!placeOf(name, "mutex", place, error)) {
            SetLastError(error);
            return nullptr;
        }
        wsi::DaclRecord list;
        if (create && !listOfNew(attributes, list)) {
            SetLastError(ERROR_INVALID_SECURITY_DESCR);
            return nullptr;
        }
        std::lock_guard<std::mutex> guard(named().lock);
        bool wrongType = false;
        bool found = false;
        mutex = findNamed<MutexObject>(place.key, wrongType, found);
        if (wrongType) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (mutex) {
            existed = true;
            if (!grants(mutex->list, desired, kMutexGenericMap)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
        } else {
            // Without create, present on the machine only while another process holds it.
            mutex = attachNamedMutex(place, create, desired, list, existed, error);
            if (!mutex) {
                SetLastError(error);
                return nullptr;
            }
        }
    } else if (!create) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    } else {
        mutex = std::make_shared<MutexObject>(-1);
    }
    // The initial ownership is asked only by the mutex's creator.
    if (initialOwner && !existed) {
        roomForOwned(1);
        std::lock_guard<std::mutex> guard(wsi::waitLock());
        if (mutex->signaled(wsi::currentThreadId())) {
            mutex->consume(wsi::currentThreadId());
            noteOwner(mutex);
        }
    }
    HANDLE handle = wsi::insertHandle(mutex);
    SetLastError(create && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

}  // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name) {
    return createOrOpenMutex(attributes, name, true, initialOwner != FALSE, MUTEX_ALL_ACCESS);
}

HANDLE CreateMutexExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags, DWORD desiredAccess) {
    if ((flags & ~static_cast<DWORD>(CREATE_MUTEX_INITIAL_OWNER)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createOrOpenMutex(attributes, name, true, (flags & CREATE_MUTEX_INITIAL_OWNER) != 0, desiredAccess);
}

HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name) {
    (void)inherit;
    return createOrOpenMutex(nullptr, name, false, false, access);
}

HANDLE CreateBoundaryDescriptorW(LPCWSTR name, ULONG flags) {
    if (name == nullptr || flags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* boundary = new Boundary;
    boundary->name = name;
    SetLastError(ERROR_SUCCESS);
    return boundary;
}

BOOL AddSIDToBoundaryDescriptor(HANDLE* boundaryDescriptor, PSID requiredSid) {
    Boundary* boundary = boundaryDescriptor != nullptr ? boundaryOf(*boundaryDescriptor) : nullptr;
    if (boundary == nullptr || !wsi::validSid(requiredSid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    boundary->sids.emplace_back(static_cast<const char*>(requiredSid), GetLengthSid(requiredSid));
    return TRUE;
}

void DeleteBoundaryDescriptor(HANDLE boundaryDescriptor) {
    if (Boundary* boundary = boundaryOf(boundaryDescriptor)) {
        boundary->magic = 0;
        delete boundary;
    }
}

HANDLE CreatePrivateNamespaceW(LPSECURITY_ATTRIBUTES attributes, LPVOID boundaryDescriptor, LPCWSTR aliasPrefix) {
    return joinNamespace(attributes, boundaryDescriptor, aliasPrefix, true);
}

HANDLE OpenPrivateNamespaceW(LPVOID boundaryDescriptor, LPCWSTR aliasPrefix) {
    return joinNamespace(nullptr, boundaryDescriptor, aliasPrefix, false);
}

BOOLEAN ClosePrivateNamespace(HANDLE handle, ULONG flags) {
    const auto space = wsi::lookupHandleAs<NamespaceObject>(handle);
    if (!space || (flags & ~static_cast<ULONG>(PRIVATE_NAMESPACE_FLAG_DESTROY)) != 0) {
        SetLastError(space ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if ((flags & PRIVATE_NAMESPACE_FLAG_DESTROY) != 0) space->destroy();
    return CloseHandle(handle) ? TRUE : FALSE;
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto m = wsi::lookupHandleAs<MutexObject>(mutex);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool released;
    {
        std::lock_guard<std::mutex> guard(wsi::waitLock());
        released = m->release(wsi::currentThreadId());
    }
    if (!released) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    wsi::notifyWaiters();
    return TRUE;
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCWSTR name) {
    (void)attributes;
    (void)name;
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return wsi::insertHandle(std::make_shared<SemaphoreObject>(initialCount, maximumCount));
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount) {
    auto s = wsi::lookupHandleAs<SemaphoreObject>(semaphore);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(wsi::waitLock());
        // Compared as room left: the sum could overflow.
        if (releaseCount <= 0 || releaseCount > s->maximum - s->count) {
            SetLastError(298);  // ERROR_TOO_MANY_POSTS
            return FALSE;
        }
        if (previousCount != nullptr) *previousCount = s->count;
        s->count += releaseCount;
    }
    wsi::notifyWaiters();
    return TRUE;
}

namespace {

DWORD waitAndTrack(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                   wsi::MessageQueue* queue, DWORD wakeMask) {
    // Windows fails a wait it has no memory for; it never throws. Both allocate before the wait
    // gives anything to this thread.
    DWORD result = WAIT_FAILED;
    try {
        roomForOwned(count);
        result = wsi::waitForObjects(count, handles, waitAll != FALSE, milliseconds, queue, wakeMask);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return WAIT_FAILED;
    }
    // Remember the mutexes the wait gave to this thread.
    auto note = [&](DWORD index) {
        if (auto m = wsi::lookupHandleAs<MutexObject>(handles[index])) noteOwner(m);
    };
    if (result < count) {
        if (waitAll) for (DWORD i = 0; i < count; ++i) note(i); else note(result);
    } else if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + count) {
        if (waitAll) for (DWORD i = 0; i < count; ++i) note(i); else note(result - WAIT_ABANDONED_0);
    }
    return result;
}

}  // namespace

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return waitAndTrack(1, &handle, FALSE, milliseconds, nullptr, 0);
}

DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable) {
    (void)alertable;
    return WaitForSingleObject(handle, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return waitAndTrack(count, handles, waitAll, milliseconds, nullptr, 0);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask) {
    auto queue = wsi::currentQueue();
    return waitAndTrack(count, handles, waitAll, milliseconds, queue.get(), wakeMask);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask, DWORD flags) {
    auto queue = wsi::currentQueue();
    const DWORD mask = wakeMask | ((flags & MWMO_INPUTAVAILABLE) != 0 ? 0x80000000u : 0);
    return waitAndTrack(count, handles, (flags & 1) != 0, milliseconds, queue.get(), mask);
}
