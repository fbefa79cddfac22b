// The daily file log: any thread hands it a line, which gets a time stamp and joins a queue;
// the log's own looper thread "FileLog" appends the queued lines to the day's file about once
// a second, sooner when more than ten lines wait (or, while lines keep coming, when a block of
// them is full), and removes the oldest files of the same log beyond a number to keep.
//
// Each batch reaches the file in one append, so a kill can cut at most the batch's last line;
// a file found cut short gets a line break before the next line. What the disk refuses of a
// batch is cut back to the batch's last whole line, and the lines it refused stay queued for
// the next turn, up to a bound beyond which the oldest are dropped; the next line the disk
// takes is then one saying how many were lost and when they were queued. Those it still
// refuses when the log stops are lost too.
//
// The day's file is written only when it is a plain file whose one name is the day's: a link
// there, a folder (a junction among them), or a name of a file that has others too, may lead
// to somebody else's files. Such a name is left alone, and the lines go to a fresh file beside
// it (the day's name with "_1", "_2"... before ".txt", each held to the same rule) whose first
// new line says why.
//
// The writer thread is the log's own object, not the log itself: it calls only the log's own
// non-virtual functions, and the log's destructor stops it before any member goes. A subclass
// of the log (such as an application's install log) is therefore safe while it is destroyed,
// without a stop of its own. A log destroyed by a step of its own writer (a request, an
// observer called there) writes what it took and closes its file; the writer, which cannot
// wait for itself, leaves the log at once and is deleted by its thread when that ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Q7Foundation/Q7Condition.h"
#include "Q7Foundation/Q7Lock.h"
#include "Q7Foundation/Q7Looper.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7Time;

class FileLog : public Q7Object {
public:
    // The looper thread "FileLog" on the default manager. Requests dispatched to it run the
    // log's performRequest on the writer thread.
    class Writer : public Q7Looper {
    public:
        explicit Writer(FileLog& log);
        using Q7Looper::stopRequested;
        // On its own thread, for a log destroyed there: no step touches the log any more.
        void leaveLog() { m_log = nullptr; }

    protected:
        void loopOnce() override;
        bool performRequest(const Q7Invocation& request, Q7MemoryStream& reply) override;
        void didTerminate() override;

    private:
        FileLog* m_log;
    };

    // The thread is set up, not started.
    FileLog();
    // Stops the log when it still runs.
    ~FileLog() override;

    // Starts the writer and takes the folder (an existing one, without a trailing backslash),
    // the first part of the file names, and how many of the newest files to keep. True when
    // the log runs, also when it ran already (then nothing changes). The day's file is opened
    // here when it exists already (a fresh one beside it made when it is left alone), else
    // created by the first batch.
    bool start(const Q7String& folder, const Q7String& name, int32_t keep);
    // The same, but no file dated on or after the day of this start is ever deleted: a run that
    // clears the files of earlier runs keeps what it wrote itself before a midnight it passes.
    bool startKeepingFromToday(const Q7String& folder, const Q7String& name, int32_t keep);
    // Lets the writer drain the queue for about one second at most, then ends it, closes the
    // day's file and forgets folder and name. Lines the disk still refuses then are lost.
    // Nothing happens when the log is not started. On the writer's own thread (a request run
    // there, an observer called there) the log stops taking lines and writes those it took,
    // the writer is told to end after its turn, and the call returns: the writer cannot wait
    // for itself. The next stop, start or the destructor on another thread then finishes the
    // stop. A start on the writer's own thread after such a stop fails. The writer's start
    // posts its notifications with no lock of the log held: a start or stop on another thread
    // waits for it, while one asked by an observer of the starting notification, on the
    // starting thread, finds the log not yet started: a start fails and a stop does nothing.
    void stop();
    // Writes what every running log still has queued, on the calling thread: the process is
    // about to end on a fatal error and the writers will not get another turn.
    static void drainAllBeforeFatalExit();
    // The same from a fault's filter, after its dump: the faulting thread may hold any lock,
    // the allocator's among them. No memory is taken, a lock is waited for a moment only
    // (what it guards stays unwritten when it does not come free), and the bytes go to the
    // open day's file or, when none is open, to the day's file opened by the name prepared
    // when the log started (a fresh file beside it when that is no plain file of the log's
    // own: a folder, a link or a second name of a user's file stands at the name).
    static void drainAllAfterFault();
    bool isStarted() const { return m_started.load(); }

    // How many lines the log took and will never write: the oldest of those the disk refused,
    // beyond the bound of what is kept, those it still refused when the log stopped, and those
    // of batches for which the day's file could not be opened.
    uint64_t lostLines() const { return m_lostLines.load(); }
    // The bytes of lines the disk refused that are kept for the next turns; the oldest lines
    // beyond it are dropped. Four MiB unless set.
    void setUnwrittenLimit(size_t bytes) { m_unwrittenLimit.store(bytes); }

