// The recursive exclusive lock of the Windows helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ui/gr1/sync_object.h"

using namespace Morv;

namespace {

// The first thread takes the lock twice, so it needs two unlocks before the second thread can get
// in. The count goes 2, 1, 0.
TEST(SyncObject, HolderReentersAndAnotherThreadWaitsForTheLastUnlock) {
    gr1::sync_object lock;
    lock.lock();
    lock.lock();
    EXPECT_EQ(lock.hold_count(), 2u);
    EXPECT_EQ(lock.owner(), GetCurrentThreadId());

    // Written by the second thread and read by the first, one of them while both run, hence
    // atomic.
    std::atomic<bool> acquired{false};
    std::atomic<DWORD> otherOwner{0};
    std::thread other([&] {
        lock.lock();
        otherOwner = lock.owner();
        acquired = true;
        lock.unlock();
    });
    lock.unlock();
    // Still held once: the other thread cannot have it yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(acquired.load());
    EXPECT_EQ(lock.hold_count(), 1u);
    lock.unlock();
    other.join();
    EXPECT_TRUE(acquired.load());
    EXPECT_NE(otherOwner.load(), GetCurrentThreadId());
    EXPECT_EQ(lock.hold_count(), 0u);
    // A free lock reports owner 0 as well as count 0.
    EXPECT_EQ(lock.owner(), 0u);
}

TEST(SyncObject, UnlockingAFreeLockDoesNothing) {
    gr1::sync_object lock;
    // An unmatched unlock must not push the count below zero, or the lock() after it would not
    // give 1.
    lock.unlock();
    EXPECT_EQ(lock.hold_count(), 0u);
    lock.lock();
    EXPECT_EQ(lock.hold_count(), 1u);
    lock.unlock();
}

TEST(SyncObject, ManyThreadsAreSerialised) {
    gr1::sync_object lock;
    // A plain int on purpose: only the lock protects it, and lost increments would leave less than
    // 4 x 2000 = 8000.
    int counter = 0;
    std::thread threads[4];
    for (auto& t : threads)
        t = std::thread([&] {
            for (int i = 0; i < 2000; ++i) {
                gr1::sync_guard outer(lock);
                gr1::sync_guard inner(lock);
                ++counter;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 8000);
}

}  // namespace
