// How the video-analytics records store their lists. Every list has the archive's list form;
// lists differ in what an empty one writes and in how a stored one is read, and each item's
// table names both for every list it holds:
//
//     va::list<va::Empty::Listed, va::Reading::ClearedFirst>(&Item::Areas, 11, u"Areas"),
//
// A section is one of these lists at key 1: the "Item" sections list it also when empty and
// read it cleared first; the named sections write nothing for an empty list and read it
// resized in place.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Setup/EventRows.h"
#include "Q7Setup/RecordRows.h"

namespace Morv::va {

// What an empty list writes.
enum class Empty : uint8_t {
    Listed,  // an empty array element in a tree archive, nothing in a binary one
    Omitted, // nothing in either archive kind
};

// How a stored list is read.
enum class Reading : uint8_t {
    // Emptied, then filled with new elements when the key is there.
    ClearedFirst,
    // Resized to the stored count, the kept elements read over; emptied when the key is absent.
    ResizedInPlace,
    // As ResizedInPlace, but an absent key leaves the list as it is.
    KeptWhenAbsent,
};

template <Empty E, Reading R, typename Class, typename Element>
constexpr auto list(std::vector<Element> Class::*member, uint8_t key, const char16_t* name) {
    if constexpr (R == Reading::ClearedFirst) {
        const auto row = setup::freshList(member, key, name);
        if constexpr (E == Empty::Omitted) return row.whenNotEmpty();
        else return row;
    } else if constexpr (R == Reading::ResizedInPlace) {
        static_assert(E == Empty::Omitted, "no list read in place is listed when empty");
        return record::objects(member, key, name).readInPlace().whenNotEmpty();
    } else {
        static_assert(E == Empty::Listed, "a list kept when absent is listed also when empty");
        return setup::list(member, key, name);
    }
}

// The named zones of a rule at key 3, as the crowd, distance, mask and queue-monitoring rules
// keep them.
template <typename Class>
constexpr auto zoneInfo(std::vector<GeneralZoneInfo> Class::*member) {
    return list<Empty::Omitted, Reading::ClearedFirst>(member, 3, u"ZoneInfo");
}

// What the queue-monitoring, crowd, social-distance and mask rules begin with: the enable flag,
// the event to trigger and the named zones, at keys 1 to 3. Each rule adds its thresholds.
class ZoneRule : public Q7Object {
public:
    bool Use = false;
    uint8_t TriggerEvent = 0;
    std::vector<GeneralZoneInfo> ZoneInfo;

    static constexpr auto leadingFields = std::tuple{
        record::field(&ZoneRule::Use, 1, u"Use"),
        record::field(&ZoneRule::TriggerEvent, 2, u"TriggerEvent"),
        zoneInfo(&ZoneRule::ZoneInfo),
    };
};

// The two forms of a section's list at key 1: the "Item" list, listed also when empty and read
// cleared first, and a list under a name of its own, written only when not empty and read
// resized in place.
struct ItemList {
    static constexpr const char16_t* name = u"Item";
    static constexpr Empty empty = Empty::Listed;
    static constexpr Reading reading = Reading::ClearedFirst;
};

template <const char16_t* Name>
struct NamedList {
    static constexpr const char16_t* name = Name;
    static constexpr Empty empty = Empty::Omitted;
    static constexpr Reading reading = Reading::ResizedInPlace;
};

// A section of the video-analytics record: one list of its items at key 1, in the given form.
template <typename ItemClass, typename Form = ItemList>
class Section : public Q7Object {
public:
    using Item = ItemClass;

    void archive(Q7Archive& archive) const override { setup::archiveTable(archive, *this); }
    void unarchive(Q7Archive& archive) override { setup::unarchiveTable(archive, *this); }

    std::vector<Item> items;

    static constexpr auto fields = std::tuple{list<Form::empty, Form::reading>(&Section::items, 1, Form::name)};
};

}  // namespace Morv::va
