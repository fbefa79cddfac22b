/*
 * Runs Q7Thread objects through their life on real threads: states, hooks and notifications in
 * order, joining and restarting, priorities, managers, queued requests and failures. Test threads
 * record what they see inside their hooks, and the tests compare those records after join, which
 * is what lets them read plain fields without a lock. The request tests never start a thread; they
 * fill the queue and empty it on the test's own thread. Cases that cap the address space or crash
 * run in a child process, and the parent judges them by exit status, error output or the dump
 * files left behind.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7Invocation.h"
#include "Q7Foundation/Q7Thread.h"
#include "Q7Foundation/Q7ThreadManager.h"
#include "DumpFiles.h"
#include "Q7ThreadTestSupport.h"
#include "wsi/testkit.h"

using namespace Morv;
using Morv::testing::NotificationRecorder;
using Morv::testing::waitUntil;

namespace {

// A thread that records what its hooks see.
class Probe : public Q7Thread {
public:
    // Without a manager the thread registers with the default one, which the first test checks by
    // the sender of the notifications.
    explicit Probe(const char16_t* name = u"Probe", Q7ThreadManager* manager = nullptr)
        : Q7Thread(Q7String(name), manager) {}

    // Optional work for main, run on the new thread after everything else has been recorded. Set
    // it before run.
    std::function<void()> body;
    // Filled by hooks on the new thread without a lock, so read it only after join.
    std::vector<int32_t> states;
    std::thread::id willStartOn, mainOn;
    // Starts as the value GetThreadPriority returns on failure, so a main that never ran cannot
    // pass for one that ran at a real level.
    int levelInMain = THREAD_PRIORITY_ERROR_RETURN;
    uint32_t idInMain = 0;
    Q7String textInMain, managerTextInMain;
    // The counters and the flag are atomic because the test thread and the running thread may
    // touch them at the same time: stop raises released while a body may be polling it.
    std::atomic<int> mainRuns{0};
    std::atomic<int> stopRequests{0};
    std::atomic<bool> released{false};
    std::vector<std::string> handled;

    // Taking the exception here keeps a failing step from ending the process. Only its place is
    // stored, as text the test can compare.
    void handleException(const Q7Exception& e) override { handled.push_back(e.where().toStdString()); }

protected:
    void willStart() override { willStartOn = std::this_thread::get_id(); }
    void didStart() override { states.push_back(state()); }
    void main() override {
        states.push_back(state());
        mainOn = std::this_thread::get_id();
        levelInMain = GetThreadPriority(GetCurrentThread());
        idInMain = GetCurrentThreadId();
        textInMain = toString();
        managerTextInMain = manager()->toString();
        ++mainRuns;
        if (body) body();
    }
    // Reached through stop on a running thread. Setting released is what ends a body that loops on
    // it; without that, a later join would wait for ever.
    void requestStop() override {
        ++stopRequests;
        released = true;
    }
    void didFinish() override { states.push_back(state()); }
    void didTerminate() override { states.push_back(state()); }
};

class Q7ThreadTest : public ::testing::Test {
protected:
    // The test framework makes a new fixture for each test, so each one gets its own machine,
    // which lives until the fixture is destroyed.
    void SetUp() override { machine = wsi::testkit::MachineBuilder().build(); }
    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

// Builds the text a thread shows for itself, such as "Probe"(12) with the quotes. The format takes
// the address of a string object; the cast to a const reference makes that possible for a
// temporary, which lives until the whole expression is done.
std::u16string idText(const char16_t* name, uint32_t id) {
    return withFormat(u"\"%@\"(%u)", &static_cast<const Q7String&>(Q7String(name)), id).str();
}

}  // namespace

TEST_F(Q7ThreadTest, AThreadThatEndsByItselfGoesThroughItsWholeLife) {
    NotificationRecorder recorder;
    recorder.listenToLifeCycles();
    Probe probe;
    ASSERT_TRUE(probe.run(false));
    probe.join();

    // One entry per hook, in order: didStart, main, didFinish, didTerminate. The state is already
    // Idle when the last hook runs.
    EXPECT_EQ(probe.states, (std::vector<int32_t>{Q7Thread::Starting, Q7Thread::Running, Q7Thread::MainReturned,
                                                  Q7Thread::Idle}));
    EXPECT_EQ(probe.mainRuns.load(), 1);
    // Registration lies inside the Starting and Terminated pair, and Started and Finished lie
    // inside the registration.
    EXPECT_EQ(recorder.namesAbout(&probe),
              (std::vector<std::u16string>{u"Q7ThreadStartingNotification", u"Q7ThreadRegisteredNotification",
                                           u"Q7ThreadStartedNotification", u"Q7ThreadFinishedNotification",
                                           u"Q7ThreadUnregisteredNotification", u"Q7ThreadTerminatedNotification"}));
    for (const auto& r : recorder.received()) {
        // Two kinds of notification arrive. Those about registration come from the manager and
        // carry the thread as object; those the thread sends itself carry no object.
        if (r.object == &probe) {
            EXPECT_EQ(r.sender, Q7ThreadManager::defaultManager());
        } else if (r.sender == &probe) {
            EXPECT_EQ(r.object, nullptr);
        }
    }

    // While it ran it carried its id and stood in the manager's list.
    EXPECT_NE(probe.idInMain, 0u);
    EXPECT_EQ(probe.textInMain.str(), idText(u"Probe", probe.idInMain));
    EXPECT_NE(probe.managerTextInMain.str().find(u"[" + idText(u"Probe", probe.idInMain) + u"]"), std::u16string::npos)
        << probe.managerTextInMain.toStdString();
    // Now it has left everything behind.
    EXPECT_FALSE(probe.isRunning());
    EXPECT_EQ(probe.threadId(), 0u);
    EXPECT_EQ(probe.toString().str(), idText(u"Probe", 0));
    EXPECT_EQ(Q7ThreadManager::defaultManager()->toString().str().find(u"\"Probe\""), std::u16string::npos);
    // Joining a thread that has ended and was joined before must simply return.
    probe.join();
}

// An owner destroys its thread object as soon as join returns: the ending thread must be done
// with it by then, its last hook and notification included.
TEST_F(Q7ThreadTest, JoinReturnsOnlyOnceTheEndingThreadHasLetGoOfItsObject) {
    struct SlowEnd : Q7Thread {
        SlowEnd() : Q7Thread(Q7String(u"SlowEnd")) {}
        void main() override {}
        void didTerminate() override {
            // The pause widens the gap between the end of the work and the end of the hook. A join
            // that returned too early would find terminated still false.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            terminated = true;
        }
        std::atomic<bool> terminated{false};
    };
    NotificationRecorder recorder;
    recorder.listen(Q7NotificationNames::threadTerminated());
    auto thread = std::make_unique<SlowEnd>();
    ASSERT_TRUE(thread->run(false));
    thread->join();
    EXPECT_TRUE(thread->terminated.load());
    // The thread has already been joined here, so the last notification must have been delivered
    // before join returned.
    EXPECT_EQ(recorder.namesAbout(thread.get()), std::vector<std::u16string>{u"Q7ThreadTerminatedNotification"});
    thread.reset();
}

// A run started as soon as the last one no longer shows as running, while its thread is still
// in its last hook: the new run waits for the old thread to let go of the object, and a join
// of the new run waits for the new thread, so the owner may destroy the object after it.
TEST_F(Q7ThreadTest, ARunRightAfterTheEndOfTheLastOneIsJoinedInFull) {
    struct SlowEnd : Q7Thread {
        SlowEnd() : Q7Thread(Q7String(u"SlowEnd")) {}
        void main() override { ++mains; }
        void didTerminate() override {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++terminated;
        }
        std::atomic<int> mains{0};
        std::atomic<int> terminated{0};
    };
    // The overlap of the old and the new thread depends on timing, so it is tried twenty times,
    // each with a fresh object.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto thread = std::make_unique<SlowEnd>();
        ASSERT_TRUE(thread->run(false));
        // isRunning turns false before didTerminate is done, so the second run below normally
        // starts while the old thread is still asleep in that hook.
        ASSERT_TRUE(waitUntil([&] { return !thread->isRunning(); }));
        ASSERT_TRUE(thread->run(false));
        EXPECT_TRUE(thread->join());
        // Two runs mean two passes through main and two completed last hooks by the time join
        // returns.
        EXPECT_EQ(thread->mains.load(), 2);
        EXPECT_EQ(thread->terminated.load(), 2);
        // Only then is the object freed, however the join went.
        ASSERT_TRUE(waitUntil([&] { return thread->terminated.load() == 2; }));
        thread->join();
    }
}

// The thread itself cannot join or restart its own object: both are refused at once, from its
// work and from its last hook alike.
TEST_F(Q7ThreadTest, AThreadCannotJoinOrRunItself) {
    struct SelfJoiner : Q7Thread {
        explicit SelfJoiner(bool inLastHook) : Q7Thread(Q7String(u"SelfJoiner")), inLastHook(inLastHook) {}
        void main() override {
            if (!inLastHook) tryItself();
        }
        void didTerminate() override {
            if (inLastHook) tryItself();
        }
        // Stores 0 for a refusal and 1 for an acceptance; -1 means not tried yet. ran is written
        // last, so once it has changed, joined is set as well.
        void tryItself() {
            joined = join() ? 1 : 0;
            ran = run(false) ? 1 : 0;
        }
        const bool inLastHook;
        std::atomic<int> joined{-1};
        std::atomic<int> ran{-1};
    };
    for (const bool inLastHook : {false, true}) {
        SCOPED_TRACE(inLastHook ? "in didTerminate" : "in main");
        auto thread = std::make_unique<SelfJoiner>(inLastHook);
        ASSERT_TRUE(thread->run(false));
        // Polls instead of joining, because a thread stuck waiting for itself would block a join
        // from here too.
        const bool answered = waitUntil([&] { return thread->ran.load() != -1; });
        if (!answered) {
            // The thread waits for itself for ever: the object must outlive it.
            thread.release();
            FAIL() << "the thread waits for its own end";
        }
        EXPECT_EQ(thread->joined.load(), 0);
        EXPECT_EQ(thread->ran.load(), 0);
        // The refused attempts must not spoil the run: a join from another thread still succeeds.
        EXPECT_TRUE(thread->join());
        EXPECT_FALSE(thread->isRunning());
    }
}

TEST_F(Q7ThreadTest, WillStartRunsOnTheCallerAndMainOnTheNewThread) {
    Probe probe;
    ASSERT_TRUE(probe.run(true));
    probe.join();
    // willStart is called inside run, before there is a new thread to run it on.
    EXPECT_EQ(probe.willStartOn, std::this_thread::get_id());
    EXPECT_NE(probe.mainOn, std::this_thread::get_id());
}

TEST_F(Q7ThreadTest, ANeverStartedThreadJoinsAtOnceAndIgnoresStop) {
    Probe probe;
    EXPECT_FALSE(probe.isRunning());
    // stop on an idle thread must not reach requestStop, which the count of zero below confirms.
    probe.stop();
    probe.join();
    EXPECT_EQ(probe.stopRequests.load(), 0);
    EXPECT_EQ(probe.state(), Q7Thread::Idle);
}

TEST_F(Q7ThreadTest, WaitingForTheStartReturnsOnceTheThreadRuns) {
    Probe probe;
    // Keeps main busy until stop is called. Without it main could have returned before the checks,
    // and the state would no longer be Running.
    probe.body = [&probe] {
        while (!probe.released) Sleep(1);
    };
    ASSERT_TRUE(probe.run(true));
    EXPECT_EQ(probe.state(), Q7Thread::Running);
    EXPECT_TRUE(probe.isRunning());
    // Leads to requestStop, which sets released and so lets the loop end; the join below relies on
    // that.
    probe.stop();
    probe.join();
    EXPECT_EQ(probe.stopRequests.load(), 1);
    EXPECT_FALSE(probe.isRunning());
}

TEST_F(Q7ThreadTest, AJoinedThreadRunsAgainWithItsNameAndSettings) {
    Probe probe(u"Again");
    // Set once, before the first run. The level checked at the end comes from the second run, so
    // the setting has to last.
    probe.setPriority(0);
    ASSERT_TRUE(probe.run(false));
    probe.join();
    // The second run overwrites idInMain, so the first id is saved here.
    const uint32_t firstId = probe.idInMain;
    ASSERT_TRUE(probe.run(false));
    probe.join();
    EXPECT_EQ(probe.mainRuns.load(), 2);
    EXPECT_NE(firstId, 0u);
    EXPECT_NE(probe.idInMain, 0u);
    EXPECT_NE(probe.idInMain, firstId);
    EXPECT_EQ(probe.textInMain.str(), idText(u"Again", probe.idInMain));
    EXPECT_EQ(probe.levelInMain, THREAD_PRIORITY_LOWEST);
}

// Priorities fall into four bands: 0, 1 to 49, 50 to 98, and 99 upwards. Policy 1 gives a higher
// level than policy 0 in each band, for instance HIGHEST instead of NORMAL at 50. The row with
// policy 2 gets the same level as policy 0, and 1000 the same as 99. The rows sit on the edges of
// the bands, so a shifted limit shows up.
TEST_F(Q7ThreadTest, PrioritiesMapOntoTheWindowsLevels) {
    struct Case {
        uint32_t priority;
        uint32_t policy;
        int level;
    } cases[] = {
        {0, 0, THREAD_PRIORITY_LOWEST},          {0, 1, THREAD_PRIORITY_NORMAL},
        {1, 0, THREAD_PRIORITY_BELOW_NORMAL},    {1, 1, THREAD_PRIORITY_ABOVE_NORMAL},
        {49, 0, THREAD_PRIORITY_BELOW_NORMAL},   {49, 1, THREAD_PRIORITY_ABOVE_NORMAL},
        {50, 0, THREAD_PRIORITY_NORMAL},         {50, 1, THREAD_PRIORITY_HIGHEST},
        {98, 0, THREAD_PRIORITY_NORMAL},         {98, 1, THREAD_PRIORITY_HIGHEST},
        {99, 0, THREAD_PRIORITY_ABOVE_NORMAL},   {99, 1, THREAD_PRIORITY_TIME_CRITICAL},
        {100, 0, THREAD_PRIORITY_ABOVE_NORMAL},  {100, 1, THREAD_PRIORITY_TIME_CRITICAL},
        {1000, 0, THREAD_PRIORITY_ABOVE_NORMAL}, {50, 2, THREAD_PRIORITY_NORMAL},
    };
    for (const Case& c : cases) {
        // A new thread for each row, so no setting carries over from the row before.
        Probe probe;
        probe.setPriority(c.priority);
        probe.setPolicy(c.policy);
        ASSERT_TRUE(probe.run(false));
        probe.join();
        EXPECT_EQ(probe.levelInMain, c.level) << "priority " << c.priority << ", policy " << c.policy;
    }
    // The defaults run at the normal level.
    Probe plain;
    ASSERT_TRUE(plain.run(false));
    plain.join();
    EXPECT_EQ(plain.levelInMain, THREAD_PRIORITY_NORMAL);
}

TEST_F(Q7ThreadTest, AThreadJoinsTheManagerItWasGiven) {
    // Declared before the probe, so it is destroyed after it and the probe's manager outlives the
    // probe.
    Q7ThreadManager own(Q7String(u"Own"));
    NotificationRecorder recorder;
    recorder.listen(Q7NotificationNames::threadRegistered(), &own);
    Probe probe(u"Mine", &own);
    ASSERT_TRUE(probe.run(false));
    probe.join();
    // The text was taken inside main, while the thread was registered. After the join the same
    // list is empty, with just the two blanks left between the braces.
    EXPECT_EQ(probe.managerTextInMain.str(), u"\"Own\"={ [" + idText(u"Mine", probe.idInMain) + u"] }");
    ASSERT_EQ(recorder.received().size(), 1u);
    EXPECT_EQ(recorder.received()[0].object, &probe);
    EXPECT_EQ(own.toString(), Q7String(u"\"Own\"={  }"));
}

// An observer of the registration that throws makes the start step on the new thread fail;
// the probe's own handler takes the exception instead of ending the process.
TEST_F(Q7ThreadTest, WhenThePrepareStepFailsMainIsSkippedAndTheFinishStepStillRuns) {
    struct Saboteur : Q7Object {
        void registered(const Q7Notification& n) {
            // The observer hears of every registration the centre delivers under this name, so it
            // throws for its own target only.
            if (n.object() == target) throw Q7Exception(u"Saboteur::registered()", 9);
        }
        Q7Object* target = nullptr;
    } saboteur;
    NotificationRecorder recorder;
    recorder.listenToLifeCycles();
    Probe probe;
    // Must be set before the run, or the comparison in registered never matches and nothing fails.
    saboteur.target = &probe;
    const std::string tag = "__Probe.";
    Q7NotificationCenter::defaultCenter().addObserver(&saboteur, &Saboteur::registered,
                                                      Q7NotificationNames::threadRegistered());
    // Clears dumps from earlier runs, so that the count at the end is about this thread alone.
    testing_dumps::removeDumpFiles(tag);
    // run still reports success, since the thread was created, and waiting for the start returns
    // although main is never reached.
    EXPECT_TRUE(probe.run(true));
    probe.join();
    // The saboteur is a local object, so it has to leave the centre before the test ends;
    // otherwise the centre would go on holding it.
    Q7NotificationCenter::defaultCenter().removeObserver(&saboteur);

    EXPECT_EQ(probe.mainRuns.load(), 0);
    EXPECT_EQ(probe.handled, std::vector<std::string>{"Saboteur::registered()"});
    // Started and Finished are missing because main was skipped. Unregistered and Terminated still
    // come, so the manager does not keep a thread that has ended.
    EXPECT_EQ(recorder.namesAbout(&probe),
              (std::vector<std::u16string>{u"Q7ThreadStartingNotification", u"Q7ThreadRegisteredNotification",
                                           u"Q7ThreadUnregisteredNotification", u"Q7ThreadTerminatedNotification"}));
    EXPECT_EQ(Q7ThreadManager::defaultManager()->toString().str().find(u"\"Probe\""), std::u16string::npos);
    // An exception that handleException takes still leaves exactly one dump.
    EXPECT_EQ(testing_dumps::dumpFiles(tag).size(), 1u);
    testing_dumps::removeDumpFiles(tag);
}

namespace {

// In a child process: caps the address space so that the new thread's stack cannot be mapped,
// starts the thread, and reports what it saw through the exit code and the error output. The
// cap lies 64 MB above what the process has mapped already, the address sanitizer's shadow
// included.
[[noreturn]] void startUnderACappedAddressSpace() {
    NotificationRecorder recorder;
    recorder.listenToLifeCycles();
    Probe probe(u"Huge");
    // 256 MB is well above the 64 MB left free under the cap, so the stack cannot fit.
    probe.setStackSize(256u << 20);
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        // The first number in statm is the total size of the process in pages, counted below as
        // 4096 bytes each. With 1000 pages the cap would be 4,096,000 bytes plus 64 MB.
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * 4096 + (64u << 20);
    // Comes after the recorder and the probe are set up, so that run is the first larger step
    // under the cap.
    setrlimit(RLIMIT_AS, &limit);
    ::testing::internal::CaptureStdout();
    const bool started = probe.run(false);
    const std::string output = ::testing::internal::GetCapturedStdout();
    // The exit check matches only the error output, so what run printed to standard output is
    // captured and passed on there, with brackets marking where it begins and ends.
    std::fprintf(stderr, "[%s]", output.c_str());
    const bool idle = probe.state() == Q7Thread::Idle && !probe.isRunning();
    // After a failed start there is nothing to wait for, so this must return at once.
    probe.join();
    const bool onlyStarting =
        recorder.namesAbout(&probe) == std::vector<std::u16string>{u"Q7ThreadStartingNotification"};
    // Folds the three checks into the exit code, 0 only if all of them hold, because a failure
    // recorded in the child would not reach the parent by itself.
    std::exit(!started && idle && onlyStarting ? 0 : 1);
}

}  // namespace

TEST_F(Q7ThreadTest, AThreadThatCannotBeCreatedSaysSoAndStaysIdle) {
    // The child starts afresh from exec: a child forked while this process runs other threads
    // may find a lock of the allocator held for good, and it allocates.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Brackets and parentheses are escaped because the text is a regular expression. The line
    // break before the closing bracket belongs to the message.
    EXPECT_EXIT(startUnderACappedAddressSpace(), ::testing::ExitedWithCode(0),
                "\\[Q7Thread::run Failed Huge\\(8\\)\n\\]");
}

namespace {

// The defaulted comparison lets the tests compare whole vectors of reports in one check.
struct Report {
    std::u16string name;
    int32_t id;
    int32_t state;
    bool operator==(const Report&) const = default;
};

class Listener : public Q7RequestListener {
public:
    void requestStateChanged(const Q7String& name, int32_t id, int32_t state, Q7MemoryStream& reply) override {
        std::lock_guard<std::mutex> guard(mutex);
        reports.push_back({name.str(), id, state});
        // Only in this state is the reply read as an exception. It is kept as place and code, for
        // example "Requester::performRequest():3".
        if (state == FailedWithException) {
            Q7Exception e;
            e.read(reply);
            exceptions.push_back(e.where().toStdString() + ":" + std::to_string(e.code()));
        }
    }
    // Returns a copy made under the lock, so the caller can walk it while further reports arrive.
    std::vector<Report> all() {
        std::lock_guard<std::mutex> guard(mutex);
        return reports;
    }
    std::mutex mutex;
    std::vector<Report> reports;
    std::vector<std::string> exceptions;
};

// Answers requests by their method name; never started, so the test runs the queue itself.
class Requester : public Q7Thread {
public:
    // The using lines below make the queue's methods public here, so a test can call them from
    // outside the class.
    Requester() : Q7Thread(Q7String(u"Requester")) {}
    using Q7Thread::hasPendingRequests;
    using Q7Thread::processRequests;

    bool performRequest(const Q7Invocation& request, Q7MemoryStream&) override {
        int32_t argument = 0;
        request.arguments().read(1, argument);
        // Noted before the outcome is decided, so requests that fail or throw appear in ran as
        // well.
        ran.push_back(request.methodName().toStdString() + "(" + std::to_string(argument) + ")");
        if (request.methodName() == Q7String(u"fail")) return false;
        if (request.methodName() == Q7String(u"throw")) throw Q7Exception(u"Requester::performRequest()", 3);
        return true;
    }
    std::vector<std::string> ran;

protected:
    void main() override {}
};

// The argument goes in under key 1, the key performRequest reads. The name Cam is what the
// listener gets back in its reports.
Q7Invocation call(const char16_t* method, int32_t argument) {
    Q7Invocation invocation(Q7String(u"Cam"), Q7String(method));
    invocation.arguments().write(1, argument);
    return invocation;
}

}  // namespace

TEST_F(Q7ThreadTest, ASecondDispatchUnderTheSameIdReplacesTheFirst) {
    Requester thread;
    Listener first, second;
    thread.dispatchRequest(1, call(u"ok", 1), &first);
    thread.dispatchRequest(1, call(u"ok", 2), &second);
    thread.processRequests(Q7Thread::allRequests);
    EXPECT_EQ(thread.ran, std::vector<std::string>{"ok(2)"});
    // The replaced request vanishes silently: its listener hears neither a start nor a failure.
    EXPECT_TRUE(first.all().empty());
    EXPECT_EQ(second.all(), (std::vector<Report>{{u"Cam", 1, 1}, {u"Cam", 1, 2}}));
    EXPECT_FALSE(thread.hasPendingRequests());
}

TEST_F(Q7ThreadTest, QueuedRequestsRunAsManyAtATimeAsAsked) {
    Requester thread;
    Listener listener;
    Q7Invocation changing = call(u"ok", 1);
    thread.dispatchRequest(1, changing, &listener);
    // The queue holds its own copy.
    changing.arguments().write<int32_t>(2, 5);
    thread.dispatchRequest(2, call(u"fail", 2), &listener);
    thread.dispatchRequest(3, call(u"throw", 3), &listener);
    // A request may go without a listener. It runs all the same, which is why ran reaches 4 while
    // the states below cover only three ids.
    thread.dispatchRequest(4, call(u"ok", 4), nullptr);

    // Takes one request off the queue and leaves three, so requests are still pending.
    thread.processRequests(1);
    EXPECT_EQ(thread.ran.size(), 1u);
    EXPECT_TRUE(thread.hasPendingRequests());
    thread.processRequests(Q7Thread::allRequests);
    EXPECT_EQ(thread.ran.size(), 4u);
    EXPECT_FALSE(thread.hasPendingRequests());

    // Per request: started, then succeeded, failed or failed with the exception in the reply.
    std::map<int32_t, std::vector<int32_t>> states;
    // Grouping by id checks the order of states within each request without tying the test to the
    // order between requests.
    for (const Report& r : listener.all()) {
        EXPECT_EQ(r.name, u"Cam");
        states[r.id].push_back(r.state);
    }
    EXPECT_EQ(states, (std::map<int32_t, std::vector<int32_t>>{{1, {1, 2}}, {2, {1, 4}}, {3, {1, 5}}}));
    EXPECT_EQ(listener.exceptions, std::vector<std::string>{"Requester::performRequest():3"});
}

// The crash paths end the process: each runs in a child process, whose dump is checked here.
namespace {

class Doomed : public Q7Thread {
public:
    // Names the way to fail. All but ThrowInWillStart strike on the new thread; that one throws
    // inside run, on the caller.
    enum Kind { ThrowQ7, ThrowInt, Fault, ThrowInWillStart, RequestThrowsStd };
    explicit Doomed(Kind kind) : Q7Thread(Q7String(u"Doomed")), m_kind(kind) {}
    bool performRequest(const Q7Invocation&, Q7MemoryStream&) override { throw std::runtime_error("request"); }

protected:
    void willStart() override {
        if (m_kind == ThrowInWillStart) throw Q7Exception(u"Doomed::willStart()", 1);
    }
    void main() override {
        switch (m_kind) {
            case ThrowQ7: throw Q7RangeException(u"Doomed::main()", {0, 1, 2});
            case ThrowInt: throw 7;
            case Fault: {
                // The page is mapped without any access rights, so the write below is a real
                // memory fault. The volatile access keeps the compiler from dropping it.
                void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                *static_cast<volatile int*>(page) = 1;
                break;
            }
            case RequestThrowsStd: {
                // The thread queues the request to itself and works it off inside main, so the
                // standard exception passes through the request handling on the new thread.
                dispatchRequest(1, Q7Invocation(Q7String(u"Cam"), Q7String(u"x")), nullptr);
                processRequests(allRequests);
                break;
            }
            default: break;
        }
    }

private:
    Kind m_kind;
};

}  // namespace

TEST_F(Q7ThreadTest, AnExceptionOrFaultInAStepLeavesADumpAndEndsTheProcess) {
    const std::string tag = "__Doomed.";
    const struct {
        const char* what;
        Doomed::Kind kind;
    } cases[] = {
        {"a Q7Exception from main", Doomed::ThrowQ7}, {"a Q7Exception from main again", Doomed::ThrowQ7},
        {"an integer from main", Doomed::ThrowInt},
        {"a fault in main", Doomed::Fault},
        {"a Q7Exception from willStart on the calling thread", Doomed::ThrowInWillStart},
        {"a standard exception from a queued request", Doomed::RequestThrowsStd},
    };
    for (const auto& c : cases) {
        // Cleared before each row, so the single dump expected afterwards must come from this
        // child.
        testing_dumps::removeDumpFiles(tag);
        // A child that survives reaches exit(0), which does not count as a death, so a swallowed
        // exception fails the check.
        EXPECT_DEATH(
            {
                // Started from a fresh thread: the calling thread's dumps count against its
                // own limit, and this test's thread may have used it up already.
                std::thread([&c] {
                    Doomed doomed(c.kind);
                    doomed.run(false);
                    doomed.join();
                }).join();
                std::exit(0);
            },
            "")
            << c.what;
        // The child wrote the dump, but files outlast it, so the parent can look for them here.
        const auto names = testing_dumps::dumpFiles(tag);
        ASSERT_EQ(names.size(), 1u) << c.what;
        // rfind with position 0 can match only at the very start, so this asks whether the name
        // begins with that text.
        EXPECT_EQ(names.begin()->rfind("class (anonymous namespace)__Doomed.", 0), 0u) << *names.begin();
    }
    testing_dumps::removeDumpFiles(tag);
}
