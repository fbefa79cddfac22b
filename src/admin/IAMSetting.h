// The external identity providers through which users of the administration service may sign
// in, and which one is selected. Each provider kind's settings are kept as a VariableType (the
// binary archive of the provider's record) under the kind, and a record is decoded from it
// afresh each time it is asked for. Nothing here contacts a provider.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Foundation/Q7VariableType.h"
#include "Quarnel/SecretMemory.h"
#include "admin/AdminExtraSetupSections.h"
#include "admin/LoginInfoExtraElement.h"
#include "admin/PairVector.h"
#include "admin/PasswordString.h"
#include "admin/SettingsRecord.h"

namespace Morv {

class AdminExtraSetupSections::IAMSetting : public record::RecordOf<AdminExtraSetupSections::IAMSetting> {
public:
    enum Kind : uint8_t {
        noneKind = 0,
        ldapKind = 1,
        activeDirectoryKind = 2,
        entraIdKind = 3,
    };

    class BaseIAMSettingInterface : public Q7Object {
    public:
        ~BaseIAMSettingInterface() override;
        virtual uint8_t kind() const = 0;
        virtual bool isValid() const = 0;
    };

    class LDAP : public ClonedRecord<LDAP, BaseIAMSettingInterface> {
    public:
        // equals compares every field, the login element by its own comparison.
        class Setting : public ComparedRecord<Setting> {
        public:
            Setting() = default;
            Setting(const Setting&) = default;
            Setting& operator=(const Setting&) = default;
            // Wipes the password.
            ~Setting() override { cleanse(password); }
            // The address and texts 3 and 7 to 11 are all set.
            bool isComplete() const;

            Q7String address;
            uint16_t port = 389;
            // Held as plain text; archived enciphered when the archive carries a key and the
            // process asks for it.
            Q7String password;
            LoginInfoExtraElementISS loginElement;
            Q7String text14;
            Q7String text3;
            Q7String text4;
            Q7String text5;
            Q7String text6;
            Q7String text7;
            Q7String text8;
            Q7String text9;
            Q7String text10;
            Q7String text11;
            bool value15 = false;

            // The least a setting takes in a stream.
            static constexpr uint32_t streamSize =
                12 * Q7String::streamSize + 2 + LoginInfoExtraElementISS::streamSize + 1;

            // Archive and stream alike, in key order.
            static constexpr auto fields = std::tuple{
                record::field(&Setting::address, 1, u""),
                record::field(&Setting::port, 2, u""),
                record::field(&Setting::text3, 3, u""),
                record::field(&Setting::text4, 4, u""),
                record::field(&Setting::text5, 5, u""),
                record::field(&Setting::text6, 6, u""),
                record::field(&Setting::text7, 7, u""),
                record::field(&Setting::text8, 8, u""),
                record::field(&Setting::text9, 9, u""),
                record::field(&Setting::text10, 10, u""),
                record::field(&Setting::text11, 11, u""),
                record::passwordText(&Setting::password, 12),
                record::field(&Setting::loginElement, 13, u""),
                record::field(&Setting::text14, 14, u""),
                record::field(&Setting::value15, 15, u""),
            };
        };

        uint8_t kind() const override { return ldapKind; }
        // The first setting is complete.
        bool isValid() const override;
        virtual bool equals(const LDAP& other) const { return settings == other.settings; }
        virtual bool notEquals(const LDAP& other) const { return !equals(other); }

        std::vector<Setting> settings;

        // The list only when it is not empty; reading keeps the leading settings and reads
        // the stored ones over them.
        static constexpr auto fields = std::tuple{
            record::objects(&LDAP::settings, 1, u"").whenNotEmpty().anyLength().readInPlace(),
        };
    };

    // Only value3 is stored and compared.
    class ActiveDirectory : public ClonedRecord<ActiveDirectory, BaseIAMSettingInterface> {
    public:
        uint8_t kind() const override { return activeDirectoryKind; }
        bool isValid() const override { return true; }
        virtual bool equals(const ActiveDirectory& other) const { return value3 == other.value3; }
        virtual bool notEquals(const ActiveDirectory& other) const { return !equals(other); }

