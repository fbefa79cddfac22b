// The console functions over the process's own terminal: the standard handles stand for the
// standard streams, colours become terminal colour sequences, and text is written as UTF-8.
#include <windows.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#include "wsi/machine.h"

namespace {

// The standard handles: fixed values that no kernel object takes.
constexpr uintptr_t kStdHandleBase = 0xC0500000u;

// The stream behind a standard handle; -1 for any other handle.
int streamOf(HANDLE handle) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (value < kStdHandleBase || value > kStdHandleBase + 2) return -1;
    return static_cast<int>(value - kStdHandleBase);
}

// The stream of a console handle: a standard handle whose stream is a terminal.
int consoleStream(HANDLE handle) {
    const int stream = streamOf(handle);
    if (stream < 0 || ::isatty(stream) != 1) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return stream;
}

// The attributes last set on each stream; grey on black, the terminal's own colours, at first.
constexpr WORD kPlain = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
std::atomic<WORD> currentAttributes[3] = {kPlain, kPlain, kPlain};

bool writeAll(int stream, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(stream, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Windows colour bits are blue 1, green 2, red 4; terminal colours count red 1, green 2, blue 4.
int terminalColour(WORD bits) {
    return ((bits & 4) ? 1 : 0) | ((bits & 2) ? 2 : 0) | ((bits & 1) ? 4 : 0);
}

// The terminal sequence for a set of attributes; the plain ones restore the terminal's own.
std::string colourSequence(WORD attributes) {
    if (attributes == kPlain) return "\x1b[0m";
    const WORD foreground = attributes & 0x0F;
    const WORD background = (attributes >> 4) & 0x0F;
    const int fg = ((foreground & FOREGROUND_INTENSITY) ? 90 : 30) + terminalColour(foreground);
    const int bg = ((background & 8) ? 100 : 40) + terminalColour(background);
    return "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
}

}  // namespace

HANDLE GetStdHandle(DWORD stdHandle) {
    switch (stdHandle) {
    case STD_INPUT_HANDLE: return reinterpret_cast<HANDLE>(kStdHandleBase + 0);
    case STD_OUTPUT_HANDLE: return reinterpret_cast<HANDLE>(kStdHandleBase + 1);
    case STD_ERROR_HANDLE: return reinterpret_cast<HANDLE>(kStdHandleBase + 2);
    default: SetLastError(ERROR_INVALID_HANDLE); return INVALID_HANDLE_VALUE;
    }
}

BOOL GetConsoleScreenBufferInfo(HANDLE console, PCONSOLE_SCREEN_BUFFER_INFO info) {
    const int stream = consoleStream(console);
    if (stream < 0) return FALSE;
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    winsize size{};
    if (::ioctl(stream, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        size.ws_col = 80;
        size.ws_row = 25;
    }
    const SHORT columns = static_cast<SHORT>(size.ws_col);
    const SHORT rows = static_cast<SHORT>(size.ws_row);
    info->dwSize = {columns, rows};
    info->dwCursorPosition = {0, 0};
    info->wAttributes = currentAttributes[stream].load();
    info->srWindow = {0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    info->dwMaximumWindowSize = {columns, rows};
    return TRUE;
}

BOOL SetConsoleTextAttribute(HANDLE console, WORD attributes) {
    const int stream = consoleStream(console);
    if (stream < 0) return FALSE;
    if (!writeAll(stream, colourSequence(attributes))) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    currentAttributes[stream].store(attributes);
    return TRUE;
}

BOOL WriteConsoleW(HANDLE console, const void* buffer, DWORD count, LPDWORD written, LPVOID) {
    if (written != nullptr) *written = 0;
    const int stream = consoleStream(console);
    if (stream < 0) return FALSE;
    if (buffer == nullptr && count != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string_view text(static_cast<const char16_t*>(buffer), count);
    if (!writeAll(stream, wsi::toUtf8(text))) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    if (written != nullptr) *written = count;
    return TRUE;
}
