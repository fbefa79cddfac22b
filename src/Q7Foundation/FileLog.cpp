#include "Q7Foundation/FileLog.h"

#include <windows.h>

#include <cstdarg>
#include <set>

#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7Singleton.h"
#include "Q7Foundation/Q7Time.h"

namespace Morv {

FileLog::Writer::Writer(FileLog& log) : Q7Looper(Q7String(u"FileLog"), nullptr), m_log(log) {}

void FileLog::Writer::loopOnce() {
    m_log.writeQueued();
}

bool FileLog::Writer::performRequest(const Q7Invocation& request, Q7MemoryStream& reply) {
    return m_log.performRequest(request, reply);
}

FileLog::FileLog() : m_suffix(u"_log_"), m_writer(*this) {}

FileLog::~FileLog() {
    stop();
}

bool FileLog::start(const Q7String& folder, const Q7String& name, int32_t keep) {
    if (m_started.load()) return true;
    // Stored before the writer exists: lines left queued by an earlier run may be written by
    // its first turn, and must go to this folder and name.
    m_folder = folder;
    m_logName = name;
    m_keepCount = keep;
    if (!m_writer.run(false)) {
        m_folder.clear();
        m_logName.clear();
        m_keepCount = -1;
        return false;
    }
    m_started.store(true);
    return true;
}

void FileLog::stop() {
    if (!m_started.load()) return;
    m_started.store(false);
    m_queueCondition.signal();
    for (int i = 0; i < 10; ++i) {
        {
            Q7ScopedLock guard(&m_queueLock);
            if (m_queue.empty()) break;
        }
        Sleep(100);
    }
    // The writer waits on the queue's condition, not the looper's: it is woken once the stop
    // flag is set, so that it ends after this turn instead of after a full second.
    m_writer.stop();
    m_queueCondition.signal();
    m_writer.join();
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_currentDate = -1;
    m_keepCount = -1;
    m_logName.clear();
    m_folder.clear();
}

void FileLog::queueLine(const Q7String& text) {
    const Q7String time = Q7Time().toString();
    const Q7String line = withFormat(u"[%S]%@", time.c_str(), &text);
    size_t length;
    {
        Q7ScopedLock guard(&m_queueLock);
        m_queue.push_back(line);
        length = m_queue.size();
    }
    if (length > static_cast<size_t>(m_wakeThreshold)) m_queueCondition.signal();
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
    if (!m_started.load()) return false;
    queueLine(text);
    return true;
}

void FileLog::wakeUp() {
    m_queueCondition.signal();
}

void FileLog::dispatchRequest(int32_t requestId, const Q7Invocation& request, Q7RequestListener* listener) {
    m_writer.dispatchRequest(requestId, request, listener);
}

Q7String FileLog::toString() const {
    return m_writer.toString();
}

void FileLog::writeQueued() {
    m_queueCondition.wait(1000);
    std::vector<Q7String> batch;
    {
        Q7ScopedLock guard(&m_queueLock);
        batch.swap(m_queue);
    }
    if (!batch.empty()) writeLines(batch);
    ++m_turns;
}

void FileLog::writeLines(const std::vector<Q7String>& lines) {
    const Q7Time now;
    // The whole date, not only the day of the month: a log that stays quiet for a month must
    // still open the new day's file.
    const int32_t date = now.year() * 10000 + now.month() * 100 + now.day();
    if (date != m_currentDate) {
        m_currentDate = date;
        const Q7String name = withFormat(u"%@%@%@%@%04d%02d%02d.txt", &m_folder, &pathSeparator(), &m_logName,
                                         &m_suffix, now.year(), now.month(), now.day());
        if (m_file != nullptr) std::fclose(m_file);
        m_file = _wfopen(name.c_str(), u"a");
    }
    if (m_file == nullptr) {
        // The batch is lost; the next one tries to open the file again.
        m_currentDate = -1;
        return;
    }
    // The day's own file is open and cannot be deleted, so it always survives.
    for (const Q7String& path : collectOldLogFiles()) deleteFile(path);
    for (const Q7String& line : lines) std::fprintf(m_file, "%s\n", line.toStdString().c_str());
    std::fflush(m_file);
}

std::vector<Q7String> FileLog::collectOldLogFiles() const {
    const Q7String pattern = withFormat(u"%@%@%@%@*.txt", &m_folder, &pathSeparator(), &m_logName, &m_suffix);
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    // Names carry the date with fixed widths, so code-unit order is oldest first.
    std::set<Q7String> paths;
    do {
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
