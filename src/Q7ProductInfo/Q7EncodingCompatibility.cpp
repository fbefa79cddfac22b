/*
 * Looks up compatibility types in a fixed table and merges their codes into encoder records. The
 * functions that take a map both rely on the single-record overload, which rejects types without a
 * row. The default record gathers types applied under any key, until storing under key 0 replaces
 * it with that entry.
 */
#include "Q7ProductInfo/Q7EncodingCompatibility.h"

#include <algorithm>

namespace Morv {

namespace {

// type | added to compatibleFrom | added to compatibleTo
const Q7CompatibleType kTypes[] = {
    {1, {1}, {1, 2, 3, 4}},
    {2, {1, 2}, {2, 3, 4}},
    {3, {1, 2, 3}, {3, 4}},
    {4, {1, 2, 3, 4}, {4}},
    {11, {11}, {11, 12, 13, 14}},
    {12, {11, 12}, {12, 13, 14}},
    {13, {11, 12, 13}, {13, 14}},
    {14, {11, 12, 13, 14}, {14}},
    {21, {21}, {21}},
    {31, {31}, {31}},
    {32, {32}, {32}},
    {33, {33}, {33}},
    {34, {34}, {34}},
    {35, {35, 32}, {35}},
    {36, {36}, {36}},
    {37, {37}, {37}},
    {38, {38}, {38}},
    {39, {39}, {39}},
    {40, {40}, {40}},
    {41, {41}, {41}},
    {42, {42}, {42}},
    {43, {43}, {43}},
    {44, {44}, {44}},
    {45, {45}, {45}},
    {47, {47}, {47}},
    {48, {48}, {48}},
    {49, {49}, {49}},
    {50, {50}, {50}},
    {51, {51}, {51}},
    {52, {52}, {52}},
    {53, {53}, {53}},
    {54, {54}, {54}},
    {55, {55}, {55}},
    {56, {56}, {56}},
    {57, {57}, {57}},
    {58, {58}, {58}},
    {59, {59}, {59}},
    {60, {60}, {60}},
    {61, {61}, {61}},
    {63, {63}, {63}},
    {64, {64}, {64}},
    {65, {65}, {65}},
    {66, {66}, {66}},
    {68, {68}, {68}},
    {69, {69}, {69}},
    {70, {70}, {70}},
    {71, {71}, {71}},
    {72, {72}, {72}},
    {73, {73}, {73}},
    {74, {74}, {74}},
    {75, {75}, {75}},
};

}  // namespace

std::span<const Q7CompatibleType> q7CompatibleTypes() { return kTypes; }

// A linear search by type. The numbering has gaps: 46 and 62, for example, have no row and give
// null.
const Q7CompatibleType* q7FindCompatibleType(uint8_t type) {
    const auto* row = std::find_if(std::begin(kTypes), std::end(kTypes),
                                   [type](const Q7CompatibleType& r) { return r.type == type; });
    return row == std::end(kTypes) ? nullptr : row;
}

bool q7ApplyCompatibleType(Q7ProductInfoCaps::EncodingPerformanceCaps& caps, uint8_t type) {
    const Q7CompatibleType* row = q7FindCompatibleType(type);
    if (!row) return false;
    caps.compatibleType = type;
    // Codes are added, never removed: type 2 and then type 12 leave compatibleFrom {1, 2, 11, 12},
    // compatibleTo {2, 3, 4, 12, 13, 14} and compatibleType 12.
    caps.compatibleFrom.insert(row->from.begin(), row->from.end());
    caps.compatibleTo.insert(row->to.begin(), row->to.end());
    return true;
}

void q7ApplyCompatibleType(Q7ProductInfoCaps::EncodingPerformanceCaps& defaultCaps, Q7EncodingPerformanceMap& map,
                           int32_t key, uint8_t type) {
    // A type without a row stops here, before the map is touched.
    if (!q7ApplyCompatibleType(defaultCaps, type)) return;
    // find is used because map[key] would create an empty entry for an absent key.
    const auto entry = map.find(key);
    if (entry != map.end()) q7ApplyCompatibleType(entry->second, type);
}

void q7SetEncodingPerformanceCaps(Q7ProductInfoCaps::EncodingPerformanceCaps& defaultCaps,
                                  Q7EncodingPerformanceMap& map, int32_t key,
                                  const Q7ProductInfoCaps::EncodingPerformanceCaps& caps, uint8_t compatibilityType) {
    // Comes first so that the type reaches the new entry. An entry already under key is
    // overwritten, along with the codes it had gathered.
    map[key] = caps;
    q7ApplyCompatibleType(defaultCaps, map, key, compatibilityType);
    // Comes last so that the default record receives the type just applied; codes it had gathered
    // under other keys are dropped.
    if (key == 0) defaultCaps = map[0];
}

}  // namespace Morv
