#include "Q7Foundation/Q7SafeSave.h"

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Q7Foundation/ProtectedDescriptor.h"
#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7FileSystem.h"

namespace Morv {

namespace {

// Names tried before a save gives up: each is drawn afresh, so only names someone keeps
// planting faster than they are drawn stop it.
constexpr int namesTried = 16;
constexpr uint32_t hexDigits = 16;

HANDLE asHandle(void* handle) {
    return static_cast<HANDLE>(handle);
}

uint32_t errorOr(uint32_t fallback) {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}

// 64 bits from the system's cryptographic generator; a counter and the tick count stand in when
// it fails, which the exclusive create keeps safe (a name taken is only skipped).
uint64_t randomBits() {
    unsigned int high = 0;
    unsigned int low = 0;
    if (rand_s(&high) == 0 && rand_s(&low) == 0) return static_cast<uint64_t>(high) << 32 | low;
    static std::atomic<uint32_t> counter{0};
    return static_cast<uint64_t>(counter.fetch_add(1)) << 32 | GetTickCount();
}

Q7String temporaryName(const Q7String& target) {
    const uint64_t bits = randomBits();
    Q7String suffix;
    suffix.format(u".%u-%08x%08x.tmp", static_cast<uint32_t>(GetCurrentProcessId()), static_cast<uint32_t>(bits >> 32),
                  static_cast<uint32_t>(bits));
    return target + suffix;
}

// The folder part of a path with its last separator, empty when there is none.
Q7String folderOf(const Q7String& path) {
    const std::u16string& text = path.str();
    const size_t cut = text.find_last_of(u"\\/");
    return cut == std::u16string::npos ? Q7String() : Q7String(text.substr(0, cut + 1));
}

Q7String leafOf(const Q7String& path) {
    const std::u16string& text = path.str();
    const size_t cut = text.find_last_of(u"\\/");
    return cut == std::u16string::npos ? path : Q7String(text.substr(cut + 1));
}

// The name upper-cased as the file system compares names, the same in every process whatever
// its locale.
std::u16string foldedName(const std::u16string& name) {
    if (name.empty()) return name;
    std::u16string folded(name.size(), u'\0');
    const int mapped = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), static_cast<int>(name.size()),
                                     folded.data(), static_cast<int>(folded.size()), nullptr, nullptr, 0);
    if (mapped == static_cast<int>(name.size())) return folded;
    // Letters outside the basic Latin ones stay as they are rather than fail the save.
    folded = name;
    for (char16_t& c : folded)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return folded;
}

// Names compared as Windows compares them, without regard to case.
bool sameLetters(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && foldedName(a) == foldedName(b);
}

bool isHex(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Whether a process of the id runs: one that cannot be opened or has an exit code is gone.
bool processRuns(uint32_t processId) {
    if (processId == GetCurrentProcessId()) return true;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

// The 128-bit id, since the 64-bit index alone does not tell files apart on every file system.
using Identity = Q7SafeSave::FileIdentity;

bool identify(HANDLE handle, Identity& identity) {
    FILE_ID_INFO information;
    if (!GetFileInformationByHandleEx(handle, FileIdInfo, &information, sizeof information)) return false;
    identity.volume = information.VolumeSerialNumber;
    for (int half = 0; half < 2; ++half) {
        identity.id[half] = 0;
        for (int i = 7; i >= 0; --i) identity.id[half] = identity.id[half] << 8 | information.FileId.Identifier[half * 8 + i];
    }
    return true;
}

// Whether the name (itself, never what a link there leads to) reaches the file of the identity.
bool nameIs(const std::u16string& path, const Identity& identity) {
    const HANDLE named = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    Identity found;
    const bool same = identify(named, found) && found == identity;
    CloseHandle(named);
    return same;
}

// Whether the list has entries and every one of them was inherited.
bool onlyInherited(PACL dacl) {
    if (dacl->AceCount == 0) return false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry)) return false;
        if ((static_cast<const ACE_HEADER*>(entry)->AceFlags & INHERITED_ACE) == 0) return false;
    }
    return true;
}

// Turns this process holds, by the name of the file's turn, each with the thread that holds it.
// The machine-wide turn is a mutex, which belongs to a thread and lets that thread in again: a
// second saver of one file on the holding thread is kept out here. Other threads wait at the
// mutex itself, so that a turn whose thread ended without giving it back (abandoned) is had by
// them as by other processes.
struct HeldTurns {
    std::mutex lock;
    std::map<std::u16string, uint64_t> holders;
    DWORD process = 0;  // a copy of a process (forked) holds none of its turns
};

// Taken with its lock held.
std::map<std::u16string, uint64_t>& holdersOf(HeldTurns& turns) {
    if (turns.process != GetCurrentProcessId()) {
        turns.holders.clear();
        turns.process = GetCurrentProcessId();
    }
    return turns.holders;
}

HeldTurns& heldTurns() {
    static HeldTurns* turns = new HeldTurns;
    return *turns;
}

void putMutexBack(HANDLE handle);

