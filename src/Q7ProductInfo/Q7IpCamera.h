// The IP camera category: the camera's own features, its encoder performance per camera family
// key, SD-card failover recording, the defaults restored after loading and the operations with
// which camera models finish their records.
#pragma once

#include <set>

#include "Q7ProductInfo/Q7EncodingCompatibility.h"
#include "Q7ProductInfo/Q7VideoServer.h"
#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv {

class Q7ProductInfo_IpCamera : public Q7ProductInfo_VideoServer, public Q7EncodingPerformanceOps<Q7ProductInfo_IpCamera> {
public:
    static constexpr uint32_t categoryCode = 4000;

    class CameraCaps : public Q7Object {
    public:
        CameraCaps() = default;
        Q7_CAPS_OPERATIONS(CameraCaps)

        bool autoIris = true;
        uint8_t ipMode = 0;
        uint8_t deWarpingType = 0;
        std::set<uint8_t> deWarpingControlType;
        // Writing the camera copies the watch caps' version here first.
        mutable uint8_t matVersion = 0;

        using C = CameraCaps;
        static constexpr auto fields = std::tuple{
            record::row(&C::autoIris, 1, u"autoIris").absentAs(1),
            record::row(&C::ipMode, 2, u"ipMode"),
            record::row(&C::deWarpingType, 3, u"deWarpingType"),
            record::row(&C::deWarpingControlType, 4, u"deWarpingControlType").whenNotEmpty(),
            record::row(&C::matVersion, 5, u"matVersion"),
        };
    };

    // The descriptor's bytes as the camera reads them.
    static uint8_t descriptorIpMode(const CameraDescriptor& d) { return d[0]; }
    static uint8_t descriptorKind(const CameraDescriptor& d) { return d[1]; }
    static uint8_t descriptorAlarmInput(const CameraDescriptor& d) { return d[3]; }
    static uint8_t descriptorAutoIris(const CameraDescriptor& d) { return d[4]; }

    Q7ProductInfo_IpCamera(uint32_t vendor, uint32_t model, uint32_t oem, uint16_t firmwareType,
                           const Q7String& name, const CameraDescriptor& descriptor);
    Q7ProductInfo_IpCamera(const Q7ProductInfo_IpCamera& other) = default;
    Q7ProductInfo_IpCamera& operator=(const Q7ProductInfo_IpCamera& other) = default;
    ~Q7ProductInfo_IpCamera() override;

    Q7Object* clone() const override { return new Q7ProductInfo_IpCamera(*this); }
    // Both readers rebuild the keyed map (key 0 alone when none was stored), copy the IP mode
    // and the watch version, and end with normalizeLoadedCaps.
    Q7_PRODUCT_CAPS_HOOKS

    // Defaults restored for records stored by older cameras.
    void normalizeLoadedCaps();
    // Finishes a camera model's records after its own values are set.
    void initCommonModelCaps(const CameraDescriptor& descriptor, bool hasSdRecording, bool extendedFailover,
                             bool dualRecording);
    // Strip a feature from the records of models without it.
    void removeAlarmIoCaps();
    void removeAudioCaps();
    void removeSearchCaps();

    using Caps = Q7ProductInfoCaps::EncodingPerformanceCaps;
    CameraCaps cameraCaps;
    // The default encoder record; key 0 of the map mirrors it.
    Caps encodingPerformanceCaps;
    Q7ProductInfoCaps::SDRecordingCaps sdRecordingCaps;
    // One record per camera family key. Ordered, so both stored forms list the keys the same
    // way on every run.
    Q7EncodingPerformanceMap encodingPerformanceCapsMap;

    using C = Q7ProductInfo_IpCamera;
    static constexpr auto cameraFields = std::tuple{
        record::row(&C::cameraCaps, 80, u"cameraCaps"),
        record::row(&C::encodingPerformanceCaps, 81, u"encodingPerformanceCaps"),
        record::row(&C::sdRecordingCaps, 82, u"sdRecordingCaps"),
    };
    static constexpr uint8_t mapKeysKey = 83;
    static constexpr uint8_t mapValuesKey = 84;

protected:
    bool isCameraOrEncoder() const override { return true; }

private:
    void syncMatVersion() const { cameraCaps.matVersion = remoteWatchCaps.matVersion; }
    // The map holds key 0 alone, a copy of the default record.
    void mapFromDefaultRecord();
    void copyLoadedVersions();
};

}  // namespace Morv
