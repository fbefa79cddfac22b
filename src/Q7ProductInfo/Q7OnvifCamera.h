// Cameras the suite drives over ONVIF: an IP camera that also keeps what the device reported of
// its ONVIF services (analytics, device management, events, imaging, media and PTZ: each
// service's address and capability flags), with a few items of the suite's own (counts, decoder
// type, PTZ commands, RTSP methods). Other makers' cameras that the suite treats as ONVIF
// cameras are this class with fixed vendor, product and OEM codes.
#pragma once

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "Q7ProductInfo/Q7IpCamera.h"
#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv {

class Q7ProductInfo_ONVIF_NVT : public Q7ProductInfo_IpCamera {
public:
    // The generic ONVIF camera as the video-server factory builds it.
    static constexpr uint32_t genericVendor = 5;
    static constexpr uint32_t genericModel = 1030001;
    static constexpr uint32_t genericOem = 1000;

    class OnvifAnalyticsCaps : public Q7Object {
    public:
        OnvifAnalyticsCaps() = default;
        Q7_CAPS_OPERATIONS(OnvifAnalyticsCaps)

        Q7String address;
        bool ruleSupport = false;
        bool analyticsModuleSupport = false;

        using C = OnvifAnalyticsCaps;
        static constexpr auto fields = std::tuple{
            record::row(&C::address, 1, u"address"),
            record::row(&C::ruleSupport, 2, u"ruleSupport"),
            record::row(&C::analyticsModuleSupport, 3, u"analyticsModuleSupport"),
        };
    };

    class OnvifDeviceCaps : public Q7Object {
    public:
        class OnvifNetworkCaps : public Q7Object {
        public:
            OnvifNetworkCaps() = default;
            Q7_CAPS_OPERATIONS(OnvifNetworkCaps)

            bool ipFilter = false;
            bool zeroConfiguration = false;
            bool ipVersion6 = false;
            bool dynDns = false;
            bool digest = false;
            bool useSSL = false;

            using C = OnvifNetworkCaps;
            static constexpr auto fields = std::tuple{
                record::row(&C::ipFilter, 1, u"ipFilter"),
                record::row(&C::zeroConfiguration, 2, u"zeroConfiguration"),
                record::row(&C::ipVersion6, 3, u"ipVersion6"),
                record::row(&C::dynDns, 4, u"dynDns"),
                record::row(&C::digest, 5, u"digest"),
                record::row(&C::useSSL, 6, u"useSSL"),
            };
        };

        class OnvifSystemCaps : public Q7Object {
        public:
            // One ONVIF version, ordered by major, then minor, as signed numbers.
            class OnvifVersion : public Q7Object {
            public:
                static constexpr uint32_t streamSize = 8;

                OnvifVersion() = default;
                OnvifVersion(int32_t major, int32_t minor) : majorVersion(major), minorVersion(minor) {}
                Q7_CAPS_OPERATIONS(OnvifVersion)
                bool operator<(const OnvifVersion& other) const {
                    return std::tie(majorVersion, minorVersion) < std::tie(other.majorVersion, other.minorVersion);
                }

                int32_t majorVersion = 0;
                int32_t minorVersion = 0;

                using C = OnvifVersion;
                static constexpr auto fields = std::tuple{
                    record::row(&C::majorVersion, 1, u"majorVersion"),
                    record::row(&C::minorVersion, 2, u"minorVersion"),
                };
            };

            OnvifSystemCaps() = default;
            Q7_CAPS_OPERATIONS(OnvifSystemCaps)

            bool discoveryResolve = false;
            bool discoveryBye = false;
            bool remoteDiscovery = false;
            bool systemBackup = false;
            bool systemLogging = false;
            bool firmwareUpgrade = false;
            std::set<OnvifVersion> supportedVersions;

            // The versions are always stored, an empty set as a count of 0.
            using C = OnvifSystemCaps;
            static constexpr auto fields = std::tuple{
                record::row(&C::discoveryResolve, 1, u"discoveryResolve"),
                record::row(&C::discoveryBye, 2, u"discoveryBye"),
                record::row(&C::remoteDiscovery, 3, u"remoteDiscovery"),
                record::row(&C::systemBackup, 4, u"systemBackup"),
                record::row(&C::systemLogging, 5, u"systemLogging"),
                record::row(&C::firmwareUpgrade, 6, u"firmwareUpgrade"),
                record::objects(&C::supportedVersions, 7, u"supportedVersions"),
            };
        };

        class OnvifIoCaps : public Q7Object {
        public:
            OnvifIoCaps() = default;
            Q7_CAPS_OPERATIONS(OnvifIoCaps)

