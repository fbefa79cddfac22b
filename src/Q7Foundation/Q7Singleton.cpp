#include "Q7Foundation/Q7Singleton.h"

#include <map>
#include <mutex>

#include "Q7Foundation/Q7Exception.h"

namespace Morv {

void refuseSingletonDuringItsCreation() {
    throw Q7Exception(u"Q7LazySingleton::get");
}

namespace lazy_singletons {

namespace {

// Who creates which singleton, which singleton each waiting thread waits for, and which thread
// each creator waiting for a thread waits for. Never destroyed: singletons are still asked
// for while the program's statics are torn down.
struct Circles {
    std::mutex lock;
    std::map<const void*, DWORD> creators;
    std::map<DWORD, const void*> waits;
    std::map<DWORD, DWORD> threadWaits;
};

Circles& circles() {
    static Circles& known = *new Circles;
    return known;
}

// Whether the thread, waiting for the singleton, waits through the creators and threads it
// waits for for itself; under the lock. Each thread waits for one thing at a time, so the
// waits make a chain.
bool waitsForItself(const Circles& known, DWORD self, const void* singleton) {
    const void* waited = singleton;
    for (size_t step = 0; step <= known.waits.size() + known.threadWaits.size(); ++step) {
        const auto creator = known.creators.find(waited);
        if (creator == known.creators.end()) return false;
        DWORD thread = creator->second;
        // A creator waiting for a thread passes the wait on to what that thread waits for.
        for (size_t hop = 0; thread != self && hop <= known.threadWaits.size(); ++hop) {
            const auto next = known.threadWaits.find(thread);
            if (next == known.threadWaits.end()) break;
            thread = next->second;
        }
        if (thread == self) return true;
        const auto wait = known.waits.find(thread);
        if (wait == known.waits.end()) return false;
        waited = wait->second;
    }
    return false;
}

}  // namespace

void acquire(SRWLOCK& lock) {
    Circles& known = circles();
    const DWORD self = GetCurrentThreadId();
    const auto refuseWhenCircle = [&] {
        const std::lock_guard<std::mutex> guard(known.lock);
        if (!waitsForItself(known, self, &lock)) return;
        known.waits.erase(self);
        refuseSingletonDuringItsCreation();
    };
    {
        const std::lock_guard<std::mutex> guard(known.lock);
        if (waitsForItself(known, self, &lock)) refuseSingletonDuringItsCreation();
        known.waits[self] = &lock;
    }
    // Polled rather than blocked on: a creator may close a circle after this wait began.
    for (int turn = 0; !TryAcquireSRWLockExclusive(&lock); ++turn) {
        refuseWhenCircle();
        if (turn < 50) SwitchToThread();
        else Sleep(1);
    }
    const std::lock_guard<std::mutex> guard(known.lock);
    known.waits.erase(self);
}

ThreadWait::~ThreadWait() {
    if (m_thread == 0) return;
    Circles& known = circles();
    const std::lock_guard<std::mutex> guard(known.lock);
    known.threadWaits.erase(GetCurrentThreadId());
}

DWORD threadWaitedFor(DWORD thread) {
    Circles& known = circles();
    const std::lock_guard<std::mutex> guard(known.lock);
    const auto wait = known.threadWaits.find(thread);
    return wait == known.threadWaits.end() ? 0 : wait->second;
}

void ThreadWait::waitFor(DWORD thread) {
    if (thread == m_thread) return;
    Circles& known = circles();
    const std::lock_guard<std::mutex> guard(known.lock);
    if (thread == 0) known.threadWaits.erase(GetCurrentThreadId());
    else known.threadWaits[GetCurrentThreadId()] = thread;
    m_thread = thread;
}

void beginCreation(const void* singleton) {
    Circles& known = circles();
    const std::lock_guard<std::mutex> guard(known.lock);
    known.creators[singleton] = GetCurrentThreadId();
}

void endCreation(const void* singleton) {
    Circles& known = circles();
    const std::lock_guard<std::mutex> guard(known.lock);
    known.creators.erase(singleton);
}

}  // namespace lazy_singletons

Q7Object* Q7ConstString::clone() const {
    return new Q7String(m_text, m_length);
}

void Q7ConstString::archive(Q7Archive& archive) const {
    Q7String(m_text, m_length).archive(archive);
}

void Q7ConstString::write(Q7Stream& stream) const {
    Q7String(m_text, m_length).write(stream);
}

// Never destroyed, so that code running while statics are torn down can still use them.
const Q7String& pathSeparator() {
    static const Q7String& separator = *new Q7String(u"\\");
    return separator;
}

const Q7String& emptyString() {
    static const Q7String& empty = *new Q7String;
    return empty;
}

}  // namespace Morv
