// The network category of a configuration set: LAN interfaces and ports, name registration,
// remote-access services, streaming, notification channels, upgrade and cloud servers, as 25
// sub-records. Only the sub-records that the category's bound sub-category list names are
// stored. Passwords, private-key passwords and the stream key are plain strings in the stored
// form, which devices and older programs read as such; no record puts them into a text.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7Record.h"
#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/NetworkRows.h"
#include "Q7Setup/PortDevice.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// Both directions go through subRecords, so a new sub-record needs a member, a row there and a
// larger array size. Nested records built on setup::TableRecord declare just a fields table.
// NetworkInterface, CallbackServer, Rtsp, KoreLink, Mail and Ftp override archive and unarchive
// instead, because they also read or write older forms of their data. Key numbers are part of the
// stored form: renumbering a row would cut it off from existing data, while the order of rows sets
// the written order.
class NetworkConfig : public Q7Object, public BaseConfig {
public:
    // ---- General remote access, LAN and modem ----

    class Common : public setup::TableRecord<Common> {
    public:
        uint32_t TransferSpeed = 0;
        // A float with its own key 8, stored beside the integer TransferSpeed at key 1; neither is
        // computed from the other here.
        float TransferSpeedIps = 0;
        uint32_t TransferUnit = 0;
        uint32_t Quality = 0;
        uint32_t RemoteAudioChannel = 0;
        uint32_t SslState = 0;
        uint32_t BandwidthBps = 0;
        uint32_t Resolution = 0;
        uint32_t RemoteVideoChannel = 0;
        // Starts true and also reads as true from data without item 10, so older data and a new
        // record agree.
        bool UseMorvServer = true;
        // 0 in a new record, 255 in one read from data that predates it.
        uint8_t Snmp = 0;
        // The three lock settings are items 12 to 14. Data without them sets them to 0, the same
        // as in a new record.
        uint8_t InvalidLoginLockType = 0;
        int32_t InvalidLoginLockCount = 0;
        uint32_t InvalidLoginLockTick = 0;

        // The last five rows name the value a missing item gives. That matters when reading into a
        // record already in use: with Snmp at 3 and no item 11 in the data, the result is 255, not
        // 3.
        static constexpr auto fields = std::tuple{
            record::field(&Common::TransferSpeed, 1, u"TransferSpeed"),
            record::field(&Common::TransferUnit, 2, u"TransferUnit"),
            record::field(&Common::Quality, 3, u"Quality"),
            record::field(&Common::RemoteAudioChannel, 4, u"RemoteAudioChannel"),
            record::field(&Common::SslState, 5, u"SslState"),
            record::field(&Common::BandwidthBps, 6, u"BandwidthBps"),
            record::field(&Common::Resolution, 7, u"Resolution"),
            record::field(&Common::TransferSpeedIps, 8, u"TransferSpeedIps"),
            record::field(&Common::RemoteVideoChannel, 9, u"RemoteVideoChannel"),
            record::row(&Common::UseMorvServer, 10, u"UseMorvServer").absentAs(true),
            record::row(&Common::Snmp, 11, u"Snmp").absentAs(255),
            record::row(&Common::InvalidLoginLockType, 12, u"InvalidLoginLockType").absentAs(0),
            record::row(&Common::InvalidLoginLockCount, 13, u"InvalidLoginLockCount").absentAs(0),
            record::row(&Common::InvalidLoginLockTick, 14, u"InvalidLoginLockTick").absentAs(0),
        };
    };

    // Ports are looked up by port type, not by position. After setServicePort(8000), PortMap holds
    // 8000 under type 7 and portValue(7) returns it. Since portValue also returns 0 for a type
    // without an entry, a caller cannot tell a stored 0 from a missing one, and the lookup does
    // not add an entry.
    class Lan : public setup::TableRecord<Lan> {
    public:
        // Two tables describe the same members: fields for the address as a record of its own,
        // interfaceFields for the address spread among the interface's items. A member added to
        // just one of them would be lost in the other form.
        class Ipv4Address : public setup::TableRecord<Ipv4Address> {
        public:
            uint32_t LanType = 0;
            Q7String IpAddress;
            Q7String Gateway;
            Q7String SubnetMask;
            // Key 6 in the address record but 14 in the interface form, where AdslPassword already
            // holds key 6.
            uint8_t DnsFromDhcpMethod = 0;
            // Key 5 in the address record but 7 in the interface form, where AdslId already holds
            // key 5.
            std::vector<Q7String> DnsServer;

            static constexpr auto fields = std::tuple{
                record::field(&Ipv4Address::LanType, 1, u"LanType"),
                record::field(&Ipv4Address::IpAddress, 2, u"IpAddress"),
                record::field(&Ipv4Address::Gateway, 3, u"Gateway"),
                record::field(&Ipv4Address::SubnetMask, 4, u"SubnetMask"),
                setup::clearedList(&Ipv4Address::DnsServer, 5, u"DnsServer"),
                record::field(&Ipv4Address::DnsFromDhcpMethod, 6, u"DnsFromDhcpMethod"),
            };
            // The same values as items of the interface itself, the form that predates the
            // address record; interfaces still write it for older readers.
            static constexpr auto interfaceFields = std::tuple{
                record::field(&Ipv4Address::LanType, 1, u"LanType"),
                record::field(&Ipv4Address::IpAddress, 2, u"IpAddress"),
                record::field(&Ipv4Address::Gateway, 3, u"Gateway"),
                record::field(&Ipv4Address::SubnetMask, 4, u"SubnetMask"),
                setup::clearedList(&Ipv4Address::DnsServer, 7, u"DnsServer"),
                record::field(&Ipv4Address::DnsFromDhcpMethod, 14, u"DnsFromDhcpMethod"),
            };
        };

