/*
 * Tests how a Q7Object runs work that may fail: member calls through invokeSafely, and requests
 * through runRequest and dispatchRequest. Worker supplies methods that throw different kinds of
 * value, and Recorder replaces the handlers so that the route taken shows up as a string. Failing
 * makes a request return false or throw, while Listener stores the state changes and decodes the
 * reply when the failure was an exception. The request tests compare those reports with the
 * expected order: state 1 first, then 2 for success, 4 for a false return or 5 for an exception.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Invocation.h"
#include "Q7Foundation/Q7Looper.h"
#include "Q7Foundation/Q7Object.h"
#include "Q7Foundation/Q7Stream.h"
#include "DumpFiles.h"
#include "Q7ThreadTestSupport.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

class Plain : public Q7Object {};

class Worker : public Q7Object {
public:
    void fine() { ran = true; }
    // Throws a type derived from Q7Exception, so the "q7:" case also shows that a subclass reaches
    // the Q7Exception handler.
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

// Mode 0 fails by returning false; any other mode throws with code 3 and the given text, which
// lets a test choose the text's length.
class Failing : public Q7Object {
public:
    explicit Failing(int mode, const Q7String& where = Q7String(u"Failing::performRequest()"))
        : mode(mode), where(where) {}
    bool performRequest(const Q7Invocation&, Q7MemoryStream&) override {
        if (mode == 0) return false;
        throw Q7Exception(where, 3);
    }
    int mode;
    Q7String where;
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
        // The position is stored before e.read() below moves it, so a report shows where the
        // stream stood when the listener was called.
        reports.push_back({name.str(), id, state, reply.position()});
        if (state == FailedWithException) {
            Q7Exception e;
            e.read(reply);
            replied = e;
            repliedBytes = reply.size();
        }
        // Stored last: a thread that polls this atomic and sees 5 knows the report and the decoded
        // exception are already complete.
        lastState = state;
    }
    std::vector<Report> reports;
    Q7Exception replied;
    uint32_t repliedBytes = 0;
    std::atomic<int32_t> lastState{0};
};

// Texts around the stream form's limit of 65,535 UTF-8 bytes: one-byte, three-byte and
// surrogate-pair characters (each half three bytes).
std::u16string repeated(std::u16string_view unit, size_t times) {
    // The count is of units, not of UTF-16 code units: 12,000 times U+1F600 gives 24,000 code
    // units, or 72,000 bytes at three per half.
    std::u16string text;
    for (size_t i = 0; i < times; ++i) text += unit;
    return text;
}

// Three UTF-16 units but five bytes in UTF-8 (1 + 3 + 1), which leaves at most 65,530 bytes for
// the text in front of it.
const std::u16string cutMark = u"[\u2026]";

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
        // Done in a destructor so the dump files are removed however the test body is left.
        ~Cleanup() { testing_dumps::removeDumpFiles("Recorder"); }
    } cleanup;
    struct Case {
        // The methods inherited from Worker convert implicitly to this Recorder pointer type, so
        // one table holds both classes' methods.
        void (Recorder::*method)();
        std::string seen;
    } cases[] = {
        {&Recorder::throwRange, "q7:Worker::step()"},
        {&Recorder::throwObject, "object"},
        {&Recorder::throwStd, "std:boom"},
        {&Recorder::throwInt, "unknown"},
    };
    for (const Case& c : cases) {
        // A new object per case, so a handler that was not called leaves an empty string and not
        // the previous case's result.
        Recorder r;
        EXPECT_FALSE(r.invokeSafely(c.method));
        EXPECT_EQ(r.seen, c.seen);
    }
}

TEST(Q7ObjectDeathTest, AnEscapedExceptionEndsTheProcess) {
    Worker w;
    // The empty pattern matches any error output, so only the death itself is checked. Worker
    // keeps the inherited handlers, unlike Recorder.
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
    // Checked straight after the call without waiting: for an object that is not a looper, the
    // request must have run by the time dispatchRequest returns.
    EXPECT_EQ(counting.names, std::vector<std::u16string>{u"Camera"});
    EXPECT_NO_THROW(Failing(1).dispatchRequest(2, Q7Invocation(u"Cam", u"x"), nullptr));
}

TEST(Q7Object, RunRequestReportsStartedThenResult) {
    Listener ok, failed;
    Q7MemoryStream reply;
    Plain().runRequest(7, Q7Invocation(u"Camera", u"setZoom"), reply, &ok);
    // ASSERT stops the test here if a report is missing; the indexing below would otherwise read
    // past the end of the vector.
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
    // The reply must be at its start when the listener is called, because Listener reads the
    // exception from the current position.
    EXPECT_EQ(listener.reports[1].position, 0u);
    EXPECT_EQ(listener.replied.where().str(), u"Failing::performRequest()");
    EXPECT_EQ(listener.replied.code(), 3);
    EXPECT_EQ(reply.capacity(), 32u);
    // The reply is the exception's stream form: where-text as u16 count and UTF-8, then the code.
    const std::string expected = std::string("\x19\x00", 2) + "Failing::performRequest()" + std::string("\x03\0\0\0", 4);
    // The pieces with zero bytes are built with explicit lengths, as a plain literal would end at
    // the first zero. 0x19 is the 25 bytes of the text, so the whole is 2 + 25 + 4 = 31 bytes.
    ASSERT_EQ(reply.size(), expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data()), reply.size()), expected);
}

// A failure whose text the stream form cannot hold still gets its failure reply: the text
// arrives cut where a character starts (never between the halves of a pair), with a mark.
TEST(Q7Object, RunRequestReportsAFailureWhoseTextIsTooLongForTheStreamForm) {
    struct Case {
        const char* name;
        std::u16string text;
        bool cut;
    } cases[] = {
        {"65,535 one-byte characters", repeated(u"a", 65535), false},
        {"65,536 one-byte characters", repeated(u"a", 65536), true},
        {"three-byte characters", repeated(u"\u20AC", 30000), true},
        {"surrogate pairs after one byte", u"a" + repeated(u"\U0001F600", 12000), true},
        {"surrogate pairs after two bytes", u"ab" + repeated(u"\U0001F600", 12000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener listener;
        Q7MemoryStream reply;
        ASSERT_NO_THROW(Failing(1, Q7String(c.text)).runRequest(9, Q7Invocation(u"Cam", u"x"), reply, &listener));
        ASSERT_EQ(listener.reports.size(), 2u);
        EXPECT_EQ(listener.reports[1].state, 5);
        EXPECT_EQ(listener.replied.code(), 3);
        const std::u16string& replied = listener.replied.where().str();
        // The largest possible form: the u16 count, a full text of 65,535 bytes and the four-byte
        // code.
        EXPECT_LE(listener.repliedBytes, 2u + 65535u + 4u);
        if (!c.cut) {
            EXPECT_EQ(replied, c.text);
            continue;
        }
        // Makes sure some text is left besides the mark, which the substr calls and kept.back()
        // below depend on.
        ASSERT_GT(replied.size(), cutMark.size());
        EXPECT_EQ(replied.substr(replied.size() - cutMark.size()), cutMark);
        const std::u16string kept = replied.substr(0, replied.size() - cutMark.size());
        // What precedes the mark must be an unchanged prefix of the original. For the three-byte
        // case, 65,530 / 3 allows at most 21,843 characters, or 65,529 bytes.
        EXPECT_EQ(kept, c.text.substr(0, kept.size()));
        // Cut only a few bytes short of the limit, and never after the first half of a pair.
        EXPECT_GT(kept.size() * 3, size_t{65535 - 12}) << kept.size();
        // The range is that of first halves. With one byte in front, 10,921 whole pairs take
        // 65,527 bytes and leave exactly three, room for a lone half that must not be kept.
        EXPECT_FALSE(kept.back() >= 0xD800 && kept.back() < 0xDC00);
    }
}

// A request queued for a looper that fails with such a text must not end the process: the
// listener hears of the failure on the looper's thread, and the looper goes on.
TEST(Q7ObjectDeathTest, ALooperSurvivesARequestFailingWithATextTooLongForTheStreamForm) {
    // In this style the child process starts the test binary anew and runs just this test, which
    // suits a body that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Every path ends in std::exit, and the code tells the outcome: 0 when the failure was heard,
    // 2 when the looper did not start, 3 when the wait gave up.
    const auto run = [] {
        const auto machine = wsi::testkit::MachineBuilder().build();
        class FailingLooper : public Q7Looper {
        public:
            FailingLooper() : Q7Looper(Q7String(u"FailingLooper")) {}
            bool performRequest(const Q7Invocation&, Q7MemoryStream&) override {
                throw Q7Exception(Q7String(repeated(u"x", 70000)), 3);
            }

        protected:
            // The looper has no work of its own; the short sleep keeps its loop from spinning.
            void loopOnce() override { Sleep(1); }
        } looper;
        Listener listener;
        if (!looper.run(true)) std::exit(2);
        looper.dispatchRequest(1, Q7Invocation(u"Cam", u"x"), &listener);
        const bool heard = Morv::testing::waitUntil([&] { return listener.lastState.load() == 5; });
        // std::exit does not destroy local objects, so the thread is stopped and joined by hand
        // while the looper and listener it uses still exist.
        looper.stop();
        looper.join();
        std::exit(heard ? 0 : 3);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST(Q7Object, WideStreamInsertionHonoursWidth) {
    std::wostringstream out;
    // Two characters in a width of six leave four fill characters, placed in front because streams
    // align right by default.
    out.width(6);
    out.fill(L'.');
    out << Q7String(u"ab");
    EXPECT_EQ(out.str(), L"....ab");
}
