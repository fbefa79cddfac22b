// How a recorder records: general settings, the recording schedule, pre-event recording and
// recording onto a camera's memory card, each stored under its sub-category number.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7ChannelSet.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// A flat record whose fields table ties each member to a stored key and a name. The table's order
// is the written order, whatever the order of the members, so a later item takes an unused key and
// goes at the end, as Resolution does.
class RecordingConfigGeneral : public Q7Object {
public:
    // Declaring the copy constructor suppresses the implicit default constructor, so it has to be
    // asked for here. The same holds for the other classes in this header that spell out their
    // copies.
    RecordingConfigGeneral() = default;
    RecordingConfigGeneral(const RecordingConfigGeneral&) = default;
    RecordingConfigGeneral& operator=(const RecordingConfigGeneral&) = default;
    ~RecordingConfigGeneral() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool Recycle = false;
    uint16_t EventDwellTime = 0;
    bool UseDeInterlace = false;
    uint16_t AutoDeletionPeriod = 0;
    uint16_t TimelapseRecordLimit = 0;
    bool RecordAudio = false;
    uint8_t Resolution = 0;
    bool UsePanicRecord = false;
    uint8_t PanicRecordDuration = 0;
    uint8_t PanicRecordIps = 0;
    uint8_t PanicRecordQuality = 0;
    uint8_t PanicRecordResolution = 0;

    // Resolution came later and is written after the panic items.
    static constexpr auto fields = std::tuple{
        record::field(&RecordingConfigGeneral::Recycle, 1, u"Recycle"),
        record::field(&RecordingConfigGeneral::EventDwellTime, 2, u"EventDwellTime"),
        record::field(&RecordingConfigGeneral::UseDeInterlace, 3, u"UseDeInterlace"),
        record::field(&RecordingConfigGeneral::AutoDeletionPeriod, 4, u"AutoDeletionPeriod"),
        record::field(&RecordingConfigGeneral::TimelapseRecordLimit, 5, u"TimelapseRecordLimit"),
        record::field(&RecordingConfigGeneral::RecordAudio, 6, u"RecordAudio"),
        record::field(&RecordingConfigGeneral::UsePanicRecord, 7, u"UsePanicRecord"),
        record::field(&RecordingConfigGeneral::PanicRecordDuration, 8, u"PanicRecordDuration"),
        record::field(&RecordingConfigGeneral::PanicRecordIps, 9, u"PanicRecordIps"),
        record::field(&RecordingConfigGeneral::PanicRecordQuality, 10, u"PanicRecordQuality"),
        record::field(&RecordingConfigGeneral::PanicRecordResolution, 11, u"PanicRecordResolution"),
        record::field(&RecordingConfigGeneral::Resolution, 12, u"Resolution"),
    };
};

// Two lists of slots side by side: the advanced one holds separate settings for each recording
// kind, the simple one a single time-lapse and a single event setting per slot. The table names
// both lists unconditionally, so neither ScheduleOn nor Mode decides there which of them is
// stored.
class RecordingConfigSchedule : public Q7Object {
public:
    // One set of recording values, used as the element of all six lists in ScheduleItem and again
    // by PreEventItem. A change to its fields table therefore changes the stored form of both the
    // schedule and the pre-event record.
    class Setting : public Q7Object {
    public:
        Setting() = default;
        Setting(const Setting&) = default;
        Setting& operator=(const Setting&) = default;
        ~Setting() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        uint8_t Ips = 0;
        uint8_t Quality = 0;
        uint8_t Resolution = 0;
        uint16_t Dwell = 0;
        uint32_t Profile = 0;

        static constexpr auto fields = std::tuple{
            record::field(&Setting::Ips, 1, u"Ips"),
            record::field(&Setting::Quality, 2, u"Quality"),
            record::field(&Setting::Resolution, 3, u"Resolution"),
            record::field(&Setting::Dwell, 4, u"Dwell"),
            record::field(&Setting::Profile, 5, u"Profile"),
        };
    };

    // Per-slot settings of each recording kind; the day and times come after them.
    class ScheduleItem : public GeneralScheduleItem {
    public:
        ScheduleItem() = default;
        // Because the copies and the destructor are declared, no move operations are generated.
        // Moving a slot, for example when a vector of slots grows, copies all six setting lists.
        ScheduleItem(const ScheduleItem&) = default;
        ScheduleItem& operator=(const ScheduleItem&) = default;
        ~ScheduleItem() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        std::vector<Setting> TimelapseRecord;
        std::vector<Setting> AlarmInEventRecord;
        std::vector<Setting> MotionEventRecord;
        // The table passes this exact spelling to the archive as the item's name, so data stored
        // by name depends on it.
        std::vector<Setting> VidieoLossEventRecord;
        std::vector<Setting> VideoBlindEventRecord;
        std::vector<Setting> TextInEventRecord;