        // Unlike the IPv4 address this has no second table: an interface stores it solely as item
        // 18. It is read back when the data also has item 16, "IpVersion"; otherwise the interface
        // keeps the IPv6 address it held.
        class Ipv6Address : public setup::TableRecord<Ipv6Address> {
        public:
            uint32_t LanType = 0;
            Q7String IpAddress;
            Q7String Gateway;
            // A bit count such as 64, where the IPv4 record keeps its mask as text. The record
            // itself does not limit the value to 128.
            uint16_t SubnetPrefixLen = 0;
            uint8_t DnsFromDhcpMethod = 0;
            std::vector<Q7String> DnsServer;

            // Key 6 is written before key 5 here, the reverse of the IPv4 table. The two tables
            // also differ in what key 4 holds: a prefix length here, a mask text there.
            static constexpr auto fields = std::tuple{
                record::field(&Ipv6Address::LanType, 1, u"LanType"),
                record::field(&Ipv6Address::IpAddress, 2, u"IpAddress"),
                record::field(&Ipv6Address::Gateway, 3, u"Gateway"),
                record::field(&Ipv6Address::SubnetPrefixLen, 4, u"SubnetPrefixLen"),
                record::field(&Ipv6Address::DnsFromDhcpMethod, 6, u"DnsFromDhcpMethod"),
                setup::clearedList(&Ipv6Address::DnsServer, 5, u"DnsServer"),
            };
        };

        // Stored in the interface's item 15, which falls in the key range 5 to 15 and is therefore
        // read whether or not "IpVersion" is present. The IPv6 aliases at item 19 do depend on it.
        class Ipv4AddressAlias : public setup::TableRecord<Ipv4AddressAlias> {
        public:
            // Starts at 100, not 0, so an alias whose type is never set is stored with 100.
            uint8_t Type = 100;
            Q7String IpAddress;
            Q7String Gateway;
            Q7String SubnetMask;

            static constexpr auto fields = std::tuple{
                record::field(&Ipv4AddressAlias::Type, 1, u"Type"),
                record::field(&Ipv4AddressAlias::IpAddress, 2, u"IpAddress"),
                record::field(&Ipv4AddressAlias::Gateway, 3, u"Gateway"),
                record::field(&Ipv4AddressAlias::SubnetMask, 4, u"SubnetMask"),
            };
        };

        // Carries its own DNS servers, which the IPv4 alias does not, and has no type.
        class Ipv6AddressAlias : public setup::TableRecord<Ipv6AddressAlias> {
        public:
            Q7String IpAddress;
            Q7String Gateway;
            uint16_t SubnetPrefixLen = 0;
            std::vector<Q7String> DnsServer;

            // The keys do not match those of Ipv6Address: the address text is item 1 here and item
            // 2 there, and the DNS list is 3 here and 5 there. One table cannot stand in for the
            // other.
            static constexpr auto fields = std::tuple{
                record::field(&Ipv6AddressAlias::IpAddress, 1, u"IpAddress"),
                record::field(&Ipv6AddressAlias::Gateway, 2, u"Gateway"),
                record::field(&Ipv6AddressAlias::SubnetPrefixLen, 4, u"SubnetPrefixLen"),
                setup::clearedList(&Ipv6AddressAlias::DnsServer, 3, u"DnsServer"),
            };
        };

        // headFields, tailFields and the address's interfaceFields share one set of keys, so a new
        // key must be unused in all three; 9 and 10 are the gaps below 21. The key also decides
        // when a tail row is read: 5 to 15 and 20 upward without condition, 18 and 19 when item 16
        // is present. A tail row whose key fell outside these ranges would be written but not
        // read.
        class NetworkInterface : public Q7Object {
        public:
            void archive(Q7Archive& archive) const override;
            // The head must be read first, because the presence of items 16 and 17 decides what
            // follows. Without item 17 the IPv4 address comes from items 1 to 4, 7 and 14 of the
            // interface.
            void unarchive(Q7Archive& archive) override;

            // Reading the IPv6 parts depends on whether this item is present, not on its value: a
            // stored 0 still lets them be read.
            uint8_t IpVersion = 0;
            Q7String AdslId;
            Q7String AdslPassword;
            std::vector<Q7String> SearchDomains;
            bool UseUPnP = false;
            // The member has the same name as its type, so inside this class the type has to be
            // written with Lan:: in front. The next member follows the same pattern.
            Lan::Ipv4Address Ipv4Address;
            Lan::Ipv6Address Ipv6Address;
            // Several further addresses may be held beside the main one; an empty list simply
            // means there are none.
            std::vector<Ipv4AddressAlias> Ipv4Aliases;
            std::vector<Ipv6AddressAlias> Ipv6Aliases;
            // The switch, the external address and the external port are three separate items, 11
            // to 13. Nothing in this record clears the other two when the switch is off.
            bool UseExternalAddress = false;
            Q7String ExternalIp;
            uint16_t ExternalPort = 0;
            // 0 in a new record but 255 when read from data without item 21, so the two cases can
            // be told apart, as with Common::Snmp.
            uint8_t IpAllocOverride = 0;

