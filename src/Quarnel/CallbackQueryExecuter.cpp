/*
 * Runs queued queries one at a time on the looper's thread. addQuery appends under m_queueLock and
 * signals; loopOnce waits while the count is zero, then calls executeNextQuery until the queue is
 * empty or a stop is requested. An item leaves the list under the lock but runs after its release,
 * so other threads can queue while a statement executes. m_itemCount follows the list's size and
 * lets emptiness be tested without the lock.
 */
#include "Quarnel/CallbackQueryExecuter.h"

#include <stdexcept>

#include "Q7Foundation/Q7Assert.h"
#include "Quarnel/DBAgent.h"

namespace Morv {

namespace {
constexpr int32_t interruptedCode = 9;
}  // namespace

CallbackQueryExecuter::CallbackQueryExecuter() : Q7Looper(Q7String(u"CallbackQueryExecuter")) {}

CallbackQueryExecuter::~CallbackQueryExecuter() {
    dropPending();
}

void CallbackQueryExecuter::addQuery(DBAgent* agent, const Query& query, QueryCallback* callback) {
    if (agent == nullptr) {
        q7AssertionHandler(Q7String(u"0 != dbAgent"), Q7String(u"executeQuery Assert"),
                           Q7String(u"Morv::CallbackQueryExecuter::addQuery"),
                           Q7String(u"Quarnel\\CallbackQueryExecuter"), 96);
        return;
    }
    Item item{agent, query, agent->index, callback};
    Q7ScopedLock lock(&m_queueLock);
    if (m_itemCount.load() >= maxItems) throw std::length_error("list too long");
    m_queue.push_back(std::move(item));
    m_itemCount.fetch_add(1);
    m_queueCondition.signal();
}

bool CallbackQueryExecuter::executeNextQuery() {
    if (m_itemCount.load() == 0) return false;
    Item item;
    {
        Q7ScopedLock lock(&m_queueLock);
        if (m_queue.empty()) return false;
        item = std::move(m_queue.front());
        m_queue.pop_front();
        m_itemCount.fetch_sub(1);
    }
    DBAgent* agent = item.agent;
    item.callback->begin(agent->index);
    QueryCallbackInfo info{item.index, item.callback};
    // One outcome is reported per item: a failure with code 9 counts as cancelled, another code as
    // failed.
    if (agent->executeCallbackQuery(item.query, &info))
        item.callback->succeeded(agent->index);
    else if (agent->getLastErrorCode() == interruptedCode)
        item.callback->cancelled(agent->index);
    else
        item.callback->failed(agent->index);
    return m_itemCount.load() > 0;
}

void CallbackQueryExecuter::loopOnce() {
    if (m_itemCount.load() == 0) m_queueCondition.wait(0);
    while (!stopRequested() && executeNextQuery()) {
    }
}

void CallbackQueryExecuter::requestStop() {
    Q7Looper::requestStop();
    // Wakes a thread that waits in loopOnce on an empty queue, so that it can notice the stop.
    m_queueCondition.signal();
}

void CallbackQueryExecuter::didFinish() {
    Q7Looper::didFinish();
    Q7ScopedLock lock(&m_queueLock);
    // New items join at the back, so the leftovers stay in front: with 3 left and 2 added later,
    // dropStale removes the first 3.
    m_staleCount = m_queue.size();
}

void CallbackQueryExecuter::willStart() {
    Q7Looper::willStart();
    dropStale();
}

void CallbackQueryExecuter::dropStale() {
    Q7ScopedLock lock(&m_queueLock);
    for (; m_staleCount > 0 && !m_queue.empty(); --m_staleCount) {
        m_queue.pop_front();
        m_itemCount.fetch_sub(1);
    }
    m_staleCount = 0;
}

void CallbackQueryExecuter::dropPending() {
    Q7ScopedLock lock(&m_queueLock);
    m_queue.clear();
    m_itemCount.store(0);
    m_staleCount = 0;
}

}  // namespace Morv
