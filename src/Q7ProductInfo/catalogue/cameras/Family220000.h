// IP-camera families 220000 (with its sub-family 221000) and 310000: the older single-channel
// cameras whose encoder group follows from the model code and comes back after every read.
#pragma once

#include "Q7ProductInfo/catalogue/cameras/CameraProfiles.h"

namespace Morv {

class Q7ProductInfo_Family220000 : public Q7ProductInfo_IpCamera {
public:
    static constexpr uint32_t familyCode = 220000;
    static constexpr uint32_t subFamilyCode = 221000;

    Q7ProductInfo_Family220000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);

    // The default encoder record of the model code's group; a code of no group is a
    // programming error and is asserted.
    void initEncodingPerformanceCaps(uint32_t modelCode);
    // After a read: a default password-reissue method, the group's compatibility type in key 0
    // when none was stored, and the PTZ type of the PTZ models.
    void adjustCapsAfterLoad();

    // The nine capability profiles of the models.
    static void applyModelProfile1(Q7ProductInfo_Family220000& object, const CameraDescriptor& descriptor);
    static void applyModelProfile2(Q7ProductInfo_Family220000& object, const CameraDescriptor& descriptor);
    static void applyModelProfile3(Q7ProductInfo_Family220000& object, const CameraDescriptor& descriptor);
    static void applyModelProfile4(Q7ProductInfo_Family220000& object, const CameraDescriptor& descriptor);
    static void applyModelProfile5(Q7ProductInfo_Family220000& object, const CameraDescriptor& descriptor);
    static void applyModelProfile6(Q7ProductInfo_Family220000& object, const CameraDescriptor& descriptor);
    static void applyModelProfile7(Q7ProductInfo_Family220000& object, const CameraDescriptor& descriptor);
    static void applyModelProfile8(Q7ProductInfo_Family220000& object, const CameraDescriptor& descriptor);
    static void applyModelProfile9(Q7ProductInfo_Family220000& object, const CameraDescriptor& descriptor);

    Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, [](Q7ProductInfo_Family220000& f) { f.adjustCapsAfterLoad(); })

protected:
    // The steps of models 220073, 220074 and 220081, each a profile with a few differences.
    void applyOwnSteps220073(const CameraDescriptor& descriptor);
    void applyOwnSteps220074(const CameraDescriptor& descriptor);
    void applyOwnSteps220081(const CameraDescriptor& descriptor);
    // What every model does after its profile: the auto-iris flag once more.
    void copyAutoIris(const CameraDescriptor& descriptor) { cameraCaps.autoIris = descriptorAutoIris(descriptor); }
    void setPushForOem520() {
        if (oem == 520) remoteAccessableCaps.supportPush = 1;
    }
};

class Q7ProductInfo_Family310000 : public Q7ProductInfo_IpCamera {
public:
    static constexpr uint32_t familyCode = 310000;

    Q7ProductInfo_Family310000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);

    // After a read: a default password-reissue method and the model's compatibility type in
    // key 0 when none was stored.
    void adjustCapsAfterLoad();

    Q7_CAPS_FIXUP(Q7ProductInfo_IpCamera, [](Q7ProductInfo_Family310000& f) { f.adjustCapsAfterLoad(); })

protected:
    // The models' resolution sets: R4 up to 1280x720 with type 12, R5 up to 1920x1080 with 13.
    void applyResolutionsR4();
    void applyResolutionsR5();
    // Recording and search (model 310003).
    void applyBlockS();
};

}  // namespace Morv
