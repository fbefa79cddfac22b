// The block of settings the administration service keeps beside its configuration set: security
// numbers, event options, the update server, video analytics, the setup backup schedule,
// person-match search values, the service database connection, system notifications, the OSD
// watermark, the identity provider and a domain. The notification and identity-provider
// sections also stay readable from the older layout that kept them under other items. This
// program only stores, copies and compares these settings.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Foundation/Q7String.h"
#include "admin/AdminExtraSetupSections.h"
#include "admin/IAMSetting.h"
#include "admin/OlderLayoutRows.h"
#include "admin/PasswordString.h"
#include "admin/ServiceOsdWatermark.h"
#include "admin/SettingsRecord.h"
#include "admin/SystemNotification.h"

namespace Morv {

class AdminExtraSetup : public ComparedRecord<AdminExtraSetup>, public AdminExtraSetupSections {
public:
    class Security : public ComparedRecord<Security> {
    public:
        virtual void assign(const Security& other) { *this = other; }

        int32_t value1 = -1;
        int32_t value2 = -1;
        int32_t value3 = -1;
        int32_t value4 = -1;
        int32_t value5 = -1;
        int32_t value6 = 300;
        int32_t value7 = -1;
        int32_t value8 = -1;
        std::vector<Q7String> texts;

        static constexpr auto fields = std::tuple{
            record::field(&Security::value1, 1, u""),
            record::field(&Security::value2, 2, u""),
            record::field(&Security::value3, 3, u""),
            record::field(&Security::value4, 4, u""),
            record::field(&Security::value5, 5, u""),
            record::field(&Security::value6, 6, u""),
            record::field(&Security::value7, 7, u""),
            record::field(&Security::value8, 8, u""),
            // Only when there are texts; an absent list reads as none.
            record::objects(&Security::texts, 9, u"").whenNotEmpty().anyLength(),
        };
    };

    class Event : public ComparedRecord<Event> {
    public:
        virtual void assign(const Event& other) { *this = other; }

        std::set<int32_t> numbers;
        bool value2 = false;
        bool value3 = false;
        uint32_t value4 = 300;
        bool value5 = false;
        Q7String text6;
        Q7String text7;

        static constexpr auto fields = std::tuple{
            // Only when there are numbers; an absent array reads as none.
            record::row(&Event::numbers, 1, u"").whenNotEmpty(),
            record::field(&Event::value2, 2, u""),
            record::field(&Event::value3, 3, u""),
            record::field(&Event::value4, 4, u""),
            record::field(&Event::value5, 5, u""),
            record::field(&Event::text6, 6, u""),
            record::field(&Event::text7, 7, u""),
        };
    };

    // The update server.
    class C2ZeroUpgrade : public ComparedRecord<C2ZeroUpgrade> {
    public:
        // The default host, taken for the product identity's OEM at construction.
        C2ZeroUpgrade();

        // The update-server host new records start with: empty unless the host program sets
        // one (at start-up, before it starts its threads). OEM 29 always starts empty.
        static void setDefaultHost(const Q7String& host);
        static Q7String defaultHost();

        Q7String host;
        uint16_t port = 443;
        bool value3 = false;
        uint32_t value4 = 1;

        static constexpr auto fields = std::tuple{
            record::field(&C2ZeroUpgrade::host, 1, u""),
            record::field(&C2ZeroUpgrade::port, 2, u""),
            record::field(&C2ZeroUpgrade::value3, 3, u""),
            record::field(&C2ZeroUpgrade::value4, 4, u""),
        };
    };

    class VideoAnalytics : public ComparedRecord<VideoAnalytics> {
    public:
        virtual void assign(const VideoAnalytics& other) { *this = other; }

        int32_t value1 = 1;

        static constexpr auto fields = std::tuple{record::field(&VideoAnalytics::value1, 1, u"")};
    };

    class SetupBackupSchedule : public ComparedRecord<SetupBackupSchedule> {
    public:
        bool value1 = false;
        uint8_t value2 = 3;
        std::set<uint8_t> byteSet;
        uint8_t value4 = 0;
        uint8_t value5 = 0;
        uint8_t value6 = 3;
        Q7String text7;

        static constexpr auto fields = std::tuple{
            record::field(&SetupBackupSchedule::value1, 1, u""),
            record::field(&SetupBackupSchedule::value2, 2, u""),
            // Only when there are values; an absent array reads as none.
            record::row(&SetupBackupSchedule::byteSet, 3, u"").whenNotEmpty(),
            record::field(&SetupBackupSchedule::value4, 4, u""),
            record::field(&SetupBackupSchedule::value5, 5, u""),
            record::field(&SetupBackupSchedule::value6, 6, u""),
            record::field(&SetupBackupSchedule::text7, 7, u""),
        };
    };

    // Declared in another order than stored.
    class PersonMatchSearchInfo : public ComparedRecord<PersonMatchSearchInfo> {
    public:
        uint32_t value7 = 0;
        uint32_t value6 = 0;
        uint32_t value8 = 1500;

        static constexpr auto fields = std::tuple{
            record::field(&PersonMatchSearchInfo::value6, 6, u""),
            record::field(&PersonMatchSearchInfo::value7, 7, u""),
            record::field(&PersonMatchSearchInfo::value8, 8, u""),
        };
    };

