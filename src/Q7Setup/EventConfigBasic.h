// The event records whose sources are plain inputs and status changes: alarm inputs, video
// loss and blinding, text from a serial or network device, audio, camera tampering, network
// failover, loss of the analytics and passive-infrared sensors. Each holds a list of items,
// mostly one per channel or sensor, each with the action to take.
#pragma once

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/EventConfigItems.h"
#include "Q7Setup/PortDevice.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// The record is described by two tables: its own holds the list and the settings that apply to all
// items, and the nested item class holds what one entry stores. The records below repeat this
// split, so a new setting goes into the outer table when it is shared and into the inner one when
// it can differ from item to item.
class EventConfigAlarmIn : public Q7Object {
public:
    class AlarmInItem : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        Q7String Title;
        uint8_t Type = 0;
        EventConfigActionToTake Action;
        // Stored ascending; replaced on reading, emptied when absent.
        std::set<int32_t> CombinedEvents;

        // Each row ties a member to the key it is stored under and to its text name. Stored data
        // is found by key, so a key in use must not be renumbered or passed to another member; a
        // new member takes a free one, here 6 or above. The table stands after the members because
        // its initializer can name only what is declared before it.
        static constexpr auto fields = std::tuple{
            record::field(&AlarmInItem::Use, 1, itemText::Use),
            record::field(&AlarmInItem::Title, 2, u"Title"),
            record::field(&AlarmInItem::Type, 3, u"Type"),
            record::field(&AlarmInItem::Action, 4, itemText::Action),
            setup::emptyInTree(record::row(&AlarmInItem::CombinedEvents, 5, u"CombinedEvents")),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::vector<AlarmInItem> items;
    // Signed, so that -1 stays apart from 0, which is a value of its own. The 8 bits hold nothing
    // above 127.
    int8_t PanicRecordAlarmIn = -1;
    // A stored record without it predates the setting, which then reads as -1.
    float NetworkLossIgnoreTime = 0.0f;

    // Row 3 gives two different starting points: a newly made record has a NetworkLossIgnoreTime
    // of 0, while one read from data without key 3 gets -1. Code that uses the value must
    // therefore expect a negative number.
    static constexpr auto fields = std::tuple{
        setup::list(&EventConfigAlarmIn::items, 1, u"AlarmInItem"),
        record::field(&EventConfigAlarmIn::PanicRecordAlarmIn, 2, u"PanicRecordAlarmIn"),
        record::row(&EventConfigAlarmIn::NetworkLossIgnoreTime, 3, u"NetworkLossIgnoreTime").absentAs(-1),
    };
};

class EventConfigVideoLoss : public Q7Object {
public:
    // Unlike the alarm, blinding and audio items, this one has no Use switch, only its two times
    // and the action.
    class VideoLossItem : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        // The nearest float to 0.1 is slightly larger, about 0.1000000015, so comparing this
        // default with the double 0.1 gives false; compare it with 0.1f.
        float NetworkLossIgnoreTime = 0.1f;
        float AnalogLossIgnoreTime = 0.1f;
        EventConfigActionToTake Action;

