// The event type catalogue: process-wide, read-only tables between device-protocol event
// numbers, legacy event codes, on/off pairs, ignored events, GUID kinds and the suite's event
// types, built once on first use, and the look-ups the rest of the system calls.
#pragma once

#include <boost/bimap.hpp>

#include <cstdint>
#include <set>

#include "Brisen/EventTypes.h"
#include "Brisen/MultiBimap.h"
#include "Q7Foundation/Q7Guid.h"

namespace Morv::Event {

class StaticSection {
public:
    // Two-way tables: both sides unique and ascending; a pair with a key already present on
    // either side is not inserted.
    // Device-protocol event number (signed) and full event type (unsigned).
    typedef boost::bimap<int32_t, uint32_t> DroskEventBimap;
    // Legacy event code and level-2 type.
    typedef boost::bimap<int32_t, TYPE_LEVEL2> Q7EventBimap;
    // Start type and end type.
    typedef boost::bimap<TYPE_LEVEL2, TYPE_LEVEL2> OnOffBimap;
    // Ignored start type and plain start type.
    typedef boost::bimap<TYPE_LEVEL2, TYPE_LEVEL2> IgnoreBimap;
    typedef std::set<TYPE_LEVEL2> TypeSet;

    // The GUID kinds and the level-2 types that belong to them; its constructor fills it.
    class GuidLevel3Multibimap : public MultiBimap<MORVGUID::GUIDLEVEL3, TYPE_LEVEL2> {
    public:
        GuidLevel3Multibimap();
    };

    StaticSection();
    ~StaticSection();
    StaticSection(const StaticSection&) = delete;
    StaticSection& operator=(const StaticSection&) = delete;

    // The process's section, built completely by the first caller of either; never null.
    static const StaticSection* get();
    static const Q7EventBimap& q7EventBimap();
    // The function-local section, constructed once even when threads race; a failure to
    // build it ends the process. Reached through get() and q7EventBimap() only.
    static StaticSection* instance() noexcept;

    // Each builds one complete table; they can be called again for a separate copy.
    static DroskEventBimap genDroskEventBimap();
    static Q7EventBimap genQ7EventBimap();
    static OnOffBimap genOnOffBimap();
    static IgnoreBimap genIgnoreBimap();
    static TypeSet genTypeSet();

    const DroskEventBimap& droskEvents() const { return _droskEventBimap; }
    const Q7EventBimap& q7Events() const { return _q7EventBimap; }
    const OnOffBimap& onOffEvents() const { return _onOffBimap; }
    const IgnoreBimap& ignoredEvents() const { return _ignoreBimap; }
    const GuidLevel3Multibimap& guidLevel3Events() const { return _guidLevel3Multibimap; }
    const TypeSet& typeSetA() const { return _typeSetA; }
    const TypeSet& typeSetB() const { return _typeSetB; }
    const TypeSet& typeSetC() const { return _typeSetC; }
    const TypeSet& typeSetD() const { return _typeSetD; }

private:
    // Declaration order is construction order; destruction runs the other way.
    DroskEventBimap _droskEventBimap;
    Q7EventBimap _q7EventBimap;
    OnOffBimap _onOffBimap;
    IgnoreBimap _ignoreBimap;
    GuidLevel3Multibimap _guidLevel3Multibimap;
    TypeSet _typeSetA;
    TypeSet _typeSetB;
    TypeSet _typeSetC;
    TypeSet _typeSetD;
};

// The device-protocol event number of the full type level1 OR level2, or -1.
int32_t protocolEventFromType(uint32_t level1, int32_t level2);
// The legacy event code of the level-2 type, or Q7_EVENT_UNKNOWN; level1 plays no part.
int32_t q7EventFromType(uint32_t level1, int32_t level2);
// The legacy event code of a device-protocol event number, or Q7_EVENT_UNKNOWN.
int32_t q7EventCodeOfIndex(int32_t number);

}  // namespace Morv::Event