    // The connection to the service database. The user name is kept enciphered like the
    // password, so neither is ever held, shown or stored as plain text. Keys 3 and 4 are not
    // used.
    class DatabaseInfo : public ComparedRecord<DatabaseInfo> {
    public:
        // The user "root" with a fresh salt and no password.
        DatabaseInfo();

        Q7String host;
        uint16_t port = 3306;
        PasswordString user;
        PasswordString password;

        // The passwords compare by their deciphered texts, whatever their salts.
        static constexpr auto fields = std::tuple{
            record::field(&DatabaseInfo::host, 1, u""),
            record::field(&DatabaseInfo::port, 2, u""),
            record::passwordText(&DatabaseInfo::user, 5),
            record::passwordText(&DatabaseInfo::password, 6),
        };
    };

    class Domain : public ComparedRecord<Domain> {
    public:
        virtual void assign(const Domain& other) { *this = other; }

        Q7String text1;
        Q7String text2;

        // Each text only when it is not empty; an absent one reads as empty.
        static constexpr auto fields = std::tuple{
            record::row(&Domain::text1, 1, u"").whenNotEmpty(),
            record::row(&Domain::text2, 2, u"").whenNotEmpty(),
        };
    };

    AdminExtraSetup() = default;
    // The notification entries are shared with the source; the identity-provider values share
    // their stored bytes.
    AdminExtraSetup(const AdminExtraSetup& other) = default;
    AdminExtraSetup& operator=(const AdminExtraSetup& other) = default;
    ~AdminExtraSetup() override;

    // A copy of other; assigning an object to itself changes nothing.
    virtual void assign(const AdminExtraSetup& other);

    bool value1 = false;
    uint32_t value2 = 0;
    bool value3 = false;
    bool value4 = true;
    Security security;
    Event event;
    C2ZeroUpgrade c2ZeroUpgrade;
    VideoAnalytics videoAnalytics;
    SetupBackupSchedule backupSchedule;
    PersonMatchSearchInfo personMatchSearchInfo;
    DatabaseInfo databaseInfo;
    // Archiving creates the default buzzer and pop-up entries when they are missing (the older
    // items are made from them), so it changes even through a const archive.
    mutable SystemNotification systemNotification;
    uint8_t value13 = 1;
    ServiceOsdWatermark osdWatermark;
    IAMSetting iamSetting;
    Domain domain;

private:
    // The older layout's items, made from the current sections when archiving.
    std::shared_ptr<SystemNotification::BuzzerNotification> olderBuzzer() const;
    NotificationDeprecated olderNotification() const;
    std::shared_ptr<IAMSetting::LDAP> olderLdap() const;
    std::shared_ptr<IAMSetting::ActiveDirectory> olderActiveDirectory() const;
    // The current sections rebuilt from the older layout's items.
    void readOlderNotification(Q7Archive& archive);
    void readOlderIdentityProvider(Q7Archive& archive);

public:
    // In archive order. The notifications at 17 and the identity provider at 18 are also
    // written where older readers look for them (5 and 14 beside 17, 10 or 15 beside 18), and
    // are read from there when the current item is missing.
    static constexpr auto fields = std::tuple{
        record::field(&AdminExtraSetup::value1, 1, u""),
        record::field(&AdminExtraSetup::value2, 2, u""),
        record::field(&AdminExtraSetup::value3, 3, u""),
        record::field(&AdminExtraSetup::value4, 4, u""),
        record::olderItem(&AdminExtraSetup::olderBuzzer, 5),
        record::field(&AdminExtraSetup::security, 6, u""),
        record::field(&AdminExtraSetup::event, 7, u""),
        record::field(&AdminExtraSetup::c2ZeroUpgrade, 8, u""),
        record::field(&AdminExtraSetup::videoAnalytics, 9, u""),
        record::field(&AdminExtraSetup::backupSchedule, 11, u""),
        record::field(&AdminExtraSetup::personMatchSearchInfo, 12, u""),
        // Archives older than the item hold no such setting.
        record::row(&AdminExtraSetup::value13, 13, u"").absentAs(0),
        record::olderItem(&AdminExtraSetup::olderNotification, 14),
        record::field(&AdminExtraSetup::databaseInfo, 16, u""),
        record::orOlderLayout(record::field(&AdminExtraSetup::systemNotification, 17, u""),
                              &AdminExtraSetup::readOlderNotification),
        record::orOlderLayout(record::field(&AdminExtraSetup::iamSetting, 18, u""),
                              &AdminExtraSetup::readOlderIdentityProvider),
        record::olderItem(&AdminExtraSetup::olderLdap, 10),
        record::olderItem(&AdminExtraSetup::olderActiveDirectory, 15),
        record::field(&AdminExtraSetup::osdWatermark, 19, u""),
        record::field(&AdminExtraSetup::domain, 20, u""),
    };
    // The stream holds the current items only, and the watermark before the identity provider.
    static constexpr auto streamFields =
        record::rowsByKey<fields, 1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 16, 17, 19, 18, 20>();
};

}  // namespace Morv