        // Names only the members declared in this class. The inherited day and times are not in
        // it, so walking this table alone does not store a whole slot.
        static constexpr auto fields = std::tuple{
            setup::list(&ScheduleItem::TimelapseRecord, 1, u"TimelapseRecord"),
            setup::list(&ScheduleItem::AlarmInEventRecord, 2, u"AlarmInEventRecord"),
            setup::list(&ScheduleItem::MotionEventRecord, 3, u"MotionEventRecord"),
            setup::list(&ScheduleItem::VidieoLossEventRecord, 4, u"VidieoLossEventRecord"),
            setup::list(&ScheduleItem::VideoBlindEventRecord, 5, u"VideoBlindEventRecord"),
            setup::list(&ScheduleItem::TextInEventRecord, 6, u"TextInEventRecord"),
        };
    };

    // A day and time slot with one setting for time-lapse and one for event recording, over a
    // set of channels.
    class SimpleScheduleItem : public GeneralScheduleItem {
    public:
        SimpleScheduleItem() = default;
        SimpleScheduleItem(const SimpleScheduleItem&) = default;
        SimpleScheduleItem& operator=(const SimpleScheduleItem&) = default;
        ~SimpleScheduleItem() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        // Bit n set for every channel n below 32 of the set: the form older readers know.
        uint32_t channelMask() const;

        // Unlike Setting, whose members start at zero, a new simple slot starts with Ips 30,
        // quality 2 and resolution 1 for both time-lapse and event recording. Code that fills only
        // some members leaves these in place.
        uint8_t Mode = 1;
        uint8_t Ips = 30;
        uint8_t TimelapseQuality = 2;
        uint8_t TimelapseResolution = 1;
        uint32_t TimelapseProfile = 0;
        uint8_t EventIps = 30;
        uint8_t EventQuality = 2;
        uint8_t EventResolution = 1;
        uint32_t EventProfile = 0;
        // The full set of channels. Channels from 32 up are visible only here: with 0, 5 and 40 in
        // the set, channelMask() gives 0x21, which is bits 0 and 5, and says nothing of 40.
        Q7ChannelSet ChannelSet;

        // Keys 2 and 12 are set aside for the channels, which is why the table below goes from 1
        // to 3. Giving either key to a field would put two different items under one key.
        static constexpr uint8_t channelsKey = 2;
        static constexpr uint8_t channelSetKey = 12;

        // In the written order; the channels follow as a hook.
        static constexpr auto fields = std::tuple{
            record::field(&SimpleScheduleItem::Mode, 1, u"Mode"),
            record::field(&SimpleScheduleItem::Ips, 3, u"Ips"),
            record::field(&SimpleScheduleItem::TimelapseQuality, 4, u"TimelapseQuality"),
            record::field(&SimpleScheduleItem::TimelapseResolution, 5, u"TimelapseResolution"),
            record::field(&SimpleScheduleItem::EventIps, 6, u"EventIps"),
            record::field(&SimpleScheduleItem::EventQuality, 7, u"EventQuality"),
            record::field(&SimpleScheduleItem::EventResolution, 8, u"EventResolution"),
            record::field(&SimpleScheduleItem::TimelapseProfile, 9, u"TimelapseProfile"),
            record::field(&SimpleScheduleItem::EventProfile, 10, u"EventProfile"),
        };

    private:
        // The channels need a hook of their own because the set has a second form, the 32-bit
        // mask, that a plain field row does not describe. It has to run after the table items to
        // keep the written order.
        void archiveChannels(Q7Archive& archive) const;
        void unarchiveChannels(Q7Archive& archive);
    };

    RecordingConfigSchedule() = default;
    RecordingConfigSchedule(const RecordingConfigSchedule&) = default;
    RecordingConfigSchedule& operator=(const RecordingConfigSchedule&) = default;
    ~RecordingConfigSchedule() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool ScheduleOn = false;
    uint8_t Mode = 0;
    std::vector<ScheduleItem> AdvancedScheduleItem;
    // The member hides its element class inside this class; the class stays reachable as
    // RecordingConfigSchedule::SimpleScheduleItem in a nested name and as SimpleItem.
    std::vector<RecordingConfigSchedule::SimpleScheduleItem> SimpleScheduleItem;

    // Mode has key 4 but is written second, ahead of the lists with keys 2 and 3. Sorting the rows
    // by key would change the written order.
    static constexpr auto fields = std::tuple{
        record::field(&RecordingConfigSchedule::ScheduleOn, 1, u"ScheduleOn"),
        record::field(&RecordingConfigSchedule::Mode, 4, u"Mode"),
        setup::list(&RecordingConfigSchedule::AdvancedScheduleItem, 2, u"AdvancedScheduleItem"),
        setup::list(&RecordingConfigSchedule::SimpleScheduleItem, 3, u"SimpleScheduleItem"),
    };
};

