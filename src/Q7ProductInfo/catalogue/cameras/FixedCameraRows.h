// The rows that the fixed single-sensor camera families 2010000, 2320000, 2420000, 2700000,
// 2730000, 2990000, 2830000, 2650000, 2840000, 3130000, 2290000, 2230000, 990000, 2390000 and
// 2460000 write alike, as named blocks, and the family class shape they share.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraProfiles.h"

namespace Morv::catalogue {

// Descriptor bytes 0 (IP mode, into both records) and 1 (installation kind 1: installer mode).
void copyIpModeAndKind(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor);
// Descriptor byte 4 into the auto-iris flag, again after the camera constructor.
void copyAutoIris(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor);

// The connection, user-count, admin, watch, record, archive, event-type and text-in rows and the
// codec, control, address, command and record-type sets of every family of this line.
void applyFixedCameraRows(Q7ProductInfo_IpCamera& c);
// One audio input and output: device and user counts, the full-duplex type and audio sync.
void applyAudioChannelRows(Q7ProductInfo_IpCamera& c);
// Search of version 4; audio play apart.
void applySearchRows(Q7ProductInfo_IpCamera& c);
// Clip copy of version 2; the include-data bits apart.
void applyClipCopyRows(Q7ProductInfo_IpCamera& c);
// Multi-view from 640 x 360 up to maximum and the encoder values 1, 1, 2, 2, 2, 1, 1.
void applyEncoderRows(Q7ProductInfo_IpCamera& c, Resolution maximum);
// The resolution list, emptied first: six up to 1920x1440 and the sensor's two largest; the two
// largest are resolution modes too when withModes.
void applySensorResolutions(Q7ProductInfo_IpCamera& c, Resolution secondLargest, Resolution largest,
                            bool withModes);

}  // namespace Morv::catalogue

namespace Morv {

// A family of this line: (model code, OEM, firmware type, name, descriptor), reading back with
// the shared fix-up body Rule.
#define Q7_FIXED_CAMERA_FAMILY(Name, Rule)                                                 \
    class Name : public Q7ProductInfo_IpCamera {                                           \
    public:                                                                                \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name, \
             const CameraDescriptor& descriptor);                                          \
        Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, Rule)                                        \
    }

}  // namespace Morv