        // AnalogLossIgnoreTime is declared beside its network counterpart but has key 3 and comes
        // after the action. The order of the rows, not of the members, is the order of storing.
        static constexpr auto fields = std::tuple{
            record::field(&VideoLossItem::NetworkLossIgnoreTime, 1, u"NetworkLossIgnoreTime"),
            record::field(&VideoLossItem::Action, 2, itemText::Action),
            record::field(&VideoLossItem::AnalogLossIgnoreTime, 3, u"AnalogLossIgnoreTime"),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::vector<VideoLossItem> items;
    // The name differs from the UseIgnoreTime of the blinding, audio and sensor records, and so
    // does the text in its row. Replacing it with the shared itemText constant would change the
    // name that goes with key 2.
    bool UseIgnoringTime = false;
    uint32_t IgnoreTimeBegin = 0;
    uint32_t IgnoreTimeEnd = 0;
    uint16_t Obscuration = 0;

    static constexpr auto fields = std::tuple{
        setup::list(&EventConfigVideoLoss::items, 1, u"VideoLossItem"),
        record::field(&EventConfigVideoLoss::UseIgnoringTime, 2, u"UseIgnoringTime"),
        record::field(&EventConfigVideoLoss::IgnoreTimeBegin, 3, itemText::IgnoreTimeBegin),
        record::field(&EventConfigVideoLoss::IgnoreTimeEnd, 4, itemText::IgnoreTimeEnd),
        record::field(&EventConfigVideoLoss::Obscuration, 5, u"Obscuration"),
    };
};

class EventConfigVideoBlind : public Q7Object {
public:
    class VideoBlindItem : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        uint8_t BlackSensitivity = 1;
        uint8_t WhiteSensitivity = 1;
        // Whole numbers only: AudioItem keeps a float under the same text name, and TamperingItem
        // an int16_t that starts at -1 instead of 0. The three can't share one definition without
        // changing a stored type or a default.
        int16_t ActivationTime = 0;
        EventConfigActionToTake Action;

        // Use is stored first although its key is 5. Row order decides when a value is written and
        // the key decides how it is found, so sorting the rows by key would move Use from the
        // front to behind the action.
        static constexpr auto fields = std::tuple{
            record::field(&VideoBlindItem::Use, 5, itemText::Use),
            record::field(&VideoBlindItem::BlackSensitivity, 1, u"BlackSensitivity"),
            record::field(&VideoBlindItem::WhiteSensitivity, 2, u"WhiteSensitivity"),
            record::field(&VideoBlindItem::ActivationTime, 3, itemText::ActivationTime),
            record::field(&VideoBlindItem::Action, 4, itemText::Action),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::vector<VideoBlindItem> items;
    bool UseIgnoreTime = false;
    uint32_t IgnoreTimeBegin = 0;
    uint32_t IgnoreTimeEnd = 0;

    // The window belongs to the record and so covers the whole list; the items have no window rows
    // of their own. AudioItem does the opposite and holds a window in each item.
    static constexpr auto fields = std::tuple{
        setup::list(&EventConfigVideoBlind::items, 1, u"VideoBlindItem"),
        record::field(&EventConfigVideoBlind::UseIgnoreTime, 2, itemText::UseIgnoreTime),
        record::field(&EventConfigVideoBlind::IgnoreTimeBegin, 3, itemText::IgnoreTimeBegin),
        record::field(&EventConfigVideoBlind::IgnoreTimeEnd, 4, itemText::IgnoreTimeEnd),
    };
};

// Three levels deep: the record lists items, and each item wraps a setup object of its own
// together with a title and an action. Each level has its own table, so key 1 means something
// different in each: the list, the setup and the port device.
class EventConfigTextIn : public Q7Object {
public:
    class TextInItem : public Q7Object {
    public:
        // How text from the device is cut into events.
        class TextInSetup : public Q7Object {
        public:
            void archive(Q7Archive& archive) const override;
            void unarchive(Q7Archive& archive) override;

            // The member has the same name as its type. The Morv:: prefix keeps the type's name
            // from being looked up as a plain PortDevice, whose meaning would change within the
            // class once the member is declared, which compilers may reject.
            Morv::PortDevice PortDevice;
            uint8_t TextInProduct = 1;
            bool AllowAnyCharacter = false;
            Q7String TransStart;
            Q7String TransEnd;
            uint8_t MoreLines = 0;
            Q7String Delimiter;
            Q7String IgnoreString;
            bool CaseSensitive = false;
            uint32_t TimeOut = 0;

