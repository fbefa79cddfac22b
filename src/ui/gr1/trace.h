// Trace output of the Windows helpers: printf-like messages with a level, shown by one
// process-wide sink on the debugger, in a caller's text and on the console with a colour
// per level. The sink starts switched off (threshold -1).
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <locale>

#include "ui/gr1/sync_object.h"
#include "ui/gr1/tstring.h"

namespace Morv::gr1 {

// Receives every dispatched message: level, kind (1 marked-up, else plain), format and
// arguments.
typedef void (*trace_callback)(int32_t level, int32_t kind, const char16_t* format, va_list arguments);

// The console calls of the sink: the process's console by default; tests plug in their own.
struct console_port {
    HANDLE (*standard_output)() = &standard_output_handle;
    BOOL (*screen_attributes)(HANDLE console, uint16_t* attributes) = &console_attributes;
    BOOL (*set_attributes)(HANDLE console, uint16_t attributes) = &set_console_attributes;
    BOOL (*write)(HANDLE console, const char16_t* text, uint32_t length) = &write_console;

    static HANDLE standard_output_handle();
    static BOOL console_attributes(HANDLE console, uint16_t* attributes);
    static BOOL set_console_attributes(HANDLE console, uint16_t attributes);
    static BOOL write_console(HANDLE console, const char16_t* text, uint32_t length);
};

class trace_sink {
public:
    // The one sink, created on first use.
    static trace_sink& instance();

    trace_sink();
    trace_sink(const trace_sink&) = delete;
    trace_sink& operator=(const trace_sink&) = delete;

    // Whether a call site should build a message of this level for the console.
    bool wants(int32_t level) const { return consoleOutput && threshold != -1 && threshold >= level; }

    // The default writer of `sink`.
    static void default_writer(int32_t level, int32_t kind, const char16_t* format, va_list arguments);
    // Writes one message; the copy target, when one is given, becomes the text.
    void write_plain(int32_t level, const tstring& text, tstring* copy);
    // Writes one piece whose "<X>" tag chooses the console colour by letter; the piece is
    // appended to the copy target, so a message written in pieces collects there whole.
    void write_marked(int32_t level, const tstring& text, tstring* copy);

    std::locale locale;
    int32_t threshold = -1;
    bool consoleOutput = false;
    bool streamOutput = false;
    bool debuggerOutput = false;
    trace_callback sink = &trace_sink::default_writer;
    trace_callback hook = nullptr;
    sync_object lock;
    HANDLE console = INVALID_HANDLE_VALUE;
    uint16_t defaultAttributes = 0;
    uint16_t backgroundAttributes = 0;
    console_port port;

private:
    bool console_available();
    // A negative colour leaves the console attributes alone. The copy target receives the
    // text, or has it appended with appendCopy.
    void output(const tstring& text, tstring* copy, bool appendCopy, int32_t colour);
};

// The console colour of a level; levels without one are grey.
uint16_t trace_level_colour(int32_t level);
// The console colour of a mark-up letter.
uint16_t trace_letter_colour(char16_t letter);

// Traces a message; a null format does nothing.
void trace(int32_t level, const char16_t* format, ...);
// Passes a message to the sink and then to its hook; a null format does nothing.
void trace_dispatch(int32_t level, int32_t kind, const char16_t* format, va_list arguments);

}  // namespace Morv::gr1
