// The products the suite reaches over the network and the video devices among them: their
// capability records, stored after the identity items under fixed item keys, and the rules
// that repair stored password-recovery settings after loading.
#pragma once

#include <cstdint>
#include <tuple>

#include "Q7ProductInfo/Q7AnalyticsCaps.h"
#include "Q7ProductInfo/Q7CodecCaps.h"
#include "Q7ProductInfo/Q7DeviceCaps.h"
#include "Q7ProductInfo/Q7ProductInfo.h"
#include "Q7ProductInfo/Q7ProductInfoCaps.h"
#include "Q7ProductInfo/Q7RemoteVideoCaps.h"
#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv {

// The four capability hooks a category overrides.
#define Q7_PRODUCT_CAPS_HOOKS                              \
    void archiveCaps(Q7Archive& archive) const override; \
    void writeCaps(Q7Stream& stream) const override;     \
    void unarchiveCaps(Q7Archive& archive) override;     \
    void readCaps(Q7Stream& stream) override;

// Every product the suite connects to. It keeps the clone of the plain identity.
class Q7ProductInfo_RemoteAccessable : public Q7ProductInfo {
public:
    Q7ProductInfo_RemoteAccessable(uint32_t type, uint32_t vendor, uint32_t model, uint32_t oem, const Q7String& name);
    // The defaulted copy takes along a record added here without further work, while the video
    // server and the decoder name each of their records by hand in their copy constructors.
    Q7ProductInfo_RemoteAccessable(const Q7ProductInfo_RemoteAccessable& other) = default;
    Q7ProductInfo_RemoteAccessable& operator=(const Q7ProductInfo_RemoteAccessable& other) = default;
    ~Q7ProductInfo_RemoteAccessable() override;

    // The macro's last declaration brings its own semicolon, so none follows here.
    Q7_PRODUCT_CAPS_HOOKS

    Q7ProductInfoCaps::RemoteAccessableCaps remoteAccessableCaps;
    Q7ProductInfoCaps::CharacterSetCaps characterSetCaps;
    Q7ProductInfoCaps::IpModeCaps ipModeCaps;
    // Declared ahead of snmpSupportCaps but stored last, under key 45: the order of the table
    // decides the stored order, not the order of declaration.
    Q7ProductInfoCaps::SivraDeviceInfoCaps sivraDeviceInfoCaps;
    Q7ProductInfoCaps::SnmpSupportCaps snmpSupportCaps;
    Q7ProductInfoCaps::AnprSupportCaps anprSupportCaps;

    using C = Q7ProductInfo_RemoteAccessable;
    // Each row ties a member to its archive key and name, and the order of the rows is the order
    // in a stream, so moving a row or changing a key breaks data already stored. Derived classes
    // add their items beside these, which is why their keys start higher, at 60 for the video
    // devices and 80 for the services.
    static constexpr auto capsFields = std::tuple{
        record::row(&C::remoteAccessableCaps, 40, u"remoteAccessableCaps"),
        record::row(&C::characterSetCaps, 41, u"characterSetCaps"),
        record::row(&C::ipModeCaps, 42, u"ipModeCaps"),
        record::row(&C::snmpSupportCaps, 43, u"snmpSupportCaps"),
        record::row(&C::anprSupportCaps, 44, u"anprSupportCaps"),
        record::row(&C::sivraDeviceInfoCaps, 45, u"sivraDeviceInfoCaps"),
    };
};

// Every video device (product type 2): recorders, IP cameras, encoders and gateways.
class Q7ProductInfo_VideoServer : public Q7ProductInfo_RemoteAccessable {
public:
    // The general kind of the device, stored as one nested record under key 60 of the video
    // server's table. Every value starts as false or 0.
    class BasicInfo : public Q7Object {
    public:
        BasicInfo() = default;
        // The macro also declares the destructor, which Q7VideoServer.cpp defines.
        Q7_CAPS_OPERATIONS(BasicInfo)

        bool standAlone = false;
        // Hybrid and network recorders.
        bool hybrid = false;
        uint8_t nvrType = 0;
        bool analogHd = false;
        uint8_t analogHdType = 0;

        using C = BasicInfo;
        // Must stand below the members it names, because the initializer of a static member sees
        // only what the class has declared so far. The keys count from 1 again, as they need to be
        // unique only within this record.
        static constexpr auto fields = std::tuple{
            record::row(&C::standAlone, 1, u"standAlone"),
            record::row(&C::hybrid, 2, u"hybrid"),
            record::row(&C::nvrType, 3, u"nvrType"),
            record::row(&C::analogHd, 4, u"analogHd"),
            record::row(&C::analogHdType, 5, u"analogHdType"),
        };
    };

    // How many channels, inputs, outputs and attached units the device offers. The counts are 8
    // bits wide, so 255 is the highest one that fits.
    class DeviceCaps : public Q7Object {
    public:
        DeviceCaps() = default;
        Q7_CAPS_OPERATIONS(DeviceCaps)

