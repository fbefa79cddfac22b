// Sessions of the machine and the Toolhelp snapshot of its process table.
#include <cstring>

#include "objects.h"
#include "tlhelp32.h"
#include "wsi/base_api.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/records.h"
#include "wtsapi32.h"

namespace wsi {

namespace {
// Both sessionRecords and saveSessionRecords take the path from here, so they stay on the same
// file.
std::filesystem::path sessionsFile() { return machine().store("proc") / "sessions.ini"; }
}  // namespace

// Reads the sessions afresh on each call. Only a file that cannot be read gives the two built-in
// sessions; one that reads but has no session sections gives an empty list.
std::vector<SessionRecord> sessionRecords() {
    bool ok = false;
    const std::string text = readWholeFile(sessionsFile(), &ok);
    std::vector<SessionRecord> out;
    if (!ok) {
        out.push_back({0, u"Services", WTSDisconnected});
        out.push_back({static_cast<DWORD>(machine().getInt("user", "session")), u"Console", WTSActive});
        return out;
    }
    const Ini ini = Ini::parse(text);
    for (const std::string& section : ini.sections()) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that skips other sections.
        if (section.rfind("session ", 0) != 0) continue;
        SessionRecord s;
        // The 8 is the length of "session " with its space: "session 3" gives id 3. A name without
        // digits there gives 0.
        s.id = static_cast<DWORD>(std::strtoul(section.c_str() + 8, nullptr, 10));
        s.name = unquoteValue(ini.get(section, "name"));
        s.state = static_cast<int>(ini.getInt(section, "state", WTSActive));
        out.push_back(s);
    }
    return out;
}

// Builds the whole file from the given list, so a session left out of it is gone afterwards.
// Callers must pass the complete list.
void saveSessionRecords(const std::vector<SessionRecord>& sessions) {
    Ini ini;
    for (const auto& s : sessions) {
        // The name must keep the prefix that sessionRecords looks for, or the session would be
        // skipped on reading.
        const std::string section = "session " + std::to_string(s.id);
        ini.set(section, "name", quoteValue(s.name));
        ini.set(section, "state", std::to_string(s.state));
    }
    FileLock lock(machine().store("proc") / ".lock", true);
    writeFileAtomically(sessionsFile(), ini.text());
}

namespace {

// The entries are filled once, when the snapshot is taken; afterwards only the cursor moves. The
// cursor belongs to the object, so successive calls on a handle continue one walk.
class SnapshotObject : public KernelObject {
public:
    std::vector<PROCESSENTRY32W> entries;
    size_t next = 0;
};

// Serves both Process32FirstW and Process32NextW. The checks come before the rewind, so a refused
// call leaves the cursor where it was.
BOOL snapshotEntry(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first) {
    const auto s = lookupHandleAs<SnapshotObject>(snapshot);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The caller has to set dwSize before the call; the whole structure is overwritten below.
    if (entry == nullptr || entry->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    if (first) s->next = 0;
    // With three entries the fourth step finds next at 3 and ends the walk. It keeps failing until
    // a first call rewinds it.
    if (s->next >= s->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *entry = s->entries[s->next++];
    return TRUE;
}

}  // namespace
}  // namespace wsi

using namespace wsi;

BOOL WTSEnumerateSessionsW(HANDLE server, DWORD reserved, DWORD version,
                           PWTS_SESSION_INFOW* sessionInfo, DWORD* count) {
    if (server != WTS_CURRENT_SERVER_HANDLE || reserved != 0 || version != 1 ||
        sessionInfo == nullptr || count == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto sessions = sessionRecords();
    // One block: the array, then the names.
    size_t bytes = sessions.size() * sizeof(WTS_SESSION_INFOW);
    for (const auto& s : sessions) bytes += (s.name.size() + 1) * sizeof(WCHAR);
    // Allocated with plain operator new to match WTSFreeMemory. The names lie in the same block,
    // so a single release frees everything.
    auto* block = static_cast<unsigned char*>(::operator new(bytes == 0 ? 1 : bytes));
    auto* infos = reinterpret_cast<WTS_SESSION_INFOW*>(block);
    // The names start right behind the array. For "Services" and "Console" they take 9 + 8 = 17
    // units with their terminators, or 34 bytes.
    auto* text = reinterpret_cast<WCHAR*>(block + sessions.size() * sizeof(WTS_SESSION_INFOW));
    for (size_t i = 0; i < sessions.size(); ++i) {
        infos[i].SessionId = sessions[i].id;
        infos[i].State = static_cast<WTS_CONNECTSTATE_CLASS>(sessions[i].state);
        infos[i].pWinStationName = text;
        std::memcpy(text, sessions[i].name.c_str(), (sessions[i].name.size() + 1) * sizeof(WCHAR));
        text += sessions[i].name.size() + 1;
    }
    *sessionInfo = infos;
    *count = static_cast<DWORD>(sessions.size());
    return TRUE;
}

void WTSFreeMemory(PVOID memory) { ::operator delete(memory); }

// The session must be both active and named Console; the first such one wins. With none, the
// result is 0xFFFFFFFF, which is no session's id.
DWORD WTSGetActiveConsoleSessionId() {
    for (const auto& s : sessionRecords())
        if (s.state == WTSActive && equalNoCase(s.name, u"Console")) return s.id;
    return 0xFFFFFFFFu;
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    if ((flags & TH32CS_SNAPPROCESS) == 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    auto snapshot = std::make_shared<SnapshotObject>();
    for (const auto& r : liveProcessRecords()) {
        // A record not marked as ended is still left out when its process no longer runs.
        if (r.ended || !processRunning(r.id, r.sequence)) continue;
        PROCESSENTRY32W e{};
        e.dwSize = sizeof e;
        e.th32ProcessID = r.id;
        e.cntThreads = 1;
        e.th32ParentProcessID = r.parentId;
        e.pcPriClassBase = 8;
        // At most 259 characters are kept, so that the terminator still fits the MAX_PATH (260)
        // units of szExeFile.
        const std::u16string name = fileNameOf(r.image).substr(0, MAX_PATH - 1);
        std::memcpy(e.szExeFile, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
        snapshot->entries.push_back(e);
    }
    return insertHandle(snapshot);
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return snapshotEntry(snapshot, entry, true); }
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return snapshotEntry(snapshot, entry, false); }
