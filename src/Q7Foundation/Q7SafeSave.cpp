#include "Q7Foundation/Q7SafeSave.h"

#include <windows.h>

#include <atomic>
#include <cwctype>
#include <vector>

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

}  // namespace

Q7SafeSave::Q7SafeSave(const Q7String& target) : m_target(target) {}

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
    removeStaleTemporaries(m_target);
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < namesTried; ++attempt) {
        const Q7String name = temporaryName(m_target);
        // CREATE_NEW never opens what is there, a link included: a taken name is skipped.
        HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            m_handle = handle;
            m_temporary = name;
            return true;
        }
        error = errorOr(ERROR_CANTOPEN);
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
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
    HANDLE source = CreateFileW(m_target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (source == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || fail(errorOr(ERROR_CANTREAD));
    }
    BY_HANDLE_FILE_INFORMATION information{};
    bool copied = GetFileInformationByHandle(source, &information) != FALSE;
    if (!copied) {
        fail(errorOr(ERROR_CANTREAD));
    } else if ((information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
               information.nNumberOfLinks != 1) {
        copied = fail(ERROR_ACCESS_DENIED);
    } else {
        std::vector<uint8_t> buffer(65536);
        for (;;) {
            DWORD read = 0;
            if (!ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
                copied = fail(errorOr(ERROR_CANTREAD));
                break;
            }
            if (read == 0) break;
            if (!write(buffer.data(), read)) {
                copied = false;
                break;
            }
        }
    }
    CloseHandle(source);
    return copied;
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

bool Q7SafeSave::commit() {
    prepare();
    if (m_error == 0 &&
        !MoveFileExW(m_temporary.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fail(errorOr(ERROR_ACCESS_DENIED));
    if (m_error == 0) {
        m_temporary = Q7String();
        m_prepared = false;
        return true;
    }
    discard();
    return false;
}

void Q7SafeSave::discard() {
    closeHandle();
    m_prepared = false;
    if (m_temporary.isEmpty()) return;
    DeleteFileW(m_temporary.c_str());
    m_temporary = Q7String();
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
    HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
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
    for (const Q7String& path : temporaries(target, true)) DeleteFileW(path.c_str());
}

}  // namespace Morv
