// The device categories of the maker's smaller network products: control keyboards, network
// lamps, KVX units, mobile devices and the streamers among them, switches and video-analytics
// devices. Each adds its own records after the identity (and, but for the mobile devices, after
// the six records every networked product has).
#pragma once

#include <cstdint>
#include <tuple>

#include "Q7ProductInfo/Q7CapsForms.h"
#include "Q7ProductInfo/Q7VideoServer.h"

namespace Morv {

// A network control keyboard (product type 4). Only its families build one, and its clone is
// the plain identity.
class Q7ProductInfo_Keyboard : public Q7ProductInfo_RemoteAccessable {
public:
    static constexpr uint32_t categoryCode = 80000;

    class FunctionCaps : public Q7Object {
    public:
        FunctionCaps() = default;
        Q7_CAPS_OPERATIONS(FunctionCaps)

        uint32_t deviceCount = 0;

        using C = FunctionCaps;
        static constexpr auto fields = std::tuple{
            record::row(&C::deviceCount, 1, u"deviceCount"),
        };
    };

    Q7ProductInfo_Keyboard(const Q7ProductInfo_Keyboard& other) = default;
    Q7ProductInfo_Keyboard& operator=(const Q7ProductInfo_Keyboard& other) = default;
    ~Q7ProductInfo_Keyboard() override;

    // Both readers end with fillAddressConfigurationTypes.
    Q7_PRODUCT_CAPS_HOOKS

    FunctionCaps functionCaps;
    Q7ProductInfoCaps::RemoteAdminCaps remoteAdminCaps;

    using C = Q7ProductInfo_Keyboard;
    static constexpr auto keyboardFields = std::tuple{
        record::row(&C::functionCaps, 60, u"functionCaps"),
        record::row(&C::remoteAdminCaps, 61, u"remoteAdminCaps"),
    };

protected:
    // modelLine [80000]; the family appends the model code.
    Q7ProductInfo_Keyboard(uint32_t vendor, uint32_t oem, const Q7String& name);

private:
    // A keyboard stored without address configurations takes both.
    void fillAddressConfigurationTypes();
};

// A network lamp (product type 11). Its four records are stored under their keys alone, with
// no name, and a record the archive lacks keeps what it held. Its clone is the plain identity.
class Q7ProductInfo_LampDevice : public Q7ProductInfo_RemoteAccessable {
public:
    static constexpr uint32_t categoryCode = 9200;

    // modelLine [9200, code]; the descriptor is not read.
    Q7ProductInfo_LampDevice(uint32_t vendor, uint32_t code, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                             const CameraDescriptor& descriptor);
    Q7ProductInfo_LampDevice(const Q7ProductInfo_LampDevice& other) = default;
    Q7ProductInfo_LampDevice& operator=(const Q7ProductInfo_LampDevice& other) = default;
    ~Q7ProductInfo_LampDevice() override;

    Q7_PRODUCT_CAPS_HOOKS

    Q7ProductInfo_VideoServer::DeviceCaps item60;
    Q7ProductInfoCaps::RemoteAdminCaps item61;
    Q7ProductInfoCaps::RemoteAccessCaps item62;
    Q7ProductInfoCaps::RemoteAudioCaps item63{0};

    using C = Q7ProductInfo_LampDevice;
    static constexpr auto lampFields = std::tuple{
        record::row(&C::item60, 60, u"").keepWhenAbsent(),
        record::row(&C::item61, 61, u"").keepWhenAbsent(),
        record::row(&C::item62, 62, u"").keepWhenAbsent(),
        record::row(&C::item63, 63, u"").keepWhenAbsent(),
    };
};

// A KVX unit (product type 5): the networked product's records and nothing more.
class Q7ProductInfo_KVX : public Q7ProductInfo_RemoteAccessable {
public:
    static constexpr uint32_t categoryCode = 8000;

