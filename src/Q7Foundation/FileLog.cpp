#include "Q7Foundation/FileLog.h"

#include <windows.h>

#include <excpt.h>

#include <io.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <set>

#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7LazySingleton.h"
#include "Q7Foundation/Q7Singleton.h"
#include "Q7Foundation/Q7Time.h"
#include "Q7Foundation/Q7Utf8.h"

namespace Morv {

FileLog::Writer::Writer(FileLog& log) : Q7Looper(Q7String(u"FileLog"), nullptr), m_log(&log) {}

void FileLog::Writer::loopOnce() {
    if (m_log != nullptr) m_log->writeQueued();
}

// A request that comes after its log was destroyed fails.
bool FileLog::Writer::performRequest(const Q7Invocation& request, Q7MemoryStream& reply) {
    return m_log != nullptr && m_log->performRequest(request, reply);
}

// The thread id is already cleared: a stop waiting for this signal finds the thread joined.
void FileLog::Writer::didTerminate() {
    Q7Looper::didTerminate();
    if (m_log != nullptr) SetEvent(m_log->m_writerEnded);
}

namespace {

// The logs that run, for the drain on the fatal paths; a fault's filter reads the slots
// without the lock when it cannot have it. Logs beyond the slots are not drained there.
struct RunningLogs {
    Q7RecursiveLock lock;
    std::atomic<FileLog*> logs[32] = {};
};

// What a cut last line of a file needs before the next line.
const char* breakAfter(char last) {
    return last == '\n' ? "" : last == '\r' ? "\n" : "\r\n";
}

// Made in place and never destroyed: used until the process ends, and a fault's filter may be
// the first to reach it while the faulting thread holds the allocator's lock.
RunningLogs& runningLogs() {
    alignas(RunningLogs) static unsigned char storage[sizeof(RunningLogs)];
    static RunningLogs* running = new (storage) RunningLogs;
    return *running;
}

constexpr uint64_t kUnixEpochInFileTime = 116444736000000000ULL;

// Room for a stamp: the brackets and up to 62 units of the time's text form, three bytes a
// unit at most.
constexpr size_t kStampRoom = 2 + 62 * 3;

// Writes the stamp "[local time]" of a line queued now to out (kStampRoom bytes) and returns
// its length. The time's text form is built once a second per thread (the local time cannot
// change within one second of the clock); within it only the milliseconds change.
size_t stampNow(char* out) {
    struct Second {
        time_t second = 0;
        bool known = false;
        std::string head;  // "[" and the text form up to the milliseconds
    };
    thread_local Second cache;
    FILETIME fileTime;
    GetSystemTimeAsFileTime(&fileTime);
    const uint64_t ticks = ((static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime) -
                           kUnixEpochInFileTime;
    const int64_t milliseconds = static_cast<int64_t>(ticks / 10000);
    const time_t seconds = static_cast<time_t>(milliseconds / 1000);
    const int32_t millisecond = static_cast<int32_t>(milliseconds - static_cast<int64_t>(seconds) * 1000);
    if (!cache.known || cache.second != seconds) {
        cache.known = false;
        struct tm local = {};
        if (localtime_s(&local, &seconds) == 0) {
            const Q7Time time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              local.tm_sec, 0);
            const Q7String form = time.toString();
            const std::u16string& units = form.str();
            if (time.isValid() && units.size() >= 4 && units.size() < 62 &&
                units.compare(units.size() - 4, 4, u".000") == 0) {
                cache.head.assign(1, '[');
                utf8EncodeUnits(units.data(), units.size() - 3, cache.head);
                cache.second = seconds;
                cache.known = true;
            }
        }
    }
    char* at = out;
    if (!cache.known || millisecond < 0 || millisecond > 999) {
        // A moment the cache cannot take: the text form built in full.
        const Q7String time = Q7Time().toString();
        *at++ = '[';
        at += utf8EncodeUnitsTo(time.str().data(), std::min<size_t>(time.str().size(), 62), at);
    } else {
        at = std::copy(cache.head.begin(), cache.head.end(), at);
        *at++ = static_cast<char>('0' + millisecond / 100);
        *at++ = static_cast<char>('0' + millisecond / 10 % 10);
        *at++ = static_cast<char>('0' + millisecond % 10);
    }
    *at++ = ']';
    return static_cast<size_t>(at - out);
}

// Room for the bytes of a text of count units after its stamp: three bytes a unit at most (a
// line feed takes two), and the closing CR LF.
size_t textRoom(size_t count) {
    return 3 * count + 2;
}

// Writes a text to out as the C run time's text-mode "%s\n" writes it: UTF-8 up to the first
// NUL, every line feed written as CR LF, and a CR LF at the end. Returns the length.
size_t writeTextBytes(const char16_t* units, size_t count, char* out) {
    char* at = out;
    // Most texts are ASCII without NUL or line feed, which the compiler narrows many units
    // at a time; the loop below takes the others.
    unsigned special = 0;
    for (size_t i = 0; i < count; ++i) special |= (units[i] >= 0x80) | (units[i] == u'\0') | (units[i] == u'\n');
    if (special == 0) {
        for (size_t i = 0; i < count; ++i) at[i] = static_cast<char>(units[i]);
        at += count;
        count = 0;
    }
    for (size_t i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            if (unit == u'\0') break;
            if (unit == u'\n') *at++ = '\r';
            *at++ = static_cast<char>(unit);
        } else {
            at += utf8EncodeUnitsTo(&unit, 1, at);
        }
    }
    *at++ = '\r';
    *at++ = '\n';
    return static_cast<size_t>(at - out);
}

// The text as a line in the file's form.
std::string fileLine(const Q7String& text) {
    const std::u16string& units = text.str();
    std::string line(textRoom(units.size()), '\0');
    line.resize(writeTextBytes(units.data(), units.size(), line.data()));
    return line;
}

// The stamp of a line in the file's form, without its brackets.
std::string_view stampOf(const char* line, size_t length) {
    const std::string_view text(line, length);
    const size_t close = text.find(']');
    if (text.empty() || text[0] != '[' || close == std::string_view::npos) return {};
    return text.substr(1, close - 1);
}

// The first line of a fresh file, in the file's form without its stamp: why the day's name
// was left alone.
std::string leftAloneNoticeFor(const Q7String& dayName) {
    return fileLine(withFormat(u"The day's file %@ is not a plain file of its own (it is a link, a folder, or a file "
                               u"with other names too): it is left alone, and the log goes on in this file",
                               &dayName));
}

// What became of an open of a log file.
enum class LogFileOpen { opened, notOwn, failed };

// Opens a log file for appending, readable (to look at its last byte) and shared as the C run
// time's "a" mode shares it, but never through a link: a link at the name is opened as itself.
// The file is taken only when it is a plain file and this is its one name; a link, a folder
// (a junction among them), or a file that has other names too (a user's file linked there), is
// closed again untouched.
LogFileOpen openLogFile(const Q7String& name, bool create, int& fd) {
    // A folder, or a link to one, is opened as itself too, to be found no file of the log's.
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LogFileOpen::failed;
    if (!isPlainFileOfOneName(handle)) {
        CloseHandle(handle);
        return LogFileOpen::notOwn;
    }
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND);
    if (fd >= 0) return LogFileOpen::opened;
    CloseHandle(handle);
    return LogFileOpen::failed;
}

