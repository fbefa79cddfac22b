#include "Q7Foundation/Q7SafeSave.h"

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <mutex>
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

// Names compared as Windows compares them, without regard to case.
bool sameLetters(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) return false;
    return true;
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

// The file's identity: its volume and index.
bool identify(HANDLE handle, uint64_t& volume, uint64_t& index) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) return false;
    volume = information.dwVolumeSerialNumber;
    index = static_cast<uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    return true;
}

// Whether the name (itself, never what a link there leads to) reaches the file of the identity.
bool nameIs(const std::u16string& path, uint64_t volume, uint64_t index) {
    const HANDLE named = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    uint64_t namedVolume = 0, namedIndex = 0;
    const bool same = identify(named, namedVolume, namedIndex) && namedVolume == volume && namedIndex == index;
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

// Turns this process holds, by name. The machine-wide turn is a mutex, which belongs to a
// thread and lets that thread in again: two savers of one file in one process, of one thread
// or of two, meet here first, so that only one of them ever asks for the mutex.
struct HeldTurns {
    std::mutex lock;
    std::set<std::u16string> names;
};

HeldTurns& heldTurns() {
    static HeldTurns* turns = new HeldTurns;
    return *turns;
}

bool tryTakeInProcess(const std::u16string& name) {
    HeldTurns& turns = heldTurns();
    std::lock_guard<std::mutex> guard(turns.lock);
    return turns.names.insert(name).second;
}

void giveBackInProcess(const std::u16string& name) {
    HeldTurns& turns = heldTurns();
    std::lock_guard<std::mutex> guard(turns.lock);
    turns.names.erase(name);
}

void appendHex(std::u16string& text, uint64_t value, int digits) {
    static const char16_t hex[] = u"0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += hex[(value >> shift) & 0xF];
}

// The SIDs that may change a folder without anyone else gaining by it: the system, the
// administrators and the installer service that owns Windows' own folders.
bool isTrustedSid(PSID sid) {
    static const char16_t* const trusted[] = {
        u"S-1-5-18", u"S-1-5-32-544", u"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"};
    static const std::vector<std::vector<uint8_t>> binary = [] {
        std::vector<std::vector<uint8_t>> made;
        for (const char16_t* text : trusted) {
            PSID converted = nullptr;
            if (!ConvertStringSidToSidW(text, &converted)) continue;
            const auto* bytes = static_cast<const uint8_t*>(converted);
            made.emplace_back(bytes, bytes + GetLengthSid(converted));
            LocalFree(converted);
        }
        return made;
    }();
    if (sid == nullptr || !IsValidSid(sid)) return false;
    const DWORD length = GetLengthSid(sid);
    for (const std::vector<uint8_t>& known : binary)
        if (known.size() == length && std::memcmp(known.data(), sid, length) == 0) return true;
    return false;
}

// Whether only the system and the administrators may change the open folder: add or delete its
// entries, delete it, change its list or its owner. An owner or a granted entry of anyone else
// with such a right, a list that cannot be read, or none at all, says others may.
bool onlyAdministratorsChange(HANDLE folder) {
    constexpr DWORD changes = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                              WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool only = dacl != nullptr && isTrustedSid(owner);
    for (DWORD i = 0; only && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry)) {
            only = false;
            break;
        }
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // A denial takes nothing from the answer; an entry of a kind not known here might grant.
        if (header->AceType == ACCESS_DENIED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE ||
            ((allowed->Mask & changes) != 0 && !isTrustedSid(const_cast<DWORD*>(&allowed->SidStart))))
            only = false;
    }
    LocalFree(descriptor);
    return only;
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
};

TurnSpace& turnSpace() {
    static TurnSpace* space = new TurnSpace;
    return *space;
}

