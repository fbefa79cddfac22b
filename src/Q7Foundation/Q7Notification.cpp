#include "Q7Foundation/Q7Notification.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "Q7Foundation/Q7LazySingleton.h"

namespace Morv {

namespace {

// The observer of one centre that a call goes to, or a removal waits for.
using CallTarget = std::pair<const Q7NotificationCenter*, Q7Object*>;

// The calls under way and the removals waiting for them, of every centre: a circle of
// callbacks removing each other's observers may pass through several centres, and each wait
// must see all of it.
struct CallRecord {
    Q7Lock lock;
    // For each observer, the threads of the calls to it under way, one entry per call.
    std::map<CallTarget, std::vector<uint32_t>> calls;
    // For each thread waiting in a removal, the observer whose calls it waits for.
    std::map<uint32_t, CallTarget> waiting;
    // Observers handed over for release, deleted when their last call ends.
    std::set<CallTarget> released;
};

// Never destroyed: threads owned by static objects post while the statics are torn down.
CallRecord& callRecord() {
    static CallRecord* record = new CallRecord;
    return *record;
}

// Whether the thread, waiting for the calls to target, would wait through the waits under way
// for itself; under the record's lock. The threads waited for are those of the calls to the
// target; then, for each of them, the threads of the calls it waits for in a removal, and the
// thread it waits for otherwise (a join, a log's stop), and so on.
bool removalWouldWaitForItself(const CallRecord& record, const CallTarget& target, uint32_t thread) {
    std::vector<uint32_t> reached;
    std::vector<uint32_t> pending;
    const auto reach = [&](uint32_t waited) {
        if (waited == 0 || std::find(reached.begin(), reached.end(), waited) != reached.end()) return;
        reached.push_back(waited);
        pending.push_back(waited);
    };
    const auto callersOf = [&](const CallTarget& waitedFor, uint32_t waiter) {
        const auto calls = record.calls.find(waitedFor);
        if (calls == record.calls.end()) return;
        for (const uint32_t caller : calls->second)
            if (caller != waiter) reach(caller);
    };
    callersOf(target, thread);
    while (!pending.empty()) {
        const uint32_t waiter = pending.back();
        pending.pop_back();
        if (waiter == thread) return true;
        const auto removal = record.waiting.find(waiter);
        if (removal != record.waiting.end()) callersOf(removal->second, waiter);
        reach(lazy_singletons::threadWaitedFor(waiter));
    }
    return false;
}

}  // namespace

Q7Notification::Q7Notification(const Q7String& name, Q7Object* sender, Q7Object* object)
    : m_name(name), m_sender(sender), m_object(object) {}

Q7Notification::~Q7Notification() = default;

Q7String Q7Notification::toString() const {
    // The program is 32-bit and its pointers print in full; a wider host shows the low half.
    const uint32_t object = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_object));
    return withFormat(u"\"%@\":%@ (0x%x)", &m_name, m_sender, object);
}

// The names are never destroyed: threads owned by static objects post them while the program's
// statics are being torn down.
const Q7String& Q7NotificationNames::threadFinished() {
    static const Q7String& name = *new Q7String(u"Q7ThreadFinishedNotification");
    return name;
}

const Q7String& Q7NotificationNames::threadStarted() {
    static const Q7String& name = *new Q7String(u"Q7ThreadStartedNotification");
    return name;
}

const Q7String& Q7NotificationNames::threadStarting() {
    static const Q7String& name = *new Q7String(u"Q7ThreadStartingNotification");
    return name;
}

const Q7String& Q7NotificationNames::threadTerminated() {
    static const Q7String& name = *new Q7String(u"Q7ThreadTerminatedNotification");
    return name;
}

const Q7String& Q7NotificationNames::looperResumed() {
    static const Q7String& name = *new Q7String(u"Q7LooperResumedNotification");
    return name;
}

const Q7String& Q7NotificationNames::looperSuspended() {
    static const Q7String& name = *new Q7String(u"Q7LooperSuspendedNotification");
    return name;
}

const Q7String& Q7NotificationNames::looperSuspending() {
    static const Q7String& name = *new Q7String(u"Q7LooperSuspendingNotification");
    return name;
}

const Q7String& Q7NotificationNames::threadRegistered() {
    static const Q7String& name = *new Q7String(u"Q7ThreadRegisteredNotification");
    return name;
}

const Q7String& Q7NotificationNames::threadUnregistered() {
    static const Q7String& name = *new Q7String(u"Q7ThreadUnregisteredNotification");
    return name;
}

bool Q7NotificationCenter::KeyOrder::operator()(const Q7Notification& a, const Q7Notification& b) const {
    if (a.name() != b.name()) return a.name() < b.name();
    if (a.sender() != b.sender()) return std::less<Q7Object*>()(a.sender(), b.sender());
    return std::less<Q7Object*>()(a.object(), b.object());
}

Q7NotificationCenter::Q7NotificationCenter() = default;

Q7NotificationCenter::~Q7NotificationCenter() {
    Q7ScopedLock guard(&m_lock);
    m_shutDown = true;
    m_observerTable.clear();
}

Q7NotificationCenter& Q7NotificationCenter::defaultCenter() {
    static Q7NotificationCenter center;
    return center;
}

bool Q7NotificationCenter::stillObserves(const Observer& observer, const Q7Notification& notification) const {
    for (const auto& [key, observers] : m_observerTable) {
        if (key.name() != notification.name()) continue;
        if (key.sender() != nullptr && key.sender() != notification.sender()) continue;
        if (std::find(observers->begin(), observers->end(), observer) != observers->end()) return true;
    }
    return false;
}

