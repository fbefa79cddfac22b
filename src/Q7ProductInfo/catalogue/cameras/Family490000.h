// IP-camera family 490000 and the families derived from it, 540000, 542000, 630000 and 700000,
// whose constructors take an analytics flag: an analytics model carries the sub-family code
// (the family code plus 1000) in its model line and a video-analytics engine.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"

namespace Morv {

class Q7ProductInfo_Family490000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family490000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // The audio of the OEM without it: codecs, counts, types and the audio event codes; the
    // audio flags and the audio command version stay.
    void removeOemAudioCaps();
    // Reissue method 103, no type 33 in entry 0's compatible-to list, PTZ type 1 of the models
    // 490001 to 490004.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

// A family derived from 490000: (model code, OEM, firmware type, name, descriptor, analytics);
// its readers run those of 490000, then its own routine.
#define Q7_FAMILY_490000_DERIVED(Name)                                                                    \
    class Name : public Q7ProductInfo_Family490000 {                                                      \
    public:                                                                                               \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,               \
             const CameraDescriptor& descriptor, bool analytics);                                         \
        void adjustCapsAfterLoad();                                                                       \
        Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_Family490000, adjustCapsAfterLoad)                             \
    }

// PTZ type 1 of the plain models 540001 to 540003.
Q7_FAMILY_490000_DERIVED(Q7ProductInfo_Family540000);
// No type 33 in the default record's compatible-to list.
Q7_FAMILY_490000_DERIVED(Q7ProductInfo_Family542000);
// The installer-mode rule; PTZ type 1 of model 630001.
Q7_FAMILY_490000_DERIVED(Q7ProductInfo_Family630000);
// PTZ type 1 of model 700001.
Q7_FAMILY_490000_DERIVED(Q7ProductInfo_Family700000);

#undef Q7_FAMILY_490000_DERIVED

}  // namespace Morv

// Cameras of a family that takes an analytics flag: (OEM, firmware type, name, descriptor); the
// model passes its fixed flag on.
#define Q7_CAMERA_MODEL_ANALYTICS(Name, Code, Family, Analytics)                                         \
    Q7_MODEL_CLASS_(Name, Code, Family,                                                                   \
                    (uint32_t oem, uint16_t firmwareType, const Q7String& name, const CameraDescriptor& descriptor)) \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] uint16_t firmwareType,              \
                     [[maybe_unused]] const Q7String& name, [[maybe_unused]] const CameraDescriptor& descriptor) \
        : Q7ClonesAs<Name, Family>(Code, oem, firmwareType, name, descriptor, Analytics)
