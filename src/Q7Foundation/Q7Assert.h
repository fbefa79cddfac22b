// Assertion reporting: one process-wide handler receives every failed assertion.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7String.h"

namespace Morv {

typedef void (*Q7AssertionHandler)(const Q7String& condition, const Q7String& message, const Q7String& function,
                                   const Q7String& file, int32_t line);

// Writes "Q7ASSERT(...)" to the debugger output, writes a crash dump and aborts.
[[noreturn]] void reportAssertion(const Q7String& condition, const Q7String& message, const Q7String& function,
                                  const Q7String& file, int32_t line);

// The current handler; it starts as reportAssertion.
extern Q7AssertionHandler q7AssertionHandler;

}  // namespace Morv

// Checks a condition and reports its failure to the current handler.
#define Q7ASSERT(condition, message, function)                                                             \
    do {                                                                                                   \
        if (!(condition))                                                                                  \
            ::Morv::q7AssertionHandler(::Morv::Q7String(#condition), ::Morv::Q7String(message),        \
                                       ::Morv::Q7String(function), ::Morv::Q7String(__FILE__), __LINE__); \
    } while (0)
