// The pan-tilt-zoom settings of a device: scans between two presets, tours with their steps,
// presets and patterns with their names, the weekly PTZ schedule, the auto-run command, the
// auto-pan, flip and tilt-range settings, the home function, the operations restored after a
// reset, the reset interval and the azimuth. The lists are stored as they are, unlimited.
#pragma once

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/NetworkRows.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// The nested types declare just their members and a fields table, and leave reading and writing to
// setup::TableRecord. The outer class has its own archive and unarchive, since a read must also
// set HasSchedule. A member without a row in its table is not stored.
class VideoConfigPtz : public Q7Object {
public:
    // The base takes Scan itself as its argument so that it can reach Scan::fields.
    class Scan : public setup::TableRecord<Scan> {
    public:
        bool Valid = false;
        Q7String Title;
        // Signed, so that the default of -1 can stand apart from preset 0: a scan that was never
        // filled in does not point at a preset.
        int16_t PresetFrom = -1;
        int16_t PresetTo = -1;
        uint8_t Speed = 0;
        uint16_t DwellTime = 0;
        uint8_t Direction = 0;

        // Here the keys happen to follow the order of the rows. Other tables in this class depart
        // from that, so take a key from its row and not from its position.
        static constexpr auto fields = std::tuple{
            record::field(&Scan::Valid, 1, u"Valid"),
            record::field(&Scan::Title, 2, u"Title"),
            record::field(&Scan::PresetFrom, 3, u"PresetFrom"),
            record::field(&Scan::PresetTo, 4, u"PresetTo"),
            record::field(&Scan::Speed, 5, u"Speed"),
            record::field(&Scan::DwellTime, 6, u"DwellTime"),
            record::field(&Scan::Direction, 7, u"Direction"),
        };
    };

    class Tour : public setup::TableRecord<Tour> {
    public:
        // One step of a tour.
        class Item : public setup::TableRecord<Item> {
        public:
            // A step has no Valid flag, unlike the items of presets, patterns and the schedule;
            // the flag of the tour covers its whole list of steps.
            uint16_t Command = 0;
            uint8_t Speed = 0;
            uint16_t DwellTime = 0;

            static constexpr auto fields = std::tuple{
                record::field(&Item::Command, 1, u"Command"),
                record::field(&Item::Speed, 2, u"Speed"),
                record::field(&Item::DwellTime, 3, u"DwellTime"),
            };
        };

        bool Valid = false;
        Q7String Title;
        // The steps keep their list order, and the list may be empty even when the tour is Valid,
        // as nothing here ties the two together.
        std::vector<Item> TourItem;

        // The keys run 1, 2, 4. Moving TourItem to 3 to close the gap would leave steps stored
        // under key 4 unread.
        static constexpr auto fields = std::tuple{
            record::field(&Tour::Valid, 1, u"Valid"),
            record::field(&Tour::Title, 2, u"Title"),
            setup::list(&Tour::TourItem, 4, u"TourItem"),
        };
    };

    // Holds the whole list of presets; a single preset is an Item. This adds a level to the stored
    // form: the record's key 11 leads to this object, and its key 1 to the list.
    class Preset : public setup::TableRecord<Preset> {
    public:
        class Item : public setup::TableRecord<Item> {
        public:
            bool Valid = false;
            Q7String Name;
            // The one value a preset has beyond what a pattern has.
            uint32_t Zoom = 0;

            static constexpr auto fields = std::tuple{
                record::field(&Item::Valid, 1, u"Valid"),
                record::field(&Item::Name, 2, u"Name"),
                record::field(&Item::Zoom, 3, u"Zoom"),
            };
        };

        // An item carries no number of its own, so its position is all that tells apart two
        // presets of the same name. Removing an entry shifts those after it, while clearing Valid
        // leaves them in place.
        std::vector<Item> PresetItem;

        static constexpr auto fields = std::tuple{
            setup::list(&Preset::PresetItem, 1, u"PresetItem"),
        };
    };

    // Built like Preset, with the list one level down, under the record's key 12 and then key 1.
    class Pattern : public setup::TableRecord<Pattern> {
    public:
        class Item : public setup::TableRecord<Item> {
        public:
            bool Valid = false;
            Q7String Name;

            static constexpr auto fields = std::tuple{
                record::field(&Item::Valid, 1, u"Valid"),
                record::field(&Item::Name, 2, u"Name"),
            };
        };

        std::vector<Item> PatternItem;

        static constexpr auto fields = std::tuple{
            setup::list(&Pattern::PatternItem, 1, u"PatternItem"),
        };
    };