            int32_t inputConnectors = 0;
            int32_t relayOutputs = 0;

            using C = OnvifIoCaps;
            static constexpr auto fields = std::tuple{
                record::row(&C::inputConnectors, 1, u"inputConnectors"),
                record::row(&C::relayOutputs, 2, u"relayOutputs"),
            };
        };

        class OnvifSecurityCaps : public Q7Object {
        public:
            OnvifSecurityCaps() = default;
            Q7_CAPS_OPERATIONS(OnvifSecurityCaps)

            bool tls1_x002e1 = false;
            bool tls1_x002e2 = false;
            bool onBoardKeyGeneration = false;
            bool x_x002e509Token = false;
            bool samlToken = false;
            bool kerberosToken = false;
            bool relToken = false;

            // "_x002e" stands for the dot of the ONVIF names TLS1.1, TLS1.2 and X.509.
            using C = OnvifSecurityCaps;
            static constexpr auto fields = std::tuple{
                record::row(&C::tls1_x002e1, 1, u"tls1_x002e1"),
                record::row(&C::tls1_x002e2, 2, u"tls1_x002e2"),
                record::row(&C::onBoardKeyGeneration, 3, u"onBoardKeyGeneration"),
                record::row(&C::x_x002e509Token, 4, u"x_x002e509Token"),
                record::row(&C::samlToken, 5, u"samlToken"),
                record::row(&C::kerberosToken, 6, u"kerberosToken"),
                record::row(&C::relToken, 7, u"relToken"),
            };
        };

        OnvifDeviceCaps() = default;
        Q7_CAPS_OPERATIONS(OnvifDeviceCaps)

        Q7String address;
        OnvifNetworkCaps onvifNetworkCaps;
        OnvifSystemCaps onvifSystemCaps;
        OnvifIoCaps onvifIoCaps;
        OnvifSecurityCaps onvifSecurityCaps;
        uint8_t cameraCount = 0;
        uint8_t audioInCount = 0;
        uint8_t audioOutCount = 0;

        using C = OnvifDeviceCaps;
        static constexpr auto fields = std::tuple{
            record::row(&C::address, 1, u"address"),
            record::row(&C::onvifNetworkCaps, 2, u"onvifNetworkCaps"),
            record::row(&C::onvifSystemCaps, 3, u"onvifSystemCaps"),
            record::row(&C::onvifIoCaps, 4, u"onvifIoCaps"),
            record::row(&C::onvifSecurityCaps, 5, u"onvifSecurityCaps"),
            record::row(&C::cameraCount, 6, u"cameraCount"),
            record::row(&C::audioInCount, 7, u"audioInCount"),
            record::row(&C::audioOutCount, 8, u"audioOutCount"),
        };
    };

    class OnvifEventCaps : public Q7Object {
    public:
        OnvifEventCaps() = default;
        OnvifEventCaps(const OnvifEventCaps& other) = default;
        OnvifEventCaps& operator=(const OnvifEventCaps& other) = default;
        ~OnvifEventCaps() override;
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;
        void write(Q7Stream& stream) const override;
        void read(Q7Stream& stream) override;
        bool operator==(const OnvifEventCaps& other) const {
            return record::equalFields(*this, other, fields) && eventTypes == other.eventTypes;
        }

        Q7String address;
        bool wsSubscriptionPolicy = false;
        bool wsPullPoint = false;
        bool wsPausableSubscriptionManagerInterface = false;
        // In the order the device reported them.
        std::vector<Q7String> eventTypes;
        bool metaDataStream = false;
        uint8_t metaDataStreamType = 0;

        // The event types (key 5) are read by hooks beside the table: an absent list keeps
        // what the record holds, and a stream count of 0 or less reads nothing.
        using C = OnvifEventCaps;
        static constexpr uint8_t eventTypesKey = 5;
        static constexpr auto fields = std::tuple{
            record::row(&C::address, 1, u"address"),
            record::row(&C::wsSubscriptionPolicy, 2, u"wsSubscriptionPolicy"),
            record::row(&C::wsPullPoint, 3, u"wsPullPoint"),
            record::row(&C::wsPausableSubscriptionManagerInterface, 4, u"wsPausableSubscriptionManagerInterface"),
            record::row(&C::metaDataStream, 6, u"metaDataStream"),
            record::row(&C::metaDataStreamType, 7, u"metaDataStreamType"),
        };
    };

    class OnvifImagingCaps : public Q7Object {
    public:
        OnvifImagingCaps() = default;
        Q7_CAPS_OPERATIONS(OnvifImagingCaps)

