// Recorder family 60000: an early recorder with an audio flag and a post-load repair of older
// stored values.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

class Q7ProductInfo_Family60000 : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t familyCode = 60000;
    // Models 60002, 60005 and 60006 have no audio: they leave the flag false.
    Q7ProductInfo_Family60000(uint32_t modelCode, uint32_t oem, const Q7String& name, bool audio = false);
    Q7_CAPS_FIXUP(Q7ProductInfo_DVR, adjustCapsAfterLoad60000)

    static void adjustCapsAfterLoad60000(Q7ProductInfo_DVR& d);
};

namespace catalogue {

// The build of model 60002 above which OEMs 3 and 200 keep search record type 2.
inline constexpr const char16_t* referenceBuild60000 = u"DRA4210";

}  // namespace catalogue
}  // namespace Morv