            // The case flag is stored before the text it applies to.
            static constexpr auto fields = std::tuple{
                record::field(&TextInSetup::PortDevice, 1, itemText::PortDevice),
                record::field(&TextInSetup::TextInProduct, 2, u"TextInProduct"),
                record::field(&TextInSetup::AllowAnyCharacter, 3, u"AllowAnyCharacter"),
                record::field(&TextInSetup::TransStart, 4, u"TransStart"),
                record::field(&TextInSetup::TransEnd, 5, u"TransEnd"),
                record::field(&TextInSetup::MoreLines, 6, u"MoreLines"),
                record::field(&TextInSetup::Delimiter, 7, u"Delimiter"),
                record::field(&TextInSetup::CaseSensitive, 9, u"CaseSensitive"),
                record::field(&TextInSetup::IgnoreString, 8, u"IgnoreString"),
                record::field(&TextInSetup::TimeOut, 10, u"TimeOut"),
            };
        };

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        // Spelled with its full path for the same reason as PortDevice above. From here on the
        // plain name TextInSetup means this member, as the first row below needs; code that
        // declares a variable of the nested type has to put the keyword class before the name.
        Morv::EventConfigTextIn::TextInItem::TextInSetup TextInSetup;
        Q7String Title;
        EventConfigActionToTake Action;

        static constexpr auto fields = std::tuple{
            record::field(&TextInItem::TextInSetup, 1, u"TextInSetup"),
            record::field(&TextInItem::Title, 2, u"Title"),
            record::field(&TextInItem::Action, 3, itemText::Action),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::vector<TextInItem> items;

    // The list's text name is TextIn, not the item class's name TextInItem as with the alarm, loss
    // and blinding lists. It must not be aligned with them, or the name that goes with key 1
    // changes.
    static constexpr auto fields = std::tuple{
        setup::list(&EventConfigTextIn::items, 1, u"TextIn"),
    };
};

// Stored as a list and, for readers that knew a single audio source, the first item's items
// beside it in the record's own group.
class EventConfigAudio : public Q7Object {
public:
    class AudioItem : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        uint8_t Sensitivity = 1;
        float ActivationTime = 0.0f;
        bool UseIgnoreTime = false;
        uint32_t IgnoreTimeBegin = 0;
        uint32_t IgnoreTimeEnd = 0;
        // Holds 0 to 255 only. EventConfigPIR keeps its interval in an int32_t, so a value copied
        // from there can be cut: 300 would become 44.
        uint8_t IgnoreInterval = 0;
        EventConfigActionToTake Action;

        // Keys 1 to 8 are also the range to keep free in the record's own group, since the first
        // item is stored there too.
        static constexpr auto fields = std::tuple{
            record::field(&AudioItem::Use, 1, itemText::Use),
            record::field(&AudioItem::Sensitivity, 2, u"Sensitivity"),
            record::field(&AudioItem::ActivationTime, 3, itemText::ActivationTime),
            record::field(&AudioItem::UseIgnoreTime, 4, itemText::UseIgnoreTime),
            record::field(&AudioItem::IgnoreTimeBegin, 5, itemText::IgnoreTimeBegin),
            record::field(&AudioItem::IgnoreTimeEnd, 6, itemText::IgnoreTimeEnd),
            record::field(&AudioItem::IgnoreInterval, 7, itemText::IgnoreInterval),
            record::field(&AudioItem::Action, 8, itemText::Action),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::vector<AudioItem> items;

    // Key 200 lies far above the item's keys 1 to 8, so the list and the first item's values can
    // share one group without meeting. A new item key must stay clear of 200.
    static constexpr auto fields = std::tuple{
        setup::list(&EventConfigAudio::items, 200, u"AudioItem"),
    };
};

// The first item's ignore window is also kept in the record's group, where records stored
// before items had their own kept it for all of them.
class EventConfigTampering : public Q7Object {
public:
    class TamperingItem : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        uint8_t Sensitivity = 1;
        // Starts at -1, not 0, so an item whose time was never set can be told from one set to 0.
        int16_t ActivationTime = -1;
        EventConfigActionToTake Action;
        // Whether the item read last held a window of its own.
        bool hasOwnIgnoreCondition = false;
        // Its interval is not stored.
        Q7SetupEventIgnoreCondition condition;

