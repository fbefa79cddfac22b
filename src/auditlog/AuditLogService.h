// The service family of audit records and its setup branch: changes of the server's
// configuration and system operations, the suite's removal (leaf code 306308) among them.
#pragma once

#include "auditlog/AuditLog.h"

namespace Morv {

// Common parent of the service records; it adds no fields or texts, only a level in the class
// hierarchy with code 300000.
class AuditLogService : public AuditLogLevel<AuditLogService, AuditLog, 300000> {
public:
    using AuditLogLevel::AuditLogLevel;
};

// Holds the GUID and name of the changed item for all setup kinds below. The target comes from the
// stored name, not from the GUID, so a later rename doesn't alter what an old record shows.
class AuditLogServiceSetup : public AuditLogLevel<AuditLogServiceSetup, AuditLogService, 301000> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String targetText() const override;
    // Kinds that don't override this need their leaf codes listed in the shared setup table, or
    // their detail stays empty.
    Q7String detailText() const override;

    const MORVGUID& setup() const { return setupGuid; }
    const Q7String& name() const { return setupName; }
    // Sets the GUID alone; the name has to be set separately, since neither setter updates the
    // other.
    void setSetupGuid(const MORVGUID& value) { setupGuid = value; }
    void setSetupName(const Q7String& value) { setupName = value; }

protected:
    MORVGUID setupGuid = MORVGUID::nullGuid();
    Q7String setupName;

public:
    // Must stay below the data members: a static member's initializer can name only members
    // already declared. Field numbers start again at 1 in each class that adds fields, so the
    // qualifier of a derived kind is also number 1.
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogServiceSetup::setupGuid, 1, u""),
        record::field(&AuditLogServiceSetup::setupName, 2, u""),
    };
};

// A setup kind that adds no field and keeps the setup texts.
template <typename Self, uint32_t ClassCode>
class AuditLogServiceSetupKind : public AuditLogLevel<Self, AuditLogServiceSetup, ClassCode> {
public:
    using AuditLogLevel<Self, AuditLogServiceSetup, ClassCode>::AuditLogLevel;
};

// A setup kind that adds a qualifier to the setup's name.
template <typename Self, uint32_t ClassCode>
class AuditLogServiceSetupQualified : public AuditLogServiceSetupKind<Self, ClassCode> {
public:
    using AuditLogServiceSetupKind<Self, ClassCode>::AuditLogServiceSetupKind;

    const Q7String& recordQualifier() const { return qualifier; }
    void setQualifier(const Q7String& value) { qualifier = value; }

protected:
    Q7String qualifier;

public:
    static constexpr auto fields = std::tuple{record::field(&AuditLogServiceSetupQualified::qualifier, 1, u"")};
};

// Adds only the bracketed qualifier to the target; the detail for codes such as 301101 comes from
// the inherited setup lookup.
class AuditLogServiceSetupDevice : public AuditLogServiceSetupQualified<AuditLogServiceSetupDevice, 301100> {
public:
    using AuditLogServiceSetupQualified::AuditLogServiceSetupQualified;
    Q7String targetText() const override;
};

// Takes its two names from the AuditLogNamedPair base instead of declaring them, and joins them to
// the setup name in the target.
class AuditLogServiceSetupDeviceGroup : public AuditLogServiceSetupKind<AuditLogServiceSetupDeviceGroup, 301200>,
                                        public AuditLogNamedPair {
public:
    using AuditLogServiceSetupKind::AuditLogServiceSetupKind;
    Q7String targetText() const override;

    // Declaring the name here hides the setup's own fields, so that this level describes the pair
    // and not the parent's members again.
    static constexpr auto fields = pairFields;
};

// The expansion already ends in a semicolon, so the uses below carry none.
#define MORV_AUDIT_SETUP_KIND(Name, classCode)                                  \
    class Name : public AuditLogServiceSetupKind<Name, classCode> {             \
    public:                                                                     \
        using AuditLogServiceSetupKind::AuditLogServiceSetupKind;               \
    };
// These kinds differ only in type and class code. Their leaf codes lie just above it, as 301301 to
// 301303 do for 301300, and a new leaf needs a row in the shared setup table.
MORV_AUDIT_SETUP_KIND(AuditLogServiceSetupLayout, 301300)
MORV_AUDIT_SETUP_KIND(AuditLogServiceSetupLayoutSeq, 301400)
MORV_AUDIT_SETUP_KIND(AuditLogServiceSetupCameraSeq, 301500)
MORV_AUDIT_SETUP_KIND(AuditLogServiceSetupMap, 301600)
MORV_AUDIT_SETUP_KIND(AuditLogServiceSetupBrowser, 301700)
MORV_AUDIT_SETUP_KIND(AuditLogServiceSetupUserGroup, 301800)
#undef MORV_AUDIT_SETUP_KIND

class AuditLogServiceSetupUser : public AuditLogServiceSetupQualified<AuditLogServiceSetupUser, 301900> {
public:
    using AuditLogServiceSetupQualified::AuditLogServiceSetupQualified;
    Q7String targetText() const override;
    Q7String detailText() const override;
};

// Codes from 306100 up fall outside the parent's 301000 block; the class derives from the setup
// for its GUID, name and target text, not because of its number.
class AuditLogServiceSetupBackup : public AuditLogServiceSetupKind<AuditLogServiceSetupBackup, 306100> {
public:
    using AuditLogServiceSetupKind::AuditLogServiceSetupKind;
    Q7String detailText() const override;
};

class AuditLogServiceSetupStorage : public AuditLogServiceSetupKind<AuditLogServiceSetupStorage, 306200> {
public:
    using AuditLogServiceSetupKind::AuditLogServiceSetupKind;
    Q7String detailText() const override;
};

class AuditLogServiceSetupSystem : public AuditLogServiceSetupKind<AuditLogServiceSetupSystem, 306300> {
public:
    using AuditLogServiceSetupKind::AuditLogServiceSetupKind;
    // Adds the loopback address for certain operations whose record has no user address, so
    // overriding the detail alone would not be enough for this kind.
    Q7String nameText() const override;
    Q7String detailText() const override;
};

// The leaf code of the record the uninstaller leaves when it removes the suite.
constexpr uint32_t auditCodeSuiteRemoved = 306308;

}  // namespace Morv
