// What a networked product offers a remote client: the remote protocols and services it
// supports, how many remote users of each kind it admits and which authorities it knows, and
// its remote administration, upgrade, logging and password-recovery features. The holder of a
// record enters the record's object item before calling its archive operations.
#pragma once

#include <cstdint>
#include <set>
#include <tuple>

#include "Q7Foundation/Q7RecordRules.h"

namespace Morv::Q7ProductInfoCaps {

// Protocol and service switches of a product, mostly independent flags. The exception is
// supportWebServer, which unarchive may derive from supportPelvane, so these two have to be looked
// at together when either changes.
class RemoteAccessableCaps : public Q7Object {
public:
    RemoteAccessableCaps() = default;
    // Declaring the copy operations and the destructor suppresses the implicit moves, so passing a
    // temporary copies the sets as well.
    RemoteAccessableCaps(const RemoteAccessableCaps& other) = default;
    RemoteAccessableCaps& operator=(const RemoteAccessableCaps& other) = default;
    ~RemoteAccessableCaps() override;

    void archive(Q7Archive& archive) const override;
    // Reads the rows and then calls webServerFallback with the presence result, so the derived
    // value is in place when this returns.
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    // Unlike unarchive, this applies no fallback: supportWebServer is left as the stream read set
    // it.
    void read(Q7Stream& stream) override;

    bool encryptPassword = false;
    bool supportSSL = false;
    bool supportRtp = false;
    bool supportRtsp = false;
    bool supportAdmin = false;
    bool supportWatch = false;
    bool supportSearch = false;
    bool supportAudio = false;
    bool supportRecord = false;
    bool supportPelvane = false;
    bool supportNamvo = false;
    bool supportDdns = false;
    bool supportOnvif = false;
    bool supportVnc = false;
    uint8_t supportPush = 0;
    uint8_t supportNemlo = 0;
    uint8_t portType = 0;
    // Its row is marked keepWhenAbsent, so an archive without item 18 leaves whatever value the
    // record held before the read.
    uint8_t saveEncryptionType = 0;
    // Archived only when it has elements, so an empty set and a missing item 19 mean the same to a
    // reader.
    std::set<uint8_t> vncEncryptionType;
    bool supportUserIdCaseSensitive = true;
    bool supportControlCenterNonceLogin = false;
    uint8_t supportVoip = 0;
    uint8_t exceptionHandlingVersion = 1;
    std::set<uint16_t> exceptionHandlings;
    std::set<uint16_t> unnamedSet25;
    uint8_t supportIntercom = 0;
    // The initial 1 serves records that are built in memory. After unarchiving without item 28 it
    // does not survive: the value becomes 1 or 0 according to supportPelvane.
    uint8_t supportWebServer = 1;

    using C = RemoteAccessableCaps;
    // One table drives the archive and the stream, so a member without a row here is in neither.
    // The number is the item's identity and not its position: 27 is unused, which makes
    // supportWebServer the twenty-seventh row but item 28, and present[28] follows the item
    // number. The table has to stay below the members, since its initializer can name only what is
    // already declared.
    static constexpr auto fields = std::tuple{
        record::row(&C::encryptPassword, 1, u"encryptPassword"),
        record::row(&C::supportSSL, 2, u"supportSSL"),
        record::row(&C::supportRtp, 3, u"supportRtp"),
        record::row(&C::supportRtsp, 4, u"supportRtsp"),
        record::row(&C::supportAdmin, 5, u"supportAdmin"),
        record::row(&C::supportWatch, 6, u"supportWatch"),
        record::row(&C::supportSearch, 7, u"supportSearch"),
        record::row(&C::supportAudio, 8, u"supportAudio"),
        record::row(&C::supportRecord, 9, u"supportRecord"),
        record::row(&C::supportPelvane, 10, u"supportPelvane"),
        record::row(&C::supportNamvo, 11, u"supportNamvo"),
        record::row(&C::supportDdns, 12, u"supportDdns"),
        record::row(&C::supportOnvif, 13, u"supportOnvif"),
        record::row(&C::supportVnc, 14, u"supportVnc"),
        record::row(&C::supportPush, 15, u"supportPush"),
        record::row(&C::supportNemlo, 16, u"supportNemlo"),
        record::row(&C::portType, 17, u"portType"),
        record::row(&C::saveEncryptionType, 18, u"saveEncryptionType").keepWhenAbsent(),
        record::row(&C::vncEncryptionType, 19, u"vncEncryptionType").whenNotEmpty(),
        record::row(&C::supportUserIdCaseSensitive, 20, u"supportUserIdCaseSensitive").absentAs(true),
        record::row(&C::supportControlCenterNonceLogin, 21, u"supportControlCenterNonceLogin"),
        record::row(&C::supportVoip, 22, u"supportVoip"),
        record::row(&C::exceptionHandlingVersion, 23, u"exceptionHandlingVersion"),
        record::row(&C::exceptionHandlings, 24, u"exceptionHandlings").whenNotEmpty(),
        record::row(&C::unnamedSet25, 25, u"").whenNotEmpty(),
        record::row(&C::supportIntercom, 26, u"supportIntercom"),
        record::row(&C::supportWebServer, 28, u"supportWebServer").keepWhenAbsent(),
    };

private:
    // Records stored before item 28 existed offered the web server exactly with the other
    // protocol.
    void webServerFallback(const record::Presence& present);
};

// User counts and authorities of remote access. The authorities exist twice, as the mask and as a
// set of single values, and the four storing and loading operations bring the set up to date from
// the mask. Code that changes authorities in between and then looks at allAuthorities has to call
// setAllAuthoritiesFromMask itself.
class RemoteAccessCaps : public Q7Object {
public:
    RemoteAccessCaps() = default;
    RemoteAccessCaps(const RemoteAccessCaps& other) = default;
    RemoteAccessCaps& operator=(const RemoteAccessCaps& other) = default;
    ~RemoteAccessCaps() override;

