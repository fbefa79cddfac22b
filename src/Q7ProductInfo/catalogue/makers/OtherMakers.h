// Other makers' camera families (AXIS, HITRON, Tordane, BASLER, MOBOTIX, PELCO, HALVIK,
// IQINVISION, CANON, SONY), the generic RTSP and UDP cameras, the partner video-server family
// 1040000 and the desktop products.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraProfiles.h"

namespace Morv {

// The only outside family with a record of its own: the protocol versions the camera speaks.
class Q7ProductInfo_AXIS : public Q7ProductInfo_IpCamera {
public:
    class NetworkVersionCaps : public Q7Object {
    public:
        NetworkVersionCaps() = default;
        Q7_CAPS_OPERATIONS(NetworkVersionCaps)

        Q7String httpVersion = Q7String(u"1.0");
        Q7String rtspVersion = Q7String(u"1.0");

        using C = NetworkVersionCaps;
        // A missing item reads as "1.0" (the unarchive sets both first).
        static constexpr auto fields = std::tuple{
            record::row(&C::httpVersion, 1, u"httpVersion").keepWhenAbsent(),
            record::row(&C::rtspVersion, 2, u"rtspVersion").keepWhenAbsent(),
        };
    };

    static constexpr uint32_t vendorCode = 3;
    static constexpr uint32_t familyCode = 1000000;

    // The family object: identity and the camera defaults only.
    Q7ProductInfo_AXIS(uint32_t oem, const Q7String& name);
    Q7ProductInfo_AXIS(uint32_t modelCode, uint32_t oem, const Q7String& name);
    Q7ProductInfo_AXIS(const Q7ProductInfo_AXIS& other) = default;
    Q7ProductInfo_AXIS& operator=(const Q7ProductInfo_AXIS& other) = default;
    ~Q7ProductInfo_AXIS() override;

    Q7Object* clone() const override { return new Q7ProductInfo_AXIS(*this); }
    // Both readers end with the AXIS rule.
    Q7_PRODUCT_CAPS_HOOKS
    void applyAxisRule();

    NetworkVersionCaps networkVersionCaps;

    using C = Q7ProductInfo_AXIS;
    static constexpr auto axisFields = std::tuple{
        record::row(&C::networkVersionCaps, 100, u"networkVersionCaps").keepWhenAbsent(),
    };
};

namespace catalogue {

// Tick rule: a camera that searches with tick type 1 also watches with it.
void applyTickRule(Q7ProductInfo_VideoServer& camera);
// Motion-event rule: motion events are always reported.
void applyMotionEventRule(Q7ProductInfo_IpCamera& camera);
// Alarm-event rule: no alarm events without an alarm input.
void applyAlarmEventRule(Q7ProductInfo_IpCamera& camera);
// Tordane rule: the tick rule, then the events of the RTSP models.
void applyTordaneRule(Q7ProductInfo_IpCamera& camera);

}  // namespace catalogue

// A family of an outside maker: the family object (OEM, name) with the camera defaults, and
// the family with a model code, which sets the family's profile.
#define Q7_OUTSIDE_CAMERA_FAMILY(Name, Vendor, Code, Rule)                   \
    class Name : public Q7ProductInfo_IpCamera {                             \
    public:                                                                  \
        static constexpr uint32_t vendorCode = Vendor;                       \
        static constexpr uint32_t familyCode = Code;                         \
        Name(uint32_t oem, const Q7String& name);                            \
        Name(uint32_t modelCode, uint32_t oem, const Q7String& name);        \
        Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, Rule)                          \
    }

Q7_OUTSIDE_CAMERA_FAMILY(Q7ProductInfo_HITRON, 2, 1010000, catalogue::applyTickRule);
Q7_OUTSIDE_CAMERA_FAMILY(Q7ProductInfo_Tordane, 4, 1020000, catalogue::applyTordaneRule);
Q7_OUTSIDE_CAMERA_FAMILY(Q7ProductInfo_RTSP, 0, 1050000, catalogue::applyNoCameraRule);
Q7_OUTSIDE_CAMERA_FAMILY(Q7ProductInfo_BASLER, 7, 1060001, catalogue::applyNoCameraRule);
Q7_OUTSIDE_CAMERA_FAMILY(Q7ProductInfo_MOBOTIX, 8, 1070001, catalogue::applyNoCameraRule);
Q7_OUTSIDE_CAMERA_FAMILY(Q7ProductInfo_PELCO, 9, 1080001, catalogue::applyMotionEventRule);
Q7_OUTSIDE_CAMERA_FAMILY(Q7ProductInfo_HALVIK, 10, 1090001, catalogue::applyNoCameraRule);
Q7_OUTSIDE_CAMERA_FAMILY(Q7ProductInfo_IQINVISION, 11, 1100001, catalogue::applyNoCameraRule);
Q7_OUTSIDE_CAMERA_FAMILY(Q7ProductInfo_UDP, 12, 1200001, catalogue::applyAlarmEventRule);
Q7_OUTSIDE_CAMERA_FAMILY(Q7ProductInfo_CANON, 17, 1900001, catalogue::applyNoCameraRule);
Q7_OUTSIDE_CAMERA_FAMILY(Q7ProductInfo_SONY, 18, 1910001, catalogue::applyNoCameraRule);

#undef Q7_OUTSIDE_CAMERA_FAMILY

namespace catalogue {
// Plain reading for the video-server products of this file.
inline void applyNoServerRule(Q7ProductInfo_VideoServer&) {}
}  // namespace catalogue

// The partner's video-server family. Its own object (OEM, name) carries the maker's vendor and
// no values; with a model code it is the partner's (vendor 6) with the family's values.
class Q7ProductInfo_Family1040000 : public Q7ProductInfo_VideoServer {
public:
    static constexpr uint32_t familyCode = 1040000;
    static constexpr uint32_t partnerVendor = 6;
    Q7ProductInfo_Family1040000(uint32_t oem, const Q7String& name);
    Q7ProductInfo_Family1040000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    Q7_CAPS_FIXUP(Q7ProductInfo_VideoServer, catalogue::applyNoServerRule)
};

// The maker's desktop products, which the suite treats as video servers.
class Q7ProductInfo_DesktopCamera : public Q7ProductInfo_VideoServer {
public:
    static constexpr uint32_t familyCode = 350000;
    Q7ProductInfo_DesktopCamera(uint32_t oem, const Q7String& name);
    Q7ProductInfo_DesktopCamera(uint32_t modelCode, uint32_t oem, const Q7String& name);
    Q7_CAPS_FIXUP(Q7ProductInfo_VideoServer, catalogue::applyNoServerRule)
};

}  // namespace Morv
