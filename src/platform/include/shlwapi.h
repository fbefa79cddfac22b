// The light-weight shell helpers the system calls.
#pragma once

#include "windows.h"

// Deletes a key with all its sub-keys and values.
LSTATUS SHDeleteKeyW(HKEY key, LPCWSTR subKey);
