// Network-recorder families 290000 and 240000, the sub-families 241000, 242000 and 243000 of
// 240000, and their post-load fix-ups adjustCapsAfterLoad290000, adjustCapsAfterLoad240000,
// adjustCapsAfterLoad241000 and adjustCapsAfterLoad242000.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

namespace catalogue {
// The build identifiers from which OEM-200 firmware takes partial setup.
inline constexpr const char16_t* partialSetupBuild240000 = u"NRB3210";
// Both identifiers are pointers to UTF-16 literals, so comparing one with another char16_t pointer
// by == compares addresses. Compare the text instead, for example through a string object.
inline constexpr const char16_t* partialSetupBuild241000 = u"NRB4110";

// These functions take the general recorder type by reference and change it in place, so their
// bodies can rely on Q7ProductInfo_NVR members but not on those of a family class.
void adjustCapsAfterLoad290000(Q7ProductInfo_NVR& d);
void adjustCapsAfterLoad240000(Q7ProductInfo_NVR& d);
void adjustCapsAfterLoad241000(Q7ProductInfo_NVR& d);
void adjustCapsAfterLoad242000(Q7ProductInfo_NVR& d);
}  // namespace catalogue

class Q7ProductInfo_Family290000 : public Q7ProductInfo_NVR {
public:
    static constexpr uint32_t familyCode = 290000;
    Q7ProductInfo_Family290000(uint32_t modelCode, uint32_t oem, const Q7String& name, bool networkAlarmIn);
    Q7_CAPS_FIXUP(Q7ProductInfo_NVR, catalogue::adjustCapsAfterLoad290000)
};

class Q7ProductInfo_Family240000 : public Q7ProductInfo_NVR {
public:
    static constexpr uint32_t familyCode = 240000;
    Q7ProductInfo_Family240000(uint32_t modelCode, uint32_t oem, const Q7String& name, bool networkAlarmIn);
    Q7_CAPS_FIXUP(Q7ProductInfo_NVR, catalogue::adjustCapsAfterLoad240000)
};

class Q7ProductInfo_Family241000 : public Q7ProductInfo_Family240000 {
public:
    // This constant hides the one inherited from Q7ProductInfo_Family240000. Inside this class a
    // plain familyCode therefore means 241000, and 240000 needs the qualified name.
    static constexpr uint32_t familyCode = 241000;
    Q7ProductInfo_Family241000(uint32_t modelCode, uint32_t oem, const Q7String& name, bool networkAlarmIn);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family240000, catalogue::adjustCapsAfterLoad241000)
};

class Q7ProductInfo_Family242000 : public Q7ProductInfo_Family241000 {
public:
    static constexpr uint32_t familyCode = 242000;
    // The recorderType argument stands before networkAlarmIn, unlike in the 240000 and 241000
    // constructors, which have no such parameter. Since bool and uint8_t convert into each other
    // implicitly, swapping the last two arguments would still compile.
    Q7ProductInfo_Family242000(uint32_t modelCode, uint32_t oem, const Q7String& name, uint8_t recorderType,
                               bool networkAlarmIn);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family241000, catalogue::adjustCapsAfterLoad242000)
};

// Reads as 242000 does; it has no fix-up of its own.
class Q7ProductInfo_Family243000 : public Q7ProductInfo_Family241000 {
public:
    static constexpr uint32_t familyCode = 243000;
    Q7ProductInfo_Family243000(uint32_t modelCode, uint32_t oem, const Q7String& name, uint8_t recorderType,
                               bool networkAlarmIn);
    Q7_CAPS_FIXUP(Q7ProductInfo_Family241000, catalogue::adjustCapsAfterLoad242000)
};

}  // namespace Morv