    // Both writers first add the authorities of the mask to allAuthorities.
    void archive(Q7Archive& archive) const override;
    // Loads both authority members and then merges the mask into the set, so a record without item
    // 10 still ends with the bits of its mask.
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;

    // Adds one single-bit value for every bit set in authorities; removes nothing.
    void setAllAuthoritiesFromMask() const;

    // Each count is a single byte, so 255 is the largest number of users it can express.
    uint8_t adminCount = 0;
    uint8_t watchCount = 0;
    uint8_t searchCount = 0;
    uint8_t recordCount = 0;
    uint8_t backupCount = 0;
    uint8_t audioInCount = 0;
    uint8_t audioOutCount = 0;
    uint8_t fandorWizardCount = 0;
    // A mask of up to 32 authority bits.
    uint32_t authorities = 0;
    // A plain byte with its own item, stored independently of twoFAFunctions; no code here derives
    // one from the other.
    uint8_t support2FA = 0;
    std::set<uint8_t> twoFAFunctions;
    // Always holds the single bits of authorities once the record has been stored or read,
    // which is why the const writers may add to it.
    mutable std::set<int32_t> allAuthorities;

    using C = RemoteAccessCaps;
    // Item numbers do not follow the order of declaration: backupCount is declared fifth but is
    // item 11. Items 7 and 10 overlap on purpose of content: the set can also carry values that
    // the mask lacks, because expansion adds and does not remove.
    static constexpr auto fields = std::tuple{
        record::row(&C::adminCount, 1, u"adminCount"),
        record::row(&C::watchCount, 2, u"watchCount"),
        record::row(&C::searchCount, 3, u"searchCount"),
        record::row(&C::recordCount, 4, u"recordCount"),
        record::row(&C::audioInCount, 5, u"audioInCount"),
        record::row(&C::audioOutCount, 6, u"audioOutCount"),
        record::row(&C::authorities, 7, u"authorities"),
        record::row(&C::support2FA, 8, u"support2FA"),
        record::row(&C::twoFAFunctions, 9, u"twoFAFunctions").whenNotEmpty(),
        record::row(&C::allAuthorities, 10, u"allAuthorities").whenNotEmpty(),
        record::row(&C::backupCount, 11, u"backupCount"),
        record::row(&C::fandorWizardCount, 12, u"fandorWizardCount"),
    };
};

// Administration, upgrade, logging and password-recovery features. Two groups of members depend on
// each other: the setup and device-control values that legacyReadRules settles after unarchiving,
// and the recovery values that initPasswordRecoveryCaps sets together. The rest are independent
// values carried by the table.
class RemoteAdminCaps : public Q7Object {
public:
    RemoteAdminCaps() = default;
    RemoteAdminCaps(const RemoteAdminCaps& other) = default;
    RemoteAdminCaps& operator=(const RemoteAdminCaps& other) = default;
    // Assigning from a temporary can take over its sets, but no move constructor is declared, so
    // constructing from a temporary still copies them.
    RemoteAdminCaps& operator=(RemoteAdminCaps&& other) = default;
    ~RemoteAdminCaps() override;

