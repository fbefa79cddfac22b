// Synchronisation objects, threads and thread message queues.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <atomic>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "windows.h"
#include "wsi/kernel.h"
#include "wsi/machine.h"
#include "wsi/checked_mutex.h"
#include "wsi/testkit.h"
#include "wsi/testkit_fork.h"

using wsi::testkit::MachineBuilder;

namespace {

// The named mutexes' files on the machine.
size_t mutexFiles(const wsi::testkit::TestMachine& machine) {
    // The entry named ".lock" is not a mutex and is passed over. If the folder does not exist, the
    // iterator reports an error and the count stays 0, so a machine on which no named mutex was
    // ever made also gives 0.
    size_t count = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(machine.root() / "objects" / "mutex", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        count += it->path().filename() == ".lock" ? 0 : 1;
    return count;
}

}  // namespace

TEST(CriticalSection, CountsRecursiveEntries) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    // Two entries need two leaves. After the first one the count is 1, so the section is still
    // owned and the other thread's try must fail.
    EXPECT_EQ(section.RecursionCount, 2);
    LeaveCriticalSection(&section);
    std::atomic<bool> entered{false};
    // The try has to come from another thread, because the owner itself would simply enter once
    // more. Joining before the result is read makes the outcome certain.
    std::thread other([&] { entered = TryEnterCriticalSection(&section) != FALSE; });
    other.join();
    EXPECT_FALSE(entered);
    LeaveCriticalSection(&section);
    std::thread again([&] {
        entered = TryEnterCriticalSection(&section) != FALSE;
        // The thread that entered must also leave, before it ends, or the section would still be
        // owned when it is deleted below.
        if (entered) LeaveCriticalSection(&section);
    });
    again.join();
    EXPECT_TRUE(entered);
    DeleteCriticalSection(&section);
}

TEST(CheckedMutex, RelockByTheOwnerThrows) {
    wsi::CheckedMutex mutex;
    mutex.lock();
    try {
        // A second lock by the owner is reported as an exception where a plain mutex might hang
        // for ever.
        mutex.lock();
        FAIL() << "no exception";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::resource_deadlock_would_occur);
    }
    // The refused lock has not counted as an entry: one unlock is enough to free the mutex, as the
    // try after it shows.
    mutex.unlock();
    EXPECT_TRUE(mutex.try_lock());
    mutex.unlock();
}

TEST(SlimLocks, ReadersShareWritersExclude) {
    static SRWLOCK lock = SRWLOCK_INIT;  // a static lock needs no initialisation
    AcquireSRWLockShared(&lock);
    EXPECT_TRUE(TryAcquireSRWLockShared(&lock));
    // The shared holds are this same thread's, and they still keep an exclusive one out. Both must
    // be released before the threads below can write.
    EXPECT_FALSE(TryAcquireSRWLockExclusive(&lock));
    ReleaseSRWLockShared(&lock);
    ReleaseSRWLockShared(&lock);
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                AcquireSRWLockExclusive(&lock);
                // The counter is a plain int, guarded by nothing but the lock. Four threads adding
                // 10000 each give 40000; if two were ever inside together, additions could be lost
                // and the sum fall short.
                ++counter;
                ReleaseSRWLockExclusive(&lock);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 40000);
}

