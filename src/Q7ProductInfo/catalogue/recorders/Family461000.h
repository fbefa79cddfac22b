// Recorder families 460000, 461000, 462000 and 463000, with the OEM-200 and the reduced
// recorder profiles that they apply.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

class Q7ProductInfo_Family460000 : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t familyCode = 460000;
    // The variant flag is the models'; the family's profile does not read it.
    Q7ProductInfo_Family460000(uint32_t modelCode, uint32_t oem, const Q7String& name, bool flag);
};

class Q7ProductInfo_Family461000 : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t familyCode = 461000;
    Q7ProductInfo_Family461000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name);
};

class Q7ProductInfo_Family462000 : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t familyCode = 462000;
    Q7ProductInfo_Family462000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name);
};

class Q7ProductInfo_Family463000 : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t familyCode = 463000;
    Q7ProductInfo_Family463000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name);
};

namespace catalogue {

// What a recorder of OEM 200 of these families changes.
void applyOem200RecorderProfile(Q7ProductInfo_DVR& recorder);
// The reduced recorder profile: no audio or alarm channels, no audio codec, fewer events.
void applyReducedRecorderProfile(Q7ProductInfo_DVR& recorder);

}  // namespace catalogue
}  // namespace Morv
