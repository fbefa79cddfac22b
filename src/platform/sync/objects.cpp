// Events, mutexes (named ones shared by the machine's processes), semaphores and waits.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <string>

#include "wsi/base_api.h"
#include "wsi/kernel.h"
#include "wsi/machine.h"
#include "wsi/sync_api.h"

namespace {

class EventObject : public wsi::KernelObject {
public:
    EventObject(bool manual, bool state) : manual_(manual), state_(state) {}
    bool waitable() const override { return true; }
    bool signaled(DWORD) const override { return state_; }
    bool consume(DWORD) override {
        if (!manual_) state_ = false;
        return false;
    }
    void set(bool state) { state_ = state; }

private:
    bool manual_;
    bool state_;
};

class SemaphoreObject : public wsi::KernelObject {
public:
    SemaphoreObject(LONG count, LONG maximum) : count(count), maximum(maximum) {}
    bool waitable() const override { return true; }
    bool signaled(DWORD) const override { return count > 0; }
    bool consume(DWORD) override {
        --count;
        return false;
    }
    LONG count;
    LONG maximum;
};

// A named mutex's presence on the machine: every process that holds a handle keeps a
// shared lock on objects/mutex/<name>.exists; the owner holds objects/mutex/<name>.owner.
// Locks of a process that died are gone with it, so a dead process's mutex is gone too. The
// last holder that lets go removes the two files, under the creation lock, so that the names
// ever used leave nothing behind.
class MutexObject : public wsi::KernelObject {
public:
    MutexObject(int existsFd, int ownerFd, std::filesystem::path folder = {}, std::string base = {})
        : existsFd_(existsFd), ownerFd_(ownerFd), folder_(std::move(folder)), base_(std::move(base)) {}
    ~MutexObject() override {
        if (existsFd_ >= 0 && !base_.empty()) {
            std::error_code ec;
            if (std::filesystem::is_directory(folder_, ec)) {
                wsi::FileLock creation(folder_ / ".lock", true);
                // Nobody else holds it when the shared lock turns exclusive.
                if (creation.held() && ::flock(existsFd_, LOCK_EX | LOCK_NB) == 0) {
                    ::unlink((base_ + ".owner").c_str());
                    ::unlink((base_ + ".exists").c_str());
                }
                if (ownerFd_ >= 0) ::close(ownerFd_);
                ::close(existsFd_);
                return;
            }
        }
        if (ownerFd_ >= 0) ::close(ownerFd_);
        if (existsFd_ >= 0) ::close(existsFd_);
    }
    bool waitable() const override { return true; }
    bool polled() const override { return ownerFd_ >= 0; }
    bool signaled(DWORD threadId) const override {
        if (owner_ == threadId) return true;
        if (owner_ != 0) return false;
        if (ownerFd_ < 0 || crossHeld_) return true;
        // Another process may own it: take the machine-wide ownership now if it is free.
        if (::flock(ownerFd_, LOCK_EX | LOCK_NB) != 0) return false;
        crossHeld_ = true;
        return true;
    }
    void withdraw(DWORD) override {
        if (owner_ == 0 && crossHeld_) freeIt();
    }
    bool consume(DWORD threadId) override {
        if (owner_ == threadId) {
            ++count_;
            return false;
        }
        owner_ = threadId;
        count_ = 1;
        const bool abandoned = abandoned_;
        abandoned_ = false;
        return abandoned;
    }
    bool release(DWORD threadId) {
        if (owner_ != threadId || count_ == 0) return false;
        if (--count_ == 0) freeIt();
        return true;
    }
    void abandonBy(DWORD threadId) {
        if (owner_ != threadId) return;
        count_ = 0;
        abandoned_ = true;
        freeIt();
    }

private:
    void freeIt() {
        owner_ = 0;
        if (crossHeld_) {
            ::flock(ownerFd_, LOCK_UN);
            crossHeld_ = false;
        }
    }
    int existsFd_;
    int ownerFd_;
    std::filesystem::path folder_;
    std::string base_;
    DWORD owner_ = 0;
    DWORD count_ = 0;
    bool abandoned_ = false;
    mutable bool crossHeld_ = false;
};

struct NamedObjects {
    std::mutex lock;
    std::map<std::u16string, std::weak_ptr<wsi::KernelObject>> byName;
};

NamedObjects& named() {
    static NamedObjects* n = [] {
        auto* created = new NamedObjects;
        wsi::onMachineReload([created] {
            std::lock_guard<std::mutex> guard(created->lock);
            created->byName.clear();
        });
        return created;
    }();
    return *n;
}

std::string fileSafeName(std::u16string_view name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char16_t c : name) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.') {
            out.push_back(static_cast<char>(c));
        } else {
            out += "%";
            for (int shift = 12; shift >= 0; shift -= 4) out.push_back(hex[(c >> shift) & 0xF]);
        }
    }
    return out;
}

