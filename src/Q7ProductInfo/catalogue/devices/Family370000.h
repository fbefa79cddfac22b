// Video-encoder families 370000, 2720000, 2090000 and 2680000.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"

namespace Morv {

// Configured by its own arguments: an audio output, PTZ and the IP mode.
class Q7ProductInfo_Family370000 : public Q7ProductInfo_VideoEncoder {
public:
    Q7ProductInfo_Family370000(uint32_t modelCode, uint32_t oem, const Q7String& name, uint8_t audioOut, uint8_t ptz,
                               uint8_t ipMode);
    // Re-derives the reissue method, the OEM-220 recording rows and the setup values.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_VideoEncoder, adjustCapsAfterLoad)
};

// The camera-shaped encoders: one profile whose differing rows have a column per family.
#define Q7_CAMERA_SHAPED_ENCODER_FAMILY(Name)                                                            \
    class Name : public Q7ProductInfo_VideoEncoder {                                                     \
    public:                                                                                              \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,              \
             const CameraDescriptor& descriptor);                                                        \
        Q7_CAPS_FIXUP(Q7ProductInfo_VideoEncoder, [](Q7ProductInfo_VideoEncoder&) {})                    \
    }

Q7_CAMERA_SHAPED_ENCODER_FAMILY(Q7ProductInfo_Family2720000);
Q7_CAMERA_SHAPED_ENCODER_FAMILY(Q7ProductInfo_Family2090000);
Q7_CAMERA_SHAPED_ENCODER_FAMILY(Q7ProductInfo_Family2680000);

#undef Q7_CAMERA_SHAPED_ENCODER_FAMILY

}  // namespace Morv
