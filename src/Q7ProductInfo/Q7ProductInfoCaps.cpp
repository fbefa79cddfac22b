/*
 * Moves three remote-feature records between memory and two stored forms: archive and unarchive
 * work on numbered items, write and read on a stream, and both are driven by the class's fields
 * table. Unarchiving can meet absent items, so RemoteAccessableCaps and RemoteAdminCaps follow it
 * with a rule step that uses the presence result. RemoteAccessCaps instead expands its authority
 * mask into a set before storing and after loading. initPasswordRecoveryCaps stands apart and
 * derives the recovery members from a model's codes.
 */
#include "Q7ProductInfo/Q7ProductInfoCaps.h"

#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7ProductInfo/Q7ProductInfo.h"

namespace Morv::Q7ProductInfoCaps {

// ---------------------------------------------------------------------------------------
// RemoteAccessableCaps

RemoteAccessableCaps::~RemoteAccessableCaps() = default;

void RemoteAccessableCaps::archive(Q7Archive& archive) const { record::archiveFields(archive, *this, fields); }

void RemoteAccessableCaps::unarchive(Q7Archive& archive) {
    // The rows are read first because the fallback needs supportPelvane, item 10, from this same
    // archive.
    webServerFallback(record::unarchiveRows(archive, *this, fields));
}

void RemoteAccessableCaps::write(Q7Stream& stream) const { record::writeFields(stream, *this, fields); }

void RemoteAccessableCaps::read(Q7Stream& stream) { record::readFields(stream, *this, fields); }

void RemoteAccessableCaps::webServerFallback(const record::Presence& present) {
    if (!present[28]) supportWebServer = supportPelvane ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// RemoteAccessCaps

RemoteAccessCaps::~RemoteAccessCaps() = default;

void RemoteAccessCaps::setAllAuthoritiesFromMask() const {
    // A mask of 5 inserts 1 and 4; bit 31 ends up as -2147483648 because the set holds signed
    // values.
    for (uint32_t bit = 0; bit < 32; ++bit)
        if (authorities & (1u << bit)) allAuthorities.insert(static_cast<int32_t>(1u << bit));
}

void RemoteAccessCaps::archive(Q7Archive& archive) const {
    // Must precede the row pass, or item 10 could go out without bits newly set in authorities.
    setAllAuthoritiesFromMask();
    record::archiveFields(archive, *this, fields);
}

void RemoteAccessCaps::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
    // Before the load authorities still held the old mask, so the expansion has to wait until
    // here.
    setAllAuthoritiesFromMask();
}

void RemoteAccessCaps::write(Q7Stream& stream) const {
    setAllAuthoritiesFromMask();
    record::writeFields(stream, *this, fields);
}

void RemoteAccessCaps::read(Q7Stream& stream) {
    record::readFields(stream, *this, fields);
    setAllAuthoritiesFromMask();
}

// ---------------------------------------------------------------------------------------
// RemoteAdminCaps

RemoteAdminCaps::~RemoteAdminCaps() = default;

void RemoteAdminCaps::archive(Q7Archive& archive) const { record::archiveFields(archive, *this, fields); }

void RemoteAdminCaps::unarchive(Q7Archive& archive) { legacyReadRules(archive, record::unarchiveRows(archive, *this, fields)); }

void RemoteAdminCaps::write(Q7Stream& stream) const { record::writeFields(stream, *this, fields); }

void RemoteAdminCaps::read(Q7Stream& stream) { record::readFields(stream, *this, fields); }

void RemoteAdminCaps::legacyReadRules(Q7Archive& archive, const record::Presence& present) {
    if (!present[12]) setupWithExcludeVersion = setupWithExclusion ? 1 : 0;
    if (present[14] && deviceControlVersion == 1) deviceControlTypes = {0};
    if (!present[15]) dulvSetupType = dulvSetupTypeDefault;
    if (present[16]) {
        // Taken before the read, so that the handler knows which level to climb back to.
        const size_t depth = archive.path().size();
        try {
            // Reading into a local set means a failure halfway leaves deviceControlTypes as it
            // was.
            std::set<uint16_t> types;
            record::unarchiveList<uint16_t>(archive, 16, types, u"deviceControlTypes");
            deviceControlTypes = std::move(types);
        } catch (const Q7Exception&) {
            // The archive may have been left inside the damaged item.
            archive.pathOutTo(depth);
        }
    } else if (deviceControlVersion == 2) {
        deviceControlTypes.insert(1);
    } else {
        deviceControlTypes.clear();
    }
}

void RemoteAdminCaps::initPasswordRecoveryCaps(RemoteAdminCaps& record, int32_t oem, int32_t firmwareType,
                                               uint8_t resetClass, bool unrestrictedReset, bool withMethod103) {
    auto& methods = record.passwordReissueMethods;
    auto& mandatory = record.mandatoryRecoveryAuthTypes;
    // These two OEM codes leave before method 103 is considered, so both sets stay as the caller
    // passed them.
    if (oem == 220 || oem == 620) {
        record.regModePasswordResetType = 1;
        record.passwordComplexityType = 0;
        return;
    }
    const bool strict = Q7ProductInfo::isOemGroupA(static_cast<uint32_t>(oem)) || firmwareType == 1 ||
                        firmwareType == 3 || firmwareType == 10;
    if (withMethod103) methods.insert(103);
    // Firmware type 3 gives 2, and every other type that gets here gives 1.
    record.passwordComplexityType = strict && firmwareType == 3 ? 2 : 1;
    // The recovery through every method but the reset code, with the mandatory checks that
    // go with it.
    const auto addFullRecovery = [&](std::initializer_list<uint8_t> codes) {
        methods.insert(codes);
        mandatory.insert(0);
        if (oem == 200) {
            mandatory.insert(1);
            record.mandatoryRecoveryAuthTypesUsage = 2;
        }
    };
    // Class 8 is tested before strict, so a strict model of class 8 takes this branch and not the
    // next.
    if (resetClass == 8) {
        record.regModePasswordResetType = 2;
        methods.insert(98);
        if (oem == 520 || firmwareType == 3) {
            methods.insert(3);
            return;
        }
        methods.insert({99, 3, 1});
        if (strict) addFullRecovery({0});
        return;
    }
    // Example: OEM 200, firmware type 1, class 2 and no method 103 turn a fresh record into
    // methods {0, 1, 3, 98, 99}, mandatory checks {0, 1, 2} and usage 2.
    if (strict) {
        record.regModePasswordResetType = 2;
        methods.insert(98);
        if (oem != 520 && firmwareType != 3) addFullRecovery({99, 1, 0});
        if (resetClass == 2) methods.insert(3);
        return;
    }
    // A model that is not strict and fails this test too keeps its reset type and gains no method
    // beyond 103.
    if (unrestrictedReset && resetClass == 2) {
        record.regModePasswordResetType = 2;
        record.passwordComplexityType = 1;
        methods.insert({98, 99, 1});
    }
}

}  // namespace Morv::Q7ProductInfoCaps
