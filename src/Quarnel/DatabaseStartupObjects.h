// The database code's own process-wide objects, made before the program starts and destroyed
// at exit: a UTF-8 locale of the same make as the foundation's, one recursive lock, and the
// agents' shared tables, which start empty.
#pragma once

#include <locale>
#include <map>
#include <set>

#include "Q7Foundation/Q7Lock.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

extern const std::locale databaseUtf8Locale;
extern Q7RecursiveLock databaseLock;
extern std::map<Q7String, Q7String> databaseAgentTable;
extern std::set<Q7String> databaseAgentNames;

}  // namespace Morv