TEST(ConditionVariables, WakeAndTimeOut) {
    auto machine = MachineBuilder().clockScale(0.01).build();
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE condition = CONDITION_VARIABLE_INIT;
    AcquireSRWLockExclusive(&lock);
    // Nobody signals the condition, so the sleep times out. It returns with the lock held again,
    // and the steps below rely on that.
    EXPECT_FALSE(SleepConditionVariableSRW(&condition, &lock, 100, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    bool ready = false;
    // The lock is still held here, so the signaller cannot set ready until the loop's sleep gives
    // the lock up. As ready is looked at only under the lock, the wake cannot slip in between the
    // look and the sleep, and a wake without cause only leads to another look.
    std::thread signaller([&] {
        AcquireSRWLockExclusive(&lock);
        ready = true;
        ReleaseSRWLockExclusive(&lock);
        WakeAllConditionVariable(&condition);
    });
    while (!ready) SleepConditionVariableSRW(&condition, &lock, INFINITE, 0);
    ReleaseSRWLockExclusive(&lock);
    signaller.join();
    EXPECT_TRUE(ready);
}

TEST(Events, AutoResetReleasesOneWait) {
    auto machine = MachineBuilder().clockScale(0.01).build();
    // The third argument is the initial state and the second asks for a manual reset: this event
    // starts signalled and resets itself, the next one starts unsignalled and stays set until it
    // is reset.
    HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // The wait before this one used up the signal, so this one finds nothing. The manual event
    // below satisfies two waits in a row.
    EXPECT_EQ(WaitForSingleObject(automatic, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    HANDLE both[] = {automatic, manual};
    // The automatic event at index 0 is unset and the manual one at index 1 is set, so the result
    // names index 1. A wait for both must then time out.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    // The wait for both can end only once this thread has set the automatic event, whichever of
    // the two starts first.
    std::thread setter([&] { SetEvent(automatic); });
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    setter.join();
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x7777), 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(automatic);
    CloseHandle(manual);
}

TEST(Mutexes, OwnershipRecursionAndAbandonment) {
    auto machine = MachineBuilder().clockScale(0.01).build();
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));  // the owner enters again
    DWORD otherResult = 0;
    BOOL otherRelease = TRUE;
    std::thread other([&] {
        // A thread that does not own the mutex can neither take it nor release it for the owner.
        otherResult = WaitForSingleObject(mutex, 10);
        otherRelease = ReleaseMutex(mutex);
    });
    other.join();
    EXPECT_EQ(otherResult, static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(otherRelease);
    // The mutex was created owned and then waited for once more, which makes two entries. Two
    // releases therefore succeed and the third finds no owner.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    // A thread that ends while owning the mutex abandons it.
    std::thread owner([&] { WaitForSingleObject(mutex, INFINITE); });
    owner.join();
    // An abandoned mutex is still handed to the waiter; the result only adds that the earlier
    // owner ended without releasing it. That is why a release follows.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), static_cast<DWORD>(WAIT_ABANDONED_0));
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

// A long-lived thread that takes a fresh mutex for each task (a save's turn, say) keeps a
// record only of the mutexes still there, and still abandons the one it holds when it ends.
TEST(Mutexes, AThreadTakingManyMutexesInTurnKeepsNoRecordOfThoseGone) {
    auto machine = MachineBuilder().build();
    HANDLE kept = CreateMutexW(nullptr, FALSE, nullptr);
    size_t records = 0;
    std::thread worker([&] {
        for (int task = 0; task < 200; ++task) {
            HANDLE turn = CreateMutexW(nullptr, FALSE, nullptr);
            WaitForSingleObject(turn, INFINITE);
            ReleaseMutex(turn);
            CloseHandle(turn);
        }
        WaitForSingleObject(kept, INFINITE);
        // The count is read on the worker while it holds the kept mutex, which is one record. The
        // limit of 2 leaves room for one more, far below the 200 mutexes taken.
        records = wsi::ownedMutexRecords();
    });
    worker.join();
    EXPECT_LE(records, 2u);
    EXPECT_EQ(WaitForSingleObject(kept, 0), static_cast<DWORD>(WAIT_ABANDONED_0));
    ReleaseMutex(kept);
    CloseHandle(kept);
}

TEST(Mutexes, NamedMutexIsSharedInTheProcess) {
    auto machine = MachineBuilder().build();
    HANDLE first = CreateMutexW(nullptr, TRUE, u"__ZELBO_UNINSTALLER__");
    EXPECT_EQ(GetLastError(), 0u);
    // The second creation still gives a usable handle; only the last error tells that the name was
    // there already. A program that wants to run once has to look at that error, not at the
    // handle.
    HANDLE second = CreateMutexW(nullptr, TRUE, u"__ZELBO_UNINSTALLER__");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(second);
    CloseHandle(first);
    // With both handles closed the name is gone, so this creation counts as the first again,
    // although the first handle was closed without a release.
    HANDLE again = CreateMutexW(nullptr, TRUE, u"__ZELBO_UNINSTALLER__");
    EXPECT_EQ(GetLastError(), 0u);
    CloseHandle(again);
}

TEST(Mutexes, NamedMutexIsSeenByAnotherProcessWhileItsHolderLives) {
    auto machine = MachineBuilder().build();
    {
        ChildProcess first({WSI_TEST_HELPER, "mutex", "__ZELBO_UNINSTALLER__"});
        // Waiting for the helper's line makes sure that its mutex exists before this process asks
        // for the same name.
        ASSERT_EQ(first.readLine(), "created");
        HANDLE mine = CreateMutexW(nullptr, TRUE, u"__ZELBO_UNINSTALLER__");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        // Initial ownership is not given to a second creator; the holder still owns it.
        EXPECT_EQ(WaitForSingleObject(mine, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        // This handle is closed before the helper is told to finish, so that the helper's end is
        // what removes the name.
        CloseHandle(mine);
        first.writeLine("done");
        EXPECT_EQ(first.wait(), 0);
    }
    HANDLE after = CreateMutexW(nullptr, TRUE, u"__ZELBO_UNINSTALLER__");
    EXPECT_EQ(GetLastError(), 0u);
    {
        // A second program started while this one holds it exits at once.
        ChildProcess second({WSI_TEST_HELPER, "mutex", "__ZELBO_UNINSTALLER__"});
        EXPECT_EQ(second.readLine(), "exists");
    }
    CloseHandle(after);
    // A killed holder leaves no mutex behind.
    ChildProcess killed({WSI_TEST_HELPER, "mutex", "__ZELBO_UNINSTALLER__"});
    ASSERT_EQ(killed.readLine(), "created");
    // The kill gives the helper no chance to release or close anything itself.
    killed.kill9();
    killed.wait();
    HANDLE last = CreateMutexW(nullptr, TRUE, u"__ZELBO_UNINSTALLER__");
    EXPECT_EQ(GetLastError(), 0u);
    // The result is a plain success and not an abandoned mutex: this is a new one that owes
    // nothing to the killed holder.
    EXPECT_EQ(WaitForSingleObject(last, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(last);
}

// A forked child is another process: opening a name its parent holds open gives it its own
// open of the mutex, so that what it takes its parent waits for, and the other way round.
TEST(Mutexes, AForkedChildTakesANamedMutexItsParentHoldsOpenAsAnotherProcess) {
    auto machine = MachineBuilder().build();
    HANDLE mine = CreateMutexW(nullptr, FALSE, u"Global\\Forked");
    ASSERT_NE(mine, nullptr);
    // The two pipes set the order of the processes: the child reports that it has the mutex, and
    // keeps it until the parent has looked and says go.
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t child = wsi::testkit::forkAlone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE theirs = CreateMutexW(nullptr, FALSE, u"Global\\Forked");
        const bool opened = theirs != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
        // Two things must hold for a "y": the name was found existing, and the mutex was free to
        // take although the parent has it open.
        const char had = opened && WaitForSingleObject(theirs, 0) == WAIT_OBJECT_0 ? 'y' : 'n';
        (void)!::write(fromChild[1], &had, 1);
        char go = 0;
        (void)!::read(toChild[0], &go, 1);
        // The exit code carries the result of the release. Leaving through _Exit runs no
        // destructors or exit handlers, so the child does not clear away the machine object it got
        // from its parent.
        std::_Exit(ReleaseMutex(theirs) ? 0 : 1);
    }
    char had = 0;
    ASSERT_EQ(::read(fromChild[0], &had, 1), 1);
    EXPECT_EQ(had, 'y');
    // The child is blocked on its pipe at this point and still owns the mutex, so the parent
    // cannot get it.
    EXPECT_EQ(WaitForSingleObject(mine, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    const char go = 'g';
    ASSERT_EQ(::write(toChild[1], &go, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child has released the mutex before ending, so the result is a plain success.
    // WAIT_ABANDONED_0 here would mean that the release did not reach the parent.
    EXPECT_EQ(WaitForSingleObject(mine, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ReleaseMutex(mine);
    CloseHandle(mine);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
}

// The names ever used leave nothing on the machine: a named mutex's one file (its access list,
// with its presence and its owner as locks on it) goes with its last handle on the machine, and
// stays while another process holds it.
TEST(Mutexes, ANamedMutexLeavesNothingOnceNobodyHoldsIt) {
    auto machine = MachineBuilder().build();
    const auto files = [&machine] { return mutexFiles(*machine); };
    for (int i = 0; i < 50; ++i) {
        const std::u16string name = u"Cycle." + wsi::toUtf16(std::to_string(i));
        HANDLE first = CreateMutexW(nullptr, FALSE, name.c_str());
        HANDLE second = CreateMutexW(nullptr, TRUE, name.c_str());
        CloseHandle(first);
        // Two handles on one name share a single file, and closing the first leaves it for the
        // second.
        EXPECT_EQ(files(), 1u);
        CloseHandle(second);
    }
    EXPECT_EQ(files(), 0u);
    ChildProcess holder({WSI_TEST_HELPER, "mutex", "__ZELBO_UNINSTALLER__"});
    ASSERT_EQ(holder.readLine(), "created");
    HANDLE mine = CreateMutexW(nullptr, FALSE, u"__ZELBO_UNINSTALLER__");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(mine);
    EXPECT_EQ(files(), 1u);
    // Still held by the other process: seen by a third.
    ChildProcess third({WSI_TEST_HELPER, "mutex", "__ZELBO_UNINSTALLER__"});
    EXPECT_EQ(third.readLine(), "exists");
    holder.writeLine("done");
    EXPECT_EQ(holder.wait(), 0);
    // The process that made the mutex has ended, yet the third still has it open, so the file
    // stays. The maker of a name has no special part in how long it lives.
    EXPECT_EQ(files(), 1u);
    // The last holder that lets go takes the files with it.
    third.writeLine("done");
    EXPECT_EQ(third.wait(), 0);
    EXPECT_EQ(files(), 0u);
}

// Processes that make, wait for, give back and close one named mutex at once, so that it is made
// anew and joined over and over, are never inside it together; none is refused it or finds it
// abandoned, and nothing is left once they are done.
TEST(Mutexes, ProcessesMakingAndClosingANamedMutexAtOnceAreNeverInsideTogether) {
    auto machine = MachineBuilder().build();
    struct Tally {
        std::atomic<int> inside;
        std::atomic<int> together;
        std::atomic<int> refused;
    };
    // The mapping is shared and made before the processes are forked, so all of them count in the
    // same memory. An ordinary variable would be copied by the fork, and the parent would never
    // see what the others counted.
    void* memory = ::mmap(nullptr, sizeof(Tally), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    Tally& tally = *new (memory) Tally{};
    const auto rounds = [&tally] {
        for (int round = 0; round < 1000; ++round) {
            HANDLE mutex = CreateMutexW(nullptr, FALSE, u"__ZELBO_CHURN__");
            // Any result but a plain success counts as refused, so a mutex found abandoned is
            // caught here too.
            if (mutex == nullptr || WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) {
                ++tally.refused;
            } else {
                // The addition returns the number inside before it. The first to enter gets 0; a
                // second one entering before the first has left gets 1 and is counted as together.
                if (tally.inside.fetch_add(1) != 0) ++tally.together;
                // Giving up the processor while inside makes it likelier that another process gets
                // in if the mutex does not hold it back.
                std::this_thread::yield();
                tally.inside.fetch_sub(1);
                if (!ReleaseMutex(mutex)) ++tally.refused;
            }
            // Closing in each round lets the name vanish whenever no other process has it open, so
            // that making it anew and joining it are both tried.
            if (mutex != nullptr) CloseHandle(mutex);
        }
    };
    {
        std::vector<std::unique_ptr<wsi::testkit::ForkedProgram>> others;
        for (int i = 0; i < 4; ++i) {
            others.push_back(std::make_unique<wsi::testkit::ForkedProgram>(true, [&rounds](wsi::testkit::ForkedProgram& self) {
                rounds();
                self.send("done");
            }));
            ASSERT_TRUE(others.back()->started());
        }
        // The parent runs the rounds too, which makes five processes and 5000 entries in all. It
        // then waits for each of the others to report before the tallies are read.
        rounds();
        for (auto& other : others) EXPECT_EQ(other->receive(), "done");
    }
    EXPECT_EQ(tally.together.load(), 0);
    EXPECT_EQ(tally.refused.load(), 0);
    EXPECT_EQ(mutexFiles(*machine), 0u);
    ::munmap(memory, sizeof(Tally));
}

TEST(Mutexes, OpenMutexFindsOnlyAMutexThatIsHeld) {
    auto machine = MachineBuilder().build();
    // Opening never makes a mutex: an unknown name gives a null handle and an error.
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"__ZELBO_UNINSTALLER__"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    {
        // The look leaves nothing behind: the next creator is the first.
        HANDLE created = CreateMutexW(nullptr, TRUE, u"__ZELBO_UNINSTALLER__");
        EXPECT_EQ(GetLastError(), 0u);
        CloseHandle(created);
    }
    ChildProcess holder({WSI_TEST_HELPER, "mutex", "__ZELBO_UNINSTALLER__"});
    ASSERT_EQ(holder.readLine(), "created");
    HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, u"__ZELBO_UNINSTALLER__");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(WaitForSingleObject(opened, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // the holder owns it
    // Another program started now sees it too.
    {
        ChildProcess second({WSI_TEST_HELPER, "mutex", "__ZELBO_UNINSTALLER__"});
        EXPECT_EQ(second.readLine(), "exists");
    }
    holder.writeLine("done");
    EXPECT_EQ(holder.wait(), 0);
    // The holder has ended, but this handle still keeps the name. Only after it is closed can the
    // next attempt find nothing.
    CloseHandle(opened);
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"__ZELBO_UNINSTALLER__"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A wait for all of a set that holds a named mutex and an object that is not ready takes
// nothing: another program can take the mutex during the wait and after it has timed out.
TEST(Mutexes, AWaitForAllTakesANamedMutexOnlyWithTheWholeSet) {
    auto machine = MachineBuilder().build();
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"__ZELBO_WAIT_ALL__");
    ASSERT_NE(mutex, nullptr);
    HANDLE notReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE set[] = {mutex, notReady};
    // Both orders are tried because a wait that took its objects one by one could take the mutex
    // first and only then find the event not ready.
    const HANDLE reversed[] = {notReady, mutex};
    for (const HANDLE* handles : {set, reversed}) {
        EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        // With a timeout of 0 the set is looked at once; with 20 the thread really waits. Neither
        // may leave the mutex taken.
        EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 20), static_cast<DWORD>(WAIT_TIMEOUT));
        ChildProcess other({WSI_TEST_HELPER, "trymutex", "__ZELBO_WAIT_ALL__"});
        EXPECT_EQ(other.readLine(), "taken");
        EXPECT_EQ(other.wait(), 0);
    }
    // With the whole set ready it is taken, and then it is this program's.
    SetEvent(notReady);
    // The event is of the manual kind and stays set, so only the mutex changes hands here. The
    // helper that follows is therefore told that it is busy.
    EXPECT_EQ(WaitForMultipleObjects(2, set, TRUE, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    {
        ChildProcess other({WSI_TEST_HELPER, "trymutex", "__ZELBO_WAIT_ALL__"});
        EXPECT_EQ(other.readLine(), "busy");
        EXPECT_EQ(other.wait(), 0);
    }
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(notReady);
    CloseHandle(mutex);
}

// As on Windows, a thread that ends owning a mutex has abandoned it by the time a wait on the
// thread's handle returns: a look at the mutex right after finds it abandoned, every round.
TEST(Mutexes, AThreadsMutexIsAbandonedOnceItsHandleIsSignalled) {
    auto machine = MachineBuilder().build();
    struct Kind {
        const char* what;
        const char16_t* name;
    } kinds[] = {{"unnamed", nullptr}, {"named", u"__ZELBO_ABANDONED__"}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        HANDLE mutex = CreateMutexW(nullptr, FALSE, kind.name);
        ASSERT_NE(mutex, nullptr);
        for (int round = 0; round < 100; ++round) {
            // The thread takes the mutex and returns without releasing it. The handle comes in as
            // the parameter because a lambda that captures cannot be passed as a thread function.
            HANDLE thread = CreateThread(
                nullptr, 0, [](LPVOID m) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(m), INFINITE); },
                mutex, 0, nullptr);
            ASSERT_NE(thread, nullptr);
            // The limit turns a thread that never ends into a failed test instead of a hang.
            ASSERT_EQ(WaitForSingleObject(thread, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
            // A timeout of 0 leaves no time to catch up: the mutex must be marked abandoned
            // already. Many rounds are run since a wrong order might show only now and then.
            const DWORD look = WaitForSingleObject(mutex, 0);
            CloseHandle(thread);
            ASSERT_EQ(look, static_cast<DWORD>(WAIT_ABANDONED_0)) << "round " << round;
            // The look above took the mutex, so it must be given back, or the next round's thread
            // would wait for ever.
            EXPECT_TRUE(ReleaseMutex(mutex));
        }
        CloseHandle(mutex);
    }
}

// A release that would pass the maximum fails and changes nothing, also where count plus
// release would not fit in a LONG.
TEST(Semaphores, AReleaseBeyondTheMaximumFails) {
    auto machine = MachineBuilder().build();
    constexpr LONG most = std::numeric_limits<LONG>::max();
    // The releases that fit include one to the very limit: 5 plus most - 5 is exactly most. For 5
    // plus most the sum itself would overflow a LONG, so it cannot be compared with the maximum
    // directly. A release of 0 is refused as well.
    struct Case {
        LONG count;
        LONG maximum;
        LONG release;
        bool released;
    } cases[] = {
        {0, 2, 2, true},
        {1, 2, 2, false},
        {5, most, most - 5, true},
        {5, most, most, false},
        {most, most, 1, false},
        {0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " of " << c.maximum << " + " << c.release);
        HANDLE semaphore = CreateSemaphoreW(nullptr, c.count, c.maximum, nullptr);
        ASSERT_NE(semaphore, nullptr);
        // No semaphore has a count of -1, so a value that was not filled in cannot pass for a real
        // one.
        LONG previous = -1;
        EXPECT_EQ(ReleaseSemaphore(semaphore, c.release, &previous) != FALSE, c.released);
        if (c.released) {
            EXPECT_EQ(previous, c.count);
        } else {
            EXPECT_EQ(GetLastError(), 298u);  // ERROR_TOO_MANY_POSTS
        }
        // The count is what it was, or what the release made it: one more release of 1 tells.
        LONG now = -1;
        // For 1 of 2 plus 2 the release fails, the count stays 1 and there is room for one more,
        // whose previous count must be 1. For 0 of 2 plus 2 the count is now 2 and one more must
        // fail. The sum is formed only when the release succeeded, so it cannot overflow.
        const bool roomForOne = (c.released ? c.count + c.release : c.count) < c.maximum;
        EXPECT_EQ(ReleaseSemaphore(semaphore, 1, &now) != FALSE, roomForOne);
        if (roomForOne) {
            EXPECT_EQ(now, c.released ? c.count + c.release : c.count);
        }
        CloseHandle(semaphore);
    }
}

namespace {
DWORD threadBody(LPVOID parameter) {
    // The thread lowers its own priority, which replaces the one its creator set before it ran.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    return *static_cast<DWORD*>(parameter);
}
}  // namespace

TEST(Threads, ExitCodesAndRecordedPriorities) {
    auto machine = MachineBuilder().build();
    DWORD value = 42;
    DWORD id = 0;
    // Started suspended, the thread cannot finish before the checks below, so its exit code is
    // sure to be STILL_ACTIVE. The parameter points to a local of the test, which waits for the
    // thread before leaving.
    HANDLE thread = CreateThread(nullptr, 0, threadBody, &value, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_HIGHEST);
    EXPECT_FALSE(SetThreadPriority(thread, 7));
    // The call returns the mask that was in force before, here the lowest four bits, and not the
    // new one.
    EXPECT_EQ(SetThreadAffinityMask(thread, 1), 0xFu);
    ResumeThread(thread);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    // The thread's own later setting has won over THREAD_PRIORITY_HIGHEST, and it can still be
    // read after the thread's end because the handle is open.
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_BELOW_NORMAL);
    CloseHandle(thread);
    unsigned started = 0;
    const uintptr_t crt = _beginthreadex(nullptr, 0, [](void*) -> unsigned { return 7; }, nullptr, 0, &started);
    ASSERT_NE(crt, 0u);
    WaitForSingleObject(reinterpret_cast<HANDLE>(crt), INFINITE);
    GetExitCodeThread(reinterpret_cast<HANDLE>(crt), &code);
    EXPECT_EQ(code, 7u);
    // A thread from _beginthreadex leaves its handle to the caller, who has to close it.
    CloseHandle(reinterpret_cast<HANDLE>(crt));
}

TEST(MessageQueues, PostedMessagesWakeAMessageWait) {
    auto machine = MachineBuilder().clockScale(0.01).build();
    EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> waiter{0};
    std::atomic<int> stage{0};
    std::vector<DWORD> results;
    std::vector<UINT> messages;
    std::thread looper([&] {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
        // The id is published only after the queue exists. The main thread posts as soon as it
        // sees the id, and a post to a thread without a queue could fail.
        waiter = GetCurrentThreadId();
        for (;;) {
            // With one handle in the list, WAIT_OBJECT_0 means the event and WAIT_OBJECT_0 + 1
            // means a message.
            const DWORD r = MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, 0x1CFF);
            results.push_back(r);
            if (r == WAIT_OBJECT_0) break;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) messages.push_back(msg.message);
            stage = 1;
        }
    });
    while (waiter == 0) std::this_thread::yield();
    EXPECT_TRUE(PostThreadMessageW(waiter, WM_USER + 5, 1, 2));
    while (stage == 0) std::this_thread::yield();
    // The event is set only after the looper has emptied its queue, so the looper makes exactly
    // two waits: the first ends by the message, the second by the event.
    SetEvent(event);
    looper.join();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], static_cast<DWORD>(WAIT_OBJECT_0 + 1));
    EXPECT_EQ(results[1], static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(messages, std::vector<UINT>{WM_USER + 5});
    // An old message does not wake a later wait; only a new arrival does.
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    // Looking without removing leaves the message in the queue but marks it as seen, so the next
    // wait times out. With MWMO_INPUTAVAILABLE a message that is merely present is enough.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 10, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
    // The message is taken out at last so that it does not stay in this thread's queue for the
    // tests that follow.
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    CloseHandle(event);
}

TEST(MessageQueues, GetMessageEndsAtQuitAfterEarlierMessages) {
    auto machine = MachineBuilder().build();
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    PostQuitMessage(3);
    // This message is posted after the quit and is still delivered before it, because the quit
    // waits until no posted message is left.
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 1, 0, 0);
    EXPECT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    // The quit was handed out once by GetMessageW, and the queue is empty afterwards.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueues, WorkSentFromAnotherThreadRunsOnTheOwner) {
    auto machine = MachineBuilder().build();
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    const DWORD self = GetCurrentThreadId();
    DWORD ranOn = 0;
    std::thread sender([&] {
        auto queue = wsi::queueOf(self);
        {
            // The list of sent work is changed under the lock that waiting threads share, and the
            // waiters are notified once the lock is free again. Without the notice, a thread
            // already waiting might not look at its queue.
            std::lock_guard<std::mutex> guard(wsi::waitLock());
            queue->sent.push_back([&] { ranOn = GetCurrentThreadId(); });
        }
        wsi::notifyWaiters();
    });
    sender.join();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE), static_cast<DWORD>(WAIT_OBJECT_0));
    // Sent work is no posted message, so there is nothing to return; yet by the time this call is
    // over the work has run, on the thread that owns the queue and not on the sender.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(ranOn, self);
}