// The mutexes of turns whose lock went on another thread while the thread that took the turn
// runs on: they stay open, with that thread, until it ends (the last handle of a mutex closed
// would end the mutex, and the turn with it).
struct LeftTurns {
    std::mutex lock;
    std::set<uint64_t> running;               // the marks of the threads that took a turn
    std::multimap<uint64_t, HANDLE> mutexes;  // by the mark of the thread that holds the turn
};

LeftTurns& leftTurns() {
    static LeftTurns* turns = new LeftTurns;
    return *turns;
}

// This thread's mark, never given to another thread of the process (a thread's id may be).
// When the thread ends, the mutexes left with it are put back.
uint64_t threadMark() {
    struct Mark {
        uint64_t value;
        Mark() {
            static std::atomic<uint64_t> next{1};
            value = next.fetch_add(1);
            LeftTurns& turns = leftTurns();
            std::lock_guard<std::mutex> guard(turns.lock);
            try {
                turns.running.insert(value);
            } catch (const std::bad_alloc&) {
                // Not known to run: a lock of this thread gone on another puts its mutexes back.
            }
        }
        ~Mark() {
            std::vector<HANDLE> left;
            {
                LeftTurns& turns = leftTurns();
                std::lock_guard<std::mutex> guard(turns.lock);
                turns.running.erase(value);
                const auto [first, last] = turns.mutexes.equal_range(value);
                for (auto it = first; it != last; ++it) left.push_back(it->second);
                turns.mutexes.erase(first, last);
            }
            for (const HANDLE mutex : left) putMutexBack(mutex);
        }
    };
    thread_local const Mark mark;
    return mark.value;
}

// Leaves the mutex with the thread of the mark while it runs; false when it has ended.
bool leaveWithTaker(uint64_t taker, HANDLE mutex) {
    LeftTurns& turns = leftTurns();
    std::lock_guard<std::mutex> guard(turns.lock);
    if (turns.running.count(taker) == 0) return false;
    try {
        turns.mutexes.emplace(taker, mutex);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool heldByThisThread(const std::u16string& key) {
    HeldTurns& turns = heldTurns();
    std::lock_guard<std::mutex> guard(turns.lock);
    const auto& holders = holdersOf(turns);
    const auto found = holders.find(key);
    return found != holders.end() && found->second == threadMark();
}

void noteHeld(const std::u16string& key) {
    HeldTurns& turns = heldTurns();
    std::lock_guard<std::mutex> guard(turns.lock);
    holdersOf(turns)[key] = threadMark();
}

void noteGivenBack(const std::u16string& key) {
    HeldTurns& turns = heldTurns();
    std::lock_guard<std::mutex> guard(turns.lock);
    auto& holders = holdersOf(turns);
    const auto found = holders.find(key);
    if (found != holders.end() && found->second == threadMark()) holders.erase(found);
}

void appendHex(std::u16string& text, uint64_t value, int digits) {
    static const char16_t hex[] = u"0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += hex[(value >> shift) & 0xF];
}

// Whether the SID is the system's, the administrators', or one of the accounts and per-service
// SIDs ("NT SERVICE\...", the installer service that owns Windows' own folders among them)
// services run as, which no signed-in user's program holds.
bool isSystemAdministratorsOrService(PSID sid) {
    if (sid == nullptr || !IsValidSid(sid)) return false;
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) return false;
    // Compared where it lies: nothing between the conversion and its release may throw.
    const std::u16string_view id(text);
    const bool known = id == u"S-1-5-18" || id == u"S-1-5-32-544" || id == u"S-1-5-19" || id == u"S-1-5-20" ||
                       id.substr(0, 9) == u"S-1-5-80-";
    LocalFree(text);
    return known;
}

// Whether a signed-in user's program, not elevated, may change the open folder: add or delete its
// entries, delete it, change its list or its owner. An owner or a granted entry of anyone but the
// system, the administrators and the services with such a right, a list that cannot be read, or
// none at all, says it may.
bool ordinaryProgramsMayChange(HANDLE folder) {
    constexpr DWORD changes = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                              WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return true;
    // Freed however the look ends.
    const std::unique_ptr<void, decltype(&LocalFree)> held(descriptor, &LocalFree);
    bool may = dacl == nullptr || !isSystemAdministratorsOrService(owner);
    for (DWORD i = 0; !may && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry)) {
            may = true;
            break;
        }
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // A denial takes nothing from the answer; an entry of a kind not known here might grant.
        if (header->AceType == ACCESS_DENIED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE ||
            ((allowed->Mask & changes) != 0 && !isSystemAdministratorsOrService(const_cast<DWORD*>(&allowed->SidStart))))
            may = true;
    }
    return may;
}

