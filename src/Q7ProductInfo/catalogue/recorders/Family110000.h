// Recorder line 110000: family 110000 and the sub-families 111000, 111100, 111200 and 111300
// stacked on it, each with the post-load fix-up of its own models.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

class Q7ProductInfo_Family110000 : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t familyCode = 110000;
    Q7ProductInfo_Family110000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    Q7_CAPS_FIXUP(Q7ProductInfo_DVR, adjustCapsAfterLoad110000)

    // What the models 110001 and 110002 set.
    void buildModelCaps(uint32_t oem, bool vnc);
    static void adjustCapsAfterLoad110000(Q7ProductInfo_DVR& d);
};

class Q7ProductInfo_Family111000 : public Q7ProductInfo_Family110000 {
public:
    static constexpr uint32_t familyCode = 111000;
    Q7ProductInfo_Family111000(uint32_t modelCode, uint32_t oem, const Q7String& name, bool audio);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family110000, adjustCapsAfterLoad111000)

    static void adjustCapsAfterLoad111000(Q7ProductInfo_DVR& d);
};

class Q7ProductInfo_Family111100 : public Q7ProductInfo_Family111000 {
public:
    static constexpr uint32_t familyCode = 111100;
    Q7ProductInfo_Family111100(uint32_t modelCode, uint32_t oem, const Q7String& name, bool audio);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family111000, adjustCapsAfterLoad111100)

    static void adjustCapsAfterLoad111100(Q7ProductInfo_DVR& d);
};

class Q7ProductInfo_Family111200 : public Q7ProductInfo_Family111000 {
public:
    static constexpr uint32_t familyCode = 111200;
    Q7ProductInfo_Family111200(uint32_t modelCode, uint32_t oem, const Q7String& name);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family111000, adjustCapsAfterLoad111200)

    static void adjustCapsAfterLoad111200(Q7ProductInfo_DVR& d);
};

// Its readers are 111100's.
class Q7ProductInfo_Family111300 : public Q7ProductInfo_Family111100 {
public:
    static constexpr uint32_t familyCode = 111300;
    Q7ProductInfo_Family111300(uint32_t modelCode, uint32_t oem, const Q7String& name, bool audio);
};

namespace catalogue {

// The reference builds of levels 111000 and 111100: a stored build that sorts before its
// level's reference loses search event 202.
inline constexpr const char16_t* referenceBuild111000 = u"DRB2310";
inline constexpr const char16_t* referenceBuild111100 = u"DRB2410";

}  // namespace catalogue
}  // namespace Morv
