#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Q7Foundation/FileLog.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Notification.h"
#include "Q7Foundation/Q7Thread.h"
#include "Q7Foundation/Q7Singleton.h"
#include "Q7ThreadTestSupport.h"

using namespace Morv;

namespace {

std::atomic<int> creations{0};
std::atomic<bool> go{false};

struct Catalogue {
    Catalogue() {
        ++creations;
        // Long enough that the other threads arrive while the first one creates.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int value = 42;
};

// A new object on every call: only the singleton's own lock keeps it to one.
Catalogue& createCatalogue() {
    return *new Catalogue;
}

// constinit: the holder must be ready before any dynamic initialisation runs.
constinit Q7LazySingleton<Catalogue> catalogueSingleton(&createCatalogue);

Catalogue& catalogueAtThisPlace() {
    static Q7SingletonCache<Catalogue> cache;
    return cache(catalogueSingleton);
}

class Application : public Singleton<Application> {};

// A creator whose first call fails, as a constructor that runs out of a resource would.
std::atomic<int> flakyAttempts{0};

struct Flaky {
    Flaky() {
        if (flakyAttempts++ == 0) throw std::runtime_error("first attempt");
    }
    int value = 7;
};

Flaky& createFlaky() {
    static Flaky flaky;
    return flaky;
}

constinit Q7LazySingleton<Flaky> flakySingleton(&createFlaky);

// A creator that asks for the singleton it is creating; it lets the error out, or handles it.
struct SelfAsking {
    int value = 0;
};
bool creatorHandlesTheError = false;
SelfAsking& createSelfAsking();
constinit Q7LazySingleton<SelfAsking> selfAskingSingleton(&createSelfAsking);

SelfAsking& createSelfAsking() {
    static SelfAsking object = [] {
        SelfAsking made;
        try {
            made.value = selfAskingSingleton.get()->value + 1;
        } catch (const Q7Exception&) {
            if (!creatorHandlesTheError) throw;
            made.value = -1;
        }
        return made;
    }();
    return object;
}

// Two singletons whose creators ask for each other; each creator first waits until both
// creations have begun, so that two threads creating them at once each hold one lock.
struct Crossed {
    int value = 0;
};
std::atomic<int> crossedCreationsBegun{0};
Crossed& createFirstCrossed();
Crossed& createSecondCrossed();
constinit Q7LazySingleton<Crossed> firstCrossedSingleton(&createFirstCrossed);
constinit Q7LazySingleton<Crossed> secondCrossedSingleton(&createSecondCrossed);

Crossed& createCrossed(Q7LazySingleton<Crossed>& other) {
    ++crossedCreationsBegun;
    while (crossedCreationsBegun.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return *new Crossed{other.get()->value + 1};
}

Crossed& createFirstCrossed() {
    return createCrossed(secondCrossedSingleton);
}

Crossed& createSecondCrossed() {
    return createCrossed(firstCrossedSingleton);
}

}  // namespace

TEST(Q7LazySingleton, ThreadsArrivingTogetherShareOneObjectCreatedOnce) {
    std::vector<std::thread> threads;
    std::vector<Catalogue*> seen(8, nullptr);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            while (!go.load()) std::this_thread::yield();
            seen[i] = i % 2 ? catalogueSingleton.get() : &catalogueAtThisPlace();
        });
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(creations.load(), 1);
    for (Catalogue* c : seen) EXPECT_EQ(c, seen[0]);
    EXPECT_EQ(catalogueAtThisPlace().value, 42);
}

// A creator that throws leaves the lock free: the exception reaches the caller, and a later
// call on another thread creates the object.
TEST(Q7LazySingleton, AFailedCreationLeavesTheLockFreeAndALaterCallCreates) {
    EXPECT_THROW(flakySingleton.get(), std::runtime_error);
    std::packaged_task<Flaky*()> second([] { return flakySingleton.get(); });
    std::future<Flaky*> created = second.get_future();
    std::thread other(std::move(second));
    // Only a lock left held makes the call hang.
    const bool returned = created.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!returned) {
        other.detach();
        FAIL() << "the second call waits for a lock nobody holds";
    }
    other.join();
    Flaky* object = created.get();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value, 7);
    EXPECT_EQ(flakyAttempts.load(), 2);
    EXPECT_EQ(flakySingleton.get(), object);
}

// A creator asking for its own singleton is told so by an exception instead of waiting for
// itself; the failed creation leaves nothing behind, and a creator that handles it succeeds.
TEST(Q7LazySingleton, ACreatorAskingForItsOwnSingletonIsAnErrorNotAHang) {
    EXPECT_TRUE(Morv::testing::returnsInAChild([] {
        bool told = false;
        try {
            selfAskingSingleton.get();
        } catch (const Q7Exception& e) {
            told = e.where() == Q7String(u"Q7LazySingleton::get");
        }
        creatorHandlesTheError = true;
        SelfAsking* made = selfAskingSingleton.get();
        return told && made->value == -1 && selfAskingSingleton.get() == made;
    }));
}