// A self-relative descriptor whose list, protected from inheritance, grants each SID its rights.
std::vector<uint8_t> listDescriptor(std::initializer_list<std::pair<const char16_t*, DWORD>> grants) {
    std::vector<std::pair<PSID, DWORD>> sids;
    for (const auto& [text, rights] : grants) {
        PSID sid = nullptr;
        if (!ConvertStringSidToSidW(text, &sid)) break;
        sids.emplace_back(sid, rights);
    }
    std::vector<uint8_t> descriptor;
    if (sids.size() == grants.size()) descriptor = protectedDescriptor(sids, NO_INHERITANCE);
    for (const auto& granted : sids) LocalFree(granted.first);
    return descriptor;
}

// What a saver asks of a turn: to wait for it and give it back.
constexpr DWORD turnRights = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// The administrators' turns: only the system and the administrators reach them.
const std::vector<uint8_t>& administratorsOnly() {
    static const std::vector<uint8_t> descriptor =
        listDescriptor({{u"S-1-5-18", GENERIC_ALL}, {u"S-1-5-32-544", GENERIC_ALL}});
    return descriptor;
}

// The machine's turns: every saver, elevated or not, waits for the same one.
const std::vector<uint8_t>& everySaver() {
    static const std::vector<uint8_t> descriptor = listDescriptor(
        {{u"S-1-5-18", GENERIC_ALL}, {u"S-1-5-32-544", GENERIC_ALL}, {u"S-1-5-11", turnRights}});
    return descriptor;
}

// The namespace of the administrators' turns, made or opened once and kept for the process.
// Only a process whose token holds the administrators' group may make or open it, so no other
// program can plant, hold or list-lock a name inside.
constexpr const char16_t* turnSpaceAlias = u"MorvSaveTurns";

struct TurnSpace {
    std::mutex lock;
    HANDLE handle = nullptr;
    DWORD process = 0;  // whose handle it is: a copy of a process (forked) has none of its own
    // Counts the namespace's opens: a thread that finds the alias gone leaves only the open it
    // used, never one another thread has made since.
    uint64_t opened = 0;
};

TurnSpace& turnSpace() {
    static TurnSpace* space = new TurnSpace;
    return *space;
}

// 0 once this process has the namespace, with the count of the open it has (joined);
// ERROR_ACCESS_DENIED for a process outside the administrators' boundary; another Windows error
// when it could not be had.
DWORD joinTurnSpace(uint64_t& joined) {
    TurnSpace& space = turnSpace();
    std::lock_guard<std::mutex> guard(space.lock);
    if (space.handle != nullptr && space.process == GetCurrentProcessId()) {
        joined = space.opened;
        return ERROR_SUCCESS;
    }
    space.handle = nullptr;
    HANDLE boundary = CreateBoundaryDescriptorW(u"MorvSaveTurns", 0);
    if (boundary == nullptr) return errorOr(ERROR_ACCESS_DENIED);
    PSID administrators = nullptr;
    DWORD error = ERROR_SUCCESS;
    if (!ConvertStringSidToSidW(u"S-1-5-32-544", &administrators) || !AddSIDToBoundaryDescriptor(&boundary, administrators)) {
        error = errorOr(ERROR_ACCESS_DENIED);
    } else {
        // Only read by the call.
        SECURITY_ATTRIBUTES security = {sizeof security, const_cast<uint8_t*>(administratorsOnly().data()), FALSE};
        // Made by the first administrator's saver, opened by the others; one that went between
        // the two looks is made again.
        for (int attempt = 0; attempt < 4 && space.handle == nullptr; ++attempt) {
            space.handle = CreatePrivateNamespaceW(&security, boundary, turnSpaceAlias);
            if (space.handle != nullptr) break;
            error = errorOr(ERROR_ACCESS_DENIED);
            if (error != ERROR_ALREADY_EXISTS) break;
            space.handle = OpenPrivateNamespaceW(boundary, turnSpaceAlias);
            error = space.handle != nullptr ? ERROR_SUCCESS : errorOr(ERROR_ACCESS_DENIED);
            if (error != ERROR_PATH_NOT_FOUND) break;
        }
        if (space.handle != nullptr) {
            space.process = GetCurrentProcessId();
            joined = ++space.opened;
            error = ERROR_SUCCESS;
        }
    }
    LocalFree(administrators);
    DeleteBoundaryDescriptor(boundary);
    return error;
}

// The mutexes of recent turns, kept open by name: a file saved and read again and again (a
// setup file, the configuration) then makes and opens no new mutex for each turn. One is in use
// while a lock waits for it or holds it; those not in use are closed, the least recently used
// first, beyond a few. Keeping one open only keeps the mutex in being, as any saver holding its
// turn does.
constexpr size_t mutexesKept = 8;

struct KeptMutexes {
    struct Kept {
        std::u16string name;
        HANDLE handle = nullptr;
        int users = 0;
        uint64_t used = 0;
        bool stale = false;  // its namespace was left: closed once no lock uses it
    };
    std::mutex lock;
    std::vector<Kept> kept;
    uint64_t clock = 0;
    DWORD process = 0;  // a copy of a process (forked) takes none of its mutexes
};

KeptMutexes& keptMutexes() {
    static KeptMutexes* mutexes = new KeptMutexes;
    return *mutexes;
}

