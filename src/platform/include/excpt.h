// Structured exceptions (the compiler's excpt.h): the filter answers EXCEPTION_EXECUTE_HANDLER,
// EXCEPTION_CONTINUE_SEARCH or EXCEPTION_CONTINUE_EXECUTION. g++ has no __try/__except, so
// this header is the one documented seam where code above the stand-in names it: a Windows
// build writes the same guarded region as __try { body } __except (filter(...)) { handler }.
#pragma once

#include <functional>

#include "wsi/module_api.h"

namespace wsi {

// Runs body. A fault inside it (access violation, bus error, illegal instruction, division
// by zero: the host's fatal signals), RaiseException, or a C++ exception leaving it is a
// structured exception: filter sees its EXCEPTION_POINTERS (a C++ exception has the code
// EXCEPTION_CPP_EXCEPTION and is seen after its unwinding, not before) and answers
// EXCEPTION_EXECUTE_HANDLER, after which handler runs and the result is false, or
// EXCEPTION_CONTINUE_SEARCH, after which the exception goes on to an enclosing guarded call;
// a fault that no guarded call takes ends the process by its signal, and a C++ exception is
// rethrown. True when body returned normally. Frames between the fault and the guarded
// call are left without running their destructors, as on Windows without unwinding.
bool guardedCall(const std::function<void()>& body, const std::function<int(EXCEPTION_POINTERS*)>& filter,
                 const std::function<void()>& handler = {});

// Opens a folder beforehand so that a fault's filter may append to a file in it: there,
// CreateFileW of a file in the folder with FILE_APPEND_DATA and OPEN_ALWAYS (the file created
// when missing), WriteFile and CloseHandle neither allocate nor lock. False when the folder
// cannot be opened. On Windows these calls need no preparation.
bool prepareFaultFolder(const char16_t* folder);

}  // namespace wsi
