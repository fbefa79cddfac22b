#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Q7Foundation/Q7Invocation.h"
#include "Q7Foundation/Q7Looper.h"
#include "Q7ThreadTestSupport.h"
#include "wsi/testkit.h"

using namespace Morv;
using Morv::testing::NotificationRecorder;
using Morv::testing::waitUntil;

namespace {

// A looper whose turn sleeps a little and records what happened, in order.
class Counter : public Q7Looper {
public:
    Counter() : Q7Looper(Q7String(u"Counter")) {}

    std::vector<std::string> events() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_events;
    }
    int turns() const { return m_turns.load(); }
    int requestsRun() const { return m_requests.load(); }

    bool performRequest(const Q7Invocation& request, Q7MemoryStream&) override {
        ++m_requests;
        note("request " + request.methodName().toStdString());
        return true;
    }

    // A subclass asks for suspension by setting the state from outside.
    void requestSuspension() { setState(SuspendRequested); }
    void resume() { condition().signal(); }
    using Q7Looper::setMaxRequestsPerTurn;
    using Q7Looper::setSuspendTimeout;

    bool stopInDidStart = false;
    // Turns that only yield, so that the loop passes its checks as often as it can.
    bool quickTurns = false;

protected:
    void didStart() override {
        if (stopInDidStart) stop();
    }
    void loopOnce() override {
        if (m_turns.load() == 0) note("first turn after " + std::to_string(m_requests.load()) + " requests");
        ++m_turns;
        if (quickTurns) SwitchToThread();
        else Sleep(5);
    }
    void didSuspend() override { note("suspended"); }
    void didResume() override { note("resumed"); }

private:
    void note(const std::string& event) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_events.push_back(event);
    }

    std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::atomic<int> m_turns{0};
    std::atomic<int> m_requests{0};
};

class Q7LooperTest : public ::testing::Test {
protected:
    void SetUp() override { machine = wsi::testkit::MachineBuilder().build(); }
    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

Q7Invocation named(const char16_t* method) {
    return Q7Invocation(Q7String(u"Counter"), Q7String(method));
}

}  // namespace

TEST_F(Q7LooperTest, StopAndJoinEndTheLoopAndItRunsAgainAfterwards) {
    Counter looper;
    ASSERT_TRUE(looper.run(true));
    ASSERT_TRUE(waitUntil([&] { return looper.turns() >= 3; }));
    looper.stop();
    looper.join();
    EXPECT_FALSE(looper.isRunning());
    const int turns = looper.turns();

    // The stop flag was cleared when the thread ended: the loop turns again.
    ASSERT_TRUE(looper.run(false));
    ASSERT_TRUE(waitUntil([&] { return looper.turns() >= turns + 3; }));
    looper.stop();
    looper.join();
}

TEST_F(Q7LooperTest, ALooperStoppedBeforeItsLoopRunsNoTurn) {
    NotificationRecorder recorder;
    recorder.listenToLifeCycles();
    Counter looper;
    looper.stopInDidStart = true;
    ASSERT_TRUE(looper.run(false));
    looper.join();
    EXPECT_EQ(looper.turns(), 0);
    EXPECT_EQ(recorder.namesAbout(&looper).back(), u"Q7ThreadTerminatedNotification");
}

TEST_F(Q7LooperTest, QueuedRequestsRunBeforeTheNextTurn) {
    for (const uint32_t perTurn : {Q7Thread::allRequests, 1u}) {
        Counter looper;
        looper.setMaxRequestsPerTurn(perTurn);
        looper.dispatchRequest(1, named(u"a"), nullptr);
        looper.dispatchRequest(2, named(u"b"), nullptr);
        looper.dispatchRequest(3, named(u"c"), nullptr);
        ASSERT_TRUE(looper.run(false));
        ASSERT_TRUE(waitUntil([&] { return looper.turns() >= 1; }));
        looper.stop();
        looper.join();
        const auto events = looper.events();
        ASSERT_GE(events.size(), 4u);
        EXPECT_EQ(events[3], "first turn after 3 requests") << perTurn;
    }
}

TEST_F(Q7LooperTest, RequestsDispatchedFromOtherThreadsRunOnTheLooper) {
    struct Listener : Q7RequestListener {
        void requestStateChanged(const Q7String&, int32_t id, int32_t state, Q7MemoryStream&) override {
            std::lock_guard<std::mutex> guard(mutex);
            states.push_back(id * 10 + state);
        }
        std::vector<int32_t> all() {
            std::lock_guard<std::mutex> guard(mutex);
            return states;
        }
        std::mutex mutex;
        std::vector<int32_t> states;
    } listener;
    Counter looper;
    ASSERT_TRUE(looper.run(true));
    looper.dispatchRequest(7, named(u"x"), &listener);
    ASSERT_TRUE(waitUntil([&] { return listener.all().size() == 2; }));
    EXPECT_EQ(listener.all(), (std::vector<int32_t>{71, 72}));
    looper.stop();
    looper.join();
}

