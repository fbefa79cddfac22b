// Network-recorder families 530000 and 531000 (group A), 440000 and 441000 (group B) and 840000
// (group C), with their profile buildCommonCaps530000 and its model rows.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

namespace catalogue {
enum class Family530000 : uint8_t { F530000, F531000, F440000, F441000, F840000 };
// The family profile, after the recorder and the model code: the rows of its group, then the
// events and their adjustments for OEM, firmware type and network alarm inputs.
void buildCommonCaps530000(Q7ProductInfo_NVR& d, Family530000 family, bool networkAlarmIn);
}  // namespace catalogue

#define Q7_FAMILY_530000(Name, Code)                                                                     \
    class Name : public Q7ProductInfo_NVR {                                                              \
    public:                                                                                              \
        static constexpr uint32_t familyCode = Code;                                                     \
        Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name, bool networkAlarmIn); \
    }

Q7_FAMILY_530000(Q7ProductInfo_Family530000, 530000);
Q7_FAMILY_530000(Q7ProductInfo_Family531000, 531000);
Q7_FAMILY_530000(Q7ProductInfo_Family440000, 440000);
Q7_FAMILY_530000(Q7ProductInfo_Family441000, 441000);
Q7_FAMILY_530000(Q7ProductInfo_Family840000, 840000);

#undef Q7_FAMILY_530000

}  // namespace Morv
