// IP-camera families 860000, 360000 and 640000, the sub-families 400000 and 520000 of 330000
// and the sub-family 750000 of 550000. Families 860000 and 640000 are written out with the
// values of family 610000 and their own differences.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/Family210000.h"
#include "Q7ProductInfo/catalogue/cameras/Family550000.h"

namespace Morv {

namespace catalogue {
// What sub-family 750000 sets after family 550000: search without audio or alarm contacts; the
// image-quality setting version 1 unless OEM 200, when withImageQuality. Sub-family 560000 sets
// the same without it.
void applySubFamily750000Rows(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, bool withImageQuality);
// The older live-only cameras: search of version 0 with every flag off (the search version
// apart) and no clip copy.
void withdrawSearchAndClipCopy(Q7ProductInfo_IpCamera& c);
}  // namespace catalogue

class Q7ProductInfo_Family860000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family860000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
};

class Q7ProductInfo_Family360000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family360000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // Reissue method 101; the compatibility of entry 0 of 360001 and 360002 when untyped.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family400000 : public Q7ProductInfo_Family330000 {
public:
    // Runs family 330000's constructor with its own code as the model code.
    Q7ProductInfo_Family400000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // After family 330000's: reissue method 102, type 21 for an untyped entry 0 of its models.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_Family330000, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family750000 : public Q7ProductInfo_Family550000 {
public:
    // Runs family 550000's constructor with its own code as the model code.
    Q7ProductInfo_Family750000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // The audio values of the models with audio.
    void addAudioCaps();
};

class Q7ProductInfo_Family520000 : public Q7ProductInfo_Family330000 {
public:
    // Runs family 330000's constructor with its own code as the model code.
    Q7ProductInfo_Family520000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // After family 330000's: reissue method 102, type 21 for an untyped entry 0 of 520001.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_Family330000, adjustCapsAfterLoad)
};

class Q7ProductInfo_Family640000 : public Q7ProductInfo_IpCamera {
public:
    Q7ProductInfo_Family640000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
    // The installer-mode rule and the PTZ type of 640001 and 640002.
    void adjustCapsAfterLoad();
    Q7_CAPS_FIXUP_MEMBER(Q7ProductInfo_IpCamera, adjustCapsAfterLoad)
};

}  // namespace Morv