class RecordingConfigPreEvent : public Q7Object {
public:
    class PreEventItem : public Q7Object {
    public:
        PreEventItem() = default;
        PreEventItem(const PreEventItem&) = default;
        PreEventItem& operator=(const PreEventItem&) = default;
        ~PreEventItem() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        // Both the switch and the setting are in the table, so switching an item off does not lose
        // its values.
        bool Use = false;
        RecordingConfigSchedule::Setting Setting;

        static constexpr auto fields = std::tuple{
            record::field(&PreEventItem::Use, 1, u"Use"),
            record::field(&PreEventItem::Setting, 2, u"Setting"),
        };
    };

    RecordingConfigPreEvent() = default;
    RecordingConfigPreEvent(const RecordingConfigPreEvent&) = default;
    RecordingConfigPreEvent& operator=(const RecordingConfigPreEvent&) = default;
    ~RecordingConfigPreEvent() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    // Hides its element class inside this class, as SimpleScheduleItem does.
    std::vector<RecordingConfigPreEvent::PreEventItem> PreEventItem;

    static constexpr auto fields = std::tuple{
        setup::list(&RecordingConfigPreEvent::PreEventItem, 1, u"PreEventItem"),
    };
};

class RecordingConfigSDRecording : public Q7Object {
public:
    RecordingConfigSDRecording() = default;
    RecordingConfigSDRecording(const RecordingConfigSDRecording&) = default;
    RecordingConfigSDRecording& operator=(const RecordingConfigSDRecording&) = default;
    ~RecordingConfigSDRecording() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool Enable = false;
    bool RecordAudio = false;
    uint32_t PreEventDuration = 0;
    uint32_t PostEventDuration = 0;
    // The row is marked keepWhenAbsent, so reading a store without key 5 leaves the bytes already
    // held here. Reading a second setup into the same object can therefore carry over the schedule
    // of the first; start from a new object where that matters.
    std::vector<uint8_t> Schedule;
    uint8_t NormalStream = 0;
    uint8_t EventStream = 0;
    uint8_t SchedulePreference = 0;
    uint8_t FailoverMode = 0;
    // A new object holds 1, but one read from a store without key 10 holds 255. Code that handles
    // this mode has to expect 255 and cannot take 1 as the sign of a missing item.
    uint8_t OverwriteMode = 1;
    // Its row has no keepWhenAbsent, unlike that of Schedule, so do not assume that the two lists
    // treat a missing item alike.
    std::vector<uint16_t> VARecordData;
    uint8_t VAMetadataRecordMode = 0;

    // Key 11 is not used. A card setting stored before the overwrite mode existed reads as
    // 255, which no device sends, rather than as the default.
    static constexpr auto fields = std::tuple{
        record::field(&RecordingConfigSDRecording::Enable, 1, u"Enable"),
        record::field(&RecordingConfigSDRecording::RecordAudio, 2, u"RecordAudio"),
        record::field(&RecordingConfigSDRecording::PreEventDuration, 3, u"PreEventDuration"),
        record::field(&RecordingConfigSDRecording::PostEventDuration, 4, u"PostEventDuration"),
        setup::emptyInTree(record::row(&RecordingConfigSDRecording::Schedule, 5, u"Schedule").keepWhenAbsent()),
        record::field(&RecordingConfigSDRecording::NormalStream, 6, u"NormalStream"),
        record::field(&RecordingConfigSDRecording::EventStream, 7, u"EventStream"),
        record::field(&RecordingConfigSDRecording::SchedulePreference, 8, u"SchedulePreference"),
        record::field(&RecordingConfigSDRecording::FailoverMode, 9, u"FailoverMode"),
        record::row(&RecordingConfigSDRecording::OverwriteMode, 10, u"OverwriteMode").absentAs(255),
        setup::emptyInTree(record::row(&RecordingConfigSDRecording::VARecordData, 12, u"VARecordData")),
        record::field(&RecordingConfigSDRecording::VAMetadataRecordMode, 13, u"VAMetadataRecordMode"),
    };
};

using RecordingSimpleScheduleItem = class RecordingConfigSchedule::SimpleScheduleItem;
using RecordingPreEventItem = class RecordingConfigPreEvent::PreEventItem;

// The record of category 12.
class RecordingConfig : public Q7Object, public BaseConfig {
public:
    // Passes 1 to the base explicitly, where the system and remote-control records rely on the
    // base's default constructor. Replacing this with a defaulted constructor would drop that
    // argument.
    RecordingConfig() : BaseConfig(1) {}
    RecordingConfig(const RecordingConfig&) = default;
    RecordingConfig& operator=(const RecordingConfig&) = default;
    ~RecordingConfig() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    // The four sub-records are held by value, so this record owns them and a copy duplicates every
    // list inside. References to them stay valid only as long as the record itself.
    RecordingConfigGeneral General;
    RecordingConfigSchedule Schedule;
    RecordingConfigPreEvent PreEvent;
    RecordingConfigSDRecording SdRecording;
};

}  // namespace Morv
