#include "Q7Foundation/Q7CrashDump.h"

namespace Morv {

// The guarded call's seam for the crash-dump writer: until the writer exists, a guarded call
// that fails goes straight on to its handlers, which end the process.
bool writeCrashDumpNamed(_EXCEPTION_POINTERS*, const char16_t*) {
    return true;
}

}  // namespace Morv
