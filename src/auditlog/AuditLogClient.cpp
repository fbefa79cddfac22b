/*
 * Text helpers shared by the client records: two append indented lines to a detail text the caller
 * has started, one formats a time, and one merges two names into a summary.
 */
#include "auditlog/AuditLogClient.h"

#include "ui/DateFormatPresets.h"

namespace Morv {

void AuditLogClient::appendDetailLine(Q7String& detail, const Q7String& line) {
    detail.append(u"\n    ");
    detail.append(line);
}

void AuditLogClient::appendLabelledLine(Q7String& detail, int32_t labelTextId, const Q7String& value) {
    detail.append(u"\n    ");
    detail.appendFormat(u"%S : %S", text(labelTextId).c_str(), value.c_str());
}

Q7String AuditLogClient::dateTimeText(const Q7Time& time) {
    if (!time.isValid()) return Q7String();
    const DateFormatPresets& presets = DateFormatPresets::instance();
    Q7String result = presets.date.formatTime(time);
    result.append(u" ");
    result.append(presets.time.formatTime(time));
    return result;
}

Q7String AuditLogClient::twoNameSummary(const MORVGUID& primary, const Q7String& primaryFallback,
                                        const MORVGUID& secondary, const Q7String& secondaryFallback) {
    Q7String result = guidNameOr(primary, primaryFallback);
    const Q7String second = guidNameOr(secondary, secondaryFallback);
    // Names A and B give "A (B)", while equal names give just A because the second test drops the
    // repeat. With the first empty, the second takes its place without parentheses, and two empty
    // names leave the result empty for the dash test below.
    if (result.isEmpty()) result = second;
    else if (!second.isEmpty() && second != result) result.appendFormat(u" (%S)", second.c_str());
    // Something was named, only not with a name this machine knows.
    if (result.isEmpty() && (primary != MORVGUID::nullGuid() || secondary != MORVGUID::nullGuid()))
        result = Q7String(unnamedText);
    return result;
}

}  // namespace Morv
