/*
 * Checks how notifications are matched to observers and delivered, and how observers leave a
 * centre while calls to them are running. Observers defined inside the tests note what their
 * callback saw, in atomics where several threads look at it. Cases in which a wrong wait would
 * block for good run through returnsInAChild or against a time limit, so that they end in a failed
 * check. The last tests cover the thread manager, which posts to the default centre, with itself
 * as sender, when a thread is registered or leaves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <future>
#include <vector>
#include <stdexcept>
#include <thread>

#include "Q7Foundation/FileLog.h"
#include "Q7Foundation/Q7Notification.h"
#include "Q7Foundation/Q7Thread.h"
#include "Q7Foundation/Q7ThreadManager.h"
#include "Q7ThreadTestSupport.h"

using namespace Morv;
using Morv::testing::NotificationRecorder;
using Morv::testing::Received;

namespace {

// An object with a chosen text, so that the expected text forms can show which sender or observer
// they mean.
class Named : public Q7Object {
public:
    explicit Named(const char16_t* name) : m_name(name) {}
    Q7String toString() const override { return m_name; }

private:
    Q7String m_name;
};

// A thread object that is never started, for the manager's list.
class Idle : public Q7Thread {
public:
    using Q7Thread::Q7Thread;

protected:
    // Needed only to make the class concrete; no test here runs it.
    void main() override {}
};

}  // namespace

// The sender appears by its text and the object by its address, so the object's own text "x" must
// not show up. A null sender reads (null) and a null object 0x0.
TEST(Q7Notification, TextFormShowsNameSenderAndObject) {
    Named sender(u"camera");
    EXPECT_EQ(Q7Notification(Q7String(u"N"), nullptr, nullptr).toString(), Q7String(u"\"N\":(null) (0x0)"));
    EXPECT_EQ(Q7Notification(Q7String(u"N"), &sender, nullptr).toString(), Q7String(u"\"N\":camera (0x0)"));
    Named object(u"x");
    char hex[16];
    // The cast keeps the low 32 bits of the address, which is what the text form is expected to
    // show on a 64-bit platform as well. That is at most eight digits, so the buffer is large
    // enough.
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(&object)));
    EXPECT_EQ(Q7Notification(Q7String(u"N"), nullptr, &object).toString().toStdString(),
              std::string("\"N\":(null) (0x") + hex + ")");
}

// Observers are matched by the exact text of a name, so changing one of these spellings would
// silently cut off whoever listens with the literal text.
TEST(Q7Notification, NamesOfTheLifeCycle) {
    EXPECT_EQ(Q7NotificationNames::threadFinished(), Q7String(u"Q7ThreadFinishedNotification"));
    EXPECT_EQ(Q7NotificationNames::threadStarted(), Q7String(u"Q7ThreadStartedNotification"));
    EXPECT_EQ(Q7NotificationNames::threadStarting(), Q7String(u"Q7ThreadStartingNotification"));
    EXPECT_EQ(Q7NotificationNames::threadTerminated(), Q7String(u"Q7ThreadTerminatedNotification"));
    EXPECT_EQ(Q7NotificationNames::looperResumed(), Q7String(u"Q7LooperResumedNotification"));
    EXPECT_EQ(Q7NotificationNames::looperSuspended(), Q7String(u"Q7LooperSuspendedNotification"));
    EXPECT_EQ(Q7NotificationNames::looperSuspending(), Q7String(u"Q7LooperSuspendingNotification"));
    EXPECT_EQ(Q7NotificationNames::threadRegistered(), Q7String(u"Q7ThreadRegisteredNotification"));
    EXPECT_EQ(Q7NotificationNames::threadUnregistered(), Q7String(u"Q7ThreadUnregisteredNotification"));
}

TEST(Q7NotificationCenter, WithoutObserversPostingChangesNothing) {
    Q7NotificationCenter center;
    center.postNotification(Q7Notification(Q7String(u"N"), nullptr, nullptr));
    EXPECT_TRUE(center.toString().isEmpty());
}

// Who receives a post of "N" from sender a.
TEST(Q7NotificationCenter, ObserversAreFoundByNameAndSender) {
    // a is the sender of the post and b its object. The case that listens for sender b thus also
    // shows that the object plays no part in matching.
    Named a(u"a"), b(u"b");
    struct Case {
        const char* what;
        const char16_t* name;
        Q7Object* sender;
        bool receives;
    } cases[] = {
        {"any sender", u"N", nullptr, true},
        {"that sender", u"N", &a, true},
        {"another sender", u"N", &b, false},
        {"another name", u"M", nullptr, false},
        {"a name differing in case", u"n", nullptr, false},
        {"a longer name", u"NN", nullptr, false},
    };
    for (const Case& c : cases) {
        // A new centre for each case, so that no registration of an earlier case can receive the
        // post.
        Q7NotificationCenter center;
        NotificationRecorder recorder(center);
        recorder.listen(Q7String(c.name), c.sender);
        center.postNotification(Q7Notification(Q7String(u"N"), &a, &b));
        // The one expected call has to carry the posted name, sender and object unchanged.
        const std::vector<Received> expected =
            c.receives ? std::vector<Received>{{u"N", &a, &b}} : std::vector<Received>{};
        EXPECT_EQ(recorder.received(), expected) << c.what;
    }
}

TEST(Q7NotificationCenter, AnObserverUnderTwoMatchingEntriesIsCalledOnce) {
    Named a(u"a");
    Q7NotificationCenter center;
    NotificationRecorder recorder(center);
    // One registration for any sender and two equal ones for sender a. All of them match the post,
    // yet the observer gets a single call.
    recorder.listen(Q7String(u"N"));
    recorder.listen(Q7String(u"N"), &a);
    recorder.listen(Q7String(u"N"), &a);
    center.postNotification(Q7Notification(Q7String(u"N"), &a, nullptr));
    EXPECT_EQ(recorder.received().size(), 1u);
}

TEST(Q7NotificationCenter, DeliveryIsSynchronousOnThePostingThread) {
    struct Witness : Q7Object {
        // A plain thread id is enough, because the call and the check both run on the posting
        // thread, one after the other.
        void seen(const Q7Notification&) { thread = std::this_thread::get_id(); }
        std::thread::id thread;
    } witness;
    Q7NotificationCenter center;
    center.addObserver(&witness, &Witness::seen, Q7String(u"N"));
    std::thread::id poster;
    // Posting from a thread other than the test's own tells a direct call apart from a delivery
    // that is handed to some fixed thread.
    std::thread([&] {
        poster = std::this_thread::get_id();
        center.postNotification(Q7Notification(Q7String(u"N"), nullptr, nullptr));
        // Called before the post returned.
        EXPECT_EQ(witness.thread, poster);
    }).join();
    center.removeObserver(&witness);
}

TEST(Q7NotificationCenter, TextFormListsEntriesAndObservers) {
    Named sender(u"s");
    Named one(u"one"), two(u"two");
    // Derives from Named so that each observer shows up in the centre's text under its own name.
    struct Sink : Named {
        using Named::Named;
        void seen(const Q7Notification&) {}
    } first(u"first"), second(u"second");
    Q7NotificationCenter center;
    center.addObserver(&first, &Sink::seen, Q7String(u"A"));
    center.addObserver(&second, &Sink::seen, Q7String(u"A"));
    center.addObserver(&first, &Sink::seen, Q7String(u"B"), &sender);
    // An entry is a pair of name and sender: the two observers of "A" share one, in the order they
    // were added, while "B" with a sender has its own.
    EXPECT_EQ(center.toString(), Q7String(u"[\"A\":(null)] = { [first], [second] }, [\"B\":s] = { [first] }"));
    center.removeObserver(&first);
    // One removal takes the observer out of every entry. The entry for "B" has no observer left
    // and disappears as a whole.
    EXPECT_EQ(center.toString(), Q7String(u"[\"A\":(null)] = { [second] }"));
    center.removeObserver(&second);
    EXPECT_TRUE(center.toString().isEmpty());
}

// The exception leaves through postNotification on the poster's own thread. The centre has to undo
// its record of running calls on that way out, or a later removal would wait for a call that has
// already ended.
TEST(Q7NotificationCenter, AnObserversExceptionReachesThePosterAndLeavesTheCentreUsable) {
    struct Thrower : Q7Object {
        void seen(const Q7Notification&) { throw std::runtime_error("observer"); }
    } thrower;
    Q7NotificationCenter center;
    NotificationRecorder later(center);
    // Added before the recorder, so the throwing observer comes first in the entry.
    center.addObserver(&thrower, &Thrower::seen, Q7String(u"N"));
    later.listen(Q7String(u"N"));
    EXPECT_THROW(center.postNotification(Q7Notification(Q7String(u"N"), nullptr, nullptr)), std::runtime_error);
    // Neither observer counts as being called any more: removing them returns.
    center.removeObserver(&thrower);
    later.listen(Q7String(u"M"));
    center.postNotification(Q7Notification(Q7String(u"M"), nullptr, nullptr));
    // The newest notification is looked at, so it does not matter whether the recorder was also
    // reached by the post that failed.
    EXPECT_EQ(later.received().back().name, u"M");
}

TEST(Q7NotificationCenter, RemovingAnObserverWaitsForItsCallUnderWay) {
    struct Slow : Q7Object {
        void seen(const Q7Notification&) {
            // Set before the pause, so the test knows the call is running when it starts the
            // removal.
            entered = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Set as the last step: a removal that returned too early would find this still false.
            finished = true;
        }
        std::atomic<bool> entered{false};
        std::atomic<bool> finished{false};
    } slow;
    Q7NotificationCenter center;
    center.addObserver(&slow, &Slow::seen, Q7String(u"N"));
    std::thread poster([&] { center.postNotification(Q7Notification(Q7String(u"N"), nullptr, nullptr)); });
    // Without this wait the removal could come before the call has begun, and there would be
    // nothing to wait for.
    ASSERT_TRUE(Morv::testing::waitUntil([&] { return slow.entered.load(); }));
    center.removeObserver(&slow);
    EXPECT_TRUE(slow.finished.load());
    poster.join();
    // Gone: a later post does not reach it.
    slow.finished = false;
    center.postNotification(Q7Notification(Q7String(u"N"), nullptr, nullptr));
    EXPECT_FALSE(slow.finished.load());
}

// A callback that removes an observer of the same notification, one already called, one still
// to come, or its own: the removal returns at once, and no call reaches a removed observer
// after its removal. The post runs on a thread of its own, so that a removal that waits for a
// call of its own thread shows as a post that never returns.
TEST(Q7NotificationCenter, ACallbackRemovingAnObserverReturnsAndTheRemovedOneIsNotCalledAgain) {
    struct Counting : Q7Object {
        void seen(const Q7Notification&) {
            // Counted before the removal, so an observer that removes itself still counts its own
            // call.
            ++calls;
            if (removes != nullptr) center->removeObserver(removes);
        }
        Q7NotificationCenter* center = nullptr;
        Q7Object* removes = nullptr;
        std::atomic<int> calls{0};
    };
    struct Case {
        const char* what;
        int remover;  // the index of the observer whose callback removes
        int removed;
        // Expected calls of the three observers after the first post. When the first one removes
        // the third, the third is never reached, which gives 1 1 0; in the other cases the removal
        // comes too late to save a call.
        int callsAfterOnePost[3];
    } cases[] = {
        {"one still to come", 0, 2, {1, 1, 0}},
        {"one already called", 2, 0, {1, 1, 1}},
        {"itself", 1, 1, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Q7NotificationCenter center;
        Counting observers[3];
        // One entry: its observers are called in the order they were added.
        for (Counting& o : observers) {
            o.center = &center;
            center.addObserver(&o, &Counting::seen, Q7String(u"N"));
        }
        observers[c.remover].removes = &observers[c.removed];
        // The future allows a wait with a time limit, which joining a thread does not offer.
        std::packaged_task<void()> post([&] { center.postNotification(Q7Notification(Q7String(u"N"), nullptr, nullptr)); });
        std::future<void> posted = post.get_future();
        std::thread poster(std::move(post));
        if (posted.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            poster.detach();
            FAIL() << "the post never returns";
        }
        poster.join();
        int calls[3];
        for (int i = 0; i < 3; ++i) calls[i] = observers[i].calls.load();
        EXPECT_EQ(std::vector<int>(calls, calls + 3), std::vector<int>(c.callsAfterOnePost, c.callsAfterOnePost + 3));
        // Gone for good: a second post reaches only the others.
        observers[c.remover].removes = nullptr;
        center.postNotification(Q7Notification(Q7String(u"N"), nullptr, nullptr));
        // The removed observer's count stands still, while the check below wants exactly one more
        // call for each of the others.
        EXPECT_EQ(observers[c.removed].calls.load(), calls[c.removed]);
        for (int i = 0; i < 3; ++i) {
            if (i != c.removed) {
                EXPECT_EQ(observers[i].calls.load(), calls[i] + 1) << i;
            }
        }
        // The centre is also asked to remove the observer that has already left, which has to be
        // accepted.
        for (Counting& o : observers) center.removeObserver(&o);
    }
}

// Callbacks on several threads, each removing the observer of the next one round a ring, while
// all of them run: no removal waits for a call that waits for it, so every post returns. The
// circle is broken once: every other removal still returns only after the call it removed.
TEST(Q7NotificationCenter, CallbacksRemovingEachOthersObserversOnSeveralThreadsAllReturn) {
    struct Ringed : Q7Object {
        void seen(const Q7Notification&) {
            // Each callback waits here until all have entered, so every removal is aimed at an
            // observer whose call is certainly running.
            ++*entered;
            while (entered->load() < ringSize) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            center->removeObserver(removes);
            // Read right after the removal: true only if the removal waited for the other call to
            // end. The one that breaks the circle sees false, since its target is itself still
            // waiting.
            removedHadFinished = removes->finished.load();
            // Must stay the last step, because the neighbour takes it as the sign that this call
            // is over.
            finished = true;
        }
        Q7NotificationCenter* center = nullptr;
        Ringed* removes = nullptr;
        std::atomic<int>* entered = nullptr;
        int ringSize = 0;
        std::atomic<bool> finished{false};
        bool removedHadFinished = false;
    };
    for (const int ringSize : {2, 3}) {
        SCOPED_TRACE(ringSize);
        const bool returned = Morv::testing::returnsInAChild([ringSize] {
            Q7NotificationCenter center;
            std::atomic<int> entered{0};
            // Sized once and never grown, because the observers point to one another and the
            // centre holds their addresses.
            std::vector<Ringed> ring(static_cast<size_t>(ringSize));
            for (int i = 0; i < ringSize; ++i) {
                Ringed& r = ring[static_cast<size_t>(i)];
                r.center = &center;
                // The last one points back to the first. With three, 0 removes 1, 1 removes 2 and
                // 2 removes 0.
                r.removes = &ring[static_cast<size_t>((i + 1) % ringSize)];
                r.entered = &entered;
                r.ringSize = ringSize;
                // Each observer has a name of its own, A, B or C, so each post calls just one of
                // them and the calls run on separate threads.
                center.addObserver(&r, &Ringed::seen, Q7String(std::u16string(1, char16_t(u'A' + i))));
            }
            std::vector<std::thread> posters;
            for (int i = 0; i < ringSize; ++i)
                posters.emplace_back([&center, i] {
                    center.postNotification(Q7Notification(Q7String(std::u16string(1, char16_t(u'A' + i))), nullptr, nullptr));
                });
            // All posts have returned after this, so the plain removedHadFinished fields can be
            // read without a race.
            for (std::thread& poster : posters) poster.join();
            int waitedForTheCall = 0;
            for (const Ringed& r : ring) waitedForTheCall += r.removedHadFinished ? 1 : 0;
            // Every observer is gone: a post reaches none of them.
            for (Ringed& r : ring) r.finished = false;
            for (int i = 0; i < ringSize; ++i)
                center.postNotification(Q7Notification(Q7String(std::u16string(1, char16_t(u'A' + i))), nullptr, nullptr));
            bool anyCalled = false;
            for (const Ringed& r : ring) anyCalled |= r.finished.load();
            // With three callbacks, one returns early to break the circle and the other two wait,
            // so the count must be 2. A count of 3 is impossible in a full circle, and a lower one
            // means that a removal gave up without need.
            return waitedForTheCall == ringSize - 1 && !anyCalled;
        });
        EXPECT_TRUE(returned);
    }
}

// Rings of callbacks, each removing or releasing the observer of the next, whose observers
// alternate between two centres: every post returns in time. A removal returns true only
// once the call it removed has ended; the one that breaks the circle returns false, its
// observer still in use; a released observer is deleted only after its last call.
TEST(Q7NotificationCenter, CirclesOfRemovalsAcrossCentresEndAndFreeNoObserverInUse) {
    struct Ringed : Q7Object {
        // Counts deletions in a variable outside the object, the only thing that can still be read
        // once the centre has deleted it.
        ~Ringed() override { ++*deleted; }
        void seen(const Q7Notification&) {
            ++*entered;
            while (entered->load() < ringSize) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (release) {
                // The target's call is still running, so the centre has to put off the deletion
                // until that call ends.
                removesCenter->releaseObserver(removes);
            } else {
                // The result tells the caller whether the observer may be freed: after false its
                // call is still running.
                removed = removesCenter->removeObserver(removes);
                removedHadFinished = removes->finished.load();
            }
            // Still this observer's call: it must not have been freed meanwhile.
            finished = true;
        }
        Q7NotificationCenter* removesCenter = nullptr;
        Ringed* removes = nullptr;
        std::atomic<int>* entered = nullptr;
        std::atomic<int>* deleted = nullptr;
        int ringSize = 0;
        bool release = false;
        std::atomic<bool> finished{false};
        bool removed = false;
        bool removedHadFinished = false;
    };
    for (const int ringSize : {2, 3}) {
        for (const bool release : {false, true}) {
            SCOPED_TRACE(::testing::Message() << ringSize << (release ? " released" : " removed"));
            const bool returned = Morv::testing::returnsInAChild([ringSize, release] {
                // With two centres the circle spans both, so one that looked only at its own calls
                // could not detect it.
                Q7NotificationCenter centers[2];
                std::atomic<int> entered{0};
                std::atomic<int> deleted{0};
                // Plain pointers, because in the release case the centre deletes the observers,
                // and in the other case this function does so at the end.
                std::vector<Ringed*> ring;
                for (int i = 0; i < ringSize; ++i) ring.push_back(new Ringed);
                const auto nameOf = [](int i) { return Q7String(std::u16string(1, char16_t(u'A' + i))); };
                for (int i = 0; i < ringSize; ++i) {
                    Ringed& r = *ring[static_cast<size_t>(i)];
                    const int next = (i + 1) % ringSize;
                    // Observer i is registered with centre i % 2, so the removal has to go to the
                    // centre of the next one. With three observers, 2 and 0 share centre 0 and the
                    // ring mixes both kinds of step.
                    r.removesCenter = &centers[next % 2];
                    r.removes = ring[static_cast<size_t>(next)];
                    r.entered = &entered;
                    r.deleted = &deleted;
                    r.ringSize = ringSize;
                    r.release = release;
                    centers[i % 2].addObserver(&r, &Ringed::seen, nameOf(i));
                }
                std::vector<std::thread> posters;
                for (int i = 0; i < ringSize; ++i)
                    posters.emplace_back([&centers, &nameOf, i] {
                        centers[i % 2].postNotification(Q7Notification(nameOf(i), nullptr, nullptr));
                    });
                for (std::thread& poster : posters) poster.join();
                // The released observers no longer exist here, so nothing below may touch them.
                // What counts is that each was deleted exactly once.
                if (release) return deleted.load() == ringSize;
                int refused = 0;
                bool waitedWhereRemoved = true;
                for (const Ringed* r : ring) {
                    refused += r->removed ? 0 : 1;
                    if (r->removed) waitedWhereRemoved &= r->removedHadFinished;
                }
                for (int i = 0; i < ringSize; ++i) centers[i % 2].postNotification(Q7Notification(nameOf(i), nullptr, nullptr));
                // Every call adds to entered, so any call after the first round would raise it
                // above ringSize. This covers the refused removal as well: it returned false, but
                // its observer gets no further posts.
                const bool anyCalledAgain = entered.load() != ringSize;
                // removeObserver does not delete. This is allowed only now that every post has
                // returned, including the one whose removal was refused.
                for (Ringed* r : ring) delete r;
                // Exactly one removal may be refused: none would mean a circle that cannot end,
                // and more than one a refusal where waiting was possible.
                return refused == 1 && waitedWhereRemoved && !anyCalledAgain && deleted.load() == ringSize;
            });
            EXPECT_TRUE(returned);
        }
    }
}

// A callback that waits for another thread (joins it, stops the log whose writer it is) while
// that thread removes the callback's observer: the removal, which would wait for the waiting
// callback, returns false, whichever wait began first, and both return.
TEST(Q7NotificationCenter, ARemovalThatAJoinOrALogsStopWaitsForEnds) {
    struct Removal {
        Q7NotificationCenter* center = nullptr;
        Q7Object* observer = nullptr;
        std::atomic<bool> begun{false};
        // Starts as true, so a removal that never runs fails the test instead of passing as
        // refused.
        std::atomic<bool> removed{true};
        void remove() {
            // Set just before the removal, so that the other side can tell that it is about to
            // start.
            begun = true;
            removed = center->removeObserver(observer);
        }
    };
    struct RemovingThread : Q7Thread {
        RemovingThread() : Q7Thread(Q7String(u"Removing")) {}
        void main() override { removal.remove(); }
        Removal removal;
    };
    // Uses a request to run the removal from inside the log, on the thread that stop() waits for.
    struct RemovingLog : FileLog {
        bool performRequest(const Q7Invocation&, Q7MemoryStream&) override {
            removal.remove();
            return true;
        }
        Removal removal;
    };
    struct Waiting : Q7Object {
        // Forwards to a function set by each case, so one observer class serves both the join and
        // the log.
        void seen(const Q7Notification&) { wait(); }
        std::function<void()> wait;
    };
    for (const bool byLog : {false, true}) {
        SCOPED_TRACE(byLog ? "a log's stop" : "a join");
        EXPECT_TRUE(Morv::testing::returnsInAChild([byLog] {
            Q7NotificationCenter center;
            Waiting waiting;
            bool removed = true;
            if (byLog) {
                waiting.wait = [&] {
                    RemovingLog log;
                    log.removal.center = &center;
                    log.removal.observer = &waiting;
                    log.start(Q7String(u"C:\\"), Q7String(u"removing"), 1);
                    log.dispatchRequest(1, Q7Invocation(u"log", u"remove"), nullptr);
                    // The log is woken again and again until its request has begun, so here the
                    // removal starts before stop() does.
                    Morv::testing::waitUntil([&] {
                        log.wakeUp();
                        return log.removal.begun.load();
                    });
                    // Waits for the writer, which is inside a removal that would wait for this
                    // very callback. Only the refusal of the removal lets both go on.
                    log.stop();
                    // Copied out while the log still exists; it ends together with this callback.
                    removed = log.removal.removed;
                };
            } else {
                waiting.wait = [&] {
                    RemovingThread thread;
                    thread.removal.center = &center;
                    thread.removal.observer = &waiting;
                    thread.run(false);
                    // Nothing orders this join against the start of the removal, so either wait
                    // may come first, and both orders have to end.
                    thread.join();
                    removed = thread.removal.removed;
                };
            }
            center.addObserver(&waiting, &Waiting::seen, Q7String(u"Wait"));
            std::thread poster([&] { center.postNotification(Q7Notification(Q7String(u"Wait"), nullptr, nullptr)); });
            poster.join();
            // True only if the removal ran and was refused.
            return !removed;
        }));
    }
}

// A released observer is deleted at once when no call to it is under way, or at the end of
// its own call when it releases itself.
TEST(Q7NotificationCenter, AReleasedObserverIsDeletedWhenItsLastCallEnds) {
    struct Counted : Q7Object {
        // Keeps a reference to the counter, which has to outlive the observer; the test declares
        // it before the centre for that reason.
        explicit Counted(std::atomic<int>& deleted) : deleted(deleted) {}
        ~Counted() override { ++deleted; }
        void seen(const Q7Notification&) {
            // Releasing itself inside its own call may not wait for that call, nor delete the
            // object while the lines below still use it.
            center->releaseObserver(this);
            // Its own call goes on after the release.
            deletedWhileCalled = deleted.load();
        }
        std::atomic<int>& deleted;
        Q7NotificationCenter* center = nullptr;
        int deletedWhileCalled = -1;
    };
    std::atomic<int> deleted{0};
    Q7NotificationCenter center;
    Counted* idle = new Counted(deleted);
    center.addObserver(idle, &Counted::seen, Q7String(u"Idle"));
    // No call is running, so the observer is already deleted when this returns.
    center.releaseObserver(idle);
    EXPECT_EQ(deleted.load(), 1);
    Counted* self = new Counted(deleted);
    self->center = &center;
    center.addObserver(self, &Counted::seen, Q7String(u"Self"));
    center.postNotification(Q7Notification(Q7String(u"Self"), nullptr, nullptr));
    // The call has ended with the post, so the second observer is gone by now as well.
    EXPECT_EQ(deleted.load(), 2);
    // Posts once more under the same name: the released observer must be neither called nor
    // deleted a second time.
    center.postNotification(Q7Notification(Q7String(u"Self"), nullptr, nullptr));
    EXPECT_EQ(deleted.load(), 2);
}

TEST(Q7ThreadManager, TextFormAndRegistration) {
    Q7ThreadManager manager(Q7String(u"M"));
    EXPECT_EQ(manager.toString(), Q7String(u"\"M\"={  }"));
    // Creating a thread with a manager does not put it on the manager's list. That takes
    // registerThread(), as the text forms below show.
    Idle a(Q7String(u"A"), &manager), b(Q7String(u"B"), &manager);
    EXPECT_EQ(a.manager(), &manager);

    // Listens for the manager as sender only, so posts about threads of other managers are not
    // recorded.
    NotificationRecorder recorder;
    recorder.listen(Q7NotificationNames::threadRegistered(), &manager);
    recorder.listen(Q7NotificationNames::threadUnregistered(), &manager);
    manager.registerThread(&a);
    manager.registerThread(&b);
    EXPECT_EQ(manager.toString(), Q7String(u"\"M\"={ [\"A\"(0)], [\"B\"(0)] }"));

    // Every occurrence leaves.
    manager.registerThread(&a);
    manager.unregisterThread(&a);
    EXPECT_EQ(manager.toString(), Q7String(u"\"M\"={ [\"B\"(0)] }"));
    manager.unregisterThread(&b);
    EXPECT_EQ(manager.toString(), Q7String(u"\"M\"={  }"));

    const std::u16string reg = Q7NotificationNames::threadRegistered().str();
    const std::u16string unreg = Q7NotificationNames::threadUnregistered().str();
    // Registering posts each time, even for a thread already listed, but removing A's two entries
    // posts once. That makes three registrations and two removals.
    EXPECT_EQ(recorder.received(), (std::vector<Received>{{reg, &manager, &a},
                                                          {reg, &manager, &b},
                                                          {reg, &manager, &a},
                                                          {unreg, &manager, &a},
                                                          {unreg, &manager, &b}}));
}

TEST(Q7ThreadManager, ThreadsWithoutAManagerJoinTheDefaultOne) {
    Idle thread(Q7String(u"T"));
    EXPECT_EQ(thread.manager(), Q7ThreadManager::defaultManager());
    EXPECT_EQ(Q7ThreadManager::defaultManager()->name(), Q7String(u"DefaultManager"));
}

// The manager's notifications reach observers that use the manager: one asking for its text
// sees the thread that registered or left.
TEST(Q7ThreadManager, ObserversOfRegistrationMayAskTheManager) {
    // A manager that posted while holding the lock of its list would block as soon as an observer
    // asked for its text, so the case runs where such a block shows as false.
    const bool returned = Morv::testing::returnsInAChild([] {
        Q7ThreadManager manager(Q7String(u"M"));
        Idle a(Q7String(u"A"), &manager);
        struct Asking : Q7Object {
            void seen(const Q7Notification& notification) {
                // The cast holds because both registrations below name this manager as the sender,
                // so no other kind of sender gets here.
                texts.push_back(static_cast<Q7ThreadManager*>(notification.sender())->toString());
            }
            std::vector<Q7String> texts;
        } asking;
        Q7NotificationCenter& center = Q7NotificationCenter::defaultCenter();
        center.addObserver(&asking, &Asking::seen, Q7NotificationNames::threadRegistered(), &manager);
        center.addObserver(&asking, &Asking::seen, Q7NotificationNames::threadUnregistered(), &manager);
        manager.registerThread(&a);
        manager.unregisterThread(&a);
        // The default centre outlasts this block while the observer does not, so it has to be
        // taken out before it ends.
        center.removeObserver(&asking);
        // The first text already lists A and the second no longer does, so each post comes after
        // the change of the list.
        return asking.texts == std::vector<Q7String>{Q7String(u"\"M\"={ [\"A\"(0)] }"), Q7String(u"\"M\"={  }")};
    });
    EXPECT_TRUE(returned);
}