    // modelLine [8000, code].
    Q7ProductInfo_KVX(uint32_t vendor, uint32_t code, uint32_t oem, const Q7String& name);
    Q7ProductInfo_KVX(const Q7ProductInfo_KVX& other) = default;
    Q7ProductInfo_KVX& operator=(const Q7ProductInfo_KVX& other) = default;
    ~Q7ProductInfo_KVX() override;

    Q7Object* clone() const override { return new Q7ProductInfo_KVX(*this); }
};

// A phone or tablet (product type 8). It has none of the networked product's records.
class Q7ProductInfo_MobileDevice : public Q7ProductInfo {
public:
    static constexpr uint32_t categoryCode = 1400000;

    // modelLine [1400000]; code is not used here.
    Q7ProductInfo_MobileDevice(uint32_t vendor, uint32_t code, uint32_t oem, uint32_t osType, const Q7String& name);
    Q7ProductInfo_MobileDevice(const Q7ProductInfo_MobileDevice& other) = default;
    Q7ProductInfo_MobileDevice& operator=(const Q7ProductInfo_MobileDevice& other) = default;
    ~Q7ProductInfo_MobileDevice() override;

    Q7Object* clone() const override { return new Q7ProductInfo_MobileDevice(*this); }
    Q7_PRODUCT_CAPS_HOOKS

    // 1000 iOS, 2000 Android, 0 otherwise.
    uint32_t osType = 0;
    Q7String osVersion;
    Q7String kernelVersion;

    using C = Q7ProductInfo_MobileDevice;
    static constexpr auto mobileFields = std::tuple{
        record::row(&C::osType, 40, u"osType"),
        record::row(&C::osVersion, 41, u"osVersion"),
        record::row(&C::kernelVersion, 42, u"kernelVersion"),
    };
};

class Q7ProductInfo_MobileStreamer : public Q7ProductInfo_MobileDevice {
public:
    // modelLine [1400000, code]; osType 0.
    Q7ProductInfo_MobileStreamer(uint32_t vendor, uint32_t code, uint32_t oem, const Q7String& name);
    Q7ProductInfo_MobileStreamer(uint32_t vendor, uint32_t code, uint32_t oem, uint32_t osType, const Q7String& name);
    Q7ProductInfo_MobileStreamer(const Q7ProductInfo_MobileStreamer& other) = default;
    Q7ProductInfo_MobileStreamer& operator=(const Q7ProductInfo_MobileStreamer& other) = default;
    ~Q7ProductInfo_MobileStreamer() override;

    Q7Object* clone() const override { return new Q7ProductInfo_MobileStreamer(*this); }
    Q7_PRODUCT_CAPS_HOOKS

    Q7ProductInfoCaps::MobileStreamingCaps mobileStreamingCaps;

    using C = Q7ProductInfo_MobileStreamer;
    static constexpr auto streamerFields = std::tuple{
        record::row(&C::mobileStreamingCaps, 60, u"mobileStreamingCaps"),
    };
};

// The streamers of the two mobile platforms: vendor 1 and their platform's osType.
class Q7ProductInfo_iOSStreamer final : public Q7ClonesAs<Q7ProductInfo_iOSStreamer, Q7ProductInfo_MobileStreamer> {
public:
    static constexpr uint32_t productCode = 1401000;
    static constexpr uint32_t platform = 1000;
    Q7ProductInfo_iOSStreamer(uint32_t oem, const Q7String& name);
};

class Q7ProductInfo_AndroidStreamer final
    : public Q7ClonesAs<Q7ProductInfo_AndroidStreamer, Q7ProductInfo_MobileStreamer> {
public:
    static constexpr uint32_t productCode = 1402000;
    static constexpr uint32_t platform = 2000;
    Q7ProductInfo_AndroidStreamer(uint32_t oem, const Q7String& name);
};

// A network switch (product type 7). Its SNMP record is stored twice: with the networked
// product's records and again among the switch's own.
class Q7ProductInfo_Switch : public Q7ProductInfo_RemoteAccessable {
public:
    static constexpr uint32_t categoryCode = 7000;

