/*
 * Composes the target and detail texts of the export records. Each detail starts from a fixed text
 * or the log's title and gains labelled lines for the values the record holds, through the helpers
 * of AuditLogClient.
 */
#include "auditlog/AuditLogExport.h"

namespace Morv {

Q7String AuditLogClientExportImageStill::targetText() const {
    return twoNameSummary(summaryGuid, Q7String(), subjectGuid, Q7String());
}

Q7String AuditLogClientExportImageStill::detailText() const {
    Q7String result = text(7157);
    // The clipboard flag wins, so a file name stored beside it is not shown.
    if (toClipboard) appendLabelledLine(result, fileNameLabel, text(4609));
    else if (!fileName.isEmpty()) appendLabelledLine(result, fileNameLabel, fileName);
    if (stillSpot.time.isValid()) appendLabelledLine(result, recordedTimeLabel, dateTimeText(stillSpot.time));
    return result;
}

Q7String AuditLogClientExportImageScreen::detailText() const {
    // Printed outranks panoramic: with both set the id is 7156.
    Q7String result = text(printed ? 7156 : panoramic ? 7155 : 7154);
    if (!fileName.isEmpty()) appendLabelledLine(result, fileNameLabel, fileName);
    if (!screenName.isEmpty()) appendLabelledLine(result, 2580, screenName);
    return result;
}

Q7String AuditLogClientExportLog::targetText() const {
    // Without this test a record holding only a subject would show that name, since twoNameSummary
    // falls back to its second one.
    if (summaryGuid == MORVGUID::nullGuid()) return Q7String();
    return twoNameSummary(summaryGuid, Q7String(), subjectGuid, Q7String());
}

Q7String AuditLogClientExportLog::detailText() const {
    Q7String result = title;
    if (printed) appendDetailLine(result, text(303));
    else if (!fileName.isEmpty()) appendLabelledLine(result, fileNameLabel, fileName);
    if (serviceGuid != MORVGUID::nullGuid()) {
        const Q7String service = guidName(serviceGuid);
        if (!service.isEmpty()) appendLabelledLine(result, 1412, service);
    }
    return result;
}

}  // namespace Morv
