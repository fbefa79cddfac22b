/*
 * Turns the constant rows of the event catalogue into searchable tables and answers look-ups
 * between full types, level-2 types, protocol numbers and legacy codes. The constructor runs one
 * generator or list conversion per table, and the members are only read afterwards. Look-ups reach
 * the finished object through section(), whose cache is backed by the lazy singleton,
 * createSection() and finally the static local in instance(). Code that runs during construction
 * must not call get() or q7EventBimap(), since the section they would ask for is still being
 * built.
 */
#include "Brisen/EventStaticSection.h"

#include <iterator>
#include <span>

#include "Brisen/EventTableData.h"
#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7Singleton.h"

namespace Morv::Event {

namespace {

// The object belongs to the static local in instance(), not to the heap, so nobody may delete it
// through this reference.
StaticSection& createSection() {
    return *StaticSection::instance();
}

// The lock and the instance pointer exist before the program starts.
Q7LazySingleton<StaticSection> sectionSingleton(&createSection);

const StaticSection& section() {
    static Q7SingletonCache<StaticSection> cache;
    return cache(sectionSingleton);
}

// Template deduction does not convert an array to a span, so fillTwoWayTable could not work out
// its row types without this wrapper.
template <typename T, size_t N>
std::span<const T> rowsOf(const T (&rows)[N]) {
    return std::span<const T>(rows, N);
}

StaticSection::TypeSet typeSetOf(std::span<const TYPE_LEVEL2> list) {
    return StaticSection::TypeSet(list.begin(), list.end());
}

}  // namespace

// Rebuilds, from the row's own constants, the text of the condition that fillTwoWayTable found
// false. File and line are those of the row, so the report points at the table entry and not at
// the loop.
void reportDuplicatedRow(const char* leftText, const char* rightText, const char16_t* function, const char* file,
                         int32_t line) {
    const Q7String condition = Q7String("bimap.left.find(") + Q7String(leftText) +
                               Q7String(") == bimap.left.end() || bimap.right.find(") + Q7String(rightText) +
                               Q7String(") == bimap.right.end()");
    q7AssertionHandler(condition, Q7String(u"duplicated event"), Q7String(function), Q7String(file), line);
}

// No initialiser reads another member: the generators are static and build for themselves whatever
// other table they need.
StaticSection::StaticSection()
    : _droskEventBimap(genDroskEventBimap()),
      _q7EventBimap(genQ7EventBimap()),
      _onOffBimap(genOnOffBimap()),
      _ignoreBimap(genIgnoreBimap()),
      _guidLevel3Multibimap(),
      _typeSetA(typeSetOf(tables::typeSetAList)),
      _typeSetB(genTypeSet()),
      _typeSetC(typeSetOf(tables::typeSetCList)),
      _typeSetD(typeSetOf(tables::typeSetDList)) {}

StaticSection::~StaticSection() = default;

StaticSection* StaticSection::instance() noexcept {
    static StaticSection section;
    return &section;
}

const StaticSection* StaticSection::get() {
    return &section();
}

const StaticSection::Q7EventBimap& StaticSection::q7EventBimap() {
    return section()._q7EventBimap;
}

StaticSection::DroskEventBimap StaticSection::genDroskEventBimap() {
    DroskEventBimap bimap;
    fillTwoWayTable(bimap, rowsOf(tables::protocolRows), u"Morv::Event::StaticSection::genDroskEventBimap");
    return bimap;
}

// The named rows first; then every device row of the protocol table whose number has a legacy
// code adds that code with the row's level-2 type, unless a named row holds the code already.
StaticSection::Q7EventBimap StaticSection::genQ7EventBimap() {
    static constexpr char16_t function[] = u"Morv::Event::StaticSection::genQ7EventBimap";
    Q7EventBimap bimap;
    fillTwoWayTable(bimap, rowsOf(tables::legacyNamedRows), function);

    // A separate copy is built because this function runs inside the section's constructor, where
    // get() would re-enter the unfinished initialisation.
    const DroskEventBimap protocolTable = genDroskEventBimap();
    for (const DroskEventBimap::left_value_type& row : protocolTable.left) {
        const int32_t number = row.first;
        // The high 16 bits must be 3: 0x30C80 passes, while the system type 0x213BC is skipped.
        if (!isDeviceType(row.second)) continue;
        // These numbers are passed over before the conversion check, so they add no row and are
        // not reported if they lack a legacy code.
        switch (number) {
        case NetworkEventType::EVENT_TYPE_ALARM_RESET_IN:
        case NetworkEventType::EVENT_TYPE_IGNORED_VIDEO_ANALYTICS_ON:
        case NetworkEventType::EVENT_TYPE_SERVICE_ADDED:
        case NetworkEventType::EVENT_TYPE_SERVICE_CONNECTED:
        case NetworkEventType::EVENT_TYPE_SERVICE_DISCONNECTED:
        case NetworkEventType::EVENT_TYPE_DEVICE_CONNECTED:
        case NetworkEventType::EVENT_TYPE_DEVICE_DISCONNECTED:
        case NetworkEventType::EVENT_TYPE_DEVICE_CONNECT_FAIL:
        case NetworkEventType::EVENT_TYPE_DEVICE_ADDED:
        case NetworkEventType::EVENT_TYPE_DEVICE_MODIFIED:
        case NetworkEventType::EVENT_TYPE_DEVICE_REMOVED: continue;
        default: break;
        }
        // For example, number 12 lies in the run that starts at 11 with code 200000, so it gives
        // 200001.
        const int32_t q7event = q7EventCodeOfIndex(number);
        const TYPE_LEVEL2 type = level2Of(row.second);
        Q7ASSERT(Q7_EVENT_UNKNOWN != q7event, u"need conversion", function);
        // The unknown code is never stored, even when the report returns.
        if (q7event == Q7_EVENT_UNKNOWN) continue;
        const Q7EventBimap::left_const_iterator found = bimap.left.find(q7event);
        if (found != bimap.left.end()) {
            // The entry already held stays in place either way; a differing type is only reported.
            Q7ASSERT(found->second == type, u"conversion error", function);
            continue;
        }
        // Only the code was looked up above. If the type is already held under another code, the
        // bimap refuses the pair and the earlier code stays.
        bimap.insert(Q7EventBimap::value_type(q7event, type));
    }
    return bimap;
}

StaticSection::OnOffBimap StaticSection::genOnOffBimap() {
    OnOffBimap bimap;
    fillTwoWayTable(bimap, rowsOf(tables::onOffRows), u"Morv::Event::StaticSection::genOnOffBimap");
    return bimap;
}

StaticSection::IgnoreBimap StaticSection::genIgnoreBimap() {
    IgnoreBimap bimap;
    fillTwoWayTable(bimap, rowsOf(tables::ignoreRows), u"Morv::Event::StaticSection::genIgnoreBimap");
    return bimap;
}

// The B list completed with the types of the A list.
StaticSection::TypeSet StaticSection::genTypeSet() {
    // The set drops types found in both lists, so 16 and 24 entries give at most 40.
    TypeSet result = typeSetOf(tables::typeSetBList);
    const TypeSet temporary = typeSetOf(tables::typeSetAList);
    for (const TYPE_LEVEL2 type : temporary) result.insert(type);
    return result;
}

StaticSection::GuidLevel3Multibimap::GuidLevel3Multibimap() {
    // Both ends are included, so a range from 3200 to 3203 would give four pairs; numbers without
    // an enumerator are inserted as well.
    for (const tables::Level3Range& range : tables::level3Ranges)
        for (int32_t value = range.first; value <= range.last; ++value)
            insert(static_cast<MORVGUID::GUIDLEVEL3>(range.kind), static_cast<TYPE_LEVEL2>(value));
    insert(std::begin(tables::level3Pairs), std::end(tables::level3Pairs));
}

int32_t protocolEventFromType(uint32_t level1, int32_t level2) {
    const StaticSection::DroskEventBimap& table = StaticSection::get()->droskEvents();
    // Level 1 0x30000 with level 2 3200 (0xC80) gives the key 0x30C80.
    const uint32_t fullType = level1 | static_cast<uint32_t>(level2);
    const StaticSection::DroskEventBimap::right_const_iterator found = table.right.find(fullType);
    // Seen from the right side, second is the left key, here the protocol number.
    return found == table.right.end() ? -1 : found->second;
}

// The table is keyed by level 2 alone, so 5008 gives the same code for a system and a device
// event.
int32_t q7EventFromType(uint32_t, int32_t level2) {
    const StaticSection::Q7EventBimap& table = StaticSection::q7EventBimap();
    const StaticSection::Q7EventBimap::right_const_iterator found = table.right.find(static_cast<TYPE_LEVEL2>(level2));
    return found == table.right.end() ? Q7_EVENT_UNKNOWN : found->second;
}

}  // namespace Morv::Event
