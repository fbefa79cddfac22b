// Recorder families 980000, 981000, 982000, 2370000, 2371000, 2372000, 2750000 and 2751000, one
// model each, and the capability builders that set their profiles: buildCommonCaps980000,
// buildCommonCaps2370000, buildCommonCaps2750000 and buildCommonCaps2360000 (the last for the
// families 2360000 and 2361000), with the OEM-200 variant applyOem200Caps2371000.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

// The family step of these one-model families: the recorder with the family code, the model
// code, the firmware type, then the family's builder.
#define Q7_BUILT_RECORDER_FAMILY(Name, Code)                                                        \
    class Name : public Q7ProductInfo_DVR {                                                         \
    public:                                                                                         \
        static constexpr uint32_t familyCode = Code;                                                \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name);         \
    }

Q7_BUILT_RECORDER_FAMILY(Q7ProductInfo_Family980000, 980000);
Q7_BUILT_RECORDER_FAMILY(Q7ProductInfo_Family981000, 981000);
Q7_BUILT_RECORDER_FAMILY(Q7ProductInfo_Family982000, 982000);
Q7_BUILT_RECORDER_FAMILY(Q7ProductInfo_Family2370000, 2370000);
Q7_BUILT_RECORDER_FAMILY(Q7ProductInfo_Family2371000, 2371000);
Q7_BUILT_RECORDER_FAMILY(Q7ProductInfo_Family2372000, 2372000);
Q7_BUILT_RECORDER_FAMILY(Q7ProductInfo_Family2750000, 2750000);
Q7_BUILT_RECORDER_FAMILY(Q7ProductInfo_Family2751000, 2751000);

#undef Q7_BUILT_RECORDER_FAMILY

namespace catalogue {

// The whole recorder profile; the model code is not read, the firmware type selects the
// password-recovery values of OEM 410.
void buildCommonCaps980000(Q7ProductInfo_DVR& d, uint32_t modelCode, uint32_t oem, uint16_t firmwareType);
void buildCommonCaps2370000(Q7ProductInfo_DVR& d, uint32_t modelCode, uint32_t oem, uint16_t firmwareType);
void buildCommonCaps2750000(Q7ProductInfo_DVR& d, uint32_t modelCode, uint32_t oem, uint16_t firmwareType);
void buildCommonCaps2360000(Q7ProductInfo_DVR& d, uint32_t modelCode, uint32_t oem, uint16_t firmwareType);
// The OEM-200 variant of the 8-channel models 2371001 and 2751001.
void applyOem200Caps2371000(Q7ProductInfo_DVR& d);

}  // namespace catalogue
}  // namespace Morv