template <typename T>
std::shared_ptr<T> findNamed(std::u16string_view name, bool& wrongType, bool& found) {
    found = false;
    wrongType = false;
    auto it = named().byName.find(std::u16string(name));
    if (it == named().byName.end()) return nullptr;
    auto object = it->second.lock();
    if (!object) return nullptr;
    found = true;
    auto typed = std::dynamic_pointer_cast<T>(object);
    wrongType = !typed;
    return typed;
}

// Joins the machine-wide mutex of the name; the caller holds named().lock. Every look at the
// presence lock happens under the creation lock, so nobody can see the brief exclusive lock
// a creator takes to learn whether others hold the mutex, nor the moment it turns shared.
// Without create, only a mutex that another process holds is joined.
std::shared_ptr<MutexObject> attachNamedMutex(std::u16string_view name, bool create, bool& existed, DWORD& error) {
    existed = false;
    const auto folder = wsi::machine().store("objects/mutex");
    const std::string base = (folder / fileSafeName(name)).string();
    wsi::FileLock creation(folder / ".lock", true);
    const int existsFd = ::open((base + ".exists").c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (existsFd < 0) {
        error = create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    // Nobody else holds it when the exclusive lock is free.
    existed = ::flock(existsFd, LOCK_EX | LOCK_NB) != 0;
    if (!create && !existed) {
        ::close(existsFd);
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    const int ownerFd = ::open((base + ".owner").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (ownerFd < 0) {
        ::close(existsFd);
        error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    ::flock(existsFd, LOCK_SH);
    auto mutex = std::make_shared<MutexObject>(existsFd, ownerFd, folder, base);
    // Names whose objects are all gone are dropped, so the table holds what is in use.
    std::erase_if(named().byName, [](const auto& entry) { return entry.second.expired(); });
    named().byName[std::u16string(name)] = mutex;
    return mutex;
}

}  // namespace

// A per-thread list of owned mutexes, abandoned when the thread ends. The list lives on the
// heap, shared with the exit work: thread-local objects end in the reverse order of their
// creation, so the work may run after this thread's record of the list is gone.
namespace {
using MutexList = std::vector<std::weak_ptr<MutexObject>>;
struct OwnedMutexes {
    std::shared_ptr<MutexList> list;
};
thread_local OwnedMutexes ownedMutexes;

void abandonAll(MutexList& list, DWORD tid) {
    for (auto& weak : list)
        if (auto m = weak.lock()) m->abandonBy(tid);
    list.clear();
}

void noteOwner(const std::shared_ptr<MutexObject>& mutex) {
    if (!ownedMutexes.list) {
        ownedMutexes.list = std::make_shared<MutexList>();
        // Threads made by CreateThread abandon theirs before their handle is signalled; this
        // covers the others.
        const DWORD tid = wsi::currentThreadId();
        wsi::atThreadExit([tid, list = ownedMutexes.list] {
            std::lock_guard<std::mutex> guard(wsi::waitLock());
            abandonAll(*list, tid);
            wsi::notifyWaiters();
        });
    }
    for (auto& weak : *ownedMutexes.list)
        if (weak.lock() == mutex) return;
    ownedMutexes.list->push_back(mutex);
}
}  // namespace

void wsi::abandonOwnedMutexes() {
    if (ownedMutexes.list) abandonAll(*ownedMutexes.list, wsi::currentThreadId());
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    (void)attributes;
    if (name != nullptr && *name != 0) {
        std::lock_guard<std::mutex> guard(named().lock);
        bool wrongType = false;
        bool found = false;
        auto existing = findNamed<EventObject>(name, wrongType, found);
        if (wrongType) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (existing) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return wsi::insertHandle(existing);
        }
        auto event = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
        named().byName[name] = event;
        SetLastError(ERROR_SUCCESS);
        return wsi::insertHandle(event);
    }
    SetLastError(ERROR_SUCCESS);
    return wsi::insertHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

namespace {
BOOL setEventState(HANDLE event, bool state) {
    auto e = wsi::lookupHandleAs<EventObject>(event);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(wsi::waitLock());
        e->set(state);
    }
    wsi::notifyWaiters();
    return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE event) { return setEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return setEventState(event, false); }

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name) {
    (void)attributes;
    std::shared_ptr<MutexObject> mutex;
    bool existed = false;
    if (name != nullptr && *name != 0) {
        std::lock_guard<std::mutex> guard(named().lock);
        bool wrongType = false;
        bool found = false;
        mutex = findNamed<MutexObject>(name, wrongType, found);
        if (wrongType) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (mutex) {
            existed = true;
        } else {
            DWORD error = ERROR_SUCCESS;
            mutex = attachNamedMutex(name, true, existed, error);
            if (!mutex) {
                SetLastError(error);
                return nullptr;
            }
        }
    } else {
        mutex = std::make_shared<MutexObject>(-1, -1);
    }
    // The initial ownership is asked only by the mutex's creator.
    if (initialOwner && !existed) {
        std::lock_guard<std::mutex> guard(wsi::waitLock());
        if (mutex->signaled(wsi::currentThreadId())) {
            mutex->consume(wsi::currentThreadId());
            noteOwner(mutex);
        }
    }
    HANDLE handle = wsi::insertHandle(mutex);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name) {
    (void)access;
    (void)inherit;
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<MutexObject> mutex;
    {
        std::lock_guard<std::mutex> guard(named().lock);
        bool wrongType = false;
        bool found = false;
        mutex = findNamed<MutexObject>(name, wrongType, found);
        if (wrongType) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (!mutex) {
            // Present on the machine only while another process holds it.
            bool held = false;
            DWORD error = ERROR_SUCCESS;
            mutex = attachNamedMutex(name, false, held, error);
            if (!mutex) {
                SetLastError(error);
                return nullptr;
            }
        }
    }
    HANDLE handle = wsi::insertHandle(mutex);
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto m = wsi::lookupHandleAs<MutexObject>(mutex);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool released;
    {
        std::lock_guard<std::mutex> guard(wsi::waitLock());
        released = m->release(wsi::currentThreadId());
    }
    if (!released) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    wsi::notifyWaiters();
    return TRUE;
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCWSTR name) {
    (void)attributes;
    (void)name;
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return wsi::insertHandle(std::make_shared<SemaphoreObject>(initialCount, maximumCount));
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount) {
    auto s = wsi::lookupHandleAs<SemaphoreObject>(semaphore);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(wsi::waitLock());
        // Compared as room left: the sum could overflow.
        if (releaseCount <= 0 || releaseCount > s->maximum - s->count) {
            SetLastError(298);  // ERROR_TOO_MANY_POSTS
            return FALSE;
        }
        if (previousCount != nullptr) *previousCount = s->count;
        s->count += releaseCount;
    }
    wsi::notifyWaiters();
    return TRUE;
}

namespace {

DWORD waitAndTrack(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                   wsi::MessageQueue* queue, DWORD wakeMask) {
    const DWORD result = wsi::waitForObjects(count, handles, waitAll != FALSE, milliseconds, queue, wakeMask);
    // Remember the mutexes the wait gave to this thread.
    auto note = [&](DWORD index) {
        if (auto m = wsi::lookupHandleAs<MutexObject>(handles[index])) noteOwner(m);
    };
    if (result < count) {
        if (waitAll) for (DWORD i = 0; i < count; ++i) note(i); else note(result);
    } else if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + count) {
        if (waitAll) for (DWORD i = 0; i < count; ++i) note(i); else note(result - WAIT_ABANDONED_0);
    }
    return result;
}

}  // namespace

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return waitAndTrack(1, &handle, FALSE, milliseconds, nullptr, 0);
}

DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable) {
    (void)alertable;
    return WaitForSingleObject(handle, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return waitAndTrack(count, handles, waitAll, milliseconds, nullptr, 0);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask) {
    auto queue = wsi::currentQueue();
    return waitAndTrack(count, handles, waitAll, milliseconds, queue.get(), wakeMask);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask, DWORD flags) {
    auto queue = wsi::currentQueue();
    const DWORD mask = wakeMask | ((flags & MWMO_INPUTAVAILABLE) != 0 ? 0x80000000u : 0);
    return waitAndTrack(count, handles, (flags & 1) != 0, milliseconds, queue.get(), mask);
}
