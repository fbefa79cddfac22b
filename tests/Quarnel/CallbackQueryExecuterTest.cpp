/*
 * Runs real SQL through a CallbackQueryExecuter and a test agent and checks which callbacks
 * arrive, in which order and on which thread. Queries go in through addQuery with a Recorder of
 * their own; the executer's thread takes them in order of arrival, and the Recorder keeps each
 * call as a line of text. Since the work happens on another thread, the tests wait on a Recorder's
 * count of ends before they look at its events. The later tests cover stopping, restarting, many
 * producers, destruction with items still queued and a null agent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../Q7Foundation/Q7ThreadTestSupport.h"
#include "QuarnelTestSupport.h"
#include "Quarnel/CallbackQueryExecuter.h"
#include "wsi/testkit.h"

using namespace Morv;
using Morv::testing::AssertionRecorder;
using Morv::testing::SqliteTestAgent;
using Morv::testing::waitUntil;

namespace {

// Records every call in order, from whatever thread makes it.
class Recorder : public QueryCallback {
public:
    void begin(int32_t index) override { note("begin " + std::to_string(index)); }
    void succeeded(int32_t index) override {
        // The event is noted before the count goes up, here and in the other two outcomes. A test
        // that sees ends reach 1 can therefore rely on the outcome being the last event.
        note("succeeded " + std::to_string(index));
        ++ends;
    }
    void failed(int32_t index) override {
        note("failed " + std::to_string(index));
        ++ends;
    }
    void cancelled(int32_t index) override {
        note("cancelled " + std::to_string(index));
        ++ends;
    }
    bool onRow(int32_t index, int32_t columns, const char* const* values, const char* const* names,
               const int32_t* sizes) override {
        // Builds a line such as "row 4 a=xy/2 b=2/1": the index, then name=value/size for each
        // column. A null value pointer is written as NULL, because a std::string must not be built
        // from a null pointer.
        std::string row = "row " + std::to_string(index);
        for (int32_t c = 0; c < columns; ++c)
            row +=
                std::string(" ") + names[c] + "=" + (values[c] ? values[c] : "NULL") + "/" + std::to_string(sizes[c]);
        note(row);
        return true;
    }
    // Returns a copy made under the lock, so the caller can compare it while the executer's thread
    // goes on adding.
    std::vector<std::string> events() {
        std::lock_guard<std::mutex> guard(mutex);
        return all;
    }
    std::atomic<int> ends{0};
    std::atomic<uint32_t> thread{0};

private:
    void note(const std::string& event) {
        thread = GetCurrentThreadId();
        std::lock_guard<std::mutex> guard(mutex);
        all.push_back(event);
    }
    std::mutex mutex;
    std::vector<std::string> all;
};

class CallbackQueryExecuterTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine = wsi::testkit::MachineBuilder().build();
        DBConnectionSettings settings;
        ASSERT_TRUE(agent.initialize(settings));
        // This index comes back in each callback, which is why the expected events all carry a 4.
        agent.index = 4;
    }
    void TearDown() override {
        // Also runs after tests that have stopped the executer themselves or never started it, so
        // both calls have to bear being made again or without a thread. The recorders are locals
        // of the test body and are gone by now.
        executer.stop();
        executer.join();
    }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
    SqliteTestAgent agent;
    // Declared after the agent and so destroyed before it, since queued items point to the agent.
    CallbackQueryExecuter executer;
};

}  // namespace

TEST_F(CallbackQueryExecuterTest, QueriesRunInArrivalOrderWithTheirRowsAndOneOutcome) {
    EXPECT_EQ(executer.name().str(), u"CallbackQueryExecuter");
    Recorder first, second, third;
    // Queued before the thread starts: they run once it has started.
    executer.addQuery(&agent, Query(Q7String(u"SELECT 1 AS a, NULL AS b UNION ALL SELECT 'xy', 2;")), &first);
    // The unknown table makes this query fail, and the third one must still run after it.
    executer.addQuery(&agent, Query(Q7String(u"SELECT nothing FROM nowhere;")), &second);
    executer.addQuery(&agent, Query(Q7String(u"SELECT 3 AS c;")), &third);
    EXPECT_EQ(executer.pendingCount(), 3u);
    ASSERT_TRUE(executer.run(false));
    // Waiting for the last query is enough, as the earlier ones end before it begins.
    ASSERT_TRUE(waitUntil([&] { return third.ends.load() == 1; }));
    EXPECT_EQ(first.events(),
              (std::vector<std::string>{"begin 4", "row 4 a=1/1 b=NULL/0", "row 4 a=xy/2 b=2/1", "succeeded 4"}));
    EXPECT_EQ(second.events(), (std::vector<std::string>{"begin 4", "failed 4"}));
    EXPECT_EQ(third.events(), (std::vector<std::string>{"begin 4", "row 4 c=3/1", "succeeded 4"}));
    // The failed query counts too: it reached the agent like the others.
    EXPECT_EQ(agent.callbackQueries.size(), 3u);
    // The callbacks ran on the executer's own thread.
    EXPECT_NE(third.thread.load(), GetCurrentThreadId());
    EXPECT_EQ(executer.pendingCount(), 0u);

    // Queueing while the thread waits wakes it.
    Recorder later;
    executer.addQuery(&agent, Query(Q7String(u"SELECT 5 AS d;")), &later);
    ASSERT_TRUE(waitUntil([&] { return later.ends.load() == 1; }));
    EXPECT_EQ(later.events().back(), "succeeded 4");
}

TEST_F(CallbackQueryExecuterTest, AnInterruptedQueryIsCancelledNotFailed) {
    agent.cancelCode = true;
    Recorder recorder;
    ASSERT_TRUE(executer.run(false));
    executer.addQuery(&agent, Query(Q7String(u"SELECT 1;")), &recorder);
    ASSERT_TRUE(waitUntil([&] { return recorder.ends.load() == 1; }));
    EXPECT_EQ(recorder.events().back(), "cancelled 4");
}

TEST_F(CallbackQueryExecuterTest, AStopEndsAfterTheRunningQueryAndLosesNoneRunsNoneTwice) {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    // Runs on the executer's thread and holds "SELECT 1;" inside the agent until the test releases
    // it. Other statements pass straight through.
    agent.callbackHook = [&](const Query& query) {
        if (query.text.str() != u"SELECT 1;") return;
        entered = true;
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    Recorder running, queued1, queued2;
    ASSERT_TRUE(executer.run(false));
    executer.addQuery(&agent, Query(Q7String(u"SELECT 1;")), &running);
    // The stop below must fall while the first query is running, not before it has begun.
    ASSERT_TRUE(waitUntil([&] { return entered.load(); }));
    executer.addQuery(&agent, Query(Q7String(u"SELECT 2;")), &queued1);
    executer.addQuery(&agent, Query(Q7String(u"SELECT 3;")), &queued2);
    // Must return without waiting for the running query, because that query is only released on
    // the next line. In the other order the executer could go on to the second query before it
    // sees the stop.
    executer.stop();
    release = true;
    executer.join();

    // The running query finished with its one outcome; the others are still held, untouched.
    EXPECT_EQ(running.events().back(), "succeeded 4");
    EXPECT_EQ(running.ends.load(), 1);
    EXPECT_TRUE(queued1.events().empty());
    EXPECT_TRUE(queued2.events().empty());
    EXPECT_EQ(executer.pendingCount(), 2u);

    // Started again (its agents may be gone by now): the left items never run, new ones do.
    Recorder fresh;
    ASSERT_TRUE(executer.run(true));
    executer.addQuery(&agent, Query(Q7String(u"SELECT 4;")), &fresh);
    ASSERT_TRUE(waitUntil([&] { return fresh.ends.load() == 1; }));
    // The fresh query was queued last and has ended, so older items that were still going to run
    // would have done so by now.
    EXPECT_TRUE(queued1.events().empty());
    EXPECT_TRUE(queued2.events().empty());
    EXPECT_EQ(executer.pendingCount(), 0u);
    EXPECT_EQ(agent.callbackQueries, (std::vector<std::u16string>{u"SELECT 1;", u"SELECT 4;"}));
}

TEST_F(CallbackQueryExecuterTest, QueriesFromManyThreadsEachRunOnceInTheirOrder) {
    constexpr int producers = 4;
    constexpr int perProducer = 50;
    ASSERT_TRUE(executer.run(false));
    std::vector<std::unique_ptr<Recorder>> recorders;
    // One recorder for each query, found by its id. All are made before the threads start, so the
    // producers only read the vector. The pointers are needed because a Recorder holds a mutex and
    // atomics and cannot be moved when the vector grows.
    for (int i = 0; i < producers * perProducer; ++i) recorders.push_back(std::make_unique<Recorder>());
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i) {
                // Ids do not overlap between producers: producer 2 at i = 7 gives 2 * 50 + 7 =
                // 107.
                const int id = p * perProducer + i;
                executer.addQuery(&agent, Query(withFormat(u"SELECT %d AS id;", id)), recorders[id].get());
            }
        });
    }
    for (std::thread& t : threads) t.join();
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& r : recorders)
            if (r->ends.load() == 0) return false;
        return true;
    }));
    for (int id = 0; id < producers * perProducer; ++id) {
        EXPECT_EQ(recorders[id]->events(),
                  (std::vector<std::string>{
                      "begin 4", "row 4 id=" + std::to_string(id) + "/" + std::to_string(std::to_string(id).size()),
                      "succeeded 4"}));
    }
    // Each producer's queries ran in the order it queued them.
    std::map<int, int> lastSeen;
    for (const std::u16string& text : agent.callbackQueries) {
        // Skips the seven characters of "SELECT " and lets stoi stop at the next blank, so "SELECT
        // 107 AS id;" gives 107, which belongs to producer 107 / 50 = 2. Queries of different
        // producers may interleave freely; only the order within one producer is fixed.
        const int id = std::stoi(std::string(text.begin() + 7, text.end()));
        const int producer = id / perProducer;
        if (lastSeen.count(producer)) {
            EXPECT_LT(lastSeen[producer], id);
        }
        lastSeen[producer] = id;
    }
    EXPECT_EQ(agent.callbackQueries.size(), static_cast<size_t>(producers * perProducer));
}

TEST_F(CallbackQueryExecuterTest, ItemsStillQueuedAtDestructionGetNoCallback) {
    Recorder recorder;
    {
        // Never started, and in a scope of its own so that its destructor has finished before the
        // checks below.
        CallbackQueryExecuter unused;
        unused.addQuery(&agent, Query(Q7String(u"SELECT 1;")), &recorder);
        EXPECT_EQ(unused.pendingCount(), 1u);
    }
    EXPECT_TRUE(recorder.events().empty());
    EXPECT_TRUE(agent.callbackQueries.empty());
}

TEST_F(CallbackQueryExecuterTest, ANullAgentIsAnAssertionAndQueuesNothing) {
    AssertionRecorder assertions;
    Recorder recorder;
    executer.addQuery(nullptr, Query(Q7String(u"SELECT 1;")), &recorder);
    const auto reports = assertions.reports();
    ASSERT_EQ(reports.size(), 1u);
    // The report quotes the condition as it is written in addQuery, so rewording that check
    // changes what is expected here.
    Morv::testing::expectReport(reports[0], u"0 != dbAgent", u"executeQuery Assert",
                                u"Morv::CallbackQueryExecuter::addQuery", u"Quarnel\\CallbackQueryExecuter", 96);
    EXPECT_EQ(executer.pendingCount(), 0u);
}
