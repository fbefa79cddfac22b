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
// A password that cannot be enciphered now is no damage of the record: passed over, the
// record would be lost by the next save, so the failure goes to the caller.
bool readOlderRecord(Q7Archive& archive, uint8_t key, Q7Object& record) {
    const size_t depth = archive.path().size();
    try {
        return archive.readObject(key, record, u"");
    } catch (const PasswordCipherException&) {
        throw;
    } catch (const Q7Exception&) {
        archive.pathOutTo(depth);
        return false;
    }
}

// Whether the settings select the kind and are usable for it; settings that cannot be decoded
// are not.
bool selectedAndActive(const IAM& settings, uint8_t kind) {
    if (settings.selectedKind != kind) return false;
    try {
        return settings.isActive(kind);
    } catch (...) {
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
    // Without the installation's keys the user stays empty (no salt, no cipher text): a
    // default, never a password lost.
    (void)user.set(Q7String(u"root"));
}

AdminExtraSetup::~AdminExtraSetup() = default;

void AdminExtraSetup::assign(const AdminExtraSetup& other) {
    if (this == &other) return;
    *this = other;
}

// The buzzer settings as older readers find them; a buzzer entry of another class writes
// nothing there.
std::shared_ptr<Buzzer> AdminExtraSetup::olderBuzzer() const {
    return systemNotification.notification<Buzzer>(Notification::buzzerKind);
}

AdminExtraSetup::NotificationDeprecated AdminExtraSetup::olderNotification() const {
    return systemNotification.makeNotificationDeprecated();
}

// The selected provider's record where older readers look for it, only when it is usable and
// of the item's kind. A stored value that cannot be decoded writes nothing there.
std::shared_ptr<IAM::LDAP> AdminExtraSetup::olderLdap() const {
    return selectedAndActive(iamSetting, IAM::ldapKind) ? iamSetting.selectedLdap() : nullptr;
}

std::shared_ptr<IAM::ActiveDirectory> AdminExtraSetup::olderActiveDirectory() const {
    return selectedAndActive(iamSetting, IAM::activeDirectoryKind) ? iamSetting.selectedActiveDirectory() : nullptr;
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

}  // namespace Morv
