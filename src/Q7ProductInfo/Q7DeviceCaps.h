// Capability records of single device features: the events a device reports, number-plate
// recognition, character set, IP mode, SNMP, the Sivra device type, text-in search, the
// recording database, local backup and cloud support, stream-channel control, common server
// information, network ports, alarm counts of networked devices, vehicle data, client support
// and failover of SD-card recording.
#pragma once

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "Q7ProductInfo/Q7CodecCaps.h"
#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv::Q7ProductInfoCaps {

// Which events a video device can report and its event-related features.
class EventCaps : public Q7Object {
public:
    EventCaps() = default;
    Q7_CAPS_OPERATIONS(EventCaps)

    std::set<int32_t> events;
    // The one single value among sets, and the only row that is guarded.
    uint8_t type = 0;
    std::set<uint8_t> networkEventSupportType;
    std::set<uint8_t> externalInfoSupportType;
    // Two bytes wide, so codes above 255 fit here, unlike in the uint8_t sets around it.
    std::set<uint16_t> userDefinedEvents;
    std::set<int32_t> networkAlarmEvents;
    std::set<uint8_t> anprEventSnapshotTypes;
    std::set<uint8_t> bestShotFrameTypes;

    // A type item of another width, or a stream that ends at the type, leaves the type as it
    // was and the sets after it are still read.
    using C = EventCaps;
    // With type at 4 before a read, an unusable or missing type item leaves it at 4 and
    // networkEventSupportType is read next.
    static constexpr auto fields = std::tuple{
        record::row(&C::events, 1, u"events").whenNotEmpty(),
        record::guarded(record::row(&C::type, 2, u"type").keepWhenAbsent()),
        record::row(&C::networkEventSupportType, 3, u"networkEventSupportType").whenNotEmpty(),
        record::row(&C::externalInfoSupportType, 4, u"externalInfoSupportType").whenNotEmpty(),
        record::row(&C::userDefinedEvents, 5, u"userDefinedEvents").whenNotEmpty(),
        record::row(&C::networkAlarmEvents, 6, u"networkAlarmEvents").whenNotEmpty(),
        record::row(&C::anprEventSnapshotTypes, 7, u"anprEventSnapshotTypes").whenNotEmpty(),
        record::row(&C::bestShotFrameTypes, 8, u"bestShotFrameTypes").whenNotEmpty(),
    };
};

// The counts are stored as given and none is derived: setting localAnprCount to 2 and
// remoteAnprCount to 3 leaves anprCount as it was.
class AnprSupportCaps : public Q7Object {
public:
    AnprSupportCaps() = default;
    Q7_CAPS_OPERATIONS(AnprSupportCaps)

    uint8_t anprVersion = 0;
    uint8_t anprCount = 0;
    uint8_t localAnprCount = 0;
    uint8_t remoteAnprCount = 0;

    using C = AnprSupportCaps;
    static constexpr auto fields = std::tuple{
        record::row(&C::anprVersion, 1, u"anprVersion"),
        record::row(&C::anprCount, 2, u"anprCount"),
        record::row(&C::localAnprCount, 3, u"localAnprCount"),
        record::row(&C::remoteAnprCount, 4, u"remoteAnprCount"),
    };
};

class CharacterSetCaps : public Q7Object {
public:
    CharacterSetCaps() = default;
    Q7_CAPS_OPERATIONS(CharacterSetCaps)

    uint8_t characterSet = 0;

    using C = CharacterSetCaps;
    static constexpr auto fields = std::tuple{
        record::row(&C::characterSet, 1, u"characterSet"),
    };
};

class ClientSupportCaps : public Q7Object {
public:
    ClientSupportCaps() = default;
    Q7_CAPS_OPERATIONS(ClientSupportCaps)

    uint8_t sfoSupportVersion = 0;
    uint8_t vaMetadataObjectPackVersion = 1;

    using C = ClientSupportCaps;
    // Only sfoSupportVersion is marked to keep its earlier value when the item is missing; the
    // pack version is not.
    static constexpr auto fields = std::tuple{
        record::row(&C::sfoSupportVersion, 1, u"sfoSupportVersion").keepWhenAbsent(),
        record::row(&C::vaMetadataObjectPackVersion, 2, u"vaMetadataObjectPackVersion"),
    };
};

// The supported types of local backup or of cloud service, in stored order.
class SupportTypeListCaps : public Q7Object {
public:
    // No default constructor is declared, so a derived record has to name its starting list.
    Q7_CAPS_OPERATIONS(SupportTypeListCaps)

