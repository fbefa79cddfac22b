// Stored forms of the items that every event record embeds, laid out item by item from their
// tables, and the check that a record reads its own laid-out form back completely.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7Setup/EventConfigItems.h"

namespace Morv::testing {

// The fields of an action, with the action's defaults.
struct Action {
    uint32_t alarmOut = 0;
    uint32_t alarmOutOff = 0;
    int32_t audioAlarm = -1;
    bool ftpUpload = false;
    uint32_t recordChannels = 0;
    int8_t ptzPreset = -1;
    int8_t spotMonitor = -1;
    bool attachImage = false;
    uint32_t notifyMask = 0;
    bool useAudioAlarm = false;
    std::vector<uint8_t> irCut{0};
    std::vector<uint8_t> blackAndWhite{0};
    bool imageTransfer = false;
    std::vector<uint8_t> ptzAll;
    std::vector<int32_t> ftpChannels;
    std::vector<int32_t> emailChannels;
};

// A channel set's object form: the channels as uint16 at key 1 and as int32 at key 2, nothing
// when empty.
inline Fill channelItems(const std::vector<int32_t>& channels) {
    return [channels](Q7Archive& a) {
        if (channels.empty()) return;
        std::vector<uint16_t> narrow(channels.begin(), channels.end());
        const uint32_t n = static_cast<uint32_t>(channels.size());
        a.writeArray(1, narrow.data(), n, u"Uint16Channels");
        a.writeArray(2, channels.data(), n, u"Int32Channels");
    };
}

// Keys 1, 14, 2 to 9, the modes at 10 and 18 and at 11 and 19 when there are any, the presets
// at 12 (an empty array in the tree form when none), 13, then the channel sets at 16 and 17.
inline Fill actionItems(const Action& x) {
    return [x](Q7Archive& a) {
        a.write<uint32_t>(1, x.alarmOut, u"AlarmOutChannel");
        a.write<uint32_t>(14, x.alarmOutOff, u"AlarmOutOffChannel");
        a.write<int32_t>(2, x.audioAlarm, u"AudioAlarm");
        a.write<bool>(3, x.ftpUpload, u"FtpUpload");
        a.write<uint32_t>(4, x.recordChannels, u"RecordChannels");
        a.write<int8_t>(5, x.ptzPreset, u"PtzPreset");
        a.write<int8_t>(6, x.spotMonitor, u"SpotMonitor");
        a.write<bool>(7, x.attachImage, u"AttachImageOnMail");
        a.write<uint32_t>(8, x.notifyMask, u"NotifyMask");
        a.write<bool>(9, x.useAudioAlarm, u"UseAudioAlarm");
        if (!x.irCut.empty()) {
            a.write<uint8_t>(10, x.irCut[0], u"IrCutFilter");
            numbers<uint8_t>(a, 18, u"IrCutFilter", x.irCut);
        }
        if (!x.blackAndWhite.empty()) {
            a.write<uint8_t>(11, x.blackAndWhite[0], u"BlackAndWhiteMode");
            numbers<uint8_t>(a, 19, u"BlackAndWhiteMode", x.blackAndWhite);
        }
        numbers<uint8_t>(a, 12, u"PtzPresetAllCamera", x.ptzAll);
        a.write<bool>(13, x.imageTransfer, u"ImageTransfer");
        a.writeObject(16, Items(channelItems(x.ftpChannels)), u"FtpAttachChannelSet");
        a.writeObject(17, Items(channelItems(x.emailChannels)), u"EmailAttachChannelSet");
    };
}

inline EventConfigActionToTake actionOf(const Action& x) {
    EventConfigActionToTake action;
    action.AlarmOutChannel = x.alarmOut;
    action.AlarmOutOffChannel = x.alarmOutOff;
    action.AudioAlarm = x.audioAlarm;
    action.FtpUpload = x.ftpUpload;
    action.RecordChannels = x.recordChannels;
    action.PtzPreset = x.ptzPreset;
    action.SpotMonitor = x.spotMonitor;
    action.AttachImageOnMail = x.attachImage;
    action.NotifyMask = x.notifyMask;
    action.UseAudioAlarm = x.useAudioAlarm;
    action.IrCutFilter = x.irCut;
    action.BlackAndWhiteMode = x.blackAndWhite;
    action.ImageTransfer = x.imageTransfer;
    action.PtzPresetAllCamera = x.ptzAll;
    for (int32_t channel : x.ftpChannels) action.FtpAttachChannelSet.insert(channel);
    for (int32_t channel : x.emailChannels) action.EmailAttachChannelSet.insert(channel);
    return action;
}

// An action that differs from the defaults in every field.
inline const Action alarmAction{
    3, 12, 4, true, 0x0F, 7, 2, true, 0x105, true, {2, 0, 1}, {1, 1}, true, {5, 255, 9}, {1, 33}, {0, 64, 65}};

// A list group at key whose count item claims count elements and that holds none of them. The
// claim fits when the group holds that many empty sub-groups of the two-level form (254 for
// 64,770) and the archive is large enough (largeArchive), else it is beyond the group.
inline Fill claimedList(uint8_t key, uint32_t count, uint32_t emptySubGroups = 0) {
    return [=](Q7Archive& a) {
        a.createGroup(key);
        a.pathInto(key);
        a.write<uint32_t>(1, count);
        for (uint32_t group = 2; group < 2 + emptySubGroups; ++group) a.createGroup(static_cast<uint8_t>(group));
        a.pathOut();
    };
}

// Bytes at key 200 that make an archive seem large enough for a claimed list of 64,770.
inline void largeArchive(Q7Archive& a) {
    const std::vector<uint8_t> padding(70000, 0);
    a.writeBinary(200, padding.data(), static_cast<uint32_t>(padding.size()));
}

// expectStoredForms with new records of the record's own class.
template <typename Record>
void expectStoredAndRead(const Record& record, const Fill& expected) {
    expectStoredForms(record, expected, [] { return std::make_unique<Record>(); });
}

}  // namespace Morv::testing
