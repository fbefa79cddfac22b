// Crash dumps written next to the executable when an exception leaves a guarded call or an
// assertion fails.
#pragma once

#include <cstdint>

struct _EXCEPTION_POINTERS;

namespace Morv {

// Writes one dump named after name (a wide text, or null); true in every case.
bool writeCrashDumpNamed(_EXCEPTION_POINTERS* exceptionPointers, const char16_t* name);

// Takes, on the calling thread, what a dump written from a fault's filter needs; a guarded
// call does it before its body runs.
void prepareCrashDumps();

class Q7String;
// Writes one dump; at most four per thread when exception information is given.
bool writeCrashDump(_EXCEPTION_POINTERS* exceptionPointers, const Q7String& name);

// After a fault's dump, from its filter: the logs' queued lines are written, with writes that
// neither allocate nor wait on a lock the faulting thread may hold, as the fault ends the
// process without another turn for the writers. Nothing for a C++ exception, whose lines are
// written as the process ends.
void writeLogsAfterFault(_EXCEPTION_POINTERS* exceptionPointers);

// Ends the process after a fatal error, its dump already written: the logs' queued lines are
// written first, then the C run time aborts.
[[noreturn]] void abortAfterFatalError();

}  // namespace Morv
