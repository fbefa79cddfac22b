// The worker thread of a database manager: queries queued from any thread run here one after
// another, in arrival order, and report their rows and outcome through the caller's callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>

#include "Q7Foundation/Q7Condition.h"
#include "Q7Foundation/Q7Lock.h"
#include "Q7Foundation/Q7Looper.h"
#include "Quarnel/Query.h"

namespace Morv {

class DBAgent;

class CallbackQueryExecuter : public Q7Looper {
public:
    // A queue of this many items refuses another (std::length_error "list too long").
    static constexpr uint32_t maxItems = 67108863;

    CallbackQueryExecuter();
    // Items still queued are dropped without any callback.
    ~CallbackQueryExecuter() override;

    // Queues a copy of the query for the agent; the callback must stay alive until it has been
    // told succeeded, failed or cancelled. A null agent is an assertion. Any thread.
    void addQuery(DBAgent* agent, const Query& query, QueryCallback* callback);
    // Runs the oldest item; answers whether items remain.
    virtual bool executeNextQuery();
    // Items waiting to run.
    uint32_t pendingCount() const { return m_itemCount.load(); }
    // Drops every waiting item without any callback.
    void dropPending();

protected:
    void loopOnce() override;
    void requestStop() override;
    // Items left when the thread ended may name agents that are gone by its next start: they
    // stay queued, never run, and are dropped when the thread starts again.
    void didFinish() override;
    void willStart() override;

private:
    struct Item {
        DBAgent* agent = nullptr;
        Query query;
        int32_t index = -1;
        QueryCallback* callback = nullptr;
    };

    void dropStale();

    Q7Mutex m_queueLock;
    std::list<Item> m_queue;
    std::atomic<uint32_t> m_itemCount{0};
    Q7Condition m_queueCondition;
    // The first items of the queue that were left when the thread last ended.
    size_t m_staleCount = 0;
};

}  // namespace Morv