        // The window and its flag have no rows here, so a walk over this table neither stores nor
        // reads them; they need steps of their own beside it. A new row must not take a key that
        // those steps use.
        static constexpr auto fields = std::tuple{
            record::field(&TamperingItem::Use, 1, itemText::Use),
            record::field(&TamperingItem::Sensitivity, 2, u"Sensitivity"),
            record::field(&TamperingItem::ActivationTime, 3, itemText::ActivationTime),
            record::field(&TamperingItem::Action, 4, itemText::Action),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::vector<TamperingItem> items;

    // Only the list is a row. The window kept in the record's group has no member in this class:
    // it belongs to the first item's condition, so a change to that item also changes what the
    // group holds.
    static constexpr auto fields = std::tuple{
        setup::list(&EventConfigTampering::items, 1, u"TamperingItem"),
    };
};

// The plainest record here: one list, with no shared settings and no window, whose items hold just
// a switch and an action.
class EventConfigNetworkFailover : public Q7Object {
public:
    class Item : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        EventConfigActionToTake Action;

        static constexpr auto fields = std::tuple{
            record::field(&Item::Use, 1, itemText::Use),
            record::field(&Item::Action, 2, itemText::Action),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::vector<Item> items;

    static constexpr auto fields = std::tuple{
        setup::list(&EventConfigNetworkFailover::items, 1, u"Item"),
    };
};

// The list is stored only when it holds items, in either archive kind, and replaced on reading.
class EventConfigVALoss : public Q7Object {
public:
    class VALossItem : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        float IgnoreTime = 0.1f;
        EventConfigActionToTake Action;

        static constexpr auto fields = std::tuple{
            record::field(&VALossItem::IgnoreTime, 1, u"IgnoreTime"),
            record::field(&VALossItem::Action, 2, itemText::Action),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::vector<VALossItem> items;

    // An empty list writes nothing under key 1, and reading data without that key gives an empty
    // list again, so the two agree. Without whenNotEmpty a record with no items would no longer be
    // stored as one that lacks the key.
    static constexpr auto fields = std::tuple{
        record::objects(&EventConfigVALoss::items, 1, u"VALossItem").whenNotEmpty(),
    };
};

// The list is replaced on reading: a stored record without it has no sensors.
class EventConfigPIR : public Q7Object {
public:
    class PIRItem : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        uint8_t ActivityPeriod = 2;
        // Wider than the uint8_t sensitivities of the audio and tampering items, and starting at 0
        // where they start at 1, so values are not interchangeable between them.
        uint32_t Sensitivity = 0;
        EventConfigActionToTake Action;
        // A set keeps its numbers ascending and drops repeats: inserting 7, 3 and 7 leaves 3 and
        // 7. The order in which events were added is lost.
        std::set<int32_t> CombinedEvents;

        // ActivityPeriod has the highest key, 5, but is stored second, right after Use. The next
        // free key is 6, wherever its row is placed.
        static constexpr auto fields = std::tuple{
            record::field(&PIRItem::Use, 1, itemText::Use),
            record::field(&PIRItem::ActivityPeriod, 5, u"ActivityPeriod"),
            record::field(&PIRItem::Sensitivity, 2, u"Sensitivity"),
            record::field(&PIRItem::Action, 3, itemText::Action),
            setup::emptyInTree(record::row(&PIRItem::CombinedEvents, 4, u"CombinedEvents")),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool UseIgnoreTime = false;
    uint32_t IgnoreTimeBegin = 0;
    uint32_t IgnoreTimeEnd = 0;
    int32_t IgnoreInterval = 0;
    std::vector<PIRItem> items;

    // The emptied wrapper is what clears the list when key 5 is absent. Without it, reading into
    // an object that already holds sensors could leave the earlier ones in place.
    static constexpr auto fields = std::tuple{
        record::field(&EventConfigPIR::UseIgnoreTime, 1, itemText::UseIgnoreTime),
        record::field(&EventConfigPIR::IgnoreTimeBegin, 2, itemText::IgnoreTimeBegin),
        record::field(&EventConfigPIR::IgnoreTimeEnd, 3, itemText::IgnoreTimeEnd),
        record::field(&EventConfigPIR::IgnoreInterval, 4, itemText::IgnoreInterval),
        setup::emptied(setup::list(&EventConfigPIR::items, 5, u"PIRItem")),
    };
};

}  // namespace Morv
