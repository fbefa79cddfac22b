// The Windows run time's standard mutex: locking it again on the thread that holds it
// throws std::system_error with resource_deadlock_would_occur instead of hanging, as the
// Windows run time does. A drop-in for std::mutex (lock, try_lock, unlock; works with
// std::lock_guard, std::unique_lock and std::condition_variable_any).
#pragma once

#include <pthread.h>

namespace wsi {

class CheckedMutex {
public:
    CheckedMutex();
    ~CheckedMutex();
    CheckedMutex(const CheckedMutex&) = delete;
    CheckedMutex& operator=(const CheckedMutex&) = delete;
    void lock();
    bool try_lock();
    void unlock();

private:
    pthread_mutex_t mutex_;
};

}  // namespace wsi
