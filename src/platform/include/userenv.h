// Environment blocks for a user's token.
#pragma once

#include "wsi/process_api.h"
#include "wsi/types.h"

// A UTF-16 block ("NAME=value" texts, each terminated, and a final terminator): the
// caller's environment when inherit is set, with the token user's USERNAME.
BOOL CreateEnvironmentBlock(LPVOID* environment, HANDLE token, BOOL inherit);
BOOL DestroyEnvironmentBlock(LPVOID environment);