            // Written first, before the address's older form.
            static constexpr auto headFields = std::tuple{
                record::row(&NetworkInterface::IpVersion, 16, u"IpVersion").absentAs(0),
                record::field(&NetworkInterface::Ipv4Address, 17, u"Ipv4Address"),
            };
            // Written after it, in this order.
            static constexpr auto tailFields = std::tuple{
                record::field(&NetworkInterface::Ipv6Address, 18, u"Ipv6Address"),
                record::field(&NetworkInterface::AdslId, 5, u"AdslId"),
                record::field(&NetworkInterface::AdslPassword, 6, u"AdslPassword"),
                record::field(&NetworkInterface::UseUPnP, 8, u"UseUPnP"),
                record::field(&NetworkInterface::UseExternalAddress, 11, u"UseExternalAddress"),
                record::field(&NetworkInterface::ExternalIp, 12, u"ExternalIp"),
                record::field(&NetworkInterface::ExternalPort, 13, u"ExternalPort"),
                setup::clearedList(&NetworkInterface::Ipv4Aliases, 15, u"Ipv4Aliases"),
                setup::clearedList(&NetworkInterface::Ipv6Aliases, 19, u"Ipv6Aliases"),
                setup::list(&NetworkInterface::SearchDomains, 20, u"SearchDomains"),
                record::row(&NetworkInterface::IpAllocOverride, 21, u"IpAllocOverride").absentAs(255),
            };
        };

        // The port type of the service's own listening port.
        static constexpr uint32_t servicePortType = 7;

        // The port value stored for a port type, 0 when there is none.
        uint32_t portValue(uint32_t portType) const;
        // Stores the service's listening port, adding its entry when there is none.
        void setServicePort(int32_t port);

        // Stored as "NetworkInterface".
        std::vector<NetworkInterface> Interfaces;
        // Port type to port number, one port per type: storing a type again replaces its value.
        // The map is stored as two items, types at key 2 and values at key 3.
        std::map<uint32_t, uint32_t> PortMap;
        // Keyed by port type as well, but kept apart from PortMap: a type may have an entry in one
        // map and not in the other. The values are signed, unlike the port numbers.
        std::map<uint32_t, int32_t> DscpMap;

        // Each map takes two neighbouring keys, 2 and 3 for the ports, 4 and 5 for DSCP, so five
        // keys serve three members.
        static constexpr auto fields = std::tuple{
            setup::list(&Lan::Interfaces, 1, u"NetworkInterface"),
            setup::mergedTable<uint32_t, uint32_t>(&Lan::PortMap, 2, u"PortType", 3, u"PortValue"),
            setup::mergedTable<uint32_t, int32_t>(&Lan::DscpMap, 4, u"DscpPortType", 5, u"DscpValue"),
        };
    };

    // No settings: stored as an empty group.
    class Modem : public Q7Object {};

    // ---- Name registration and remote access ----

    class Namvo : public setup::TableRecord<Namvo> {
    public:
        // This switch and UseNat are separate items; the port, server and name are stored as they
        // stand and are not derived from either.
        bool Use = false;
        bool UseNat = false;
        uint32_t PortNumber = 0;
        uint32_t Key = 0;
        Q7String Server;
        Q7String NamvoName;

        static constexpr auto fields = std::tuple{
            record::field(&Namvo::Use, 1, u"Use"),
            record::field(&Namvo::UseNat, 2, u"UseNat"),
            record::field(&Namvo::PortNumber, 3, u"PortNumber"),
            record::field(&Namvo::Key, 4, u"Key"),
            record::field(&Namvo::Server, 5, u"Server"),
            record::field(&Namvo::NamvoName, 6, u"NamvoName"),
        };
    };

    // The keys run 1, 3, 4: this table neither writes nor reads an item 2.
    class Pelvane : public setup::TableRecord<Pelvane> {
    public:
        bool Use = false;
        bool Https = false;
        // Data without item 4 sets this to 0, even if the record held another value before
        // reading.
        uint8_t DigestAlgorithm = 0;

        static constexpr auto fields = std::tuple{
            record::field(&Pelvane::Use, 1, u"Use"),
            record::field(&Pelvane::Https, 3, u"Https"),
            record::row(&Pelvane::DigestAlgorithm, 4, u"DigestAlgorithm").absentAs(0),
        };
    };

    // The addresses, ports and address types are three separate lists under keys 2, 4 and 6.
    // Reading fills in address types when item 6 is missing, but no step compares the number of
    // ports with the number of addresses, so code that walks them together has to check both
    // sizes.
    class CallbackServer : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        // The types can be filled in only after the table has been read, since the new size is
        // taken from AcceptIp. Reading three addresses without item 6 into a new record gives the
        // types 0, 0, 0.
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        // One type code for each accepted address.
        std::vector<uint8_t> AddressTypes;
        std::vector<Q7String> AcceptIp;
        // Kept as it was when item 4 is missing, so reading into a used record can leave the
        // earlier ports beside newly read addresses.
        std::vector<uint16_t> AcceptPort;
        uint32_t Retry = 0;
        // Starts at 30, while the similar IgnoreInterval of PushServer starts at 0.
        uint16_t PushIgnoreInterval = 30;