    void archive(Q7Archive& archive) const override;
    // Hands the archive itself to legacyReadRules along with the presence result, because item 16
    // is still unread once the rows are done.
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    // The legacy rules do not run here, so dulvSetupTypeDefault plays no part in loading from a
    // stream.
    void read(Q7Stream& stream) override;

    // Sets the password-recovery members of a model's record from its OEM code, firmware type
    // and reset class (the second byte of the model's descriptor).
    static void initPasswordRecoveryCaps(RemoteAdminCaps& record, int32_t oem, int32_t firmwareType,
                                         uint8_t resetClass, bool unrestrictedReset, bool withMethod103);

    bool remotePanicRecording = false;
    uint8_t upgradeType = 0;
    uint8_t packageSignatureType = 0;
    bool eventLog = false;
    bool debugLog = false;
    bool setupWithExclusion = false;
    // Without item 12 the initial 1 is replaced on unarchiving: a record with setupWithExclusion
    // true gets 1, one with it false gets 0.
    uint8_t setupWithExcludeVersion = 1;
    bool partialSetup = false;
    uint8_t partialSetupVersion = 0;
    uint8_t logType = 0;
    uint8_t logSearchFilter = 0;
    std::set<uint8_t> remoteResetTypes;
    bool deviceInfo = false;
    uint8_t beepControl = 0;
    uint8_t uPnPCheckVersion = 0;
    // Also steers the loading of deviceControlTypes: with version 2 and no item 16, type 1 is
    // added to the set.
    uint16_t deviceControlVersion = 0;
    // Changing this alone is not enough for a model that wants another fallback: with 3 here and
    // the default left at 5, an archive without item 15 yields 5.
    uint8_t dulvSetupType = 5;
    // What dulvSetupType becomes when its item is absent; never stored.
    uint8_t dulvSetupTypeDefault = 5;
    // Read by legacyReadRules and not by the row pass, so that an unreadable item 16 does not make
    // the whole record fail with a Q7Exception.
    std::set<uint16_t> deviceControlTypes;
    uint8_t crmRemoteControlType = 0;
    uint8_t crmRemoteDiagnosisType = 0;
    uint8_t setupType = 1;
    uint8_t instantRecordingType = 0;
    uint8_t dynamicValidValueProtocol = 0;
    // initPasswordRecoveryCaps can add the codes 0, 1, 3, 98, 99 and 103. It removes none, so
    // calling it on a record that already has methods yields the union.
    std::set<uint8_t> passwordReissueMethods;
    // Starts with 2, and initPasswordRecoveryCaps adds to that: full recovery gives {0, 2}, or {0,
    // 1, 2} for OEM 200.
    std::set<int8_t> mandatoryRecoveryAuthTypes{2};
    // Raised to 2 together with the insertion of check 1, which happens for OEM 200 on the
    // full-recovery path.
    uint8_t mandatoryRecoveryAuthTypesUsage = 1;
    // Set to 2 in exactly those branches of initPasswordRecoveryCaps that also insert method 98,
    // so the two should change together.
    uint8_t regModePasswordResetType = 1;
    uint8_t remoteUpgradeProtocolVersion = 0;
    uint8_t cameraRegMapExportVersion = 0;
    uint8_t registerProtocolType = 0;
    std::set<uint8_t> addressConfigurationTypes;
    uint8_t factoryDiagnosisSupportVersion = 0;
    uint8_t remoteKeyboardMouseControlVersion = 0;
    uint8_t troubleshootDumpSupportType = 0;
    // Stays 0 for OEM codes 220 and 620; otherwise initPasswordRecoveryCaps makes it 2 for
    // firmware type 3 and 1 for the rest.
    uint8_t passwordComplexityType = 0;
    uint8_t timeZoneDbVersion = 2;
    // Zero does not outlast the loading of a plain or hybrid recorder, which turns it into 2;
    // network recorders keep it.
    uint8_t remoteCheckProtocolType = 0;
    uint8_t selfGuardCommandProtocolType = 0;
    std::set<uint16_t> siProtocolSupportTypes;
    std::set<uint16_t> unnamedSet39;
    uint8_t unnamedValue40 = 0;
    uint8_t initialAccountConfigType = 0;
    std::set<uint8_t> secureBootSupportTypes;
    uint8_t cameraWebSetupVersion = 0;

