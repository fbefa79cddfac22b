// IP-camera families 760000, 790000, 920000 and 870000 and the sub-family 620000 of 550000.
// Family 760000 takes an analytics flag: its analytics models (sub-family 761000, no class of
// its own) pass it set. Family 770000 writes the same profile with its own differences.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/Family550000.h"

namespace Morv {

namespace catalogue {

// What 760000 and 770000 do not share.
struct AnalyticsLineOptions {
    uint32_t analyticsCode;  // the sub-family code put before the model code
    bool events10And11;      // events 10 and 11 among the family's events
    bool clipWithoutData;    // bit 0 of the clip-copy include-data mask cleared
};

// The 1080p resolutions from 352x240 added, with their multi-view range and the encoder values
// 1, 1, 2, 2, 2, 1, 1.
void apply1080pEncoder(Q7ProductInfo_IpCamera& c);
// The watch rows after the shared ones: four streams, setup, codec 2, key frames.
void applyWatchRows(Q7ProductInfoCaps::RemoteWatchCaps& w);

// The family profile of 760000 and 770000: the analytics rows when analytics is set, then
// every row of the full-featured 1080p line (compatibility type 31).
void applyAnalyticsLineProfile(Q7ProductInfo_IpCamera& c, uint32_t modelCode, const CameraDescriptor& descriptor,
                               bool analytics, const AnalyticsLineOptions& options);

}  // namespace catalogue

class Q7ProductInfo_Family760000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family760000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor, bool analytics);
    // Reissue method 103 for a record read without one.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family790000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family790000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // OEMs 220 and 620 never record: a stored recording support or single record user is dropped.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family920000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family920000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // The PTZ type of 920001 and 920002.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family870000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family870000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
};

class Q7ProductInfo_Family620000 : public Q7ProductInfo_Family550000 {
public:
    // Runs family 550000's constructor with its own code as the model code.
    Q7ProductInfo_Family620000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family550000, catalogue::applyInstallerModeRule)
};

}  // namespace Morv

// A camera model whose family takes a fixed last flag: (OEM, firmware type, name, descriptor);
// the family gets Flag after the descriptor.
#define Q7_CAMERA_MODEL_FAMILY_FLAG(Name, Code, Family, Flag)                                            \
    Q7_MODEL_CLASS_(Name, Code, Family,                                                                  \
                    (uint32_t oem, uint16_t firmwareType, const Q7String& name, const CameraDescriptor& descriptor)) \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] uint16_t firmwareType,             \
                     [[maybe_unused]] const Q7String& name, [[maybe_unused]] const CameraDescriptor& descriptor) \
        : Q7ClonesAs<Name, Family>(Code, oem, firmwareType, name, descriptor, Flag)
