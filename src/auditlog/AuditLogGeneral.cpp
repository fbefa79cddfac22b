/*
 * Words a session log-in record for display, picking numbered texts by leaf code. Type, target and
 * detail are worked out separately from the stored fields. Only codes without a fixed detail, such
 * as 101102, build one from the disconnect reason, log-in failure and failure count.
 */
#include "auditlog/AuditLogGeneral.h"

#include "auditlog/AuditLogTextTables.h"
#include "ui/ProductIdentity.h"

namespace Morv {

namespace {

constexpr uint32_t brandGroupWithoutTargets = 7;
// A password refused this many times is reported as that many failures, whatever the count.
constexpr uint32_t reportedFailures = 5;

}  // namespace

Q7String AuditLogGeneralSessionLogin::typeText() const {
    switch (code) {
    case 101102:
    case 101105: return text(1067);
    case 101103:
    case 101104:
    case 101106: return text(1068);
    default: return AuditLogLevel::typeText();
    }
}

Q7String AuditLogGeneralSessionLogin::targetText() const {
    if (productIdentity.productType == brandGroupWithoutTargets) return Q7String();
    return sessionText.isEmpty() ? userAddress : sessionText;
}

Q7String AuditLogGeneralSessionLogin::detailText() const {
    switch (code) {
    case 101101:
    case 101103: return text(409);
    case 101104: return withCommentTail(text(5659));
    case 101105: return text(212);
    case 101106: return text(2941);
    default: break;
    }
    // The real count only opens this branch: with reason 4, failure 12 and a count of 9 the text
    // is given 5, while a count of 4 goes on to the reasons below.
    if (disconnectReason == 4 && loginFailure == 12 && failureCount >= reportedFailures)
        return Q7String().format(text(3560).c_str(), static_cast<int32_t>(reportedFailures));
    Q7String result;
    int32_t reasonId = -1;
    if (disconnectReason != 0) {
        reasonId = disconnectReasonTextId(static_cast<int32_t>(disconnectReason));
        result = text(reasonId);
    }
    if (loginFailure != 0) {
        const int32_t failureId = loginFailureTextId(loginFailure);
        // The same text from both codes is shown once.
        if (failureId >= 0 && failureId != reasonId) {
            // A failure text stands alone when the reason gave none; otherwise it follows in
            // parentheses.
            if (result.isEmpty()) result = text(failureId);
            else result.appendFormat(u" (%S)", text(failureId).c_str());
        }
    }
    return result;
}

}  // namespace Morv