TEST_F(Q7LooperTest, ASuspendedLooperWaitsUntilResumedOrStopped) {
    NotificationRecorder recorder;
    recorder.listenToLifeCycles();
    Counter looper;
    ASSERT_TRUE(looper.run(true));

    // Suspended without a time limit, then resumed.
    looper.requestSuspension();
    ASSERT_TRUE(waitUntil([&] { return looper.state() == Q7Thread::Suspended; }));
    const int turns = looper.turns();
    looper.resume();
    ASSERT_TRUE(waitUntil([&] { return looper.turns() > turns; }));
    EXPECT_EQ(looper.state(), Q7Thread::Running);

    // Suspended again, then stopped: no resumption follows.
    looper.requestSuspension();
    ASSERT_TRUE(waitUntil([&] { return looper.state() == Q7Thread::Suspended; }));
    looper.stop();
    looper.join();

    std::vector<std::u16string> looperNames;
    for (const std::u16string& name : recorder.namesAbout(&looper))
        if (name.find(u"Looper") != std::u16string::npos) looperNames.push_back(name);
    EXPECT_EQ(looperNames, (std::vector<std::u16string>{u"Q7LooperSuspendedNotification", u"Q7LooperResumedNotification",
                                                       u"Q7LooperSuspendedNotification"}));
    std::vector<std::string> hooks;
    for (const std::string& event : looper.events())
        if (event == "suspended" || event == "resumed") hooks.push_back(event);
    EXPECT_EQ(hooks, (std::vector<std::string>{"suspended", "resumed", "suspended"}));
}

TEST_F(Q7LooperTest, ASuspensionWithATimeLimitEndsByItself) {
    Counter looper;
    looper.setSuspendTimeout(20);
    ASSERT_TRUE(looper.run(true));
    looper.requestSuspension();
    // The request may come before the first turn, which then follows the resumption: the
    // resumption is looked for among all events, not only as the last one.
    const bool resumed = waitUntil([&] {
        const auto events = looper.events();
        return std::find(events.begin(), events.end(), "resumed") != events.end();
    });
    looper.stop();
    looper.join();
    ASSERT_TRUE(resumed);
    std::vector<std::string> hooks;
    for (const std::string& event : looper.events())
        if (event == "suspended" || event == "resumed") hooks.push_back(event);
    EXPECT_EQ(hooks, (std::vector<std::string>{"suspended", "resumed"}));
}

// A stop and a suspension request that come together: whichever the loop sees first, the stop
// ends the loop, every round. A looper left asleep is woken to let the test end.
TEST_F(Q7LooperTest, AStopRacingASuspensionRequestEndsTheLoopEveryTime) {
    for (int round = 0; round < 300; ++round) {
        Counter looper;
        looper.quickTurns = true;
        ASSERT_TRUE(looper.run(true));
        std::atomic<bool> go{false};
        std::thread suspender([&] {
            while (!go.load()) std::this_thread::yield();
            looper.requestSuspension();
        });
        go = true;
        looper.stop();
        suspender.join();
        const bool ended = waitUntil([&] { return !looper.isRunning(); });
        if (!ended) looper.resume();
        looper.join();
        ASSERT_TRUE(ended) << "round " << round << ": the looper slept through its stop";
    }
}

// A stop that comes while the looper starts leaves no signal behind: the next run's first
// suspension without a time limit waits for a signal of its own, here the stop.
TEST_F(Q7LooperTest, AStopWhileStartingLeavesNoSignalForTheNextRun) {
    Counter looper;
    looper.stopInDidStart = true;
    ASSERT_TRUE(looper.run(false));
    looper.join();
    EXPECT_EQ(looper.turns(), 0);

    looper.stopInDidStart = false;
    ASSERT_TRUE(looper.run(true));
    looper.requestSuspension();
    ASSERT_TRUE(waitUntil([&] {
        const auto events = looper.events();
        return std::find(events.begin(), events.end(), "suspended") != events.end();
    }));
    looper.stop();
    looper.join();
    std::vector<std::string> hooks;
    for (const std::string& event : looper.events())
        if (event == "suspended" || event == "resumed") hooks.push_back(event);
    EXPECT_EQ(hooks, std::vector<std::string>{"suspended"});
}
