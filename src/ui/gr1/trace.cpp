/*
 * Carries formatted messages to the debugger, the console and an optional copy string. trace()
 * packs its arguments for trace_dispatch(), which passes them to the installed sink and then to
 * the hook. default_writer() filters by level, formats the text and chooses plain or marked
 * writing; both end in output(). The writers hold the sink's lock around output(), which relies on
 * it for the console handle and colours.
 */
#include "ui/gr1/trace.h"

#include <atomic>
#include <iostream>
#include <string>

#include "Q7Foundation/Q7Singleton.h"
#include "Q7Foundation/Q7String.h"
#include "ui/gr1/environ.h"

namespace Morv::gr1 {

namespace {

// In a console attribute the low four bits are the text colour and the next four the background.
constexpr uint16_t kBackgroundBits = 0x00F0;
constexpr uint16_t kGrey = 7;

trace_sink& createTraceSink() {
    static trace_sink sink;
    return sink;
}

constinit Morv::Q7LazySingleton<trace_sink> traceSinkSingleton(&createTraceSink);

// Read before the locked pointer: once set, every later message goes straight to the sink.
std::atomic<trace_sink*> plainSinkPointer{nullptr};

trace_sink& sinkInstance() {
    trace_sink* sink = plainSinkPointer.load(std::memory_order_acquire);
    if (sink == nullptr) {
        // Several threads may get here at once; they store the same pointer, so the repeated store
        // is harmless. Release and acquire make the built object visible to a thread that reads
        // the pointer.
        sink = traceSinkSingleton.get();
        plainSinkPointer.store(sink, std::memory_order_release);
    }
    return *sink;
}

}  // namespace

uint16_t trace_level_colour(int32_t level) {
    static constexpr uint16_t colours[10] = {12, 12, 12, 13, 14, 10, 15, 7, 8, 7};
    // Level 5 gives 10, while a level outside 0 to 9 gives grey.
    return level >= 0 && level <= 9 ? colours[level] : kGrey;
}

uint16_t trace_letter_colour(char16_t letter) {
    switch (letter) {
        case u'A': return 8;
        case u'B': return 9;
        case u'C': return 11;
        case u'D': return 7;
        case u'G': return 10;
        case u'M': return 13;
        case u'R': return 12;
        case u'W': return 15;
        case u'Y': return 14;
        default: return kGrey;
    }
}

HANDLE console_port::standard_output_handle() { return GetStdHandle(STD_OUTPUT_HANDLE); }

// On failure the caller's variable is left untouched.
BOOL console_port::console_attributes(HANDLE console, uint16_t* attributes) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info)) return FALSE;
    *attributes = info.wAttributes;
    return TRUE;
}

BOOL console_port::set_console_attributes(HANDLE console, uint16_t attributes) {
    return SetConsoleTextAttribute(console, attributes);
}

BOOL console_port::write_console(HANDLE console, const char16_t* text, uint32_t length) {
    DWORD written = 0;
    return WriteConsoleW(console, text, length, &written, nullptr);
}

trace_sink& trace_sink::instance() { return sinkInstance(); }

trace_sink::trace_sink() : locale(imp::environ_lib::locale_set::instance().userLocale) {}

void trace_sink::default_writer(int32_t level, int32_t kind, const char16_t* format, va_list arguments) {
    trace_sink& self = instance();
    // A message passes when its level is not above the threshold: with threshold 4, level 4 is
    // written and 5 is dropped. A threshold of -1 silences everything, and a message of level -1
    // is dropped too.
    if (format == nullptr || *format == 0 || self.threshold == -1 || level == -1 || self.threshold < level) return;
    Morv::Q7String formatted;
    formatted.vformat(format, arguments);
    const tstring text(std::move(formatted.str()));
    if (kind == 1)
        self.write_marked(level, text, nullptr);
    else
        self.write_plain(level, text, nullptr);
}

