// Forking a test process safely.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace wsi::testkit {

// fork() once this process runs on one thread of its own (under ThreadSanitizer the sanitizer's
// background thread, which stays to the end, is not counted). A thread whose owner has let go
// of it may still be leaving the process, and a child forked while such a thread holds the
// memory allocator's lock waits for that lock for ever. Waits up to a minute; -1 with errno
// EBUSY when another thread is still there then.
pid_t forkAlone();

// Another process of the machine, forked from this one (forkAlone), running elevated or not,
// that talks with the test a line at a time. It runs the work and ends; the test's side tells
// it to end by closing its pipe, and waits for it.
class ForkedProgram {
public:
    ForkedProgram(bool elevated, const std::function<void(ForkedProgram&)>& work);
    ~ForkedProgram();
    ForkedProgram(const ForkedProgram&) = delete;
    ForkedProgram& operator=(const ForkedProgram&) = delete;
    bool started() const { return pid_ > 0; }
    // A line to the other side.
    void send(const std::string& line);
    // The other side's next line; empty once it has ended.
    std::string receive();

private:
    int toChild_[2] = {-1, -1};
    int fromChild_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool child_ = false;
};

}  // namespace wsi::testkit
