// Helpers of the thread, looper and log tests: waiting for a condition that other threads
// bring about, and an observer that records the notifications it receives.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Q7Foundation/Q7Notification.h"
#include "wsi/testkit_fork.h"

namespace Morv::testing {

// Polls until the predicate holds; false only when it still does not after half a minute,
// which no correct run comes near.
inline bool waitUntil(const std::function<bool()>& predicate) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs the body in a forked child that an alarm ends after a minute: a body that hangs fails
// the test instead of stalling the run. True when the body returned true by itself.
inline bool returnsInAChild(const std::function<bool()>& body) {
    const pid_t child = wsi::testkit::forkAlone();
    if (child < 0) return false;
    if (child == 0) {
        alarm(60);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Received {
    std::u16string name;
    Q7Object* sender;
    Q7Object* object;
    bool operator==(const Received&) const = default;
};

// Records what it receives, from any thread, and leaves the default centre when destroyed.
class NotificationRecorder : public Q7Object {
public:
    explicit NotificationRecorder(Q7NotificationCenter& center = Q7NotificationCenter::defaultCenter())
        : m_center(center) {}
    ~NotificationRecorder() override { m_center.removeObserver(this); }

    void listen(const Q7String& name, Q7Object* sender = nullptr) {
        m_center.addObserver(this, &NotificationRecorder::record, name, sender);
    }
    // Every life-cycle name of threads and loopers.
    void listenToLifeCycles() {
        for (const Q7String* name :
             {&Q7NotificationNames::threadStarting(), &Q7NotificationNames::threadRegistered(),
              &Q7NotificationNames::threadStarted(), &Q7NotificationNames::threadFinished(),
              &Q7NotificationNames::threadUnregistered(), &Q7NotificationNames::threadTerminated(),
              &Q7NotificationNames::looperSuspended(), &Q7NotificationNames::looperResumed()})
            listen(*name);
    }

    void record(const Q7Notification& notification) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_received.push_back({notification.name().str(), notification.sender(), notification.object()});
    }

    std::vector<Received> received() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_received;
    }
    // The names of the notifications sent by the subject or about it, in order.
    std::vector<std::u16string> namesAbout(const Q7Object* subject) const {
        std::vector<std::u16string> names;
        for (const Received& r : received())
            if (r.sender == subject || r.object == subject) names.push_back(r.name);
        return names;
    }

private:
    Q7NotificationCenter& m_center;
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
};

}  // namespace Morv::testing
