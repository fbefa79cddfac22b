// The rows that the fixed single-sensor camera families write alike, as named blocks, and the
// family class shape they share: families 2130000, 2670000, 2210000, 2590000, 2010000, 2320000,
// 2420000, 2700000, 2730000, 2990000, 2830000, 2650000, 2840000, 3130000, 2290000, 2230000,
// 990000, 2390000 and 2460000. The parking-camera series shares the admin rows.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraProfiles.h"

namespace Morv::catalogue {

// Descriptor bytes 0 (IP mode, into both records) and 1 (installation kind 1: installer mode).
void copyIpModeAndKind(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor);
// Descriptor byte 4 into the auto-iris flag, again after the camera constructor.
void copyAutoIris(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor);

// The setup, log and control-version rows of the admin record that the camera lines share;
// the event log apart.
void applyCameraAdminRows(Q7ProductInfoCaps::RemoteAdminCaps& admin);
// The connection, user-count, admin, watch, record, archive, event-type and text-in rows and the
// codec, control, address, command and record-type sets of every family of this line.
void applyFixedCameraRows(Q7ProductInfo_IpCamera& c);
// One audio input and output: device and user counts, the full-duplex type and audio sync.
void applyAudioChannelRows(Q7ProductInfo_IpCamera& c);
// One audio and one alarm channel, search with audio play, the event log, the audio command
// version, clip copy and record database type 3: the rows of the families with all three.
void applyAudioAlarmSearchRows(Q7ProductInfo_IpCamera& c);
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

// The constructor of a family of this line: the camera constructor with vendor 1 and the family
// code, the model code, descriptor bytes 0 and 1, then the statements given.
#define Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(Code, ...)                                                               \
    Q7ProductInfo_Family##Code::Q7ProductInfo_Family##Code(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, \
                                                           const Q7String& name, const CameraDescriptor& descriptor) \
        : Q7ProductInfo_IpCamera(1, Code, oem, firmwareType, name, descriptor) {                                   \
        modelLine.push_back(modelCode);                                                                             \
        catalogue::copyIpModeAndKind(*this, descriptor);                                                            \
        __VA_ARGS__;                                                                                                \
    }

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
