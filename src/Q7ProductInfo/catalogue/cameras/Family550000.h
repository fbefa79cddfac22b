// IP-camera families 550000, 390000 and 850000 and the sub-family 391000 of 390000; 850000 are
// de-warping cameras with on-board analytics. Families 550000 and 391000 are the parents of
// sub-families in other files too: they run these constructors with their own code as the
// model code, and these readers (with their load rules) before their own.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"

namespace Morv {

namespace catalogue {
// The values the constructors of 550000, 390000 and 850000 share.
void applyShared550000Values(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor);
// A model without search, audio or alarm contacts (550001, and the live-only models of other
// families): the search, clip-copy and record-database values withdrawn, then the common end
// with dual recording only.
void applyNoSearchVariant(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor);
// What the searching models with audio and alarm contacts set, with their own authorities,
// before their own rows and the common end.
void applySearchAndAudio(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, uint32_t authorities);
}  // namespace catalogue

class Q7ProductInfo_Family550000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family550000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, catalogue::applyNoCameraRule)
};

class Q7ProductInfo_Family390000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family390000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // Reissue method 103; compatibility type 42 for entry 0 of model 390001.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family391000 : public Q7ProductInfo_Family390000 {
public:
    // A sub-family of its own passes its code as modelCode and appends its model's code itself.
    Q7ProductInfo_Family391000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // After family 390000's: reissue method 103; the PTZ type of 391001.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_Family390000, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family850000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family850000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor, const Q7ResolutionSet& resolutions);
    Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, catalogue::applyAnalyticsEngineRule)
};

}  // namespace Morv