    // Queue one line "[local time]text"; while the log is stopped they drop the text and
    // return false. A line they take is written by the writer of this start, or by the stop,
    // or counted among the lost ones; a stop racing them decides under the queue's lock.
    bool printf(const char16_t* format, ...);
    bool print(const Q7String& text);
    // Makes the writer write the queued lines at once.
    void wakeUp();

    // Queues the request for the writer thread.
    void dispatchRequest(int32_t requestId, const Q7Invocation& request, Q7RequestListener* listener) override;
    // The writer's text: "\"FileLog\"(thread id)".
    Q7String toString() const override;
    Writer& writer() { return *m_writer; }
    const Writer& writer() const { return *m_writer; }
    // How many turns the writer has finished.
    uint64_t writerTurns() const { return m_turns.load(); }

protected:
    // One turn of the writer: waits up to a second for a wake-up, then writes the queue.
    void writeQueued();
    // What became of a batch: whether a file could be had for it, whether its first line
    // (the notice of lost lines, when one goes first) is in the file, and how many of its
    // other lines followed.
    struct Appended {
        bool fileOpen = false;
        bool headWritten = false;
        size_t lines = 0;
    };
    // Appends a batch, a line head (may be empty) and lines one after another in the file's
    // own form (their lengths in order, held in pieces that each end with a whole line), to
    // the day's file, opening the file of a new day first. When the disk takes only part of
    // it, the part is cut back to its last whole line.
    Appended writeLines(std::string_view head, const std::vector<std::string_view>& pieces,
                        const std::vector<size_t>& lengths);
    // The oldest files of this log beyond the keep count, oldest first.
    std::vector<Q7String> collectOldLogFiles() const;
    Q7Condition& queueCondition() { return m_queueCondition; }

private:
    // False, the line dropped, when the log has stopped.
    bool queueLine(const Q7String& text);
    // Under m_startStopLock: waits, letting the lock go meanwhile, for a start under way on
    // another thread; false when the start under way is on this thread (an observer of the
    // writer's starting notification asks).
    bool waitForStartElsewhere();
    // Under m_startStopLock: no more lines are taken and the writer is told to end.
    void requestWriterEnd();
    // Waits, without m_startStopLock, for the writer told to end, then writes what is left and
    // closes the day's file; when another thread is finishing it, waits for that thread. Not
    // on the writer's own thread.
    void finishWriterEnd();
    // Returns how many lines it took from the queue.
    size_t takeAndWriteQueue();
    void dropUnwrittenBeyond(size_t limit);
    // Writes the line that tells of lost lines to out (noticeRoom bytes) and returns its
    // length; 0 when none is due.
    size_t lostLinesNotice(char* out) const;
    void prepareForFaults();
    void writeQueueAfterFault();
    bool start(const Q7String& folder, const Q7String& name, int32_t keep, int32_t keepFromDate);
    // The date as yyyymmdd, and the log's file of that day, or its fresh file of that number.
    static int32_t dateOf(const Q7Time& day);
    Q7String dayFileName(const Q7Time& day, int32_t fresh = 0) const;
    // Opens the day's file for appending, or a fresh one beside it when the day's is not a
    // plain file of its own; create makes the day's file when it does not exist.
    void openDayFile(const Q7Time& day, bool create);
    void closeDayFile();
    void removeOldLogFilesWhenDue();

    // The day's file, opened for appending, and its name; -1 when none is open.
    int m_file = -1;
    Q7String m_dayFileName;
    // The number of the fresh name the open file has; 0 for the day's own name.
    int32_t m_dayFileFresh = 0;
    // When the open file is a fresh one: the day's name left alone, and the notice that says
    // so (the text after its stamp, in the file's form) until it is written.
    Q7String m_leftAloneName;
    std::string m_leftAloneNotice;
    // The fresh names tried beside a day's name left alone; the fresh names sort after the
    // day's, in order, while there are fewer than ten.
    static constexpr int32_t freshFilesTried = 9;
    // What the open file needs before its next line: a line break when its last line was cut
    // short, else nothing.
    const char* m_pendingBreak = "";
    // The folder's last change as seen by the last clean-up; a new file in the folder
    // changes it, and only then can the clean-up find something new to remove.
    uint64_t m_folderStampAtCleanUp = 0;
    bool m_cleanUpDue = true;
    // Bytes in one piece, for the lines the disk refused, which wait in order.
    class Bytes {
    public:
        Bytes() = default;
        Bytes(const Bytes&) = delete;
        Bytes& operator=(const Bytes&) = delete;
        ~Bytes();
        void append(const char* bytes, size_t count);
        void clear() { m_size = 0; }
        // Drops the first count bytes.
        void dropFront(size_t count);
        // Gives the memory back.
        void release();
        const char* data() const { return m_data; }
        size_t size() const { return m_size; }
        size_t capacity() const { return m_capacity; }
        bool empty() const { return m_size == 0; }

