// File calls that the test kit holds at their start, so that a test can put another thread's
// or process's work between two steps of a program (a save paused before its move, a second
// saver let in meanwhile). Nothing waits, and nothing is counted, unless a test asked.
#pragma once

#include <string>
#include <string_view>

namespace wsi {

enum class PausedCall { create, move, remove, lock, read };

// Watches the calls on every file whose last name matches the pattern (shell wildcards; for a
// move the name moved to): each is counted, and with pause the first one waits at its start
// until the watch is released. Returns the watch's number.
int watchFileCall(PausedCall call, const std::string& namePattern, bool pause);
// How many matching calls were made, waiting up to timeoutMs (real time) for at least count.
int watchedFileCalls(int watch, int count, int timeoutMs);
// Lets a paused call go on (and no later one wait).
void releaseFileCall(int watch);
// Releases and forgets the watch.
void unwatchFileCall(int watch);

// Called by the file functions at their start.
void noteFileCall(PausedCall call, std::u16string_view windowsName);
void noteFileCall(PausedCall call, int fd);

}  // namespace wsi