// The folder's last change; 0 when it cannot be read.
uint64_t folderStamp(const Q7String& folder) {
    struct _stat64 status;
    if (_wstat64(folder.c_str(), &status) != 0) return 0;
    return static_cast<uint64_t>(status.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(status.st_mtim.tv_nsec);
}

// Asks for the cache lines from at on, to be written soon: the queue's memory was last read
// by the writer on another processor, and a copy into it would wait for each line to come
// back; the lock's release then waits for the copy. Asked for as soon as a line is queued,
// the next line's memory is ready by the time it comes.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
void prepareToWrite(const char* at) {
    // The prefetch for writing, which the compiler emits only for some targets.
    __asm__ volatile("prefetchw (%0)\n\tprefetchw 64(%0)\n\tprefetchw 128(%0)" : : "r"(at));
}
#else
void prepareToWrite(const char*) {}
#endif

}  // namespace

FileLog::Bytes::~Bytes() {
    std::free(m_data);
}

void FileLog::Bytes::append(const char* bytes, size_t count) {
    if (count == 0) return;
    if (m_capacity - m_size < count) {
        const size_t capacity = std::max({m_size + count, 2 * m_capacity, size_t{4096}});
        void* grown = std::realloc(m_data, capacity);
        if (grown == nullptr) throw std::bad_alloc();
        m_data = static_cast<char*>(grown);
        m_capacity = capacity;
    }
    std::memcpy(m_data + m_size, bytes, count);
    m_size += count;
}

void FileLog::Bytes::dropFront(size_t count) {
    count = std::min(count, m_size);
    std::memmove(m_data, m_data + count, m_size - count);
    m_size -= count;
}

