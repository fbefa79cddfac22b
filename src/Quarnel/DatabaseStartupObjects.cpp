/*
 * Defines the database code's shared objects; makeUtf8Locale() runs during static initialization.
 */
#include "Quarnel/DatabaseStartupObjects.h"

#include "Q7Foundation/Q7Utf8.h"

namespace Morv {

const std::locale databaseUtf8Locale = makeUtf8Locale();
Q7RecursiveLock databaseLock;
std::map<Q7String, Q7String> databaseAgentTable;
std::set<Q7String> databaseAgentNames;

}  // namespace Morv