        Q7String text;
        LoginInfoExtraElementISS loginElement;
        bool value3 = false;

        static constexpr auto fields = std::tuple{record::field(&ActiveDirectory::value3, 3, u"")};
    };

    class SingleSignOn : public record::RecordOf<SingleSignOn, BaseIAMSettingInterface> {
    public:
        SingleSignOn() = default;
        SingleSignOn(const SingleSignOn& other) = default;
        SingleSignOn& operator=(const SingleSignOn& other) = default;
        ~SingleSignOn() override;

        uint8_t kind() const override { return storedKind; }
        bool isValid() const override { return storedKind != noneKind; }
        virtual bool equals(const SingleSignOn& other) const { return storedKind == other.storedKind; }
        virtual bool notEquals(const SingleSignOn& other) const { return !equals(other); }

        // The provider kind the record stands for.
        uint8_t storedKind = noneKind;

        // The kind at key 1, then the single-sign-on level's group 2, empty; reading raises the
        // archive's exception when the group is absent, after the kind was read.
        static constexpr auto fields = std::tuple{
            record::field(&SingleSignOn::storedKind, 1, u""),
            record::group(2),
        };

    protected:
        explicit SingleSignOn(uint8_t kind) : storedKind(kind) {}
    };

    class EntraID : public record::RecordOf<EntraID, SingleSignOn> {
    public:
        EntraID() : RecordOf(entraIdKind) {}
        EntraID(const EntraID& other) = default;
        EntraID& operator=(const EntraID& other) = default;
        ~EntraID() override;

        Q7Object* clone() const override { return new EntraID(*this); }

        // A kind and both identifiers.
        bool isValid() const override;
        virtual bool equalsEntraID(const EntraID& other) const;
        virtual bool notEqualsEntraID(const EntraID& other) const { return !equalsEntraID(other); }

        Q7String identifier1;
        Q7String identifier2;

        // The identifiers in group 3, after the single-sign-on items; reading requires it.
        static constexpr auto fields = std::tuple{
            record::group(3, record::field(&EntraID::identifier1, 1, u""), record::field(&EntraID::identifier2, 2, u"")),
        };
    };

    using SettingPtr = std::shared_ptr<BaseIAMSettingInterface>;

    IAMSetting() = default;
    // The values share their stored bytes with this record's.
    IAMSetting(const IAMSetting& other) = default;
    IAMSetting& operator=(const IAMSetting& other) = default;
    ~IAMSetting() override;

    Q7Object* clone() const override;

    // The selected kind and the stored bytes of every kind.
    virtual bool equals(const IAMSetting& other) const;
    virtual bool notEquals(const IAMSetting& other) const { return !equals(other); }

    // A new record of the kind's class decoded from its stored value; nothing for kind 0,
    // kinds this program does not know, or a kind without a value. Changing it changes nothing
    // stored. Bytes that are not an archive are the archive's exception.
    SettingPtr settingFor(uint8_t kind) const;
    // The value of the selected kind, or an empty value.
    const VariableType& selectedSetting() const;
    // Whether the kind is the selected one and its settings are usable; kind 0 when nothing
    // is selected.
    bool isActive(uint8_t kind) const;
    // Selects the kind and, unless it is kind 0, keeps value as its settings.
    void select(uint8_t kind, const VariableType& value);
    // The selected value decoded as an LDAP or Active Directory record: a default record when
    // the stored one cannot be read, nothing when the value is not an archive at all.
    std::shared_ptr<LDAP> selectedLdap() const;
    std::shared_ptr<ActiveDirectory> selectedActiveDirectory() const;

    uint8_t selectedKind = noneKind;
    std::map<uint8_t, VariableType> settings;

    // The selected kind, and the settings only when there are any, as pairs of kind and value;
    // absent settings read as none.
    static constexpr auto fields = std::tuple{
        record::field(&IAMSetting::selectedKind, 1, u""),
        record::storedAs<gr1::mpl::container_ar::SmallKeyObjectPairs>(&IAMSetting::settings, 2, u"").whenNotEmpty(),
    };
};

}  // namespace Morv