        Q7String address;

        using C = OnvifImagingCaps;
        static constexpr auto fields = std::tuple{
            record::row(&C::address, 1, u"address"),
        };
    };

    class OnvifMediaCaps : public Q7Object {
    public:
        class OnvifRealTimeStreamingCaps : public Q7Object {
        public:
            OnvifRealTimeStreamingCaps() = default;
            Q7_CAPS_OPERATIONS(OnvifRealTimeStreamingCaps)

            bool rtpMulticast = false;
            bool rtpTcp = false;
            bool rtpRtspTcp = false;

            using C = OnvifRealTimeStreamingCaps;
            static constexpr auto fields = std::tuple{
                record::row(&C::rtpMulticast, 1, u"rtpMulticast"),
                record::row(&C::rtpTcp, 2, u"rtpTcp"),
                record::row(&C::rtpRtspTcp, 3, u"rtpRtspTcp"),
            };
        };

        OnvifMediaCaps() = default;
        Q7_CAPS_OPERATIONS(OnvifMediaCaps)

        Q7String address;
        OnvifRealTimeStreamingCaps onvifRealTimeStreamingCaps;
        // 0 means "not known yet"; loading the camera replaces it.
        uint8_t decoderType = 3;
        uint8_t g726BitPack = 0;
        uint8_t mediaServiceType = 0;

        using C = OnvifMediaCaps;
        static constexpr auto fields = std::tuple{
            record::row(&C::address, 1, u"address"),
            record::row(&C::onvifRealTimeStreamingCaps, 2, u"onvifRealTimeStreamingCaps"),
            record::row(&C::decoderType, 3, u"decoderType").absentAs(3),
            record::row(&C::g726BitPack, 4, u"g726BitPack"),
            record::row(&C::mediaServiceType, 5, u"mediaServiceType"),
        };
    };

    class OnvifPtzCaps : public Q7Object {
    public:
        OnvifPtzCaps() = default;
        Q7_CAPS_OPERATIONS(OnvifPtzCaps)

        Q7String address;
        bool usePtz = false;
        // The stream counts them with one byte: at most 255 of them are streamed.
        std::vector<int32_t> auxCommands;
        bool useHome = false;

        using C = OnvifPtzCaps;
        static constexpr auto fields = std::tuple{
            record::row(&C::address, 1, u"address"),
            record::row(&C::usePtz, 2, u"usePtz"),
            record::countByte(record::row(&C::auxCommands, 3, u"auxCommands").whenNotEmpty()),
            record::row(&C::useHome, 4, u"useHome"),
        };
    };

    class RtspCaps : public Q7Object {
    public:
        RtspCaps() = default;
        Q7_CAPS_OPERATIONS(RtspCaps)

        uint8_t aliveCheckMethod = 0;
        uint8_t imageStopMethod = 0;

        using C = RtspCaps;
        static constexpr auto fields = std::tuple{
            record::row(&C::aliveCheckMethod, 1, u"aliveCheckMethod"),
            record::row(&C::imageStopMethod, 2, u"imageStopMethod"),
        };
    };

    Q7ProductInfo_ONVIF_NVT(const Q7String& name, uint32_t vendor, uint32_t model, uint32_t oem);
    Q7ProductInfo_ONVIF_NVT(const Q7ProductInfo_ONVIF_NVT& other) = default;
    Q7ProductInfo_ONVIF_NVT& operator=(const Q7ProductInfo_ONVIF_NVT& other) = default;
    ~Q7ProductInfo_ONVIF_NVT() override;

    // Also the clone of the two partner variants, which have none of their own.
    Q7Object* clone() const override { return new Q7ProductInfo_ONVIF_NVT(*this); }
    // Both readers end with adjustLoadedCaps.
    Q7_PRODUCT_CAPS_HOOKS

    // Values older stored cameras leave unset: the watch tick type follows the search tick
    // type, and an unknown decoder type is chosen from the product name.
    void adjustLoadedCaps();

    OnvifAnalyticsCaps onvifAnalyticsCaps;
    OnvifDeviceCaps onvifDeviceCaps;
    OnvifEventCaps onvifEventCaps;
    OnvifImagingCaps onvifImagingCaps;
    OnvifMediaCaps onvifMediaCaps;
    OnvifPtzCaps onvifPtzCaps;
    RtspCaps rtspCaps;