    using C = RemoteAdminCaps;
    // Declaration order and item number differ here too: packageSignatureType is the third member
    // but item 42. The readByHook mark on item 16 belongs with the explicit read in
    // legacyReadRules; dropping one without the other would read the item twice or not at all.
    static constexpr auto fields = std::tuple{
        record::row(&C::remotePanicRecording, 1, u"remotePanicRecording"),
        record::row(&C::upgradeType, 2, u"upgradeType"),
        record::row(&C::eventLog, 3, u"eventLog"),
        record::row(&C::debugLog, 4, u"debugLog"),
        record::row(&C::setupWithExclusion, 5, u"setupWithExclusion"),
        record::row(&C::partialSetup, 6, u"partialSetup"),
        record::row(&C::partialSetupVersion, 7, u"partialSetupVersion"),
        record::row(&C::logSearchFilter, 8, u"logSearchFilter"),
        record::row(&C::remoteResetTypes, 9, u"remoteResetTypes").whenNotEmpty(),
        record::row(&C::deviceInfo, 10, u"deviceInfo"),
        record::row(&C::beepControl, 11, u"beepControl"),
        record::row(&C::setupWithExcludeVersion, 12, u"setupWithExcludeVersion").keepWhenAbsent(),
        record::row(&C::uPnPCheckVersion, 13, u"uPnPCheckVersion"),
        record::row(&C::deviceControlVersion, 14, u"deviceControlVersion"),
        record::row(&C::dulvSetupType, 15, u"dulvSetupType").keepWhenAbsent(),
        record::row(&C::deviceControlTypes, 16, u"deviceControlTypes").whenNotEmpty().readByHook(),
        record::row(&C::logType, 17, u"logType"),
        record::row(&C::crmRemoteControlType, 18, u"crmRemoteControlType"),
        record::row(&C::crmRemoteDiagnosisType, 19, u"crmRemoteDiagnosisType"),
        record::row(&C::setupType, 20, u"setupType").absentAs(1),
        record::row(&C::instantRecordingType, 21, u"instantRecordingType"),
        record::row(&C::dynamicValidValueProtocol, 22, u"dynamicValidValueProtocol"),
        record::row(&C::passwordReissueMethods, 23, u"passwordReissueMethods").whenNotEmpty(),
        record::row(&C::regModePasswordResetType, 24, u"regModePasswordResetType"),
        record::row(&C::remoteUpgradeProtocolVersion, 25, u"remoteUpgradeProtocolVersion"),
        record::row(&C::cameraRegMapExportVersion, 26, u"cameraRegMapExportVersion"),
        record::row(&C::registerProtocolType, 27, u"registerProtocolType"),
        record::row(&C::addressConfigurationTypes, 28, u"addressConfigurationTypes").whenNotEmpty(),
        record::row(&C::factoryDiagnosisSupportVersion, 29, u"factoryDiagnosisSupportVersion"),
        record::row(&C::remoteKeyboardMouseControlVersion, 30, u"remoteKeyboardMouseControlVersion"),
        record::row(&C::troubleshootDumpSupportType, 31, u"troubleshootDumpSupportType"),
        record::row(&C::mandatoryRecoveryAuthTypes, 32, u"mandatoryRecoveryAuthTypes").whenNotEmpty(),
        record::row(&C::passwordComplexityType, 33, u"passwordComplexityType"),
        record::row(&C::timeZoneDbVersion, 34, u"timeZoneDbVersion"),
        record::row(&C::remoteCheckProtocolType, 35, u"remoteCheckProtocolType"),
        record::row(&C::mandatoryRecoveryAuthTypesUsage, 36, u"mandatoryRecoveryAuthTypesUsage"),
        record::row(&C::selfGuardCommandProtocolType, 37, u"selfGuardCommandProtocolType"),
        record::row(&C::siProtocolSupportTypes, 38, u"siProtocolSupportTypes").whenNotEmpty(),
        record::row(&C::unnamedSet39, 39, u"").whenNotEmpty(),
        record::row(&C::unnamedValue40, 40, u""),
        record::row(&C::initialAccountConfigType, 41, u"initialAccountConfigType"),
        record::row(&C::packageSignatureType, 42, u"packageSignatureType"),
        record::row(&C::secureBootSupportTypes, 43, u"secureBootSupportTypes").whenNotEmpty(),
        record::row(&C::cameraWebSetupVersion, 44, u"cameraWebSetupVersion"),
    };

private:
    // Older records lacked items 12, 15 and 16: the exclusion version follows the exclusion
    // flag, the setup type takes the record's default, and the device-control types follow
    // the device-control version. A damaged item 16 keeps the types read before it.
    void legacyReadRules(Q7Archive& archive, const record::Presence& present);
};

}  // namespace Morv::Q7ProductInfoCaps
