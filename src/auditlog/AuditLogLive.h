// Live records of the client family: what a user did while watching live video (PTZ control,
// alarm outputs and beeps, colour control, audio, live connections and sequences, action
// panes). Each names the camera it concerned (the subject) and the site that owns it.
#pragma once

#include <typeinfo>

#include "Q7Foundation/Q7RecordRules.h"
#include "auditlog/AuditLogClient.h"

namespace Morv {

class AuditLogClientLive : public AuditLogLevel<AuditLogClientLive, AuditLogClient, 201000> {
public:
    using AuditLogLevel::AuditLogLevel;
    // The subject's name, with the owner's in parentheses.
    Q7String targetText() const override;
    MORVGUID targetGuid() const override { return subjectGuid; }

    const MORVGUID& owner() const { return ownerGuid; }
    const MORVGUID& subject() const { return subjectGuid; }
    void setOwner(const MORVGUID& value) { ownerGuid = value; }
    void setSubject(const MORVGUID& value) { subjectGuid = value; }

protected:
    // For the classes whose records may repeat: the same action of the same class on the same
    // subject and owner.
    bool repeats(const AuditLog& other) const {
        if (!isRepeatable() || other.leafCode() != code || typeid(other) != typeid(*this)) return false;
        const auto& same = static_cast<const AuditLogClientLive&>(other);
        return same.subjectGuid == subjectGuid && same.ownerGuid == ownerGuid;
    }

    MORVGUID ownerGuid = MORVGUID::nullGuid();
    MORVGUID subjectGuid = MORVGUID::nullGuid();

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogClientLive::ownerGuid, 1, u""),
        record::field(&AuditLogClientLive::subjectGuid, 2, u""),
    };
};

// Leaf codes 201101 to 201113: pan and tilt, zoom, focus, iris, preset, menu, network
// keyboard, pan-tilt-zoom, the three resets, begin and end of a control.
class AuditLogClientLivePTZ : public AuditLogLevel<AuditLogClientLivePTZ, AuditLogClientLive, 201100> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String detailText() const override;
    // The continuous controls repeat.
    bool isRepeatable() const override;
    bool isRepeatOf(const AuditLog& other) const override { return repeats(other); }

    int32_t recordCommand() const { return command; }
    int32_t recordParameter() const { return parameter; }
    int8_t recordResult() const { return result; }
    void setControl(int32_t commandValue, int32_t parameterValue, int8_t resultValue) {
        command = commandValue, parameter = parameterValue, result = resultValue;
    }

protected:
    int32_t command = 0;
    int32_t parameter = 0;
    int8_t result = 0;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogClientLivePTZ::command, 1, u""),
        record::field(&AuditLogClientLivePTZ::parameter, 2, u""),
        record::row(&AuditLogClientLivePTZ::result, 3, u"").omittedWhen(0),
    };
};

// Leaf codes: 201202 a beep, any other an alarm output.
class AuditLogClientLiveAlarmOut : public AuditLogLevel<AuditLogClientLiveAlarmOut, AuditLogClientLive, 201200> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String detailText() const override;

    bool recordSwitchedOn() const { return switchedOn; }
    void setSwitchedOn(bool value) { switchedOn = value; }

protected:
    bool switchedOn = false;

public:
    static constexpr auto fields = std::tuple{record::field(&AuditLogClientLiveAlarmOut::switchedOn, 1, u"")};
};

// Leaf codes: 201301 colour control (repeats), 201302 its reset.
class AuditLogClientLiveColorControl
    : public AuditLogLevel<AuditLogClientLiveColorControl, AuditLogClientLive, 201300> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String detailText() const override;
    bool isRepeatable() const override { return code == 201301; }
    bool isRepeatOf(const AuditLog& other) const override { return repeats(other); }
};

// Leaf codes: 201401 listen, 201403 broadcast, any other talk.
class AuditLogClientLiveAudio : public AuditLogLevel<AuditLogClientLiveAudio, AuditLogClientLive, 201400> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String detailText() const override;

    const Q7String& recordBroadcastTarget() const { return broadcastTarget; }
    bool recordSwitchedOn() const { return switchedOn; }
    void setAudio(const Q7String& target, bool on) { broadcastTarget = target, switchedOn = on; }

protected:
    Q7String broadcastTarget;
    bool switchedOn = false;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogClientLiveAudio::broadcastTarget, 1, u""),
        record::field(&AuditLogClientLiveAudio::switchedOn, 2, u""),
    };
};

// Leaf codes: 201501 login, 201502 and 201503 login failed, 201504 logout, 201515 to 201518
// layout and camera sequences started and stopped. The stored names stand in for GUIDs the
// resolver does not name.
class AuditLogClientLiveConnective
    : public AuditLogLevel<AuditLogClientLiveConnective, AuditLogClientLive, 201500> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String targetText() const override;
    Q7String detailText() const override;

    int32_t recordResult() const { return result; }
    const Q7String& recordSubjectName() const { return subjectName; }
    const Q7String& recordOwnerName() const { return ownerName; }
    void setResult(int32_t value) { result = value; }
    void setNames(const Q7String& subject, const Q7String& owner) { subjectName = subject, ownerName = owner; }

protected:
    int32_t result = 0;
    Q7String subjectName;
    Q7String ownerName;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogClientLiveConnective::result, 1, u""),
        record::field(&AuditLogClientLiveConnective::subjectName, 16, u""),
        record::field(&AuditLogClientLiveConnective::ownerName, 17, u""),
    };
};

// Leaf codes: 201601 pane added, 201602 pane removed.
class AuditLogClientLiveActionPane
    : public AuditLogLevel<AuditLogClientLiveActionPane, AuditLogClientLive, 201600> {
public:
    using AuditLogLevel::AuditLogLevel;
    // The subject's name, else the stored one; the owner plays no part.
    Q7String targetText() const override;
    Q7String detailText() const override;

    const Q7String& recordPaneName() const { return paneName; }
    int32_t recordPaneIndex() const { return paneIndex; }
    const Q7String& recordSubjectName() const { return subjectName; }
    void setPane(const Q7String& name, int32_t index, const Q7String& subject) {
        paneName = name, paneIndex = index, subjectName = subject;
    }

protected:
    Q7String paneName;
    int32_t paneIndex = -1;
    Q7String subjectName;

public:
    static constexpr auto fields = std::tuple{
        record::row(&AuditLogClientLiveActionPane::paneName, 16, u"").whenNotEmpty(),
        record::row(&AuditLogClientLiveActionPane::paneIndex, 17, u"").omittedWhen(-1),
        record::row(&AuditLogClientLiveActionPane::subjectName, 18, u"").whenNotEmpty(),
    };
};

}  // namespace Morv
