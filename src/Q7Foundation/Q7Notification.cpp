#include "Q7Foundation/Q7Notification.h"

#include <windows.h>

#include <algorithm>

namespace Morv {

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
    m_callsInProgress.clear();
}

Q7NotificationCenter& Q7NotificationCenter::defaultCenter() {
    static Q7NotificationCenter center;
    return center;
}

void Q7NotificationCenter::postNotification(const Q7Notification& notification) {
    if (m_shutDown) return;
    m_lock.lock();
    ObserverList called;
    for (const auto& [key, observers] : m_observerTable) {
        if (key.name() != notification.name()) continue;
        if (key.sender() != nullptr && key.sender() != notification.sender()) continue;
        for (const Observer& observer : *observers)
            if (std::find(called.begin(), called.end(), observer) == called.end()) called.push_back(observer);
    }
    if (!m_shutDown)
        for (const Observer& observer : called) ++m_callsInProgress[observer.object];
    const auto callEnded = [this](const Observer& observer) {
        if (m_shutDown) return;
        const auto count = m_callsInProgress.find(observer.object);
        if (count != m_callsInProgress.end() && --count->second == 0) m_callsInProgress.erase(count);
    };
    for (size_t i = 0; i < called.size(); ++i) {
        m_lock.unlock();
        try {
            (called[i].object->*called[i].callback)(notification);
        } catch (...) {
            // The exception goes on to the posting step. The calls that will not happen are
            // counted off too, so that removing one of these observers does not wait forever.
            Q7ScopedLock guard(&m_lock);
            for (size_t j = i; j < called.size(); ++j) callEnded(called[j]);
            throw;
        }
        m_lock.lock();
        callEnded(called[i]);
    }
    m_lock.unlock();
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

void Q7NotificationCenter::removeObserver(Q7Object* observer) {
    {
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
    for (;;) {
        {
            Q7ScopedLock guard(&m_lock);
            if (m_shutDown || m_callsInProgress.find(observer) == m_callsInProgress.end()) return;
        }
        Sleep(1);
    }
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
