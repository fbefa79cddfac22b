// The system category of a configuration set: the site's general and time settings, the NTP
// settings, a power setting and the contacts used for password recovery. Only the
// sub-records that the category's bound sub-category list names are stored.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <tuple>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Foundation/Q7TimeZone.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// The time zone is kept in two forms, the TimeZone object and the type and legacy numbers. Storing
// and reading treat them as separate items and derive neither from the other, so code that changes
// the zone has to keep them in step itself.
class SystemConfigGeneral : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    Q7String SiteName;
    uint32_t SystemId = 0;
    uint16_t Language = 1;
    uint8_t TimeZoneType = 1;
    uint32_t TimeZoneLegacyId = 61;
    uint8_t TimeZoneLegacyDst = 2;
    // "Europe/London" with daylight saving switched off.
    Q7TimeZone TimeZone;
    Q7String SerialNumber;
    Q7String Note;
    Q7String DateFormat;
    Q7String TimeFormat;

    // TimeZone is written third although it is declared after the legacy items. The order of these
    // rows, not that of the members, sets the written order.
    static constexpr auto fields = std::tuple{
        record::field(&SystemConfigGeneral::SiteName, 1, u"SiteName"),
        record::field(&SystemConfigGeneral::SystemId, 2, u"SystemId"),
        record::field(&SystemConfigGeneral::TimeZone, 3, u"TimeZone"),
        record::field(&SystemConfigGeneral::Language, 4, u"Language"),
        record::field(&SystemConfigGeneral::TimeZoneType, 5, u"TimeZoneType"),
        record::field(&SystemConfigGeneral::TimeZoneLegacyId, 6, u"TimeZoneLegacyId"),
        record::field(&SystemConfigGeneral::TimeZoneLegacyDst, 7, u"TimeZoneLegacyDst"),
        record::field(&SystemConfigGeneral::SerialNumber, 8, u"SerialNumber"),
        record::field(&SystemConfigGeneral::Note, 9, u"Note"),
        record::field(&SystemConfigGeneral::DateFormat, 10, u"DateFormat"),
        record::field(&SystemConfigGeneral::TimeFormat, 11, u"TimeFormat"),
    };
};

class SystemConfigNtp : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    // Independent of RunAsServer: nothing in this record stops both from being true or both from
    // being false.
    bool RunAsClient = false;
    Q7String NtpServer;
    bool UseNamvo = false;
    uint16_t Interval = 0;
    bool RunAsServer = false;

    // The server name and interval come before the switches and are listed whatever the switches
    // hold, so turning the client off keeps its server name.
    static constexpr auto fields = std::tuple{
        record::field(&SystemConfigNtp::NtpServer, 1, u"NtpServer"),
        record::field(&SystemConfigNtp::Interval, 2, u"Interval"),
        record::field(&SystemConfigNtp::RunAsClient, 3, u"RunAsClient"),
        record::field(&SystemConfigNtp::RunAsServer, 4, u"RunAsServer"),
        record::field(&SystemConfigNtp::UseNamvo, 5, u"UseNamvo"),
    };
};

// A single switch still gets a record and table of its own, so it can be selected as a
// sub-category like its larger neighbours.
class SystemConfigPower : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool DelayStart = false;

    static constexpr auto fields = std::tuple{
        record::field(&SystemConfigPower::DelayStart, 1, u"DelayStart"),
    };
};

class SystemConfigPasswordRecovery : public Q7Object {
public:
    // The contact data of one identifier; a missing text reads as empty.
    class Info : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;
        // Compares all three stored texts exactly, so a difference in letter case or spacing makes
        // two contacts unequal. A text added to this class has to be added here too, or changes to
        // it would go unnoticed.
        bool operator==(const Info& other) const {
            return CountryCode == other.CountryCode && SmsNumber == other.SmsNumber && Email == other.Email;
        }

        Q7String CountryCode;
        Q7String SmsNumber;
        Q7String Email;

        // Plain rows are used instead of fields because of the rule for missing texts: reading an
        // entry without key 2 into a filled object ends with an empty Email, not the earlier one.
        static constexpr auto fields = std::tuple{
            record::row(&Info::SmsNumber, 1, u"SmsNumber"),
            record::row(&Info::Email, 2, u"Email"),
            record::row(&Info::CountryCode, 3, u"CountryCode"),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    // Ordered by the identifiers' code units.
    std::map<Q7String, Info> Infos;

    // Each map entry is stored as a pair, the identifier under key 3 and its contact data under
    // key 4. Being a map, it holds at most one Info per identifier.
    static constexpr auto fields = std::tuple{
        setup::table(&SystemConfigPasswordRecovery::Infos, 3, u"Id", 4, u"Info"),
    };
};

// Joins the four sub-records, held by value, to the category base that carries the bound
// sub-category list. A member added here is not stored until subRecords has a row for it.
class SystemConfig : public Q7Object, public BaseConfig {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    SystemConfigGeneral General;
    SystemConfigNtp Ntp;
    SystemConfigPower Power;
    SystemConfigPasswordRecovery PasswordRecovery;

    // The sub-category ids are the items' keys.
    static const std::array<setup::SubRecord<SystemConfig>, 4> subRecords;
};

}  // namespace Morv