        uint8_t cameraCount = 0;
        uint8_t audioInCount = 0;
        uint8_t audioOutCount = 0;
        uint8_t alarmInCount = 0;
        uint8_t alarmOutCount = 0;
        uint8_t textInCount = 0;
        // A whole record among plain counts. Its row stands between textInCount and vaCount, so in
        // a stream its data lies between those two.
        Q7ProductInfoCaps::NetworkDeviceInfoCaps networkDeviceInfo;
        uint8_t vaCount = 0;
        uint8_t pirCount = 0;
        uint8_t nfoCount = 0;
        uint8_t alarmDeviceCount = 0;
        uint8_t numericSensorCount = 0;

        using C = DeviceCaps;
        // A new count belongs at the end with the next free key, 13 after the present 12, so that
        // the existing rows keep their keys and their places.
        static constexpr auto fields = std::tuple{
            record::row(&C::cameraCount, 1, u"cameraCount"),
            record::row(&C::audioInCount, 2, u"audioInCount"),
            record::row(&C::audioOutCount, 3, u"audioOutCount"),
            record::row(&C::alarmInCount, 4, u"alarmInCount"),
            record::row(&C::alarmOutCount, 5, u"alarmOutCount"),
            record::row(&C::textInCount, 6, u"textInCount"),
            record::row(&C::networkDeviceInfo, 7, u"networkDeviceInfo"),
            record::row(&C::vaCount, 8, u"vaCount"),
            record::row(&C::pirCount, 9, u"pirCount"),
            record::row(&C::nfoCount, 10, u"nfoCount"),
            record::row(&C::alarmDeviceCount, 11, u"alarmDeviceCount"),
            record::row(&C::numericSensorCount, 12, u"numericSensorCount"),
        };
    };

    // Fixes the product type and leaves the records below at their defaults until they are loaded
    // or set.
    Q7ProductInfo_VideoServer(uint32_t vendor, uint32_t model, uint32_t oem, const Q7String& name);
    // The copy's allAuthorities holds every bit of its authorities, even where the source's did not.
    Q7ProductInfo_VideoServer(const Q7ProductInfo_VideoServer& other);
    // Assigns member by member and runs no step afterwards, unlike the copy constructor.
    Q7ProductInfo_VideoServer& operator=(const Q7ProductInfo_VideoServer& other) = default;
    ~Q7ProductInfo_VideoServer() override;

    // Both readers end with adjustPasswordRecoveryCaps.
    Q7_PRODUCT_CAPS_HOOKS

    // Brings stored password-recovery settings of remoteAdminCaps in line with what the OEM's
    // firmware enforces; applying it twice changes nothing.
    void adjustPasswordRecoveryCaps();
    // OEM codes (with their firmware types) whose devices enforce the password policy.
    static bool isPasswordPolicyProduct(uint32_t oem, uint16_t firmwareType);

    // The records are initialized in this order, which the copy constructor's list repeats. The
    // stored order is another one: videoCodecInfo is declared second but is the twelfth row of the
    // table, under key 71.
    BasicInfo basicInfo;
    Q7ProductInfoCaps::VideoCodecInfo videoCodecInfo;
    Q7ProductInfoCaps::AudioCodecInfo audioCodecInfo;
    DeviceCaps deviceCaps;
    // The copy constructor calls setAllAuthoritiesFromMask on this record once all members are
    // copied.
    Q7ProductInfoCaps::RemoteAccessCaps remoteAccessCaps;
    Q7ProductInfoCaps::RemotePtzCaps remotePtzCaps;
    Q7ProductInfoCaps::RemoteAudioCaps remoteAudioCaps;
    // The one record that adjustPasswordRecoveryCaps changes, so after a load its values can
    // differ from the stored ones.
    Q7ProductInfoCaps::RemoteAdminCaps remoteAdminCaps;
    Q7ProductInfoCaps::RemoteWatchCaps remoteWatchCaps;
    Q7ProductInfoCaps::RemoteRecordCaps remoteRecordCaps;
    Q7ProductInfoCaps::RemoteSearchCaps remoteSearchCaps;
    Q7ProductInfoCaps::RemoteClipCopyCaps remoteClipCopyCaps;
    Q7ProductInfoCaps::RemoteArchiveCaps remoteArchiveCaps;
    Q7ProductInfoCaps::EventCaps eventCaps;
    Q7ProductInfoCaps::TextInSearchCaps textInSearchCaps;
    Q7ProductInfoCaps::RecordDbCaps recordDbCaps;
    Q7ProductInfoCaps::LocalBackupSupportCaps localBackupSupportCaps;
    Q7ProductInfoCaps::CloudSupportCaps cloudSupportCaps;
    Q7ProductInfoCaps::StreamChannelControlCaps streamChannelControlCaps;
    Q7ProductInfoCaps::VAAnalyzeCaps vaAnalyzeCaps;
    // This record and portDeviceCaps are not in capsFields. They have a table of their own, and an
    // archive without their group sets both back to defaults.
    Q7ProductInfoCaps::CommonServerInfo commonServerInfo;
    Q7ProductInfoCaps::PortDeviceCaps portDeviceCaps;

