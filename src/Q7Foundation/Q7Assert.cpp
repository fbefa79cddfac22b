/*
 * Handles a failed assertion through a replaceable function pointer.
 */
#include "Q7Foundation/Q7Assert.h"

#include <windows.h>

#include <cstdlib>

#include "Q7Foundation/Q7CrashDump.h"
#include "Q7Foundation/Q7Path.h"

namespace Morv {

// Q7ASSERT calls through this pointer, so execution carries on past the failed check if a
// replacement handler returns.
Q7AssertionHandler q7AssertionHandler = &reportAssertion;

void reportAssertion(const Q7String& condition, const Q7String& message, const Q7String& function,
                     const Q7String& file, int32_t line) {
    const Q7String fileName = pathLastComponent(file);
    const Q7String text = withFormat(u"Q7ASSERT(%@, %@) - %@ (%@,%d)", &condition, &message, &function, &fileName, line);
    WCHAR buffer[1024];
    _snwprintf(buffer, 1024, u"%s\n", text.c_str());
    // _snwprintf leaves the buffer unterminated when the text fills it.
    buffer[1023] = 0;
    OutputDebugStringW(buffer);
    writeCrashDumpNamed(nullptr, text.c_str());
    abortAfterFatalError();
}

}  // namespace Morv
