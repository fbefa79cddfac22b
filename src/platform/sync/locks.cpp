// Critical sections, slim reader/writer locks, condition variables and the checked mutex.
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <system_error>

#include "wsi/base_api.h"
#include "wsi/checked_mutex.h"
#include "wsi/kernel.h"
#include "wsi/sync_api.h"

// Builds the Windows locking calls on two host primitives. Critical sections and the checked mutex
// wrap a pthread mutex, the former inside the caller's own structure, which therefore must have
// room for it. Reader/writer locks and condition variables keep their state in one 32-bit word,
// changed atomically, and sleep in the kernel on that word through futexWait until futexWake. A
// sleeper hands over the value it last saw, so a change made just before it sleeps is not missed.
// The condition waits read the word, release the caller's lock, sleep, then take the lock again.
static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::Lock), "critical section storage");

namespace {

pthread_mutex_t* hostMutex(LPCRITICAL_SECTION section) {
    return reinterpret_cast<pthread_mutex_t*>(section->Lock);
}

// A futex is 32 bits wide, so only the first four bytes of the pointer-sized slot are used.
std::atomic_ref<uint32_t> word(PVOID* slot) { return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(slot)); }

// Returns at once when the word no longer equals expected, and may also return early on a signal.
// The result is dropped, so a caller that needs a condition must test the word again. The timeout
// is a relative span; null waits without limit.
void futexWait(PVOID* slot, uint32_t expected, const timespec* timeout) {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(slot), FUTEX_WAIT_PRIVATE, expected, timeout, nullptr, 0);
}

void futexWake(PVOID* slot, int count) {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(slot), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

// The top bit marks a writer; the 31 bits below count readers. The word is 0 when free, 3 with
// three readers, and 0x80000000 with a writer.
constexpr uint32_t kWriter = 0x80000000u;

}  // namespace

// ---- Critical sections: recursive ----

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(hostMutex(section), &attributes);
    pthread_mutexattr_destroy(&attributes);
    section->RecursionCount = 0;
    section->OwningThread = 0;
    section->SpinCount = 0;
}

BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION section, DWORD spinCount, DWORD flags) {
    (void)flags;
    InitializeCriticalSection(section);
    section->SpinCount = spinCount;
    return TRUE;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
    return InitializeCriticalSectionEx(section, spinCount, 0);
}

// The count is only stored and handed back: entering a section here does not read it.
DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
    const DWORD previous = static_cast<DWORD>(section->SpinCount);
    section->SpinCount = spinCount;
    return previous;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutex_lock(hostMutex(section));
    // Written only once the mutex is held, so the owner and recursion fields need no atomics.
    section->OwningThread = wsi::currentThreadId();
    ++section->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    // The mutex is recursive, so this also succeeds for a thread already inside, which then owes
    // one more leave.
    if (pthread_mutex_trylock(hostMutex(section)) != 0) return FALSE;
    section->OwningThread = wsi::currentThreadId();
    ++section->RecursionCount;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    // The owner is cleared before the unlock; afterwards the next thread may already have written
    // its own id.
    if (--section->RecursionCount == 0) section->OwningThread = 0;
    pthread_mutex_unlock(hostMutex(section));
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_destroy(hostMutex(section)); }

// ---- Slim reader/writer locks: one 32-bit word (writer bit and reader count) ----

void InitializeSRWLock(PSRWLOCK lock) { lock->Ptr = nullptr; }

BOOLEAN TryAcquireSRWLockExclusive(PSRWLOCK lock) {
    uint32_t expected = 0;
    return word(&lock->Ptr).compare_exchange_strong(expected, kWriter) ? 1 : 0;
}

void AcquireSRWLockExclusive(PSRWLOCK lock) {
    auto w = word(&lock->Ptr);
    for (;;) {
        uint32_t expected = 0;
        if (w.compare_exchange_weak(expected, kWriter)) return;
        // The weak exchange can fail although the word is 0. Sleeping then would wait on a free
        // lock that nobody is going to release, so the loop just tries again.
        if (expected != 0) futexWait(&lock->Ptr, expected, nullptr);
    }
}

void ReleaseSRWLockExclusive(PSRWLOCK lock) {
    word(&lock->Ptr).store(0);
    // Readers and writers sleep on the same word, so all are woken: several readers may enter
    // together, and the losers sleep again.
    futexWake(&lock->Ptr, INT_MAX);
}

