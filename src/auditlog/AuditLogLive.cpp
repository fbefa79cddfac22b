#include "auditlog/AuditLogLive.h"

#include "auditlog/AuditLogCodeTexts.h"
#include "auditlog/AuditLogTextTables.h"
#include "ui/ProductIdentity.h"
#include "ui/StringTable.h"

namespace Morv {

namespace {

constexpr AuditLogCodeText ptzTexts[] = {
    {201101, 4135},  // "Pan Tilt Control"
    {201102, 4137},  // "Zoom Control"
    {201103, 4138},  // "Focus Control"
    {201104, 4139},  // "Iris Control"
    {201106, 4142},  // "Advanced Menu Control"
    {201107, 4143},  // "Controlled via Network Keyboard"
    {201108, 4136},  // "Pan Tilt Zoom Control"
    {201109, 5791},  // "Lens Reset"
    {201110, 5792},  // "Focus Reset"
    {201111, 5793},  // "PTZ Reset"
    {201112, 5827},  // "PTZ Control Begin"
    {201113, 5828},  // "PTZ Control End"
};
constexpr uint32_t ptzPreset = 201105;
constexpr int32_t presetSetupCommand = 15;
constexpr uint32_t ptzRepeatable[] = {201101, 201102, 201103, 201104, 201107, 201108};
// The certification option under which the begin and end of a control tell their outcome.
constexpr uint32_t certFlagControlOutcome = 0x40;

constexpr AuditLogCodeText connectionDoneTexts[] = {
    {201501, 5384},  // "Live Login"
    {201515, 5387},  // "Layout Sequence Start"
    {201516, 5388},  // "Layout Sequence Stop"
    {201517, 5389},  // "Camera Sequence Start"
    {201518, 5390},  // "Camera Sequence Stop"
};
constexpr AuditLogCodeText connectionEndTexts[] = {
    {201502, 5385},  // "Live Login Failed"
    {201503, 5385},
    {201504, 5386},  // "Live Logout"
};
constexpr uint32_t connectionError = 201503;
// A result of 1 is a plain end without a reason.
constexpr int32_t resultWithoutReason = 1;

constexpr AuditLogCodeText paneTexts[] = {{201601, 7250}, {201602, 7251}};

Q7String onOffText(bool on) { return Q7String(currentStringTable[on ? 1968 : 1969]); }

}  // namespace

Q7String AuditLogClientLive::targetText() const {
    return twoNameSummary(subjectGuid, Q7String(), ownerGuid, Q7String());
}

Q7String AuditLogClientLivePTZ::detailText() const {
    Q7String result;
    if (code == ptzPreset) {
        result = text(command == presetSetupCommand ? 4140 : 4141);
    } else {
        const int32_t id = textIdOf(code, ptzTexts);
        if (id >= 0) result = text(id);
    }
    if ((productIdentity.certFlags & certFlagControlOutcome) && (code == 201112 || code == 201113)) {
        result.append(u", ");
        result.append(text(this->result < 0 ? 163 : 409));
    }
    return result;
}

bool AuditLogClientLivePTZ::isRepeatable() const {
    for (uint32_t repeatable : ptzRepeatable)
        if (code == repeatable) return true;
    return false;
}

Q7String AuditLogClientLiveAlarmOut::detailText() const {
    return Q7String().format(u"%S %S", text(code == 201202 ? 3170 : 15).c_str(), onOffText(switchedOn).c_str());
}

Q7String AuditLogClientLiveColorControl::detailText() const { return text(code == 201302 ? 4146 : 4145); }

Q7String AuditLogClientLiveAudio::detailText() const {
    const Q7String onOff = onOffText(switchedOn);
    if (code == 201403) {
        const Q7String broadcast = text(5373);
        if (!broadcastTarget.isEmpty())
            return Q7String().format(u"%S : %S %S", broadcast.c_str(), broadcastTarget.c_str(), onOff.c_str());
        return Q7String().format(u"%S %S", broadcast.c_str(), onOff.c_str());
    }
    return Q7String().format(u"%S %S", text(code == 201401 ? 5371 : 5372).c_str(), onOff.c_str());
}

Q7String AuditLogClientLiveConnective::targetText() const {
    return twoNameSummary(subjectGuid, subjectName, ownerGuid, ownerName);
}

Q7String AuditLogClientLiveConnective::detailText() const {
    const int32_t done = textIdOf(code, connectionDoneTexts);
    if (done >= 0) return text(done);
    const int32_t end = textIdOf(code, connectionEndTexts);
    Q7String detail = end >= 0 ? text(end) : Q7String();
    Q7String reason;
    if (code == connectionError) reason = connectionErrorText(result);
    else if (result != resultWithoutReason) reason = text(disconnectReasonTextId(result));
    if (!reason.isEmpty()) appendDetailLine(detail, reason);
    return detail;
}

Q7String AuditLogClientLiveActionPane::targetText() const {
    const Q7String name = guidNameOr(subjectGuid, subjectName);
    if (name.isEmpty() && subjectGuid != MORVGUID::nullGuid()) return Q7String(unnamedText);
    return name;
}

Q7String AuditLogClientLiveActionPane::detailText() const {
    const int32_t id = textIdOf(code, paneTexts);
    if (id < 0) return Q7String();
    // Panes are counted from one; the index wraps as the 32-bit number it is stored as.
    const int32_t number = static_cast<int32_t>(static_cast<uint32_t>(paneIndex) + 1u);
    Q7String result;
    result.format(u"%S %S %d ", paneName.c_str(), text(4719).c_str(), number);
    result.append(text(id));
    return result;
}

}  // namespace Morv
