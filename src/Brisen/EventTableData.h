// The constant rows of the event catalogue's tables; each table lives in a file of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Brisen/EventTableRow.h"
#include "Brisen/EventTypes.h"
#include "Brisen/NetworkEventType.h"
#include "Brisen/Q7EventCodes.h"
#include "Q7Foundation/Q7Guid.h"

namespace Morv::Event::tables {

// Device-protocol event number and full event type.
typedef TableRow<int32_t, uint32_t> ProtocolRow;
// Legacy event code and level-2 type.
typedef TableRow<int32_t, TYPE_LEVEL2> LegacyRow;
// Two level-2 types: start and end, or ignored start and plain start.
typedef TableRow<TYPE_LEVEL2, TYPE_LEVEL2> PairRow;

// Every level-2 value from first to last, both included, belongs to the kind.
struct Level3Range {
    int32_t kind;
    TYPE_LEVEL2 first;
    TYPE_LEVEL2 last;
};
typedef std::pair<MORVGUID::GUIDLEVEL3, TYPE_LEVEL2> Level3Pair;

constexpr size_t protocolRowCount = 173;
constexpr size_t legacyNamedRowCount = 55;
constexpr size_t onOffRowCount = 88;
constexpr size_t ignoreRowCount = 20;
constexpr size_t level3RangeCount = 7;
constexpr size_t level3PairCount = 111;
constexpr size_t typeSetAListCount = 24;
constexpr size_t typeSetBListCount = 16;
constexpr size_t typeSetCListCount = 15;
constexpr size_t typeSetDListCount = 15;

extern const ProtocolRow protocolRows[protocolRowCount];
extern const LegacyRow legacyNamedRows[legacyNamedRowCount];
extern const PairRow onOffRows[onOffRowCount];
extern const PairRow ignoreRows[ignoreRowCount];
extern const Level3Range level3Ranges[level3RangeCount];
extern const Level3Pair level3Pairs[level3PairCount];
extern const TYPE_LEVEL2 typeSetAList[typeSetAListCount];
extern const TYPE_LEVEL2 typeSetBList[typeSetBListCount];
extern const TYPE_LEVEL2 typeSetCList[typeSetCListCount];
extern const TYPE_LEVEL2 typeSetDList[typeSetDListCount];

}  // namespace Morv::Event::tables
