/*
 * Turns stored recording, service and analytics records into display text. Targets combine names
 * resolved from GUIDs with strings saved in the record; details are chosen by the record's leaf
 * code, and an unknown code gives an empty string. Texts are fetched by id when the method is
 * called, so only codes and raw values need storing.
 */
#include "auditlog/AuditLogRecording.h"

#include "auditlog/AuditLogCodeTexts.h"
#include "ui/ProductIdentity.h"

namespace Morv {

namespace {

constexpr AuditLogCodeText instantTexts[] = {{303101, 1564}, {303102, 1565}};
constexpr AuditLogCodeText scheduleTexts[] = {{303201, 1790}, {303202, 3886}};
constexpr AuditLogCodeText statusTexts[] = {{304201, 3852}, {304202, 3853}};
constexpr AuditLogCodeText engineTexts[] = {{307101, 5939}, {307102, 5940}};

// The registered and unregistered texts of the service kinds 11 (recording), 12 (backup),
// 13 (streaming) and 14 (monitoring).
struct ServiceKindTexts {
    uint32_t kind;
    int32_t registered;
    int32_t unregistered;
};
// The text ids don't follow the order of the kinds (12 has 1504, 14 has 1500), so they are looked
// up rather than calculated.
constexpr ServiceKindTexts serviceKindTexts[] = {
    {11, 1498, 1499},
    {12, 1504, 1505},
    {13, 1502, 1503},
    {14, 1500, 1501},
};

}  // namespace

Q7String AuditLogServiceRecording::targetText() const {
    // Named locals are needed because format takes the strings by address.
    const Q7String first = guidName(recordingGuid1);
    const Q7String second = guidName(recordingGuid2);
    return Q7String().format(u"%@(%@)-(%@)", &first, &second, &recordingText);
}

Q7String AuditLogServiceRecording::detailText() const {
    const int32_t id = textIdOf(code, instantTexts);
    return id < 0 ? Q7String() : text(id);
}

Q7String AuditLogServiceRecordingSchedule::detailText() const {
    const int32_t id = textIdOf(code, scheduleTexts);
    return id < 0 ? Q7String() : withCommentTail(text(id));
}

Q7String AuditLogServiceService::targetText() const {
    Q7String result = guidName(serviceGuid);
    // The remote-access client's brand shows no parenthesised names.
    if (productIdentity.productType != productTypeClient && !serviceName.isEmpty())
        result.appendFormat(u"(%@)", &serviceName);
    return result;
}

Q7String AuditLogServiceServiceRegister::detailText() const {
    if (code != 304101 && code != 304102) return Q7String();
    const bool registered = code == 304101;
    // A level of 0x0C05 shifts to 0x0C, kind 12, so code 304101 yields text 1504 and 304102 yields
    // 1505.
    const uint32_t kind = (serviceGuid.level() >> 8) & 0xFF;
    for (const ServiceKindTexts& row : serviceKindTexts)
        if (row.kind == kind) return text(registered ? row.registered : row.unregistered);
    // A kind without texts of its own: the same English words in every language.
    return Q7String(registered ? u"Service Registered" : u"Service Unregistered");
}

Q7String AuditLogServiceServiceStatus::detailText() const {
    const int32_t id = textIdOf(code, statusTexts);
    return id < 0 ? Q7String() : text(id);
}

Q7String AuditLogServiceVideoAnalyticsEngine::detailText() const {
    const int32_t id = textIdOf(code, engineTexts);
    if (id < 0) return Q7String();
    // %S takes a raw character pointer, unlike %@, which takes a string's address. The temporary
    // behind c_str() lives until the whole return expression is done.
    return Q7String().format(u"%S [%@] -> [%@]", text(id).c_str(), &oldEngine, &newEngine);
}

}  // namespace Morv