    std::vector<uint8_t> supportTypes;

    using C = SupportTypeListCaps;
    // The list is a vector, so order and repeats count: {1, 2} and {2, 1} are different lists.
    static constexpr auto fields = std::tuple{
        record::row(&C::supportTypes, 1, u"supportTypes").whenNotEmpty(),
    };

protected:
    // Protected, so outside code gets a plain SupportTypeListCaps only by copying an existing
    // record. The list is taken by value and moved into the member, which saves a second copy.
    explicit SupportTypeListCaps(std::vector<uint8_t> defaults) : supportTypes(std::move(defaults)) {}
};

// Starts with one supported type, the code 0: {0} is a list holding one element, not a length of
// zero. Equality is inherited and looks at the list alone, so this record equals a
// CloudSupportCaps with the same types.
class LocalBackupSupportCaps : public SupportTypeListCaps {
public:
    LocalBackupSupportCaps() : SupportTypeListCaps({0}) {}
};

// Starts with an empty list, so no type is supported until one is added or read.
class CloudSupportCaps : public SupportTypeListCaps {
public:
    CloudSupportCaps() : SupportTypeListCaps({}) {}
};

// The codes are 16 bits wide, held in ascending order and once each; a new record has none.
class CommonServerInfo : public Q7Object {
public:
    CommonServerInfo() = default;
    Q7_CAPS_OPERATIONS(CommonServerInfo)

    std::set<uint16_t> dvrCommonInfo;

    using C = CommonServerInfo;
    static constexpr auto fields = std::tuple{
        record::row(&C::dvrCommonInfo, 1, u"dvrCommonInfo").whenNotEmpty(),
    };
};

// Inserting a command that is already present changes nothing, so callers can add commands without
// checking first.
class StreamChannelControlCaps : public Q7Object {
public:
    StreamChannelControlCaps() = default;
    Q7_CAPS_OPERATIONS(StreamChannelControlCaps)

    std::set<uint16_t> extraCommands;

    using C = StreamChannelControlCaps;
    static constexpr auto fields = std::tuple{
        record::row(&C::extraCommands, 1, u"extraCommands").whenNotEmpty(),
    };
};

class SivraDeviceInfoCaps : public Q7Object {
public:
    SivraDeviceInfoCaps() = default;
    Q7_CAPS_OPERATIONS(SivraDeviceInfoCaps)

    uint16_t deviceType = 0;

    using C = SivraDeviceInfoCaps;
    // A device type set before loading survives data that lacks the item; without keepWhenAbsent
    // that earlier value could not be counted on.
    static constexpr auto fields = std::tuple{
        record::row(&C::deviceType, 1, u"deviceType").keepWhenAbsent(),
    };
};

class IpModeCaps : public Q7Object {
public:
    IpModeCaps() = default;
    Q7_CAPS_OPERATIONS(IpModeCaps)

    uint8_t ipMode = 0;
    uint8_t installerMode = 0;
    // Starts at 1, unlike the two modes above, and has to agree with the absentAs value in the
    // table.
    uint8_t dualIpType = 1;

    using C = IpModeCaps;
    // Data without dualIpType reads as 1, the same as a new record. If one of the two values
    // changes, the other must follow, or old data and new records would differ.
    static constexpr auto fields = std::tuple{
        record::row(&C::ipMode, 1, u"ipMode"),
        record::row(&C::installerMode, 2, u"installerMode"),
        record::row(&C::dualIpType, 3, u"dualIpType").absentAs(1),
    };
};

// reset names each count itself, so a count added here has to be cleared there too.
class NetworkDeviceInfoCaps : public Q7Object {
public:
    NetworkDeviceInfoCaps() = default;
    Q7_CAPS_OPERATIONS(NetworkDeviceInfoCaps)

    // Both counts 0, as a holder that stored none reads them.
    void reset() { alarmInCount = alarmOutCount = 0; }

    uint8_t alarmInCount = 0;
    uint8_t alarmOutCount = 0;

    using C = NetworkDeviceInfoCaps;
    static constexpr auto fields = std::tuple{
        record::row(&C::alarmInCount, 1, u"alarmInCount"),
        record::row(&C::alarmOutCount, 2, u"alarmOutCount"),
    };
};

class PortDeviceCaps : public Q7Object {
public:
    PortDeviceCaps() = default;
    Q7_CAPS_OPERATIONS(PortDeviceCaps)

