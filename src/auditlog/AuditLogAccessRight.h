// The access-right branch of the service family: device access authorities, permissions
// (user rights) and IP access ranges added, deleted, set or removed.
#pragma once

#include "auditlog/AuditLogLists.h"
#include "auditlog/AuditLogService.h"

namespace Morv {

// Leaf codes: 302101 and 302102 device access authority added and deleted, 302201 and 302202
// permission added and deleted, 302301 and 302302 IP access set and removed.
class AuditLogServiceAccessRight : public AuditLogLevel<AuditLogServiceAccessRight, AuditLogService, 302000> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String nameText() const override { return rightNameText(); }
    Q7String detailText() const override;

    const MORVGUID& right() const { return rightGuid; }
    const Q7String& recordRightName() const { return rightName; }
    void setRight(const MORVGUID& guid, const Q7String& name) { rightGuid = guid, rightName = name; }

protected:
    // The right's current name, else the stored one.
    Q7String rightNameText() const;

    MORVGUID rightGuid = MORVGUID::nullGuid();
    Q7String rightName;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogServiceAccessRight::rightGuid, 1, u""),
        record::field(&AuditLogServiceAccessRight::rightName, 2, u""),
    };
};

class AuditLogServiceAccessRightDevice
    : public AuditLogLevel<AuditLogServiceAccessRightDevice, AuditLogServiceAccessRight, 302100>,
      public AuditLogNamedPair {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String targetText() const override;

    static constexpr auto fields = pairFields;
};

class AuditLogServiceAccessRightAuth
    : public AuditLogLevel<AuditLogServiceAccessRightAuth, AuditLogServiceAccessRight, 302200> {
public:
    using AuditLogLevel::AuditLogLevel;
    // One line per known authority, each indented by four blanks.
    Q7String targetText() const override;

    // The name of one authority code; empty for a code without one.
    static Q7String authorityText(int32_t authority);

    const std::vector<int32_t>& recordAuthorities() const { return authorities; }
    void setAuthorities(const std::vector<int32_t>& value) { authorities = value; }

protected:
    std::vector<int32_t> authorities;

public:
    static constexpr auto fields = std::tuple{auditList(&AuditLogServiceAccessRightAuth::authorities, 1)};
};

// Entry i is the range from startAddresses[i] to endAddresses[i], allowed when allowFlags[i]
// is set. The lists are stored as they are; the texts use the entries all three hold.
class AuditLogServiceAccessRightAddress
    : public AuditLogLevel<AuditLogServiceAccessRightAddress, AuditLogServiceAccessRight, 302300> {
public:
    using AuditLogLevel::AuditLogLevel;
    // The address record names its user as every record does and shows the right as its target.
    Q7String nameText() const override { return AuditLog::nameText(); }
    Q7String targetText() const override { return rightNameText(); }
    Q7String detailText() const override;

    const std::vector<bool>& recordAllowFlags() const { return allowFlags; }
    const std::vector<Q7String>& recordStartAddresses() const { return startAddresses; }
    const std::vector<Q7String>& recordEndAddresses() const { return endAddresses; }
    void setRanges(const std::vector<bool>& allow, const std::vector<Q7String>& start, const std::vector<Q7String>& end) {
        allowFlags = allow, startAddresses = start, endAddresses = end;
    }

protected:
    std::vector<bool> allowFlags;
    std::vector<Q7String> startAddresses;
    std::vector<Q7String> endAddresses;

public:
    static constexpr auto fields = std::tuple{
        auditList(&AuditLogServiceAccessRightAddress::allowFlags, 1),
        auditList(&AuditLogServiceAccessRightAddress::startAddresses, 2),
        auditList(&AuditLogServiceAccessRightAddress::endAddresses, 3),
    };
};

}  // namespace Morv
