#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Q7Foundation/Q7Singleton.h"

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
