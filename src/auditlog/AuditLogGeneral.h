// The general family of audit records: sessions of the server's users, their log-ins that
// succeeded or failed, log-outs, forced and automatic log-outs and locks.
#pragma once

#include "auditlog/AuditLog.h"

namespace Morv {

class AuditLogGeneral : public AuditLogLevel<AuditLogGeneral, AuditLog, 100000> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String detailText() const override { return generalDetail; }

    const Q7String& recordGeneralDetail() const { return generalDetail; }
    void setGeneralDetail(const Q7String& value) { generalDetail = value; }

protected:
    Q7String generalDetail;

public:
    static constexpr auto fields = std::tuple{record::field(&AuditLogGeneral::generalDetail, 1, u"")};
};

class AuditLogGeneralSession : public AuditLogLevel<AuditLogGeneralSession, AuditLogGeneral, 101000> {
public:
    using AuditLogLevel::AuditLogLevel;

    const Q7String& recordSessionText() const { return sessionText; }
    void setSessionText(const Q7String& value) { sessionText = value; }

protected:
    Q7String sessionText;

public:
    static constexpr auto fields = std::tuple{record::field(&AuditLogGeneralSession::sessionText, 1, u"")};
};

// Leaf codes: 101101 and 101103 success, 101102 failure, 101104 forced log-out, 101105 lock,
// 101106 automatic log-out.
class AuditLogGeneralSessionLogin : public AuditLogLevel<AuditLogGeneralSessionLogin, AuditLogGeneralSession, 101100> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String typeText() const override;
    Q7String nameText() const override { return userName; }
    Q7String targetText() const override;
    Q7String detailText() const override;

    uint32_t recordDisconnectReason() const { return disconnectReason; }
    uint32_t recordLoginFailure() const { return loginFailure; }
    uint32_t recordFailureCount() const { return failureCount; }
    void setDisconnectReason(uint32_t value) { disconnectReason = value; }
    void setLoginFailure(uint32_t value) { loginFailure = value; }
    void setFailureCount(uint32_t value) { failureCount = value; }

protected:
    uint32_t disconnectReason = 0;
    uint32_t loginFailure = 0;
    uint32_t failureCount = 0;

public:
    // The user's name is kept here a second time (the base keeps it only when non-empty);
    // read after the base's, it is the one that counts.
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogGeneralSessionLogin::userName, 1, u""),
        record::field(&AuditLogGeneralSessionLogin::disconnectReason, 2, u""),
        record::field(&AuditLogGeneralSessionLogin::loginFailure, 3, u""),
        record::field(&AuditLogGeneralSessionLogin::failureCount, 4, u""),
    };
};

}  // namespace Morv
