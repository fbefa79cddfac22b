#include "admin/AdminExtraSetup.h"

#include "ui/ProductIdentity.h"

namespace Morv {

namespace {

// The OEM whose builds have no update server of their own.
constexpr int32_t oemWithoutUpdateServer = 29;

Q7String& defaultUpdateHost() {
    static Q7String host;
    return host;
}

using Buzzer = AdminExtraSetup::SystemNotification::BuzzerNotification;
using Notification = AdminExtraSetup::SystemNotification;
using IAM = AdminExtraSetup::IAMSetting;

// Whether the record at key was there and could be read. A failed read may stop inside the
// record's groups: the archive is led back out so that the items after it are still found.
bool readOlderRecord(Q7Archive& archive, uint8_t key, Q7Object& record) {
    const size_t depth = archive.path().size();
    try {
        return archive.readObject(key, record, u"");
    } catch (const Q7Exception&) {
        archive.pathOutTo(depth);
        return false;
    }
}

}  // namespace

AdminExtraSetup::C2ZeroUpgrade::C2ZeroUpgrade() {
    if (productIdentity.oemCode != oemWithoutUpdateServer) host = defaultUpdateHost();
}

void AdminExtraSetup::C2ZeroUpgrade::setDefaultHost(const Q7String& host) {
    defaultUpdateHost() = host;
}

Q7String AdminExtraSetup::C2ZeroUpgrade::defaultHost() {
    return defaultUpdateHost();
}

AdminExtraSetup::DatabaseInfo::DatabaseInfo() {
    // Whether enciphering succeeded is not kept: without the installation's keys the user
    // stays without cipher text.
    user.set(Q7String(u"root"));
}

AdminExtraSetup::~AdminExtraSetup() = default;

Q7Object* AdminExtraSetup::clone() const {
    return new AdminExtraSetup(*this);
}

void AdminExtraSetup::assign(const AdminExtraSetup& other) {
    if (this == &other) return;
    *this = other;
}

bool AdminExtraSetup::equals(const AdminExtraSetup& other) const {
    return value1 == other.value1 && value2 == other.value2 && value3 == other.value3 && value4 == other.value4 &&
           value13 == other.value13 && security.equals(other.security) && event.equals(other.event) &&
           c2ZeroUpgrade.equals(other.c2ZeroUpgrade) && videoAnalytics.equals(other.videoAnalytics) &&
           backupSchedule.equals(other.backupSchedule) && personMatchSearchInfo.equals(other.personMatchSearchInfo) &&
           databaseInfo.equals(other.databaseInfo) && !systemNotification.notEquals(other.systemNotification) &&
           osdWatermark.equals(other.osdWatermark) && iamSetting.equals(other.iamSetting) && domain.equals(other.domain);
}

void AdminExtraSetup::archive(Q7Archive& archive) const {
    archive.write<bool>(1, value1, u"");
    archive.write<uint32_t>(2, value2, u"");
    archive.write<bool>(3, value3, u"");
    archive.write<bool>(4, value4, u"");
    // The buzzer settings as older readers find them; a buzzer entry of another class writes
    // nothing there.
    if (const auto buzzer = systemNotification.notification<Buzzer>(Notification::buzzerKind))
        archive.writeObject(5, *buzzer, u"");
    archive.writeObject(6, security, u"");
    archive.writeObject(7, event, u"");
    archive.writeObject(8, c2ZeroUpgrade, u"");
    archive.writeObject(9, videoAnalytics, u"");
    archive.writeObject(11, backupSchedule, u"");
    archive.writeObject(12, personMatchSearchInfo, u"");
    archive.write<uint8_t>(13, value13, u"");
    archive.writeObject(14, systemNotification.makeNotificationDeprecated(), u"");
    archive.writeObject(16, databaseInfo, u"");
    archive.writeObject(17, systemNotification, u"");
    archive.writeObject(18, iamSetting, u"");
    archiveOlderIdentityProvider(archive);
    archive.writeObject(19, osdWatermark, u"");
    archive.writeObject(20, domain, u"");
}

// The selected provider's record where older readers look for it, only when it is usable. A
// stored value that cannot be decoded writes nothing there.
void AdminExtraSetup::archiveOlderIdentityProvider(Q7Archive& archive) const {
    bool active = false;
    try {
        active = iamSetting.isActive(iamSetting.selectedKind);
    } catch (...) {
        active = false;
    }
    if (!active) return;
    if (iamSetting.selectedKind == IAM::ldapKind) {
        if (const auto ldap = iamSetting.selectedLdap()) archive.writeObject(10, *ldap, u"");
    } else if (iamSetting.selectedKind == IAM::activeDirectoryKind) {
        if (const auto directory = iamSetting.selectedActiveDirectory()) archive.writeObject(15, *directory, u"");
    }
}

void AdminExtraSetup::unarchive(Q7Archive& archive) {
    archive.read<bool>(1, value1, u"");
    archive.read<uint32_t>(2, value2, u"");
    archive.read<bool>(3, value3, u"");
    archive.read<bool>(4, value4, u"");
    archive.readObject(6, security, u"");
    archive.readObject(7, event, u"");
    archive.readObject(8, c2ZeroUpgrade, u"");
    archive.readObject(9, videoAnalytics, u"");
    archive.readObject(11, backupSchedule, u"");
    archive.readObject(12, personMatchSearchInfo, u"");
    // Archives older than the item hold no such setting.
    if (!archive.read<uint8_t>(13, value13, u"")) value13 = 0;
    archive.readObject(16, databaseInfo, u"");
    if (!archive.readObject(17, systemNotification, u"")) readOlderNotification(archive);
    if (!archive.readObject(18, iamSetting, u"")) readOlderIdentityProvider(archive);
    archive.readObject(19, osdWatermark, u"");
    archive.readObject(20, domain, u"");
}

// The older layout: the pop-up switch at key 14 and the buzzer settings at key 5.
void AdminExtraSetup::readOlderNotification(Q7Archive& archive) {
    NotificationDeprecated old;
    archive.readObject(14, old, u"");
    systemNotification.isCurrentFormat = false;
    systemNotification.applyNotificationDeprecated(old);
    if (const auto buzzer = systemNotification.notification<Buzzer>(Notification::buzzerKind))
        archive.readObject(5, *buzzer, u"");
}

// The older layout: an Active Directory record at key 15 and an LDAP record at key 10. Both
// are kept when both are there; LDAP, when usable, is the one selected. A record that cannot
// be read is passed over.
void AdminExtraSetup::readOlderIdentityProvider(Q7Archive& archive) {
    IAM::ActiveDirectory directory;
    if (readOlderRecord(archive, 15, directory))
        iamSetting.select(IAM::activeDirectoryKind, VariableType(static_cast<const Q7Object&>(directory)));
    IAM::LDAP ldap;
    if (readOlderRecord(archive, 10, ldap) && !ldap.settings.empty() && ldap.settings.front().isComplete())
        iamSetting.select(IAM::ldapKind, VariableType(static_cast<const Q7Object&>(ldap)));
}

void AdminExtraSetup::write(Q7Stream& stream) const {
    record::writeScalar<bool>(stream, value1);
    record::writeScalar<uint32_t>(stream, value2);
    record::writeScalar<bool>(stream, value3);
    record::writeScalar<bool>(stream, value4);
    security.write(stream);
    event.write(stream);
    c2ZeroUpgrade.write(stream);
    videoAnalytics.write(stream);
    backupSchedule.write(stream);
    personMatchSearchInfo.write(stream);
    record::writeScalar<uint8_t>(stream, value13);
    databaseInfo.write(stream);
    systemNotification.write(stream);
    osdWatermark.write(stream);
    iamSetting.write(stream);
    domain.write(stream);
}

void AdminExtraSetup::read(Q7Stream& stream) {
    value1 = record::readScalar<bool>(stream);
    value2 = record::readScalar<uint32_t>(stream);
    value3 = record::readScalar<bool>(stream);
    value4 = record::readScalar<bool>(stream);
    security.read(stream);
    event.read(stream);
    c2ZeroUpgrade.read(stream);
    videoAnalytics.read(stream);
    backupSchedule.read(stream);
    personMatchSearchInfo.read(stream);
    value13 = record::readScalar<uint8_t>(stream);
    databaseInfo.read(stream);
    systemNotification.read(stream);
    osdWatermark.read(stream);
    iamSetting.read(stream);
    domain.read(stream);
}

}  // namespace Morv
