#include "Uninstall/UninstallAuditRecord.h"

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7Time.h"
#include "Quarnel/DatabaseFileNames.h"
#include "Quarnel/TeskDBManager.h"
#include "Quarnel/TeskQueryMaker.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/SuiteFolder.h"
#include "Uninstall/UninstallInfo.h"
#include "auditlog/AuditLogService.h"

namespace Morv {

namespace {

// The audit record is best effort, so a missing row must at least be explained in the log.
void logNotWritten(const Q7String& reason, const Q7String& database) {
    logRemovalNote(Q7String(u"Uninstall audit record not written: ") + reason + u" (" + database + u")");
}

// Opens the database, inserts the record; the reason when no row was added, else null.
const char16_t* insertRecord(TeskDBManager& manager, DBConnectionSettings& settings) {
    if (!manager.initialize(1, &settings, nullptr, Q7String(), Q7String(), Q7String(), true))
        return u"the database could not be opened";
    TeskQueryMaker* maker = dynamic_cast<TeskQueryMaker*>(manager.getQueryMaker(0));
    if (maker == nullptr) return u"the database has no log query maker";
    AuditLogServiceSetupSystem record(auditCodeSuiteRemoved);
    record.setTime(Q7Time::now());
    Query query;
    maker->makeInsertAuditLogQuery(record, query);
    if (!manager.executeDirectBlobQuery(0, query)) return u"the insert failed";
    return nullptr;
}

}  // namespace

Q7String uninstallAuditDatabasePath() {
    const UninstallInfo* info = UninstallInfo::instance();
    const Q7String root = info ? info->installRoot : Q7String();
    const Q7String serverName = serverFolderName.toString();
    const Q7String fileName = auditLogDatabaseFileName.toString();
    const Q7String server = withFormat(u"%@\\%@", &root, &serverName);
    return withFormat(u"%@\\profile\\%@", &server, &fileName);
}

bool writeUninstallAuditRecord() {
    TeskDBManager manager;
    DBConnectionSettings settings;
    settings.dbType = 0;
    settings.database = uninstallAuditDatabasePath();
    settings.openFlags = 2;  // read and write; the file is never created
    settings.encrypted = false;
    settings.encryptionConversion = 0;  // used as found
    if (!pathExists(settings.database)) {
        logNotWritten(u"the database does not exist", settings.database);
        return true;
    }
    // Written only where it is the suite's own database: a folder on the way, or the file,
    // made a link to elsewhere leads to a file that is not the suite's.
    const UninstallInfo* info = UninstallInfo::instance();
    if (info == nullptr || !reachesIntoSuite(settings.database.str(), info->installRoot.str())) {
        logNotWritten(u"the database, or a folder on its way, leads out of the install root", settings.database);
        return true;
    }
    try {
        if (const char16_t* reason = insertRecord(manager, settings))
            logNotWritten(Q7String(reason), settings.database);
    } catch (const Q7Exception& failure) {
        logNotWritten(Q7String(u"the database failed: ") + failure.where(), settings.database);
    } catch (...) {
        logNotWritten(Q7String(u"the database failed"), settings.database);
    }
    manager.finalize();
    return true;
}

bool writeUninstallAuditRecordIfRequested(uint32_t certFlags) {
    if ((certFlags & auditRecordCertFlags) == 0) return false;
    writeUninstallAuditRecord();
    return true;
}

}  // namespace Morv
