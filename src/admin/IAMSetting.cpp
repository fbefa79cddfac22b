/*
 * Keeps a stored value per provider kind and turns it into a typed record only when a question
 * needs one. select puts a value in, isActive judges the selected one through settingFor, and
 * settingFor picks the decoder from a table by kind. Decoding errors pass through those two, while
 * the typed getters at the end turn them into null.
 */
#include "admin/IAMSetting.h"

#include "admin/HeldRecord.h"

namespace Morv {

using IAM = AdminExtraSetupSections::IAMSetting;

namespace {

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
    // Later settings have no say; the emptiness test comes first because front() needs an element.
    return !settings.empty() && settings.front().isComplete();
}

// ---- Single sign-on ----

bool IAM::EntraID::isValid() const {
    return storedKind != noneKind && !identifier1.isEmpty() && !identifier2.isEmpty();
}

bool IAM::EntraID::equalsEntraID(const EntraID& other) const {
    // SingleSignOn::equals looks at the kind alone; here differing identifiers count too.
    return storedKind == other.storedKind && identifier1 == other.identifier1 && identifier2 == other.identifier2;
}

// ---- The settings ----

Q7Object* IAM::clone() const {
    return new IAMSetting(*this);
}

bool IAM::equals(const IAMSetting& other) const {
    return selectedKind == other.selectedKind && settings == other.settings;
}

IAM::SettingPtr IAM::settingFor(uint8_t kind) const {
    const auto entry = settings.find(kind);
    if (entry == settings.end()) return nullptr;
    // select takes any kind number, so a value may lie under one without a decoder.
    const ProviderKind::Decode decode = decoderOf(providerKinds, kind);
    return decode ? decode(entry->second) : nullptr;
}

const VariableType& IAM::selectedSetting() const {
    const auto entry = settings.find(selectedKind);
    return entry == settings.end() ? VariableType::nullValue() : entry->second;
}

bool IAM::isActive(uint8_t kind) const {
    if (kind != selectedKind) return false;
    // Kind 0 never gets an entry from select, so settingFor would yield null and the answer would
    // be false.
    if (kind == noneKind) return true;
    const SettingPtr setting = settingFor(kind);
    return setting && setting->isValid();
}

void IAM::select(uint8_t kind, const VariableType& value) {
    selectedKind = kind;
    // Other entries stay: after select(1, a) and select(0, b), settings still holds a under 1 and
    // b is dropped.
    if (kind != noneKind) settings[kind] = value;
}

namespace {

template <typename T>
std::shared_ptr<T> decodeOrNothing(const VariableType& value) {
    try {
        return decodeHeldRecord<T>(value);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<IAM::LDAP> IAM::selectedLdap() const {
    // The selected kind is not checked, so a record returned here does not prove that LDAP is
    // selected.
    return decodeOrNothing<LDAP>(selectedSetting());
}

std::shared_ptr<IAM::ActiveDirectory> IAM::selectedActiveDirectory() const {
    return decodeOrNothing<ActiveDirectory>(selectedSetting());
}

}  // namespace Morv