// Taken with its lock held.
std::vector<KeptMutexes::Kept>& keptOf(KeptMutexes& mutexes) {
    if (mutexes.process != GetCurrentProcessId()) {
        mutexes.kept.clear();
        mutexes.process = GetCurrentProcessId();
    }
    return mutexes.kept;
}

// Closes the least recently used of those not in use beyond the few kept. Taken with the lock.
void closeUnusedBeyondKept(std::vector<KeptMutexes::Kept>& kept) {
    while (kept.size() > mutexesKept) {
        auto oldest = kept.end();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (it->users == 0 && (oldest == kept.end() || it->used < oldest->used)) oldest = it;
        if (oldest == kept.end()) return;
        CloseHandle(oldest->handle);
        kept.erase(oldest);
    }
}

// The mutex of the name kept open (of a namespace not left), now in use by the caller; null when
// none is. Taken with the lock held.
HANDLE useKept(KeptMutexes& mutexes, const std::u16string& name) {
    for (KeptMutexes::Kept& entry : keptOf(mutexes))
        if (!entry.stale && entry.name == name) {
            ++entry.users;
            entry.used = ++mutexes.clock;
            return entry.handle;
        }
    return nullptr;
}

HANDLE useKeptMutex(const std::u16string& name) {
    KeptMutexes& mutexes = keptMutexes();
    std::lock_guard<std::mutex> guard(mutexes.lock);
    return useKept(mutexes, name);
}

// Keeps a mutex just made or opened, in use by the caller. Where another thread kept one of the
// name meanwhile, that one is used and the caller's closed: every thread waits at one handle.
HANDLE keepMutex(const std::u16string& name, HANDLE made) {
    KeptMutexes& mutexes = keptMutexes();
    std::lock_guard<std::mutex> guard(mutexes.lock);
    if (HANDLE found = useKept(mutexes, name)) {
        CloseHandle(made);
        return found;
    }
    auto& kept = keptOf(mutexes);
    try {
        kept.push_back({name, made, 1, ++mutexes.clock, false});
    } catch (const std::bad_alloc&) {
        // Not kept: the lock closes it itself when done.
        return made;
    }
    closeUnusedBeyondKept(kept);
    return made;
}

// A lock done with a mutex: kept open for the next turn, or closed when it was never kept.
void putMutexBack(HANDLE handle) {
    KeptMutexes& mutexes = keptMutexes();
    std::lock_guard<std::mutex> guard(mutexes.lock);
    auto& kept = keptOf(mutexes);
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->handle != handle) continue;
        if (--it->users == 0 && it->stale) {
            CloseHandle(it->handle);
            kept.erase(it);
        }
        closeUnusedBeyondKept(kept);
        return;
    }
    CloseHandle(handle);
}

// Forgets a namespace whose alias no longer answers, so the next turn opens it again, and with it
// the mutexes kept of its names: a turn of the namespace opened again is another mutex. Only the
// open the caller used (joined) is left: one another thread has opened since stays.
void leaveTurnSpace(uint64_t joined) {
    {
        TurnSpace& space = turnSpace();
        std::lock_guard<std::mutex> guard(space.lock);
        if (space.opened != joined) return;
        if (space.handle != nullptr && space.process == GetCurrentProcessId()) ClosePrivateNamespace(space.handle, 0);
        space.handle = nullptr;
    }
    KeptMutexes& mutexes = keptMutexes();
    std::lock_guard<std::mutex> guard(mutexes.lock);
    auto& kept = keptOf(mutexes);
    const std::u16string_view alias(turnSpaceAlias);
    for (auto it = kept.begin(); it != kept.end();) {
        if (it->name.size() <= alias.size() || it->name.compare(0, alias.size(), alias) != 0 || it->name[alias.size()] != u'\\') {
            ++it;
        } else if (it->users == 0) {
            CloseHandle(it->handle);
            it = kept.erase(it);
        } else {
            it->stale = true;
            ++it;
        }
    }
}

// The file's last name as Windows reaches the file by it: without the blanks and dots that end a
// plain name (a "\\?\" name keeps them), the long name for a short one, folded as names compare.
std::u16string comparedLeaf(const Q7String& target) {
    std::u16string leaf = leafOf(target).str();
    const std::u16string& text = target.str();
    const bool verbatim = text.size() >= 4 && text.compare(0, 4, u"\\\\?\\") == 0;
    if (!verbatim)
        while (!leaf.empty() && (leaf.back() == u'.' || leaf.back() == u' ')) leaf.pop_back();
    // Only a name with a tilde can be a short one: the others cost no look at the folder.
    if (leaf.find(u'~') != std::u16string::npos && leaf.find_first_of(u"*?") == std::u16string::npos) {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW(Q7SafeSave::apiPath(target).c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            leaf = found.cFileName;
            FindClose(search);
        }
    }
    return foldedName(leaf);
}