    using C = Q7ProductInfo_VideoServer;
    // Hides the base class's table of the same name, so the hooks reach the base records only by
    // calling the base hooks first. The keys run from 60 to 79 without a gap, and the meaning of a
    // key depends on the product type: 60 is basicInfo here but videoCodecInfo in a decoder.
    static constexpr auto capsFields = std::tuple{
        record::row(&C::basicInfo, 60, u"basicInfo"),
        record::row(&C::deviceCaps, 61, u"deviceCaps"),
        record::row(&C::remoteAccessCaps, 62, u"remoteAccessCaps"),
        record::row(&C::remotePtzCaps, 63, u"remotePtzCaps"),
        record::row(&C::remoteAudioCaps, 64, u"remoteAudioCaps"),
        record::row(&C::remoteWatchCaps, 65, u"remoteWatchCaps"),
        record::row(&C::remoteRecordCaps, 66, u"remoteRecordCaps"),
        record::row(&C::remoteSearchCaps, 67, u"remoteSearchCaps"),
        record::row(&C::remoteClipCopyCaps, 68, u"remoteClipCopyCaps"),
        record::row(&C::remoteArchiveCaps, 69, u"remoteArchiveCaps"),
        record::row(&C::eventCaps, 70, u"eventCaps"),
        record::row(&C::videoCodecInfo, 71, u"videoCodecInfo"),
        record::row(&C::audioCodecInfo, 72, u"audioCodecInfo"),
        record::row(&C::remoteAdminCaps, 73, u"remoteAdminCaps"),
        record::row(&C::textInSearchCaps, 74, u"textInSearchCaps"),
        record::row(&C::recordDbCaps, 75, u"recordDbCaps"),
        record::row(&C::localBackupSupportCaps, 76, u"localBackupSupportCaps"),
        record::row(&C::cloudSupportCaps, 77, u"cloudSupportCaps"),
        record::row(&C::streamChannelControlCaps, 78, u"streamChannelControlCaps"),
        record::row(&C::vaAnalyzeCaps, 79, u"vaAnalyzeCaps"),
    };
    // Inside the unnamed group 255.
    static constexpr uint8_t serverPathKey = 255;
    // Keys 1 and 2 are counted within the group. In a stream, which has no group, these rows
    // simply come after those of capsFields.
    static constexpr auto serverPathFields = std::tuple{
        record::row(&C::commonServerInfo, 1, u"commonServerInfo"),
        record::row(&C::portDeviceCaps, 2, u"portDeviceCaps"),
    };

protected:
    // Whether the password-recovery rule that swaps reissue methods applies to this class.
    virtual bool isCameraOrEncoder() const { return false; }
};

// A video decoder (product type 3).
class Q7ProductInfo_VideoDecoder : public Q7ProductInfo_RemoteAccessable {
public:
    // Holds the decoder's camera count, 32 bits wide where the video server's DeviceCaps uses 8.
    class FunctionCaps : public Q7Object {
    public:
        FunctionCaps() = default;
        Q7_CAPS_OPERATIONS(FunctionCaps)

        uint32_t cameraCount = 0;

        using C = FunctionCaps;
        static constexpr auto fields = std::tuple{
            record::row(&C::cameraCount, 1, u"cameraCount"),
        };
    };

    // Sets the decoder's product type; as with the video server, the records start with their
    // defaults.
    Q7ProductInfo_VideoDecoder(uint32_t vendor, uint32_t model, uint32_t oem, const Q7String& name);
    // The copy's allAuthorities holds every bit of its authorities, even where the source's did not.
    Q7ProductInfo_VideoDecoder(const Q7ProductInfo_VideoDecoder& other);
    Q7ProductInfo_VideoDecoder& operator=(const Q7ProductInfo_VideoDecoder& other) = default;
    ~Q7ProductInfo_VideoDecoder() override;

    // Both readers finish with the table, since the password-recovery rules belong to the video
    // server alone.
    Q7_PRODUCT_CAPS_HOOKS

    Q7ProductInfoCaps::VideoCodecInfo videoCodecInfo;
    Q7ProductInfoCaps::AudioCodecInfo audioCodecInfo;
    FunctionCaps functionCaps;
    Q7ProductInfoCaps::RemoteAdminCaps remoteAdminCaps;
    // Declared last and stored last, under key 64. As in the video server, the copy constructor
    // works on it after copying.
    Q7ProductInfoCaps::RemoteAccessCaps remoteAccessCaps;

    using C = Q7ProductInfo_VideoDecoder;
    // Uses keys from 60 again, which cannot clash with the video server's because no object is
    // both. A record added to the decoder needs a row here and an entry in the copy constructor's
    // list.
    static constexpr auto capsFields = std::tuple{
        record::row(&C::videoCodecInfo, 60, u"videoCodecInfo"),
        record::row(&C::audioCodecInfo, 61, u"audioCodecInfo"),
        record::row(&C::functionCaps, 62, u"functionCaps"),
        record::row(&C::remoteAdminCaps, 63, u"remoteAdminCaps"),
        record::row(&C::remoteAccessCaps, 64, u"remoteAccessCaps"),
    };
};

}  // namespace Morv