    uint8_t portCount = 0;
    uint8_t poePortCount = 0;
    uint8_t extenderPortCount = 0;

    // Counts set by a model's constructor stay when the stored group lacks them.
    using C = PortDeviceCaps;
    // If a constructor sets portCount to 8 and the stored group holds only poePortCount 4, the
    // result is 8 ports and 4 PoE ports. The three counts are not checked against each other.
    static constexpr auto fields = std::tuple{
        record::row(&C::portCount, 1, u"portCount").keepWhenAbsent(),
        record::row(&C::poePortCount, 2, u"poePortCount").keepWhenAbsent(),
        record::row(&C::extenderPortCount, 3, u"extenderPortCount").keepWhenAbsent(),
    };
};

// A new record has type 2, not 0, so a type of 0 has to be set or read explicitly.
class RecordDbCaps : public Q7Object {
public:
    RecordDbCaps() = default;
    Q7_CAPS_OPERATIONS(RecordDbCaps)

    uint8_t type = 2;
    uint8_t bankVersion = 0;

    using C = RecordDbCaps;
    // absentAs differs from keepWhenAbsent: a record whose type was 5 before loading becomes 2
    // when the item is missing, where keepWhenAbsent would leave 5. The 2 repeats the member's
    // initial value and must change with it.
    static constexpr auto fields = std::tuple{
        record::row(&C::type, 1, u"type").absentAs(2),
        record::row(&C::bankVersion, 2, u"bankVersion"),
    };
};

// The two failover types and the protocol set are independent: nothing here clears the protocols
// when a type is 0.
class SDRecordingCaps : public Q7Object {
public:
    SDRecordingCaps() = default;
    Q7_CAPS_OPERATIONS(SDRecordingCaps)

    uint8_t remoteRecFailoverType = 0;
    std::set<uint8_t> remoteRecFailoverProtocols;
    uint8_t remoteRecMultiChannelFailoverType = 0;

    using C = SDRecordingCaps;
    static constexpr auto fields = std::tuple{
        record::row(&C::remoteRecFailoverType, 1, u"remoteRecFailoverType"),
        record::row(&C::remoteRecFailoverProtocols, 2, u"remoteRecFailoverProtocols").whenNotEmpty(),
        record::row(&C::remoteRecMultiChannelFailoverType, 3, u"remoteRecMultiChannelFailoverType"),
    };
};

// The version and the MIB codes are not tied together, so codes can be present while version is 0;
// a caller that needs both has to look at both.
class SnmpSupportCaps : public Q7Object {
public:
    SnmpSupportCaps() = default;
    Q7_CAPS_OPERATIONS(SnmpSupportCaps)

    uint8_t version = 0;
    std::set<uint8_t> supportMibs;

    using C = SnmpSupportCaps;
    static constexpr auto fields = std::tuple{
        record::row(&C::version, 1, u"version"),
        record::row(&C::supportMibs, 2, u"supportMibs").whenNotEmpty(),
    };
};

class TextInSearchCaps : public Q7Object {
public:
    TextInSearchCaps() = default;
    Q7_CAPS_OPERATIONS(TextInSearchCaps)

    uint8_t version = 0;
    bool matchWholeWord = false;
    bool transactionWise = false;

    using C = TextInSearchCaps;
    // Only version keeps a value set before loading. The two flags are not marked so, and a model
    // that presets them cannot count on them after reading data that lacks them.
    static constexpr auto fields = std::tuple{
        record::row(&C::version, 1, u"version").keepWhenAbsent(),
        record::row(&C::matchWholeWord, 2, u"matchWholeWord"),
        record::row(&C::transactionWise, 3, u"transactionWise"),
    };
};

// The data types are a set, so equality does not depend on the order in which they were added.
class VehicleSupportCaps : public Q7Object {
public:
    VehicleSupportCaps() = default;
    Q7_CAPS_OPERATIONS(VehicleSupportCaps)

    uint8_t version = 0;
    std::set<uint8_t> supportDataTypes;

    using C = VehicleSupportCaps;
    // A version of 2 set by a constructor stays 2 when the stored data has no version.
    static constexpr auto fields = std::tuple{
        record::row(&C::version, 1, u"version").keepWhenAbsent(),
        record::row(&C::supportDataTypes, 2, u"supportDataTypes").whenNotEmpty(),
    };
};

}  // namespace Morv::Q7ProductInfoCaps
