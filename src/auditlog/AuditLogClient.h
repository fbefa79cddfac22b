// The client family of audit records: what a user did in a client of the suite. This file
// holds the family root, the event records and the text rules that the live, play and export
// records share.
#pragma once

#include "auditlog/AuditLog.h"

namespace Morv {

class AuditLogClient : public AuditLogLevel<AuditLogClient, AuditLog, 200000> {
public:
    using AuditLogLevel::AuditLogLevel;

    // The text pieces of the client records.

    // What a summary shows for objects that were named, only not with a name this machine knows.
    static constexpr const char16_t* unnamedText = u"- - - - - - - -";

    // Labels that several client records put before a value.
    static constexpr int32_t fileNameLabel = 2362;      // "Filename"
    static constexpr int32_t recordedTimeLabel = 326;   // "Recorded Time"

    // Appends a further line of a detail text: a line feed, four blanks and the line.
    static void appendDetailLine(Q7String& detail, const Q7String& line);
    // Appends a labelled further line, "label : value", with the label from the string table.
    static void appendLabelledLine(Q7String& detail, int32_t labelTextId, const Q7String& value);
    // The date by the first preset, a blank and the time of day by the fourth; empty for an
    // invalid time.
    static Q7String dateTimeText(const Q7Time& time);
    // The name of the primary (else its fallback), with the secondary's name (else its
    // fallback) in parentheses when that differs; the secondary alone when the primary has
    // none; a row of dashes when neither has a name but one of the GUIDs is set.
    static Q7String twoNameSummary(const MORVGUID& primary, const Q7String& primaryFallback,
                                   const MORVGUID& secondary, const Q7String& secondaryFallback);
};

class AuditLogClientEvent : public AuditLogLevel<AuditLogClientEvent, AuditLogClient, 202000> {
public:
    using AuditLogLevel::AuditLogLevel;
};

// The event action shows no detail, whatever the record holds.
class AuditLogClientEventAction : public AuditLogLevel<AuditLogClientEventAction, AuditLogClientEvent, 202100> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String detailText() const override { return Q7String(); }
};

}  // namespace Morv
