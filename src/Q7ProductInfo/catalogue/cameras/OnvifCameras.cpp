// The ONVIF camera, its two OEM partner variants and the other makers' cameras the suite treats
// as ONVIF cameras.
#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv::catalogue {

namespace {

// The ONVIF camera constructor with the maker's vendor and code and OEM 0, then the class.
template <typename T>
Q7ProductInfo* buildMakerOnvifCamera(const Entry&, const Input& in) {
    return new T(in.name);
}

constexpr uint32_t genericOem = 1000;
constexpr uint32_t partnerOem = 1010;
constexpr uint32_t onvifVendor = 5;

constexpr std::array cameras = {
    onvif<Q7ProductInfo_ONVIF_NVT>(1030001, onvifVendor, genericOem),
    onvif<Q7ProductInfo_Model1031001>(1031001, onvifVendor, partnerOem),
    onvif<Q7ProductInfo_Model1031002>(1031002, onvifVendor, partnerOem),
    named<Q7ProductInfo_Model1300001>(Q7ProductInfo::TYPE_VIDEO_SERVER, 1300001),
    written(Q7ProductInfo::TYPE_VIDEO_SERVER, 1600001, &buildMakerOnvifCamera<Q7ProductInfo_360VISION_CAMERA>,
            {.vendor = 14}),
    named<Q7ProductInfo_REDVISION_CAMERA>(Q7ProductInfo::TYPE_VIDEO_SERVER, 1610001),
    named<Q7ProductInfo_COHU_CAMERA>(Q7ProductInfo::TYPE_VIDEO_SERVER, 1700001),
    named<Q7ProductInfo_Model1800001>(Q7ProductInfo::TYPE_VIDEO_SERVER, 1800001),
    named<Q7ProductInfo_FLIR_CAMERA>(Q7ProductInfo::TYPE_VIDEO_SERVER, 1920001),
    written(Q7ProductInfo::TYPE_VIDEO_SERVER, 1930001, &buildMakerOnvifCamera<Q7ProductInfo_ArecontVision_CAMERA>,
            {.vendor = 22}),
    named<Q7ProductInfo_Esca_CAMERA>(Q7ProductInfo::TYPE_VIDEO_SERVER, 1940001),
    alias(1970000, named<Q7ProductInfo_MORVLite_CAMERA>(Q7ProductInfo::TYPE_VIDEO_SERVER, 1970001)),
    named<Q7ProductInfo_MORVLite_CAMERA>(Q7ProductInfo::TYPE_VIDEO_SERVER, 1970001),
    named<Q7ProductInfo_MORVCOMPATIBLE_CAMERA>(Q7ProductInfo::TYPE_VIDEO_SERVER, 2000001),
};
static_assert(sortedAndUnique(cameras));

}  // namespace

std::span<const Entry> onvifCameraEntries() { return cameras; }

}  // namespace Morv::catalogue
