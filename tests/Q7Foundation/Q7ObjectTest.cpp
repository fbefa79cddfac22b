#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Invocation.h"
#include "Q7Foundation/Q7Object.h"
#include "Q7Foundation/Q7Stream.h"
#include "DumpFiles.h"

using namespace Morv;

namespace {

class Plain : public Q7Object {};

class Worker : public Q7Object {
public:
    void fine() { ran = true; }
    void throwRange() { throw Q7RangeException(u"Worker::step()", {0, 1, 2}); }
    void throwInt() { throw 42; }
    void throwStd() { throw std::runtime_error("boom"); }
    bool ran = false;
};

// Records which handler saw the exception instead of ending the process.
class Recorder : public Worker {
public:
    void handleException(const Q7Exception& e) override { seen = "q7:" + e.where().toStdString(); }
    void handleObjectException(const Q7Object&) override { seen = "object"; }
    void handleStdException(const std::exception& e) override { seen = std::string("std:") + e.what(); }
    void handleUnknownException() override { seen = "unknown"; }
    void throwObject() { throw Q7String(u"thrown"); }
    std::string seen;
};

class Failing : public Q7Object {
public:
    explicit Failing(int mode) : mode(mode) {}
    bool performRequest(const Q7Invocation&, Q7MemoryStream&) override {
        if (mode == 0) return false;
        throw Q7Exception(u"Failing::performRequest()", 3);
    }
    int mode;
};

struct Report {
    std::u16string name;
    int32_t id;
    int32_t state;
    uint32_t position;
};

class Listener : public Q7RequestListener {
public:
    void requestStateChanged(const Q7String& name, int32_t id, int32_t state, Q7MemoryStream& reply) override {
        reports.push_back({name.str(), id, state, reply.position()});
        if (state == FailedWithException) {
            Q7Exception e;
            e.read(reply);
            replied = e;
        }
    }
    std::vector<Report> reports;
    Q7Exception replied;
};

}  // namespace

TEST(Q7Object, RootDefaults) {
    Plain p;
    EXPECT_EQ(p.clone(), nullptr);
    EXPECT_EQ(p.hash(), 0u);
    EXPECT_TRUE(p.toString().isEmpty());
    EXPECT_EQ(dynamicClassName(Q7String()).str(), u"class Morv::Q7String");
}

TEST(Q7Object, InvokeSafelyReturnsTrueWhenTheCallReturns) {
    Worker w;
    EXPECT_TRUE(w.invokeSafely(&Worker::fine));
    EXPECT_TRUE(w.ran);
}

TEST(Q7Object, InvokeSafelyRoutesEachKindToItsHandler) {
    struct Cleanup {
        ~Cleanup() { testing_dumps::removeDumpFiles("Recorder"); }
    } cleanup;
    struct Case {
        void (Recorder::*method)();
        std::string seen;
    } cases[] = {
        {&Recorder::throwRange, "q7:Worker::step()"},
        {&Recorder::throwObject, "object"},
        {&Recorder::throwStd, "std:boom"},
        {&Recorder::throwInt, "unknown"},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_FALSE(r.invokeSafely(c.method));
        EXPECT_EQ(r.seen, c.seen);
    }
}

TEST(Q7ObjectDeathTest, AnEscapedExceptionEndsTheProcess) {
    Worker w;
    EXPECT_DEATH(w.invokeSafely(&Worker::throwRange), "");
    EXPECT_DEATH(w.invokeSafely(&Worker::throwInt), "");
}

// Without a listener the request still runs, and a failure stays inside the dispatch.
TEST(Q7Object, DispatchWithoutListenerRunsTheRootRequest) {
    class Counting : public Q7Object {
    public:
        bool performRequest(const Q7Invocation& request, Q7MemoryStream&) override {
            names.push_back(request.objectName().str());
            return true;
        }
        std::vector<std::u16string> names;
    } counting;
    counting.dispatchRequest(1, Q7Invocation(u"Camera", u"setZoom"), nullptr);
    EXPECT_EQ(counting.names, std::vector<std::u16string>{u"Camera"});
    EXPECT_NO_THROW(Failing(1).dispatchRequest(2, Q7Invocation(u"Cam", u"x"), nullptr));
}

TEST(Q7Object, RunRequestReportsStartedThenResult) {
    Listener ok, failed;
    Q7MemoryStream reply;
    Plain().runRequest(7, Q7Invocation(u"Camera", u"setZoom"), reply, &ok);
    ASSERT_EQ(ok.reports.size(), 2u);
    EXPECT_EQ(ok.reports[0].state, 1);
    EXPECT_EQ(ok.reports[1].state, 2);
    EXPECT_EQ(ok.reports[1].name, u"Camera");
    EXPECT_EQ(ok.reports[1].id, 7);

    Failing(0).dispatchRequest(8, Q7Invocation(u"Cam", u"x"), &failed);
    ASSERT_EQ(failed.reports.size(), 2u);
    EXPECT_EQ(failed.reports[1].state, 4);
}

TEST(Q7Object, RunRequestTurnsAQ7ExceptionIntoReplyData) {
    Listener listener;
    Q7MemoryStream reply;
    Failing(1).runRequest(9, Q7Invocation(u"Cam", u"x"), reply, &listener);
    ASSERT_EQ(listener.reports.size(), 2u);
    EXPECT_EQ(listener.reports[0].state, 1);
    EXPECT_EQ(listener.reports[1].state, 5);
    EXPECT_EQ(listener.reports[1].position, 0u);
    EXPECT_EQ(listener.replied.where().str(), u"Failing::performRequest()");
    EXPECT_EQ(listener.replied.code(), 3);
    EXPECT_EQ(reply.capacity(), 32u);
    // The reply is the exception's stream form: where-text as u16 count and UTF-8, then the code.
    const std::string expected = std::string("\x19\x00", 2) + "Failing::performRequest()" + std::string("\x03\0\0\0", 4);
    ASSERT_EQ(reply.size(), expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data()), reply.size()), expected);
}

TEST(Q7Object, WideStreamInsertionHonoursWidth) {
    std::wostringstream out;
    out.width(6);
    out.fill(L'.');
    out << Q7String(u"ab");
    EXPECT_EQ(out.str(), L"....ab");
}