    private:
        char* m_data = nullptr;
        size_t m_size = 0;
        size_t m_capacity = 0;
    };
    // Queued lines are held in blocks of a fixed size, each holding whole lines; a written
    // block goes back to a spare list and serves the queue again. The queue never grows in
    // place: a line is copied once, into memory that was touched before, and a batch reaches
    // the file block by block without being joined first.
    struct Block {
        char* data = nullptr;
        size_t size = 0;
        size_t capacity = 0;
    };
    static constexpr size_t blockBytes = size_t{64} << 10;
    // Spare blocks kept for the next lines (four MiB); a burst's worth beyond it goes back.
    static constexpr size_t spareBlocksKept = 64;
    static constexpr uint32_t writerStackBytes = 256u << 10;
    // Room for a line of length bytes at the queue's end, a block taken when the last has too
    // little; under the queue's lock.
    char* queueRoom(size_t length);
    // Gives the batch's blocks back to the spare list.
    void recycleBatchBlocks();
    // The batch being written, and its pieces as handed to writeLines.
    std::vector<Block> m_batchBlocks;
    std::vector<size_t> m_batchLengths;
    std::vector<std::string_view> m_batchPieces;
    // Lines taken from the queue that the disk has not taken yet, oldest first, with their
    // lengths; the writer's alone.
    Bytes m_unwrittenBytes;
    std::vector<size_t> m_unwrittenLengths;
    std::atomic<size_t> m_unwrittenLimit{size_t{4} << 20};
    std::atomic<uint64_t> m_lostLines{0};
    // The lines dropped since the last notice of lost lines, and the stamps (without their
    // brackets) of the first and the last of them.
    uint64_t m_unreportedLost = 0;
    static constexpr size_t stampUnits = 200;
    char m_firstLostStamp[stampUnits] = {};
    char m_lastLostStamp[stampUnits] = {};
    // Three stamps, a count and the words.
    static constexpr size_t noticeRoom = 3 * stampUnits + 100;
    // The day's file for a fault's filter when none is open, named when the log starts (before
    // the fault path can see the log), with the break its cut last line needs; ready once the
    // folder is prepared for the filter.
    struct FaultTarget {
        char16_t name[1024] = {};
        const char* lineBreak = "";
        // The day's name's length without ".txt", for the fresh names beside it (0 when they
        // do not fit), the first fresh number after name, and the notice a fresh file starts
        // with.
        size_t stemLength = 0;
        int32_t firstFresh = 1;
        std::string leftAloneNotice;
    };
    FaultTarget m_faultTarget;
    std::atomic<bool> m_faultTargetReady{false};
    // The date (year, month and day as yyyymmdd) of the open file; -1 when none is open.
    int32_t m_currentDate = -1;
    // Changed only under the queue's lock, so that a line is either queued before the stop
    // takes the last lines or refused.
    std::atomic<bool> m_started{false};
    // Held while a start or stop works on the members, never across a wait for the writer.
    Q7Lock m_startStopLock;
    // Under m_startStopLock: the writer has been told to end, and its end is not yet finished
    // (the file closed, folder and name forgotten); and whether a thread is finishing it.
    bool m_endPending = false;
    bool m_finishingEnd = false;
    // Under m_startStopLock: the thread whose start runs the writer, the lock let go; 0 when
    // none does.
    uint32_t m_startingOn = 0;
    Q7String m_folder;
    Q7String m_logName;
    Q7String m_suffix;
    int32_t m_keepCount = -1;
    // Files of this date (yyyymmdd) or later are never deleted.
    int32_t m_keepFromDate = std::numeric_limits<int32_t>::max();
    int32_t m_wakeThreshold = 10;
    // Set by a writer's turn that a wake-up brought to more lines than the threshold: lines
    // come faster than single wake-ups serve them, so the writer is woken once a block is
    // full instead (its regular turn, a stop or a wakeUp still take the rest). A turn that
    // comes by its time-out, or finds few lines, clears it.
    std::atomic<bool> m_linesRush{false};
    // The queued lines, one after another in the form the file takes them, and their lengths;
    // the spare blocks. Under the queue's lock.
    std::vector<Block> m_queueBlocks;
    std::vector<size_t> m_queueLengths;
    std::vector<char*> m_spareBlocks;
    Q7Condition m_queueCondition;
    Q7RecursiveLock m_queueLock;
    // Serialises writing between the writer and a drain on the fatal path.
    Q7RecursiveLock m_writeLock;
    // Set when the writer thread has ended (an auto-reset event: the stopping thread waits on
    // it without serving its window messages, as a sleep would).
    HANDLE m_writerEnded;
    std::atomic<uint64_t> m_turns{0};
    // Made with the log and stopped before any member goes; handed to its own thread when the
    // log is destroyed there.
    std::unique_ptr<Writer> m_writer;
};

}  // namespace Morv
