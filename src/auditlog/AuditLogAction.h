// Event actions of the service family: a user requested or completed the confirmation of an
// event, or requested or confirmed its forwarding to another user. The acknowledgement names
// its event by the two-level event type, through its own tables and the event catalogue.
#pragma once

#include "auditlog/AuditLogService.h"

namespace Morv {

class AuditLogServiceAction : public AuditLogLevel<AuditLogServiceAction, AuditLogService, 305000> {
public:
    using AuditLogLevel::AuditLogLevel;

    const MORVGUID& action() const { return actionGuid; }
    void setActionGuid(const MORVGUID& value) { actionGuid = value; }

protected:
    MORVGUID actionGuid = MORVGUID::nullGuid();

public:
    static constexpr auto fields = std::tuple{record::field(&AuditLogServiceAction::actionGuid, 1, u"")};
};

// Leaf codes: 305101 confirmation requested, 305102 confirmation completed, 305103 forwarding
// requested, 305104 forwarding confirmed.
class AuditLogServiceActionAck : public AuditLogLevel<AuditLogServiceActionAck, AuditLogServiceAction, 305100> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String categoryText() const override;
    Q7String typeText() const override;
    // Who handed the event to whom: "from=>to", or the one of them that is set.
    Q7String nameText() const override;
    // The event source's name, a hyphen and the event's text.
    Q7String targetText() const override;
    Q7String detailText() const override { return note; }

    // The string-table id of the event, "Unknown" when nothing names it.
    static int32_t eventTextIdOf(uint32_t level1, int32_t level2);

    const MORVGUID& eventSource() const { return eventSourceGuid; }
    const MORVGUID& from() const { return fromGuid; }
    const MORVGUID& to() const { return toGuid; }
    int32_t level1() const { return eventLevel1; }
    int32_t level2() const { return eventLevel2; }
    void setEventSource(const MORVGUID& value) { eventSourceGuid = value; }
    void setFrom(const MORVGUID& value) { fromGuid = value; }
    void setTo(const MORVGUID& value) { toGuid = value; }
    void setEvent(int32_t level1, int32_t level2) { eventLevel1 = level1, eventLevel2 = level2; }

protected:
    MORVGUID eventSourceGuid = MORVGUID::nullGuid();
    MORVGUID fromGuid = MORVGUID::nullGuid();
    MORVGUID toGuid = MORVGUID::nullGuid();
    int32_t eventLevel1 = 0;
    int32_t eventLevel2 = 0;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogServiceActionAck::eventSourceGuid, 1, u""),
        record::field(&AuditLogServiceActionAck::fromGuid, 2, u""),
        record::field(&AuditLogServiceActionAck::toGuid, 3, u""),
        record::field(&AuditLogServiceActionAck::eventLevel1, 4, u""),
        record::field(&AuditLogServiceActionAck::eventLevel2, 5, u""),
    };
};

// The acknowledgement's own tables: the text id of a full event type, and of a device-protocol
// event number; -1 for a key without a row.
int32_t eventTextId(uint32_t level1, int32_t level2);
int32_t protocolEventTextId(int32_t number);

}  // namespace Morv
