/*
 * Builds the display texts of an event acknowledgement: its kind from the leaf code, its name from
 * the two GUIDs, its target from the event source and the stored two-level event type. The event
 * lookup tries three sources in turn and ends in a fixed text, so it never returns a negative id
 * for a missing row.
 */
#include "auditlog/AuditLogAction.h"

#include "Brisen/EventStaticSection.h"
#include "auditlog/AuditLogCodeTexts.h"

namespace Morv {

namespace {

constexpr int32_t acknowledgeTextId = 4196;
constexpr int32_t unknownTextId = 523;
constexpr int32_t noLegacyCode = 2147483647;

constexpr AuditLogCodeText acknowledgementTypes[] = {
    {305101, 1857},  // "Confirmation Request"
    {305102, 1858},  // "Confirmation Completed"
    {305103, 1859},  // "Forwarding Request"
    {305104, 1860},  // "Forwarding Confirmed"
};

// Legacy event codes that neither event table names.
constexpr AuditLogCodeText legacyEventTexts[] = {
    {1260000000, 5611},  // "VELMOR Start"
    {1260000001, 5612},  // "VELMOR Stop"
    {300021, 5428},      // "Log Almost Full"
    {300022, 5429},      // "Low Battery"
};

}  // namespace

Q7String AuditLogServiceActionAck::categoryText() const { return text(acknowledgeTextId); }

Q7String AuditLogServiceActionAck::typeText() const {
    const int32_t id = textIdOf(code, acknowledgementTypes);
    return id < 0 ? Q7String() : text(id);
}

Q7String AuditLogServiceActionAck::nameText() const {
    // When both GUIDs are null this branch is taken, and guidName gets the null GUID.
    if (fromGuid == MORVGUID::nullGuid()) return guidName(toGuid);
    if (toGuid == MORVGUID::nullGuid()) return guidName(fromGuid);
    const Q7String from = guidName(fromGuid);
    const Q7String to = guidName(toGuid);
    return Q7String().format(u"%@=>%@", &from, &to);
}

int32_t AuditLogServiceActionAck::eventTextIdOf(uint32_t level1, int32_t level2) {
    // A zero second level is answered before the tables are consulted, so a row for it would have
    // no effect.
    if (level2 == 0) return unknownTextId;
    int32_t id = eventTextId(level1, level2);
    if (id < 0) {
        const int32_t number = Event::protocolEventFromType(level1, level2);
        if (number != -1) id = protocolEventTextId(number);
    }
    // Still negative if the type has no protocol number or that number has no row. The legacy
    // lookup signals failure with 2147483647 instead of -1; a type that maps to 300021 ends as
    // text 5428.
    if (id < 0) {
        const int32_t legacy = Event::q7EventFromType(level1, level2);
        if (legacy != noLegacyCode) id = textIdOf(legacy, legacyEventTexts);
    }
    return id < 0 ? unknownTextId : id;
}

Q7String AuditLogServiceActionAck::targetText() const {
    const Q7String source = guidName(eventSourceGuid);
    const Q7String event = text(eventTextIdOf(static_cast<uint32_t>(eventLevel1), eventLevel2));
    return Q7String().format(u"%@-%S", &source, event.c_str());
}

}  // namespace Morv
