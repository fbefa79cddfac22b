// The removal's entry in the server's audit trail: one audit-log record appended to the
// administration database when the product's certification flags ask for it.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// The certification flags that ask for the audit record.
constexpr uint32_t auditRecordCertFlags = 0x40 | 0x80;

// "<install root>\Server\profile\Admin_AuditLog.db".
Q7String uninstallAuditDatabasePath();

// Appends the removal record (code 306308, stamped now) to the administration database as it
// is found: never created, never converted, not encrypted. Best effort: a missing, locked,
// damaged or table-less database gets no row and one line in the install log; nothing is
// thrown. Always true.
bool writeUninstallAuditRecord();

// The removal's step: writes the record when the flags hold 0x40 or 0x80 and leaves the
// database untouched otherwise. True when the record was asked for.
bool writeUninstallAuditRecordIfRequested(uint32_t certFlags);

}  // namespace Morv
