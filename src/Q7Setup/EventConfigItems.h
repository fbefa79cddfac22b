// The items that the event records share: what to do when an event fires, when to ignore it,
// the sensitivities of an analytics engine, and the grids of detection cells (with zones).
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7ChannelSet.h"
#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/EventItemNames.h"
#include "Q7Setup/EventRows.h"

namespace Morv {

// The action of one event source. The IR-cut and black-and-white modes are lists; their first
// element is also stored on its own, for readers that knew one mode only.
class EventConfigActionToTake : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint32_t AlarmOutChannel = 0;
    uint32_t AlarmOutOffChannel = 0;
    int32_t AudioAlarm = -1;
    bool FtpUpload = false;
    uint32_t RecordChannels = 0;
    int8_t PtzPreset = -1;
    int8_t SpotMonitor = -1;
    bool AttachImageOnMail = false;
    uint32_t NotifyMask = 0;
    bool UseAudioAlarm = false;
    std::vector<uint8_t> IrCutFilter{0};
    std::vector<uint8_t> BlackAndWhiteMode{0};
    bool ImageTransfer = false;
    std::vector<uint8_t> PtzPresetAllCamera;
    Q7ChannelSet FtpAttachChannelSet;
    Q7ChannelSet EmailAttachChannelSet;

    // In the order they are written. The channel masks and channel sets read as empty when
    // absent; the other scalars keep their value.
    static constexpr auto fields = std::tuple{
        record::row(&EventConfigActionToTake::AlarmOutChannel, 1, u"AlarmOutChannel"),
        record::row(&EventConfigActionToTake::AlarmOutOffChannel, 14, u"AlarmOutOffChannel"),
        record::field(&EventConfigActionToTake::AudioAlarm, 2, u"AudioAlarm"),
        record::field(&EventConfigActionToTake::FtpUpload, 3, u"FtpUpload"),
        record::row(&EventConfigActionToTake::RecordChannels, 4, u"RecordChannels"),
        record::field(&EventConfigActionToTake::PtzPreset, 5, u"PtzPreset"),
        record::field(&EventConfigActionToTake::SpotMonitor, 6, u"SpotMonitor"),
        record::field(&EventConfigActionToTake::AttachImageOnMail, 7, u"AttachImageOnMail"),
        record::row(&EventConfigActionToTake::NotifyMask, 8, u"NotifyMask"),
        record::field(&EventConfigActionToTake::UseAudioAlarm, 9, u"UseAudioAlarm"),
        setup::leadingList(&EventConfigActionToTake::IrCutFilter, 10, 18, u"IrCutFilter"),
        setup::leadingList(&EventConfigActionToTake::BlackAndWhiteMode, 11, 19, u"BlackAndWhiteMode"),
        setup::emptyInTree(
            record::row(&EventConfigActionToTake::PtzPresetAllCamera, 12, u"PtzPresetAllCamera").keepWhenAbsent()),
        record::field(&EventConfigActionToTake::ImageTransfer, 13, u"ImageTransfer"),
        record::row(&EventConfigActionToTake::FtpAttachChannelSet, 16, u"FtpAttachChannelSet"),
        record::row(&EventConfigActionToTake::EmailAttachChannelSet, 17, u"EmailAttachChannelSet"),
    };
};

// Ignore an event during a time window or within an interval after the last one. Records
// that embed a condition mostly keep its fields in their own group, under keys of their own.
class Q7SetupEventIgnoreCondition : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    // The fields under the given keys, in the order interval, use, begin, end; a key of 0
    // leaves its field out.
    void archiveWithKeys(Q7Archive& archive, uint8_t intervalKey, uint8_t useKey, uint8_t beginKey,
                         uint8_t endKey) const;
    // Reads the fields from the given keys (0 skips one); true when any of them was there.
    bool unarchiveWithKeys(Q7Archive& archive, uint8_t intervalKey, uint8_t useKey, uint8_t beginKey,
                           uint8_t endKey);

    int32_t IgnoreInterval = -1;
    bool UseIgnoreTime = false;
    uint32_t IgnoreTimeBegin = 0;
    uint32_t IgnoreTimeEnd = 0;

    static constexpr auto fields = std::tuple{
        record::field(&Q7SetupEventIgnoreCondition::IgnoreInterval, 1, itemText::IgnoreInterval),
        record::field(&Q7SetupEventIgnoreCondition::UseIgnoreTime, 2, itemText::UseIgnoreTime),
        record::field(&Q7SetupEventIgnoreCondition::IgnoreTimeBegin, 3, itemText::IgnoreTimeBegin),
        record::field(&Q7SetupEventIgnoreCondition::IgnoreTimeEnd, 4, itemText::IgnoreTimeEnd),
    };
};

// The day and night sensitivities of an analytics engine.
class Q7SetupEventVAEngine : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint32_t SensitivityDay = 0;
    uint32_t SensitivityNight = 0;

    static constexpr auto fields = std::tuple{
        record::field(&Q7SetupEventVAEngine::SensitivityDay, 1, itemText::SensitivityDay),
        record::field(&Q7SetupEventVAEngine::SensitivityNight, 2, itemText::SensitivityNight),
    };
};

// A grid of detection cells, one byte per cell, row after row: the cell of row r and column c
// is cells[r * GridSizeX + c], 0 off and 1 on. Nothing ties the number of cells to the grid
// size; the records that derive from it store the fields themselves.
class Q7SetupEventConfigGridItem : public Q7Object {
public:
    // The largest grid that is built or unpacked: 256 x 256 cells, far above any detection
    // grid, so that a damaged size cannot make a reader allocate GridSizeX x GridSizeY bytes.
    static constexpr uint32_t maxCells = 65536;
    // columns x rows, refused with a range exception above maxCells.
    static uint32_t cellCount(uint16_t columns, uint16_t rows);

    Q7SetupEventConfigGridItem() = default;
    Q7SetupEventConfigGridItem(uint16_t columns, uint16_t rows, std::vector<uint8_t> cells);
    // columns x rows cells of 0.
    Q7SetupEventConfigGridItem(uint16_t columns, uint16_t rows);
    Q7SetupEventConfigGridItem(const Q7SetupEventConfigGridItem&) = default;
    Q7SetupEventConfigGridItem& operator=(const Q7SetupEventConfigGridItem&) = default;
    ~Q7SetupEventConfigGridItem() override = default;

    uint16_t GridSizeX = 0;
    uint16_t GridSizeY = 0;
    std::vector<uint8_t> cells;
};

// A grid with a zone type and a list of zones of the given zone record.
template <typename Zone>
class Q7SetupEventConfigZoneItem : public Q7SetupEventConfigGridItem {
public:
    Q7SetupEventConfigZoneItem() = default;
    Q7SetupEventConfigZoneItem(uint16_t columns, uint16_t rows) : Q7SetupEventConfigGridItem(columns, rows) {}
    Q7SetupEventConfigZoneItem(const Q7SetupEventConfigZoneItem&) = default;
    Q7SetupEventConfigZoneItem& operator=(const Q7SetupEventConfigZoneItem&) = default;
    ~Q7SetupEventConfigZoneItem() override = default;

    uint16_t ZoneType = 0;
    std::vector<Zone> zones;
};

extern template class Q7SetupEventConfigZoneItem<GeneralZoneInfo>;
extern template class Q7SetupEventConfigZoneItem<GeneralVAZoneInfo>;

}  // namespace Morv
