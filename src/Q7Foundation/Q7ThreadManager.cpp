#include "Q7Foundation/Q7ThreadManager.h"

#include <algorithm>

#include "Q7Foundation/Q7Notification.h"
#include "Q7Foundation/Q7Thread.h"

namespace Morv {

Q7ThreadManager::Q7ThreadManager(const Q7String& name) : m_name(name) {}

Q7ThreadManager::~Q7ThreadManager() = default;

Q7ThreadManager* Q7ThreadManager::defaultManager() {
    static Q7ThreadManager manager(Q7String(u"DefaultManager"));
    return &manager;
}

// The notifications go out after the lock is let go: their observers may ask the manager for
// its text, or start and end threads of their own.
void Q7ThreadManager::registerThread(Q7Thread* thread) {
    {
        Q7ScopedLock guard(&m_lock);
        m_threads.push_back(thread);
    }
    Q7NotificationCenter::defaultCenter().postNotification(
        Q7Notification(Q7NotificationNames::threadRegistered(), this, static_cast<Q7Object*>(thread)));
}

void Q7ThreadManager::unregisterThread(Q7Thread* thread) {
    {
        Q7ScopedLock guard(&m_lock);
        std::erase(m_threads, thread);
    }
    Q7NotificationCenter::defaultCenter().postNotification(
        Q7Notification(Q7NotificationNames::threadUnregistered(), this, static_cast<Q7Object*>(thread)));
}

Q7String Q7ThreadManager::toString() const {
    Q7ScopedLock guard(&m_lock);
    Q7String text = withFormat(u"\"%@\"={ ", &m_name);
    for (size_t i = 0; i < m_threads.size(); ++i) {
        if (i != 0) text.append(u", ");
        text.appendFormat(u"[%@]", static_cast<Q7Object*>(m_threads[i]));
    }
    text.append(u" }");
    return text;
}

}  // namespace Morv
