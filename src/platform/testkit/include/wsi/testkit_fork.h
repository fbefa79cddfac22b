// Forking a test process safely.
#pragma once

#include <sys/types.h>

namespace wsi::testkit {

// fork() once this process runs on one thread of its own (under ThreadSanitizer the sanitizer's
// background thread, which stays to the end, is not counted). A thread whose owner has let go
// of it may still be leaving the process, and a child forked while such a thread holds the
// memory allocator's lock waits for that lock for ever. Waits up to a minute; -1 with errno
// EBUSY when another thread is still there then.
pid_t forkAlone();

}  // namespace wsi::testkit