    // Item 100 is written as "onvif" and asked for as "onvifAnalyticsCaps"; keys select the
    // items, so both archive kinds read it back. A missing record keeps its values.
    using C = Q7ProductInfo_ONVIF_NVT;
    static constexpr auto onvifFields = std::tuple{
        record::row(&C::onvifAnalyticsCaps, 100, u"onvif").keepWhenAbsent(),
        record::row(&C::onvifDeviceCaps, 101, u"onvifDeviceCaps").keepWhenAbsent(),
        record::row(&C::onvifEventCaps, 102, u"onvifEventCaps").keepWhenAbsent(),
        record::row(&C::onvifImagingCaps, 103, u"onvifImagingCaps").keepWhenAbsent(),
        record::row(&C::onvifMediaCaps, 104, u"onvifMediaCaps").keepWhenAbsent(),
        record::row(&C::onvifPtzCaps, 105, u"onvifPtzCaps").keepWhenAbsent(),
        record::row(&C::rtspCaps, 106, u"rtspCaps").keepWhenAbsent(),
    };
};

// The two OEM partner variants: the ONVIF camera with the variant's code appended to the model
// line. They clone as the ONVIF camera.
template <uint32_t VariantCode>
class Q7ProductInfo_OnvifPartnerVariant : public Q7ProductInfo_ONVIF_NVT {
public:
    static constexpr uint32_t variantCode = VariantCode;

    Q7ProductInfo_OnvifPartnerVariant(const Q7String& name, uint32_t vendor, uint32_t model, uint32_t oem)
        : Q7ProductInfo_ONVIF_NVT(name, vendor, model, oem) {
        modelLine.push_back(VariantCode);
    }
};

class Q7ProductInfo_Model1031001 final : public Q7ProductInfo_OnvifPartnerVariant<1031001> {
public:
    using Q7ProductInfo_OnvifPartnerVariant::Q7ProductInfo_OnvifPartnerVariant;
};
class Q7ProductInfo_Model1031002 final : public Q7ProductInfo_OnvifPartnerVariant<1031002> {
public:
    using Q7ProductInfo_OnvifPartnerVariant::Q7ProductInfo_OnvifPartnerVariant;
};

// Other makers' cameras the suite treats as ONVIF cameras: the ONVIF camera with the maker's
// vendor, product and OEM codes. Each named class below clones into itself.
template <uint32_t Vendor, uint32_t Model, uint32_t Oem>
class Q7ProductInfo_OnvifCompatibleCamera : public Q7ProductInfo_ONVIF_NVT {
public:
    static constexpr uint32_t cameraVendor = Vendor;
    static constexpr uint32_t cameraModel = Model;
    static constexpr uint32_t cameraOem = Oem;

    explicit Q7ProductInfo_OnvifCompatibleCamera(const Q7String& name)
        : Q7ProductInfo_ONVIF_NVT(name, Vendor, Model, Oem) {}
};

Q7_CLONING_CLASS(Q7ProductInfo_Model1300001, Q7ProductInfo_OnvifCompatibleCamera<13, 1300001, 0>);
Q7_CLONING_CLASS(Q7ProductInfo_360VISION_CAMERA, Q7ProductInfo_OnvifCompatibleCamera<14, 1600001, 0>);
Q7_CLONING_CLASS(Q7ProductInfo_COHU_CAMERA, Q7ProductInfo_OnvifCompatibleCamera<15, 1700001, 0>);
Q7_CLONING_CLASS(Q7ProductInfo_Model1800001, Q7ProductInfo_OnvifCompatibleCamera<16, 1800001, 0>);
Q7_CLONING_CLASS(Q7ProductInfo_REDVISION_CAMERA, Q7ProductInfo_OnvifCompatibleCamera<19, 1610001, 0>);
Q7_CLONING_CLASS(Q7ProductInfo_FLIR_CAMERA, Q7ProductInfo_OnvifCompatibleCamera<20, 1920001, 0>);
Q7_CLONING_CLASS(Q7ProductInfo_MORVCOMPATIBLE_CAMERA, Q7ProductInfo_OnvifCompatibleCamera<21, 2000001, 410>);
Q7_CLONING_CLASS(Q7ProductInfo_ArecontVision_CAMERA, Q7ProductInfo_OnvifCompatibleCamera<22, 1930001, 0>);
Q7_CLONING_CLASS(Q7ProductInfo_MORVLite_CAMERA, Q7ProductInfo_OnvifCompatibleCamera<23, 1970001, 1030>);
Q7_CLONING_CLASS(Q7ProductInfo_Esca_CAMERA, Q7ProductInfo_OnvifCompatibleCamera<24, 1940001, 0>);

}  // namespace Morv
