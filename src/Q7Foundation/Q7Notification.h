// Named notifications and the process-wide centre that delivers them, synchronously, on the
// posting thread, to the observers registered for their name.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "Q7Foundation/Q7Lock.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7Notification : public Q7Object {
public:
    Q7Notification(const Q7String& name, Q7Object* sender, Q7Object* object);
    ~Q7Notification() override;

    // "\"name\":sender (0xobject)".
    Q7String toString() const override;

    const Q7String& name() const { return m_name; }
    Q7Object* sender() const { return m_sender; }
    Q7Object* object() const { return m_object; }

private:
    Q7String m_name;
    Q7Object* m_sender;
    Q7Object* m_object;
};

// The names of the life-cycle notifications of threads and loopers.
struct Q7NotificationNames {
    static const Q7String& threadFinished();
    static const Q7String& threadStarted();
    static const Q7String& threadStarting();
    static const Q7String& threadTerminated();
    static const Q7String& looperResumed();
    static const Q7String& looperSuspended();
    // Reserved for an operation that asks a looper to suspend; nothing posts it.
    static const Q7String& looperSuspending();
    static const Q7String& threadRegistered();
    static const Q7String& threadUnregistered();
};

class Q7NotificationCenter : public Q7Object {
public:
    typedef void (Q7Object::*Callback)(const Q7Notification& notification);

    Q7NotificationCenter();
    Q7NotificationCenter(const Q7NotificationCenter&) = delete;
    Q7NotificationCenter& operator=(const Q7NotificationCenter&) = delete;
    ~Q7NotificationCenter() override;

    // The process-wide centre, made on the first call.
    static Q7NotificationCenter& defaultCenter();

    // Calls every observer registered for the notification's name and for its sender (or for
    // every sender), one after the other on this thread, outside the centre's lock.
    void postNotification(const Q7Notification& notification);

    // Registers observer->callback for the name; a null sender stands for every sender.
    // Registering the same pair again for the same name and sender changes nothing.
    void addObserver(Q7Object* observer, Callback callback, const Q7String& name, Q7Object* sender = nullptr);
    template <typename T>
    void addObserver(T* observer, void (T::*callback)(const Q7Notification&), const Q7String& name,
                     Q7Object* sender = nullptr) {
        addObserver(static_cast<Q7Object*>(observer), static_cast<Callback>(callback), name, sender);
    }
    // Takes the observer out of every entry: no call to it starts afterwards, not even one of a
    // post that is under way. Returns true once no call to it is under way on another thread,
    // so that it may be destroyed afterwards; calls on the calling thread (a callback removing
    // itself or another observer) are not waited for, and are the caller's own to finish.
    // Returns false, at once, where waiting would close a circle: a call to the observer on
    // another thread waits, itself or through others, in a removal for a call under way on the
    // calling thread (two callbacks removing each other's observers, in this centre or in
    // others). That call is still under way and finishes by itself: the caller must not
    // destroy the observer then. An observer it owns, it hands to releaseObserver instead.
    bool removeObserver(Q7Object* observer);
    // Takes the observer out of every entry, as removeObserver does, and takes it over: it is
    // deleted at once when no call to it is under way, else by the thread whose call to it ends
    // last. Never waits, so it breaks no circle and hands nobody an object still in use. The
    // observer must have been made with new, and nothing else may delete it.
    void releaseObserver(Q7Object* observer);

    // "[\"name\":sender] = { [observer], ... }" for each entry, the entries joined by ", ".
    Q7String toString() const override;

private:
    struct Observer {
        Q7Object* object;
        Callback callback;
        bool operator==(const Observer& other) const {
            return object == other.object && callback == other.callback;
        }
    };
    // Entries are keyed by name and sender; the object of the key is always null.
    struct KeyOrder {
        bool operator()(const Q7Notification& a, const Q7Notification& b) const;
    };
    using ObserverList = std::vector<Observer>;

    // Whether the observer is registered for the notification; called under the lock.
    bool stillObserves(const Observer& observer, const Q7Notification& notification) const;

    mutable Q7Lock m_lock;
    std::atomic<bool> m_shutDown{false};
    std::map<Q7Notification, std::shared_ptr<ObserverList>, KeyOrder> m_observerTable;
    // Takes the observer out of every entry.
    void takeOut(Q7Object* observer);
};

}  // namespace Morv