        // The ports at key 4 are written before Retry at key 3. Reading asks for the presence of
        // key 6 by number, so renumbering AddressTypes means changing unarchive too.
        static constexpr auto fields = std::tuple{
            record::field(&CallbackServer::Use, 1, u"Use"),
            setup::list(&CallbackServer::AcceptIp, 2, u"AcceptIp"),
            setup::emptyInTree(record::row(&CallbackServer::AcceptPort, 4, u"AcceptPort").keepWhenAbsent()),
            record::field(&CallbackServer::Retry, 3, u"Retry"),
            record::field(&CallbackServer::PushIgnoreInterval, 5, u"PushIgnoreInterval"),
            setup::emptyInTree(record::row(&CallbackServer::AddressTypes, 6, u"AddressTypes").keepWhenAbsent()),
        };
    };

    // Type and Name are the last two rows, with the highest keys 7 and 8, although Type is
    // declared first.
    class Ddns : public setup::TableRecord<Ddns> {
    public:
        uint8_t Type = 0;
        bool Use = false;
        Q7String Name;
        Q7String Host;
        uint16_t Port = 0;
        Q7String User;
        Q7String Password;
        bool UseNat = false;

        // Port is written right after Host in spite of its key 6; the user name and password
        // follow with keys 3 and 4.
        static constexpr auto fields = std::tuple{
            record::field(&Ddns::Use, 1, u"Use"),
            record::field(&Ddns::Host, 2, u"Host"),
            record::field(&Ddns::Port, 6, u"Port"),
            record::field(&Ddns::User, 3, u"User"),
            record::field(&Ddns::Password, 4, u"Password"),
            record::field(&Ddns::UseNat, 5, u"UseNat"),
            record::field(&Ddns::Type, 7, u"Type"),
            record::field(&Ddns::Name, 8, u"Name"),
        };
    };

    class Dashboard : public setup::TableRecord<Dashboard> {
    public:
        // A number stored beside the text Id; they are separate items, 1 and 2, and neither is
        // derived from the other.
        uint32_t Account = 0;
        Q7String Id;
        Q7String Password;
        bool StartDashboard = false;

        static constexpr auto fields = std::tuple{
            record::field(&Dashboard::Account, 1, u"Account"),
            record::field(&Dashboard::Id, 2, u"Id"),
            record::field(&Dashboard::Password, 3, u"Password"),
            record::field(&Dashboard::StartDashboard, 4, u"StartDashboard"),
        };
    };

    // Reading has two stages: keys 1 to 7 in any case, keys from 8 on when item 8 is present. A
    // new row with key 17 would belong to the second stage and be skipped in data without the
    // video group's address.
    class Rtsp : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        // Item 8 stands for the whole multicast part. If the data had item 9 but no item 8,
        // VideoMulticastPort would not be read and would stay at 38016 in a new record.
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        uint32_t RtspPortNumber = 0;
        // The RTP port range is stored as two plain numbers; the record does not check that the
        // start lies at or below the end.
        uint32_t RtpStartPortNumber = 0;
        uint32_t RtpEndPortNumber = 0;
        bool UseMobile = false;
        bool AllowAnonymousUsers = false;
        // Key 7 is the last one read without condition, so this value does not depend on the
        // multicast items.
        uint8_t RtpEncryptionType = 0;
        // The video, audio and event groups all start with port 38016 and differ by address alone.
        // Their first octets, 235 to 237, lie in the IPv4 multicast range of 224 to 239.
        Q7String VideoMulticastAddress{u"235.235.235.235"};
        uint16_t VideoMulticastPort = 38016;
        // With a time to live of 1 routers do not forward the packets, so multicast stays on the
        // local network until this is raised.
        uint8_t VideoMulticastTTL = 1;
        Q7String AudioMulticastAddress{u"236.236.236.236"};
        uint16_t AudioMulticastPort = 38016;
        uint8_t AudioMulticastTTL = 1;
        Q7String EventMulticastAddress{u"237.237.237.237"};
        uint16_t EventMulticastPort = 38016;
        uint8_t EventMulticastTTL = 1;

        // Keys 8 on are the multicast groups, read only when item 8 is there.
        static constexpr auto fields = std::tuple{
            record::field(&Rtsp::Use, 1, u"Use"),
            record::field(&Rtsp::RtspPortNumber, 2, u"RtspPortNumber"),
            record::field(&Rtsp::RtpStartPortNumber, 3, u"RtpStartPortNumber"),
            record::field(&Rtsp::RtpEndPortNumber, 4, u"RtpEndPortNumber"),
            record::field(&Rtsp::UseMobile, 5, u"UseMobile"),
            record::field(&Rtsp::AllowAnonymousUsers, 6, u"AllowAnonymousUsers"),
            record::field(&Rtsp::RtpEncryptionType, 7, u"RtpEncryptionType"),
            record::field(&Rtsp::VideoMulticastAddress, 8, u"VideoMulticastAddress"),
            record::field(&Rtsp::VideoMulticastPort, 9, u"VideoMulticastPort"),
            record::field(&Rtsp::AudioMulticastAddress, 10, u"AudioMulticastAddress"),
            record::field(&Rtsp::AudioMulticastPort, 11, u"AudioMulticastPort"),
            record::field(&Rtsp::EventMulticastAddress, 14, u"EventMulticastAddress"),
            record::field(&Rtsp::EventMulticastPort, 15, u"EventMulticastPort"),
            record::field(&Rtsp::VideoMulticastTTL, 12, u"VideoMulticastTTL"),
            record::field(&Rtsp::AudioMulticastTTL, 13, u"AudioMulticastTTL"),
            record::field(&Rtsp::EventMulticastTTL, 16, u"EventMulticastTTL"),
        };
    };

    // The lists share one type and differ by key alone: 7 for allowed, 8 for denied and 10 for the
    // administrators' list. Use and UseAdminAllowList are independent items, so one can be on
    // while the other is off.
    class IpFiltering : public setup::TableRecord<IpFiltering> {
    public:
        // Address and AddressEnd are kept as text; the record neither parses them nor checks that
        // they fit IpVersion or stand in order.
        class IpFilter : public setup::TableRecord<IpFilter> {
        public:
            uint8_t Type = 0;
            uint8_t IpVersion = 0;
            Q7String Address;
            Q7String AddressEnd;

            static constexpr auto fields = std::tuple{
                record::field(&IpFilter::Type, 1, u"Type"),
                record::field(&IpFilter::Address, 2, u"Address"),
                record::field(&IpFilter::AddressEnd, 3, u"AddressEnd"),
                record::field(&IpFilter::IpVersion, 4, u"IpVersion"),
            };
        };

        // Wraps the vector in a record of its own, so each list is stored as a group whose item 1
        // holds the filters.
        class IpFilterList : public setup::TableRecord<IpFilterList> {
        public:
            std::vector<IpFilter> Filter;

            static constexpr auto fields = std::tuple{
                setup::list(&IpFilterList::Filter, 1, u"Filter"),
            };
        };

        bool Use = false;
        uint8_t Policy = 0;
        IpFilterList AllowList;
        IpFilterList DenyList;
        bool UseAdminAllowList = false;
        IpFilterList AdminAllowList;

        // The keys jump from 2 to 7; this table neither writes nor reads items 3 to 6.
        static constexpr auto fields = std::tuple{
            record::field(&IpFiltering::Use, 1, u"Use"),
            record::field(&IpFiltering::Policy, 2, u"Policy"),
            record::field(&IpFiltering::AllowList, 7, u"AllowList"),
            record::field(&IpFiltering::DenyList, 8, u"DenyList"),
            record::field(&IpFiltering::UseAdminAllowList, 9, u"UseAdminAllowList"),
            record::field(&IpFiltering::AdminAllowList, 10, u"AdminAllowList"),
        };
    };

    // The table is split in three so that the single address, item 3, can be written between the
    // set and the tail, giving the order 1, 2, 4, 3, 5, 6. Since std::set is sorted, the address
    // in item 3 is the lowest in text order, not the one paired first. An empty set writes no item
    // 3.
    class KoreLink : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        // The set is emptied before reading, so earlier pairings do not survive when the data has
        // neither item 4 nor item 3. Item 3 is consulted only without item 4; a stored set, even
        // an empty one, takes precedence.
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        uint8_t AcceptPolicy = 0;
        uint8_t Type = 0;
        // Paired MAC addresses as text.
        std::set<Q7String> PairedMacSet;
        // 1 in a new record and also when item 6 is missing.
        uint8_t OccupancyStealType = 1;

        // Read before the set is cleared; these rows do not depend on which form of the paired
        // addresses the data has.
        static constexpr auto headFields = std::tuple{
            record::field(&KoreLink::AcceptPolicy, 1, u"AcceptPolicy"),
            record::field(&KoreLink::Type, 2, u"Type"),
        };
        // Kept as a table of its own so that unarchive can test the presence of key 4 before
        // falling back to item 3.
        static constexpr auto pairedFields = std::tuple{
            setup::texts(&KoreLink::PairedMacSet, 4, u"PairedMacSet"),
        };
        // The switch comes last in the written order although it is the first member.
        static constexpr auto tailFields = std::tuple{
            record::field(&KoreLink::Use, 5, u"Use"),
            record::row(&KoreLink::OccupancyStealType, 6, u"OccupancyStealType").absentAs(1),
        };
    };

    // Use is a number here, not a bool as in most neighbouring records, so a value above 1
    // survives being stored.
    class Discovery : public setup::TableRecord<Discovery> {
    public:
        uint8_t Use = 0;
        // A set, so a scope added twice is held once and the order of adding is not kept.
        std::set<Q7String> Scopes;

        static constexpr auto fields = std::tuple{
            record::field(&Discovery::Use, 1, u"Use"),
            setup::texts(&Discovery::Scopes, 2, u"Scopes"),
        };
    };

    // ---- Port authentication, mail, upload, upgrade and master/slave ----

    class IEEE8021x : public setup::TableRecord<IEEE8021x> {
    public:
        // The remaining EAP settings are items of their own and keep their values when this is
        // off.
        bool Use8021x = false;
        uint8_t TypeEap = 0;
        uint8_t VersionEap = 0;
        Q7String IdentityEap;
        // Separate from PasswordPrivateKey: they are stored as items 5 and 6, and neither stands
        // in for the other when empty.
        Q7String PasswordEap;
        Q7String PasswordPrivateKey;

        static constexpr auto fields = std::tuple{
            record::field(&IEEE8021x::Use8021x, 1, u"Use8021x"),
            record::field(&IEEE8021x::TypeEap, 2, u"TypeEap"),
            record::field(&IEEE8021x::VersionEap, 3, u"VersionEap"),
            record::field(&IEEE8021x::IdentityEap, 4, u"IdentityEap"),
            record::field(&IEEE8021x::PasswordEap, 5, u"PasswordEap"),
            record::field(&IEEE8021x::PasswordPrivateKey, 6, u"PasswordPrivateKey"),
        };
    };

    // The connection type is stored twice: in full as item 10 and reduced to a flag as item 3.
    // Type 1 writes true; any other value writes false, so type 2 goes out as false and 2. A
    // reader that knows item 10 gets the 2 back, while an older one sees the flag switched off.
    class Mail : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        // Item 10 wins when it is present. Without it the flag decides, so data with a true item 3
        // and no item 10 gives type 1.
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        bool UseSmtpLogin = false;
        // 1 is the connection the older TLS flag stood for.
        uint8_t EncryptedConnectionType = 0;
        // 25 is the standard SMTP port. It does not follow EncryptedConnectionType, so a changed
        // connection type leaves the port as it was.
        uint32_t SmtpPort = 25;
        Q7String SmtpServer;
        Q7String Sender;
        std::vector<Q7String> Recipient;
        Q7String Username;
        Q7String Password;

        // Item 3, the older TLS flag, lies between items 2 and 4 and is no field.
        static constexpr auto fields = std::tuple{
            record::field(&Mail::Use, 1, u"Use"),
            record::field(&Mail::UseSmtpLogin, 2, u"UseSmtpLogin"),
            record::field(&Mail::SmtpPort, 4, u"SmtpPort"),
            record::field(&Mail::SmtpServer, 5, u"SmtpServer"),
            record::field(&Mail::Sender, 6, u"Sender"),
            setup::list(&Mail::Recipient, 7, u"Recipient"),
            record::field(&Mail::Username, 8, u"Username"),
            record::field(&Mail::Password, 9, u"Password"),
            record::field(&Mail::EncryptedConnectionType, 10, u"EncryptedConnectionType"),
        };
    };

    // Holds a list of servers under one common switch and one common check interval; address, port
    // and SSL choice belong to each host.
    class UpgradeServer : public setup::TableRecord<UpgradeServer> {
    public:
        class Host : public setup::TableRecord<Host> {
        public:
            // Has to be declared because the constructor below suppresses the implicit one.
            Host() = default;
            // useNamvo comes before port. A bool and an integer convert into each other silently,
            // so swapped arguments can still compile: with 443 and false exchanged, UseNamvo
            // becomes true and Port 0.
            Host(const Q7String& address, bool useNamvo, uint32_t port, bool useSsl)
                : Address(address), UseNamvo(useNamvo), Port(port), UseSsl(useSsl) {}

            Q7String Address;
            bool UseNamvo = false;
            uint32_t Port = 0;
            bool UseSsl = false;

            // Port is written before UseNamvo, the opposite of the constructor's order.
            static constexpr auto fields = std::tuple{
                record::field(&Host::Address, 1, u"Address"),
                record::field(&Host::Port, 2, u"Port"),
                record::field(&Host::UseNamvo, 3, u"UseNamvo"),
                record::field(&Host::UseSsl, 4, u"UseSsl"),
            };
        };

        bool Use = false;
        // Stored as "Host".
        std::vector<Host> Hosts;
        // Belongs to the record as a whole, not to one host, and starts at 0.
        uint32_t CheckInterval = 0;

        static constexpr auto fields = std::tuple{
            record::field(&UpgradeServer::Use, 1, u"Use"),
            setup::list(&UpgradeServer::Hosts, 2, u"Host"),
            record::field(&UpgradeServer::CheckInterval, 3, u"CheckInterval"),
        };
    };

    // The record's own keys begin at 10 because 1 to 9 belong to the first channel's older form. A
    // tenth row in VideoChannel with key 10 or 11 would clash with the two lists, since both
    // tables are written into the same group.
    class Ftp : public Q7Object {
    public:
        class Server : public setup::TableRecord<Server> {
        public:
            // Stored as "Server".
            Q7String Host;
            Q7String Path;
            Q7String Username;
            Q7String Password;
            // Starts at 0, not at the usual FTP port 21.
            uint32_t Port = 0;

            static constexpr auto fields = std::tuple{
                record::field(&Server::Host, 1, u"Server"),
                record::field(&Server::Path, 2, u"Path"),
                record::field(&Server::Username, 3, u"Username"),
                record::field(&Server::Password, 4, u"Password"),
                record::field(&Server::Port, 5, u"Port"),
            };
        };

        // One table serves two places: the entries of the channel list and the FTP record's items
        // 1 to 9. A default-built channel also supplies those nine items when the list is empty,
        // so changing a default here changes what such a record writes.
        class VideoChannel : public setup::TableRecord<VideoChannel> {
        public:
            bool Use = false;
            uint32_t RecordMode = 0;
            uint32_t WriteMode = 0;
            uint32_t Frequency = 0;
            uint32_t Resolution = 0;
            uint32_t Quality = 0;
            uint32_t Duration = 0;
            uint32_t MaxCount = 0;
            Q7String BaseFile;

            // Also the FTP record's own items 1 to 9, the form that predates the channel list.
            static constexpr auto fields = std::tuple{
                record::field(&VideoChannel::Use, 1, u"Use"),
                record::field(&VideoChannel::RecordMode, 2, u"RecordMode"),
                record::field(&VideoChannel::WriteMode, 3, u"WriteMode"),
                record::field(&VideoChannel::Frequency, 4, u"Frequency"),
                record::field(&VideoChannel::Resolution, 5, u"Resolution"),
                record::field(&VideoChannel::Quality, 6, u"Quality"),
                record::field(&VideoChannel::Duration, 7, u"Duration"),
                record::field(&VideoChannel::MaxCount, 8, u"MaxCount"),
                record::field(&VideoChannel::BaseFile, 9, u"BaseFile"),
            };
        };

        void archive(Q7Archive& archive) const override;
        // The list is emptied first. With item 11 present its content is the result, which may be
        // no channel at all; without it there is exactly one channel, built from items 1 to 9.
        void unarchive(Q7Archive& archive) override;

        std::vector<Server> FtpServer;
        // A new record starts with one default channel, not with an empty list. Other code can
        // still empty it, and archive allows for that.
        std::vector<VideoChannel> VideoChannels{VideoChannel()};

        // Reading tests key 11 by number to choose between the list and the older form, so the
        // channel list has to keep that key.
        static constexpr auto fields = std::tuple{
            setup::list(&Ftp::FtpServer, 10, u"FtpServer"),
            setup::list(&Ftp::VideoChannels, 11, u"VideoChannels"),
        };
    };

    // Two sets of connection data are stored side by side: the master's address and port, and the
    // Namvo server and port. UseNamvo is an item of its own, and changing it clears neither set.
    class MasterSlave : public setup::TableRecord<MasterSlave> {
    public:
        // A new record describes a master; to make it a slave this has to be set to false.
        bool Master = true;
        // The loopback address, so a new record points at the machine itself until another one is
        // set.
        Q7String MasterAddress{u"127.0.0.1"};
        uint16_t MasterPort = 0;
        bool UseNamvo = false;
        Q7String NamvoServer;
        uint16_t NamvoPort = 0;

        static constexpr auto fields = std::tuple{
            record::field(&MasterSlave::Master, 1, u"Master"),
            record::field(&MasterSlave::MasterAddress, 2, u"MasterAddress"),
            record::field(&MasterSlave::MasterPort, 3, u"MasterPort"),
            record::field(&MasterSlave::UseNamvo, 4, u"UseNamvo"),
            record::field(&MasterSlave::NamvoServer, 5, u"NamvoServer"),
            record::field(&MasterSlave::NamvoPort, 6, u"NamvoPort"),
        };
    };

    // Has no switch of its own; Use belongs to each entry.
    class Sns : public setup::TableRecord<Sns> {
    public:
        // Each entry carries its own type and login, so several entries of the same type can stand
        // in the list.
        class SnsItem : public setup::TableRecord<SnsItem> {
        public:
            bool Use = false;
            uint32_t Type = 0;
            Q7String User;
            Q7String Password;
            Q7String SnsAppId;

            static constexpr auto fields = std::tuple{
                record::field(&SnsItem::Use, 1, u"Use"),
                record::field(&SnsItem::Type, 2, u"Type"),
                record::field(&SnsItem::User, 3, u"User"),
                record::field(&SnsItem::Password, 4, u"Password"),
                record::field(&SnsItem::SnsAppId, 5, u"SnsAppId"),
            };
        };

        // Stored as "SnsItem".
        std::vector<SnsItem> SnsItems;

        // With a single list at key 1, a record without entries has nothing else to store.
        static constexpr auto fields = std::tuple{
            setup::list(&Sns::SnsItems, 1, u"SnsItem"),
        };
    };

    // ---- Notification, positioning, cloud and streaming ----

    class ImageTransfer : public setup::TableRecord<ImageTransfer> {
    public:
        bool Use = false;
        // Stored whether or not Use is set, and 0 in a new record.
        uint32_t Duration = 0;

        static constexpr auto fields = std::tuple{
            record::field(&ImageTransfer::Use, 1, u"Use"),
            record::field(&ImageTransfer::Duration, 2, u"Duration"),
        };
    };

    // Use exists on two levels: one for the whole record at key 2 and one for each receiver at key
    // 1 of its entry. They are stored independently, so switching the record off keeps the
    // receivers' own choices.
    class Texting : public setup::TableRecord<Texting> {
    public:
        class TextingItem : public setup::TableRecord<TextingItem> {
        public:
            bool Use = false;
            // Kept as text, so leading zeros and a plus sign are not lost as they would be in a
            // number.
            Q7String PhoneNumber;

            static constexpr auto fields = std::tuple{
                record::field(&TextingItem::Use, 1, u"Use"),
                record::field(&TextingItem::PhoneNumber, 2, u"PhoneNumber"),
            };
        };

        bool Use = false;
        // The receivers, stored as "TextingItem".
        std::vector<TextingItem> TextingItems;

        // "Use" comes first, although its key is the higher one.
        static constexpr auto fields = std::tuple{
            record::field(&Texting::Use, 2, u"Use"),
            setup::list(&Texting::TextingItems, 1, u"TextingItem"),
        };
    };

    class Gps : public setup::TableRecord<Gps> {
    public:
        // A nested record stored as item 1, with its rows defined by PortDevice.
        PortDevice PortInfo;
        bool EnableRecording = false;
        bool UseGpsTimeSync = false;
        // Starts at 1, while the other numbers of this record start at 0.
        uint8_t SpeedUnit = 1;
        uint32_t CheckInterval = 0;

        static constexpr auto fields = std::tuple{
            record::field(&Gps::PortInfo, 1, u"PortInfo"),
            record::field(&Gps::EnableRecording, 2, u"EnableRecording"),
            record::field(&Gps::UseGpsTimeSync, 3, u"UseGpsTimeSync"),
            record::field(&Gps::SpeedUnit, 4, u"SpeedUnit"),
            record::field(&Gps::CheckInterval, 5, u"CheckInterval"),
        };
    };

    // The port and interval are 16-bit, so values above 65535 do not fit.
    class PushServer : public setup::TableRecord<PushServer> {
    public:
        bool Use = false;
        Q7String Address;
        uint16_t Port = 0;
        uint16_t IgnoreInterval = 0;

        static constexpr auto fields = std::tuple{
            record::field(&PushServer::Use, 1, u"Use"),
            record::field(&PushServer::Address, 2, u"Address"),
            record::field(&PushServer::Port, 3, u"Port"),
            record::field(&PushServer::IgnoreInterval, 4, u"IgnoreInterval"),
        };
    };

    // The record is a wrapper: the login lies one level down, inside item 1, which keeps the
    // service's keys apart from those of Cloud itself.
    class Cloud : public setup::TableRecord<Cloud> {
    public:
        class GoogleDrive : public setup::TableRecord<GoogleDrive> {
        public:
            // The switch belongs to this one service; Cloud has none of its own.
            bool Use = false;
            Q7String Username;
            Q7String Password;

            static constexpr auto fields = std::tuple{
                record::field(&GoogleDrive::Use, 1, u"Use"),
                record::field(&GoogleDrive::Username, 2, u"Username"),
                record::field(&GoogleDrive::Password, 3, u"Password"),
            };
        };

        // Stored as "GoogleDrive".
        GoogleDrive Drive;

        static constexpr auto fields = std::tuple{
            record::field(&Cloud::Drive, 1, u"GoogleDrive"),
        };
    };

    // The switch has the highest key, 7, but is written first; the other rows follow in key order
    // from 1 to 6.
    class VoIP : public setup::TableRecord<VoIP> {
    public:
        bool Use = false;
        uint8_t Type = 0;
        Q7String Server;
        uint16_t Port = 0;
        Q7String Id;
        Q7String Password;
        // One account, made of server, port, id and password, serves several recipients.
        std::vector<Q7String> Recipients;

        static constexpr auto fields = std::tuple{
            record::field(&VoIP::Use, 7, u"Use"),
            record::field(&VoIP::Server, 1, u"Server"),
            record::field(&VoIP::Port, 2, u"Port"),
            record::field(&VoIP::Id, 3, u"Id"),
            record::field(&VoIP::Password, 4, u"Password"),
            record::field(&VoIP::Type, 5, u"Type"),
            setup::clearedList(&VoIP::Recipients, 6, u"Recipients"),
        };
    };

    // Server and broadcast have separate switches, so both can be on at once. ServerPort goes with
    // the first, BroadcastUri and StreamKey with the second, while Channel and Stream are stored
    // once for the record.
    class Rtmp : public setup::TableRecord<Rtmp> {
    public:
        bool UseServer = false;
        // 1935 is the standard RTMP port.
        uint16_t ServerPort = 1935;
        int32_t Channel = 0;
        uint8_t Stream = 0;
        bool UseBroadcast = false;
        Q7String BroadcastUri;
        Q7String StreamKey;

        static constexpr auto fields = std::tuple{
            record::field(&Rtmp::UseServer, 1, u"UseServer"),
            record::field(&Rtmp::ServerPort, 2, u"ServerPort"),
            record::field(&Rtmp::Channel, 3, u"Channel"),
            record::field(&Rtmp::Stream, 4, u"Stream"),
            record::field(&Rtmp::UseBroadcast, 5, u"UseBroadcast"),
            record::field(&Rtmp::BroadcastUri, 6, u"BroadcastUri"),
            record::field(&Rtmp::StreamKey, 7, u"StreamKey"),
        };
    };

    // ---- The category ----

    NetworkConfig() : BaseConfig(17) {}

    void archive(Q7Archive& archive) const override;
    // Uses the same table as archive, which keeps ids and members matched in both directions.
    void unarchive(Q7Archive& archive) override;

    // The members from here on follow the table only loosely: their order of declaration has no
    // effect on what is stored, since the rows name them one by one.
    Common common;
    Lan lan;
    // Has no settings, yet keeps its row, so id 3 remains a valid sub-category.
    Modem modem;
    Namvo namvo;
    Pelvane pelvane;
    CallbackServer callbackServer;
    Ddns ddns;
    Dashboard dashboard;
    Rtsp rtsp;
    IpFiltering ipFiltering;
    // Has id 12; the id before it, 11, is left out of the table.
    IEEE8021x ieee8021x;
    Mail mail;
    // Has id 13, but its row comes after that of mail, which has id 14. The table is therefore not
    // sorted by id, and code searching it cannot rely on order.
    UpgradeServer upgradeServer;
    Ftp ftp;
    MasterSlave masterSlave;
    Sns sns;
    KoreLink koreLink;
    ImageTransfer imageTransfer;
    Texting texting;
    Gps gps;
    PushServer pushServer;
    Cloud cloud;
    Discovery discovery;
    VoIP voip;
    // Has the highest id, 26. With 11 unused that makes 25 rows, so an id is not an index into the
    // table.
    Rtmp rtmp;

    // One row per sub-record: its sub-category id, which is also its key, its item name and
    // the member. Id 11 has no sub-record.
    static const std::array<setup::SubRecord<NetworkConfig>, 25> subRecords;
};

}  // namespace Morv
