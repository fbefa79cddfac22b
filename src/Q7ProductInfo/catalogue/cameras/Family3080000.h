// IP-camera families 3080000, 2790000, 2770000, 2450000, 2530000 and 2820000: single-channel
// cameras with audio and alarm I/O, recording and search, of one constructor shape; four of
// them carry an analytics engine.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraProfiles.h"

namespace Morv {

#define Q7_AUDIO_ALARM_FAMILY(Name)                                                                       \
    class Name : public Q7ProductInfo_IpCamera {                                                          \
    public:                                                                                               \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,               \
             const CameraDescriptor& descriptor);                                                         \
        Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, catalogue::applyNoCameraRule)                               \
    }

Q7_AUDIO_ALARM_FAMILY(Q7ProductInfo_Family3080000);
Q7_AUDIO_ALARM_FAMILY(Q7ProductInfo_Family2790000);
Q7_AUDIO_ALARM_FAMILY(Q7ProductInfo_Family2770000);
Q7_AUDIO_ALARM_FAMILY(Q7ProductInfo_Family2450000);
Q7_AUDIO_ALARM_FAMILY(Q7ProductInfo_Family2530000);
Q7_AUDIO_ALARM_FAMILY(Q7ProductInfo_Family2820000);

#undef Q7_AUDIO_ALARM_FAMILY

}  // namespace Morv