    // Has two levels of switches: Use for the schedule as a whole and Valid for each entry. They
    // are stored independently, so entries can stay Valid while Use is false.
    class PtzSchedule : public setup::TableRecord<PtzSchedule> {
    public:
        class Item : public setup::TableRecord<Item> {
        public:
            bool Valid = false;
            uint8_t DayOfWeek = 0;
            // Nothing here compares the start with the end. An entry whose end lies before its
            // start, or with both at 0 as in a new item, is stored as it is.
            uint16_t StartTime = 0;
            uint16_t EndTime = 0;
            // Has the highest key, 8, but is written between EndTime and Function.
            uint16_t Interval = 0;
            // This and the two numbers after it are kept without a range check, so code that acts
            // on them must handle values it does not know.
            uint8_t Function = 0;
            uint8_t Number = 0;
            uint8_t RunType = 0;

            // In the written order.
            static constexpr auto fields = std::tuple{
                record::field(&Item::Valid, 1, u"Valid"),
                record::field(&Item::DayOfWeek, 2, u"DayOfWeek"),
                record::field(&Item::StartTime, 3, u"StartTime"),
                record::field(&Item::EndTime, 4, u"EndTime"),
                record::field(&Item::Interval, 8, u"Interval"),
                record::field(&Item::Function, 5, u"Function"),
                record::field(&Item::Number, 6, u"Number"),
                record::field(&Item::RunType, 7, u"RunType"),
            };
        };

        // False can mean a schedule that was stored switched off or one that was not stored at
        // all; HasSchedule tells the two apart after a read.
        bool Use = false;
        std::vector<Item> PtzScheduleItem;

        static constexpr auto fields = std::tuple{
            record::field(&PtzSchedule::Use, 1, u"Use"),
            setup::list(&PtzSchedule::PtzScheduleItem, 2, u"PtzScheduleItem"),
        };
    };

    // HasSchedule is neither written nor consulted here.
    void archive(Q7Archive& archive) const override;
    // Sets HasSchedule anew on each call, so a record that is read again does not keep the answer
    // of the read before.
    void unarchive(Q7Archive& archive) override;

    // Written before Tours, although its key is 2 and theirs is 1.
    std::vector<Scan> Scans;
    std::vector<Tour> Tours;
    uint16_t AutoRunCommand = 0;
    uint16_t AutoRunWaitTime = 0;
    uint8_t AutoPanDirection = 0;
    uint8_t AutoFlip = 0;
    uint8_t TiltRange = 0;
    uint8_t HomeFuncMode = 0;
    // Unsigned and 0 by default, so unlike PresetFrom and PresetTo it cannot hold -1 for no
    // preset.
    uint16_t HomeFuncPreset = 0;
    // Emptied before reading, so an absent item leaves none.
    std::set<uint8_t> RestoreOperation;
    // The stored name is the singular Preset, given in the table. The member can be renamed
    // without touching stored data, but the key and the name in the row cannot.
    Preset Presets;
    Pattern Patterns;
    uint16_t ResetInterval = 0;
    uint8_t Azimuth = 0;
    // Filling this in by hand does not set HasSchedule; only unarchive does.
    PtzSchedule Schedule;
    // Not stored: whether the schedule was there the last time the record was read.
    bool HasSchedule = false;

    // In the written order.
    static constexpr auto fields = std::tuple{
        setup::list(&VideoConfigPtz::Scans, 2, u"Scan"),
        setup::list(&VideoConfigPtz::Tours, 1, u"Tour"),
        record::field(&VideoConfigPtz::AutoRunCommand, 3, u"AutoRunCommand"),
        record::field(&VideoConfigPtz::AutoRunWaitTime, 4, u"AutoRunWaitTime"),
        record::field(&VideoConfigPtz::AutoPanDirection, 5, u"AutoPanDirection"),
        record::field(&VideoConfigPtz::AutoFlip, 6, u"AutoFlip"),
        record::field(&VideoConfigPtz::TiltRange, 7, u"TiltRange"),
        record::field(&VideoConfigPtz::HomeFuncMode, 8, u"HomeFuncMode"),
        record::field(&VideoConfigPtz::HomeFuncPreset, 9, u"HomeFuncPreset"),
        setup::emptyInTree(record::row(&VideoConfigPtz::RestoreOperation, 10, u"RestoreOperation")),
        record::field(&VideoConfigPtz::Presets, 11, u"Preset"),
        record::field(&VideoConfigPtz::Patterns, 12, u"Pattern"),
        record::field(&VideoConfigPtz::ResetInterval, 13, u"ResetInterval"),
        record::field(&VideoConfigPtz::Azimuth, 14, u"Azimuth"),
        record::field(&VideoConfigPtz::Schedule, 15, u"PtzSchedule"),
    };
};

}  // namespace Morv
