// The encoder performance of a camera, kept as a default record and one record per camera
// family key, and the compatibility types the device-model catalogue stamps into them while it
// builds a camera.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>

#include "Q7ProductInfo/Q7CodecCaps.h"

namespace Morv {

// One compatibility type: the codes it adds to compatibleFrom and compatibleTo.
struct Q7CompatibleType {
    uint8_t type;
    std::initializer_list<uint8_t> from;
    std::initializer_list<uint8_t> to;
};

// Every handled type, ascending; a type not listed changes nothing.
std::span<const Q7CompatibleType> q7CompatibleTypes();
// The row of type, or null when the type is not handled.
const Q7CompatibleType* q7FindCompatibleType(uint8_t type);
// Stamps a handled type into one record: the type becomes compatibleType and its codes join
// the two sets. Returns false, changing nothing, for a type that is not handled.
bool q7ApplyCompatibleType(Q7ProductInfoCaps::EncodingPerformanceCaps& caps, uint8_t type);

using Q7EncodingPerformanceMap = std::map<int32_t, Q7ProductInfoCaps::EncodingPerformanceCaps>;

// Stores a copy of caps under key, applies a handled type to the default record and the entry
// of key, and makes the default record a copy of entry 0 when key is 0.
void q7SetEncodingPerformanceCaps(Q7ProductInfoCaps::EncodingPerformanceCaps& defaultCaps,
                                  Q7EncodingPerformanceMap& map, int32_t key,
                                  const Q7ProductInfoCaps::EncodingPerformanceCaps& caps, uint8_t compatibilityType);
// Applies type to the default record and to the entry of key when there is one; an absent key
// gets no entry.
void q7ApplyCompatibleType(Q7ProductInfoCaps::EncodingPerformanceCaps& defaultCaps, Q7EncodingPerformanceMap& map,
                           int32_t key, uint8_t type);

// The operations the catalogue calls on a camera's two encoder-performance members
// (encodingPerformanceCaps and encodingPerformanceCapsMap of Owner). The default record
// collects every type applied with any key.
template <typename Owner>
class Q7EncodingPerformanceOps {
public:
    using Caps = Q7ProductInfoCaps::EncodingPerformanceCaps;

    void setEncodingPerformanceCaps(int32_t key, const Caps& caps, uint8_t compatibilityType) {
        auto& o = static_cast<Owner&>(*this);
        q7SetEncodingPerformanceCaps(o.encodingPerformanceCaps, o.encodingPerformanceCapsMap, key, caps,
                                     compatibilityType);
    }
    void applyCompatibleType(int32_t key, uint8_t type) {
        auto& o = static_cast<Owner&>(*this);
        q7ApplyCompatibleType(o.encodingPerformanceCaps, o.encodingPerformanceCapsMap, key, type);
    }

#define Q7_APPLY_COMPATIBLE_TYPE(T) \
    void applyCompatibleType##T(int32_t key) { applyCompatibleType(key, T); }
    Q7_APPLY_COMPATIBLE_TYPE(1)
    Q7_APPLY_COMPATIBLE_TYPE(2)
    Q7_APPLY_COMPATIBLE_TYPE(3)
    Q7_APPLY_COMPATIBLE_TYPE(4)
    Q7_APPLY_COMPATIBLE_TYPE(11)
    Q7_APPLY_COMPATIBLE_TYPE(12)
    Q7_APPLY_COMPATIBLE_TYPE(13)
    Q7_APPLY_COMPATIBLE_TYPE(14)
    Q7_APPLY_COMPATIBLE_TYPE(21)
    Q7_APPLY_COMPATIBLE_TYPE(31)
    Q7_APPLY_COMPATIBLE_TYPE(32)
    Q7_APPLY_COMPATIBLE_TYPE(33)
    Q7_APPLY_COMPATIBLE_TYPE(34)
    Q7_APPLY_COMPATIBLE_TYPE(35)
    Q7_APPLY_COMPATIBLE_TYPE(36)
    Q7_APPLY_COMPATIBLE_TYPE(37)
    Q7_APPLY_COMPATIBLE_TYPE(38)
    Q7_APPLY_COMPATIBLE_TYPE(39)
    Q7_APPLY_COMPATIBLE_TYPE(40)
    Q7_APPLY_COMPATIBLE_TYPE(42)
    Q7_APPLY_COMPATIBLE_TYPE(47)
    Q7_APPLY_COMPATIBLE_TYPE(48)
    Q7_APPLY_COMPATIBLE_TYPE(49)
    Q7_APPLY_COMPATIBLE_TYPE(50)
    Q7_APPLY_COMPATIBLE_TYPE(52)
    Q7_APPLY_COMPATIBLE_TYPE(54)
    Q7_APPLY_COMPATIBLE_TYPE(55)
    Q7_APPLY_COMPATIBLE_TYPE(56)
    Q7_APPLY_COMPATIBLE_TYPE(57)
    Q7_APPLY_COMPATIBLE_TYPE(58)
    Q7_APPLY_COMPATIBLE_TYPE(59)
    Q7_APPLY_COMPATIBLE_TYPE(61)
    Q7_APPLY_COMPATIBLE_TYPE(63)
    Q7_APPLY_COMPATIBLE_TYPE(64)
    Q7_APPLY_COMPATIBLE_TYPE(68)
    Q7_APPLY_COMPATIBLE_TYPE(72)
    Q7_APPLY_COMPATIBLE_TYPE(73)
    Q7_APPLY_COMPATIBLE_TYPE(74)
    Q7_APPLY_COMPATIBLE_TYPE(75)
#undef Q7_APPLY_COMPATIBLE_TYPE
};

// The two members alone, for holders that are not cameras.
class Q7EncodingPerformanceHolder : public Q7EncodingPerformanceOps<Q7EncodingPerformanceHolder> {
public:
    Caps encodingPerformanceCaps;
    Q7EncodingPerformanceMap encodingPerformanceCapsMap;
};

}  // namespace Morv