// Where a target's turn is: its name (without a namespace's prefix), the target's folder held
// open for the turn, and whether a signed-in user's program may change that folder.
struct TurnPlace {
    std::u16string leaf;
    HANDLE folder = INVALID_HANDLE_VALUE;  // closed with the place unless taken
    bool ordinaryMayChange = true;

    TurnPlace() = default;
    TurnPlace(const TurnPlace&) = delete;
    TurnPlace& operator=(const TurnPlace&) = delete;
    ~TurnPlace() {
        if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
    }
    HANDLE takeFolder() {
        const HANDLE taken = folder;
        folder = INVALID_HANDLE_VALUE;
        return taken;
    }
};

// The turn's name: the identity (volume and id) of the folder the target lies in, whatever
// spelling reaches it, and the target's last name as Windows compares names. It names a
// kernel object, not a file: nothing in the folder can open, hold, plant or move it. The folder
// stays open, not shared for deletion, for as long as the turn is held, so that it cannot be
// moved aside or replaced at its path while a saver writes in it (a second saver of the path
// would otherwise reach another folder, and another turn).
bool findTurn(const Q7String& target, TurnPlace& place, uint32_t& error) {
    std::u16string folder = folderOf(target).str();
    if (folder.empty()) folder.assign(1, u'.');
    // "C:\" stays a root; "C:\data\" is opened as "C:\data".
    if (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/') && !(folder.size() == 3 && folder[1] == u':'))
        folder.pop_back();
    const std::u16string path = Q7SafeSave::apiPath(Q7String(folder));
    constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE opened = CreateFileW(path.c_str(), READ_CONTROL, sharing, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr);
    // A folder whose list this saver may not read is one others may change.
    const bool listed = opened != INVALID_HANDLE_VALUE;
    if (!listed && GetLastError() == ERROR_ACCESS_DENIED)
        opened = CreateFileW(path.c_str(), 0, sharing, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        // A folder that is not there is, for the target, a path that is not found.
        error = errorOr(ERROR_PATH_NOT_FOUND);
        if (error == ERROR_FILE_NOT_FOUND) error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    // Held by the place from here: whatever fails or throws below, it is closed.
    place.folder = opened;
    Identity identity;
    if (!identify(opened, identity)) {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    place.ordinaryMayChange = !listed || ordinaryProgramsMayChange(opened);
    // FNV-1a over the folded last name: two names that share a value only share a turn.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char16_t c : comparedLeaf(target)) {
        for (const uint8_t byte : {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)}) {
            hash ^= byte;
            hash *= 0x100000001b3ull;
        }
    }
    place.leaf = u"MorvSaveTurn.";
    appendHex(place.leaf, identity.volume, 16);
    place.leaf += u'.';
    appendHex(place.leaf, identity.id[1], 16);
    appendHex(place.leaf, identity.id[0], 16);
    place.leaf += u'.';
    appendHex(place.leaf, hash, 16);
    return true;
}

// Whether this process's token holds the administrators' group, enabled.
bool isElevated() {
    PSID administrators = nullptr;
    if (!ConvertStringSidToSidW(u"S-1-5-32-544", &administrators)) return false;
    BOOL member = FALSE;
    const bool elevated = CheckTokenMembership(nullptr, administrators, &member) && member;
    LocalFree(administrators);
    return elevated;
}

// The mutexes of a turn, in the order they are taken, each with the list it is made with.
struct TurnNames {
    std::u16string first;
    const std::vector<uint8_t>* firstList = nullptr;
    std::u16string second;  // empty when the first alone is the turn
    uint64_t spaceJoined = 0;  // the namespace's open the first is made in
};

// The turn's names. Every saver of the administrators takes its turn in their namespace, where
// no other program can make, hold or lock out a name, whatever the folder's list says now or
// says by the time the next saver looks. A saver outside it (a signed-in user's program, a
// service account's) takes the machine's name. Where a signed-in user's program may change the
// folder, it may be a saver of the file as well: the administrators' savers take the machine's
// name too, after their own (whoever may change that folder gains nothing by stalling its turn).
// Where only the system, the administrators and services may change it, nobody who can merely
// read the folder and foresee the machine's name can stall or fail an administrator's save.
bool turnNames(const TurnPlace& place, TurnNames& names, uint32_t& error) {
    const DWORD joined = joinTurnSpace(names.spaceJoined);
    if (joined == ERROR_SUCCESS) {
        names.first = std::u16string(turnSpaceAlias) + u"\\" + place.leaf;
        names.firstList = &administratorsOnly();
        if (place.ordinaryMayChange) names.second = u"Global\\" + place.leaf;
        return true;
    }
    // An administrator refused the namespace finds it made by someone else with another list:
    // the save fails rather than meet ordinary programs at the machine's name.
    if (joined != ERROR_ACCESS_DENIED || isElevated()) {
        error = joined;
        return false;
    }
    names.first = u"Global\\" + place.leaf;
    names.firstList = &everySaver();
    return true;
}

// Makes or opens one of a turn's mutexes and waits for it until the deadline; the handle, or
// null with the error. spaceJoined: the namespace's open a name in it is made in.
HANDLE takeMutex(const std::u16string& name, const std::vector<uint8_t>& list, uint64_t spaceJoined, DWORD start,
                 uint32_t waitMs, uint32_t& error) {
    HANDLE mutex = useKeptMutex(name);
    if (mutex == nullptr) {
        // Only read by the call.
        SECURITY_ATTRIBUTES security = {sizeof security, const_cast<uint8_t*>(list.data()), FALSE};
        mutex = CreateMutexExW(&security, name.c_str(), 0, turnRights);
        // The namespace's alias is the process's own: where it no longer answers, it is opened again.
        if (mutex == nullptr && GetLastError() == ERROR_PATH_NOT_FOUND && &list == &administratorsOnly()) {
            leaveTurnSpace(spaceJoined);
            if (const DWORD joined = joinTurnSpace(spaceJoined); joined == ERROR_SUCCESS)
                mutex = CreateMutexExW(&security, name.c_str(), 0, turnRights);
            else
                SetLastError(joined);
        }
        if (mutex == nullptr) {
            error = errorOr(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        mutex = keepMutex(name, mutex);
    }
    const DWORD spent = GetTickCount() - start;
    const DWORD waited = WaitForSingleObject(mutex, spent >= waitMs ? 0 : waitMs - spent);
    // An abandoned turn is had: its holder ended, and what its save left is the next save's to
    // mend (a leftover copy, a temporary file).
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return mutex;
    error = waited == WAIT_TIMEOUT ? static_cast<uint32_t>(ERROR_LOCK_VIOLATION) : errorOr(ERROR_LOCK_VIOLATION);
    putMutexBack(mutex);
    return nullptr;
}

}  // namespace

// ---- The save lock ----

Q7SaveLock::Q7SaveLock(const Q7String& target) : m_target(target) {}

Q7SaveLock::~Q7SaveLock() {
    if (release()) return;
    // Taken by a thread that did not give it back (reported): the turn stays taken until that
    // thread ends, its mutexes left open with it till then; the folder goes.
    for (void* mutex : {m_second, m_handle})
        if (mutex != nullptr && !leaveWithTaker(m_taker, asHandle(mutex))) putMutexBack(asHandle(mutex));
    if (m_folder != nullptr) CloseHandle(asHandle(m_folder));
}

bool Q7SaveLock::nameOf(const Q7String& target, std::u16string& name, uint32_t& error) {
    TurnPlace place;
    if (!findTurn(target, place, error)) return false;
    CloseHandle(place.takeFolder());
    TurnNames names;
    if (!turnNames(place, names, error)) return false;
    // The name every saver of the folder meets at, elevated or not.
    name = names.second.empty() ? names.first : names.second;
    return true;
}

bool Q7SaveLock::acquire(uint32_t waitMs) {
    if (m_handle != nullptr) return true;
    m_error = 0;
    const DWORD start = GetTickCount();
    const uint64_t taker = threadMark();
    TurnPlace place;
    if (!findTurn(m_target, place, m_error)) return false;
    TurnNames names;
    const bool named = turnNames(place, names, m_error);
    // A second saver of the file on the thread that holds its turn would be let in by the mutex.
    if (named && heldByThisThread(place.leaf)) m_error = ERROR_LOCK_VIOLATION;
    if (!named || m_error != 0) return false;
    HANDLE first = takeMutex(names.first, *names.firstList, names.spaceJoined, start, waitMs, m_error);
    HANDLE second = nullptr;
    if (first != nullptr && !names.second.empty()) {
        const auto giveBack = [first] {
            ReleaseMutex(first);
            putMutexBack(first);
        };
        try {
            second = takeMutex(names.second, everySaver(), 0, start, waitMs, m_error);
        } catch (...) {
            giveBack();
            throw;
        }
        if (second == nullptr) {
            giveBack();
            first = nullptr;
        }
    }
    if (first == nullptr) return false;
    // The turn is the lock's before anything that may throw: the lock then gives it back.
    m_handle = first;
    m_second = second;
    m_folder = place.takeFolder();
    m_taker = taker;
    m_key = place.leaf;
    noteHeld(m_key);
    return true;
}

bool Q7SaveLock::release() {
    if (m_handle == nullptr) return true;
    // Only the thread that took the turn can give it back. Until it does, the turn stays
    // taken, so that no second saver comes in beside the first: later savers fail after
    // their wait. The mutex alone would not tell: it lets whichever thread owns it now give it
    // back, so the lock of a thread that ended, gone on the thread that has had the turn since,
    // would give that thread's turn away.
    const bool taker = m_taker == threadMark();
    if (!taker || !ReleaseMutex(asHandle(m_handle))) {
        m_error = taker ? errorOr(ERROR_NOT_OWNER) : static_cast<uint32_t>(ERROR_NOT_OWNER);
        Q7ASSERT(m_error == 0, u"A save's turn is given back by the thread that took it.", u"Q7SaveLock::release");
        return false;
    }
    if (m_second != nullptr) {
        ReleaseMutex(asHandle(m_second));
        putMutexBack(asHandle(m_second));
        m_second = nullptr;
    }
    putMutexBack(asHandle(m_handle));
    m_handle = nullptr;
    CloseHandle(asHandle(m_folder));
    m_folder = nullptr;
    noteGivenBack(m_key);
    m_key.clear();
    return true;
}

// ---- The save ----

Q7SafeSave::Q7SafeSave(const Q7String& target, bool lockTarget)
    : m_target(target), m_lock(target), m_lockTarget(lockTarget) {}

std::u16string Q7SafeSave::apiPath(const Q7String& path) {
    return fileApiPath(path);
}

Q7SafeSave::~Q7SafeSave() {
    discard();
}

bool Q7SafeSave::fail(uint32_t error) {
    if (m_error == 0) m_error = error != 0 ? error : ERROR_WRITE_FAULT;
    return false;
}

void Q7SafeSave::closeHandle() {
    if (m_handle == nullptr) return;
    CloseHandle(asHandle(m_handle));
    m_handle = nullptr;
}

bool Q7SafeSave::begin() {
    discard();
    m_error = 0;
    if (m_lockTarget && !m_lock.acquire()) return fail(m_lock.lastError());
    removeStaleTemporaries(m_target);
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < namesTried; ++attempt) {
        const Q7String name = temporaryName(m_target);
        // CREATE_NEW never opens what is there, a link included: a taken name is skipped.
        HANDLE handle = CreateFileW(apiPath(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            m_handle = handle;
            m_temporary = name;
            if (!identify(handle, m_identity)) m_identity = Identity();
            return true;
        }
        error = errorOr(ERROR_CANTOPEN);
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    m_lock.release();
    return fail(error);
}

bool Q7SafeSave::write(const void* data, uint32_t size) {
    if (m_error != 0) return false;
    if (m_handle == nullptr) return fail(ERROR_INVALID_HANDLE);
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    while (done < size) {
        DWORD written = 0;
        if (!WriteFile(asHandle(m_handle), bytes + done, size - done, &written, nullptr)) return fail(errorOr(ERROR_WRITE_FAULT));
        if (written == 0) return fail(ERROR_DISK_FULL);
        done += written;
    }
    return true;
}

bool Q7SafeSave::rewind() {
    if (m_error != 0) return false;
    if (m_handle == nullptr) return fail(ERROR_INVALID_HANDLE);
    LARGE_INTEGER start;
    start.QuadPart = 0;
    if (!SetFilePointerEx(asHandle(m_handle), start, nullptr, FILE_BEGIN)) return fail(errorOr(ERROR_WRITE_FAULT));
    return true;
}

bool Q7SafeSave::copyTarget() {
    if (m_error != 0) return false;
    if (m_handle == nullptr) return fail(ERROR_INVALID_HANDLE);
    // The name itself is opened, never what a link there leads to.
    HANDLE source = CreateFileW(apiPath(m_target).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (source == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || fail(errorOr(ERROR_CANTREAD));
    }
    const bool copied = isPlainFileOfOneName(source) ? copyFrom(source, UINT64_MAX) : fail(ERROR_ACCESS_DENIED);
    CloseHandle(source);
    return copied;
}

bool Q7SafeSave::copyTargetHead(uint32_t limit) {
    if (m_error != 0) return false;
    if (m_handle == nullptr) return fail(ERROR_INVALID_HANDLE);
    HANDLE source = CreateFileW(apiPath(m_target).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    if (source == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || fail(errorOr(ERROR_CANTREAD));
    }
    const bool copied = copyFrom(source, limit);
    CloseHandle(source);
    return copied;
}

bool Q7SafeSave::copyFrom(void* source, uint64_t limit) {
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(limit, 65536)));
    while (limit > 0) {
        DWORD read = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<uint64_t>(limit, buffer.size()));
        if (!ReadFile(asHandle(source), buffer.data(), wanted, &read, nullptr)) return fail(errorOr(ERROR_CANTREAD));
        if (read == 0) break;
        if (!write(buffer.data(), read)) return false;
        limit -= read;
    }
    return true;
}

bool Q7SafeSave::carryProperties() {
    const std::u16string target = apiPath(m_target);
    const std::u16string temporary = apiPath(m_temporary);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || fail(errorOr(ERROR_ACCESS_DENIED));
    }
    // What the file is, not what became of its content: a link's own nature and a compression
    // or encryption of the disk stay out.
    const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if ((kept & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0 && !SetFileAttributesW(temporary.c_str(), kept))
        return fail(errorOr(ERROR_ACCESS_DENIED));
    // The access list the target has, its own entries and whether it takes the folder's: the
    // temporary file has only what it inherited.
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = GetNamedSecurityInfoW(target.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                        &dacl, nullptr, &descriptor);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;  // a link that leads nowhere
    if (error != ERROR_SUCCESS) return fail(error);
    const auto* header = static_cast<const SECURITY_DESCRIPTOR_RELATIVE*>(descriptor);
    // A list that takes the folder's and has no entry of its own is what the temporary file, made
    // in the same folder, already has: setting it would drop the inherited entries given and
    // take the folder's again.
    if ((header->Control & SE_DACL_PROTECTED) == 0 && dacl != nullptr && onlyInherited(dacl)) {
        LocalFree(descriptor);
        return true;
    }
    const SECURITY_INFORMATION parts =
        DACL_SECURITY_INFORMATION | ((header->Control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                                : UNPROTECTED_DACL_SECURITY_INFORMATION);
    error = SetNamedSecurityInfoW(const_cast<LPWSTR>(temporary.c_str()), SE_FILE_OBJECT, parts, nullptr, nullptr, dacl,
                                  nullptr);
    LocalFree(descriptor);
    return error == ERROR_SUCCESS || fail(error);
}

bool Q7SafeSave::prepare() {
    if (m_prepared) return m_error == 0;
    if (m_handle == nullptr && m_error == 0) fail(ERROR_INVALID_HANDLE);
    if (m_error == 0 && !FlushFileBuffers(asHandle(m_handle))) fail(errorOr(ERROR_WRITE_FAULT));
    if (m_handle != nullptr && !CloseHandle(asHandle(m_handle)) && m_error == 0) fail(errorOr(ERROR_WRITE_FAULT));
    m_handle = nullptr;
    m_prepared = m_error == 0;
    return m_prepared;
}

bool Q7SafeSave::commit(bool keepOnFailure) {
    prepare();
    if (m_error == 0) carryProperties();
    const bool prepared = m_error == 0;
    if (prepared && !MoveFileExW(apiPath(m_temporary).c_str(), apiPath(m_target).c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const uint32_t error = errorOr(ERROR_ACCESS_DENIED);
        // A move written through can fail at its flush when the name has already moved: the
        // target then holds the new content, which a failure would deny (and an append retried
        // on it would double).
        if (!nameIs(apiPath(m_target), m_identity)) fail(error);
    }
    if (m_error == 0 || (prepared && keepOnFailure)) {
        m_temporary = Q7String();
        m_prepared = false;
        m_lock.release();
        return m_error == 0;
    }
    discard();
    return false;
}

void Q7SafeSave::discard() {
    closeHandle();
    m_prepared = false;
    if (!m_temporary.isEmpty()) {
        DeleteFileW(apiPath(m_temporary).c_str());
        m_temporary = Q7String();
    }
    m_lock.release();
}

bool Q7SafeSave::saveFile(const Q7String& target, const void* data, uint32_t size, uint32_t* error) {
    Q7SafeSave save(target);
    const bool saved = save.begin() && save.write(data, size) && save.commit();
    if (error != nullptr) *error = saved ? 0 : save.lastError();
    if (!saved) save.discard();
    return saved;
}

bool Q7SafeSave::isTemporaryName(const Q7String& target, const Q7String& path, uint32_t* processId) {
    // Compared by the last names: "<leaf>.<decimal id>-<16 hex digits>.tmp".
    const std::u16string leaf = leafOf(target).str();
    const std::u16string name = leafOf(path).str();
    const std::u16string tail = u".tmp";
    if (name.size() <= leaf.size() + 1 + 1 + 1 + hexDigits + tail.size()) return false;
    if (!sameLetters(name.substr(0, leaf.size()), leaf) || name[leaf.size()] != u'.') return false;
    if (!sameLetters(name.substr(name.size() - tail.size()), tail)) return false;
    const std::u16string middle = name.substr(leaf.size() + 1, name.size() - leaf.size() - 1 - tail.size());
    const size_t dash = middle.find(u'-');
    if (dash == 0 || dash == std::u16string::npos || dash > 10 || middle.size() - dash - 1 != hexDigits) return false;
    uint64_t id = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (middle[i] < u'0' || middle[i] > u'9') return false;
        id = id * 10 + static_cast<uint64_t>(middle[i] - u'0');
    }
    if (id > UINT32_MAX) return false;
    for (size_t i = dash + 1; i < middle.size(); ++i)
        if (!isHex(middle[i])) return false;
    if (processId != nullptr) *processId = static_cast<uint32_t>(id);
    return true;
}

std::vector<Q7String> Q7SafeSave::temporaries(const Q7String& target, bool staleOnly) {
    std::vector<Q7String> found;
    const Q7String folder = folderOf(target);
    const Q7String pattern = target + u".*.tmp";
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(apiPath(pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        // Only plain files and links of the temporary form: a folder there is nobody's save.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const Q7String name(entry.cFileName);
        uint32_t processId = 0;
        if (isTemporaryName(target, name, &processId) && (!staleOnly || !processRuns(processId)))
            found.push_back(folder + name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return found;
}

void Q7SafeSave::removeStaleTemporaries(const Q7String& target) {
    // A file another process still holds stays until a later save.
    for (const Q7String& path : temporaries(target, true)) DeleteFileW(apiPath(path).c_str());
}

}  // namespace Morv
