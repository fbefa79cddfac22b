// The file names of the suite's databases and database configurations, in the order of their
// names, fully formed in constant data.
#pragma once

#include <cstddef>

#include "Q7Foundation/Q7Singleton.h"

namespace Morv {

constexpr size_t databaseFileNameCount = 77;
extern const Q7ConstString databaseFileNames[databaseFileNameCount];

// The administration service's audit-log database, "Admin_AuditLog.db".
extern const Q7ConstString& auditLogDatabaseFileName;

}  // namespace Morv