// 0 once this process has the namespace; ERROR_ACCESS_DENIED for a process outside the
// administrators' boundary; another Windows error when it could not be had.
DWORD joinTurnSpace() {
    TurnSpace& space = turnSpace();
    std::lock_guard<std::mutex> guard(space.lock);
    if (space.handle != nullptr) return ERROR_SUCCESS;
    HANDLE boundary = CreateBoundaryDescriptorW(u"MorvSaveTurns", 0);
    if (boundary == nullptr) return errorOr(ERROR_ACCESS_DENIED);
    PSID administrators = nullptr;
    DWORD error = ERROR_SUCCESS;
    if (!ConvertStringSidToSidW(u"S-1-5-32-544", &administrators) || !AddSIDToBoundaryDescriptor(&boundary, administrators)) {
        error = errorOr(ERROR_ACCESS_DENIED);
    } else {
        std::vector<uint8_t> list = administratorsOnly();
        SECURITY_ATTRIBUTES security = {sizeof security, list.data(), FALSE};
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
        if (space.handle != nullptr) error = ERROR_SUCCESS;
    }
    LocalFree(administrators);
    DeleteBoundaryDescriptor(boundary);
    return error;
}

// Forgets a namespace whose alias no longer answers, so the next turn opens it again.
void leaveTurnSpace() {
    TurnSpace& space = turnSpace();
    std::lock_guard<std::mutex> guard(space.lock);
    if (space.handle != nullptr) ClosePrivateNamespace(space.handle, 0);
    space.handle = nullptr;
}

