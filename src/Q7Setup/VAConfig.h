// The video-analytics record of a configuration set: the analytics channels bound to cameras,
// each with the product information of its analysing device, and one section of rules per
// analytics function, each stored under its sub-category number.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7NetworkInfo.h"
#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7Shape.h"
#include "Q7Foundation/Q7String.h"
#include "Q7ProductInfo/Q7ProductInfo.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/RecordStorage.h"
#include "Q7Setup/VAConfigCounting.h"
#include "Q7Setup/VAConfigDetection.h"
#include "Q7Setup/VAConfigLists.h"
#include "Q7Setup/VAConfigZoneRules.h"

namespace Morv::va {

// A product information kept as the bytes of a binary archive of its own, in one binary item,
// also inside a tree archive (as base64 there), and rebuilt on reading as the class of its
// device. Nothing is written without one; reading drops the one held first, so that it stays
// unset when the item is absent or cannot be read.
template <typename Class>
struct NestedProductInfoRow {
    std::shared_ptr<Q7ProductInfo> Class::*member;
    uint8_t key;
    const char16_t* name;
};

template <typename Class>
constexpr auto nestedProductInfo(std::shared_ptr<Q7ProductInfo> Class::*member, uint8_t key, const char16_t* name) {
    return NestedProductInfoRow<Class>{member, key, name};
}

// The byte image of a new binary archive that holds the product information at key 1.
std::vector<uint8_t> productInfoArchive(const Q7ProductInfo& info);
// The product information at key 1 of the binary archive in bytes, as the class of its
// device; null when the archive holds none. Failures are the archive's or the factory's. The
// bytes are read in place.
std::shared_ptr<Q7ProductInfo> productInfoFromArchive(std::vector<uint8_t>& bytes);

template <typename O, typename C>
void archiveField(Q7Archive& archive, const O& object, const NestedProductInfoRow<C>& r) {
    const auto& info = static_cast<const C&>(object).*r.member;
    if (!info) return;
    const std::vector<uint8_t> bytes = productInfoArchive(*info);
    archive.writeBinary(r.key, bytes.data(), static_cast<uint32_t>(bytes.size()), r.name);
}

template <typename O, typename C>
bool unarchiveField(Q7Archive& archive, O& object, const NestedProductInfoRow<C>& r) {
    auto& info = static_cast<C&>(object).*r.member;
    info.reset();
    if (!archive.itemInfo(r.key)) return false;
    // The archive answers only sizes that lie within its own data.
    std::vector<uint8_t> bytes(archive.readDataSize(r.key, r.name));
    archive.readBinary(r.key, bytes.data(), static_cast<uint32_t>(bytes.size()), r.name);
    info = productInfoFromArchive(bytes);
    return true;
}

}  // namespace Morv::va

namespace Morv {

// One analytics channel: the device that analyses it and the camera it watches.
class VAConfigGeneralItem : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool Use = false;
    Q7String Name;
    // The MAC address of the registered analytics device, as text.
    Q7String RegisteredMac;
    Q7NetworkInfo NetworkInfo;
    // Shared by the copies of an item; a read gives the item a new one.
    std::shared_ptr<Q7ProductInfo> ProductInfo;
    int32_t Camera = -1;
    uint8_t CameraType = 0;
    int32_t HostCamera = -1;
    std::set<uint32_t> ForegroundDetectionTypes;
    uint8_t ObjectTrackSensitivity = 0;
    std::vector<Q7PolygonF32> DynamicBackgroundArea;
    std::vector<Q7PolygonF32> NonTrackingArea;
    uint8_t BackgroundSubtraction = 0;

    // In the written order: CameraType (8) before the detection types (7). The network
    // information is kept only in binary archives; a stored item without key 13 reads
    // BackgroundSubtraction as 0.
    static constexpr auto fields = std::tuple{
        record::field(&VAConfigGeneralItem::Use, 1, u"Use"),
        record::field(&VAConfigGeneralItem::Name, 2, u"Name"),
        record::field(&VAConfigGeneralItem::RegisteredMac, 3, u"RegisteredMac"),
        setup::binaryOnly(record::field(&VAConfigGeneralItem::NetworkInfo, 4, u"NetworkInfo")),
        va::nestedProductInfo(&VAConfigGeneralItem::ProductInfo, 5, u"ProductInfo"),
        record::field(&VAConfigGeneralItem::Camera, 6, u"Camera"),
        record::field(&VAConfigGeneralItem::CameraType, 8, u"CameraType"),
        record::row(&VAConfigGeneralItem::ForegroundDetectionTypes, 7, u"ForegroundDetectionTypes").whenNotEmpty(),
        record::field(&VAConfigGeneralItem::ObjectTrackSensitivity, 9, u"ObjectTrackSensitivity"),
        record::field(&VAConfigGeneralItem::HostCamera, 10, u"HostCamera"),
        va::list<va::Empty::Listed, va::Reading::ClearedFirst>(&VAConfigGeneralItem::DynamicBackgroundArea, 11,
                                                                 u"DynamicBackgroundArea"),
        va::list<va::Empty::Listed, va::Reading::ClearedFirst>(&VAConfigGeneralItem::NonTrackingArea, 12,
                                                                 u"NonTrackingArea"),
        record::row(&VAConfigGeneralItem::BackgroundSubtraction, 13, u"BackgroundSubtraction"),
    };
};

using VAConfigGeneral = va::Section<VAConfigGeneralItem>;

class VAConfig : public Q7Object, public BaseConfig {
public:
    VAConfig() : BaseConfig(1) {}

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    VAConfigGeneral General;
    VAConfigPeopleCounting PeopleCounting;
    VAConfigHeatMap HeatMap;
    VAConfigQueueManagement QueueManagement;
    VAConfigCrowdDetection CrowdDetection;
    VAConfigSocialDistance SocialDistance;
    VAConfigMaskRule MaskRule;
    VAConfigQueueMonitoring QueueMonitoring;
    VAConfigObjectDetection ObjectDetection;
    VAConfigIntrusion Intrusion;
    VAConfigLineCrossing LineCrossing;
    VAConfigLoitering Loitering;
    VAConfigFaceDetection FaceDetection;

    // Sub-category, key name and section; the section's class names its item class. Numbers
    // 0 and above 13 have no section.
    static const std::array<setup::SubRecord<VAConfig>, 13> subRecords;
};

}  // namespace Morv