void FileLog::Bytes::release() {
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

FileLog::FileLog()
    : m_suffix(u"_log_"),
      m_writerEnded(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_writer(std::make_unique<Writer>(*this)) {
    // Blocks go back to the spare list under the queue's lock without taking memory there.
    m_spareBlocks.reserve(spareBlocksKept);
    // A turn of the writer needs little stack: the system's default (megabytes) would be
    // mapped and given back at every start and stop.
    m_writer->setStackSize(writerStackBytes);
}

FileLog::~FileLog() {
    stop();
    if (m_writer->onOwnThread()) {
        // Destroyed by a step of its own writer, which stop has told to end and whose lines it
        // has written: the rest of the end is done here, and the writer, which would wait for
        // itself, is handed to its thread with no way back to the log.
        {
            Q7ScopedLock writing(&m_writeLock);
            dropUnwrittenBeyond(0);
        }
        closeDayFile();
        m_writer->leaveLog();
        m_writer.release()->deleteWhenLeft();
    }
    CloseHandle(m_writerEnded);
    for (const std::vector<Block>* blocks : {&m_queueBlocks, &m_batchBlocks})
        for (const Block& block : *blocks) std::free(block.data);
    for (char* spare : m_spareBlocks) std::free(spare);
}

bool FileLog::waitForStartElsewhere() {
    const DWORD thread = GetCurrentThreadId();
    while (m_startingOn != 0 && m_startingOn != thread) {
        m_startStopLock.unlock();
        Sleep(1);
        m_startStopLock.lock();
    }
    return m_startingOn == 0;
}

bool FileLog::startKeepingFromToday(const Q7String& folder, const Q7String& name, int32_t keep) {
    return start(folder, name, keep, dateOf(Q7Time()));
}

bool FileLog::start(const Q7String& folder, const Q7String& name, int32_t keep) {
    return start(folder, name, keep, std::numeric_limits<int32_t>::max());
}

bool FileLog::start(const Q7String& folder, const Q7String& name, int32_t keep, int32_t keepFromDate) {
    // A stop asked on the writer's thread is finished first, outside the lock.
    if (!m_writer->onOwnThread()) finishWriterEnd();
    {
        Q7ScopedLock startingOrStopping(&m_startStopLock);
        // A start asked by an observer of this very start's notifications is refused.
        if (!waitForStartElsewhere()) return false;
        if (m_started.load()) return true;
        // The writer that stopped itself has not ended yet: it cannot start its own successor.
        if (m_endPending) return false;
        // Stored before the writer exists: lines left queued by an earlier run may be written by
        // its first turn, and must go to this folder and name.
        m_folder = folder;
        m_logName = name;
        m_keepCount = keep;
        m_keepFromDate = keepFromDate;
        m_linesRush.store(false);
        ResetEvent(m_writerEnded);
        m_startingOn = GetCurrentThreadId();
    }
    // The writer's start posts its notifications on this thread: the lock is let go, so that
    // their observers may use the log.
    const bool running = m_writer->run(false);
    Q7ScopedLock startingOrStopping(&m_startStopLock);
    m_startingOn = 0;
    if (!running) {
        m_folder.clear();
        m_logName.clear();
        m_keepCount = -1;
        m_keepFromDate = std::numeric_limits<int32_t>::max();
        return false;
    }
    prepareForFaults();
    {
        Q7ScopedLock guard(&runningLogs().lock);
        for (std::atomic<FileLog*>& slot : runningLogs().logs) {
            if (slot.load() != nullptr) continue;
            slot.store(this);
            break;
        }
    }
    {
        Q7ScopedLock guard(&m_queueLock);
        m_started.store(true);
    }
    return true;
}

void FileLog::stop() {
    {
        Q7ScopedLock startingOrStopping(&m_startStopLock);
        // Asked by an observer of a start under way on this thread: nothing runs yet.
        if (!waitForStartElsewhere()) return;
        if (m_started.load()) requestWriterEnd();
        if (!m_endPending) return;
    }
    if (!m_writer->onOwnThread()) {
        finishWriterEnd();
        return;
    }
    // The writer's own thread would wait for itself: its turn ends, then the writer, without
    // a turn after this one. What the log has taken is written now rather than left for a
    // stop or start on another thread, which a fatal error may never let come.
    takeAndWriteQueue();
}

void FileLog::requestWriterEnd() {
    {
        // A line that is being queued now is in the queue once the lock is had; no line comes
        // after it.
        Q7ScopedLock guard(&m_queueLock);
        m_started.store(false);
    }
    {
        Q7ScopedLock guard(&runningLogs().lock);
        for (std::atomic<FileLog*>& slot : runningLogs().logs)
            if (slot.load() == this) slot.store(nullptr);
    }
    // The writer is told to end with its next turn and woken for it: that turn writes what is
    // queued. One hand-over, not a wait for a batch and then another for the end.
    m_writer->stop();
    m_queueCondition.signal();
    m_endPending = true;
}

void FileLog::finishWriterEnd() {
    {
        Q7ScopedLock startingOrStopping(&m_startStopLock);
        // Another thread finishing it waits for the writer; this one waits for that thread,
        // holding nothing, so that the writer may still take the lock meanwhile.
        while (m_finishingEnd) {
            m_startStopLock.unlock();
            Sleep(1);
            m_startStopLock.lock();
        }
        if (!m_endPending) return;
        m_finishingEnd = true;
    }
    // The writer may itself ask for a stop or a start while it ends: no lock is held here.
    {
        lazy_singletons::ThreadWait wait;
        wait.waitFor(m_writer->threadId());
        if (m_writer->threadId() != 0) WaitForSingleObject(m_writerEnded, INFINITE);
    }
    m_writer->join();
    Q7ScopedLock startingOrStopping(&m_startStopLock);
    // What the writer's last turn did not take (lines queued after it, or a writer kept busy
    // past the stop) is written here, after the writer's own batches: no line waits for a
    // later start that may never come.
    takeAndWriteQueue();
    {
        // What the disk still refuses now will never be written: lost, as the lines dropped
        // beyond the bound are, and counted so that the owner can tell.
        Q7ScopedLock writing(&m_writeLock);
        dropUnwrittenBeyond(0);
    }
    closeDayFile();
    m_keepCount = -1;
    m_keepFromDate = std::numeric_limits<int32_t>::max();
    m_logName.clear();
    m_folder.clear();
    m_endPending = false;
    m_finishingEnd = false;
}

void FileLog::drainAllBeforeFatalExit() {
    RunningLogs& running = runningLogs();
    Q7ScopedLock guard(&running.lock);
    for (std::atomic<FileLog*>& slot : running.logs)
        if (FileLog* log = slot.load()) log->takeAndWriteQueue();
}

namespace {

// Takes the lock when it comes free within about a fifth of a second: a fault's filter must
// not wait for ever on a thread that may never let go.
bool lockAfterFault(Q7RecursiveLock& lock) {
    for (int tries = 0; tries < 200; ++tries) {
        if (lock.tryLock()) return true;
        Sleep(1);
    }
    return false;
}

}  // namespace

void FileLog::drainAllAfterFault() {
    RunningLogs& running = runningLogs();
    const bool locked = lockAfterFault(running.lock);
    for (std::atomic<FileLog*>& slot : running.logs)
        if (FileLog* log = slot.load()) log->writeQueueAfterFault();
    if (locked) running.lock.unlock();
}

// Names the day's file for a fault's filter and opens its folder for it; the break its last
// line needs is read now, as the file cannot be read there.
void FileLog::prepareForFaults() {
    m_faultTargetReady.store(false);
    if (!wsi::prepareFaultFolder(m_folder.c_str())) return;
    const Q7Time now;
    FaultTarget& target = m_faultTarget;
    target.lineBreak = "";
    const Q7String dayName = dayFileName(now);
    Q7String name = dayName;
    {
        // A day's file that exists already is opened for the writer now, and its last byte,
        // read once, serves both: the first batch then finds the file open. A file that does
        // not exist yet is left to the first batch to create. The file opened may be a fresh
        // one beside the day's.
        Q7ScopedLock writing(&m_writeLock);
        if (m_file < 0) {
            openDayFile(now, false);
            if (m_file >= 0) m_currentDate = dateOf(now);
        }
        const bool dayOpen = m_file >= 0 && m_currentDate == dateOf(now);
        if (dayOpen) name = m_dayFileName;
        if (name.length() >= std::size(target.name)) return;
        std::copy(name.str().begin(), name.str().end(), target.name);
        target.name[name.length()] = 0;
        // After the name the fault tries the fresh names after it as the writer does: what
        // stands there by then may be no plain file of the log's own.
        const bool freshRoom = dayName.length() + 2 < std::size(target.name);
        target.stemLength = freshRoom ? dayName.length() - 4 : 0;
        target.firstFresh = (dayOpen ? m_dayFileFresh : 0) + 1;
        target.leftAloneNotice = target.stemLength != 0 ? leftAloneNoticeFor(dayName) : std::string();
        if (m_file >= 0 && m_currentDate == dateOf(now)) {
            target.lineBreak = m_pendingBreak;
            m_faultTargetReady.store(true);
            return;
        }
    }
    int fd = -1;
    if (_wsopen_s(&fd, name.c_str(), _O_RDONLY, _SH_DENYNO, _S_IREAD) == 0) {
        char last = '\n';
        if (_lseeki64(fd, -1, SEEK_END) >= 0 && _read(fd, &last, 1) == 1) target.lineBreak = breakAfter(last);
        _close(fd);
    }
    m_faultTargetReady.store(true);
}

void FileLog::writeQueueAfterFault() {
    // With the writer's lock the open day's file and the lines the disk refused may be used;
    // without it only the queue, through the file opened by name.
    const bool writing = lockAfterFault(m_writeLock);
    int fd = writing ? m_file : -1;
    const char* lineBreak = writing ? m_pendingBreak : "";
    // The notice a fresh file beside a day's name left alone starts with, until it is written.
    const std::string* leftAloneNotice = writing ? &m_leftAloneNotice : nullptr;
    HANDLE named = INVALID_HANDLE_VALUE;
    if (fd < 0 && m_faultTargetReady.load()) {
        const FaultTarget& target = m_faultTarget;
        // Held to the writer's rule: a link is opened as itself, and only a plain file whose one
        // name this is, is kept (the look at it takes no memory). What stands at the name may
        // have changed since the start: a folder, a link, or a second name of a user's file.
        const auto openToAppend = [](const char16_t* name) {
            const HANDLE handle =
                CreateFileW(name, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (handle == INVALID_HANDLE_VALUE || isPlainFileOfOneName(handle)) return handle;
            CloseHandle(handle);
            return INVALID_HANDLE_VALUE;
        };
        named = openToAppend(target.name);
        lineBreak = target.lineBreak;
        // When no file of the log's own opens at the name, the lines go to the first fresh name
        // after it that is one, whose first line says why. Its last byte cannot be read here.
        static_assert(freshFilesTried < 10, "one digit a fresh name");
        char16_t fresh[std::size(target.name)];
        for (int32_t number = target.firstFresh;
             named == INVALID_HANDLE_VALUE && target.stemLength != 0 && number <= freshFilesTried; ++number) {
            std::copy_n(target.name, target.stemLength, fresh);
            const char16_t tail[] = {u'_', static_cast<char16_t>(u'0' + number), u'.', u't', u'x', u't', 0};
            std::copy(std::begin(tail), std::end(tail), fresh + target.stemLength);
            named = openToAppend(fresh);
            lineBreak = "";
            leftAloneNotice = &target.leftAloneNotice;
        }
    }
    const auto put = [&](const char* bytes, size_t count) {
        if (count == 0) return;
        if (fd >= 0) {
            _write(fd, bytes, static_cast<unsigned int>(count));
        } else {
            DWORD written = 0;
            WriteFile(named, bytes, static_cast<DWORD>(count), &written, nullptr);
        }
    };
    if (fd >= 0 || named != INVALID_HANDLE_VALUE) {
        const bool queueLocked = lockAfterFault(m_queueLock);
        put(lineBreak, std::strlen(lineBreak));
        // The lost lines' notice and the lines the disk refused are the writer's.
        char notice[noticeRoom];
        const size_t noticeLength = writing ? lostLinesNotice(notice) : 0;
        const std::string_view unwritten =
            writing ? std::string_view(m_unwrittenBytes.data(), m_unwrittenBytes.size()) : std::string_view();
        if (leftAloneNotice != nullptr && !leftAloneNotice->empty()) {
            // Stamped as the line after it, as in a batch; with no line after it there is
            // nothing in the file to explain.
            std::string_view next(notice, noticeLength);
            if (next.empty()) next = unwritten;
            for (size_t block = 0; next.empty() && queueLocked && block < m_queueBlocks.size(); ++block)
                next = std::string_view(m_queueBlocks[block].data, m_queueBlocks[block].size);
            const std::string_view stamp = stampOf(next.data(), next.size());
            if (!stamp.empty()) {
                put("[", 1);
                put(stamp.data(), stamp.size());
                put("]", 1);
                put(leftAloneNotice->data(), leftAloneNotice->size());
            }
        }
        put(notice, noticeLength);
        put(unwritten.data(), unwritten.size());
        if (writing) {
            m_unwrittenBytes.clear();
            m_unwrittenLengths.clear();
        }
        if (queueLocked) {
            for (Block& block : m_queueBlocks) {
                put(block.data, block.size);
                block.size = 0;
            }
            m_queueLengths.clear();
            m_queueLock.unlock();
        }
    }
    if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
    if (writing) m_writeLock.unlock();
}

// The line is put in the file's form before the lock: the writer only appends bytes, and the
// lock is held for one copy.
bool FileLog::queueLine(const Q7String& text) {
    const std::u16string& units = text.str();
    const size_t room = kStampRoom + textRoom(units.size());
    char small[1024];
    std::unique_ptr<char[]> large;
    char* line = small;
    if (room > sizeof small) {
        large.reset(new char[room]);
        line = large.get();
    }
    size_t length = stampNow(line);
    length += writeTextBytes(units.data(), units.size(), line + length);
    size_t count;
    bool blockFilled;
    size_t queuedBlocks;
    const char* queueEnd;
    {
        Q7ScopedLock guard(&m_queueLock);
        if (!m_started.load()) return false;
        m_queueLengths.push_back(length);
        const size_t blocks = m_queueBlocks.size();
        char* at;
        try {
            at = queueRoom(length);
        } catch (...) {
            m_queueLengths.pop_back();
            throw;
        }
        std::memcpy(at, line, length);
        count = m_queueLengths.size();
        blockFilled = blocks != 0 && m_queueBlocks.size() != blocks;
        queuedBlocks = m_queueBlocks.size();
        queueEnd = at + length;
    }
    prepareToWrite(queueEnd);
    // The line that takes the queue past the threshold wakes the writer; those after it find
    // the writer woken already, until it has taken the queue. In a rush of lines a wake-up
    // every few lines would pass the processor back and forth for little work each time: the
    // line that starts a new block wakes it instead.
    if (m_linesRush.load(std::memory_order_relaxed) ? blockFilled
                                                    : count == static_cast<size_t>(m_wakeThreshold) + 1)
        m_queueCondition.signal();
    // A caller that fills another block before the writer has taken the last one gives up the
    // rest of its time slice: a writer sharing its processor would wait for the slice to end,
    // and the queue would grow through memory that has left the cache.
    if (blockFilled && queuedBlocks > 2) SwitchToThread();
    return true;
}

char* FileLog::queueRoom(size_t length) {
    if (m_queueBlocks.empty() || m_queueBlocks.back().capacity - m_queueBlocks.back().size < length) {
        // The vector's own room first: nothing is left half done when it cannot grow.
        m_queueBlocks.reserve(m_queueBlocks.size() + 1);
        Block block;
        if (length <= blockBytes && !m_spareBlocks.empty()) {
            block.data = m_spareBlocks.back();
            m_spareBlocks.pop_back();
        } else {
            // A line longer than a block has a block of its own, freed once written.
            block.data = static_cast<char*>(std::malloc(std::max(length, blockBytes)));
            if (block.data == nullptr) throw std::bad_alloc();
        }
        block.capacity = std::max(length, blockBytes);
        m_queueBlocks.push_back(block);
    }
    Block& last = m_queueBlocks.back();
    char* at = last.data + last.size;
    last.size += length;
    return at;
}

void FileLog::recycleBatchBlocks() {
    if (m_batchBlocks.empty()) return;
    {
        Q7ScopedLock guard(&m_queueLock);
        for (Block& block : m_batchBlocks) {
            if (block.capacity != blockBytes || m_spareBlocks.size() >= spareBlocksKept) continue;
            m_spareBlocks.push_back(block.data);
            block.data = nullptr;
        }
    }
    for (const Block& block : m_batchBlocks) std::free(block.data);
    m_batchBlocks.clear();
}

bool FileLog::printf(const char16_t* format, ...) {
    Q7String text;
    va_list args;
    va_start(args, format);
    text.vformat(format, args);
    va_end(args);
    return print(text);
}

bool FileLog::print(const Q7String& text) {
    // Checked here too, so that a stopped log does not build the line; the check that counts
    // is the one under the queue's lock.
    if (!m_started.load()) return false;
    return queueLine(text);
}

void FileLog::wakeUp() {
    m_queueCondition.signal();
}

void FileLog::dispatchRequest(int32_t requestId, const Q7Invocation& request, Q7RequestListener* listener) {
    m_writer->dispatchRequest(requestId, request, listener);
}

Q7String FileLog::toString() const {
    return m_writer->toString();
}

void FileLog::writeQueued() {
    const bool woken = m_queueCondition.wait(1000);
    const size_t lines = takeAndWriteQueue();
    m_linesRush.store(woken && lines > static_cast<size_t>(m_wakeThreshold), std::memory_order_relaxed);
    ++m_turns;
}

size_t FileLog::takeAndWriteQueue() {
    Q7ScopedLock writing(&m_writeLock);
    {
        Q7ScopedLock guard(&m_queueLock);
        m_batchBlocks.swap(m_queueBlocks);
        // The batch's lengths, emptied, serve the queue again.
        m_batchLengths.swap(m_queueLengths);
    }
    const size_t taken = m_batchLengths.size();
    m_batchPieces.clear();
    // Lines the disk refused before go first, in one piece with the batch after them.
    const bool refusedBefore = !m_unwrittenLengths.empty();
    if (refusedBefore) {
        for (const Block& block : m_batchBlocks) m_unwrittenBytes.append(block.data, block.size);
        m_unwrittenLengths.insert(m_unwrittenLengths.end(), m_batchLengths.begin(), m_batchLengths.end());
        m_batchPieces.emplace_back(m_unwrittenBytes.data(), m_unwrittenBytes.size());
    } else {
        for (const Block& block : m_batchBlocks) m_batchPieces.emplace_back(block.data, block.size);
    }
    const std::vector<size_t>& lengths = refusedBefore ? m_unwrittenLengths : m_batchLengths;
    if (!lengths.empty()) {
        char notice[noticeRoom];
        const Appended appended =
            writeLines(std::string_view(notice, lostLinesNotice(notice)), m_batchPieces, lengths);
        if (!appended.fileOpen) {
            // No file to be had: the lines are lost, and the next batch tries again.
            m_lostLines += lengths.size();
            m_unwrittenBytes.clear();
            m_unwrittenLengths.clear();
        } else {
            if (appended.headWritten) m_unreportedLost = 0;
            size_t bytes = 0;
            for (size_t i = 0; i < appended.lines; ++i) bytes += lengths[i];
            if (refusedBefore) {
                m_unwrittenBytes.dropFront(bytes);
                m_unwrittenLengths.erase(m_unwrittenLengths.begin(),
                                         m_unwrittenLengths.begin() + static_cast<std::ptrdiff_t>(appended.lines));
            } else if (appended.lines < lengths.size()) {
                // The lines after those the disk took wait, copied out of the blocks.
                for (const std::string_view piece : m_batchPieces) {
                    const size_t skip = std::min(bytes, piece.size());
                    m_unwrittenBytes.append(piece.data() + skip, piece.size() - skip);
                    bytes -= skip;
                }
                m_unwrittenLengths.assign(lengths.begin() + static_cast<std::ptrdiff_t>(appended.lines), lengths.end());
            }
        }
        dropUnwrittenBeyond(m_unwrittenLimit.load());
    }
    m_batchPieces.clear();
    m_batchLengths.clear();
    recycleBatchBlocks();
    // A burst's worth of memory is not kept for ever.
    if (m_unwrittenBytes.empty() && m_unwrittenBytes.capacity() > (1u << 22)) m_unwrittenBytes.release();
    for (std::vector<size_t>* lengths : {&m_batchLengths, &m_unwrittenLengths})
        if (lengths->empty() && lengths->capacity() > (1u << 16)) std::vector<size_t>().swap(*lengths);
    return taken;
}

namespace {

// The byte at offset of the prefix and the pieces after it; the last byte when offset lies
// beyond them.
char byteAt(std::string_view prefix, const std::vector<std::string_view>& pieces, size_t offset) {
    char last = '\n';
    if (offset < prefix.size()) return prefix[offset];
    if (!prefix.empty()) last = prefix.back();
    offset -= std::min(offset, prefix.size());
    for (const std::string_view piece : pieces) {
        if (offset < piece.size()) return piece[offset];
        offset -= piece.size();
        if (!piece.empty()) last = piece.back();
    }
    return last;
}

}  // namespace

// Drops the oldest of the lines the disk refused, beyond the limit (in bytes); they are
// counted, with the stamps of the first and the last, for the notice.
void FileLog::dropUnwrittenBeyond(size_t limit) {
    size_t bytes = m_unwrittenBytes.size();
    size_t dropped = 0;
    size_t droppedBytes = 0;
    const auto keepStamp = [](char* out, std::string_view stamp) {
        const size_t length = std::min(stamp.size(), stampUnits - 1);
        std::copy_n(stamp.data(), length, out);
        out[length] = 0;
    };
    while (bytes > limit && dropped < m_unwrittenLengths.size()) {
        const size_t length = m_unwrittenLengths[dropped];
        const std::string_view stamp = stampOf(m_unwrittenBytes.data() + droppedBytes, length);
        if (m_unreportedLost == 0 && dropped == 0) keepStamp(m_firstLostStamp, stamp);
        keepStamp(m_lastLostStamp, stamp);
        bytes -= length;
        droppedBytes += length;
        ++dropped;
    }
    if (dropped == 0) return;
    m_unwrittenBytes.dropFront(droppedBytes);
    m_unwrittenLengths.erase(m_unwrittenLengths.begin(), m_unwrittenLengths.begin() + static_cast<std::ptrdiff_t>(dropped));
    m_unreportedLost += dropped;
    m_lostLines += dropped;
}

// "[last]N lines lost between first and last: the disk did not take them", stamped with the
// last lost line's time, so that the stamps in the file still rise: the lines after it were
// queued later. Built in place, as a fault's filter builds it too.
size_t FileLog::lostLinesNotice(char* out) const {
    if (m_unreportedLost == 0) return 0;
    char* at = out;
    const auto add = [&at](const char* text) {
        while (*text != 0) *at++ = *text++;
    };
    char digits[24];
    char* digit = digits + sizeof digits;
    *--digit = 0;
    uint64_t count = m_unreportedLost;
    do {
        *--digit = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count != 0);
    add("[");
    add(m_lastLostStamp);
    add("]");
    add(digit);
    add(" lines lost between ");
    add(m_firstLostStamp);
    add(" and ");
    add(m_lastLostStamp);
    add(": the disk did not take them\r\n");
    return static_cast<size_t>(at - out);
}

// The whole date, not only the day of the month: a log that stays quiet for a month must
// still open the new day's file.
int32_t FileLog::dateOf(const Q7Time& day) {
    return day.year() * 10000 + day.month() * 100 + day.day();
}

Q7String FileLog::dayFileName(const Q7Time& day, int32_t fresh) const {
    if (fresh == 0)
        return withFormat(u"%@%@%@%@%04d%02d%02d.txt", &m_folder, &pathSeparator(), &m_logName, &m_suffix, day.year(),
                          day.month(), day.day());
    return withFormat(u"%@%@%@%@%04d%02d%02d_%d.txt", &m_folder, &pathSeparator(), &m_logName, &m_suffix, day.year(),
                      day.month(), day.day(), fresh);
}

void FileLog::openDayFile(const Q7Time& day, bool create) {
    closeDayFile();
    const Q7String dayName = dayFileName(day);
    Q7String name = dayName;
    int fd = -1;
    LogFileOpen opened = openLogFile(name, create, fd);
    // Whatever else holds the day's name (a link, or a name of a file that has others) is left
    // alone, lest the lines go into somebody's file: they go to a fresh file beside it, made
    // now and held to the same rule, which says why first.
    int32_t fresh = 0;
    while (opened == LogFileOpen::notOwn && fresh < freshFilesTried) {
        name = dayFileName(day, ++fresh);
        opened = openLogFile(name, true, fd);
    }
    if (opened != LogFileOpen::opened) return;
    m_file = fd;
    m_dayFileName = name;
    m_dayFileFresh = fresh;
    if (fresh != 0) {
        m_leftAloneName = dayName;
        m_leftAloneNotice = leftAloneNoticeFor(dayName);
    }
    m_cleanUpDue = true;
    // A run killed while it wrote may have left the last line cut short.
    m_pendingBreak = "";
    char last = '\n';
    if (_lseeki64(fd, -1, SEEK_END) >= 0 && _read(fd, &last, 1) == 1) m_pendingBreak = breakAfter(last);
}

void FileLog::closeDayFile() {
    Q7ScopedLock writing(&m_writeLock);
    if (m_file >= 0) _close(m_file);
    m_file = -1;
    m_dayFileName.clear();
    m_dayFileFresh = 0;
    m_leftAloneName.clear();
    m_leftAloneNotice.clear();
    m_currentDate = -1;
}

void FileLog::removeOldLogFilesWhenDue() {
    // Files of this log appear only in the folder, so nothing new can be removed while the
    // folder stays unchanged; the day's own file, already open, cannot be removed.
    if (!m_cleanUpDue) {
        const uint64_t stamp = folderStamp(m_folder);
        if (stamp != 0 && stamp == m_folderStampAtCleanUp) return;
    }
    // The open day's file refuses to go (it is not shared for deletion): it is not asked to;
    // nor is a day's name left alone, whose file may be somebody else's.
    for (const Q7String& path : collectOldLogFiles())
        if (!path.equalsIgnoreCase(m_dayFileName) && !path.equalsIgnoreCase(m_leftAloneName)) deleteFile(path);
    m_cleanUpDue = false;
    m_folderStampAtCleanUp = folderStamp(m_folder);
}

FileLog::Appended FileLog::writeLines(std::string_view head, const std::vector<std::string_view>& pieces,
                                      const std::vector<size_t>& lengths) {
    Q7ScopedLock writing(&m_writeLock);
    Appended appended;
    const Q7Time now;
    const int32_t date = dateOf(now);
    if (date != m_currentDate) {
        openDayFile(now, true);
        m_currentDate = date;
    }
    if (m_file < 0) {
        // The next batch tries to open the file again.
        m_currentDate = -1;
        return appended;
    }
    appended.fileOpen = true;
    removeOldLogFilesWhenDue();
    // The break a cut last line needs, the notice of a day's file left alone and the head go in
    // the same append, before the lines. The notice is stamped as the line after it, so that
    // the stamps in the file still rise.
    const size_t breakLength = std::strlen(m_pendingBreak);
    std::string prefix(m_pendingBreak);
    if (!m_leftAloneNotice.empty()) {
        std::string_view next = head;
        for (size_t piece = 0; next.empty() && piece < pieces.size(); ++piece) next = pieces[piece];
        prefix.append("[").append(stampOf(next.data(), next.size())).append("]").append(m_leftAloneNotice);
    }
    const size_t noticeEnd = prefix.size();
    prefix.append(head);
    // One append a piece, each ending with a whole line, so a kill can cut at most the last
    // line of a piece. When the disk takes only part, the part is cut back to its last whole
    // line; the lines after it were not written.
    const int64_t start = _lseeki64(m_file, 0, SEEK_END);
    const auto put = [this](std::string_view bytes) {
        return bytes.empty() || _write(m_file, bytes.data(), static_cast<unsigned int>(bytes.size())) ==
                                    static_cast<int>(bytes.size());
    };
    bool whole = put(prefix);
    for (size_t piece = 0; whole && piece < pieces.size(); ++piece) whole = put(pieces[piece]);
    if (whole) {
        m_pendingBreak = "";
        m_leftAloneNotice.clear();
        appended.headWritten = true;
        appended.lines = lengths.size();
        return appended;
    }
    if (start < 0) return appended;
    const int64_t end = _lseeki64(m_file, 0, SEEK_END);
    const size_t taken = end > start ? static_cast<size_t>(end - start) : 0;
    // The line ends the file may be cut back to: after the break, after the notice, after the
    // head, after each line.
    size_t keep = 0;
    if (breakLength != 0 && breakLength <= taken) keep = breakLength;
    if (noticeEnd <= taken) {
        keep = std::max(keep, noticeEnd);
        m_leftAloneNotice.clear();
    }
    if (noticeEnd + head.size() <= taken) {
        keep = noticeEnd + head.size();
        appended.headWritten = true;
        for (const size_t length : lengths) {
            if (keep + length > taken) break;
            keep += length;
            ++appended.lines;
        }
    }
    if (_chsize_s(m_file, start + static_cast<int64_t>(keep)) == 0) {
        if (keep > 0) m_pendingBreak = "";
    } else if (taken > 0) {
        // The cut piece stays: the next line must start a line of its own.
        m_pendingBreak = breakAfter(byteAt(prefix, pieces, taken - 1));
    }
    return appended;
}

namespace {

// Whether the found name is one the log makes: the prefix (the search matched it, maybe by the
// file's short name), the date as eight digits, a fresh file's "_1" ... up to the last fresh
// number or nothing, then ".txt".
bool isOwnLogFileName(const char16_t* found, const Q7String& prefix, int32_t lastFresh) {
    const std::u16string_view name(found);
    if (name.size() < prefix.length() ||
        !Q7String(std::u16string(name.substr(0, prefix.length()))).equalsIgnoreCase(prefix))
        return false;
    std::u16string_view rest = name.substr(prefix.length());
    const auto digit = [](char16_t unit) { return unit >= u'0' && unit <= u'9'; };
    constexpr size_t dateLength = 8;
    if (rest.size() < dateLength || !std::all_of(rest.begin(), rest.begin() + dateLength, digit)) return false;
    const int month = (rest[4] - u'0') * 10 + (rest[5] - u'0');
    const int day = (rest[6] - u'0') * 10 + (rest[7] - u'0');
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    rest.remove_prefix(dateLength);
    if (rest.size() >= 2 && rest[0] == u'_' && rest[1] >= u'1' && rest[1] - u'0' <= lastFresh) rest.remove_prefix(2);
    return Q7String(std::u16string(rest)).equalsIgnoreCase(Q7String(u".txt"));
}

// The date (yyyymmdd) of a name isOwnLogFileName accepted.
int32_t dateInLogFileName(const char16_t* found, const Q7String& prefix) {
    int32_t date = 0;
    for (size_t i = 0; i < 8; ++i) date = date * 10 + (found[prefix.length() + i] - u'0');
    return date;
}

}  // namespace

std::vector<Q7String> FileLog::collectOldLogFiles() const {
    const Q7String pattern = withFormat(u"%@%@%@%@*.txt", &m_folder, &pathSeparator(), &m_logName, &m_suffix);
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    // Names carry the date with fixed widths, so code-unit order is oldest first. Only names
    // of the log's own form count: a user's file that merely starts like them is no log file.
    const Q7String prefix = m_logName + m_suffix;
    std::set<Q7String> paths;
    do {
        if (isOwnLogFileName(found.cFileName, prefix, freshFilesTried) &&
            dateInLogFileName(found.cFileName, prefix) < m_keepFromDate)
            paths.insert(withFormat(u"%@%@%S", &m_folder, &pathSeparator(), found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    const int64_t excess = static_cast<int64_t>(paths.size()) - m_keepCount;
    std::vector<Q7String> old;
    for (auto path = paths.begin(); path != paths.end() && static_cast<int64_t>(old.size()) < excess; ++path)
        old.push_back(*path);
    return old;
}

}  // namespace Morv
