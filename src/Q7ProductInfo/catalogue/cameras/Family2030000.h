// IP-camera families 2030000, 2220000, 2560000, 2280000, 2180000 and 2910000: fisheye and
// wide-format cameras whose constructors take a resolution list that replaces the family's own
// when it is not empty.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"

namespace Morv {

class Q7ProductInfo_Family2030000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family2030000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                const CameraDescriptor& descriptor, const Q7ResolutionSet& resolutions);
    // Recording withdrawn again for OEMs 220 and 620 without dual recording; then the
    // analytics-engine rule.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

#define Q7_WIDE_FORMAT_FAMILY(Name, Rule)                                                                   \
    class Name : public Q7ProductInfo_IpCamera {                                                           \
    public:                                                                                                \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,                \
             const CameraDescriptor& descriptor, const Q7ResolutionSet& resolutions);                      \
        Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, Rule)                                                        \
    }

Q7_WIDE_FORMAT_FAMILY(Q7ProductInfo_Family2220000, catalogue::applyAnalyticsEngineRule);
Q7_WIDE_FORMAT_FAMILY(Q7ProductInfo_Family2560000, catalogue::applyNoCameraRule);
Q7_WIDE_FORMAT_FAMILY(Q7ProductInfo_Family2280000, catalogue::applyAnalyticsEngineRule);
Q7_WIDE_FORMAT_FAMILY(Q7ProductInfo_Family2180000, catalogue::applyAnalyticsEngineRule);
Q7_WIDE_FORMAT_FAMILY(Q7ProductInfo_Family2910000, catalogue::applyNoCameraRule);

#undef Q7_WIDE_FORMAT_FAMILY

}  // namespace Morv