    class FunctionCaps : public Q7Object {
    public:
        FunctionCaps() = default;
        Q7_CAPS_OPERATIONS(FunctionCaps)

        // Negotiation modes.
        std::set<uint8_t> supportNegotiations;
        // The ports source power.
        bool supportPse = false;

        using C = FunctionCaps;
        static constexpr auto fields = std::tuple{
            record::row(&C::supportNegotiations, 1, u"supportNegotiations").whenNotEmpty(),
            record::row(&C::supportPse, 2, u"supportPse"),
        };
    };

    // modelLine [7000, code].
    Q7ProductInfo_Switch(uint32_t vendor, uint32_t code, uint32_t oem, const Q7String& name);
    Q7ProductInfo_Switch(const Q7ProductInfo_Switch& other) = default;
    Q7ProductInfo_Switch& operator=(const Q7ProductInfo_Switch& other) = default;
    ~Q7ProductInfo_Switch() override;

    Q7Object* clone() const override { return new Q7ProductInfo_Switch(*this); }
    Q7_PRODUCT_CAPS_HOOKS

    Q7ProductInfoCaps::PortDeviceCaps deviceCaps;
    FunctionCaps functionCaps;
    Q7ProductInfoCaps::RemoteAdminCaps remoteAdminCaps;

    // A stored switch without item 62 has no SNMP record, whatever item 43 held.
    using C = Q7ProductInfo_Switch;
    static constexpr auto switchFields = std::tuple{
        record::row(&C::deviceCaps, 60, u"deviceCaps"),
        record::row(&C::functionCaps, 61, u"functionCaps"),
        record::row(&C::snmpSupportCaps, 62, u"snmpSupportCaps"),
        record::row(&C::remoteAdminCaps, 63, u"remoteAdminCaps"),
    };
};

// A video-analytics device (product type 9).
class Q7ProductInfo_VADevice : public Q7ProductInfo_RemoteAccessable {
public:
    static constexpr uint32_t categoryCode = 9000;

    // modelLine [9000, code]; one port.
    Q7ProductInfo_VADevice(uint32_t vendor, uint32_t code, uint32_t oem, uint16_t firmwareType, const Q7String& name);
    // The copy's allAuthorities holds every bit of its authorities, even where the source's did not.
    Q7ProductInfo_VADevice(const Q7ProductInfo_VADevice& other);
    Q7ProductInfo_VADevice& operator=(const Q7ProductInfo_VADevice& other) = default;
    ~Q7ProductInfo_VADevice() override;

    Q7Object* clone() const override { return new Q7ProductInfo_VADevice(*this); }
    Q7_PRODUCT_CAPS_HOOKS

    Q7ProductInfoCaps::EventCaps eventCaps;
    Q7ProductInfoCaps::VideoCodecInfo videoCodecInfo;
    Q7ProductInfoCaps::VAAnalyzeCaps analyzeCaps;
    Q7ProductInfoCaps::RemoteAdminCaps remoteAdminCaps;
    Q7ProductInfoCaps::RemoteAccessCaps remoteAccessCaps;
    Q7ProductInfoCaps::PortDeviceCaps portDeviceCaps;

    // A record the archive lacks is a new record's: a device stored without item 65 has no port.
    using C = Q7ProductInfo_VADevice;
    static constexpr auto vaFields = std::tuple{
        record::row(&C::eventCaps, 60, u"eventCaps"),
        record::row(&C::videoCodecInfo, 61, u"videoCodecInfo"),
        record::row(&C::analyzeCaps, 62, u"analyzeCaps"),
        record::row(&C::remoteAdminCaps, 63, u"remoteAdminCaps"),
        record::row(&C::remoteAccessCaps, 64, u"remoteAccessCaps"),
        record::row(&C::portDeviceCaps, 65, u"portDeviceCaps"),
    };
};

}  // namespace Morv