void Q7NotificationCenter::postNotification(const Q7Notification& notification) {
    if (m_shutDown) return;
    const DWORD thread = GetCurrentThreadId();
    ObserverList called;
    {
        Q7ScopedLock guard(&m_lock);
        for (const auto& [key, observers] : m_observerTable) {
            if (key.name() != notification.name()) continue;
            if (key.sender() != nullptr && key.sender() != notification.sender()) continue;
            for (const Observer& observer : *observers)
                if (std::find(called.begin(), called.end(), observer) == called.end()) called.push_back(observer);
        }
    }
    // A call is counted from the moment it is decided until it returns, and it is decided only
    // while the observer is still registered: one removed by an earlier callback of this post,
    // or by another thread, is not called any more. The last call to end deletes an observer
    // handed over for release.
    CallRecord& record = callRecord();
    const auto callEnded = [this, thread, &record](const Observer& observer) {
        const CallTarget target{this, observer.object};
        {
            Q7ScopedLock guard(&record.lock);
            const auto calls = record.calls.find(target);
            if (calls == record.calls.end()) return;
            const auto mine = std::find(calls->second.begin(), calls->second.end(), thread);
            if (mine != calls->second.end()) calls->second.erase(mine);
            if (!calls->second.empty()) return;
            record.calls.erase(calls);
            if (record.released.erase(target) == 0) return;
        }
        delete observer.object;
    };
    for (const Observer& observer : called) {
        {
            Q7ScopedLock guard(&m_lock);
            if (m_shutDown || !stillObserves(observer, notification)) continue;
            Q7ScopedLock recording(&record.lock);
            record.calls[{this, observer.object}].push_back(thread);
        }
        try {
            (observer.object->*observer.callback)(notification);
        } catch (...) {
            // The exception goes on to the posting step; the observers after this one are
            // not called.
            callEnded(observer);
            throw;
        }
        callEnded(observer);
    }
}

void Q7NotificationCenter::addObserver(Q7Object* observer, Callback callback, const Q7String& name, Q7Object* sender) {
    Q7ScopedLock guard(&m_lock);
    if (m_shutDown) return;
    auto& observers = m_observerTable[Q7Notification(name, sender, nullptr)];
    // Lists are replaced, never changed in place.
    auto list = observers ? std::make_shared<ObserverList>(*observers) : std::make_shared<ObserverList>();
    const Observer added{observer, callback};
    if (std::find(list->begin(), list->end(), added) == list->end()) list->push_back(added);
    observers = list;
}

void Q7NotificationCenter::takeOut(Q7Object* observer) {
    Q7ScopedLock guard(&m_lock);
    for (auto entry = m_observerTable.begin(); entry != m_observerTable.end();) {
        auto list = std::make_shared<ObserverList>(*entry->second);
        std::erase_if(*list, [observer](const Observer& o) { return o.object == observer; });
        if (list->empty()) {
            entry = m_observerTable.erase(entry);
        } else {
            entry->second = list;
            ++entry;
        }
    }
}

bool Q7NotificationCenter::removeObserver(Q7Object* observer) {
    takeOut(observer);
    // Calls under way on this thread are the caller's own callbacks (or callbacks it is nested
    // in): they cannot end while it waits, and they are its own to finish. A wait that would
    // close a circle of removals waiting for each other's callbacks, in any centres, is not
    // begun: the circle stays open, so that the waits already in it end.
    const DWORD thread = GetCurrentThreadId();
    const CallTarget target{this, observer};
    CallRecord& record = callRecord();
    bool waiting = false;
    Q7ScopedLock guard(&record.lock);
    // A creator of a singleton may remove an observer: a call it waits for that asks for the
    // singleton is refused rather than waited for on both sides. The wait is recorded and
    // forgotten under the record's lock: forgotten after it, another removal's look at the
    // circle could still find this one waiting after it returned, and refuse itself for nothing.
    lazy_singletons::ThreadWait singletonWait;
    const struct WaitEnd {
        CallRecord& record;
        const DWORD thread;
        const bool& waiting;
        ~WaitEnd() {
            if (waiting) record.waiting.erase(thread);
        }
    } waitEnd{record, thread, waiting};
    for (;;) {
        if (m_shutDown) return true;
        const auto calls = record.calls.find(target);
        if (calls == record.calls.end()) return true;
        if (std::all_of(calls->second.begin(), calls->second.end(), [thread](DWORD t) { return t == thread; }))
            return true;
        for (const DWORD caller : calls->second)
            if (caller != thread) singletonWait.waitFor(caller);
        // Asked at every turn: a thread may begin to wait for this one (a join, a log's stop)
        // after this wait began.
        if (removalWouldWaitForItself(record, target, thread)) return false;
        if (!waiting) {
            record.waiting[thread] = target;
            waiting = true;
        }
        record.lock.unlock();
        Sleep(1);
        record.lock.lock();
    }
}

void Q7NotificationCenter::releaseObserver(Q7Object* observer) {
    takeOut(observer);
    CallRecord& record = callRecord();
    {
        Q7ScopedLock guard(&record.lock);
        const CallTarget target{this, observer};
        if (record.calls.count(target) != 0) {
            record.released.insert(target);
            return;
        }
    }
    delete observer;
}

Q7String Q7NotificationCenter::toString() const {
    Q7String text;
    Q7ScopedLock guard(&m_lock);
    if (m_shutDown) return text;
    for (const auto& [key, observers] : m_observerTable) {
        if (!text.isEmpty()) text.append(u", ");
        const Q7String name = key.name();
        text.appendFormat(u"[\"%@\":%@] = { ", &name, key.sender());
        bool first = true;
        for (const Observer& observer : *observers) {
            if (!first) text.append(u", ");
            first = false;
            text.appendFormat(u"[%@]", observer.object);
        }
        text.append(u" }");
    }
    return text;
}

}  // namespace Morv
