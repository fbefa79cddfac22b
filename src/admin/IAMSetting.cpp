#include "admin/IAMSetting.h"

#include "admin/HeldRecord.h"
#include "admin/PairVector.h"

namespace Morv {

using IAM = AdminExtraSetup::IAMSetting;
using gr1::mpl::container_ar::SmallKeyObjectPairs;

namespace {

constexpr uint8_t selectedKindKey = 1;
constexpr uint8_t settingsKey = 2;

constexpr uint8_t kindKey = 1;
constexpr uint8_t singleSignOnGroupKey = 2;
constexpr uint8_t entraIdGroupKey = 3;

using ProviderKind = HeldKind<IAM::BaseIAMSettingInterface>;

// The record class of each provider kind.
const ProviderKind providerKinds[] = {
    {IAM::ldapKind, &decodeHeldAs<IAM::LDAP, IAM::BaseIAMSettingInterface>},
    {IAM::activeDirectoryKind, &decodeHeldAs<IAM::ActiveDirectory, IAM::BaseIAMSettingInterface>},
    {IAM::entraIdKind, &decodeHeldAs<IAM::EntraID, IAM::BaseIAMSettingInterface>},
};

}  // namespace

IAM::BaseIAMSettingInterface::~BaseIAMSettingInterface() = default;
IAM::SingleSignOn::~SingleSignOn() = default;
IAM::EntraID::~EntraID() = default;
IAM::~IAMSetting() = default;

// ---- LDAP ----

bool IAM::LDAP::Setting::isComplete() const {
    for (const Q7String* text : {&address, &text3, &text7, &text8, &text9, &text10, &text11})
        if (text->isEmpty()) return false;
    return true;
}

bool IAM::LDAP::isValid() const {
    return !settings.empty() && settings.front().isComplete();
}

// ---- Single sign-on ----

void IAM::SingleSignOn::archive(Q7Archive& archive) const {
    archive.write<uint8_t>(kindKey, storedKind, u"");
    if (!archive.itemInfo(singleSignOnGroupKey)) archive.createGroup(singleSignOnGroupKey);
}

void IAM::SingleSignOn::unarchive(Q7Archive& archive) {
    archive.read<uint8_t>(kindKey, storedKind, u"");
    archive.pathInto(singleSignOnGroupKey);
    archive.pathOut();
}

void IAM::SingleSignOn::write(Q7Stream& stream) const {
    record::writeScalar<uint8_t>(stream, storedKind);
}

void IAM::SingleSignOn::read(Q7Stream& stream) {
    storedKind = record::readScalar<uint8_t>(stream);
}

void IAM::EntraID::archive(Q7Archive& archive) const {
    SingleSignOn::archive(archive);
    if (!archive.itemInfo(entraIdGroupKey)) archive.createGroup(entraIdGroupKey);
    archive.pathInto(entraIdGroupKey);
    record::archiveFields(archive, *this, fields);
    archive.pathOut();
}

void IAM::EntraID::unarchive(Q7Archive& archive) {
    SingleSignOn::unarchive(archive);
    archive.pathInto(entraIdGroupKey);
    record::unarchiveFields(archive, *this, fields);
    archive.pathOut();
}

void IAM::EntraID::write(Q7Stream& stream) const {
    SingleSignOn::write(stream);
    record::writeFields(stream, *this, fields);
}

void IAM::EntraID::read(Q7Stream& stream) {
    SingleSignOn::read(stream);
    record::readFields(stream, *this, fields);
}

bool IAM::EntraID::isValid() const {
    return storedKind != noneKind && !identifier1.isEmpty() && !identifier2.isEmpty();
}

bool IAM::EntraID::equalsEntraID(const EntraID& other) const {
    return storedKind == other.storedKind && identifier1 == other.identifier1 && identifier2 == other.identifier2;
}

// ---- The settings ----

Q7Object* IAM::clone() const {
    return new IAMSetting(*this);
}

void IAM::archive(Q7Archive& archive) const {
    archive.write<uint8_t>(selectedKindKey, selectedKind, u"");
    if (settings.empty()) return;
    SmallKeyObjectPairs pairs;
    pairs.assignFrom(settings);
    archive.writeObject(settingsKey, pairs, u"");
}

void IAM::unarchive(Q7Archive& archive) {
    archive.read<uint8_t>(selectedKindKey, selectedKind, u"");
    SmallKeyObjectPairs pairs;
    archive.readObject(settingsKey, pairs, u"");
    pairs.assignTo(settings);
}

void IAM::write(Q7Stream& stream) const {
    record::writeScalar<uint8_t>(stream, selectedKind);
    SmallKeyObjectPairs pairs;
    pairs.assignFrom(settings);
    pairs.write(stream);
}

void IAM::read(Q7Stream& stream) {
    selectedKind = record::readScalar<uint8_t>(stream);
    SmallKeyObjectPairs pairs;
    pairs.read(stream);
    pairs.assignTo(settings);
}

bool IAM::equals(const IAMSetting& other) const {
    return selectedKind == other.selectedKind && settings == other.settings;
}

IAM::SettingPtr IAM::settingFor(uint8_t kind) const {
    const auto entry = settings.find(kind);
    if (entry == settings.end()) return nullptr;
    const ProviderKind::Decode decode = decoderOf(providerKinds, kind);
    return decode ? decode(entry->second) : nullptr;
}

const VariableType& IAM::selectedSetting() const {
    const auto entry = settings.find(selectedKind);
    return entry == settings.end() ? VariableType::nullValue() : entry->second;
}

bool IAM::isActive(uint8_t kind) const {
    if (kind != selectedKind) return false;
    if (kind == noneKind) return true;
    const SettingPtr setting = settingFor(kind);
    return setting && setting->isValid();
}

void IAM::select(uint8_t kind, const VariableType& value) {
    selectedKind = kind;
    if (kind != noneKind) settings[kind] = value;
}

}  // namespace Morv