// The turn's name: the identity (volume and index) of the folder the target lies in, whatever
// spelling reaches it, and the target's last name as Windows compares names. It names a
// kernel object, not a file: nothing in the folder can open, hold, plant or move it. Whether
// only the administrators may change the folder is read from the list of the folder as opened
// here; the name comes without its namespace's prefix.
bool turnName(const Q7String& target, std::u16string& name, bool& administratorsFolder, uint32_t& error) {
    std::u16string folder = folderOf(target).str();
    if (folder.empty()) folder = u".";
    // "C:\" stays a root; "C:\data\" is opened as "C:\data".
    if (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/') && !(folder.size() == 3 && folder[1] == u':'))
        folder.pop_back();
    const std::u16string path = Q7SafeSave::apiPath(Q7String(folder));
    constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE opened = CreateFileW(path.c_str(), READ_CONTROL, sharing, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr);
    // A folder whose list this saver may not read is one others may change.
    bool listed = opened != INVALID_HANDLE_VALUE;
    if (!listed && GetLastError() == ERROR_ACCESS_DENIED)
        opened = CreateFileW(path.c_str(), 0, sharing, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        // A folder that is not there is, for the target, a path that is not found.
        error = errorOr(ERROR_PATH_NOT_FOUND);
        if (error == ERROR_FILE_NOT_FOUND) error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    uint64_t volume = 0, index = 0;
    const bool known = identify(opened, volume, index);
    administratorsFolder = known && listed && onlyAdministratorsChange(opened);
    CloseHandle(opened);
    if (!known) {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    // FNV-1a over the upper-cased last name: two names that share a value only share a turn.
    uint64_t hash = 0xcbf29ce484222325ull;
    const Q7String leaf = leafOf(target);
    for (const char16_t c : leaf.str()) {
        const auto folded = static_cast<uint16_t>(std::towupper(static_cast<wint_t>(c)));
        for (const uint8_t byte : {static_cast<uint8_t>(folded), static_cast<uint8_t>(folded >> 8)}) {
            hash ^= byte;
            hash *= 0x100000001b3ull;
        }
    }
    name = u"MorvSaveTurn.";
    appendHex(name, volume, 8);
    name += u'.';
    appendHex(name, index, 16);
    name += u'.';
    appendHex(name, hash, 16);
    return true;
}

// The turn's full name and the list it is made with. A folder only the administrators may change
// has its turn in their namespace, where no other program can make, hold or lock out a name. A
// folder others may change has it in the machine's namespace, where every saver of the folder,
// elevated or not, meets (whoever may change the folder gains nothing by stalling its turn). A
// process outside the administrators' boundary cannot write in their folders at all: its turn of
// one is the machine's, which no administrator's saver ever waits for.
bool resolveTurn(const Q7String& target, std::u16string& name, const std::vector<uint8_t>*& list, uint32_t& error) {
    std::u16string leaf;
    bool administratorsFolder = false;
    if (!turnName(target, leaf, administratorsFolder, error)) return false;
    if (administratorsFolder) {
        const DWORD joined = joinTurnSpace();
        if (joined == ERROR_SUCCESS) {
            name = std::u16string(turnSpaceAlias) + u"\\" + leaf;
            list = &administratorsOnly();
            return true;
        }
        if (joined != ERROR_ACCESS_DENIED) {
            error = joined;
            return false;
        }
    }
    name = u"Global\\" + leaf;
    list = &everySaver();
    return true;
}

// Between two looks at a lock another saver holds.
constexpr DWORD lockPollMs = 5;

}  // namespace

// ---- The save lock ----

Q7SaveLock::Q7SaveLock(const Q7String& target) : m_target(target) {}

Q7SaveLock::~Q7SaveLock() {
    release();
}

bool Q7SaveLock::nameOf(const Q7String& target, std::u16string& name, uint32_t& error) {
    const std::vector<uint8_t>* list = nullptr;
    return resolveTurn(target, name, list, error);
}

bool Q7SaveLock::acquire(uint32_t waitMs) {
    if (m_handle != nullptr) return true;
    m_error = 0;
    const DWORD start = GetTickCount();
    std::u16string name;
    const std::vector<uint8_t>* list = nullptr;
    if (!resolveTurn(m_target, name, list, m_error)) return false;
    // This process's savers first, each waiting a bounded time on the machine's clock.
    while (!tryTakeInProcess(name)) {
        if (GetTickCount() - start >= waitMs) {
            m_error = ERROR_LOCK_VIOLATION;
            return false;
        }
        Sleep(lockPollMs);
    }
    std::vector<uint8_t> descriptor = *list;
    SECURITY_ATTRIBUTES security = {sizeof security, descriptor.data(), FALSE};
    HANDLE mutex = CreateMutexExW(&security, name.c_str(), 0, turnRights);
    // The namespace's alias is the process's own: where it no longer answers, it is opened again.
    if (mutex == nullptr && GetLastError() == ERROR_PATH_NOT_FOUND && list == &administratorsOnly()) {
        leaveTurnSpace();
        if (const DWORD joined = joinTurnSpace(); joined == ERROR_SUCCESS)
            mutex = CreateMutexExW(&security, name.c_str(), 0, turnRights);
        else
            SetLastError(joined);
    }
    if (mutex == nullptr) {
        m_error = errorOr(ERROR_ACCESS_DENIED);
        giveBackInProcess(name);
        return false;
    }
    const DWORD spent = GetTickCount() - start;
    const DWORD waited = WaitForSingleObject(mutex, spent >= waitMs ? 0 : waitMs - spent);
    // An abandoned turn is had: its holder ended, and what its save left is the next save's to
    // mend (a leftover copy, a temporary file).
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        m_handle = mutex;
        m_name = name;
        return true;
    }
    m_error = waited == WAIT_TIMEOUT ? static_cast<uint32_t>(ERROR_LOCK_VIOLATION) : errorOr(ERROR_LOCK_VIOLATION);
    CloseHandle(mutex);
    giveBackInProcess(name);
    return false;
}

bool Q7SaveLock::release() {
    if (m_handle == nullptr) return true;
    const HANDLE mutex = asHandle(m_handle);
    if (!ReleaseMutex(mutex)) {
        // Only the thread that took the turn can give it back. Until it does, the turn stays
        // taken, in this process too, so that no second saver comes in beside the first: later
        // savers fail after their wait.
        m_error = errorOr(ERROR_NOT_OWNER);
        Q7ASSERT(m_error == 0, u"A save's turn is given back by the thread that took it.", u"Q7SaveLock::release");
        return false;
    }
    m_handle = nullptr;
    CloseHandle(mutex);
    giveBackInProcess(m_name);
    m_name.clear();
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
            if (!identify(handle, m_volume, m_index)) m_volume = m_index = UINT64_MAX;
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
        if (!nameIs(apiPath(m_target), m_volume, m_index)) fail(error);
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
