// The gateway, video-encoder and access-control categories.
#pragma once

#include "Q7ProductInfo/Q7VideoServer.h"
#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv {

// A gateway stores what every video server stores.
class Q7ProductInfo_Gateway : public Q7ProductInfo_VideoServer {
public:
    static constexpr uint32_t categoryCode = 3100;

    Q7ProductInfo_Gateway(uint32_t vendor, uint32_t model, uint32_t oem, uint16_t firmwareType, const Q7String& name);
    Q7ProductInfo_Gateway(const Q7ProductInfo_Gateway& other) = default;
    Q7ProductInfo_Gateway& operator=(const Q7ProductInfo_Gateway& other) = default;

    Q7Object* clone() const override { return new Q7ProductInfo_Gateway(*this); }
    // Whether the gateway takes video analytics; families answer by OEM code and firmware type.
    virtual bool hasVaSupport() const { return false; }
};

class Q7ProductInfo_VideoEncoder : public Q7ProductInfo_VideoServer {
public:
    static constexpr uint32_t categoryCode = 5000;

    // Ends with applyPasswordPolicy.
    Q7ProductInfo_VideoEncoder(uint32_t vendor, uint32_t model, uint32_t oem, uint16_t firmwareType,
                               const Q7String& name);
    // The constructor the camera-shaped factory entries call; the descriptor is not read.
    Q7ProductInfo_VideoEncoder(uint32_t vendor, uint32_t model, uint32_t oem, uint16_t firmwareType,
                               const Q7String& name, const CameraDescriptor& descriptor);
    Q7ProductInfo_VideoEncoder(const Q7ProductInfo_VideoEncoder& other) = default;
    Q7ProductInfo_VideoEncoder& operator=(const Q7ProductInfo_VideoEncoder& other) = default;
    ~Q7ProductInfo_VideoEncoder() override;

    Q7Object* clone() const override { return new Q7ProductInfo_VideoEncoder(*this); }
    // Both readers end with applyPasswordPolicy.
    Q7_PRODUCT_CAPS_HOOKS

    // Encoders of the password-policy OEMs reset passwords in registration mode with a
    // complexity rule.
    void applyPasswordPolicy();

    Q7ProductInfoCaps::EncodingPerformanceCaps encodingPerformanceCaps;

    using C = Q7ProductInfo_VideoEncoder;
    static constexpr auto encoderFields = std::tuple{
        record::row(&C::encodingPerformanceCaps, 80, u"encodingPerformanceCaps"),
    };

protected:
    bool isCameraOrEncoder() const override { return true; }
};

// Access control (product type 6): a networked product that is not a video server. Its clone
// is the plain identity.
class Q7ProductInfo_AccessControl : public Q7ProductInfo_RemoteAccessable {
public:
    static constexpr uint32_t categoryCode = 9300;

    class DeviceCaps : public Q7Object {
    public:
        DeviceCaps() = default;
        Q7_CAPS_OPERATIONS(DeviceCaps)

        uint8_t accessZoneCount = 0;
        uint8_t readerCount = 0;

        using C = DeviceCaps;
        static constexpr auto fields = std::tuple{
            record::row(&C::accessZoneCount, 1, u"accessZoneCount"),
            record::row(&C::readerCount, 2, u"readerCount"),
        };
    };

    Q7ProductInfo_AccessControl(uint32_t vendor, uint32_t model, uint32_t oem, const Q7String& name);
    Q7ProductInfo_AccessControl(const Q7ProductInfo_AccessControl& other) = default;
    Q7ProductInfo_AccessControl& operator=(const Q7ProductInfo_AccessControl& other) = default;
    ~Q7ProductInfo_AccessControl() override;

    Q7_PRODUCT_CAPS_HOOKS

    DeviceCaps deviceCaps;

    using C = Q7ProductInfo_AccessControl;
    static constexpr auto accessFields = std::tuple{
        record::row(&C::deviceCaps, 60, u"deviceCaps"),
    };
};

}  // namespace Morv
