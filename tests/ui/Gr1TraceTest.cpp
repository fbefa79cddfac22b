// The trace sink: off as created, shown by level with a colour per level, hooks and mark-up.
#include <gtest/gtest.h>

#include <windows.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ui/gr1/trace.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

// A console that records what the sink does to it.
struct RecordedConsole {
    std::vector<uint16_t> attributes;
    std::u16string written;
    uint16_t initial = 0x17;  // grey on blue
};
// The port's callbacks capture nothing, so they reach the current test's record through this
// pointer. SetUp sets it and TearDown clears it.
RecordedConsole* console = nullptr;
// Only a marker: the callbacks ignore the handle they are given.
HANDLE const kConsole = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x77));

// Builds a port whose calls succeed and are recorded. Setting attributes does not change what
// screen_attributes reports, which stays at the initial value, so a restore always shows as 0x17.
gr1::console_port recordingPort() {
    gr1::console_port port;
    port.standard_output = [] { return kConsole; };
    port.screen_attributes = [](HANDLE, uint16_t* a) -> BOOL {
        *a = console->initial;
        return TRUE;
    };
    port.set_attributes = [](HANDLE, uint16_t a) -> BOOL {
        console->attributes.push_back(a);
        return TRUE;
    };
    port.write = [](HANDLE, const char16_t* text, uint32_t length) -> BOOL {
        console->written.append(text, length);
        return TRUE;
    };
    return port;
}

std::vector<std::string> hooked;
// Records level, kind and the raw format, with its arguments left unexpanded. Units are narrowed
// one by one, so formats should be ASCII.
void recordingHook(int32_t level, int32_t kind, const char16_t* format, va_list) {
    hooked.push_back(std::to_string(level) + "/" + std::to_string(kind) + "/" +
                     std::string(format, format + std::char_traits<char16_t>::length(format)));
}

// The sink is one object shared by the whole program. Each test therefore starts by saving its
// port and putting in the recording one, and ends by switching the outputs off again, so that no
// test sees the settings of another.
class TraceSink : public ::testing::Test {
protected:
    void SetUp() override {
        machine_ = wsi::testkit::MachineBuilder().build();
        console = &recorded_;
        hooked.clear();
        auto& sink = gr1::trace_sink::instance();
        saved_ = sink.port;
        sink.port = recordingPort();
        // Reset together with the port, here and in TearDown, since a handle belongs to the port
        // it came from.
        sink.console = INVALID_HANDLE_VALUE;
    }
    void TearDown() override {
        auto& sink = gr1::trace_sink::instance();
        sink.threshold = -1;
        sink.consoleOutput = false;
        sink.debuggerOutput = false;
        sink.hook = nullptr;
        sink.port = saved_;
        sink.console = INVALID_HANDLE_VALUE;
        // Cleared only after the saved port is back, so no recording callback is left in the sink
        // to follow a null pointer.
        console = nullptr;
        machine_.reset();
    }
    void switchOn() {
        auto& sink = gr1::trace_sink::instance();
        sink.threshold = 2;
        sink.consoleOutput = true;
        sink.debuggerOutput = true;
    }
    std::unique_ptr<wsi::testkit::TestMachine> machine_;
    RecordedConsole recorded_;
    gr1::console_port saved_;
};

// Holds in whatever order the tests run only because TearDown brings back these same values.
TEST_F(TraceSink, OffAsCreated) {
    const auto& sink = gr1::trace_sink::instance();
    EXPECT_EQ(sink.threshold, -1);
    EXPECT_FALSE(sink.consoleOutput);
    EXPECT_FALSE(sink.streamOutput);
    EXPECT_FALSE(sink.debuggerOutput);
    EXPECT_FALSE(sink.wants(0));
    for (int level = -1; level <= 9; ++level) gr1::trace(level, u"message %d\n", level);
    EXPECT_EQ(machine_->debugOutput(), "");
    EXPECT_TRUE(recorded_.attributes.empty());
    EXPECT_TRUE(recorded_.written.empty());
}

// The level colour replaces the low four bits and the background stays: 0x17 with colour 12
// becomes 0x1C. Afterwards 0x17 is set again.
TEST_F(TraceSink, LevelTwoIsShownInBrightRedAndTheAttributesRestored) {
    switchOn();
    EXPECT_TRUE(gr1::trace_sink::instance().wants(2));
    EXPECT_FALSE(gr1::trace_sink::instance().wants(3));
    // In trace formats %S takes wide text and %s narrow text, the reverse of tstring's own format
    // functions.
    gr1::trace(2, u"failed %S ec=0x%08X %s\n", u"here", 5u, "narrow");
    EXPECT_EQ(machine_->debugOutput(), "failed here ec=0x00000005 narrow\n");
    EXPECT_EQ(recorded_.written, u"failed here ec=0x00000005 narrow\n");
    // Bright red on the console's blue background, then the console's own attributes.
    EXPECT_EQ(recorded_.attributes, (std::vector<uint16_t>{0x1C, 0x17}));

    gr1::trace(3, u"not shown\n");
    // The threshold is the highest level shown, so 1 passes under a threshold of 2 while the 3
    // before it left nothing.
    gr1::trace(1, u"shown\n");
    EXPECT_EQ(recorded_.written, u"failed here ec=0x00000005 narrow\nshown\n");
}

