// The device categories the factories build for a bare category code: recorder, hybrid and
// network recorder, gateway, IP camera, video encoder and access control.
#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv::catalogue {

namespace {

// The access-control category of a bare 9300: model line 9300, 9300.
Q7ProductInfo* buildAccessControl(const Entry& e, const Input& in) {
    return new Q7ProductInfo_AccessControl(in.vendor, e.code, in.oem, in.name);
}

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

constexpr std::array categories = {
    category<Q7ProductInfo_DVR>(video, 1000),
    category<Q7ProductInfo_HybridDVR>(video, 2000),
    categoryFw<Q7ProductInfo_NVR>(video, 3000),
    categoryFw<Q7ProductInfo_Gateway>(video, 3100),
    categoryCamera<Q7ProductInfo_IpCamera>(video, 4000),
    categoryCamera<Q7ProductInfo_VideoEncoder>(video, 5000),
    written(Q7ProductInfo::TYPE_ACCESS_CONTROL, 9300, &buildAccessControl),
};
static_assert(sortedAndUnique(categories));

}  // namespace

std::span<const Entry> categoryEntries() { return categories; }

}  // namespace Morv::catalogue