// Creators asking for each other's singletons on two threads at once would each wait for the
// other's lock: the wait that would close the circle is an error instead, as the same creations
// on one thread are, and both threads return.
TEST(Q7LazySingleton, CreatorsAskingForEachOthersSingletonsOnTwoThreadsAreAnErrorNotAHang) {
    EXPECT_TRUE(Morv::testing::returnsInAChild([] {
        std::atomic<int> told{0};
        const auto create = [&told](Q7LazySingleton<Crossed>& singleton) {
            try {
                singleton.get();
            } catch (const Q7Exception& e) {
                if (e.where() == Q7String(u"Q7LazySingleton::get")) ++told;
            }
        };
        std::thread first(create, std::ref(firstCrossedSingleton));
        std::thread second(create, std::ref(secondCrossedSingleton));
        first.join();
        second.join();
        return told.load() == 2;
    }));
}

namespace {

// Singletons whose creators wait for another thread, each in its own way; that thread asks for
// the singleton being created.
struct Waited {
    int value = 0;
};
std::function<void()> creatorWaits[3];
template <int N>
Waited& createWaited() {
    creatorWaits[N]();
    return *new Waited;
}
constinit Q7LazySingleton<Waited> waitedSingletons[3] = {Q7LazySingleton<Waited>(&createWaited<0>),
                                                         Q7LazySingleton<Waited>(&createWaited<1>),
                                                         Q7LazySingleton<Waited>(&createWaited<2>)};

// Asks for the singleton, telling when it begins to and whether it was refused.
struct Asker {
    Q7LazySingleton<Waited>* singleton = nullptr;
    std::atomic<bool> asking{false};
    std::atomic<bool> refused{false};
    void ask() {
        asking = true;
        try {
            singleton->get();
        } catch (const Q7Exception& e) {
            refused = e.where() == Q7String(u"Q7LazySingleton::get");
        }
    }
};

}  // namespace

// A creator that waits for a thread (joins it, stops a log whose writer it is, removes an
// observer whose call runs there) while that thread asks for the singleton being created:
// the thread's call is an error, and both return.
TEST(Q7LazySingleton, AThreadTheCreatorWaitsForAskingForTheSingletonIsAnErrorNotAHang) {
    struct AskingThread : Q7Thread {
        AskingThread() : Q7Thread(Q7String(u"Asking")) {}
        void main() override { asker.ask(); }
        Asker asker;
    };
    struct AskingLog : FileLog {
        bool performRequest(const Q7Invocation&, Q7MemoryStream&) override {
            asker.ask();
            return true;
        }
        Asker asker;
    };
    struct AskingObserver : Q7Object {
        void seen(const Q7Notification&) { asker.ask(); }
        Asker asker;
    };
    const char* ways[] = {"a join", "a log's stop", "an observer's removal"};
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(ways[way]);
        EXPECT_TRUE(Morv::testing::returnsInAChild([way] {
            Q7LazySingleton<Waited>& singleton = waitedSingletons[way];
            // Read inside the creation, while the asker still exists.
            bool refused = false;
            if (way == 0) {
                creatorWaits[0] = [&] {
                    AskingThread thread;
                    thread.asker.singleton = &singleton;
                    thread.run(false);
                    thread.join();
                    refused = thread.asker.refused;
                };
            } else if (way == 1) {
                creatorWaits[1] = [&] {
                    AskingLog log;
                    log.asker.singleton = &singleton;
                    log.start(Q7String(u"C:\\"), Q7String(u"asking"), 1);
                    log.dispatchRequest(1, Q7Invocation(u"log", u"ask"), nullptr);
                    Morv::testing::waitUntil([&] {
                        log.wakeUp();
                        return log.asker.asking.load();
                    });
                    log.stop();
                    refused = log.asker.refused;
                };
            } else {
                creatorWaits[2] = [&] {
                    Q7NotificationCenter center;
                    AskingObserver observer;
                    observer.asker.singleton = &singleton;
                    center.addObserver(&observer, &AskingObserver::seen, Q7String(u"Ask"));
                    std::thread poster(
                        [&] { center.postNotification(Q7Notification(Q7String(u"Ask"), nullptr, nullptr)); });
                    Morv::testing::waitUntil([&] { return observer.asker.asking.load(); });
                    refused = center.removeObserver(&observer) && observer.asker.refused;
                    poster.join();
                };
            }
            return singleton.get() != nullptr && refused;
        }));
    }
}

// The UTF-8 locale of the persistent forms is reached through a holder of the same kind.
TEST(Q7LazySingleton, TheUtf8LocaleIsOneObject) {
    const std::locale* first = &*utf8Locale;
    EXPECT_EQ(utf8Locale.get(), first);
    EXPECT_EQ(Q7String("\xC3\xA9", *utf8Locale).str(), u"\u00E9");
}

TEST(Q7RegisteredSingleton, PointerFollowsTheObjectsLife) {
    EXPECT_EQ(Application::instance(), nullptr);
    {
        Application app;
        EXPECT_EQ(Application::instance(), &app);
    }
    EXPECT_EQ(Application::instance(), nullptr);
}

TEST(Q7ConstString, ToStringIsAnIndependentCopy) {
    static constexpr char16_t client[] = u"Client";
    const Q7ConstString record(client);
    Q7String copy = record.toString();
    EXPECT_EQ(copy.str(), u"Client");
    copy.append(u"X");
    EXPECT_EQ(record.toString().str(), u"Client");
    EXPECT_EQ(record.length(), 6u);
    EXPECT_EQ(pathSeparator().str(), u"\\");
    EXPECT_TRUE(emptyString().isEmpty());
}