BOOLEAN TryAcquireSRWLockShared(PSRWLOCK lock) {
    auto w = word(&lock->Ptr);
    uint32_t v = w.load();
    while ((v & kWriter) == 0) {
        // A failed exchange reloads v, so the loop condition tests the writer bit afresh. With two
        // readers inside, v goes from 2 to 3.
        if (w.compare_exchange_weak(v, v + 1)) return 1;
    }
    return 0;
}

void AcquireSRWLockShared(PSRWLOCK lock) {
    auto w = word(&lock->Ptr);
    for (;;) {
        uint32_t v = w.load();
        if ((v & kWriter) == 0) {
            if (w.compare_exchange_weak(v, v + 1)) return;
            continue;
        }
        futexWait(&lock->Ptr, v, nullptr);
    }
}

void ReleaseSRWLockShared(PSRWLOCK lock) {
    // fetch_sub gives the value before the subtraction, so 1 means the last reader left. Going
    // from 3 to 2 wakes nobody, since a writer still could not enter.
    if (word(&lock->Ptr).fetch_sub(1) == 1) futexWake(&lock->Ptr, INT_MAX);
}

// ---- Condition variables: a sequence number that every wake changes ----

void InitializeConditionVariable(PCONDITION_VARIABLE condition) { condition->Ptr = nullptr; }

namespace {

// Waits until the sequence moves on or the (virtual) time-out passes; false on time-out.
bool waitSequence(PCONDITION_VARIABLE condition, uint32_t seen, DWORD milliseconds) {
    if (milliseconds == INFINITE) {
        futexWait(&condition->Ptr, seen, nullptr);
        // Not proof of a wake: the sleep may end early, so callers must test their own condition
        // again, as with any condition variable.
        return true;
    }
    // Fixed once, so that early returns from the sleep do not lengthen the whole wait.
    const auto deadline = std::chrono::steady_clock::now() + wsi::realDuration(milliseconds);
    for (;;) {
        if (word(&condition->Ptr).load() != seen) return true;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds(0)) return false;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        // Splits the rest into seconds and nanoseconds: 2500000000 becomes 2 and 500000000.
        timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        futexWait(&condition->Ptr, seen, &timeout);
        if (word(&condition->Ptr).load() != seen) return true;
    }
}

}  // namespace

BOOL SleepConditionVariableSRW(PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD milliseconds, ULONG flags) {
    const bool shared = (flags & CONDITION_VARIABLE_LOCKMODE_SHARED) != 0;
    // Read while the lock is still held. A wake that comes between the release and the sleep
    // changes the sequence, and the wait then ends at once.
    const uint32_t seen = word(&condition->Ptr).load();
    if (shared) ReleaseSRWLockShared(lock); else ReleaseSRWLockExclusive(lock);
    const bool woken = waitSequence(condition, seen, milliseconds);
    // Taken back in the same mode on a time-out too, so the caller holds the lock whatever is
    // returned.
    if (shared) AcquireSRWLockShared(lock); else AcquireSRWLockExclusive(lock);
    if (!woken) {
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    return TRUE;
}

BOOL SleepConditionVariableCS(PCONDITION_VARIABLE condition, PCRITICAL_SECTION section, DWORD milliseconds) {
    const uint32_t seen = word(&condition->Ptr).load();
    // Leaves one level only: a caller that entered twice still keeps others out while it sleeps.
    LeaveCriticalSection(section);
    const bool woken = waitSequence(condition, seen, milliseconds);
    EnterCriticalSection(section);
    if (!woken) {
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    return TRUE;
}

void WakeConditionVariable(PCONDITION_VARIABLE condition) {
    // The sequence must move before the wake, or a thread about to sleep would still match the old
    // value and miss it.
    word(&condition->Ptr).fetch_add(1);
    futexWake(&condition->Ptr, 1);
}

void WakeAllConditionVariable(PCONDITION_VARIABLE condition) {
    word(&condition->Ptr).fetch_add(1);
    futexWake(&condition->Ptr, INT_MAX);
}

// ---- The checked mutex ----

namespace wsi {

CheckedMutex::CheckedMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // With this type, a thread that locks twice gets EDEADLK, which lock() throws, instead of
    // hanging.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CheckedMutex::~CheckedMutex() { pthread_mutex_destroy(&mutex_); }

void CheckedMutex::lock() {
    const int rc = pthread_mutex_lock(&mutex_);
    if (rc == EDEADLK) throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    if (rc != 0) throw std::system_error(rc, std::generic_category());
}

// False also when the calling thread itself holds the mutex; nothing is thrown here.
bool CheckedMutex::try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }

void CheckedMutex::unlock() { pthread_mutex_unlock(&mutex_); }

}  // namespace wsi
