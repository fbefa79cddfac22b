// Security identifiers in their text form ("S-1-5-32-544"); the results are freed with LocalFree.
#pragma once

#include "wsi/security_api.h"

BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* text);
BOOL ConvertStringSidToSidW(LPCWSTR text, PSID* sid);