TEST_F(TraceSink, WithoutAConsoleOnlyTheDebuggerSeesTheMessage) {
    // A default-made port takes the place of the recording one; TearDown puts the saved port back.
    gr1::trace_sink::instance().port = gr1::console_port();
    switchOn();
    gr1::trace(2, u"quiet %d\n", 7);
    EXPECT_EQ(machine_->debugOutput(), "quiet 7\n");
    EXPECT_TRUE(recorded_.written.empty());
}

TEST_F(TraceSink, StreamOutputGoesThroughTheStandardWideStream) {
    switchOn();
    auto& sink = gr1::trace_sink::instance();
    sink.streamOutput = true;
    std::wostringstream captured;
    std::wstreambuf* previous = std::wcout.rdbuf(captured.rdbuf());
    gr1::trace(2, u"through %S\n", u"the stream");
    // The old buffer has to return before the string stream ends, or std::wcout would keep a
    // pointer to a destroyed buffer.
    std::wcout.rdbuf(previous);
    // TearDown does not touch this switch, so the test clears it itself.
    sink.streamOutput = false;
    EXPECT_EQ(captured.str(), L"through the stream\n");
    EXPECT_TRUE(recorded_.written.empty());
    // Only the text takes the other way; the colour is still set and restored through the console
    // port.
    EXPECT_EQ(recorded_.attributes, (std::vector<uint16_t>{0x1C, 0x17}));
}

TEST_F(TraceSink, HookFollowsTheSinkAndNullFormatsAreIgnored) {
    auto& sink = gr1::trace_sink::instance();
    sink.hook = &recordingHook;
    gr1::trace(4, nullptr);
    gr1::trace(4, u"x");
    // The hook is called for level 4 although the threshold is still -1. The call with a null
    // format leaves no entry.
    EXPECT_EQ(hooked, std::vector<std::string>{"4/0/x"});
}

TEST_F(TraceSink, ColoursByLevelAndLetter) {
    // Indexed by level. Numbers outside 0 to 9 get 7, the plain grey that 7 and 9 have too.
    const uint16_t levels[] = {12, 12, 12, 13, 14, 10, 15, 7, 8, 7};
    for (int level = 0; level <= 9; ++level) EXPECT_EQ(gr1::trace_level_colour(level), levels[level]) << level;
    EXPECT_EQ(gr1::trace_level_colour(10), 7);
    EXPECT_EQ(gr1::trace_level_colour(-5), 7);
    const std::pair<char16_t, uint16_t> letters[] = {{u'A', 8}, {u'B', 9},  {u'C', 11}, {u'D', 7},
                                                     {u'G', 10}, {u'M', 13}, {u'R', 12}, {u'W', 15},
                                                     {u'Y', 14}, {u'Q', 7}};
    // Q stands for a letter with no colour of its own and falls back to 7.
    for (const auto& [letter, colour] : letters) EXPECT_EQ(gr1::trace_letter_colour(letter), colour);
}

TEST_F(TraceSink, MarkedUpTextTakesItsColourFromTheTag) {
    switchOn();
    auto& sink = gr1::trace_sink::instance();
    gr1::tstring copy(u"so far: ");
    // The opening tag disappears and the closing one becomes U+0002. The tag's letter gives colour
    // 10, so the whole text goes out under 0x1A, including the parts outside the tag.
    sink.write_marked(2, gr1::tstring(u"ab<G>ok</>done"), &copy);
    EXPECT_EQ(copy.str(), u"so far: abok\u0002done");
    EXPECT_EQ(recorded_.attributes, (std::vector<uint16_t>{0x1A, 0x17}));
    recorded_.attributes.clear();
    sink.write_marked(2, gr1::tstring(u"plain"), &copy);
    // Without a tag the console's own attributes are used, yet they are still set before and after
    // the text.
    EXPECT_EQ(recorded_.attributes, (std::vector<uint16_t>{0x17, 0x17}));
    recorded_.attributes.clear();
    // A lone line break is written without touching the attributes.
    sink.write_marked(2, gr1::tstring(u"\n"), &copy);
    EXPECT_TRUE(recorded_.attributes.empty());
    EXPECT_EQ(recorded_.written, u"abok\u0002doneplain\n");
    // The literal is split because "d" is a hexadecimal digit and would otherwise be read as part
    // of the \x escape.
    EXPECT_EQ(machine_->debugOutput(), "abok\x02" "doneplain\n");
    // Marked pieces collect in the copy target.
    EXPECT_EQ(copy.str(), u"so far: abok\u0002doneplain\n");
}

// Here the copy holds just the latest text, whereas marked writes add to it. The console receives
// both pieces either way.
TEST_F(TraceSink, PlainWritesReplaceTheCopyTarget) {
    switchOn();
    auto& sink = gr1::trace_sink::instance();
    gr1::tstring copy(u"earlier");
    sink.write_plain(2, gr1::tstring(u"copied"), &copy);
    EXPECT_EQ(copy.str(), u"copied");
    sink.write_plain(2, gr1::tstring(u"again"), &copy);
    EXPECT_EQ(copy.str(), u"again");
    EXPECT_EQ(recorded_.written, u"copiedagain");
}

}  // namespace