// Looks the console up on first need and keeps the handle. While no usable handle is found, the
// next call tries again, so a console opened later is still picked up.
bool trace_sink::console_available() {
    if (console == INVALID_HANDLE_VALUE || console == nullptr) {
        const HANDLE output = port.standard_output != nullptr ? port.standard_output() : INVALID_HANDLE_VALUE;
        if (output != INVALID_HANDLE_VALUE && output != nullptr) {
            uint16_t attributes = 0;
            if (port.screen_attributes == nullptr || !port.screen_attributes(output, &attributes)) attributes = 0;
            // Attributes of 0x1F give 0x1F to restore later and 0x10 as background; unreadable or
            // zero attributes give grey on a zero background.
            defaultAttributes = attributes != 0 ? attributes : kGrey;
            backgroundAttributes = static_cast<uint16_t>(attributes & kBackgroundBits);
        }
        console = output;
    }
    return console != INVALID_HANDLE_VALUE && console != nullptr;
}

void trace_sink::output(const tstring& text, tstring* copy, bool appendCopy, int32_t colour) {
    if (debuggerOutput) OutputDebugStringW(text.c_str());
    // The address check keeps a string from being appended to itself when text and copy are the
    // same object.
    if (copy != nullptr && copy != &text) {
        if (appendCopy)
            copy->str() += text.str();
        else
            *copy = text;
    }
    if (consoleOutput && console_available()) {
        const bool coloured = colour >= 0 && port.set_attributes != nullptr;
        // The message keeps the console's own background: colour 12 on background 0x10 becomes
        // 0x1C. A negative colour leaves the attributes alone.
        if (coloured) port.set_attributes(console, static_cast<uint16_t>(colour | backgroundAttributes));
        if (streamOutput) {
            // The standard wide stream takes the units one by one, as the console would.
            std::wstring wide(text.str().begin(), text.str().end());
            std::wcout.imbue(locale);
            std::wcout << wide;
            // Flushed before the colour is restored, because text still in the stream's buffer
            // would otherwise appear in the default colour.
            std::wcout.flush();
        } else if (port.write != nullptr) {
            port.write(console, text.c_str(), static_cast<uint32_t>(text.length()));
        }
        if (coloured) port.set_attributes(console, defaultAttributes);
    }
}

void trace_sink::write_plain(int32_t level, const tstring& text, tstring* copy) {
    // Held across setting the colour, writing and restoring it, so that messages from two threads
    // do not mix.
    sync_guard guard(lock);
    output(text, copy, false, trace_level_colour(level));
}

void trace_sink::write_marked(int32_t level, const tstring& text, tstring* copy) {
    (void)level;
    tstring piece(text);
    // Done before the search for a tag, as "</>" has the same shape as a letter tag and would be
    // taken for one with the letter '/'.
    piece.replace(u"</>", u"\u0002", true);
    sync_guard guard(lock);
    // A lone line break is written without touching the colours.
    if (piece.str() == u"\n") {
        output(piece, copy, true, -1);
        return;
    }
    char16_t letter = u'D';
    const size_t open = piece.str().find(u'<');
    // Only the first '<' is examined: "<R>failed" prints "failed" in colour 12, whereas text whose
    // first '<' does not start a three-unit tag stays whole and uses 'D'. The length test comes
    // first so that the index stays inside the string.
    if (open != std::u16string::npos && open + 2 < piece.length() && piece.str()[open + 2] == u'>') {
        letter = piece.str()[open + 1];
        piece.str().erase(open, 3);
    }
    output(piece, copy, true, trace_letter_colour(letter));
}

// Both receivers get their own copy of the arguments, because reading a va_list uses it up and the
// second would start at the wrong place. The caller's list stays unread and remains the caller's
// to end.
void trace_dispatch(int32_t level, int32_t kind, const char16_t* format, va_list arguments) {
    if (format == nullptr) return;
    trace_sink& sink = sinkInstance();
    if (sink.sink != nullptr) {
        va_list copy;
        va_copy(copy, arguments);
        sink.sink(level, kind, format, copy);
        va_end(copy);
    }
    if (sink.hook != nullptr) {
        va_list copy;
        va_copy(copy, arguments);
        sink.hook(level, kind, format, copy);
        va_end(copy);
    }
}

void trace(int32_t level, const char16_t* format, ...) {
    if (format == nullptr) return;
    va_list arguments;
    va_start(arguments, format);
    // Kind 0 makes default_writer() choose plain writing, so tags in the text are not interpreted.
    trace_dispatch(level, 0, format, arguments);
    va_end(arguments);
}

}  // namespace Morv::gr1
