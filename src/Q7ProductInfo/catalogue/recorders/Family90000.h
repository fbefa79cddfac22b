// Recorder family 90000 with its sub-families 91000, 91100, 92000, 92100 and 93000, and the
// early stand-alone family 10200.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

class Q7ProductInfo_Family90000 : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t familyCode = 90000;
    Q7ProductInfo_Family90000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    // Older recorders stored some values empty.
    static void adjustCapsAfterLoad90000(Q7ProductInfo_DVR& d);
    Q7_CAPS_FIXUP(Q7ProductInfo_DVR, adjustCapsAfterLoad90000)
};

class Q7ProductInfo_Family91000 : public Q7ProductInfo_Family90000 {
public:
    static constexpr uint32_t familyCode = 91000;
    Q7ProductInfo_Family91000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    static void adjustCapsAfterLoad91000(Q7ProductInfo_DVR& d);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family90000, adjustCapsAfterLoad91000)
};

class Q7ProductInfo_Family91100 : public Q7ProductInfo_Family91000 {
public:
    static constexpr uint32_t familyCode = 91100;
    Q7ProductInfo_Family91100(uint32_t modelCode, uint32_t oem, const Q7String& name);
    // The family object of a stored line that ends with 91100: the 91000 values only.
    Q7ProductInfo_Family91100(uint32_t oem, const Q7String& name);
    static void adjustCapsAfterLoad91100(Q7ProductInfo_DVR& d);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family91000, adjustCapsAfterLoad91100)
};

class Q7ProductInfo_Family92000 : public Q7ProductInfo_Family90000 {
public:
    static constexpr uint32_t familyCode = 92000;
    Q7ProductInfo_Family92000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    static void adjustCapsAfterLoad92000(Q7ProductInfo_DVR& d);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family90000, adjustCapsAfterLoad92000)
};

class Q7ProductInfo_Family92100 : public Q7ProductInfo_Family92000 {
public:
    static constexpr uint32_t familyCode = 92100;
    Q7ProductInfo_Family92100(uint32_t modelCode, uint32_t oem, const Q7String& name);
    static void adjustCapsAfterLoad92100(Q7ProductInfo_DVR& d);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family92000, adjustCapsAfterLoad92100)
};

class Q7ProductInfo_Family93000 : public Q7ProductInfo_Family90000 {
public:
    static constexpr uint32_t familyCode = 93000;
    Q7ProductInfo_Family93000(uint32_t modelCode, uint32_t oem, const Q7String& name);
    static void adjustCapsAfterLoad93000(Q7ProductInfo_DVR& d);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family90000, adjustCapsAfterLoad93000)
};

class Q7ProductInfo_Family10200 : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t familyCode = 10200;
    Q7ProductInfo_Family10200(uint32_t modelCode, uint32_t oem, const Q7String& name);
};

namespace catalogue {

// A recorder without audio: no audio codec, channel or remote audio, no audio in playback.
void removeRecorderAudio(Q7ProductInfo_VideoServer& d);
// The last code of the model line: the model's own.
inline uint32_t modelCodeOf(const Q7ProductInfo& p) { return p.modelLine.empty() ? 0 : p.modelLine.back(); }

}  // namespace catalogue
}  // namespace Morv
