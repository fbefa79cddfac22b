// The mobile streamers: the plain streamer and the streamers of the two mobile platforms.
#include "Q7ProductInfo/Q7NetworkDeviceCategories.h"
#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv::catalogue {

namespace {

constexpr uint32_t mobile = Q7ProductInfo::TYPE_MOBILE_STREAMER;

constexpr std::array streamers = {
    category<Q7ProductInfo_MobileStreamer>(mobile, 1400000),
    // Vendor 1 and the platform's osType, whatever the stored vendor.
    written(mobile, 1401000, &buildOemName<Q7ProductInfo_iOSStreamer>),
    written(mobile, 1402000, &buildOemName<Q7ProductInfo_AndroidStreamer>),
};
static_assert(sortedAndUnique(streamers));

}  // namespace

std::span<const Entry> mobileStreamerEntries() { return streamers; }

}  // namespace Morv::catalogue
